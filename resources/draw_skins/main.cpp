// Draws the skin pictures into a folder (resources/images):
//   corvane_draw_skins <folder> [--preview <folder>]
// bitmaps/<n>.bmp (24-bit; 292 is 8-bit), icons/266/<size>.png, icons/266.ico.
// With --preview, also writes each bitmap as a PNG enlarged four times.
#include <QDir>
#include <QGuiApplication>
#include <QImage>
#include <cstdio>

#include "icon_file.h"
#include "skin_painter.h"

namespace {

// Reports a failure and returns it instead of stopping, so the caller can go on with the other
// pictures.
bool save_bmp(const QImage& image, const QString& path) {
  if (!image.save(path, "BMP")) {
    std::fprintf(stderr, "cannot write %s\n", qPrintable(path));
    return false;
  }
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  // Must come before QGuiApplication, which picks its platform when constructed. The offscreen one
  // needs no display; a value already set is kept.
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QGuiApplication app(argc, argv);
  const QStringList args = app.arguments();
  if (args.size() < 2) {
    std::fprintf(stderr, "usage: corvane_draw_skins <folder> [--preview <folder>]\n");
    return 2;
  }
  const QDir out(args[1]);
  // Previews need both the option and a folder after it; otherwise the string stays empty and each
  // preview step is skipped.
  const QString preview = args.size() >= 4 && args[2] == "--preview" ? args[3] : QString();
  out.mkpath("bitmaps");
  out.mkpath("icons/266");
  if (!preview.isEmpty()) QDir().mkpath(preview);

  using skins::Glyph;
  const QSize command(115, 52);
  struct Picture {
    int id;
    QImage image;
  };
  // Entries come in pairs, normal look then hover look. Two pairs, 331/339 and 214/340, hold the
  // same drawing under different ids.
  const QList<Picture> pictures = {
      {178, skins::command_button(command, Glyph::FilmPlus, false)},
      {336, skins::command_button(command, Glyph::FilmPlus, true)},
      {331, skins::command_button(command, Glyph::RedCross, false)},
      {339, skins::command_button(command, Glyph::RedCross, true)},
      {214, skins::command_button(command, Glyph::RedCross, false)},
      {340, skins::command_button(command, Glyph::RedCross, true)},
      {295, skins::start_button(QSize(90, 93), false)},
      {338, skins::start_button(QSize(90, 93), true)},
      {335, skins::pill_button(QSize(65, 35), 33, false)},
      {337, skins::pill_button(QSize(65, 35), 33, true)},
      {268, skins::pill_button(QSize(96, 35), 33, false)},
      {341, skins::pill_button(QSize(96, 35), 33, true)},
  };
  // &= still runs its right side after a failure, so every file is tried and one failure is enough
  // to clear ok.
  bool ok = true;
  for (const Picture& picture : pictures) {
    ok &= save_bmp(picture.image, out.filePath(QStringLiteral("bitmaps/%1.bmp").arg(picture.id)));
    // Fast scaling keeps hard pixel edges: 115x52 becomes 460x208. Preview saves do not affect ok.
    if (!preview.isEmpty())
      picture.image.scaled(picture.image.size() * 4, Qt::IgnoreAspectRatio, Qt::FastTransformation)
          .save(QDir(preview).filePath(QStringLiteral("%1.png").arg(picture.id)));
  }

  const QImage boxes = skins::header_boxes();
  // Dithering is turned off so that flat areas such as the magenta are not speckled.
  ok &= save_bmp(boxes.convertToFormat(QImage::Format_Indexed8, Qt::ThresholdDither | Qt::AvoidDither),
                 out.filePath("bitmaps/292.bmp"));
  if (!preview.isEmpty())
    boxes.scaled(boxes.size() * 8).save(QDir(preview).filePath("292.png"));

  QList<QImage> icon_sizes;
  // Each size is drawn afresh, not scaled, because app_icon leaves out detail below 32 pixels.
  for (int size : {16, 24, 32, 48, 64, 256}) {
    const QImage icon = skins::app_icon(size);
    ok &= icon.save(out.filePath(QStringLiteral("icons/266/%1.png").arg(size)));
    icon_sizes.append(icon);
  }
  ok &= write_icon_file(out.filePath("icons/266.ico"), icon_sizes);
  // 0 when all was written, 1 when a file failed, 2 above for wrong usage.
  return ok ? 0 : 1;
}
