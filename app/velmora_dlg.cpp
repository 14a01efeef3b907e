#include "app/velmora_dlg.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QFileInfo>
#include <QLocale>
#include <QMenu>
#include <QPointer>
#include <QProgressDialog>
#include <QResizeEvent>
#include <QScrollBar>
#include <QStyle>
#include <QCloseEvent>
#include <QCursor>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFontMetrics>
#include <QKeyEvent>
#include <QMimeData>
#include <QMouseEvent>
#include <QShowEvent>
#include <QTreeWidgetItem>
#include <QUrl>
#include <QWindow>
#include <optional>
#include <tuple>
#include <utility>
#include <vector>

#include "app/batch_notice.h"
#include "app/interface_reasons.h"
#include "app/unfinished_files.h"
#include "controls/accessible_controls.h"
#include "controls/check_head_ctrl.h"
#include "controls/check_list_ctrl.h"
#include "controls/control_button.h"
#include "controls/hyperlink.h"
#include "engine/run/batch.h"
#include "engine/output/output_names.h"
#include "engine/input/probe.h"
#include "engine/input/probe_text.h"
#include "engine/run/worker.h"
#include "platform/desktop_services.h"
#include "platform/file_system.h"
#include "platform/qt/desktop_notification.h"
#include "presets/settings.h"
#include "presets/text_catalogue.h"
#include "presets/text_keys.h"
#include "resources/resource_images.h"
#include "ui_main_window.h"
#include "ui_progress_dialog.h"

namespace keys = corvane::presets::text_keys;
using corvane::presets::PresetList;

namespace {

constexpr int kPollPeriodMs = 500;
// Results of the desktop's opener up to this one are failures.
constexpr int kLastOpenFailure = 32;
// How long a stop waits for the file being converted to be closed.
constexpr std::chrono::milliseconds kStopWait{1000};
const QColor kBackground(187, 222, 251);
const QColor kListBackground(241, 250, 233);

// File-list columns the commands read and write.
constexpr int kPathColumn = 0;
constexpr int kDurationColumn = 2;
constexpr int kStatusColumn = 6;
constexpr int kProfileColumn = 7;  // kept, never shown
constexpr int kColumnWidths[] = {155, 60, 90, 75, 70, 65, 40, 0};
// Room beside a heading's words (and the header box) and a cell's words.
constexpr int kHeadingRoom = 14;
constexpr int kCellRoom = 10;
constexpr int kSmallestPathWidth = 100;
// Between a label and its box.
constexpr int kLabelGap = 4;
// An add that lasts longer shows how far it is.
constexpr int kAddProgressAfterMs = 500;
constexpr int kAddEventsEveryMs = 40;
// Files named in the message about those that could not be added.
constexpr int kMostRefusalsNamed = 15;
// Column 4 (bit rate) has no heading key; column 7 has a fixed heading.
const corvane::presets::TextKey* const kHeadingKeys[] = {
    &keys::kColumnPath,       &keys::kColumnExtension, &keys::kColumnDuration, &keys::kColumnPictureSize,
    nullptr,                  &keys::kColumnFrameRate, &keys::kColumnStatus,   nullptr};

constexpr const char* kMediaPatterns =
    "*.rm;*.rmvb;*.flv;*.swf;*.f4v;*.mov;*.qt;*.avi;*.mpg;*.mpeg;*.mod;*.tod;*.mts;*.ts;*.nut;*.h264;"
    "*.nsv;*.dv;*.m2t;*.vob;*.dat;*.mkv;*.mp4;*.m4v;*.3gp;*.3g2;*.3gpp;*.asf;*.wmv;*.wm";

const std::string& text(const corvane::presets::TextKey& key) {
  return corvane::presets::text_catalogue().text(key);
}
QString qtext(const corvane::presets::TextKey& key) { return QString::fromStdString(text(key)); }

void show_message(const std::string& message) { corvane::platform::desktop_services().message_box(message); }

// text with %1 and %2 given.
QString filled(const corvane::presets::TextKey& key, const QString& first, const QString& second = QString()) {
  QString result = qtext(key);
  return result.replace("%1", first).replace("%2", second);
}

// "Cannot open the folder /x" and why, on the next line.
std::string open_failure_message(const corvane::presets::TextKey& failed_key, const QString& target, int result) {
  return text(failed_key) + target.toStdString() + "\n" + corvane::open_failure_text(result);
}

struct Refusal {
  std::string name;
  std::string reason;
};

// The files that could not be added, each with why, and how many were.
std::string refusals_message(const std::vector<Refusal>& refused, int added, int asked) {
  std::string message = text(keys::kAddFailedHeading);
  for (size_t i = 0; i < refused.size() && i < size_t{kMostRefusalsNamed}; ++i)
    message += "\n" + refused[i].name + ": " + refused[i].reason;
  if (refused.size() > size_t{kMostRefusalsNamed}) message += "\n…";
  const QLocale locale;
  return message + "\n\n" + filled(keys::kAddedCount, locale.toString(added), locale.toString(asked)).toStdString();
}

}  // namespace

// The poll's window side: the progress dialog's lines and bars, the list's
// status column and tick boxes.
class CVelmoraDlg::PollView final : public corvane::ProgressView {
 public:
  explicit PollView(CVelmoraDlg& dlg) : dlg_(dlg) {}

