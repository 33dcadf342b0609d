/*
 * Table tests for two rotation helpers. GetRotatedBounds replaces a rectangle with the bounding
 * box of that rectangle turned about its centre. FitRotatedSize rescales a rectangle about its
 * centre so that its turned width, with frame extras added, meets a box's width. The expected
 * rectangles pin the exact integer truncations. A sweep over angles and box widths then checks the
 * fitted width by recomputing the turned width beside it.
 */
#include <cmath>
#include <ostream>

#include <gtest/gtest.h>

#include "collage/RotationGeometry.h"
#include "support/CaseNames.h"

// Lets gtest print a CRect as its four edges in failure messages.
void PrintTo(const CRect& r, std::ostream* os)
{
    *os << "(" << r.left << ", " << r.top << ", " << r.right << ", " << r.bottom << ")";
}

namespace {

struct BoundsCase
{
    int angle;
    CRect in;
    CRect out;
};

class RotatedBounds : public testing::TestWithParam<BoundsCase>
{
};

TEST_P(RotatedBounds, MatchesTurnedBox)
{
    // Worked case: 100 x 50 at 90 degrees turns about its centre 50, 25 into 50 x 100, that is
    // 25..75 by -25..75. Truncation leaves the left edge at 24.
    CRect r = GetParam().in;
    GetRotatedBounds(GetParam().angle, r);
    EXPECT_EQ(r, GetParam().out);
}

// The exact truncations matter: 0 is computed as 360 degrees, 90 leaves a rounding step below 25.
INSTANTIATE_TEST_SUITE_P(Table, RotatedBounds,
                         testing::Values(BoundsCase{0, {0, 0, 100, 50}, {0, 0, 100, 50}},
                                         BoundsCase{90, {0, 0, 100, 50}, {24, -25, 75, 75}},
                                         BoundsCase{45, {0, 0, 100, 50}, {-3, -28, 103, 78}},
                                         BoundsCase{-30, {0, 0, 100, 50}, {-5, -21, 105, 71}},
                                         BoundsCase{180, {0, 0, 100, 50}, {0, 0, 100, 50}},
                                         BoundsCase{-179, {10, 20, 110, 70}, {9, 19, 110, 70}},
                                         BoundsCase{30, {-5, -5, 5, 5}, {-6, -6, 6, 6}}),
                         [](const testing::TestParamInfo<BoundsCase>& info) {
                             // Test names may hold only letters, digits and underscores, so the
                             // minus sign is spelled out: -30 becomes AngleMinus30.
                             const int a = info.param.angle;
                             return (a < 0 ? "AngleMinus" : "Angle") + std::to_string(a < 0 ? -a : a);
                         });

// A case name, the rectangle before fitting, its angle, the box width to meet, the frame extras,
// and the rectangle expected after fitting.
struct FitCase
{
    const char* name;
    CRect r;
    int angle;
    int boxWidth;
    int extraWidth, extraHeight;
    CRect out;
};

class FitRotated : public testing::TestWithParam<FitCase>
{
};

TEST_P(FitRotated, FitsBoxWidth)
{
    const FitCase& c = GetParam();
    CRect r = c.r;
    // Only the box's width takes part, so its height is 1.
    FitRotatedSize(r, c.angle, CRect(0, 0, c.boxWidth, 1), c.extraWidth, c.extraHeight);
    EXPECT_EQ(r, c.out) << c.name;
}

INSTANTIATE_TEST_SUITE_P(
    Table, FitRotated,
    testing::Values(
        FitCase{"grow to the exact width", {0, 0, 200, 100}, 0, 300, 0, 0, {-50, -25, 250, 125}},
        FitCase{"shrink to the exact width", {0, 0, 200, 100}, 0, 120, 0, 0, {40, 20, 160, 80}},
        FitCase{"extras count in the width", {0, 0, 200, 100}, 0, 310, 10, 10, {-50, -25, 250, 125}},
        // A 1:4 portrait at 90 degrees: the first step overshoots; the step is halved instead.
        FitCase{"tall portrait grows at 90", {0, 0, 50, 200}, 90, 300, 0, 0, {-12, -50, 63, 250}},
        FitCase{"tall portrait shrinks at 90", {0, 0, 50, 200}, 90, 200, 0, 0, {0, 0, 50, 200}},
        FitCase{"tall portrait shrinks at -90", {0, 0, 50, 200}, -90, 100, 0, 0, {12, 50, 37, 150}},
        // A frame wider than the box: the photo stops at one column instead of turning around.
        FitCase{"shrunk below the extras", {0, 0, 200, 100}, 0, 50, 100, 100, {99, 50, 100, 50}},
        FitCase{"zero height is left alone", {0, 0, 200, 0}, 90, 300, 0, 0, {0, 0, 200, 0}},
        FitCase{"stored angle beyond the range", {0, 0, 200, 100}, 400, 300, 0, 0, {-38, -19, 239, 119}}),
    support::ByCaseName{});

// Independent of the search: the grown width is the last whose rotated width stays within the box,
// the shrunk one the last still reaching it.
TEST(FitRotatedSweep, EndsOnTheRightSideOfTheBox)
{
    // Degrees to radians, pi / 180.
    const double deg = 0.017453292519943295;
    for (int angle = -180; angle <= 180; angle += 15) {
        for (int boxWidth : {40, 150, 333, 900}) {
            const int ew = 46, eh = 30;
            CRect r(0, 0, 240, 160);
            FitRotatedSize(r, angle, CRect(0, 0, boxWidth, 10), ew, eh);
            // Folds the angle into 0..90, where the turned width is computed the same way: -30
            // gives 30, -150 gives 30 and 120 gives 60.
            int a = angle < -90 ? angle + 180 : angle < 0 ? -angle : angle <= 90 ? angle : 180 - angle;
            const double s = std::sin(a * deg), c = std::cos(a * deg);
            // The truncated turned width of a photo v wide and v / 1.5 tall, the 240 x 160 aspect,
            // with the extras 46 and 30 added to its sides.
            auto rot = [&](int v) {
                return static_cast<int>(c * (ew + v) + s * (eh + static_cast<int>(v / 1.5)));
            };
            const int w = r.Width();
            ASSERT_GE(w, 1) << angle << " " << boxWidth;
            // The fit keeps the 3:2 aspect through truncation.
            EXPECT_EQ(r.Height(), static_cast<int>(w / 1.5));
            const int start = static_cast<int>(c * (ew + 240) + s * (eh + 160));
            // When the unfitted turned width is under the box, the photo grows to the last width
            // whose turned width stays within the box. Otherwise it shrinks to the last width
            // still reaching the box, and it never goes below one column.
            if (start < boxWidth) {
                EXPECT_LE(rot(w), boxWidth) << angle << " " << boxWidth;
                EXPECT_GT(rot(w + 1), boxWidth) << angle << " " << boxWidth;
            } else if (w > 1) {
                EXPECT_GE(rot(w), boxWidth) << angle << " " << boxWidth;
                EXPECT_LT(rot(w - 1), boxWidth) << angle << " " << boxWidth;
            } else {
                EXPECT_GE(rot(1), boxWidth);
            }
        }
    }
}

} // namespace
