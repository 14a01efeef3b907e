#pragma once
// Writes a Windows .ico file holding several sizes of one icon.
#include <QImage>
#include <QList>
#include <QString>

// Each image square, at most 256 pixels; 256 is stored as PNG, smaller ones as
// 32-bit bitmaps with their transparency mask. False when the file cannot be written.
bool write_icon_file(const QString& path, const QList<QImage>& images);