  void set_file_line(const std::string& path, const std::string& tail) override {
    QLabel& line = *dlg_.progress_dlg_.Controls().fileLine;
    const QString rest = QString::fromStdString(tail);
    const QFontMetrics metrics(line.font());
    // A long path gives way in its middle, so the percentage stays in sight.
    const int room = std::max(0, line.width() - metrics.horizontalAdvance(rest) - 4);
    line.setText(metrics.elidedText(QString::fromStdString(path), Qt::ElideMiddle, room) + rest);
  }
  void set_count_line(const std::string& line) override {
    dlg_.progress_dlg_.Controls().countLine->setText(QString::fromStdString(line));
  }
  void set_file_bar(int value) override { dlg_.progress_dlg_.Controls().fileBar->setValue(value); }
  void set_batch_bar(int value) override { dlg_.progress_dlg_.Controls().batchBar->setValue(value); }
  void stop_timer() override { dlg_.KillProgressTimer(); }
  void close_dialog() override {
    if (dlg_.progress_dlg_.isVisible()) dlg_.progress_dlg_.OnClose();
  }
  std::string row_path(int row) override { return list().Text(row, kPathColumn).toStdString(); }
  std::string row_status(int row) override { return list().Text(row, kStatusColumn).toStdString(); }
  void set_row_status(int row, const std::string& status) override {
    list().SetText(row, kStatusColumn, QString::fromStdString(status));
  }
  void set_row_failure_reason(int row, const std::string& reason) override {
    if (QTreeWidgetItem* item = list().topLevelItem(row)) {
      item->setToolTip(kStatusColumn, QString::fromStdString(reason));
    }
  }
  void untick_row(int row) override { list().SetChecked(row, false); }
  void message_box(const std::string& message) override { show_message(message); }
  void open_output_folder() override {
    dlg_.OpenOnDesktop(dlg_.ui_->outputFolderBox->currentText(), keys::kOpenFolderFailed);
  }
  void batch_ended(int converted, int failed) override {
    corvane::platform::notify_desktop(text(keys::kApplicationName),
                                      corvane::batch_notice(text(keys::kBatchNotice), converted, failed));
  }

 private:
  CCheckListCtrl& list() { return *dlg_.ui_->fileList; }
  CVelmoraDlg& dlg_;
};

CVelmoraDlg::CVelmoraDlg(QWidget* parent)
    : QDialog(parent),
      ui_(std::make_unique<Ui::CVelmoraDlg>()),
      progress_dlg_(this),
      close_box_filter_(*this, [this] { OnCloseDuringBatch(); }) {
  ui_->setupUi(this);
  poll_view_ = std::make_unique<PollView>(*this);
  setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint |
                 Qt::WindowMaximizeButtonHint | Qt::WindowCloseButtonHint);
  setWindowIcon(corvane::resources::load_icon(corvane::resources::kProgramIcon));
  poll_state_.ticked_rows.fill(-1);
  failed_writes_at_start_ = corvane::presets::failed_settings_writes();
  poll_timer_.setInterval(kPollPeriodMs);
  connect(&poll_timer_, &QTimer::timeout, this, &CVelmoraDlg::OnTimer);
  clock_.start();
  connect(&progress_dlg_, &CAVConvertDlg::StopRequested, this, &CVelmoraDlg::OnProgressStop);
  connect(&progress_dlg_, &CAVConvertDlg::OpenFolderToggled, this,
          [this](bool open) { poll_state_.open_folder_when_done = open; });

  connect(ui_->addFileButton, &QAbstractButton::clicked, this, &CVelmoraDlg::OnAddFile);
  connect(ui_->removeButton, &QAbstractButton::clicked, this, &CVelmoraDlg::OnRemove);
  connect(ui_->removeAllButton, &QAbstractButton::clicked, this, &CVelmoraDlg::OnRemoveAll);
  connect(ui_->startButton, &QAbstractButton::clicked, this, &CVelmoraDlg::OnStart);
  connect(ui_->browseButton, &QAbstractButton::clicked, this, &CVelmoraDlg::OnBrowse);
  connect(ui_->openFolderButton, &QAbstractButton::clicked, this, &CVelmoraDlg::OnOpenFolder);
  CCheckListCtrl& list = *ui_->fileList;
  list.setContextMenuPolicy(Qt::CustomContextMenu);
  connect(&list, &QWidget::customContextMenuRequested, this, &CVelmoraDlg::ShowRowMenu);
  connect(&list, &QTreeWidget::itemDoubleClicked, this,
          [this](QTreeWidgetItem* item) { PlayRow(ui_->fileList->indexOfTopLevelItem(item)); });

  // Files dropped anywhere, the folder box's text field included, reach the
  // window and become rows; no child takes a drop for itself.
  setAcceptDrops(true);
  for (QWidget* child : findChildren<QWidget*>()) child->setAcceptDrops(false);

  // Delete anywhere in the window removes the selected row.
  qApp->installEventFilter(this);
}

CVelmoraDlg::~CVelmoraDlg() { qApp->removeEventFilter(this); }

