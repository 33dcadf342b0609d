#pragma once

#include <QByteArray>
#include <QColor>
#include <QRect>

#include <Magick++.h>

class IObject;

namespace overlayfixtures {

// The own fields as Store writes them.
QByteArray StoreObject(const IObject& object);
// Loads the own fields (Load) or the whole record (LoadState); returns the
// bytes left unread.
qint64 LoadObject(IObject& object, const QByteArray& bytes);
qint64 LoadObjectState(IObject& object, const QByteArray& bytes);

// 8-bit red, green, blue of one pixel (support::PixelAt without alpha),
// to compare with qRgb values.
QRgb Rgb(const Magick::Image& image, int x, int y);
// The smallest rectangle holding every pixel with alpha above `threshold`;
// null when there is none.
QRect InkRect(const Magick::Image& image, int threshold = 0);
// The ink of rows [y0, y1) only.
QRect InkRectInRows(const Magick::Image& image, int y0, int y1, int threshold = 0);

} // namespace overlayfixtures
