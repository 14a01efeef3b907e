/*
 * Paints a button from bitmaps chosen by its hover and pressed state. SetStateBitmaps records the
 * resource numbers and LoadImages fetches the pictures for the current device pixel ratio;
 * paintEvent fetches them again if that ratio has changed, then has DrawItem lay them down. The
 * enter and leave events keep the hover flag and ask for a repaint only when it flips.
 */
#include "controls/control_button.h"

#include <QKeyEvent>
#include <QPainter>

#include "controls/focus_frame.h"
#include "resources/resource_images.h"

CControlButton::CControlButton(QWidget* parent) : base(parent) { PreSubclassWindow(); }

void CControlButton::PreSubclassWindow() {
  setMouseTracking(true);
  setAttribute(Qt::WA_Hover, false);
  setAutoFillBackground(false);
  setFocusPolicy(Qt::TabFocus);
}

bool CControlButton::SetStateBitmaps(quint16 hover, quint16 normal, quint16 pressed,
                                     quint16 spare) {
  // LoadImages reads the numbers by these positions, so both must keep the same order.
  ids_[0] = hover;
  ids_[1] = normal;
  ids_[2] = pressed;
  ids_[3] = spare;
  LoadImages();
  // sizeHint follows the normal image, so layouts must ask for it again.
  updateGeometry();
  update();
  return !hover_image_.isNull();
}

void CControlButton::LoadImages() {
  using corvane::resources::load_bitmap;
  ratio_ = devicePixelRatioF();
  normal_ = load_bitmap(ids_[1], ratio_);
  pressed_ = load_bitmap(ids_[2], ratio_);
  spare_ = load_bitmap(ids_[3], ratio_);
  hover_image_ = load_bitmap(ids_[0], ratio_);
}

void CControlButton::SetCaptionBox(const corvane::resources::CaptionBox& box) {
  caption_ = box;
  update();
}

void CControlButton::DrawItem(QPainter& painter, const QRect& rect, bool pressed) const {
  // One to one from the top-left corner: cut at the button's edges, never scaled.
  const auto copy_image = [&](const QPixmap& image) {
    if (image.isNull()) return;
    painter.save();
    painter.setClipRect(rect);
    painter.drawPixmap(rect.topLeft(), image);
    painter.restore();
  };
  copy_image(hover_ ? hover_image_ : normal_);
  if (pressed) copy_image(pressed_);
  if (caption_) {
    painter.save();
    painter.setClipRect(rect);
    // The caption box is measured from the image's corner, so the origin moves there first.
    painter.translate(rect.topLeft());
    corvane::resources::draw_caption(painter, *caption_, text());
    painter.restore();
  }
}

QSize CControlButton::sizeHint() const {
  // Turns device pixels into layout units: a 160 by 60 image at ratio 2 asks for 80 by 30.
  if (!normal_.isNull()) return normal_.size() / normal_.devicePixelRatio();
  return base::sizeHint();
}

void CControlButton::paintEvent(QPaintEvent*) {
  // Before any bitmaps are set the first number is 0 and nothing is loaded. LoadImages stores the
  // new ratio, so one change causes one reload.
  if (ids_[0] != 0 && devicePixelRatioF() != ratio_) LoadImages();
  QPainter painter(this);
  DrawItem(painter, rect(), isDown());
  draw_focus_frame(painter, *this, rect().adjusted(4, 4, -4, -4));
}

void CControlButton::keyPressEvent(QKeyEvent* event) {
  const bool enter = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
  // The keypad's Enter carries KeypadModifier, so that flag is masked out. Repeats from a held key
  // go to the base instead of clicking again.
  if (enter && (event->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier && !event->isAutoRepeat()) {
    event->accept();
    animateClick();
    return;
  }
  base::keyPressEvent(event);
}

void CControlButton::enterEvent(QEnterEvent* event) {
  base::enterEvent(event);
  if (!hover_) {
    hover_ = true;
    update();
  }
}

void CControlButton::leaveEvent(QEvent* event) {
  base::leaveEvent(event);
  if (hover_) {
    hover_ = false;
    update();
  }
}