void CVelmoraDlg::showEvent(QShowEvent* event) {
  if (!initialised_) {
    initialised_ = true;
    OnInitDialog();
    if (!start_files_.isEmpty()) {
      QTimer::singleShot(0, this, [this] { AddDroppedFiles(std::exchange(start_files_, {})); });
    }
  }
  base::showEvent(event);
  // The fonts are final once the window is shown.
  FitColumns();
}

bool CVelmoraDlg::OnInitDialog() {
  output_folder_ = QString::fromStdString(corvane::presets::read_output_folder());
  const std::string language_file = corvane::presets::language_path();
  setPalette([] {
    QPalette palette;
    palette.setColor(QPalette::Window, kBackground);
    return palette;
  }());
  setAutoFillBackground(true);
  poll_state_.open_folder_when_done = corvane::presets::read_open_folder_when_done();
  const QString same_as_source = QString::fromStdString(corvane::presets::read_language_text(keys::kSameAsSource));
  SetUpFileList();
  corvane::presets::text_catalogue().load(language_file);
  SetUpTexts();
  SetUpLayout();
  SetUpLink();
  SetColumnHeadings([](const corvane::presets::TextKey& key) { return qtext(key); });
  setWindowTitle(qtext(keys::kApplicationName) + " " + qtext(keys::kApplicationVersion));
  corvane::platform::desktop_services().set_message_title(windowTitle().toStdString());
  SkinButtons();
  SetUpTooltips();
  SetUpAccessibleNames();
  ui_->fileList->SetBackgroundColor(kListBackground);
  FillPresetLists(same_as_source);
  ui_->allTracksBox->setText(qtext(keys::kAllTracksBox));
  ui_->allTracksBox->setChecked(corvane::presets::read_all_tracks());
  ui_->outputFolderBox->setEditText(output_folder_);
  FitColumns();
  return true;
}

void CVelmoraDlg::SetUpTexts() {
  ui_->optionsGroup->setTitle(qtext(keys::kOptionsGroupTitle));
  const std::pair<QLabel*, const corvane::presets::TextKey&> labels[] = {
      {ui_->formatLabel, keys::kFormatLabel},
      {ui_->videoQualityLabel, keys::kVideoQualityLabel},
      {ui_->sizeLabel, keys::kSizeLabel},
      {ui_->frameRateLabel, keys::kFrameRateLabel},
      {ui_->audioQualityLabel, keys::kAudioQualityLabel},
      {ui_->sampleRateLabel, keys::kSampleRateLabel},
      {ui_->outputFolderLabel, keys::kOutputFolderLabel},
  };
  for (const auto& [label, key] : labels) label->setText(qtext(key));
  FitLabels();
}

// A label wider than its place grows into the free room on its left (the
// right-hand lists' labels), then pushes its box to the right, which narrows.
void CVelmoraDlg::FitLabels() {
  auto& ui = *ui_;
  const int left_column_end = ui.videoQualityList->geometry().right() + kLabelGap;
  const std::tuple<QLabel*, QWidget*, int> labels[] = {
      {ui.formatLabel, ui.formatList, ui.formatLabel->x()},
      {ui.videoQualityLabel, ui.videoQualityList, ui.videoQualityLabel->x()},
      {ui.sizeLabel, ui.sizeList, left_column_end},
      {ui.frameRateLabel, ui.frameRateList, ui.frameRateLabel->x()},
      {ui.audioQualityLabel, ui.audioQualityList, ui.audioQualityLabel->x()},
      {ui.sampleRateLabel, ui.sampleRateList, left_column_end},
      {ui.outputFolderLabel, ui.outputFolderBox, ui.outputFolderLabel->x()},
  };
  for (const auto& [label, box, leftmost] : labels) {
    const int needed = label->sizeHint().width();
    if (needed <= label->width()) continue;
    QRect place = label->geometry();
    place.setWidth(needed);
    const int overlap = place.right() + kLabelGap - box->x();
    if (overlap > 0) place.moveLeft(std::max(leftmost, place.left() - overlap));
    label->setGeometry(place);
    const int pushed = place.right() + kLabelGap - box->x();
    if (pushed > 0) box->setGeometry(box->geometry().adjusted(pushed, 0, 0, 0));
  }
}

// The list takes the extra room, the buttons beside it keep to the right
// edge, the options panel and the folder row to the bottom one.
void CVelmoraDlg::SetUpLayout() {
  layout_ = std::make_unique<WindowLayout>(minimumSize());
  auto& ui = *ui_;
  layout_->Add(ui.fileList, Anchor::GrowWidth | Anchor::GrowHeight);
  for (QWidget* right : {static_cast<QWidget*>(ui.howToLink), static_cast<QWidget*>(ui.addFileButton),
                         static_cast<QWidget*>(ui.removeButton), static_cast<QWidget*>(ui.removeAllButton)})
    layout_->Add(right, Anchor::MoveRight);
  layout_->Add(ui.startButton, Anchor::MoveRight | Anchor::MoveDown);
  for (QWidget* panel : ui.optionsGroup->parentWidget()->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
    if (panel->isWindow()) continue;
    if (panel == ui.optionsGroup || ui.optionsGroup->geometry().contains(panel->geometry()))
      layout_->Add(panel, Anchor::MoveDown);
  }
  layout_->Add(ui.outputFolderLabel, Anchor::MoveDown);
  layout_->Add(ui.outputFolderBox, Anchor::MoveDown | Anchor::GrowWidth);
  layout_->Add(ui.browseButton, Anchor::MoveDown | Anchor::MoveRight);
  layout_->Add(ui.openFolderButton, Anchor::MoveDown | Anchor::MoveRight);
  layout_->Apply(size());
}

