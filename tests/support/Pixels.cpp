/*
 * Converts between 8-bit Pixel values and the image library's pixel packets, turning its opacity
 * into alpha and back. It also builds the test pictures: solid ones, coordinate-coded ones and a
 * photo-like scene. Every picture is made direct-class, and its depth is set to 8 only after its
 * pixels are written.
 */
#include "support/Pixels.h"

#include <list>

namespace support {

// The library's channel macros name Quantum unqualified.
using Magick::Quantum;

void PrintTo(const Pixel& p, std::ostream* os)
{
    *os << "rgba(" << p.r << ", " << p.g << ", " << p.b << ", " << p.a << ")";
}

Pixel PixelAt(const Magick::Image& image, int x, int y)
{
    const Magick::PixelPacket* p = image.getConstPixels(x, y, 1, 1);
    // When no pixel comes back, every channel reads -1, which no real pixel has.
    if (!p)
        return {-1, -1, -1, -1};
    // Opacity 0 reads as alpha 255. Without a matte channel, opacity is ignored and the pixel
    // reads opaque.
    return {ScaleQuantumToChar(p->red), ScaleQuantumToChar(p->green), ScaleQuantumToChar(p->blue),
            image.matte() ? 255 - ScaleQuantumToChar(p->opacity) : 255};
}

Magick::Color ColorOf(const Pixel& p)
{
    // Alpha becomes opacity: a = 255 gives opacity 0, and a = 128 gives 127 before scaling.
    return Magick::Color(ScaleCharToQuantum(p.r), ScaleCharToQuantum(p.g), ScaleCharToQuantum(p.b),
                         ScaleCharToQuantum(255 - p.a));
}

void SetPixelAt(Magick::Image& image, int x, int y, const Pixel& p)
{
    image.pixelColor(x, y, ColorOf(p));
}

Magick::Image SolidPicture(int width, int height, const std::string& colour)
{
    Magick::Image image(Magick::Geometry(width, height), Magick::Color(colour));
    image.classType(Magick::DirectClass);
    image.depth(8);
    return image;
}

Magick::Image SolidPicture(int width, int height, const Pixel& colour)
{
    Magick::Image image(Magick::Geometry(width, height), ColorOf(colour));
    image.classType(Magick::DirectClass);
    image.matte(true);
    // The constructor's colour may come through a palette: write every pixel.
    Magick::PixelPacket* row = image.getPixels(0, 0, width, height);
    const Magick::PixelPacket packet = ColorOf(colour);
    // The region covers the whole picture, so its width * height packets lie in one block, row
    // after row.
    for (int i = 0; i < width * height; ++i)
        row[i] = packet;
    // Writes the edited packets back into the picture.
    image.syncPixels();
    image.depth(8);
    return image;
}

Magick::Image CoordinatePicture(int width, int height, int step)
{
    Magick::Image image(Magick::Geometry(width, height), Magick::Color("black"));
    image.classType(Magick::DirectClass);
    image.matte(true);
    Magick::PixelPacket* pixels = image.getPixels(0, 0, width, height);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            pixels[y * width + x] = ColorOf({x * step, y * step, 0, 255});
    image.syncPixels();
    image.depth(8);
    return image;
}

Magick::Image PhotoLike(int width, int height)
{
    // The base colour fills the upper sky, and the rectangle that follows paints the lower band
    // from 35 % of the height down.
    Magick::Image image(Magick::Geometry(width, height), Magick::Color("#5b9be0"));
    image.classType(Magick::DirectClass);
    std::list<Magick::Drawable> draw;
    const double w = width, h = height;
    draw.push_back(Magick::DrawableFillColor(Magick::Color("#9cc8f0")));
    draw.push_back(Magick::DrawableRectangle(0, h * 0.35, w, h));
    draw.push_back(Magick::DrawableFillColor(Magick::Color("#ffd84a")));
    // The circle is given by its centre and a point on its rim, so its radius is a tenth of the
    // height.
    draw.push_back(Magick::DrawableCircle(w * 0.72, h * 0.3, w * 0.72 + h * 0.1, h * 0.3));
    draw.push_back(Magick::DrawableFillColor(Magick::Color("#3f8f3a")));
    // The hills' centres lie below the bottom edge, so only their tops show.
    draw.push_back(Magick::DrawableEllipse(w * 0.3, h * 1.05, w * 0.55, h * 0.45, 0, 360));
    draw.push_back(Magick::DrawableFillColor(Magick::Color("#2d6e2f")));
    draw.push_back(Magick::DrawableEllipse(w * 0.85, h * 1.1, w * 0.5, h * 0.4, 0, 360));
    draw.push_back(Magick::DrawableFillColor(Magick::Color("#402010")));
    draw.push_back(Magick::DrawableRectangle(w * 0.08, h * 0.08, w * 0.2, h * 0.2));
    // The shapes are drawn in list order, each filled with the colour set before it, so the dark
    // mark lies on top.
    image.draw(draw);
    image.depth(8);
    return image;
}

} // namespace support
