/*
 * Tests MarginFilter, which pads a picture with a coloured margin on each side and can round the
 * corners to that colour with a radius. A new filter uses 10-pixel margins, radius 0 and opaque
 * black. The record is five 32-bit values (left, top, right, bottom, radius) followed by four
 * colour bytes. Apply refuses results that are too large with a Filter::Failure and leaves the
 * picture as it was.
 */
#include <array>
#include <utility>

#include <gtest/gtest.h>

#include <Magick++.h>

#include "batch/filters/MarginFilter.h"
#include "batch/support/FilterFixtures.h"
#include "support/ArchiveBytes.h"
#include "support/Pixels.h"

using namespace filterfixtures;
using namespace support;

namespace {

const Pixel kBlue{0, 0, 255, 255};
const Pixel kBlack{0, 0, 0, 255};
const Pixel kRed{255, 0, 0, 255};

} // namespace

TEST(MarginFilterTest, DefaultPadsWithBlackAndKeepsSquareCorners)
{
    MarginFilter f("Margin");
    Magick::Image image = SolidPicture(100, 80, "blue");
    f.Apply(image);
    // 100 + 10 + 10 = 120 wide and 80 + 10 + 10 = 100 high.
    ASSERT_EQ(image.columns(), 120u);
    ASSERT_EQ(image.rows(), 100u);
    // The picture's own corner pixels survive whole: radius 0 cuts nothing away.
    for (auto [x, y] :
         {std::pair{10, 10}, std::pair{109, 10}, std::pair{10, 89}, std::pair{109, 89}, std::pair{60, 50}})
        EXPECT_EQ(PixelAt(image, x, y), kBlue) << x << "," << y;
    for (auto [x, y] : {std::pair{0, 0}, std::pair{9, 9}, std::pair{110, 90}, std::pair{119, 99},
                        std::pair{60, 5}, std::pair{5, 50}})
        EXPECT_EQ(PixelAt(image, x, y), kBlack) << x << "," << y;
}

TEST(MarginFilterTest, RadiusCutsTheCornersToTheColour)
{
    MarginFilter f("Margin");
    // Zero margins isolate the radius, so the size stays 100 x 80.
    f.m_rectMargins = CRect(0, 0, 0, 0);
    f.m_nRadius = 20;
    f.m_color = Magick::Color("red");
    Magick::Image image = SolidPicture(100, 80, "blue");
    f.Apply(image);
    ASSERT_EQ(image.columns(), 100u);
    ASSERT_EQ(image.rows(), 80u);
    // Point (3, 3) is about 24 pixels from the arc centre at (20, 20), outside the 20-pixel
    // radius, while (12, 12) is about 11 pixels away and stays blue.
    for (auto [x, y] : {std::pair{0, 0}, std::pair{99, 0}, std::pair{0, 79}, std::pair{99, 79},
                        std::pair{3, 3}, std::pair{96, 76}})
        EXPECT_EQ(PixelAt(image, x, y), kRed) << x << "," << y;
    // Edge midpoints and points well inside the rounding stay the picture.
    for (auto [x, y] : {std::pair{50, 0}, std::pair{0, 40}, std::pair{99, 40}, std::pair{50, 79},
                        std::pair{12, 12}, std::pair{50, 40}})
        EXPECT_EQ(PixelAt(image, x, y), kBlue) << x << "," << y;
    EXPECT_EQ(PixelAt(image, 0, 0).a, 255) << "the result is opaque";
}

TEST(MarginFilterTest, UnevenMarginsPlaceThePicture)
{
    MarginFilter f("Margin");
    // CRect takes left, top, right, bottom: 30 + 5 + 11 = 46 by 20 + 7 + 13 = 40, with the picture
    // at columns 5 to 34 and rows 7 to 26.
    f.m_rectMargins = CRect(5, 7, 11, 13);
    f.m_color = Magick::Color("white");
    Magick::Image image = SolidPicture(30, 20, "blue");
    f.Apply(image);
    ASSERT_EQ(image.columns(), 46u);
    ASSERT_EQ(image.rows(), 40u);
    EXPECT_EQ(PixelAt(image, 5, 7), kBlue);
    EXPECT_EQ(PixelAt(image, 34, 26), kBlue);
    EXPECT_EQ(PixelAt(image, 4, 7), (Pixel{255, 255, 255, 255}));
    EXPECT_EQ(PixelAt(image, 35, 26), (Pixel{255, 255, 255, 255}));
    EXPECT_EQ(PixelAt(image, 34, 27), (Pixel{255, 255, 255, 255}));
}