void CVelmoraDlg::resizeEvent(QResizeEvent* event) {
  base::resizeEvent(event);
  if (layout_) layout_->Apply(event->size());
  if (initialised_) FitColumns();
}

void CVelmoraDlg::FitColumns() {
  CCheckListCtrl& list = *ui_->fileList;
  const QFontMetrics heading(list.header()->font());
  const QFontMetrics cell(list.font());
  const auto fit = [&](int column, const QStringList& samples) {
    int width = heading.horizontalAdvance(list.ColumnHeading(column)) + kHeadingRoom;
    for (const QString& sample : samples) width = std::max(width, cell.horizontalAdvance(sample) + kCellRoom);
    return width;
  };
  const int widths[] = {
      0,
      fit(1, {"rmvb"}),
      fit(2, {"00:00:00.000"}),
      fit(3, {"1920*1080"}),
      fit(4, {"9999kbps"}),
      fit(5, {"29.97fps"}),
      fit(6, {qtext(keys::kStatusAdded), qtext(keys::kStatusDone), qtext(keys::kStatusFailed),
              qtext(keys::kStatusStopped)}),
  };
  int used = 0;
  for (int column = 1; column <= kStatusColumn; ++column) {
    list.setColumnWidth(column, widths[column]);
    used += list.columnWidth(column);  // the header may keep a column wider
  }
  // Room is kept for the scroll bar a long list brings; no column stretches
  // into it, or the list would scroll sideways once the bar shows.
  list.header()->setStretchLastSection(false);
  const int bar = std::max(list.style()->pixelMetric(QStyle::PM_ScrollBarExtent),
                           list.verticalScrollBar()->sizeHint().width());
  const int room = list.maximumViewportSize().width() - bar;
  list.setColumnWidth(kPathColumn, std::max(kSmallestPathWidth, room - used));
}

void CVelmoraDlg::SetUpFileList() {
  CCheckListCtrl& list = *ui_->fileList;
  SetColumnHeadings([](const corvane::presets::TextKey& key) {
    return QString::fromStdString(corvane::presets::read_language_text(key));
  });
  for (int column = 0; column < CCheckListCtrl::kColumnCount; ++column)
    list.setColumnWidth(column, kColumnWidths[column]);
  list.setColumnHidden(kProfileColumn, true);
  list.InitHeaderCheck();
}

void CVelmoraDlg::SetColumnHeadings(const std::function<QString(const corvane::presets::TextKey&)>& text_of) {
  for (int column = 0; column < CCheckListCtrl::kColumnCount; ++column) {
    const corvane::presets::TextKey* key = kHeadingKeys[column];
    ui_->fileList->SetColumnHeading(column, column == kProfileColumn ? QStringLiteral("profile")
                                            : key                    ? text_of(*key)
                                                                     : QString());
  }
}

void CVelmoraDlg::SetUpLink() {
  CHyperLink& link = *ui_->howToLink;
  link.setText(qtext(keys::kHowToLinkText));
  QFont font = link.font();
  font.setFamilies({"Microsoft Sans Serif", "Noto Sans CJK SC"});
  font.setPointSize(10);
  link.setFont(font);
  link.SetBackgroundColor(kBackground);
  link.PreSubclassWindow();
  link.SetTarget(qtext(keys::kHowToUrl));
  link.SetUnderlineMode(CHyperLink::kUnderlineAlways);
  link.SetPointerCursor(QCursor(Qt::PointingHandCursor));
  link.SetErrorMessage([target = link.Target()](int result) {
    return open_failure_message(keys::kLinkFailed, target, result);
  });
}

void CVelmoraDlg::SkinButtons() {
  namespace res = corvane::resources;
  const auto skin = [](CControlButton& button, const res::ButtonBitmaps& looks) {
    button.SetStateBitmaps(looks.hover, looks.normal, looks.normal, looks.hover);
  };
  const std::tuple<CControlButton*, const res::ButtonBitmaps&, const corvane::presets::TextKey&> buttons[] = {
      {ui_->addFileButton, res::kAddFileBitmaps, keys::kAddFileCaption},
      {ui_->removeButton, res::kRemoveBitmaps, keys::kRemoveCaption},
      {ui_->removeAllButton, res::kRemoveAllBitmaps, keys::kRemoveAllCaption},
      {ui_->startButton, res::kStartBitmaps, keys::kStartCaption},
      {ui_->browseButton, res::kBrowseBitmaps, keys::kBrowseCaption},
      {ui_->openFolderButton, res::kOpenFolderBitmaps, keys::kOpenFolderCaption},
  };
  for (const auto& [button, looks, caption] : buttons) {
    skin(*button, looks);
    button->setText(qtext(caption));
    button->SetCaptionBox(looks.caption);
  }
}

