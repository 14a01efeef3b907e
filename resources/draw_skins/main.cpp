// Draws the skin pictures into a folder (resources/images):
//   corvane_draw_skins <folder> [--preview <folder>]
// bitmaps/<n>.bmp (24-bit; 292 is 8-bit), icons/266/<size>.png, icons/266.ico.
// With --preview, also writes each bitmap as a PNG enlarged four times.
#include <QDir>
#include <QGuiApplication>
#include <QImage>
#include <cstdio>

#include "icon_file.h"
#include "resources/skin_painter.h"
#include "resources/skin_pictures.h"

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
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QGuiApplication app(argc, argv);
  const QStringList args = app.arguments();
  if (args.size() < 2) {
    std::fprintf(stderr, "usage: corvane_draw_skins <folder> [--preview <folder>]\n");
    return 2;
  }
  const QDir out(args[1]);
  const QString preview = args.size() >= 4 && args[2] == "--preview" ? args[3] : QString();
  out.mkpath("bitmaps");
  out.mkpath("icons/266");
  if (!preview.isEmpty()) QDir().mkpath(preview);

  bool ok = true;
  for (quint16 id : corvane::resources::skin_picture_ids()) {
    const QImage image = corvane::resources::skin_picture(id, 1);
    const QString path = out.filePath(QStringLiteral("bitmaps/%1.bmp").arg(id));
    // The header strip is 8-bit, its magenta kept exact.
    ok &= save_bmp(
        id == 292 ? image.convertToFormat(QImage::Format_Indexed8, Qt::ThresholdDither | Qt::AvoidDither) : image,
        path);
    if (!preview.isEmpty())
      image.scaled(image.size() * 4, Qt::IgnoreAspectRatio, Qt::FastTransformation)
          .save(QDir(preview).filePath(QStringLiteral("%1.png").arg(id)));
  }

  QList<QImage> icon_sizes;
  for (int size : {16, 24, 32, 48, 64, 256}) {
    const QImage icon = skins::app_icon(size);
    ok &= icon.save(out.filePath(QStringLiteral("icons/266/%1.png").arg(size)));
    icon_sizes.append(icon);
  }
  ok &= write_icon_file(out.filePath("icons/266.ico"), icon_sizes);
  return ok ? 0 : 1;
}
