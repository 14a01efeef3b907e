/*
 * Paints a text label into an off-screen pixmap and copies that to the widget in one step. The
 * setters and changeEvent store a colour, font or style and call update(); paintEvent reads the
 * stored values. Font changes are followed, while the text colour is read from the palette once,
 * at construction.
 */
#include "controls/label.h"

#include <QEvent>
#include <QPainter>
#include <QPixmap>

CLabel::CLabel(QWidget* parent) : CLabel(QString(), parent) {}

CLabel::CLabel(const QString& text, QWidget* parent) : base(text, parent) {
  text_color_ = palette().color(QPalette::WindowText);
  background_ = palette().color(QPalette::Button);
  // Painting covers the whole widget; nothing is erased first.
  setAttribute(Qt::WA_OpaquePaintEvent);
  PreSubclassWindow();
}

void CLabel::PreSubclassWindow() { font_ = font(); }

void CLabel::SetStaticStyle(unsigned style) {
  style_ = style;
  update();
}

void CLabel::SetTextColor(const QColor& color) {
  text_color_ = color;
  update();
}

void CLabel::SetBackgroundColor(const QColor& color) {
  background_ = color;
  own_background_ = true;
  update();
}

void CLabel::paintEvent(QPaintEvent*) {
  // Drawn off screen first so the text never flickers over a bare background.
  const qreal ratio = devicePixelRatioF();
  // The pixmap is sized in device pixels but drawn in widget coordinates: a 100 x 20 label at
  // ratio 2 gets 200 x 40 pixels.
  QPixmap buffer(size() * ratio);
  buffer.setDevicePixelRatio(ratio);
  buffer.fill(background_);
  {
    // The block ends this painter before the pixmap is drawn from.
    QPainter off_screen(&buffer);
    off_screen.setFont(font_);
    off_screen.setPen(text_color_);
    off_screen.drawText(rect(), static_style::text_flags(style_, text()), text());
  }
  QPainter painter(this);
  painter.drawPixmap(0, 0, buffer);
}

void CLabel::changeEvent(QEvent* event) {
  base::changeEvent(event);
  if (event->type() == QEvent::FontChange) {
    font_ = font();
    update();
  } else if (event->type() == QEvent::PaletteChange && !own_background_) {
    background_ = palette().color(QPalette::Button);
    update();
  }
}
