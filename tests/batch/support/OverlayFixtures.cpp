/*
 * Overlay test helpers. One group serialises an IObject through a CArchive over an in-memory
 * buffer and reports the bytes Load or LoadState leave unread. The other group reads Magick images
 * through support::PixelAt, returning one pixel's colour or the bounding box of pixels above an
 * alpha threshold.
 */
#include "batch/support/OverlayFixtures.h"

#include <QBuffer>

#include "batch/overlays/IObject.h"
#include "framework/CArchive.h"
#include "support/Pixels.h"

namespace overlayfixtures {

QByteArray StoreObject(const IObject& object)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    CArchive ar(&buffer, CArchive::store);
    object.Store(ar);
    return bytes;
}

namespace {
// Shared by both loaders: `load` decides which read runs on the archive.
template <typename F> qint64 LoadWith(const QByteArray& bytes, F load)
{
    // The buffer needs a non-const array, so it reads from a copy.
    QByteArray copy = bytes;
    QBuffer buffer(&copy);
    buffer.open(QIODevice::ReadOnly);
    CArchive ar(&buffer, CArchive::load);
    load(ar);
    return ar.BytesLeft();
}
} // namespace

qint64 LoadObject(IObject& object, const QByteArray& bytes)
{
    return LoadWith(bytes, [&](CArchive& ar) { object.Load(ar); });
}

qint64 LoadObjectState(IObject& object, const QByteArray& bytes)
{
    return LoadWith(bytes, [&](CArchive& ar) { object.LoadState(ar); });
}

QRgb Rgb(const Magick::Image& image, int x, int y)
{
    const support::Pixel p = support::PixelAt(image, x, y);
    return qRgb(p.r, p.g, p.b);
}

QRect InkRectInRows(const Magick::Image& image, int y0, int y1, int threshold)
{
    const int w = int(image.columns());
    QRect ink;
    // Rows are clamped to the image. For example, y0 = -5 and y1 = 3 scan rows 0 to 2 only, and y1
    // past the last row stops at the last row.
    for (int y = std::max(0, y0); y < std::min(int(image.rows()), y1); ++y) {
        for (int x = 0; x < w; ++x) {
            if (support::PixelAt(image, x, y).a > threshold)
                ink = ink.united(QRect(x, y, 1, 1));
        }
    }
    return ink;
}

QRect InkRect(const Magick::Image& image, int threshold)
{
    return InkRectInRows(image, 0, int(image.rows()), threshold);
}

} // namespace overlayfixtures
