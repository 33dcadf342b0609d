#include "collage/support/FrameFixtures.h"

#include <ostream>

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

namespace fixture {

namespace {

// The channel macros name Quantum unqualified.
using Magick::Quantum;

Magick::Color ToColor(const Rgba& c)
{
    return Magick::Color(ScaleCharToQuantum(c.r), ScaleCharToQuantum(c.g), ScaleCharToQuantum(c.b),
                         ScaleCharToQuantum(255 - c.a));
}

} // namespace

Magick::Image CoordinatePicture(int width, int height, int step)
{
    Magick::Image image(Magick::Geometry(width, height), Magick::Color("black"));
    image.classType(Magick::DirectClass);
    image.matte(true);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            image.pixelColor(x, y, ToColor({x * step, y * step, 0, 255}));
    image.depth(8);
    return image;
}

Magick::Image SolidPicture(int width, int height, const Rgba& colour)
{
    Magick::Image image(Magick::Geometry(width, height), Magick::Color("black"));
    image.classType(Magick::DirectClass);
    image.matte(true);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            image.pixelColor(x, y, ToColor(colour));
    image.depth(8);
    return image;
}

Rgba PixelAt(const Magick::Image& image, int x, int y)
{
    const Magick::Color c = image.pixelColor(x, y);
    const int alpha = image.matte() ? 255 - ScaleQuantumToChar(c.alphaQuantum()) : 255;
    return {ScaleQuantumToChar(c.redQuantum()), ScaleQuantumToChar(c.greenQuantum()),
            ScaleQuantumToChar(c.blueQuantum()), alpha};
}

void WriteFile(const QString& path, const QByteArray& bytes)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate)) << path.toStdString();
    ASSERT_EQ(file.write(bytes), bytes.size());
}

void WriteBif(const QString& path, Magick::Image picture)
{
    picture.magick("PNG");
    picture.depth(8);
    Magick::Blob blob;
    picture.write(&blob);
    QByteArray bytes("BIF1");
    bytes.append(static_cast<const char*>(blob.data()), static_cast<qsizetype>(blob.length()));
    WriteFile(path, bytes);
}

} // namespace fixture

void PrintTo(const fixture::Rgba& c, std::ostream* os)
{
    *os << "rgba(" << c.r << ", " << c.g << ", " << c.b << ", " << c.a << ")";
}
