/*
 * Carries the output choices between the saved settings, the window's controls and a batch. Fill
 * loads the settings into the controls, which then hold the current choices themselves; Targets
 * reads them for a batch and Save writes them back. Save stores whatever the controls show, so
 * Fill has to come first. The folder goes its own way: Browse checks, shows and stores it at once.
 */
#include "app/options_panel.h"

#include <optional>

#include "app/interface_reasons.h"
#include "app/start_command.h"
#include "app/window_texts.h"
#include "platform/desktop_services.h"
#include "presets/settings.h"
#include "presets/text_keys.h"
#include "ui_main_window.h"

namespace keys = corvane::presets::text_keys;
using corvane::presets::PresetList;
using corvane::window::show_message;
using corvane::window::text;

namespace {

// Callers use the result without a null check, so a new PresetList value needs its case here
// before it joins any of the lists looped over below.
QComboBox* list_box(Ui::CVelmoraDlg& ui, PresetList list) {
  switch (list) {
    case PresetList::Format: return ui.formatList;
    case PresetList::VideoQuality: return ui.videoQualityList;
    case PresetList::PictureSize: return ui.sizeList;
    case PresetList::FrameRate: return ui.frameRateList;
    case PresetList::SampleRate: return ui.sampleRateList;
    case PresetList::AudioQuality: return ui.audioQualityList;
  }
  return nullptr;
}

}  // namespace

void OptionsPanel::Fill(const QString& same_as_source) {
  output_folder_ = QString::fromStdString(corvane::presets::read_output_folder());
  for (PresetList list : corvane::presets::kAllPresetLists) {
    QComboBox* box = list_box(ui_, list);
    // Emptied first, so that a second Fill doesn't double the entries.
    box->clear();
    for (const std::string& entry : corvane::presets::preset_entries(list, same_as_source.toStdString()))
      box->addItem(QString::fromStdString(entry));
    // An index that names no entry leaves the list without a selection.
    box->setCurrentIndex(corvane::presets::read_preset_selection(list));
  }
  ui_.allTracksBox->setText(corvane::window::qtext(keys::kAllTracksBox));
  ui_.allTracksBox->setChecked(corvane::presets::read_all_tracks());
  ui_.skipDoneBox->setText(corvane::window::qtext(keys::kSkipDoneBox));
  ui_.skipDoneBox->setChecked(corvane::presets::read_skip_done());
  ui_.outputFolderBox->setEditText(output_folder_);
}

corvane::presets::PresetChoice OptionsPanel::Choice(PresetList list) const {
  const QComboBox* box = list_box(ui_, list);
  // Without a selection the index is -1 and the text goes out empty, whatever the box shows.
  return {box->currentIndex(), box->currentIndex() < 0 ? std::string() : box->currentText().toStdString()};
}

corvane::BatchTargets OptionsPanel::Targets() {
  corvane::presets::PresetChoices choices;
  choices.video_quality = Choice(PresetList::VideoQuality);
  choices.picture_size = Choice(PresetList::PictureSize);
  choices.frame_rate = Choice(PresetList::FrameRate);
  choices.sample_rate = Choice(PresetList::SampleRate);
  choices.audio_quality = Choice(PresetList::AudioQuality);
  // size_memory_ is a member, so the next call works with the same memory as this one.
  corvane::BatchTargets targets = corvane::presets::batch_targets(choices, size_memory_);
  targets.all_tracks = ui_.allTracksBox->isChecked();
  // Has no control in this panel; reading the setting on each call lets a change count from the
  // next batch on.
  targets.keep_file_date = corvane::presets::read_keep_file_date();
  return targets;
}

// Walks kSavedPresetLists, not Fill's kAllPresetLists, and leaves the folder to Browse.
void OptionsPanel::Save() const {
  for (PresetList list : corvane::presets::kSavedPresetLists) {
    corvane::presets::write_preset_selection(list, list_box(ui_, list)->currentIndex());
  }
  corvane::presets::write_all_tracks(ui_.allTracksBox->isChecked());
  corvane::presets::write_skip_done(ui_.skipDoneBox->isChecked());
}

bool OptionsPanel::SkipDone() const { return ui_.skipDoneBox->isChecked(); }

QString OptionsPanel::FolderText() const { return ui_.outputFolderBox->currentText(); }

void OptionsPanel::Browse() {
  auto& desktop = corvane::platform::desktop_services();
  const std::optional<std::string> picked = desktop.pick_folder(text(keys::kFolderPickerTitle));
  // No value means nothing was picked: box, member and setting stay as they were.
  if (!picked) return;
  const std::string& folder = *picked;
  // An empty path: the picked item is no folder of the file system.
  if (folder.empty()) {
    show_message(text(keys::kFolderInvalidMessage));
    return;
  }
  // The same words as Start's for the same fault.
  if (const corvane::FolderFault fault = corvane::folder_fault(folder, corvane::system_folder_access());
      fault != corvane::FolderFault::None) {
    show_message(corvane::folder_fault_text(fault));
    return;
  }
  output_folder_ = QString::fromStdString(folder);
  QComboBox& box = *ui_.outputFolderBox;
  if (box.findText(output_folder_) < 0) {
    // With /a and /c listed, picking /b stops at 1 and lands between them; a folder after all
    // others is appended.
    int at = 0;  // the box's list is sorted
    while (at < box.count() && box.itemText(at) < output_folder_) ++at;
    box.insertItem(at, output_folder_);
  }
  corvane::presets::write_output_folder(folder);
  box.setEditText(output_folder_);
}
