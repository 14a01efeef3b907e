/*
 * Paints a list cell through the style and then draws its right and bottom grid lines on top, so a
 * selection background cannot hide them. In column 0 the path is shortened beforehand to fit the
 * cell.
 */
#include "controls/grid_line_delegate.h"

#include <QApplication>
#include <QPainter>

#include "controls/path_elision.h"

namespace {
const QColor kGridColor(208, 215, 229);
}

void GridLineDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                             const QModelIndex& index) const {
  QStyleOptionViewItem cell = option;
  // Fills in the text and tick box, which the style needs to work out the text's room below.
  initStyleOption(&cell, index);
  const QWidget* view = option.widget;
  QStyle* style = view ? view->style() : QApplication::style();
  if (index.column() == 0) {
    // The text's own room, as the style lays the cell out.
    const int margin = style->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, view) + 1;
    const QRect room = style->subElementRect(QStyle::SE_ItemViewItemText, &cell, view);
    // Only this copy is shortened; the model keeps the full path. With a margin of 3, a room of
    // 200 leaves 194 for text.
    cell.text = elided_path(cell.text, cell.fontMetrics, room.width() - 2 * margin);
  }
  style->drawControl(QStyle::CE_ItemViewItem, &cell, painter, view);
  painter->save();
  painter->setPen(kGridColor);
  const QRect& r = option.rect;
  painter->drawLine(r.topRight(), r.bottomRight());
  painter->drawLine(r.bottomLeft(), r.bottomRight());
  painter->restore();
}

void GridLineDelegate::initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const {
  QStyledItemDelegate::initStyleOption(option, index);
  option->textElideMode = index.column() == 0 ? Qt::ElideMiddle : Qt::ElideRight;
}
