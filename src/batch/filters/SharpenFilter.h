/*
 * A Filter with one own setting, an integer radius starting at 1, which it applies, archives,
 * resets and clones.
 */
#pragma once

#include "batch/filters/Filter.h"

class SharpenFilter : public Filter
{
public:
    explicit SharpenFilter(std::string name);

    void Apply(Magick::Image& image) override;
    void Load(CArchive& ar) override;
    void Store(CArchive& ar) override;
    void Reset() override;
    std::unique_ptr<Filter> Clone() const override;

    int m_nRadius = 1;
};
