#pragma once
// A file path shortened to a width: the folder part gives way in its middle,
// the file's name stays whole; only a name too long by itself is cut, in its
// middle, so its extension stays.
#include <QFontMetrics>
#include <QString>

QString elided_path(const QString& path, const QFontMetrics& metrics, int width);
