/*
 * Declares the auto-contrast step, whose one setting is a level kept only for the settings file.
 */
#pragma once

#include "batch/filters/Filter.h"

class AutoContrastFilter : public Filter
{
public:
    explicit AutoContrastFilter(std::string name);

    void Apply(Magick::Image& image) override;
    void Load(CArchive& ar) override;
    void Store(CArchive& ar) override;
    void Reset() override;
    std::unique_ptr<Filter> Clone() const override;

    int m_nLevel = 0; // 0 none, 1 "Middle"; normalize does not use it
};
