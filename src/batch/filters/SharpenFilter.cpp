/*
 * Sharpens with an unsharp mask whose radius is the one stored level, read back clamped to 1..13.
 */
#include "batch/filters/SharpenFilter.h"

#include <cmath>
#include <utility>

#include <Magick++.h>

SharpenFilter::SharpenFilter(std::string name) : Filter(std::move(name)) {}

void SharpenFilter::Apply(Magick::Image& image)
{
    const double radius = m_nRadius;
    // Sigma is the radius's square root: radius 4 gives sigma 2 and radius 9 gives 3, with amount
    // 1.0 and threshold 0.05.
    image.unsharpmask(radius, std::sqrt(radius), 1.0, 0.05);
}

void SharpenFilter::Load(CArchive& ar)
{
    LoadLevel(ar, m_nRadius, 1, 13); // the page's radius range
}

void SharpenFilter::Store(CArchive& ar)
{
    StoreLevel(ar, m_nRadius);
}

void SharpenFilter::Reset()
{
    m_nRadius = 1;
}

std::unique_ptr<Filter> SharpenFilter::Clone() const
{
    return std::make_unique<SharpenFilter>(*this);
}
