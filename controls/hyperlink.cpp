/*
 * Draws a text as a link and opens its target on a click or a key. PreSubclassWindow must run
 * before fonts, tooltip and size follow the link; until then the setters only store their values.
 * Hover starts with a mouse move and ends when a timer finds the pointer outside. Opening is
 * asynchronous: OpenTarget hands the target to the desktop services, and OnOpened later marks the
 * link visited or reports the failure.
 */
#include "controls/hyperlink.h"

#include <utility>

#include <QFontMetrics>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>

#include "controls/accessible_controls.h"
#include "controls/focus_frame.h"
#include "controls/hyperlink_error_text.h"
#include "platform/desktop_services.h"

namespace {
constexpr int kPointerWatchMs = 100;
// The lowest result that counts as opened: 33 is a success, 32 a failure.
constexpr int kFirstSuccessCode = 33;
}  // namespace

CHyperLink::CHyperLink(QWidget* parent) : base(parent) {
  background_ = palette().color(QPalette::Button);
  setMouseTracking(true);
  setCursor(pointer_cursor_);
  setFocusPolicy(Qt::StrongFocus);
  install_accessible_controls();
  pointer_watch_.setInterval(kPointerWatchMs);
  connect(&pointer_watch_, &QTimer::timeout, this, &CHyperLink::CheckPointerLeft);
}

CHyperLink::~CHyperLink() { pointer_watch_.stop(); }

void CHyperLink::PreSubclassWindow() {
  // Text and target stand in for each other when one is empty; the target is filled first, so the
  // text can be copied back from it.
  if (target_.isEmpty()) target_ = text();
  if (text().isEmpty()) setText(target_);
  plain_font_ = font();
  underlined_font_ = plain_font_;
  underlined_font_.setUnderline(true);
  // Set before FitToText, which does nothing while this is false.
  attached_ = true;
  FitToText();
  setCursor(pointer_cursor_);
  setToolTip(target_);
}

void CHyperLink::SetTarget(const QString& target) {
  target_ = target;
  if (!attached_) return;
  FitToText();
  setToolTip(target_);
}

// Switching to hover mode gives the plain font even with the pointer over the link; the underline
// comes at the next entry.
void CHyperLink::SetUnderlineMode(int mode) {
  if (mode == underline_mode_) return;
  if (attached_) {
    UseFont(mode == kUnderlineAlways ? underlined_font_ : plain_font_);
    update();
  }
  underline_mode_ = mode;
}

void CHyperLink::SetPointerCursor(const QCursor& cursor) {
  pointer_cursor_ = cursor;
  setCursor(pointer_cursor_);
}

void CHyperLink::SetStaticStyle(unsigned style) {
  style_ = style;
  update();
}

QColor CHyperLink::CurrentColor() const {
  // Hover takes precedence over the visited colour.
  if (pointer_over_) return hover_color_;
  return visited_ ? visited_color_ : link_color_;
}

void CHyperLink::SetBackgroundColor(const QColor& color) {
  background_ = color;
  update();
}

void CHyperLink::SetErrorMessage(std::function<std::string(int)> message) { error_message_ = std::move(message); }

void CHyperLink::OpenTarget() {
  pointer_over_ = false;
  update();
  // The opener answers later; the link may be gone by then.
  QPointer<CHyperLink> self(this);
  corvane::platform::desktop_services().open_link(target_.toStdString(), [self](int result) {
    if (self) self->OnOpened(result);
  });
}

void CHyperLink::OnOpened(int result) {
  // A failure also clears an earlier visited mark.
  visited_ = result >= kFirstSuccessCode;
  update();
  if (visited_) return;
  auto& desktop = corvane::platform::desktop_services();
  desktop.warning_beep();
  desktop.message_box(error_message_ ? error_message_(result) : hyperlink_error_message(result),
                      corvane::platform::MessageIcon::Warning);
}

void CHyperLink::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.fillRect(rect(), background_);
  painter.setFont(font());
  painter.setPen(CurrentColor());
  painter.drawText(contentsRect(), static_style::text_flags(style_, text()), text());
  draw_focus_frame(painter, *this, rect());
}

void CHyperLink::keyPressEvent(QKeyEvent* event) {
  switch (event->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Space:
      event->accept();
      OpenTarget();
      return;
    default:
      base::keyPressEvent(event);
  }
}

void CHyperLink::mouseMoveEvent(QMouseEvent* event) {
  // Only the first move after entry changes the look and starts the timer; later moves pass
  // straight on.
  if (!pointer_over_) {
    pointer_over_ = true;
    if (underline_mode_ == kUnderlineHover) UseFont(underlined_font_);
    update();
    // Leaving is noticed by watching the pointer: no event may come from outside.
    pointer_watch_.start();
  }
  base::mouseMoveEvent(event);
}

void CHyperLink::mousePressEvent(QMouseEvent* event) {
  pressed_ = event->button() == Qt::LeftButton;
  base::mousePressEvent(event);
  // The press is the link's: it must not reach the window, which would start a drag.
  event->accept();
}

void CHyperLink::mouseReleaseEvent(QMouseEvent* event) {
  // Press and release must both be the left button, and the release must fall inside, so dragging
  // off the link cancels the click.
  const bool clicked = pressed_ && event->button() == Qt::LeftButton &&
                       rect().contains(event->position().toPoint());
  pressed_ = false;
  base::mouseReleaseEvent(event);
  event->accept();
  if (clicked) OpenTarget();
}

void CHyperLink::CheckPointerLeft() {
  // Asks for the pointer's position on the screen, so it works even when no mouse event arrives.
  if (rect().contains(mapFromGlobal(QCursor::pos()))) return;
  pointer_over_ = false;
  pointer_watch_.stop();
  // In the always-underlined mode the font stays as it is.
  if (underline_mode_ != kUnderlineAlways) UseFont(plain_font_);
  update();
}

void CHyperLink::UseFont(const QFont& font) {
  if (attached_) setFont(font);
}

// Shrinks or grows the widget to its text, starting from its present geometry and keeping the edge
// or centre that the style aligns to.
void CHyperLink::FitToText() {
  if (!attached_) return;
  const QSize frame = size() - contentsRect().size();
  // Measured in the underlined font, so the size suits both looks; the frame adds back the
  // contents margins.
  const QSize needed = QFontMetrics(underlined_font_).size(0, text()) + frame;
  QRect place = geometry();
  if (style_ & static_style::kCenterImage) {
    // Height 30 with 20 needed leaves 10, so top and bottom each move in by 5. An odd remainder is
    // halved downwards: 15 moves each by 7 and leaves one pixel over.
    const int spare = place.height() - needed.height();
    place.adjust(0, spare / 2, 0, -(spare / 2));
  } else {
    place.setHeight(needed.height());
  }
  const unsigned kind = style_ & static_style::kTypeMask;
  if (kind == static_style::kCenter) {
    const int spare = place.width() - needed.width();
    place.adjust(spare / 2, 0, -(spare / 2), 0);
  } else if (kind == static_style::kRight) {
    // QRect's right is left + width - 1, hence the + 1. With left 10 and width 100, right is 109;
    // needing 60 puts left at 50, and the right edge stays.
    place.setLeft(place.right() + 1 - needed.width());
  } else {
    place.setWidth(needed.width());
  }
  setGeometry(place);
}
