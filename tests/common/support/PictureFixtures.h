#pragma once

#include <string>

#include <QByteArray>
#include <QString>
#include <QTemporaryDir>

#include <Magick++.h>

// Pictures drawn by the tests and written as file bytes.
namespace fixtures {

struct Pixel8
{
    unsigned red, green, blue, opacity;
};

// A direct-class picture of one colour, 8 bits deep, with matte off.
Magick::Image Solid(int width, int height, const std::string& colour);

// `colour` given as 8-bit red, green, blue and opacity.
Magick::Color Colour8(unsigned red, unsigned green, unsigned blue, unsigned opacity = 0);

Pixel8 PixelAt(const Magick::Image& image, int x, int y);

// The picture encoded by the library in `format` ("PNG", "JPEG", "TGA"...).
QByteArray Encode(Magick::Image image, const std::string& format);

// A JPEG with an Exif segment carrying `orientation`, written by hand.
QByteArray WithExifOrientation(const QByteArray& jpeg, int orientation);

// Writes `bytes` as `name` in `dir`; returns the full path.
QString WriteFile(const QTemporaryDir& dir, const QString& name, const QByteArray& bytes);

} // namespace fixtures
