#pragma once
// Draws each cell as usual, then its right and bottom grid lines. A path too
// long for the first column gives way in the middle of its folder part, so
// its start and its whole file name stay; the other columns cut at the end.
#include <QStyledItemDelegate>

class GridLineDelegate : public QStyledItemDelegate {
 public:
  using QStyledItemDelegate::QStyledItemDelegate;
  void paint(QPainter* painter, const QStyleOptionViewItem& option,
             const QModelIndex& index) const override;

 protected:
  void initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const override;
};
