#include "batch/filters/MarginFilter.h"

#include <algorithm>
#include <cstdint>
#include <string>
#include <utility>

#include <Magick++.h>

#include "framework/CArchive.h"
#include "framework/ImageLibraryLimits.h"

namespace {
// The library's scaling macros name Quantum unqualified.
using Magick::Quantum;

Quantum FromChar(quint8 v)
{
    return ScaleCharToQuantum(v);
}

quint8 ToChar(Quantum q)
{
    return ScaleQuantumToChar(q);
}
} // namespace

MarginFilter::MarginFilter(std::string name) : Filter(std::move(name)) {}

void MarginFilter::Apply(Magick::Image& image)
{
    const int w = static_cast<int>(image.columns());
    const int h = static_cast<int>(image.rows());
    const CRect& m = m_rectMargins;
    // Refused before any pixel is made, in words the user can act on.
    const std::int64_t width = std::int64_t(w) + m.left + m.right;
    const std::int64_t height = std::int64_t(h) + m.top + m.bottom;
    if (width > 0 && height > 0 && !ImageLibraryLimits::SurfaceAllowed(width, height))
        throw Failure("The margin makes the picture too large: " + std::to_string(width) + " x " +
                      std::to_string(height) + " pixels, more than a picture may have.");

    // White keeps the picture, black cuts it away.
    Magick::Image mask(Magick::Geometry(w, h), Magick::Color(0, 0, 0));
    mask.fillColor(Magick::Color("white"));
    mask.strokeColor(Magick::Color("white"));
    // A round rectangle of radius 0 draws nothing here, so square corners get a plain one.
    if (m_nRadius != 0)
        mask.draw(Magick::DrawableRoundRectangle(0, 0, w - 1, h - 1, m_nRadius, m_nRadius));
    else
        mask.draw(Magick::DrawableRectangle(0, 0, w - 1, h - 1));

    Magick::Image cutOut = image;
    cutOut.matte(true);
    cutOut.matteColor(Magick::Color("white"));
    cutOut.composite(mask, 0, 0, Magick::CopyOpacityCompositeOp);

    // A negative total size wraps to a huge one, which the library refuses with an exception.
    Magick::Image canvas(Magick::Geometry(static_cast<unsigned>(w + m.left + m.right),
                                          static_cast<unsigned>(h + m.top + m.bottom)),
                         m_color);
    canvas.composite(cutOut, m.left, m.top, Magick::OverCompositeOp);
    image = canvas;
}

void MarginFilter::Load(CArchive& ar)
{
    qint32 left = 0, top = 0, right = 0, bottom = 0, radius = 0;
    quint8 opacity = 0, red = 0, green = 0, blue = 0;
    ar >> left >> top >> right >> bottom >> radius >> opacity >> red >> green >> blue;
    // Bounded so that a damaged file cannot ask for a picture of gigabytes.
    auto bound = [](qint32 v) { return std::clamp<int>(v, 0, kMaxMargin); };
    m_rectMargins = CRect(bound(left), bound(top), bound(right), bound(bottom));
    m_nRadius = bound(radius);
    m_color = Magick::Color(FromChar(red), FromChar(green), FromChar(blue), FromChar(opacity));
}

void MarginFilter::Store(CArchive& ar)
{
    const CRect& m = m_rectMargins;
    ar << static_cast<qint32>(m.left) << static_cast<qint32>(m.top) << static_cast<qint32>(m.right)
       << static_cast<qint32>(m.bottom) << static_cast<qint32>(m_nRadius);
    ar << ToChar(m_color.alphaQuantum()) << ToChar(m_color.redQuantum()) << ToChar(m_color.greenQuantum())
       << ToChar(m_color.blueQuantum());
}

void MarginFilter::Reset()
{
    m_rectMargins = CRect(10, 10, 10, 10);
    m_color = Magick::Color("black");
}

std::unique_ptr<Filter> MarginFilter::Clone() const
{
    return std::make_unique<MarginFilter>(*this);
}
