/*
 * Works out each child's rectangle afresh from its drawn one and the change in window size, so
 * repeated resizes pile up no rounding errors.
 */
#include "app/window_layout.h"

#include <QWidget>
#include <cmath>

void WindowLayout::Add(QWidget* widget, Anchors anchors, NarrowShares shares) {
  items_.append({widget, widget->geometry(), anchors, shares});
}

void WindowLayout::Apply(QSize size) const {
  const int dx = size.width() - drawn_size_.width();
  const int dy = size.height() - drawn_size_.height();
  const auto part = [](int amount, double share) { return static_cast<int>(std::lround(amount * share)); };
  for (const Item& item : items_) {
    QRect place = item.drawn;
    if (item.anchors & Anchor::MoveRight) place.translate(dx, 0);
    if (item.anchors & Anchor::MoveDown) place.translate(0, dy);
    if (item.anchors & Anchor::GrowWidth) place.setWidth(place.width() + dx);
    if (item.anchors & Anchor::GrowHeight) place.setHeight(place.height() + dy);
    // Drawn 600 wide and now 500, dx is -100: a left share of 0.25 moves the child 25 left and a
    // narrower share of 0.5 takes 50 off its width, on top of the anchors' changes.
    if (dx < 0) {
      place.translate(part(dx, item.shares.left), 0);
      place.setWidth(place.width() + part(dx, item.shares.narrower));
    }
    item.widget->setGeometry(place);
  }
}
