#include "batch/filters/ScaleFilter.h"

#include <algorithm>
#include <climits>
#include <cstdio>
#include <string>
#include <utility>

#include <Magick++.h>

#include "framework/CArchive.h"

ScaleFilter::ScaleFilter(std::string name) : Filter(std::move(name)) {}

namespace {

// What the zoom is given: a percentage, or the custom size as it stands.
std::string GeometryText(const ScaleFilter& filter)
{
    char geometry[100];
    if (filter.m_nPercent > 0)
        std::snprintf(geometry, sizeof geometry, "%d%%", filter.m_nPercent);
    else
        std::snprintf(geometry, sizeof geometry, "%dx%d!", filter.m_nWidth, filter.m_nHeight);
    return geometry;
}

} // namespace

void ScaleFilter::Apply(Magick::Image& image)
{
    ApplyGeometry(image, Magick::Geometry(GeometryText(*this)));
}

QSize ScaleFilter::OutputSize(const QSize& input) const
{
    if (input.isEmpty())
        return {};
    // The zoom's own reading of the geometry.
    long x = 0;
    long y = 0;
    unsigned long width = unsigned(input.width());
    unsigned long height = unsigned(input.height());
    const std::string geometry = Magick::Geometry(GeometryText(*this));
    MagickLib::GetMagickGeometry(geometry.c_str(), &x, &y, &width, &height);
    if (width == 0 || height == 0 || width > unsigned(INT_MAX) || height > unsigned(INT_MAX))
        return {};
    return QSize(int(width), int(height));
}

void ScaleFilter::ApplyToSize(Magick::Image& image, const QSize& size)
{
    Magick::Geometry exact(unsigned(size.width()), unsigned(size.height()));
    exact.aspect(true);
    ApplyGeometry(image, exact);
}

void ScaleFilter::ApplyGeometry(Magick::Image& image, const Magick::Geometry& geometry)
{
    switch (m_nInterpolation) {
    case 0:
        image.filterType(Magick::PointFilter);
        break;
    case 1:
        image.filterType(Magick::TriangleFilter);
        break;
    case 2:
        image.filterType(Magick::CatromFilter);
        break;
    default:
        break;
    }
    image.zoom(geometry);
}

void ScaleFilter::Load(CArchive& ar)
{
    qint32 interpolation = 0, percent = 0, width = 0, height = 0;
    ar >> interpolation >> percent >> width >> height;
    // Bounded so that a damaged file cannot ask for a picture of gigabytes;
    // an unknown interpolation is kept (the zoom then uses the default).
    m_nInterpolation = interpolation;
    m_nPercent = std::min<int>(percent, kMaxPercent); // every value below 1 selects the custom size
    m_nWidth = std::clamp<int>(width, 0, kMaxStoredSide);
    m_nHeight = std::clamp<int>(height, 0, kMaxStoredSide);
}

void ScaleFilter::Store(CArchive& ar)
{
    ar << static_cast<qint32>(m_nInterpolation) << static_cast<qint32>(m_nPercent)
       << static_cast<qint32>(m_nWidth) << static_cast<qint32>(m_nHeight);
}

void ScaleFilter::Reset()
{
    m_nInterpolation = 2;
    m_nPercent = 100;
}

std::unique_ptr<Filter> ScaleFilter::Clone() const
{
    return std::make_unique<ScaleFilter>(*this);
}
