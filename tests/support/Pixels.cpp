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
    if (!p)
        return {-1, -1, -1, -1};
    return {ScaleQuantumToChar(p->red), ScaleQuantumToChar(p->green), ScaleQuantumToChar(p->blue),
            image.matte() ? 255 - ScaleQuantumToChar(p->opacity) : 255};
}

Magick::Color ColorOf(const Pixel& p)
{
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
    for (int i = 0; i < width * height; ++i)
        row[i] = packet;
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
    Magick::Image image;
    image.size(Magick::Geometry(width, height));
    image.read("gradient:#204080-#e0c090");
    std::list<Magick::Drawable> shapes;
    shapes.push_back(Magick::DrawableFillColor("#d03020"));
    shapes.push_back(
        Magick::DrawableCircle(width * 0.3, height * 0.4, width * 0.3 + height * 0.15, height * 0.4));
    shapes.push_back(Magick::DrawableFillColor("#208040"));
    shapes.push_back(Magick::DrawableRectangle(width * 0.55, height * 0.5, width * 0.85, height * 0.8));
    image.draw(shapes);
    image.addNoise(Magick::GaussianNoise);
    image.depth(8);
    return image;
}

} // namespace support
