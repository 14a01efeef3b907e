/*
 * Turns resource numbers into pixmaps and icons from the compiled-in pictures, painting a bitmap
 * afresh when a device pixel ratio other than 1 is asked for.
 */
#include "resources/resource_images.h"

#include <QFile>

#include "resources/skin_pictures.h"

// Q_INIT_RESOURCE must be used outside any namespace.
static void register_skins() { Q_INIT_RESOURCE(skins); }

namespace corvane::resources {

namespace {
constexpr int kIconSizes[] = {16, 24, 32, 48, 64, 256};
}

void init_resources() {
  // A local static is initialised once, so later calls cost only a check.
  static const bool registered = (register_skins(), true);
  (void)registered;
}

QString bitmap_path(quint16 id) { return QStringLiteral(":/bitmaps/%1").arg(id); }

QPixmap load_bitmap(quint16 id, qreal ratio) {
  init_resources();
  const QString path = bitmap_path(id);
  // Tested before painting, so a number without a stored file is null at every ratio, even if the
  // painter knows it.
  if (!QFile::exists(path)) return {};
  if (ratio != 1) {
    const QImage painted = skin_picture(id, ratio);
    if (!painted.isNull()) return QPixmap::fromImage(painted);
  }
  return QPixmap(path);
}

QIcon load_icon(quint16 id) {
  init_resources();
  QIcon icon;
  for (int size : kIconSizes) {
    const QString path = QStringLiteral(":/icons/%1/%2.png").arg(id).arg(size);
    if (QFile::exists(path)) icon.addFile(path, QSize(size, size));
  }
  return icon;
}

}  // namespace corvane::resources
