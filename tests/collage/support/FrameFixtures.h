#pragma once

#include <QString>

#include <Magick++.h>

// Small pictures and files for the frame and collage tests.
namespace fixture {

struct Rgba
{
    int r, g, b, a;
    bool operator==(const Rgba&) const = default;
};

// A picture whose pixel (x, y) is red x * step, green y * step, blue 0,
// opaque: every pixel tells where in the picture it came from, and a step
// above 1 shows blended pixels. Sides up to 256 / step.
Magick::Image CoordinatePicture(int width, int height, int step = 1);

// An 8-bit picture of one colour with a matte channel.
Magick::Image SolidPicture(int width, int height, const Rgba& colour);

// The pixel at (x, y) in 8-bit channels; alpha 255 is opaque.
Rgba PixelAt(const Magick::Image& image, int x, int y);

// Writes picture as a *.bif file (four prefix bytes, then a PNG).
void WriteBif(const QString& path, Magick::Image picture);

// Writes bytes to path, creating the folders on the way.
void WriteFile(const QString& path, const QByteArray& bytes);

} // namespace fixture

// Printed by gtest on a failed comparison.
void PrintTo(const fixture::Rgba& c, std::ostream* os);
