/*
 * Maps each resource number to the painter call that draws it, fixing the shape, logical size and
 * hover look, and lists the same numbers for code that walks through them all.
 */
#include "resources/skin_pictures.h"

#include "resources/skin_painter.h"

namespace corvane::resources {
namespace {

using skins::Glyph;
const QSize kCommand(115, 52);
const QSize kStart(90, 93);
const QSize kBrowse(65, 35);
const QSize kOpenFolder(96, 35);
constexpr int kPillHeightUsed = 33;
// Keep in step with the switch in skin_picture: a number without a case gives a null image, and a
// case not listed here is missed by callers that walk the list.
constexpr quint16 kIds[] = {178, 336, 331, 339, 214, 340, 295, 338, 335, 337, 268, 341, 292};

}  // namespace

QList<quint16> skin_picture_ids() { return QList<quint16>(std::begin(kIds), std::end(kIds)); }

QImage skin_picture(quint16 id, qreal ratio) {
  switch (id) {
    case 178: return skins::command_button(kCommand, Glyph::FilmPlus, false, ratio);
    case 336: return skins::command_button(kCommand, Glyph::FilmPlus, true, ratio);
    // Two buttons share one picture, told apart by the caption drawn over it.
    case 331:
    case 214: return skins::command_button(kCommand, Glyph::RedCross, false, ratio);
    case 339:
    case 340: return skins::command_button(kCommand, Glyph::RedCross, true, ratio);
    case 295: return skins::start_button(kStart, false, ratio);
    case 338: return skins::start_button(kStart, true, ratio);
    case 335: return skins::pill_button(kBrowse, kPillHeightUsed, false, ratio);
    case 337: return skins::pill_button(kBrowse, kPillHeightUsed, true, ratio);
    case 268: return skins::pill_button(kOpenFolder, kPillHeightUsed, false, ratio);
    case 341: return skins::pill_button(kOpenFolder, kPillHeightUsed, true, ratio);
    case 292: return skins::header_boxes(ratio);
    // The null image makes load_bitmap fall back to the stored bitmap.
    default: return {};
  }
}

}  // namespace corvane::resources
