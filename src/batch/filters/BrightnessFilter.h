#pragma once

#include "batch/filters/Filter.h"

class BrightnessFilter : public Filter
{
public:
    explicit BrightnessFilter(std::string name);

    void Apply(Magick::Image& image) override;
    void Load(CArchive& ar) override;
    void Store(CArchive& ar) override;
    void Reset() override;
    std::unique_ptr<Filter> Clone() const override;

    int m_nLevel = 0; // -10..10 from the page; any value is used as it is
};
