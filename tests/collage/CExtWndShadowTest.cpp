/*
 * Tests how a drop shadow around a rectangle is painted onto a 60 x 60 grey image: the gradient
 * (DIB) painter, the dotted pattern painter, which area sizes get painted at all, and the palette
 * held by a new shadow object. Every test paints with the settings from Shadow(), depth 5 and
 * brightness 50 to 100, onto Ground(). ExpectProbes then checks chosen pixels, and ChangedPixels
 * counts the pixels that differ from the ground.
 */
#include <QImage>
#include <QPainter>

#include <gtest/gtest.h>

#include "collage/CExtWndShadow.h"

namespace {

// Every probe value is measured against this grey of 190 on all three channels.
const QRgb kGround = qRgb(190, 190, 190);

struct Probe
{
    int x, y;
    int value; // every channel; 190 is the untouched ground
};

QImage Ground()
{
    QImage img(60, 60, QImage::Format_RGB32);
    img.fill(kGround);
    return img;
}

// Sets the members directly, with no other setup, before a test calls PaintDib or PaintPattern.
CExtWndShadow Shadow(const CRect& area)
{
    CExtWndShadow s;
    s.m_rcArea = area;
    s.m_nDepth = 5;
    s.m_nMinBrightness = 50;
    s.m_nMaxBrightness = 100;
    return s;
}

// Each channel is checked separately, so a failure names the pixel and the channel that is off.
void ExpectProbes(const QImage& img, std::initializer_list<Probe> probes)
{
    for (const Probe& p : probes) {
        const QRgb c = img.pixel(p.x, p.y);
        EXPECT_EQ(qRed(c), p.value) << "at " << p.x << "," << p.y;
        EXPECT_EQ(qGreen(c), p.value) << "at " << p.x << "," << p.y;
        EXPECT_EQ(qBlue(c), p.value) << "at " << p.x << "," << p.y;
    }
}

int ChangedPixels(const QImage& img)
{
    int n = 0;
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x)
            n += img.pixel(x, y) != kGround;
    return n;
}

// Area (10, 10)-(40, 40): strips of 50..90 % below and right of it, faded quarter discs at
// their ends, nothing inside, nothing left of 16 or above 15.
TEST(CExtWndShadow, DibDarkensStripsAndCorners)
{
    QImage img = Ground();
    CExtWndShadow s = Shadow(CRect(10, 10, 40, 40));
    {
        QPainter p(&img);
        ASSERT_TRUE(s.PaintDib(p));
    }
    // Going outward from the area, strip rows step from 50 to 90 percent of the ground: 190 x 0.5
    // = 95, x 0.6 = 114, x 0.7 = 133, x 0.8 = 152, x 0.9 = 171.
    ExpectProbes(img,
                 {{21, 39, 95},  {21, 40, 114}, {30, 41, 133}, {39, 42, 152}, {39, 43, 171}, {40, 20, 95},
                  {41, 25, 114}, {42, 30, 133}, {43, 38, 152}, {44, 38, 171}, {40, 39, 95},  {44, 43, 190},
                  {41, 40, 114}, {43, 41, 152}, {20, 39, 95},  {16, 39, 171}, {40, 19, 95},  {40, 15, 171},
                  {20, 20, 190}, {39, 38, 190}, {15, 43, 190}, {45, 30, 190}, {30, 44, 190}, {44, 14, 190}});
    for (int y = 0; y < 60; ++y) {
        for (int x = 0; x < 60; ++x) {
            if (x < 16 || y < 15) {
                EXPECT_EQ(img.pixel(x, y), kGround) << x << "," << y;
            }
        }
    }
    // PaintDib must leave m_pDibBits null once it returns.
    EXPECT_EQ(s.m_pDibBits, nullptr);
}

struct AreaCase
{
    const char* name;
    int width, height;
    // Whether PaintDib should report painting and change any pixel.
    bool drawn;
};

class ShadowArea : public testing::TestWithParam<AreaCase>
{
};

// Areas of 2S pixels in either direction are too small: no piece may land outside.
TEST_P(ShadowArea, SmallAreasDrawNothing)
{
    const AreaCase& c = GetParam();
    QImage img = Ground();
    CExtWndShadow s = Shadow(CRect(20, 20, 20 + c.width, 20 + c.height));
    // The painter is ended before pixels are counted, so all drawing has reached the image.
    QPainter p(&img);
    EXPECT_EQ(s.PaintDib(p), c.drawn);
    p.end();
    EXPECT_EQ(ChangedPixels(img) > 0, c.drawn);
}

// At depth 5, a side of 10 (2 x 5) draws nothing and 11 is the smallest that draws. The last
// argument names each instance after its case.
INSTANTIATE_TEST_SUITE_P(Cases, ShadowArea,
                         testing::Values(AreaCase{"narrow", 10, 30, false}, AreaCase{"short", 30, 10, false},
                                         AreaCase{"smallest", 11, 11, true}),
                         [](const auto& info) { return std::string(info.param.name); });

// The dotted shadow: below x 14..43, y 40..43 and right x 40..43, y 14..39, a quarter of the
// pixels in a fixed grid turn black.
TEST(CExtWndShadow, PatternDotsBelowAndRight)
{
    QImage img = Ground();
    CExtWndShadow s = Shadow(CRect(10, 10, 40, 40));
    {
        QPainter p(&img);
        ASSERT_TRUE(s.PaintPattern(p));
    }
    ExpectProbes(img, {{14, 40, 0},
                       {15, 40, 190},
                       {14, 41, 190},
                       {15, 42, 0},
                       {14, 42, 190},
                       {42, 40, 0},
                       {40, 16, 0},
                       {41, 18, 0},
                       {41, 17, 190},
                       {13, 40, 190},
                       {44, 40, 190},
                       {40, 13, 190},
                       {30, 30, 190},
                       {46, 44, 190},
                       {14, 44, 190}});
    int black = 0;
    for (int y = 0; y < 60; ++y)
        for (int x = 0; x < 60; ++x)
            black += img.pixel(x, y) == qRgb(0, 0, 0);
    // Every changed pixel is black; the pattern uses no other shade.
    EXPECT_EQ(black, ChangedPixels(img));
    // The bottom strip is 30 x 4 = 120 pixels and the right strip 4 x 26 = 104, so 224 in all, and
    // a quarter of that is 56.
    EXPECT_EQ(black, (30 * 4 + 4 * 26) / 4);
}

TEST(CExtWndShadow, PaletteHas252Colours)
{
    // A default-constructed shadow already holds the palette, without painting.
    const CExtWndShadow s;
    ASSERT_EQ(s.m_palette.size(), 252u);
    EXPECT_EQ(s.m_palette[0], qRgb(0, 0, 0));
    EXPECT_EQ(s.m_palette[251], qRgb(255, 255, 255));
    EXPECT_EQ(s.m_palette[36], qRgb(42, 0, 0));
}

} // namespace
