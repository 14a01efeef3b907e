#pragma once
// Paints the skin pictures of the program: command buttons, the round Start
// button, small pills, the header tick boxes and the application icon.
#include <QImage>
#include <QStringList>

namespace skins {

// The dialog colour behind every button picture.
QColor dialog_color();

enum class Glyph { FilmPlus, RedCross };

// Rounded blue button with a glyph on the left and one or two text lines.
QImage command_button(QSize size, Glyph glyph, const QStringList& lines, bool hover);
// Round blue button in a grey ring with its text in the middle.
QImage start_button(QSize size, const QString& text, bool hover);
// Small rounded pill with its text; drawn in the top height_used pixels.
QImage pill_button(QSize size, int height_used, const QString& text, bool hover);
// Three 16x16 cells: blank magenta, empty tick box, ticked box.
QImage header_boxes();
// The application icon at size x size, with alpha.
QImage app_icon(int size);

}  // namespace skins
