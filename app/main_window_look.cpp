/*
 * Gives the main window its words, colours, button pictures, tooltips, accessible names and tab
 * order, and makes its layout follow the window's size. Apply does the dressing; SetUpLayout
 * measures the widgets as they then stand and registers each with a WindowLayout, which Resize
 * runs for every new size. Apply must come before SetUpLayout, because fitting the translated
 * labels moves labels and boxes whose positions the layout is worked out from.
 */
#include "app/main_window_look.h"

#include <QCursor>
#include <QDialog>
#include <QScreen>
#include <algorithm>
#include <limits>
#include <tuple>
#include <utility>

#include "app/desktop_opens.h"
#include "app/window_texts.h"
#include "controls/accessible_controls.h"
#include "controls/check_head_ctrl.h"
#include "controls/check_list_ctrl.h"
#include "controls/control_button.h"
#include "controls/hyperlink.h"
#include "platform/desktop_services.h"
#include "presets/text_keys.h"
#include "resources/resource_images.h"
#include "ui_main_window.h"

namespace keys = corvane::presets::text_keys;
using corvane::window::qtext;

namespace {

// SetUpLink hands the same colour to the link, so the link blends into the window.
const QColor kBackground(187, 222, 251);
const QColor kListBackground(241, 250, 233);
// Between a label and its box.
constexpr int kLabelGap = 4;
// What a smaller window keeps: inside the options panel's frame, between its
// columns (and above Start), of the list.
constexpr int kPanelMargin = 12;
constexpr int kColumnGap = 12;
constexpr int kSmallestListHeight = 100;
// Kept free around the window for its frame, before the frame is known.
const QSize kFrameRoom(16, 48);

}  // namespace

MainWindowLook::MainWindowLook(QDialog& window, Ui::CVelmoraDlg& ui) : window_(window), ui_(ui) {}

MainWindowLook::~MainWindowLook() = default;

void MainWindowLook::SetBackground() {
  QPalette palette;
  palette.setColor(QPalette::Window, kBackground);
  window_.setPalette(palette);
  window_.setAutoFillBackground(true);
}

void MainWindowLook::Apply() {
  SetUpTexts();
  SetUpLink();
  window_.setWindowTitle(qtext(keys::kApplicationName) + " " + qtext(keys::kApplicationVersion));
  // Reads the title back, so it has to follow setWindowTitle; messages then carry the same name
  // and version as the window.
  corvane::platform::desktop_services().set_message_title(window_.windowTitle().toStdString());
  SkinButtons();
  SetUpTooltips();
  SetUpAccessibleNames();
  SetTabOrder();
  ui_.fileList->SetBackgroundColor(kListBackground);
}

void MainWindowLook::Resize(QSize size) {
  // Does nothing until SetUpLayout has made the layout, so a resize that comes earlier is
  // harmless.
  if (layout_) layout_->Apply(size);
}

void MainWindowLook::SetUpTexts() {
  ui_.optionsGroup->setTitle(qtext(keys::kOptionsGroupTitle));
  const std::pair<QLabel*, const corvane::presets::TextKey&> labels[] = {
      {ui_.formatLabel, keys::kFormatLabel},
      {ui_.videoQualityLabel, keys::kVideoQualityLabel},
      {ui_.sizeLabel, keys::kSizeLabel},
      {ui_.frameRateLabel, keys::kFrameRateLabel},
      {ui_.audioQualityLabel, keys::kAudioQualityLabel},
      {ui_.sampleRateLabel, keys::kSampleRateLabel},
      {ui_.outputFolderLabel, keys::kOutputFolderLabel},
  };
  for (const auto& [label, key] : labels) label->setText(qtext(key));
  // Comes after the texts are set, since the labels' size hints depend on their words.
  FitLabels();
}

