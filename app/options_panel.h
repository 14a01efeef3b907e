#pragma once
// The output options panel: the preset lists with their saved choices, the
// all-tracks box, and the output folder row with Browse. It reacts to no
// change by itself: Start reads it, closing the window saves it.
#include <QString>

#include "engine/run/batch.h"
#include "presets/output_presets.h"

namespace Ui {
class CVelmoraDlg;
}

class OptionsPanel {
 public:
  explicit OptionsPanel(Ui::CVelmoraDlg& ui) : ui_(ui) {}

  // Start-up: the saved folder, the lists filled (same_as_source heads the
  // lists that have it) with their saved entries selected, the all-tracks box.
  void Fill(const QString& same_as_source);
  // Closing: the lists' indexes and the all-tracks box to setting.ini.
  void Save() const;
  // Picks a folder, tests that it takes a file, then shows and saves it.
  void Browse();

  // The folder box's text, as typed or chosen.
  QString FolderText() const;
  // The folder of the last Browse or batch (PATH key name at start-up).
  QString OutputFolder() const { return output_folder_; }
  void SetOutputFolder(const QString& folder) { output_folder_ = folder; }
  // The batch-wide targets of the chosen entries.
  corvane::BatchTargets Targets();
  // "Skip files already converted" is ticked.
  bool SkipDone() const;

 private:
  corvane::presets::PresetChoice Choice(corvane::presets::PresetList list) const;

  Ui::CVelmoraDlg& ui_;
  QString output_folder_;
  corvane::presets::PictureSizeMemory size_memory_;
};
