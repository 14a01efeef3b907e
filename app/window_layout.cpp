/*
 * Computes each child's place afresh from its remembered geometry and the window's growth, so
 * repeated resizes never add up.
 */
#include "app/window_layout.h"

#include <QWidget>
#include <algorithm>

void WindowLayout::Add(QWidget* widget, Anchors anchors) { items_.append({widget, widget->geometry(), anchors}); }

void WindowLayout::Apply(QSize size) const {
  // Drawn 640 wide, a window of 700 gives dx 60; one of 600 gives 0, so nothing shrinks.
  const int dx = std::max(0, size.width() - drawn_size_.width());
  const int dy = std::max(0, size.height() - drawn_size_.height());
  for (const Item& item : items_) {
    QRect place = item.drawn;
    if (item.anchors & Anchor::MoveRight) place.translate(dx, 0);
    if (item.anchors & Anchor::MoveDown) place.translate(0, dy);
    if (item.anchors & Anchor::GrowWidth) place.setWidth(place.width() + dx);
    if (item.anchors & Anchor::GrowHeight) place.setHeight(place.height() + dy);
    item.widget->setGeometry(place);
  }
}
