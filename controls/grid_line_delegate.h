#pragma once
// Draws each cell as usual, then its right and bottom grid lines.
#include <QStyledItemDelegate>

class GridLineDelegate : public QStyledItemDelegate {
 public:
  using QStyledItemDelegate::QStyledItemDelegate;
  void paint(QPainter* painter, const QStyleOptionViewItem& option,
             const QModelIndex& index) const override;
};
