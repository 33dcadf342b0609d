#include "batch/filters/SepiaFilter.h"

#include <utility>

#include <Magick++.h>

SepiaFilter::SepiaFilter(std::string name) : Filter(std::move(name)) {}

void SepiaFilter::Apply(Magick::Image& image)
{
    // Drop the colour and brighten, then pull blue most toward black for the brown tone.
    image.modulate(115.0, 0.0, 100.0);
    image.colorize(7, 21, 50, Magick::Color("black"));
}

std::unique_ptr<Filter> SepiaFilter::Clone() const
{
    return std::make_unique<SepiaFilter>(*this);
}
