#pragma once
// The window's side of a batch that survives: while a batch runs, the list
// and the batch's progress are kept in this window's state file; at start a
// batch that a crashed or killed window left is offered again, its finished
// rows done and the rest waiting, the file it was converting continued from
// its part once the user presses Start.
//
// A batch that ends, or that the user stops (Stop, or the close box), leaves
// no state: stopping is a choice. A stop signal (the session ending) keeps it.
#include <QHash>
#include <QString>
#include <string>
#include <vector>

#include "app/batch_state_store.h"
#include "app/start_command.h"
#include "engine/run/batch.h"
#include "engine/run/job_record.h"

class CCheckListCtrl;
class QWidget;

class BatchStateKeeper {
 public:
  // window: its direct child lists and tick boxes are the batch's choices.
  BatchStateKeeper(QWidget& window, CCheckListCtrl& list, std::string folder = corvane::batch_state_folder());
  ~BatchStateKeeper();

  // Start-up: asks whether to restore a batch a window that is gone left;
  // yes brings back its rows and choices (nothing starts), no discards it
  // with its parts.
  void OfferRestore();
  // Before the batch is loaded: the restored interrupted file keeps its
  // planned output while that is still free, so its part is found.
  void PlanEntries(std::vector<corvane::BatchEntry>& entries) const;
  // After load_batch: every entry's part, whether the restored interrupted
  // one continues (its source unchanged), and the state's first write.
  // ticked_rows: the list row of each entry, as the poll reads it.
  void BatchLoaded(corvane::JobRecord& job, const corvane::TickedRowTable& ticked_rows);
  // A poll tick: the state is written when a file began or ended.
  void Follow(const corvane::JobRecord& job);
  // Once the worker has ended: the state as the batch was left, kept for the
  // next start (a stop signal).
  void Keep(const corvane::JobRecord& job);
  // Once the worker has ended: the batch ran to its end or the user stopped
  // it; its state goes, and so do the parts of its unfinished files.
  void Forget(const corvane::JobRecord& job);
  // The window closes: a restored batch never started is discarded, unless
  // a stop signal closes the window.
  void WindowClosing(bool keep);

  // This window's state file; empty while it keeps none.
  std::string StatePath() const { return file_.Path(); }

 private:
  // A restored row of the batch, by its input path.
  struct RestoredRow {
    QString output;
    corvane::SourceStamp stamp;
    bool interrupted = false;
  };

  void Restore(const corvane::SavedBatch& batch);
  void Write(const corvane::JobRecord& job);
  corvane::SavedBatch Snapshot(const corvane::JobRecord& job) const;
  // The parts of restored rows, those in keep left alone.
  void RemoveRestoredParts(const std::vector<std::string>& keep = {});

  QWidget& window_;
  CCheckListCtrl& list_;
  corvane::BatchStateFile file_;
  QHash<QString, RestoredRow> restored_;
  // The running batch, as it was loaded.
  std::vector<int> entry_rows_;
  std::vector<std::string> inputs_;
  std::vector<std::string> outputs_;
  std::vector<corvane::SourceStamp> stamps_;
  std::vector<int8_t> written_statuses_;
  int written_current_ = -2;
  bool failure_told_ = false;
};
