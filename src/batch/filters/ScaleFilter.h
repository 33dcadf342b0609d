#pragma once

#include <QSize>

#include "batch/filters/Filter.h"

namespace Magick {
class Geometry;
}

class ScaleFilter : public Filter
{
public:
    explicit ScaleFilter(std::string name);

    void Apply(Magick::Image& image) override;
    void Load(CArchive& ar) override;
    void Store(CArchive& ar) override;
    // The custom width and height survive a reset.
    void Reset() override;
    std::unique_ptr<Filter> Clone() const override;

    // The size Apply gives a picture of `input` size; empty when it gives none.
    QSize OutputSize(const QSize& input) const;
    // Apply, to an exact size: for a picture decoded reduced, whose own size
    // no longer names the result.
    void ApplyToSize(Magick::Image& image, const QSize& size);

    int m_nPercent = 100; // below 1 selects the custom size
    // Largest values a settings file may give.
    static constexpr int kMaxPercent = 1000;
    static constexpr int kMaxStoredSide = 16384;
    int m_nWidth = 0;
    int m_nHeight = 0;
    int m_nInterpolation = 2; // 0 nearest neighbour, 1 bilinear, 2 bicubic

private:
    void ApplyGeometry(Magick::Image& image, const Magick::Geometry& geometry);
};
