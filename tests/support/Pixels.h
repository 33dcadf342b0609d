#pragma once

#include <ostream>
#include <string>

#include <Magick++.h>

// Pixels in 8-bit channels for every layer's tests. One alpha convention:
// alpha 255 is opaque, 0 transparent (the image library stores opacity, the
// other way round; these helpers convert).
namespace support {

struct Pixel
{
    int r = 0, g = 0, b = 0, a = 255;
    bool operator==(const Pixel&) const = default;
};

void PrintTo(const Pixel& p, std::ostream* os);

// The pixel at (x, y); a picture without a matte channel reads opaque.
Pixel PixelAt(const Magick::Image& image, int x, int y);

// Writes one pixel; the picture must be direct-class (SolidPicture is).
void SetPixelAt(Magick::Image& image, int x, int y, const Pixel& p);

Magick::Color ColorOf(const Pixel& p);

// A direct-class picture of one colour (a library colour name or "#rrggbb"),
// 8 bits deep, matte off, that accepts pixel writes.
Magick::Image SolidPicture(int width, int height, const std::string& colour);

// As above, of one pixel value, with a matte channel.
Magick::Image SolidPicture(int width, int height, const Pixel& colour);

// A picture whose pixel (x, y) is red x * step, green y * step, blue 0,
// opaque, with a matte channel: every pixel tells where it came from, and a
// step above 1 shows blended pixels. Sides up to 256 / step.
Magick::Image CoordinatePicture(int width, int height, int step = 1);

// A photo-like picture: sky, sun and hills, with a dark mark (#402010) from
// 8 % to 20 % of each side in its top-left quarter, so that orientation and
// placement can be seen. 8 bits deep, no matte.
Magick::Image PhotoLike(int width, int height);

} // namespace support
