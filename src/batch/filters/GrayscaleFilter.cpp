/*
 * Converts each picture to grayscale by setting the library's image type; with no settings, the
 * base's empty Load, Store and Reset serve.
 */
#include "batch/filters/GrayscaleFilter.h"

#include <utility>

#include <Magick++.h>

GrayscaleFilter::GrayscaleFilter(std::string name) : Filter(std::move(name)) {}

void GrayscaleFilter::Apply(Magick::Image& image)
{
    image.type(Magick::GrayscaleType);
}

std::unique_ptr<Filter> GrayscaleFilter::Clone() const
{
    return std::make_unique<GrayscaleFilter>(*this);
}
