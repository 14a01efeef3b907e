#pragma once
// Paints the skin pictures of the program: command buttons, the round Start
// button, small pills, the header tick boxes and the application icon. The
// buttons carry no text: each draws its caption over its picture
// (resources/skin_caption.h), in the interface language. Each picture is
// painted at a device pixel ratio: size logical pixels, size x ratio real ones.
#include <QColor>
#include <QImage>

namespace skins {

// The dialog colour behind every button picture.
QColor dialog_color();

enum class Glyph { FilmPlus, RedCross };

// Rounded blue button with a glyph on the left and room for a caption beside it.
QImage command_button(QSize size, Glyph glyph, bool hover, qreal ratio = 1);
// Round blue button in a grey ring, its caption to go in the middle.
QImage start_button(QSize size, bool hover, qreal ratio = 1);
// Small rounded pill; drawn in the top height_used pixels.
QImage pill_button(QSize size, int height_used, bool hover, qreal ratio = 1);
// Three 16x16 cells: blank magenta, empty tick box, ticked box.
QImage header_boxes(qreal ratio = 1);
// The application icon at size x size, with alpha.
QImage app_icon(int size);

}  // namespace skins
