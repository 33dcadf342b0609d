/*
 * Builds the pictures the tests load. Images are made and read back in 8-bit channel values,
 * scaled to and from the library's quantum range. They are then encoded in memory in a named
 * format, optionally given a hand-built orientation segment, and written to a temporary folder; a
 * failed write throws instead of returning a path.
 */
#include "PictureFixtures.h"

#include <stdexcept>

#include <QFile>

namespace fixtures {

using Magick::Quantum;

Magick::Image Solid(int width, int height, const std::string& colour)
{
    Magick::Image image{Magick::Geometry(unsigned(width), unsigned(height)), Magick::Color(colour)};
    // DirectClass and depth 8 keep the pixels as 8-bit channel values of their own rather than
    // palette indices.
    image.classType(Magick::DirectClass);
    image.depth(8);
    return image;
}

Magick::Color Colour8(unsigned red, unsigned green, unsigned blue, unsigned opacity)
{
    return Magick::Color(ScaleCharToQuantum(red), ScaleCharToQuantum(green), ScaleCharToQuantum(blue),
                         ScaleCharToQuantum(opacity));
}

Pixel8 PixelAt(const Magick::Image& image, int x, int y)
{
    // x and y must lie inside the image: the returned pointer is read straight away.
    const Magick::PixelPacket* p = image.getConstPixels(x, y, 1, 1);
    return {ScaleQuantumToChar(p->red), ScaleQuantumToChar(p->green), ScaleQuantumToChar(p->blue),
            ScaleQuantumToChar(p->opacity)};
}

QByteArray Encode(Magick::Image image, const std::string& format)
{
    image.magick(format);
    Magick::Blob blob;
    image.write(&blob);
    return QByteArray(static_cast<const char*>(blob.data()), qsizetype(blob.length()));
}

QByteArray WithExifOrientation(const QByteArray& jpeg, int orientation)
{
    // Little-endian TIFF header, one IFD with the orientation entry (tag
    // 0x0112, SHORT, count 1), no next IFD.
    QByteArray tiff("II*\0\x08\0\0\0", 8);
    tiff += QByteArray("\x01\0", 2);
    tiff += QByteArray("\x12\x01\x03\0\x01\0\0\0", 8);
    tiff += char(orientation);
    tiff += QByteArray(3, '\0');
    tiff += QByteArray(4, '\0');
    const QByteArray payload = QByteArray("Exif\0\0", 6) + tiff;
    // A segment length counts its own two length bytes as well as the payload, so 2 is added; it
    // is written high byte first.
    const int length = int(payload.size()) + 2;
    QByteArray segment("\xFF\xE1", 2);
    segment += char(length >> 8);
    segment += char(length & 0xFF);
    segment += payload;
    // The new segment goes after the first two bytes of the JPEG, ahead of every segment the
    // encoder wrote.
    return jpeg.left(2) + segment + jpeg.mid(2);
}

QString WriteFile(const QTemporaryDir& dir, const QString& name, const QByteArray& bytes)
{
    const QString path = dir.filePath(name);
    QFile file(path);
    // A short write throws just like a failed open, so no test runs on partly written fixture
    // bytes.
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
        throw std::runtime_error("cannot write fixture " + path.toStdString());
    return path;
}

} // namespace fixtures
