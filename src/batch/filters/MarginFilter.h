#pragma once

#include <Magick++/Color.h>

#include "batch/filters/Filter.h"
#include "framework/CRect.h"

// Rounds the picture's corners and surrounds it with margins of one colour;
// the cut-off corners show that colour too.
class MarginFilter : public Filter
{
public:
    explicit MarginFilter(std::string name);

    void Apply(Magick::Image& image) override;
    void Load(CArchive& ar) override;
    void Store(CArchive& ar) override;
    // Margins and colour only: the radius keeps its value.
    void Reset() override;
    std::unique_ptr<Filter> Clone() const override;

    Magick::Color GetColor() const { return m_color; }

    CRect m_rectMargins{10, 10, 10, 10}; // widths in pixels, not a rectangle
    Magick::Color m_color{"black"};
    int m_nRadius = 0;
    // Largest margin or radius a settings file may give.
    static constexpr int kMaxMargin = 16384;
};