void CVelmoraDlg::SetUpTooltips() {
  ui_->addFileButton->setToolTip(qtext(keys::kAddFileTooltip));
  ui_->removeButton->setToolTip(qtext(keys::kRemoveTooltip));
  ui_->startButton->setToolTip(qtext(keys::kStartTooltip));
  ui_->fileList->setToolTip(qtext(keys::kFileListTooltip));
  ui_->removeAllButton->setToolTip(qtext(keys::kRemoveAllTooltip));
}

void CVelmoraDlg::SetUpAccessibleNames() {
  ui_->addFileButton->setAccessibleName(qtext(keys::kAddFileName));
  ui_->removeButton->setAccessibleName(qtext(keys::kRemoveName));
  ui_->removeAllButton->setAccessibleName(qtext(keys::kRemoveAllName));
  ui_->startButton->setAccessibleName(qtext(keys::kStartName));
  ui_->browseButton->setAccessibleName(qtext(keys::kBrowseName));
  ui_->openFolderButton->setAccessibleName(qtext(keys::kOpenFolderName));
  ui_->fileList->setAccessibleName(qtext(keys::kFileListName));
  if (CCheckHeadCtrl* head = ui_->fileList->HeaderCheck()) head->setAccessibleName(qtext(keys::kTickAllName));
  // Each list is called as its label is, not by the entry it shows.
  const std::tuple<QLabel*, QComboBox*, const corvane::presets::TextKey&> labelled[] = {
      {ui_->formatLabel, ui_->formatList, keys::kFormatListName},
      {ui_->videoQualityLabel, ui_->videoQualityList, keys::kVideoQualityListName},
      {ui_->sizeLabel, ui_->sizeList, keys::kSizeListName},
      {ui_->frameRateLabel, ui_->frameRateList, keys::kFrameRateListName},
      {ui_->audioQualityLabel, ui_->audioQualityList, keys::kAudioQualityListName},
      {ui_->sampleRateLabel, ui_->sampleRateList, keys::kSampleRateListName},
      {ui_->outputFolderLabel, ui_->outputFolderBox, keys::kOutputFolderName},
  };
  for (const auto& [label, box, key] : labelled) {
    label->setBuddy(box);
    name_list_box(*box, qtext(key));
  }
}

// ---- Output options panel ----

