#include "resources/skin_caption.h"

#include <QPainter>
#include <QPainterPath>
#include <QStringList>

namespace corvane::resources {
namespace {

const QColor kTextShadow(8, 50, 110, 150);
constexpr int kSmallestPixelSize = 8;
// Room kept free at each side of a line.
constexpr qreal kSideRoom = 1.0;

QPainterPath text_path(const QString& text, const QFont& font) {
  QPainterPath path;
  path.addText(0, 0, font, text);
  return path;
}

qreal ink_width(const QString& text, const QFont& font) { return text_path(text, font).boundingRect().width(); }

qreal line_height(int pixel_size) { return qRound(pixel_size * 17 / 14.0); }

// White text centred on its ink in box, over a soft dark shadow. Drawn as
// outlines, so the bold face keeps its full weight at every size.
void shadowed_text(QPainter& painter, const QRectF& box, const QString& text, const QFont& font) {
  QPainterPath path = text_path(text, font);
  const QRectF ink = path.boundingRect();
  path.translate(box.center() - ink.center());
  // A thin outline of the same colour makes the strokes a touch heavier, as
  // button labels want.
  const qreal embolden = font.pixelSize() >= 20 ? 0.9 : 0.5;
  painter.save();
  painter.setRenderHints(QPainter::Antialiasing | QPainter::TextAntialiasing);
  painter.setPen(QPen(kTextShadow, embolden));
  painter.setBrush(kTextShadow);
  painter.drawPath(path.translated(0, 1));
  painter.setPen(QPen(Qt::white, embolden));
  painter.setBrush(Qt::white);
  painter.drawPath(path);
  painter.restore();
}

// The words of text in lines no wider than width at font, greedily; a word
// wider than width has a line of its own.
QStringList broken_lines(const QString& text, const QFont& font, qreal width) {
  QStringList lines;
  for (const QString& word : text.split(' ', Qt::SkipEmptyParts)) {
    if (!lines.isEmpty() && ink_width(lines.last() + ' ' + word, font) <= width) {
      lines.last() += ' ' + word;
    } else {
      lines << word;
    }
  }
  return lines;
}

bool lines_fit(const QStringList& lines, const QFont& font, const QRectF& box) {
  if (static_cast<qreal>(lines.size()) * line_height(font.pixelSize()) > box.height()) return false;
  for (const QString& line : lines) {
    if (ink_width(line, font) > box.width() - 2 * kSideRoom) return false;
  }
  return true;
}

}  // namespace

QFont caption_font(int pixel_size) {
  QFont font(QStringLiteral("Noto Sans CJK SC"));
  font.setPixelSize(pixel_size);
  font.setWeight(QFont::Bold);
  // Name the face too: the weight alone may fall back to the regular face.
  font.setStyleName(QStringLiteral("Bold"));
  font.setHintingPreference(QFont::PreferVerticalHinting);
  font.setStyleStrategy(QFont::PreferAntialias);
  return font;
}

void draw_caption(QPainter& painter, const CaptionBox& caption, const QString& text) {
  const QString simple = text.simplified();
  if (simple.isEmpty()) return;
  for (int size = caption.pixel_size; size >= caption.wrapped_pixel_size; --size) {
    const QFont font = caption_font(size);
    if (lines_fit({simple}, font, caption.box)) return shadowed_text(painter, caption.box, simple, font);
  }
  QFont font = caption_font(caption.wrapped_pixel_size);
  QStringList lines = broken_lines(simple, font, caption.box.width() - 2 * kSideRoom);
  for (int size = caption.wrapped_pixel_size - 1; size >= kSmallestPixelSize && !lines_fit(lines, font, caption.box);
       --size) {
    font = caption_font(size);
    lines = broken_lines(simple, font, caption.box.width() - 2 * kSideRoom);
  }
  const qreal height = line_height(font.pixelSize());
  const qreal top = caption.box.center().y() - height * static_cast<qreal>(lines.size()) / 2.0;
  for (int i = 0; i < lines.size(); ++i) {
    shadowed_text(painter, QRectF(caption.box.left(), top + i * height, caption.box.width(), height), lines[i], font);
  }
}

}  // namespace corvane::resources
