#include "batch/filters/ScaleFilter.h"

#include <algorithm>
#include <cstdio>
#include <utility>

#include <Magick++.h>

#include "framework/CArchive.h"

ScaleFilter::ScaleFilter(std::string name) : Filter(std::move(name)) {}

void ScaleFilter::Apply(Magick::Image& image)
{
    char geometry[100];
    if (m_nPercent > 0)
        std::snprintf(geometry, sizeof geometry, "%d%%", m_nPercent);
    else
        std::snprintf(geometry, sizeof geometry, "%dx%d!", m_nWidth, m_nHeight);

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
    image.zoom(Magick::Geometry(geometry));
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