// A label wider than its place grows into the free room on its left (the
// right-hand lists' labels), then pushes its box to the right, which narrows.
void MainWindowLook::FitLabels() {
  auto& ui = ui_;
  // The right-hand labels may grow left as far as this, just past the video quality list. Pushing
  // a box moves only its left edge, so this right edge holds throughout the loop.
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
  // Example: a label at x 300 needs 90 pixels, its box starts at 370 and its leftmost is 284. Its
  // right edge would be 389, an overlap of 389 + 4 - 370 = 23. Moving to 277 is too far, so it
  // stops at 284 and ends at 373. The box is then pushed by 373 + 4 - 370 = 7: it starts at 377
  // and is 7 pixels narrower, its right edge unmoved. Labels whose leftmost is their own x never
  // move and only push.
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
// edge, the options panel and the folder row to the bottom one. A smaller
// window takes its missing height from the list, its missing width from the
// list, the folder box and the panel's free room: its margins and the gap
// between its two columns, the format list and the tick box narrowing.
void MainWindowLook::SetUpLayout() {
  auto& ui = ui_;
  // The .ui gives the size the window was drawn at as its minimum.
  const QSize drawn = window_.minimumSize();
  layout_ = std::make_unique<WindowLayout>(drawn);
  layout_->Add(ui.fileList, Anchor::GrowWidth | Anchor::GrowHeight);
  for (QWidget* right : {static_cast<QWidget*>(ui.howToLink), static_cast<QWidget*>(ui.addFileButton),
                         static_cast<QWidget*>(ui.removeButton), static_cast<QWidget*>(ui.removeAllButton)})
    layout_->Add(right, Anchor::MoveRight);
  layout_->Add(ui.startButton, Anchor::MoveRight | Anchor::MoveDown);

  const QRect group = ui.optionsGroup->geometry();
  // The format list is left out of this column, as it gives up width too and is added on its own
  // below.
  const QList<QWidget*> left_column{ui.formatLabel,      ui.videoQualityLabel, ui.frameRateLabel,  ui.audioQualityLabel,
                                    ui.videoQualityList, ui.frameRateList,     ui.audioQualityList};
  const QList<QWidget*> right_column{ui.sizeLabel, ui.sizeList, ui.sampleRateLabel, ui.sampleRateList};
  const auto leftmost = [](const QList<QWidget*>& widgets) {
    int x = std::numeric_limits<int>::max();
    for (const QWidget* widget : widgets) x = std::min(x, widget->x());
    return x;
  };
  // The widgets' x is compared with the group's own left edge, which holds only while they share
  // one parent with the group instead of being its children.
  const int left_room = std::max(0, leftmost(left_column) - group.left() - kPanelMargin);
  const int column_gap = std::min(leftmost(right_column), ui.allTracksBox->x()) -
                         std::max({ui.videoQualityList->geometry().right(), ui.frameRateList->geometry().right(),
                                   ui.audioQualityList->geometry().right()});
  const int middle_room = std::max(0, column_gap - kColumnGap);
  // The tick boxes count with the width their words need, not the width they were drawn at, so the
  // unused part of a box is free room as well.
  const int right_end =
      std::max({ui.sizeList->geometry().right(), ui.sampleRateList->geometry().right(),
                ui.formatList->geometry().right(), ui.allTracksBox->x() + ui.allTracksBox->sizeHint().width(),
                ui.skipDoneBox->x() + ui.skipDoneBox->sizeHint().width()});
  const int right_room = std::max(0, group.right() - kPanelMargin - right_end);
  const int panel_room = left_room + middle_room + right_room;
  // Each share is the part of the missing width taken by one free room. Rooms of 20, 30 and 50
  // pixels give left 0.2 and middle 0.3, so the right column shifts by 0.5 of it and the tick
  // boxes give up the other 0.5. Without free room the shares are 0, which avoids dividing by
  // zero, and the minimum width stays as drawn.
  const double left = panel_room > 0 ? double(left_room) / panel_room : 0;
  const double middle = panel_room > 0 ? double(middle_room) / panel_room : 0;
  layout_->Add(ui.optionsGroup, Anchor::MoveDown | Anchor::GrowWidth);
  for (QWidget* widget : left_column) layout_->Add(widget, Anchor::MoveDown, {left, 0});
  layout_->Add(ui.formatList, Anchor::MoveDown, {left, middle});
  for (QWidget* widget : right_column) layout_->Add(widget, Anchor::MoveDown, {left + middle, 0});
  layout_->Add(ui.allTracksBox, Anchor::MoveDown, {left + middle, 1 - left - middle});

  layout_->Add(ui.outputFolderLabel, Anchor::MoveDown);
  layout_->Add(ui.outputFolderBox, Anchor::MoveDown | Anchor::GrowWidth);
  layout_->Add(ui.browseButton, Anchor::MoveDown | Anchor::MoveRight);
  layout_->Add(ui.openFolderButton, Anchor::MoveDown | Anchor::MoveRight);
  // The options' last row, in the right column.
  layout_->Add(ui.skipDoneBox, Anchor::MoveDown, {left + middle, 1 - left - middle});

  // Height can shrink only until the list reaches its smallest height or Start comes within the
  // gap of the button above it, whichever is first. A list 320 high offers 220; if Start has 138
  // to spare, the minimum height drops by 138.
  const int list_room = std::max(0, ui.fileList->height() - kSmallestListHeight);
  const int start_room = std::max(0, ui.startButton->y() - ui.removeAllButton->geometry().bottom() - kColumnGap);
  window_.setMinimumSize(drawn - QSize(panel_room, std::min(list_room, start_room)));
  // Needs both the layout and the new minimum size set above. The Apply after it is still needed,
  // because FitScreen leaves early when the size is already right.
  FitScreen();
  layout_->Apply(window_.size());
}

// As drawn where the screen has room, else as large as the screen allows,
// in its middle.
void MainWindowLook::FitScreen() {
  const QScreen* screen = window_.screen();
  if (!screen) return;
  const QRect room = screen->availableGeometry();
  // The minimum is applied last and wins over the screen. With 800 by 600 available the window
  // gets at most 784 by 552, unless its minimum is larger.
  const QSize size = layout_->DrawnSize().boundedTo(room.size() - kFrameRoom).expandedTo(window_.minimumSize());
  if (size == window_.size()) return;
  window_.resize(size);
  // The frame's room is counted in, since move places the frame's corner. A window larger than the
  // screen would get a corner outside it; the limits below keep its top left, and so its title
  // bar, in view.
  const QPoint corner =
      room.center() - QPoint(size.width() + kFrameRoom.width(), size.height() + kFrameRoom.height()) / 2;
  window_.move(std::max(room.left(), corner.x()), std::max(room.top(), corner.y()));
}

void MainWindowLook::SetUpLink() {
  CHyperLink& link = *ui_.howToLink;
  link.setText(qtext(keys::kHowToLinkText));
  QFont font = link.font();
  // The second family supplies the characters that the first one lacks.
  font.setFamilies({"Microsoft Sans Serif", "Noto Sans CJK SC"});
  font.setPointSize(10);
  link.setFont(font);
  link.SetBackgroundColor(kBackground);
  link.PreSubclassWindow();
  link.SetTarget(qtext(keys::kHowToUrl));
  link.SetUnderlineMode(CHyperLink::kUnderlineAlways);
  link.SetPointerCursor(QCursor(Qt::PointingHandCursor));
  // The target is captured by value, after SetTarget, so the message names the address set here
  // even if the link is given another one later.
  link.SetErrorMessage([target = link.Target()](int result) {
    return corvane::open_failure_message(keys::kLinkFailed, target, result);
  });
}

void MainWindowLook::SkinButtons() {
  namespace res = corvane::resources;
  const auto skin = [](CControlButton& button, const res::ButtonBitmaps& looks) {
    // Two pictures serve four states: the first and last show the hover look, the two between them
    // the normal one.
    button.SetStateBitmaps(looks.hover, looks.normal, looks.normal, looks.hover);
  };
  const std::tuple<CControlButton*, const res::ButtonBitmaps&, const corvane::presets::TextKey&> buttons[] = {
      {ui_.addFileButton, res::kAddFileBitmaps, keys::kAddFileCaption},
      {ui_.removeButton, res::kRemoveBitmaps, keys::kRemoveCaption},
      {ui_.removeAllButton, res::kRemoveAllBitmaps, keys::kRemoveAllCaption},
      {ui_.startButton, res::kStartBitmaps, keys::kStartCaption},
      {ui_.browseButton, res::kBrowseBitmaps, keys::kBrowseCaption},
      {ui_.openFolderButton, res::kOpenFolderBitmaps, keys::kOpenFolderCaption},
  };
  for (const auto& [button, looks, caption] : buttons) {
    skin(*button, looks);
    button->setText(qtext(caption));
    button->SetCaptionBox(looks.caption);
  }
}

void MainWindowLook::SetUpTooltips() {
  ui_.addFileButton->setToolTip(qtext(keys::kAddFileTooltip));
  ui_.removeButton->setToolTip(qtext(keys::kRemoveTooltip));
  ui_.startButton->setToolTip(qtext(keys::kStartTooltip));
  ui_.fileList->setToolTip(qtext(keys::kFileListTooltip));
  ui_.removeAllButton->setToolTip(qtext(keys::kRemoveAllTooltip));
}

void MainWindowLook::SetUpAccessibleNames() {
  ui_.addFileButton->setAccessibleName(qtext(keys::kAddFileName));
  ui_.removeButton->setAccessibleName(qtext(keys::kRemoveName));
  ui_.removeAllButton->setAccessibleName(qtext(keys::kRemoveAllName));
  ui_.startButton->setAccessibleName(qtext(keys::kStartName));
  ui_.browseButton->setAccessibleName(qtext(keys::kBrowseName));
  ui_.openFolderButton->setAccessibleName(qtext(keys::kOpenFolderName));
  ui_.fileList->setAccessibleName(qtext(keys::kFileListName));
  // The header box may be absent; then there is nothing to name, and SetTabOrder leaves it out as
  // well.
  if (CCheckHeadCtrl* head = ui_.fileList->HeaderCheck()) head->setAccessibleName(qtext(keys::kTickAllName));
  // Each list is called as its label is, not by the entry it shows.
  const std::tuple<QLabel*, QComboBox*, const corvane::presets::TextKey&> labelled[] = {
      {ui_.formatLabel, ui_.formatList, keys::kFormatListName},
      {ui_.videoQualityLabel, ui_.videoQualityList, keys::kVideoQualityListName},
      {ui_.sizeLabel, ui_.sizeList, keys::kSizeListName},
      {ui_.frameRateLabel, ui_.frameRateList, keys::kFrameRateListName},
      {ui_.audioQualityLabel, ui_.audioQualityList, keys::kAudioQualityListName},
      {ui_.sampleRateLabel, ui_.sampleRateList, keys::kSampleRateListName},
      {ui_.outputFolderLabel, ui_.outputFolderBox, keys::kOutputFolderName},
  };
  for (const auto& [label, box, key] : labelled) {
    // As its label's buddy, the box also gets the focus when a shortcut letter in the label's text
    // is pressed.
    label->setBuddy(box);
    name_list_box(*box, qtext(key));
  }
}

// Top to bottom, left to right: the list and its buttons, the options row by
// row, the folder row, and Start last, once everything is set.
void MainWindowLook::SetTabOrder() {
  auto& ui = ui_;
  QList<QWidget*> order{ui.fileList};
  if (CCheckHeadCtrl* head = ui.fileList->HeaderCheck()) order << head;
  order << ui.howToLink << ui.addFileButton << ui.removeButton << ui.removeAllButton << ui.formatList
        << ui.videoQualityList << ui.sizeList << ui.frameRateList << ui.allTracksBox << ui.audioQualityList
        << ui.sampleRateList << ui.skipDoneBox << ui.outputFolderBox << ui.browseButton << ui.openFolderButton
        << ui.startButton;
  // Links each widget to the one before it, front to back, as Qt needs for an unbroken chain. A
  // new control must be put into the list at its place, or it falls outside this order.
  for (qsizetype i = 1; i < order.size(); ++i) QWidget::setTabOrder(order[i - 1], order[i]);
}
