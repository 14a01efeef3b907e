/*
 * Paints the skin pictures from gradients and paths in logical pixels, while the target image
 * carries the device pixel ratio. A button starts as two transparent layers of equal size, one for
 * the body with its shadow and one for the label. on_dialog darkens only the body layer for the
 * hover look, lays both over the dialog colour and returns an opaque 24-bit image. The header
 * strip and the application icon do not go through it: the strip is painted straight onto magenta,
 * and the icon keeps its alpha.
 */
#include "resources/skin_painter.h"

#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>

namespace skins {
namespace {

const QColor kBlueTop(88, 170, 248);
const QColor kBlueMid(38, 132, 226);
const QColor kBlueBottom(20, 96, 188);
const QColor kBlueEdge(14, 74, 150);
constexpr double kHoverShade = 0.86;

// Painted in logical pixels: the painter takes the ratio from the image.
QImage transparent_layer(QSize size, qreal ratio = 1) {
  // The real size is rounded to whole pixels: 115x52 at a ratio of 1.25 is 143.75x65, so the layer
  // is 144x65.
  QImage layer((QSizeF(size) * ratio).toSize(), QImage::Format_ARGB32_Premultiplied);
  // Must be set before a painter begins on the layer, as the painter takes its scale then.
  layer.setDevicePixelRatio(ratio);
  // A new QImage holds undefined pixels, so it has to be cleared before anything is blended onto
  // it.
  layer.fill(Qt::transparent);
  return layer;
}

// The hover look: the same body a little darker; the dialog colour around it
// and the white label on it stay.
void darken(QImage& layer, double shade) {
  // Width and height count real pixels here, so the loop covers the layer at every ratio. The
  // colours are premultiplied: scaling them by a shade of at most 1 with alpha unchanged keeps
  // each channel no larger than alpha, which a shade above 1 could break. At 0.86 a channel of 255
  // becomes 219.
  for (int y = 0; y < layer.height(); ++y) {
    auto* line = reinterpret_cast<QRgb*>(layer.scanLine(y));
    for (int x = 0; x < layer.width(); ++x) {
      const QRgb p = line[x];
      line[x] = qRgba(int(qRed(p) * shade), int(qGreen(p) * shade), int(qBlue(p) * shade), qAlpha(p));
    }
  }
}

QImage on_dialog(const QImage& body, const QImage& label, bool hover) {
  // A shared copy; scanLine() in darken detaches it, so the caller's body stays as it was.
  QImage layer = body;
  if (hover) darken(layer, kHoverShade);
  QImage result(body.size(), QImage::Format_RGB32);
  result.setDevicePixelRatio(body.devicePixelRatio());
  result.fill(dialog_color());
  QPainter painter(&result);
  painter.drawImage(0, 0, layer);
  // Drawn after the darkening, so the glyph has the same colours in both looks. Both layers need
  // the size and ratio of the result to line up with it.
  painter.drawImage(0, 0, label);
  painter.end();
  return result.convertToFormat(QImage::Format_RGB888);
}

QPainter& smooth(QPainter& painter) {
  // QPainter::begin() resets these hints, so this has to be called again whenever a painter moves
  // to another image.
  painter.setRenderHints(QPainter::Antialiasing | QPainter::TextAntialiasing | QPainter::SmoothPixmapTransform);
  return painter;
}

// Soft shadow under a shape: a few widening, fading copies.
void drop_shadow(QPainter& painter, const QPainterPath& shape, QPointF offset, int alpha) {
  painter.save();
  painter.setPen(Qt::NoPen);
  // Widest first. The stroke straddles the outline, so the copies reach 1.8, 1.2 and 0.6 pixels
  // beyond it. With alpha 90 they get 22, 30 and 45 (integer division), and where they overlap the
  // shadow adds up, darkest next to the shape.
  for (int i = 3; i >= 1; --i) {
    QPainterPathStroker widen;
    widen.setWidth(i * 1.2);
    QPainterPath blurred = shape.united(widen.createStroke(shape)).translated(offset);
    painter.setBrush(QColor(10, 50, 110, alpha / (i + 1)));
    painter.drawPath(blurred);
  }
  painter.restore();
}

// The gradients run along box and the outline is body, so box has to be the bounds of body. Draw
// the shadow before this, since the body covers its middle.
void blue_body(QPainter& painter, const QPainterPath& body, const QRectF& box) {
  QLinearGradient fill(box.topLeft(), box.bottomLeft());
  fill.setColorAt(0.0, kBlueTop);
  fill.setColorAt(0.5, kBlueMid);
  fill.setColorAt(1.0, kBlueBottom);
  painter.setPen(QPen(kBlueEdge, 1.0));
  painter.setBrush(fill);
  painter.drawPath(body);

  // Gloss over the upper half, clipped to the body.
  painter.save();
  // The gloss has its own corner radius, a quarter of the height, and would stick out of a rounder
  // body. On a pill 29 high its corners have radius 7.25 against the body's 14.5. The save and
  // restore keep the clip from later drawing.
  painter.setClipPath(body);
  QLinearGradient gloss(box.topLeft(), QPointF(box.left(), box.center().y()));
  gloss.setColorAt(0.0, QColor(255, 255, 255, 95));
  gloss.setColorAt(1.0, QColor(255, 255, 255, 12));
  painter.setPen(Qt::NoPen);
  painter.setBrush(gloss);
  const qreal inset = 1.5;
  painter.drawRoundedRect(
      QRectF(box.left() + inset, box.top() + inset, box.width() - 2 * inset, box.height() / 2 - inset),
      box.height() / 4, box.height() / 4);
  painter.restore();

  // Thin light rim just inside the edge.
  QPainterPathStroker rim;
  rim.setWidth(1.0);
  painter.save();
  painter.setClipPath(body);
  painter.setPen(QPen(QColor(255, 255, 255, 60), 1.0));
  painter.setBrush(Qt::NoBrush);
  QTransform in;
  const QRectF b = body.boundingRect();
  // QTransform applies the last call first: the centre moves to the origin, the path shrinks, then
  // it moves back. A body 112 wide is scaled by 110/112, so each side comes in by 1 pixel and the
  // rim lies right against the inner half of the edge line.
  in.translate(b.center().x(), b.center().y());
  in.scale((b.width() - 2.0) / b.width(), (b.height() - 2.0) / b.height());
  in.translate(-b.center().x(), -b.center().y());
  painter.drawPath(in.map(body));
  painter.restore();
}

// Coordinates are fixed offsets from centre and do not follow the button size. With the centre at
// x 25.5, as command_button places it on a 115x52 button, the badge and its outline end at 42.8,
// short of the caption box that begins at 45.5.
void film_plus_glyph(QPainter& painter, QPointF centre) {
  // Film strip.
  const QRectF strip(centre.x() - 14, centre.y() - 11, 26, 21);
  painter.setPen(QPen(QColor(30, 40, 52), 1.0));
  QLinearGradient body(strip.topLeft(), strip.bottomLeft());
  body.setColorAt(0, QColor(70, 82, 96));
  body.setColorAt(1, QColor(40, 50, 62));
  painter.setBrush(body);
  painter.drawRoundedRect(strip, 2.5, 2.5);
  painter.setPen(Qt::NoPen);
  painter.setBrush(QColor(235, 242, 250));
  // Holes start 3, 7.5, 12, 16.5 and 21 pixels in, and the last ends at 23.4 of the strip's 26.
  for (int i = 0; i < 5; ++i) {
    const qreal x = strip.left() + 3 + i * 4.5;
    painter.drawRoundedRect(QRectF(x, strip.top() + 1.6, 2.4, 2.4), 0.6, 0.6);
    painter.drawRoundedRect(QRectF(x, strip.bottom() - 4.0, 2.4, 2.4), 0.6, 0.6);
  }
  // Starts 5.2 below the top while the upper holes end at 4.0, leaving a gap of 1.2; the bottom
  // edge mirrors this.
  const QRectF frame(strip.left() + 2.5, strip.top() + 5.2, strip.width() - 5, strip.height() - 10.4);
  QLinearGradient picture(frame.topLeft(), frame.bottomRight());
  picture.setColorAt(0, QColor(170, 220, 255));
  picture.setColorAt(1, QColor(90, 160, 230));
  painter.setBrush(picture);
  painter.drawRect(frame);

  // Green plus badge.
  const QPointF badge(centre.x() + 9, centre.y() + 7);
  const qreal r = 7.5;
  painter.setPen(QPen(Qt::white, 1.6));
  QRadialGradient green(badge - QPointF(2, 3), r * 1.6);
  green.setColorAt(0, QColor(120, 220, 110));
  green.setColorAt(1, QColor(38, 150, 50));
  painter.setBrush(green);
  painter.drawEllipse(badge, r, r);
  painter.setPen(QPen(Qt::white, 2.4, Qt::SolidLine, Qt::RoundCap));
  painter.drawLine(badge - QPointF(3.6, 0), badge + QPointF(3.6, 0));
  painter.drawLine(badge - QPointF(0, 3.6), badge + QPointF(0, 3.6));
}

void red_cross_glyph(QPainter& painter, QPointF centre) {
  const qreal arm = 8.5;
  const QLineF a(centre - QPointF(arm, arm), centre + QPointF(arm, arm));
  const QLineF b(centre + QPointF(-arm, arm), centre + QPointF(arm, -arm));
  // Both white strokes go down before either red one; otherwise the second white stroke would cut
  // through the first red arm. Widths 9.0 and 5.6 leave a white border of 1.7 on each side.
  painter.setPen(QPen(QColor(255, 255, 255, 235), 9.0, Qt::SolidLine, Qt::RoundCap));
  painter.drawLine(a);
  painter.drawLine(b);
  QLinearGradient red(centre - QPointF(0, arm), centre + QPointF(0, arm));
  red.setColorAt(0, QColor(250, 90, 80));
  red.setColorAt(1, QColor(200, 30, 30));
  painter.setPen(QPen(QBrush(red), 5.6, Qt::SolidLine, Qt::RoundCap));
  painter.drawLine(a);
  painter.drawLine(b);
}

}  // namespace

QColor dialog_color() { return QColor(187, 222, 251); }

QImage command_button(QSize size, Glyph glyph, bool hover, qreal ratio) {
  QImage art = transparent_layer(size, ratio);
  QPainter painter(&art);
  smooth(painter);
  // The space below is for the shadow: at 52 high the body runs from 1.5 to 49. kCommandCaption
  // has the same vertical span, which puts caption and glyph on one centre line, so change them
  // together.
  const QRectF box(1.5, 1.5, size.width() - 3.0, size.height() - 4.5);
  QPainterPath body;
  body.addRoundedRect(box, 10, 10);
  drop_shadow(painter, body, QPointF(0, 1.5), 90);
  blue_body(painter, body, box);
  // A painter works on one image at a time, so the body layer is finished before the label layer
  // begins.
  painter.end();

  QImage label = transparent_layer(size, ratio);
  painter.begin(&label);
  smooth(painter);
  const QPointF glyph_centre(box.left() + 24, box.center().y());
  if (glyph == Glyph::FilmPlus)
    film_plus_glyph(painter, glyph_centre);
  else
    red_cross_glyph(painter, glyph_centre);

  painter.end();
  return on_dialog(art, label, hover);
}

QImage start_button(QSize size, bool hover, qreal ratio) {
  QImage art = transparent_layer(size, ratio);
  QPainter painter(&art);
  smooth(painter);
  // For 90x93 this is min(90, 90) / 2 - 1.5 = 43.5 with the centre at (45, 45). The circle ends at
  // 88.5, leaving 4.5 pixels below it for the shadow.
  const qreal outer = std::min(size.width(), size.height() - 3) / 2.0 - 1.5;
  const QPointF centre(size.width() / 2.0, outer + 1.5);

  QPainterPath ring;
  ring.addEllipse(centre, outer, outer);
  drop_shadow(painter, ring, QPointF(0, 1.8), 110);

  // Grey metal ring.
  QLinearGradient metal(centre - QPointF(0, outer), centre + QPointF(0, outer));
  metal.setColorAt(0.0, QColor(250, 251, 252));
  metal.setColorAt(0.5, QColor(200, 205, 212));
  metal.setColorAt(1.0, QColor(150, 156, 166));
  painter.setPen(QPen(QColor(120, 128, 140), 1.0));
  painter.setBrush(metal);
  painter.drawPath(ring);

  // Groove between ring and disc.
  const qreal groove = outer - 6.5;
  // Dark above and light below, the reverse of the ring's gradient, so the groove looks sunk. For
  // the 90x93 button its radius is 37 and the disc's 35.
  QLinearGradient groove_fill(centre - QPointF(0, groove), centre + QPointF(0, groove));
  groove_fill.setColorAt(0, QColor(140, 148, 160));
  groove_fill.setColorAt(1, QColor(235, 238, 242));
  painter.setPen(Qt::NoPen);
  painter.setBrush(groove_fill);
  painter.drawEllipse(centre, groove, groove);

  // Blue disc with a light from the upper left.
  const qreal disc = groove - 2.0;
  // The light's centre is about 0.54 disc radii from the middle, so the far rim is 1.54 away. That
  // is past the gradient's 1.5, and the lower right edge gets the darkest colour.
  QRadialGradient blue(centre - QPointF(disc * 0.3, disc * 0.45), disc * 1.5);
  blue.setColorAt(0.0, QColor(110, 190, 252));
  blue.setColorAt(0.55, kBlueMid);
  blue.setColorAt(1.0, QColor(14, 80, 165));
  painter.setPen(QPen(kBlueEdge, 1.0));
  painter.setBrush(blue);
  painter.drawEllipse(centre, disc, disc);

  // Gloss: an ellipse over the upper part of the disc.
  QPainterPath disc_path;
  // Half a pixel smaller than the disc, which keeps the gloss off the inner half of the edge line.
  disc_path.addEllipse(centre, disc - 0.5, disc - 0.5);
  painter.save();
  painter.setClipPath(disc_path);
  const QRectF shine(centre.x() - disc * 0.78, centre.y() - disc * 0.96, disc * 1.56, disc * 1.0);
  QLinearGradient gloss(shine.topLeft(), shine.bottomLeft());
  gloss.setColorAt(0, QColor(255, 255, 255, 150));
  gloss.setColorAt(1, QColor(255, 255, 255, 0));
  painter.setPen(Qt::NoPen);
  painter.setBrush(gloss);
  painter.drawEllipse(shine);
  painter.restore();
  painter.end();
  // The label is empty, as the caption is drawn over the finished picture. The grey ring is in the
  // body layer, so hover darkens it along with the disc.
  return on_dialog(art, transparent_layer(size, ratio), hover);
}

QImage pill_button(QSize size, int height_used, bool hover, qreal ratio) {
  QImage art = transparent_layer(size, ratio);
  QPainter painter(&art);
  smooth(painter);
  // height_used sets the body, not the picture: with 33 in a picture 35 high the body runs from
  // 1.5 to 30.5. The radius of half its height makes the ends semicircles.
  const QRectF box(1.5, 1.5, size.width() - 3.0, height_used - 4.0);
  QPainterPath body;
  body.addRoundedRect(box, box.height() / 2, box.height() / 2);
  drop_shadow(painter, body, QPointF(0, 1.2), 80);
  blue_body(painter, body, box);
  painter.end();
  return on_dialog(art, transparent_layer(size, ratio), hover);
}

QImage header_boxes(qreal ratio) {
  const QColor magenta(255, 0, 255);
  QImage strip((QSizeF(48, 16) * ratio).toSize(), QImage::Format_RGB32);
  strip.setDevicePixelRatio(ratio);
  strip.fill(magenta);
  QPainter painter(&strip);
  // Cell 0 is left as plain magenta, so painting starts at the second cell.
  for (int cell = 1; cell <= 2; ++cell) {
    const int left = cell * 16;
    // Box 13x13: dark outer frame, a grey inner line along the top and left
    // for depth, white face.
    const QRect frame(left + 1, 1, 13, 13);
    // Without smoothing the frame's edges do not blend with the magenta, also at fractional
    // ratios. It is set in each pass because the tick turns it on.
    painter.setRenderHint(QPainter::Antialiasing, false);
    painter.fillRect(frame, QColor(72, 72, 72));
    const QRect inner = frame.adjusted(1, 1, -1, -1);
    painter.fillRect(inner, QColor(176, 176, 176));
    QLinearGradient face(inner.topLeft(), inner.bottomRight());
    face.setColorAt(0, QColor(240, 240, 240));
    face.setColorAt(1, Qt::white);
    painter.fillRect(inner.adjusted(1, 1, 0, 0), face);
    if (cell == 2) {
      painter.setRenderHint(QPainter::Antialiasing, true);
      // The smoothed tick stays inside the frame, so its soft edges mix only with the box and not
      // with the magenta.
      QPainterPath tick;
      tick.moveTo(left + 4.2, 7.6);
      tick.lineTo(left + 6.6, 10.2);
      tick.lineTo(left + 11.0, 4.6);
      painter.setPen(QPen(Qt::black, 1.9, Qt::SolidLine, Qt::SquareCap, Qt::MiterJoin));
      painter.setBrush(Qt::NoBrush);
      painter.drawPath(tick);
    }
  }
  painter.end();
  return strip;
}

QImage app_icon(int size) {
  QImage icon = transparent_layer(QSize(size, size));
  QPainter painter(&icon);
  smooth(painter);
  const qreal s = size;
  // At 16 pixels a margin of 0.5 puts the 1 pixel outline exactly on the outermost pixels; 4
  // percent would be 0.64 and blur it.
  const qreal margin = s <= 16 ? 0.5 : s * 0.04;
  const QRectF tile(margin, margin, s - 2 * margin, s - 2 * margin);
  const qreal radius = s * 0.2;

  QLinearGradient fill(tile.topLeft(), tile.bottomLeft());
  fill.setColorAt(0, QColor(92, 178, 250));
  fill.setColorAt(1, QColor(18, 92, 186));
  painter.setPen(QPen(QColor(12, 70, 150), s <= 16 ? 1.0 : s / 64.0));
  painter.setBrush(fill);
  painter.drawRoundedRect(tile, radius, radius);

  // Film frame in white with holes along both edges.
  const QRectF film(tile.left() + s * 0.14, tile.top() + s * 0.2, tile.width() - s * 0.28, tile.height() - s * 0.4);
  painter.setPen(Qt::NoPen);
  painter.setBrush(QColor(250, 252, 255));
  painter.drawRoundedRect(film, s * 0.05, s * 0.05);
  // Below 32 the holes would be too small to read: about 1.5 pixels wide at 24, against 2 at 32.
  if (size >= 32) {
    painter.setBrush(QColor(30, 110, 200));
    const int holes = 5;
    // Ten equal parts, hole and gap in turn. Starting half a part in, the fifth hole ends at 9.5
    // parts, so both ends keep the same margin.
    const qreal hole = film.width() / (holes * 2.0);
    for (int i = 0; i < holes; ++i) {
      const qreal x = film.left() + hole * 0.5 + i * 2 * hole;
      painter.drawRoundedRect(QRectF(x, film.top() + hole * 0.45, hole, hole * 0.9), hole * 0.2, hole * 0.2);
      painter.drawRoundedRect(QRectF(x, film.bottom() - hole * 1.35, hole, hole * 0.9), hole * 0.2, hole * 0.2);
    }
  }
  // Play mark in the middle of the frame.
  const QPointF c = film.center();
  // Without the holes the mark can take more of the frame, so it is drawn larger in relation to
  // it.
  const qreal t = film.height() * (size >= 32 ? 0.22 : 0.3);
  QPainterPath play;
  play.moveTo(c.x() - t * 0.8, c.y() - t);
  play.lineTo(c.x() + t * 1.1, c.y());
  play.lineTo(c.x() - t * 0.8, c.y() + t);
  play.closeSubpath();
  painter.setBrush(QColor(255, 140, 30));
  painter.drawPath(play);

  // Gloss on the upper half of the tile.
  painter.save();
  QPainterPath tile_path;
  tile_path.addRoundedRect(tile, radius, radius);
  // The gloss is a plain rectangle; unclipped it would colour the transparent corners outside the
  // rounded tile. No outline is drawn, as the pen is still off from the film frame.
  painter.setClipPath(tile_path);
  QLinearGradient gloss(tile.topLeft(), QPointF(tile.left(), tile.center().y()));
  gloss.setColorAt(0, QColor(255, 255, 255, 70));
  gloss.setColorAt(1, QColor(255, 255, 255, 0));
  painter.setBrush(gloss);
  painter.drawRect(QRectF(tile.left(), tile.top(), tile.width(), tile.height() / 2));
  painter.restore();
  painter.end();
  return icon;
}

}  // namespace skins
