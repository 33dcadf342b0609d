/*
 * Stretches each picture's contrast with the library's normalize. The level is only carried
 * through load, store and reset, and a stored value outside 0..1 is clamped.
 */
#include "batch/filters/AutoContrastFilter.h"

#include <utility>

#include <Magick++.h>

AutoContrastFilter::AutoContrastFilter(std::string name) : Filter(std::move(name)) {}

void AutoContrastFilter::Apply(Magick::Image& image)
{
    image.normalize();
}

void AutoContrastFilter::Load(CArchive& ar)
{
    LoadLevel(ar, m_nLevel, 0, 1); // none or "Middle"
}

void AutoContrastFilter::Store(CArchive& ar)
{
    StoreLevel(ar, m_nLevel);
}

void AutoContrastFilter::Reset()
{
    m_nLevel = 0;
}

std::unique_ptr<Filter> AutoContrastFilter::Clone() const
{
    return std::make_unique<AutoContrastFilter>(*this);
}
