#pragma once
// Draws each cell as usual, then its right and bottom grid lines. A text too
// long for the first column (a path) gives way in its middle, so its start
// and its file name stay; the other columns cut at the end.
#include <QStyledItemDelegate>

class GridLineDelegate : public QStyledItemDelegate {
 public:
  using QStyledItemDelegate::QStyledItemDelegate;
  void paint(QPainter* painter, const QStyleOptionViewItem& option,
             const QModelIndex& index) const override;

 protected:
  void initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const override;
};
