/*
 * Adds grid lines over the standard cell painting and picks the elision by column.
 */
#include "controls/grid_line_delegate.h"

#include <QPainter>

namespace {
const QColor kGridColor(208, 215, 229);
}

void GridLineDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                             const QModelIndex& index) const {
  QStyledItemDelegate::paint(painter, option, index);
  painter->save();
  painter->setPen(kGridColor);
  const QRect& r = option.rect;
  // QRect's right and bottom are the last pixels inside, so the lines stay within the cell and
  // neighbours do not double them.
  painter->drawLine(r.topRight(), r.bottomRight());
  painter->drawLine(r.bottomLeft(), r.bottomRight());
  painter->restore();
}

void GridLineDelegate::initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const {
  // The base class fills in the whole option, so the elision is set after it.
  QStyledItemDelegate::initStyleOption(option, index);
  option->textElideMode = index.column() == 0 ? Qt::ElideMiddle : Qt::ElideRight;
}
