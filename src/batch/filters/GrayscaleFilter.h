/*
 * Declares the settings-free grayscale step, overriding only Apply and Clone.
 */
#pragma once

#include "batch/filters/Filter.h"

class GrayscaleFilter : public Filter
{
public:
    explicit GrayscaleFilter(std::string name);

    void Apply(Magick::Image& image) override;
    std::unique_ptr<Filter> Clone() const override;
};
