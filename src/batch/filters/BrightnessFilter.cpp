/*
 * Brightens or darkens a picture by a gamma derived from one level. The level is read back clamped
 * to -10..10, and level 0 applies gamma 1.0.
 */
#include "batch/filters/BrightnessFilter.h"

#include <utility>

#include <Magick++.h>

BrightnessFilter::BrightnessFilter(std::string name) : Filter(std::move(name)) {}

void BrightnessFilter::Apply(Magick::Image& image)
{
    // Steps of 0.05 below zero and 0.1 above: -10 darkens to 0.5, +10 brightens to 2.0.
    const double v = m_nLevel;
    double gamma = 1.0;
    // Worked: level -4 gives 6 * 0.05 + 0.5 = 0.8, and level 5 gives 5 / 10 + 1.0 = 1.5.
    if (m_nLevel < 0)
        gamma = (v + 10.0) * 0.05 + 0.5;
    else if (m_nLevel > 0)
        gamma = v / 10.0 + 1.0;
    image.gamma(gamma);
}

void BrightnessFilter::Load(CArchive& ar)
{
    LoadLevel(ar, m_nLevel, -10, 10); // the page's level range
}

void BrightnessFilter::Store(CArchive& ar)
{
    StoreLevel(ar, m_nLevel);
}

void BrightnessFilter::Reset()
{
    m_nLevel = 0;
}

std::unique_ptr<Filter> BrightnessFilter::Clone() const
{
    return std::make_unique<BrightnessFilter>(*this);
}
