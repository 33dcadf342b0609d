#include "batch/support/FilterFixtures.h"

#include <QBuffer>

#include "batch/filters/Filter.h"
#include "framework/CArchive.h"

namespace filterfixtures {

using Magick::Quantum; // for the library's scaling macros

Magick::Image SolidImage(int w, int h, const std::string& colour)
{
    Magick::Image image(Magick::Geometry(w, h), Magick::Color(colour));
    image.classType(Magick::DirectClass);
    return image;
}

std::array<int, 4> Rgba(const Magick::Image& image, int x, int y)
{
    const Magick::Color c = image.pixelColor(x, y);
    return {ScaleQuantumToChar(c.redQuantum()), ScaleQuantumToChar(c.greenQuantum()),
            ScaleQuantumToChar(c.blueQuantum()), ScaleQuantumToChar(c.alphaQuantum())};
}

void SetPixel(Magick::Image& image, int x, int y, int r, int g, int b)
{
    image.pixelColor(x, y,
                     Magick::Color(ScaleCharToQuantum(r), ScaleCharToQuantum(g), ScaleCharToQuantum(b)));
}

QByteArray StoreBytes(Filter& filter)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    CArchive ar(&buffer, CArchive::store);
    filter.Store(ar);
    return bytes;
}

qint64 LoadBytes(Filter& filter, const QByteArray& bytes)
{
    QByteArray copy = bytes;
    QBuffer buffer(&copy);
    buffer.open(QIODevice::ReadOnly);
    CArchive ar(&buffer, CArchive::load);
    filter.Load(ar);
    return ar.BytesLeft();
}

QByteArray Int32s(std::initializer_list<qint32> values)
{
    QByteArray out;
    for (qint32 v : values) {
        const auto u = static_cast<quint32>(v);
        for (int shift = 0; shift < 32; shift += 8)
            out.append(static_cast<char>((u >> shift) & 0xFF));
    }
    return out;
}

QByteArray Bytes(std::initializer_list<int> values)
{
    QByteArray out;
    for (int v : values)
        out.append(static_cast<char>(v));
    return out;
}

} // namespace filterfixtures
