#pragma once
// The file list's commands: its columns, adding probed files (from the file
// dialog, a drop or the command line), removing rows, ticking the selected
// ones, the row menu, and the rows as the Start command reads them.
#include <QPoint>
#include <QStringList>
#include <string>
#include <vector>

#include "app/start_command.h"

class AddProgress;
class CCheckListCtrl;
class DesktopOpens;
class QWidget;
class WorkerWatch;

class FileList {
 public:
  // Columns the commands read and write.
  static constexpr int kPathColumn = 0;
  static constexpr int kDurationColumn = 2;
  static constexpr int kStatusColumn = 6;
  static constexpr int kProfileColumn = 7;  // kept, never shown
  // The path column's data: the folder a row's file was found in (empty for
  // a file added itself).
  static constexpr int kTreeRootRole = Qt::UserRole + 1;

  // window: where the list sits; its add progress and row menu show over it.
  FileList(QWidget& window, CCheckListCtrl& list, DesktopOpens& opens, WorkerWatch& watch);

  // Start-up: the columns with their drawn widths, the headings, the header box.
  void SetUp();
  // The headings from the text catalogue (column 4 has none).
  void SetHeadings();
  // Column widths that fit their words; the path column takes what is left.
  void FitColumns();

  // Every path is tried, in order, the window drawn and answering between
  // files; a folder stands for the files in it and its subfolders (walked on
  // a thread of its own), of which the videos are added in natural order and
  // the others counted. A file the list holds already is not added again. Those refused
  // and those held already are told in one message at the end. A long add shows
  // how far it is and can be cancelled. Paths handed over while an add runs,
  // or while a stopped batch is still closing its file, wait for it to end.
  void Add(const QStringList& paths);
  // Through the file dialog with the media filter.
  void AddFromDialog();
  // A folder chosen in the folder picker.
  void AddFolderFromDialog();
  // The first selected row; the row that takes its place is selected.
  void RemoveFirstSelected();
  void RemoveAll();
  void RemoveSelectedRows();
  void TickSelectedRows(bool ticked);
  void PlayRow(int row);
  void OpenRowFolder(int row);
  void ShowRowMenu(const QPoint& at);

  // Every row as the Start command reads it.
  std::vector<corvane::ListRow> Rows() const;

 private:
  enum class Added { Row, Refused, NotVideo };

  void AddNow();
  // The files in folder, walked while the window answers; stopped when cancelled.
  std::vector<std::string> WalkFolder(const QString& folder, AddProgress& progress, bool& stopped);
  // Probes path and adds its row at the end, with the folder it was found in;
  // the reason when refused. A file of a folder that is no video is neither.
  Added AddFile(const QString& path, const QString& tree_root, std::string& refusal);

  QWidget& window_;
  CCheckListCtrl& list_;
  DesktopOpens& opens_;
  WorkerWatch& watch_;
  QStringList queued_files_;
  bool adding_ = false;
  bool waiting_ = false;
};