namespace {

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

void CVelmoraDlg::FillPresetLists(const QString& same_as_source) {
  for (PresetList list : corvane::presets::kAllPresetLists) {
    QComboBox* box = list_box(*ui_, list);
    box->clear();
    for (const std::string& entry : corvane::presets::preset_entries(list, same_as_source.toStdString()))
      box->addItem(QString::fromStdString(entry));
    // An index that names no entry leaves the list without a selection.
    box->setCurrentIndex(corvane::presets::read_preset_selection(list));
  }
}

corvane::presets::PresetChoice CVelmoraDlg::Choice(PresetList list) const {
  const QComboBox* box = list_box(*ui_, list);
  return {box->currentIndex(), box->currentIndex() < 0 ? std::string() : box->currentText().toStdString()};
}

void CVelmoraDlg::SaveChoices() {
  for (PresetList list : corvane::presets::kSavedPresetLists) {
    corvane::presets::write_preset_selection(list, list_box(*ui_, list)->currentIndex());
  }
  corvane::presets::write_all_tracks(ui_->allTracksBox->isChecked());
}

// Once per window, when a write of its settings failed (the old file is kept).
void CVelmoraDlg::TellIfSettingsNotSaved() {
  if (settings_failure_told_ || corvane::presets::failed_settings_writes() == failed_writes_at_start_) return;
  settings_failure_told_ = true;
  // The message's key has a built-in text, for a language file without it.
  show_message(text(keys::kSettingsNotSavedMessage) + "\n" + corvane::presets::settings_path());
}

void CVelmoraDlg::OnBrowse() {
  auto& desktop = corvane::platform::desktop_services();
  const std::optional<std::string> picked = desktop.pick_folder(text(keys::kFolderPickerTitle));
  if (!picked) return;
  const std::string& folder = *picked;
  if (!corvane::platform::file_exists(folder)) show_message(text(keys::kFolderInvalidMessage));
  // An empty path names no folder: there is nothing to test or take.
  if (folder.empty()) return;
  if (!corvane::platform::scratch_write_test(folder)) {
    show_message(text(keys::kNoWriteAccessMessage));
    return;
  }
  output_folder_ = QString::fromStdString(folder);
  QComboBox& box = *ui_->outputFolderBox;
  if (box.findText(output_folder_) < 0) {
    int at = 0;  // the box's list is sorted
    while (at < box.count() && box.itemText(at) < output_folder_) ++at;
    box.insertItem(at, output_folder_);
  }
  corvane::presets::write_output_folder(folder);
  box.setEditText(output_folder_);
}

void CVelmoraDlg::OnOpenFolder() {
  const QString folder = ui_->outputFolderBox->currentText();
  if (folder.isEmpty()) return;
  OpenOnDesktop(folder, keys::kOpenFolderFailed);
}

void CVelmoraDlg::OpenOnDesktop(const QString& target, const corvane::presets::TextKey& failed_key) {
  // The opener answers later; the window may be gone by then.
  QPointer<CVelmoraDlg> self(this);
  corvane::platform::desktop_services().open_link(target.toStdString(), [self, target, &failed_key](int result) {
    if (!self || result > kLastOpenFailure) return;
    show_message(open_failure_message(failed_key, target, result));
  });
}

// ---- File list ----

bool CVelmoraDlg::AddFile(const QString& path, std::string& refusal) {
  corvane::JobRecord& job = corvane::job_record();
  job.probe_path = path.toStdString();
  const corvane::Refusal refused = corvane::probe_file(job);
  if (refused.refused()) {
    refusal = corvane::refusal_text(refused);
    return false;
  }
  const corvane::ProbeTexts texts = corvane::probe_texts(job.probe_path, job);
  CCheckListCtrl& list = *ui_->fileList;
  if (QTreeWidgetItem* first = list.topLevelItem(0)) first->setSelected(false);
  list.InsertRow(list.RowCount(),
                 {path, QString::fromStdString(texts.extension), QString::fromStdString(texts.duration),
                  QString::fromStdString(texts.picture_size), QString::fromStdString(texts.bit_rate),
                  QString::fromStdString(texts.frame_rate), qtext(keys::kStatusAdded),
                  QString::fromStdString(texts.profile)},
                 true);
  if (job.probe_tracks.picture_subtitles() > 0) {
    const QString note = qtext(keys::kPictureSubtitlesNote)
                             .replace("%1", QString::fromStdString(job.probe_tracks.picture_subtitle_codecs()));
    if (QTreeWidgetItem* item = list.topLevelItem(list.RowCount() - 1)) {
      for (int column = 0; column < CCheckListCtrl::kColumnCount; ++column) {
        if (column != kStatusColumn) item->setToolTip(column, note);
      }
    }
  }
  return true;
}

void CVelmoraDlg::AddFiles(const QStringList& paths) {
  if (paths.isEmpty()) return;
  if (adding_) {
    queued_files_ << paths;
    return;
  }
  adding_ = true;
  // A stopped batch may still be closing its last file; the probe shares its state.
  corvane::wait_worker();
  QElapsedTimer clock;
  clock.start();
  QElapsedTimer since_events;
  since_events.start();
  std::unique_ptr<QProgressDialog> progress;
  const QLocale locale;
  std::vector<Refusal> refused;
  int added = 0;
  for (int i = 0; i < paths.size(); ++i) {
    if (!progress && clock.elapsed() > kAddProgressAfterMs) {
      // Modal: while it shows, the window is drawn but takes no commands.
      progress = std::make_unique<QProgressDialog>(QString(), qtext(keys::kCancelButton), 0, int(paths.size()), this);
      progress->setWindowTitle(windowTitle());
      progress->setWindowModality(Qt::ApplicationModal);
      progress->setMinimumDuration(0);
      progress->setAutoClose(false);
      progress->setAutoReset(false);
      progress->show();
    }
    // Events are handled every few milliseconds, not after every file: each
    // round draws the window again.
    if (i == 0 || since_events.elapsed() >= kAddEventsEveryMs) {
      if (progress) {
        progress->setLabelText(filled(keys::kAddingProgress, locale.toString(i + 1), locale.toString(paths.size())));
        progress->setValue(i);
      }
      // Before the progress shows, the window is drawn but its commands wait.
      QCoreApplication::processEvents(progress ? QEventLoop::AllEvents : QEventLoop::ExcludeUserInputEvents);
      since_events.start();
      // Cancelled, or the window was closed meanwhile.
      if ((progress && progress->wasCanceled()) || !isVisible()) break;
    }
    std::string refusal;
    if (AddFile(paths[i], refusal)) {
      ++added;
    } else {
      refused.push_back({corvane::file_name_of(paths[i].toStdString()), refusal});
    }
  }
  progress.reset();
  adding_ = false;
  if (!refused.empty() && isVisible()) show_message(refusals_message(refused, added, int(paths.size())));
  if (!queued_files_.isEmpty()) AddFiles(std::exchange(queued_files_, {}));
}

void CVelmoraDlg::OnAddFile() {
  const std::vector<corvane::platform::FileFilter> filters = {
      {text(keys::kFilterMediaFiles), kMediaPatterns},
      {text(keys::kFilterAllFiles), "*.*"},
  };
  const std::vector<std::string> chosen = corvane::platform::desktop_services().open_files(filters);
  QStringList paths;
  for (std::string path : chosen) {
    if constexpr (corvane::kPathSeparator == '\\') {
      // Dialog paths may carry doubled separators; a network path keeps its leading pair.
      if (!path.empty() && path.find('\\') != 0) {
        for (size_t at; (at = path.find("\\\\")) != std::string::npos;) path.erase(at, 1);
      }
    }
    paths << QString::fromStdString(path);
  }
  AddFiles(paths);
}

void CVelmoraDlg::AddDroppedFiles(const QStringList& paths) { AddFiles(paths); }

void CVelmoraDlg::OnRemove() {
  CCheckListCtrl& list = *ui_->fileList;
  const QList<int> selected = list.SelectedRows();
  if (selected.isEmpty()) return;
  const int row = selected.first();
  list.RemoveRow(row);
  list.viewport()->repaint();
  if (list.RowCount() > 0) {
    const int next = std::min(row, list.RowCount() - 1);
    list.clearSelection();
    list.setCurrentItem(list.topLevelItem(next));
    list.topLevelItem(next)->setSelected(true);
    list.setFocus();
  }
}

void CVelmoraDlg::OnRemoveAll() { ui_->fileList->Clear(); }

void CVelmoraDlg::RemoveSelectedRows() {
  CCheckListCtrl& list = *ui_->fileList;
  const QList<int> selected = list.SelectedRows();
  for (auto row = selected.rbegin(); row != selected.rend(); ++row) list.RemoveRow(*row);
}

void CVelmoraDlg::TickSelectedRows(bool ticked) {
  for (int row : ui_->fileList->SelectedRows()) ui_->fileList->SetChecked(row, ticked);
}

void CVelmoraDlg::PlayRow(int row) {
  if (row < 0 || row >= ui_->fileList->RowCount()) return;
  OpenOnDesktop(ui_->fileList->Text(row, kPathColumn), keys::kPlayFailed);
}

void CVelmoraDlg::OpenRowFolder(int row) {
  if (row < 0 || row >= ui_->fileList->RowCount()) return;
  OpenOnDesktop(QFileInfo(ui_->fileList->Text(row, kPathColumn)).absolutePath(), keys::kOpenFolderFailed);
}

// At a row, or at the current row when asked from the keyboard (the menu key
// asks at a point that may hold no row).
void CVelmoraDlg::ShowRowMenu(const QPoint& asked_at) {
  CCheckListCtrl& list = *ui_->fileList;
  QPoint at = asked_at;
  QTreeWidgetItem* item = list.itemAt(at);
  if (!item && list.hasFocus() && (item = list.currentItem())) at = list.visualItemRect(item).center();
  if (!item) return;
  if (!item->isSelected()) {
    list.clearSelection();
    item->setSelected(true);
  }
  list.setCurrentItem(item, kPathColumn, QItemSelectionModel::NoUpdate);
  const int row = list.indexOfTopLevelItem(item);
  QMenu menu(this);
  menu.addAction(qtext(keys::kMenuPlay), this, [this, row] { PlayRow(row); });
  menu.addAction(qtext(keys::kMenuOpenFolder), this, [this, row] { OpenRowFolder(row); });
  menu.addSeparator();
  menu.addAction(qtext(keys::kMenuTick), this, [this] { TickSelectedRows(true); });
  menu.addAction(qtext(keys::kMenuUntick), this, [this] { TickSelectedRows(false); });
  menu.addSeparator();
  menu.addAction(qtext(keys::kMenuRemove), this, [this] { RemoveSelectedRows(); });
  menu.exec(list.viewport()->mapToGlobal(at));
}

// ---- Start command and poll ----

void CVelmoraDlg::OnStart() {
  corvane::wait_worker();
  CCheckListCtrl& list = *ui_->fileList;
  std::vector<corvane::ListRow> rows(list.RowCount());
  for (int r = 0; r < list.RowCount(); ++r) {
    rows[r] = {list.Text(r, kPathColumn).toStdString(), list.Text(r, kDurationColumn).toStdString(),
               list.IsChecked(r)};
  }
  const std::string folder = ui_->outputFolderBox->currentText().toStdString();
  const corvane::StartTexts texts{text(keys::kEmptyListMessage),      text(keys::kFolderMissingMessage),
                                  text(keys::kNothingTickedMessage),  text(keys::kWriteTestFailedMessage),
                                  text(keys::kNoSpaceMessage),        text(keys::kTooManyFilesMessage)};
  const corvane::StartCheck check = corvane::check_start(rows, folder, texts, corvane::system_folder_access());
  poll_state_.ticked_rows = check.ticked_rows;
  if (!check.go) {
    if (check.message) show_message(*check.message);
    return;
  }
  output_folder_ = QString::fromStdString(folder);

  corvane::JobRecord& job = corvane::job_record();
  corvane::presets::PresetChoices choices;
  choices.video_quality = Choice(PresetList::VideoQuality);
  choices.picture_size = Choice(PresetList::PictureSize);
  choices.frame_rate = Choice(PresetList::FrameRate);
  choices.sample_rate = Choice(PresetList::SampleRate);
  choices.audio_quality = Choice(PresetList::AudioQuality);
  corvane::BatchTargets targets = corvane::presets::batch_targets(choices, size_memory_);
  targets.all_tracks = ui_->allTracksBox->isChecked();
  targets.keep_file_date = corvane::presets::read_keep_file_date();

  poll_state_.finished_files = 0;
  poll_state_.timed_entry = -1;
  const std::optional<std::vector<corvane::BatchEntry>> entries = corvane::batch_entries(rows, check, folder);
  if (!entries) return;
  corvane::load_batch(job, *entries, targets);
  if (!corvane::start_worker(job)) return;
  poll_timer_.start();
  if (!progress_dlg_.isVisible()) progress_dlg_.exec();
}

corvane::PollTexts CVelmoraDlg::MakePollTexts() const {
  return {text(keys::kProgressFileSuffix),
          text(keys::kProgressCountBetween),
          text(keys::kProgressCountSuffix),
          text(keys::kStatusFailed),
          text(keys::kStatusDone),
          text(keys::kLastFileFailedMessage),
          text(keys::kSpeedLabel),
          text(keys::kTimeLeftLabel),
          text(keys::kStatusStopped),
          text(keys::kStoppedTooltip),
          corvane::entry_failure_text};
}

void CVelmoraDlg::OnTimer() {
  corvane::poll_progress(corvane::job_record(), poll_state_, MakePollTexts(), *poll_view_,
                         clock_.elapsed() / 1000.0);
}

void CVelmoraDlg::RequestCancel() { corvane::job_record().cancel_requested = true; }

void CVelmoraDlg::EndOnSignal(int number) {
  if (stop_question_) stop_question_->reject();
  if (progress_dlg_.isVisible()) {
    exit_code_ = 128 + number;
    progress_dlg_.OnStop();
    corvane::wait_worker();  // the current file ends as with Stop
    for (const std::string& line : corvane::unfinished_file_lines(corvane::job_record()))
      std::fprintf(stderr, "corvane: %s\n", line.c_str());
    std::fflush(stderr);
  }
  // From the event loop: the progress dialog's own loop ends first.
  QTimer::singleShot(0, this, [this] { close(); });
}

void CVelmoraDlg::OnCloseDuringBatch() {
  if (stop_question_) return;  // asked already
  if (progress_dlg_.isVisible()) {
    QMessageBox question(QMessageBox::Question, windowTitle(), qtext(keys::kStopAndCloseQuestion),
                         QMessageBox::Yes | QMessageBox::No, &progress_dlg_);
    question.setDefaultButton(QMessageBox::No);
    stop_question_ = &question;
    const int answer = question.exec();
    if (answer != QMessageBox::Yes) return;
    if (progress_dlg_.isVisible()) progress_dlg_.OnStop();
  }
  QTimer::singleShot(0, this, [this] { close(); });
}

void CVelmoraDlg::OnProgressStop() {
  RequestCancel();
  KillProgressTimer();
  // The file being converted is closed in a moment; its row then says how far it got.
  corvane::wait_worker_for(kStopWait);
  corvane::mark_stopped_batch(corvane::job_record(), poll_state_, MakePollTexts(), *poll_view_);
}

void CVelmoraDlg::KillProgressTimer() { poll_timer_.stop(); }

// ---- Window events ----

bool CVelmoraDlg::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::KeyPress && static_cast<QKeyEvent*>(event)->key() == Qt::Key_Delete) {
    QWidget* widget = qobject_cast<QWidget*>(watched);
    if (widget && widget->window() == this) {
      OnRemove();
      return true;
    }
  }
  return base::eventFilter(watched, event);
}

