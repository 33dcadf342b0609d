#include "batch/support/OverlayFixtures.h"

#include <QBuffer>

#include "batch/overlays/IObject.h"
#include "framework/CArchive.h"

namespace overlayfixtures {

using Magick::Quantum; // for the library's scaling macros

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
template <typename F> qint64 LoadWith(const QByteArray& bytes, F load)
{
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

QByteArray ArchiveString(const QString& s)
{
    QByteArray out("\xFF\xFE\xFF", 3);
    out.append(char(s.size()));
    for (QChar c : s) {
        out.append(char(c.unicode() & 0xFF));
        out.append(char(c.unicode() >> 8));
    }
    return out;
}

QByteArray Int32(qint32 v)
{
    QByteArray out;
    for (int i = 0; i < 4; ++i)
        out.append(char((quint32(v) >> (8 * i)) & 0xFF));
    return out;
}

Magick::Image WhitePicture(int w, int h)
{
    Magick::Image image(Magick::Geometry(w, h), Magick::Color("white"));
    image.classType(Magick::DirectClass);
    return image;
}

int Alpha(const Magick::Image& image, int x, int y)
{
    const Magick::PixelPacket* p = image.getConstPixels(x, y, 1, 1);
    return 255 - ScaleQuantumToChar(p->opacity);
}

QRgb Rgb(const Magick::Image& image, int x, int y)
{
    const Magick::PixelPacket* p = image.getConstPixels(x, y, 1, 1);
    return qRgb(ScaleQuantumToChar(p->red), ScaleQuantumToChar(p->green), ScaleQuantumToChar(p->blue));
}

QRect InkRectInRows(const Magick::Image& image, int y0, int y1, int threshold)
{
    const int w = int(image.columns());
    QRect ink;
    for (int y = std::max(0, y0); y < std::min(int(image.rows()), y1); ++y) {
        const Magick::PixelPacket* row = image.getConstPixels(0, y, w, 1);
        for (int x = 0; x < w; ++x) {
            if (255 - ScaleQuantumToChar(row[x].opacity) > threshold)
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
