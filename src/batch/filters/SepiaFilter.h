/*
 * Declares the sepia step, which keeps no settings and overrides only Apply and Clone.
 */
#pragma once

#include "batch/filters/Filter.h"

class SepiaFilter : public Filter
{
public:
    explicit SepiaFilter(std::string name);

    void Apply(Magick::Image& image) override;
    std::unique_ptr<Filter> Clone() const override;
};