void CVelmoraDlg::keyPressEvent(QKeyEvent* event) {
  switch (event->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Escape:
      event->accept();  // the window does not close
      return;
    default:
      base::keyPressEvent(event);
  }
}

void CVelmoraDlg::closeEvent(QCloseEvent* event) {
  // A stopped batch may still be writing its last file; let it finish.
  corvane::wait_worker();
  SaveChoices();
  TellIfSettingsNotSaved();
  event->accept();
  done(QDialog::Accepted);
}

void CVelmoraDlg::mousePressEvent(QMouseEvent* event) {
  // The background moves the window as its caption would.
  if (event->button() == Qt::LeftButton) {
    if (windowHandle() && windowHandle()->startSystemMove()) return;
    dragging_ = true;
    drag_offset_ = event->globalPosition().toPoint() - frameGeometry().topLeft();
    return;
  }
  base::mousePressEvent(event);
}

void CVelmoraDlg::mouseMoveEvent(QMouseEvent* event) {
  if (dragging_ && (event->buttons() & Qt::LeftButton)) {
    move(event->globalPosition().toPoint() - drag_offset_);
    return;
  }
  base::mouseMoveEvent(event);
}

void CVelmoraDlg::mouseReleaseEvent(QMouseEvent* event) {
  dragging_ = false;
  base::mouseReleaseEvent(event);
}

namespace {

QStringList local_files(const QMimeData* mime) {
  QStringList paths;
  if (!mime || !mime->hasUrls()) return paths;
  for (const QUrl& url : mime->urls()) {
    if (url.isLocalFile()) paths << url.toLocalFile();
  }
  return paths;
}

}  // namespace

void CVelmoraDlg::dragEnterEvent(QDragEnterEvent* event) {
  if (!local_files(event->mimeData()).isEmpty()) event->acceptProposedAction();
}

void CVelmoraDlg::dragMoveEvent(QDragMoveEvent* event) {
  if (!local_files(event->mimeData()).isEmpty()) event->acceptProposedAction();
}

void CVelmoraDlg::dropEvent(QDropEvent* event) {
  const QStringList paths = local_files(event->mimeData());
  if (paths.isEmpty()) return;
  event->acceptProposedAction();
  // Added once the drop has ended, so the program it came from is not kept waiting.
  QTimer::singleShot(0, this, [this, paths] { AddDroppedFiles(paths); });
}
