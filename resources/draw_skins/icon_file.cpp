/*
 * Builds a Windows icon file in memory and writes it in one go. The images are encoded first,
 * because the directory ahead of them records each one's size and offset; widths of 256 and up
 * become PNG, smaller ones bitmaps.
 */
#include "icon_file.h"

#include <QBuffer>
#include <QByteArray>
#include <QFile>
#include <QtEndian>

namespace {

void put16(QByteArray& out, quint16 v) {
  const quint16 le = qToLittleEndian(v);
  out.append(reinterpret_cast<const char*>(&le), 2);
}

void put32(QByteArray& out, quint32 v) {
  const quint32 le = qToLittleEndian(v);
  out.append(reinterpret_cast<const char*>(&le), 4);
}

// A DIB entry: header of double height, bottom-up BGRA pixels, then the AND mask.
QByteArray bitmap_entry(const QImage& source) {
  // ARGB32 lets the scan lines be read as QRgb, with colours not premultiplied by alpha.
  const QImage image = source.convertToFormat(QImage::Format_ARGB32);
  const int w = image.width();
  const int h = image.height();
  QByteArray out;
  put32(out, 40);
  put32(out, w);
  // The height covers the colour rows and the mask rows together.
  put32(out, h * 2);
  put16(out, 1);
  put16(out, 32);
  put32(out, 0);
  put32(out, 0);
  put32(out, 0);
  put32(out, 0);
  put32(out, 0);
  put32(out, 0);
  for (int y = h - 1; y >= 0; --y) {
    const auto* line = reinterpret_cast<const QRgb*>(image.constScanLine(y));
    for (int x = 0; x < w; ++x) {
      const QRgb p = line[x];
      out.append(char(qBlue(p))).append(char(qGreen(p))).append(char(qRed(p))).append(char(qAlpha(p)));
    }
  }
  // One bit per pixel, padded to four bytes: 16 pixels take 4 bytes, 48 take 8.
  const int mask_stride = ((w + 31) / 32) * 4;
  for (int y = h - 1; y >= 0; --y) {
    QByteArray row(mask_stride, '\0');
    const auto* line = reinterpret_cast<const QRgb*>(image.constScanLine(y));
    // The leftmost pixel is the high bit: x = 10 sets 0x20 in byte 1.
    for (int x = 0; x < w; ++x)
      if (qAlpha(line[x]) == 0) row[x / 8] = char(row[x / 8] | (0x80 >> (x % 8)));
    out.append(row);
  }
  return out;
}

QByteArray png_entry(const QImage& image) {
  QByteArray out;
  QBuffer buffer(&out);
  buffer.open(QIODevice::WriteOnly);
  image.save(&buffer, "PNG");
  return out;
}

}  // namespace

bool write_icon_file(const QString& path, const QList<QImage>& images) {
  QList<QByteArray> entries;
  for (const QImage& image : images)
    entries.append(image.width() >= 256 ? png_entry(image) : bitmap_entry(image));

  QByteArray out;
  put16(out, 0);
  put16(out, 1);
  put16(out, quint16(images.size()));
  // Image data starts after the 6-byte header and 16 bytes per entry, so at 54 for three images.
  auto offset = static_cast<quint32>(6 + 16 * images.size());
  for (int i = 0; i < images.size(); ++i) {
    // The width is written as the height too, so images must be square. The field is one byte,
    // where 0 means 256.
    const int size = images[i].width();
    out.append(char(size >= 256 ? 0 : size)).append(char(size >= 256 ? 0 : size));
    out.append(char(0)).append(char(0));
    put16(out, 1);
    put16(out, 32);
    put32(out, quint32(entries[i].size()));
    put32(out, offset);
    offset += static_cast<quint32>(entries[i].size());
  }
  for (const QByteArray& entry : entries) out.append(entry);

  QFile file(path);
  return file.open(QIODevice::WriteOnly) && file.write(out) == out.size();
}
