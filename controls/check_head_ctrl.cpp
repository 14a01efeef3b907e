/*
 * Draws a tick box in the first header section and turns a click or the Space key into a change of
 * every row. Until Attach loads the pictures and makes the sections clickable, both inputs and the
 * focus frame do nothing here. Toggle writes to the rows through the model; the list answers those
 * writes by calling SetImageIndex, so the box follows the rows.
 */
#include "controls/check_head_ctrl.h"

#include <QAbstractItemModel>
#include <QIcon>
#include <QImage>
#include <QKeyEvent>
#include <QPainter>

#include "controls/accessible_controls.h"
#include "controls/focus_frame.h"
#include "resources/resource_images.h"

namespace {

constexpr int kCellSize = 16;
const QRgb kTransparentColor = qRgb(255, 0, 255);

// At the device pixel ratio, so the boxes stay sharp.
std::array<QPixmap, 3> load_header_images(qreal ratio) {
  std::array<QPixmap, 3> cells;
  const QImage strip = corvane::resources::load_bitmap(corvane::resources::kHeaderCheckBitmap, ratio).toImage();
  if (strip.isNull()) return cells;
  // The cell side is in device pixels: at a ratio of 1.5 it is 24, so cell 2 starts at x = 48.
  const int side = qRound(kCellSize * strip.devicePixelRatio());
  for (int i = 0; i < 3; ++i) {
    // The loop below reads each pixel as a QRgb, which needs this 32-bit format; writing 0 also
    // clears alpha.
    QImage cell = strip.copy(i * side, 0, side, side).convertToFormat(QImage::Format_ARGB32);
    cell.setDevicePixelRatio(strip.devicePixelRatio());
    for (int y = 0; y < cell.height(); ++y) {
      auto* line = reinterpret_cast<QRgb*>(cell.scanLine(y));
      for (int x = 0; x < cell.width(); ++x)
        if ((line[x] & 0xffffff) == (kTransparentColor & 0xffffff)) line[x] = 0;
    }
    cells[i] = QPixmap::fromImage(cell);
  }
  return cells;
}

}  // namespace

CCheckHeadCtrl::CCheckHeadCtrl(QWidget* parent) : base(Qt::Horizontal, parent) {
  connect(this, &QHeaderView::sectionClicked, this, &CCheckHeadCtrl::OnSectionClicked);
  // Reached with Tab, toggled with Space.
  setFocusPolicy(Qt::TabFocus);
  install_accessible_controls();
}

QPixmap CCheckHeadCtrl::Image(int index) const {
  if (index < 0 || index >= static_cast<int>(images_.size())) return {};
  return images_[index];
}

void CCheckHeadCtrl::Attach() {
  if (attached_) return;
  attached_ = true;
  images_ = load_header_images(devicePixelRatioF());
  setSectionsClickable(true);
  SetImageIndex(kEmptyBoxImage);
}

void CCheckHeadCtrl::SetImageIndex(int index) {
  // Stored before the model check, so the state holds even when no picture can be shown. A null
  // picture clears the icon.
  image_index_ = index;
  if (!model()) return;
  const QPixmap picture = Image(index);
  model()->setHeaderData(0, orientation(),
                         picture.isNull() ? QVariant() : QVariant(QIcon(picture)),
                         Qt::DecorationRole);
}

void CCheckHeadCtrl::OnSectionClicked(int logicalIndex) {
  if (logicalIndex == 0) Toggle();
}

void CCheckHeadCtrl::keyPressEvent(QKeyEvent* event) {
  if (attached_ && event->key() == Qt::Key_Space && event->modifiers() == Qt::NoModifier) {
    event->accept();
    Toggle();
    return;
  }
  base::keyPressEvent(event);
}

void CCheckHeadCtrl::focusInEvent(QFocusEvent* event) {
  base::focusInEvent(event);
  viewport()->update();
}

void CCheckHeadCtrl::focusOutEvent(QFocusEvent* event) {
  base::focusOutEvent(event);
  viewport()->update();
}

void CCheckHeadCtrl::paintEvent(QPaintEvent* event) {
  // The base paints first, or it would cover the frame.
  base::paintEvent(event);
  if (!attached_) return;
  // The box's section carries the keyboard focus.
  QPainter painter(viewport());
  const QRect box_section(sectionViewportPosition(0), 0, sectionSize(0), height());
  draw_focus_frame(painter, *this, box_section.adjusted(1, 1, -1, -1));
}

void CCheckHeadCtrl::Toggle() {
  if (!attached_) return;
  // The target state is fixed before the loop because image_index_ moves during it. Ticking three
  // empty rows sets the box to 2, the first row's write puts it back to 1, and the third, leaving
  // no empty row, makes it 2 again.
  const int flipped = image_index_ == kEmptyBoxImage ? kTickedBoxImage : kEmptyBoxImage;
  SetImageIndex(flipped);
  const int state = flipped == kTickedBoxImage ? Qt::Checked : Qt::Unchecked;
  // Each row that changes makes the list set the box again from its rows, so
  // after the last row it shows what was written here.
  QAbstractItemModel* rows = model();
  if (!rows) return;
  for (int row = 0; row < rows->rowCount(); ++row)
    rows->setData(rows->index(row, 0), state, Qt::CheckStateRole);
}
