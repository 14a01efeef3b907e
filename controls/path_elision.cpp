/*
 * Shortens a path in stages, giving up the folder before the name. A path that fits comes back
 * unchanged.
 */
#include "controls/path_elision.h"

QString elided_path(const QString& path, const QFontMetrics& metrics, int width) {
  if (metrics.horizontalAdvance(path) <= width) return path;
  const qsizetype slash = path.lastIndexOf('/');
  if (slash < 0) return metrics.elidedText(path, Qt::ElideMiddle, width);
  const QString name = path.mid(slash);  // with its slash
  const QString folder = path.left(slash);
  const QString ellipsis(QChar(0x2026));
  const int room = width - metrics.horizontalAdvance(name);
  // The shortened folder needs room for at least its first character and an ellipsis; with less,
  // the whole folder becomes a bare ellipsis.
  if (room >= metrics.horizontalAdvance(folder.left(1) + ellipsis)) {
    const QString shortened = metrics.elidedText(folder, Qt::ElideMiddle, room);
    if (!shortened.isEmpty()) return shortened + name;
  }
  if (room >= metrics.horizontalAdvance(ellipsis)) return ellipsis + name;
  return metrics.elidedText(ellipsis + name, Qt::ElideMiddle, width);
}