TEST(MarginFilterTest, NegativeMarginShrinksTheCanvasAndATooSmallOneThrows)
{
    MarginFilter f("Margin");
    // A left margin of -10 removes 10 columns from the left: 30 - 10 = 20.
    f.m_rectMargins = CRect(-10, 0, 0, 0);
    Magick::Image image = SolidPicture(30, 20, "blue");
    f.Apply(image);
    EXPECT_EQ(image.columns(), 20u);
    EXPECT_EQ(image.rows(), 20u);
    EXPECT_EQ(PixelAt(image, 0, 0), kBlue);

    // The library refuses a canvas of negative size instead of allocating a wrapped-around one.
    f.m_rectMargins = CRect(-40, 0, 0, 0);
    Magick::Image small = SolidPicture(30, 20, "blue");
    EXPECT_THROW(f.Apply(small), Magick::Exception);
    EXPECT_EQ(small.columns(), 30u);
}

TEST(MarginFilterTest, RecordBytesAndColourWithItsOpacity)
{
    MarginFilter f("Margin");
    // A new filter: margins 10, radius 0, opaque black.
    EXPECT_EQ(StoreBytes(f), Int32s({10, 10, 10, 10, 0}) + Bytes({0, 0, 0, 0}));

    const QByteArray red = Int32s({1, 2, 3, 4, 25}) + Bytes({0, 255, 0, 0});
    // 1 means the trailing byte was left unread.
    EXPECT_EQ(LoadBytes(f, red + Bytes({9})), 1);
    EXPECT_EQ(f.m_rectMargins.left, 1);
    EXPECT_EQ(f.m_rectMargins.top, 2);
    EXPECT_EQ(f.m_rectMargins.right, 3);
    EXPECT_EQ(f.m_rectMargins.bottom, 4);
    EXPECT_EQ(f.m_nRadius, 25);
    EXPECT_EQ(StoreBytes(f), red);

    // With radius 0 the corner pixel is margin, so it shows the loaded colour.
    f.m_nRadius = 0;
    Magick::Image image = SolidPicture(10, 10, "blue");
    f.Apply(image);
    EXPECT_EQ(PixelAt(image, 0, 0), kRed);

    // A first colour byte of 128 reads back as an alpha of 128; the following bytes carry the
    // colour channels, green being 20.
    const QByteArray translucent = Int32s({0, 0, 0, 0, 0}) + Bytes({128, 10, 20, 30});
    LoadBytes(f, translucent);
    EXPECT_EQ(StoreBytes(f), translucent);
    const Magick::Color c = f.GetColor();
    EXPECT_EQ(ScaleQuantumToChar(c.alphaQuantum()), 128);
    EXPECT_EQ(ScaleQuantumToChar(c.greenQuantum()), 20);
}

TEST(MarginFilterTest, ResetKeepsTheRadius)
{
    MarginFilter f("Margin");
    f.m_rectMargins = CRect(1, 2, 3, 4);
    f.m_color = Magick::Color("red");
    f.m_nRadius = 30;
    f.m_bEnabled = true;
    // Margins and colour return to their defaults, while the radius and enabled flag stay.
    f.Reset();
    EXPECT_EQ(StoreBytes(f), Int32s({10, 10, 10, 10, 30}) + Bytes({0, 0, 0, 0}));
    EXPECT_TRUE(f.m_bEnabled);
}

TEST(MarginFilterTest, TooLargeAResultIsRefusedInTheProgramsWordsBeforeAnyPixelIsMade)
{
    struct Case
    {
        CRect margins;
        const char* text;
    };
    // On a 100 x 80 picture: over the pixel count, just over it, and one side
    // over the longest side a picture may have.
    const Case cases[] = {
        {CRect(16384, 16384, 16384, 16384),
         "The margin makes the picture too large: 32868 x 32848 pixels, more than a picture may have."},
        {CRect(16284, 0, 0, 16305),
         "The margin makes the picture too large: 16384 x 16385 pixels, more than a picture may have."},
        {CRect(70000, 0, 0, 0),
         "The margin makes the picture too large: 70100 x 80 pixels, more than a picture may have."},
    };
    // On 100 x 80: 100 + 2 * 16384 = 32868 by 80 + 2 * 16384 = 32848, then 16384 by 16385, just
    // one row over, then 70100 columns on one side.
    for (const Case& c : cases) {
        MarginFilter f("Margin");
        f.m_rectMargins = c.margins;
        Magick::Image image = SolidPicture(100, 80, "blue");
        try {
            f.Apply(image);
            ADD_FAILURE() << c.text << ": not refused";
        } catch (const Filter::Failure& e) {
            // The message gives the computed size, so a maintainer can check the arithmetic.
            EXPECT_STREQ(e.what(), c.text);
            // Every caller that catches the library's errors takes it.
            EXPECT_NE(dynamic_cast<const Magick::Exception*>(&e), nullptr);
            EXPECT_EQ(FilterFailureMessage(f, e).toStdString(), c.text);
        }
        // The refusal leaves the picture unchanged in size and pixels.
        EXPECT_EQ(image.columns(), 100u);
        EXPECT_EQ(PixelAt(image, 0, 0), kBlue);
    }
}
