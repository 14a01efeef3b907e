#pragma once
// A window that may be larger or smaller than the size its layout was drawn
// at: each child keeps its drawn place and size, and moves or grows with the
// window's growth as its anchors say; when the window is smaller, the same
// anchors move and narrow it the other way, and each child's shares take
// their part of the shortfall. At the drawn size every child is where it was
// drawn.
#include <QFlags>
#include <QList>
#include <QRect>
#include <QSize>

class QWidget;

enum class Anchor {
  MoveRight = 1,   // keeps its distance to the right edge
  MoveDown = 2,    // keeps its distance to the bottom edge
  GrowWidth = 4,   // takes the window's extra width
  GrowHeight = 8,  // takes the window's extra height
};
Q_DECLARE_FLAGS(Anchors, Anchor)
Q_DECLARE_OPERATORS_FOR_FLAGS(Anchors)

// Parts of the window's missing width by which a child moves left and narrows.
struct NarrowShares {
  double left = 0;
  double narrower = 0;
};

class WindowLayout {
 public:
  explicit WindowLayout(QSize drawn_size) : drawn_size_(drawn_size) {}

  QSize DrawnSize() const { return drawn_size_; }
  // Remembers widget's present geometry as its drawn one.
  void Add(QWidget* widget, Anchors anchors, NarrowShares shares = {});
  // Places every widget for a window of size.
  void Apply(QSize size) const;

 private:
  struct Item {
    QWidget* widget;
    QRect drawn;
    Anchors anchors;
    NarrowShares shares;
  };
  QSize drawn_size_;
  QList<Item> items_;
};
