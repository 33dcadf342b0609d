#include "collage/RotationGeometry.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr double kDegToRad = 0.017453292519943295;

// Far beyond any canvas; only stops a fit whose rotated width can no longer grow.
constexpr int kMaxFitWidth = 1 << 28;

} // namespace

void GetRotatedBounds(int angle, RECT& r)
{
    const int t = angle < 0 ? -angle : 360 - angle;
    const double a = t * kDegToRad;
    const double s = std::fabs(std::sin(a));
    const double c = std::fabs(std::cos(a));
    const int w = r.right - r.left;
    const int h = r.bottom - r.top;
    const int cx = (r.left + r.right) / 2;
    const int cy = (r.top + r.bottom) / 2;
    const double hw = (w * c + h * s) * 0.5;
    const double hh = (h * c + w * s) * 0.5;
    r.left = static_cast<int>(cx - hw);
    r.top = static_cast<int>(cy - hh);
    r.right = static_cast<int>(cx + hw);
    r.bottom = static_cast<int>(cy + hh);
}

void FitRotatedSize(RECT& r, int angle, RECT box, int extraWidth, int extraHeight)
{
    const int startWidth = r.right - r.left;
    const int startHeight = r.bottom - r.top;
    // Without an area there is no aspect ratio to keep.
    if (startWidth <= 0 || startHeight <= 0)
        return;

    // A stored rotation may lie outside -180..180; the turn is the same and keeps sin and cos
    // of the folded angle non-negative, which the search below relies on.
    angle %= 360;
    if (angle > 180)
        angle -= 360;
    else if (angle < -180)
        angle += 360;
    int a;
    if (angle < -90)
        a = angle + 180;
    else if (angle < 0)
        a = -angle;
    else if (angle <= 90)
        a = angle;
    else
        a = 180 - angle;
    const double s = std::sin(a * kDegToRad);
    const double c = std::cos(a * kDegToRad);

    const int boxWidth = box.right - box.left;
    const double ratio = static_cast<double>(startWidth) / startHeight;
    auto rotatedWidth = [&](int v, int h) {
        return static_cast<int>(c * (extraWidth + v) + s * (extraHeight + h));
    };
    auto rot = [&](int v) { return rotatedWidth(v, static_cast<int>(v / ratio)); };

    // Halved distances converge in a few steps; an overshoot halves the step and goes on, so a
    // picture whose turned width changes fast still finds the last width on the right side.
    int w = startWidth;
    int current = rotatedWidth(w, startHeight);
    const bool grow = current < boxWidth;
    int step = 0;
    bool overshot = false;
    while (grow || w > 1) {
        if (!overshot)
            step = (grow ? boxWidth - current : current - boxWidth) / 2;
        if (step == 0)
            step = 1;
        const int v = grow ? w + step : std::max(1, w - step);
        if (v > kMaxFitWidth)
            break;
        const int rv = rot(v);
        if (grow ? rv > boxWidth : rv < boxWidth) {
            step /= 2;
            overshot = true;
            if (step == 0)
                break;
            continue;
        }
        w = v;
        current = rv;
        overshot = false;
    }

    const int h = static_cast<int>(w / ratio);
    const int cx = (r.left + r.right) / 2;
    const int cy = (r.top + r.bottom) / 2;
    r.left = static_cast<int>(cx - w * 0.5);
    r.top = static_cast<int>(cy - h * 0.5);
    r.right = r.left + w;
    r.bottom = r.top + h;
}
