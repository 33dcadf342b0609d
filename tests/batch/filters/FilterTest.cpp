/*
 * Tests the filter factory and each built-in filter. CreateFilter maps an exact name to a new,
 * disabled filter of the matching class. StoreBytes and LoadBytes run a filter's settings through
 * archive bytes, and Load bounds out-of-range values. Reset returns settings to their defaults,
 * and Clone gives an independent copy. Each filter's Apply is then checked on Magick images by
 * reading chosen pixels back with PixelAt after building inputs with SolidPicture and SetPixelAt.
 */
#include <cmath>
#include <string>
#include <vector>

#include <QByteArray>

#include <gtest/gtest.h>

#include <Magick++.h>

#include "batch/filters/AutoContrastFilter.h"
#include "batch/filters/BrightnessFilter.h"
#include "batch/filters/Filter.h"
#include "batch/filters/GrayscaleFilter.h"
#include "batch/filters/ScaleFilter.h"
#include "batch/filters/SepiaFilter.h"
#include "batch/filters/SharpenFilter.h"
#include "batch/support/FilterFixtures.h"
#include "framework/CArchiveException.h"
#include "support/ArchiveBytes.h"
#include "support/Pixels.h"

using namespace filterfixtures;
using namespace support;

namespace {

// Every name CreateFilter accepts; the factory and clone tests loop over all eight.
const char* const kNames[] = {"Scale",   "Grayscale",  "Sepia", "AutoContrast",
                              "Sharpen", "Brightness", "Frame", "Margin"};

// A picture with detail, so that sharpening and resampling have something to change.
Magick::Image Gradient(int w, int h)
{
    Magick::Image image = SolidPicture(w, h, "black");
    // Red rises from 0 to 255 across the columns and green down the rows, while blue alternates 0
    // and 200 in 3 x 3 blocks. For w = 100, x = 99 gives red 255. Both sides must be at least 2,
    // because w - 1 and h - 1 are divisors.
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            SetPixelAt(image, x, y, {(x * 255) / (w - 1), (y * 255) / (h - 1), ((x / 3 + y / 3) % 2) * 200});
    return image;
}

template <typename T> T* As(const std::unique_ptr<Filter>& f)
{
    // EXPECT_NE is non-fatal, so a wrong type records a failure and the null pointer is still
    // returned to the caller.
    auto* p = dynamic_cast<T*>(f.get());
    EXPECT_NE(p, nullptr);
    return p;
}

} // namespace

TEST(CreateFilterTest, EachNameMakesADisabledFilterOfThatName)
{
    // SCOPED_TRACE tags any failure inside the loop with the name being checked.
    for (const char* name : kNames) {
        SCOPED_TRACE(name);
        std::unique_ptr<Filter> f = CreateFilter(name);
        ASSERT_NE(f, nullptr);
        EXPECT_EQ(f->m_strName, name);
        EXPECT_FALSE(f->m_bEnabled);
    }
    // The name alone does not prove the class, so two names are also checked against their
    // concrete types.
    EXPECT_NE(dynamic_cast<ScaleFilter*>(CreateFilter("Scale").get()), nullptr);
    EXPECT_NE(dynamic_cast<BrightnessFilter*>(CreateFilter("Brightness").get()), nullptr);
}

TEST(CreateFilterTest, OtherNamesGiveNull)
{
    // Each entry differs from a valid name only by case, surrounding spaces, a missing or extra
    // letter, or a trailing NUL (the length 6 keeps the NUL in the string), so matching must be
    // exact over the whole string.
    const std::string names[] = {"scale", "SCALE", "Scale ",  " Scale",
                                 "",      "Sharp", "Margins", std::string("Scale\0", 6)};
    for (const std::string& name : names) {
        SCOPED_TRACE(name);
        EXPECT_EQ(CreateFilter(name), nullptr);
    }
}

TEST(FilterRecordTest, StoreWritesTheOwnFieldsOnly)
{
    auto scale = CreateFilter("Scale");
    // As is called again for each field; each call repeats the type check.
    As<ScaleFilter>(scale)->m_nInterpolation = 1;
    As<ScaleFilter>(scale)->m_nPercent = 0;
    As<ScaleFilter>(scale)->m_nWidth = 640;
    As<ScaleFilter>(scale)->m_nHeight = 480;
    scale->m_bEnabled = true;
    // The record holds four 32-bit little-endian fields: interpolation, percent, width, height.
    // m_bEnabled is set but does not appear in the bytes.
    EXPECT_EQ(StoreBytes(*scale), Bytes({1, 0, 0, 0, 0, 0, 0, 0, 0x80, 2, 0, 0, 0xE0, 1, 0, 0}));

    // A new filter's record holds its defaults.
    EXPECT_EQ(StoreBytes(*CreateFilter("Scale")), Int32s({2, 100, 0, 0}));
    // Grayscale and Sepia have no settings, so their record is empty.
    EXPECT_EQ(StoreBytes(*CreateFilter("Grayscale")), QByteArray());
    EXPECT_EQ(StoreBytes(*CreateFilter("Sepia")), QByteArray());

    auto brightness = CreateFilter("Brightness");
    As<BrightnessFilter>(brightness)->m_nLevel = -7;
    // -7 is written as its 32-bit two's-complement form, low byte first.
    EXPECT_EQ(StoreBytes(*brightness), Bytes({0xF9, 0xFF, 0xFF, 0xFF}));
}

namespace {

// The filters whose record is one 32-bit setting.
struct OneSettingCase
{
    const char* name;
    int defaultValue;
    int inRange; // a value the page offers, other than the default
    // The accessor returns a reference, so the test can read the setting and compare it through
    // the base Filter without knowing the class.
    int& (*setting)(Filter&);
};

// static_cast is valid only because CreateFilter(name) returns the matching class, which the
// factory test checks.
const OneSettingCase kOneSetting[] = {
    {"AutoContrast", 0, 1, [](Filter& f) -> int& { return static_cast<AutoContrastFilter&>(f).m_nLevel; }},
    {"Sharpen", 1, 5, [](Filter& f) -> int& { return static_cast<SharpenFilter&>(f).m_nRadius; }},
    {"Brightness", 0, -7, [](Filter& f) -> int& { return static_cast<BrightnessFilter&>(f).m_nLevel; }},
};

} // namespace

TEST(FilterRecordTest, OneSettingFiltersStoreLoadAndResetIt)
{
    // One byte placed after the record. LoadBytes returning 1 shows that this byte was left unread
    // and that Load stopped at the end of its record.
    const QByteArray tail = Bytes({0x55});
    for (const OneSettingCase& c : kOneSetting) {
        SCOPED_TRACE(c.name);
        auto f = CreateFilter(c.name);
        ASSERT_NE(f, nullptr);
        EXPECT_EQ(c.setting(*f), c.defaultValue);
        EXPECT_EQ(StoreBytes(*f), Int32s({c.defaultValue}));
        // Load reads exactly the record (values beyond the page's range are
        // bounded: see below).
        EXPECT_EQ(LoadBytes(*f, Int32s({c.inRange}) + tail), 1);
        EXPECT_EQ(c.setting(*f), c.inRange);
        EXPECT_EQ(StoreBytes(*f), Int32s({c.inRange}));
        // Reset must bring back the default value that the filter held on creation.
        f->Reset();
        EXPECT_EQ(c.setting(*f), c.defaultValue);
    }
}

TEST(FilterRecordTest, LoadReadsExactlyTheRecordAndBoundsItsValues)
{
    const QByteArray tail = Bytes({0x55});

    auto scale = CreateFilter("Scale");
    // A negative percent is stored unchanged; the lower bound applies only to width and height.
    EXPECT_EQ(LoadBytes(*scale, Int32s({0, -3, 800, 600}) + tail), 1);
    EXPECT_EQ(As<ScaleFilter>(scale)->m_nInterpolation, 0);
    EXPECT_EQ(As<ScaleFilter>(scale)->m_nPercent, -3); // any value below 1 selects the custom size
    EXPECT_EQ(As<ScaleFilter>(scale)->m_nWidth, 800);
    EXPECT_EQ(As<ScaleFilter>(scale)->m_nHeight, 600);
    // Sizes that would take gigabytes are bounded.
    EXPECT_EQ(LoadBytes(*scale, Int32s({1, 100000, 20000, -5}) + tail), 1);
    EXPECT_EQ(As<ScaleFilter>(scale)->m_nPercent, 1000);
    EXPECT_EQ(As<ScaleFilter>(scale)->m_nWidth, 16384);
    EXPECT_EQ(As<ScaleFilter>(scale)->m_nHeight, 0);

    // Levels are bounded to what the pages offer.
    struct Case
    {
        const char* filter;
        qint32 stored;
        int loaded;
    };
    // The bounds shown are AutoContrast 0 to 1, Sharpen 1 to 13 and Brightness -10 to 10.
    // INT32_MIN checks that the lower bound holds at the extreme of the type.
    const Case cases[] = {
        {"AutoContrast", 1, 1}, {"AutoContrast", 7, 1},   {"Sharpen", 4, 4},
        {"Sharpen", 20, 13},    {"Sharpen", 1000000, 13}, {"Sharpen", -2, 1},
        {"Brightness", -7, -7}, {"Brightness", 15, 10},   {"Brightness", INT32_MIN, -10},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.filter) + " " + std::to_string(c.stored));
        auto f = CreateFilter(c.filter);
        EXPECT_EQ(LoadBytes(*f, Int32s({c.stored}) + tail), 1);
        int loaded = 0;
        // The case table names filters by string, so the setting is found by testing the dynamic
        // type.
        if (auto* a = dynamic_cast<AutoContrastFilter*>(f.get()))
            loaded = a->m_nLevel;
        else if (auto* sh = dynamic_cast<SharpenFilter*>(f.get()))
            loaded = sh->m_nRadius;
        else if (auto* br = dynamic_cast<BrightnessFilter*>(f.get()))
            loaded = br->m_nLevel;
        EXPECT_EQ(loaded, c.loaded);
    }

    // Filters without settings read nothing, so the single tail byte stays unread.
    for (const char* name : {"Grayscale", "Sepia"}) {
        auto f = CreateFilter(name);
        EXPECT_EQ(LoadBytes(*f, tail), 1) << name;
    }
}

TEST(FilterRecordTest, ShortRecordThrowsEndOfFile)
{
    // Three bytes are fewer than one 32-bit field, so each filter that has a setting must fail
    // while reading it. Grayscale and Sepia read nothing and are left out.
    for (const char* name : {"Scale", "AutoContrast", "Sharpen", "Brightness"}) {
        SCOPED_TRACE(name);
        auto f = CreateFilter(name);
        // If Load returns normally, ADD_FAILURE marks the test. Any other exception type escapes
        // the catch and also fails the test.
        try {
            LoadBytes(*f, Bytes({1, 0, 0}));
            ADD_FAILURE() << "no exception";
        } catch (const CArchiveException& e) {
            EXPECT_EQ(e.m_cause, CArchiveException::endOfFile);
        }
    }
}

TEST(FilterResetTest, BackToDefaultsButScaleKeepsItsCustomSize)
{
    auto scale = CreateFilter("Scale");
    auto* s = As<ScaleFilter>(scale);
    s->m_nInterpolation = 0;
    s->m_nPercent = 0;
    s->m_nWidth = 640;
    s->m_nHeight = 480;
    scale->m_bEnabled = true;
    // Reset restores interpolation 2 and percent 100 but leaves width, height and the enabled flag
    // as they were.
    scale->Reset();
    EXPECT_EQ(s->m_nInterpolation, 2);
    EXPECT_EQ(s->m_nPercent, 100);
    EXPECT_EQ(s->m_nWidth, 640);
    EXPECT_EQ(s->m_nHeight, 480);
    EXPECT_TRUE(scale->m_bEnabled) << "the document clears the flag, not Reset";
}

TEST(FilterCloneTest, CopyHasTheSameStateAndIsIndependent)
{
    for (const char* name : kNames) {
        SCOPED_TRACE(name);
        auto original = CreateFilter(name);
        // Non-default state is set first, so that matching records show the state was copied and
        // not merely defaulted.
        original->m_bEnabled = true;
        if (auto* s = dynamic_cast<ScaleFilter*>(original.get())) {
            s->m_nPercent = 0;
            s->m_nWidth = 33;
        }
        if (auto* b = dynamic_cast<BrightnessFilter*>(original.get()))
            b->m_nLevel = 4;

        std::unique_ptr<Filter> copy = original->Clone();
        ASSERT_NE(copy, nullptr);
        const Filter& copied = *copy;
        const Filter& source = *original;
        // typeid on references compares dynamic types, so Clone must return the derived class.
        EXPECT_EQ(typeid(copied), typeid(source));
        EXPECT_EQ(copy->m_strName, name);
        EXPECT_TRUE(copy->m_bEnabled);
        EXPECT_EQ(StoreBytes(*copy), StoreBytes(*original));

        // Changing the original after the copy is made must not reach the copy.
        original->m_bEnabled = false;
        original->Reset();
        EXPECT_TRUE(copy->m_bEnabled);
    }
}

TEST(ScaleFilterTest, PercentOrExactCustomSize)
{
    struct Case
    {
        int percent, width, height;
        size_t columns, rows;
    };
    // The source is 100 x 80. Percent 50 gives 50 x 40 and 200 gives 200 x 160, while percent 0 or
    // below uses width and height exactly.
    const Case cases[] = {
        {100, 0, 0, 100, 80},    // a new filter keeps the size
        {50, 0, 0, 50, 40},      // percent scales both sides
        {200, 7, 7, 200, 160},   // the custom size plays no part while percent is set
        {0, 640, 480, 640, 480}, // exact size, aspect ratio ignored
        {-5, 30, 90, 30, 90},    // any percent below 1 selects the custom size
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.percent);
        // Built directly rather than through CreateFilter; the name is only passed to the
        // constructor.
        ScaleFilter f("Scale");
        f.m_nPercent = c.percent;
        f.m_nWidth = c.width;
        f.m_nHeight = c.height;
        Magick::Image image = Gradient(100, 80);
        f.Apply(image);
        EXPECT_EQ(image.columns(), c.columns);
        EXPECT_EQ(image.rows(), c.rows);
    }
}

TEST(ScaleFilterTest, InterpolationPicksTheResamplingFilter)
{
    struct Case
    {
        int interpolation;
        Magick::FilterTypes expected;
    };
    // Codes 0 to 3 select point, triangle, Catrom and Lanczos. Code -1 has no mapping, so the
    // image keeps the filter type it already had.
    const Case cases[] = {{0, Magick::PointFilter},
                          {1, Magick::TriangleFilter},
                          {2, Magick::CatromFilter},
                          {3, Magick::LanczosFilter},
                          {-1, Magick::LanczosFilter}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.interpolation);
        ScaleFilter f("Scale");
        f.m_nInterpolation = c.interpolation;
        f.m_nPercent = 50;
        Magick::Image image = Gradient(40, 40);
        image.filterType(Magick::LanczosFilter); // what an unknown code must leave alone
        f.Apply(image);
        EXPECT_EQ(image.filterType(), c.expected);
    }

    // Nearest neighbour repeats each source pixel three times each way;
    // bicubic blends the checker's sharp steps into values between them.
    ScaleFilter nearest("Scale"), bicubic("Scale");
    nearest.m_nInterpolation = 0;
    // 300 % of 30 gives 90 columns, so each source pixel maps to a 3 x 3 block.
    nearest.m_nPercent = bicubic.m_nPercent = 300;
    const Magick::Image source = Gradient(30, 30);
    Magick::Image a = source, b = source;
    nearest.Apply(a);
    bicubic.Apply(b);
    ASSERT_EQ(a.columns(), 90u);
    ASSERT_EQ(b.columns(), 90u);
    int blended = 0;
    for (int y = 0; y < 30; ++y)
        for (int x = 0; x < 30; ++x) {
            // The centre of each 3 x 3 block, at 3x + 1, must equal the source pixel exactly under
            // point sampling.
            EXPECT_EQ(PixelAt(a, 3 * x + 1, 3 * y + 1), PixelAt(source, x, y)) << x << "," << y;
            // Blue in the source is only 0 or 200. Values strictly between 10 and 190 can come
            // only from blending, and more than 100 of the 900 samples must show it.
            const int blue = PixelAt(b, 3 * x, 3 * y).b;
            blended += blue > 10 && blue < 190;
        }
    EXPECT_GT(blended, 100);
}

TEST(GrayscaleFilterTest, MakesEveryPixelGray)
{
    Magick::Image image = Gradient(20, 20);
    GrayscaleFilter("Grayscale").Apply(image);
    // The top-right pixel is full red and the bottom-left full green, two different colours that
    // must both come out gray.
    for (auto [x, y] : {std::pair{19, 0}, std::pair{0, 19}, std::pair{10, 7}}) {
        const auto p = PixelAt(image, x, y);
        EXPECT_EQ(p.r, p.g);
        EXPECT_EQ(p.g, p.b);
    }
    EXPECT_NE(PixelAt(image, 19, 0).r, PixelAt(image, 0, 19).r) << "tones must stay apart";
}

TEST(SepiaFilterTest, BrightensDesaturatesAndTintsBrown)
{
    // Gray 100 is lifted to about 115 by the 115 % brightness, then red, green and blue
    // keep 93 %, 79 % and 50 % of it. A red pixel of the same lightness gives the same tone.
    Magick::Image image = SolidPicture(2, 1, "black");
    SetPixelAt(image, 0, 0, {100, 100, 100});
    SetPixelAt(image, 1, 0, {200, 0, 0});
    SepiaFilter("Sepia").Apply(image);
    // Both pixels must reach the same tone. The tolerance of 2 allows for rounding through the
    // brightness and tint steps.
    for (int x : {0, 1}) {
        SCOPED_TRACE(x);
        const auto p = PixelAt(image, x, 0);
        EXPECT_NEAR(p.r, 115 * 0.93, 2);
        EXPECT_NEAR(p.g, 115 * 0.79, 2);
        EXPECT_NEAR(p.b, 115 * 0.50, 2);
    }
}

TEST(AutoContrastFilterTest, StretchesTheRangeWhateverTheLevel)
{
    // Image signatures compare the whole result for both levels.
    std::string signatures[2];
    for (int level : {0, 1}) {
        // The 51 columns ramp from gray 100 to 150, which is a narrow range for the filter to
        // stretch towards 0 and 255.
        Magick::Image image = SolidPicture(51, 4, "black");
        for (int x = 0; x <= 50; ++x)
            for (int y = 0; y < 4; ++y)
                SetPixelAt(image, x, y, {100 + x, 100 + x, 100 + x});
        AutoContrastFilter f("AutoContrast");
        f.m_nLevel = level;
        f.Apply(image);
        EXPECT_LE(PixelAt(image, 0, 0).r, 5);
        EXPECT_GE(PixelAt(image, 50, 0).r, 250);
        signatures[level] = image.signature();
    }
    // Equal signatures show that the level has no effect on the output.
    EXPECT_EQ(signatures[0], signatures[1]);
}

// Two flat grey halves, `dark` left of column 20 and `light` from it on.
Magick::Image Edge(int dark, int light)
{
    // 40 x 4 pixels, with the step between columns 19 and 20.
    Magick::Image image = SolidPicture(40, 4, "black");
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 40; ++x) {
            const int v = x < 20 ? dark : light;
            SetPixelAt(image, x, y, {v, v, v});
        }
    return image;
}

TEST(SharpenFilterTest, OvershootsEdgesOverAWidthGrowingWithTheRadiusAndSparesFaintOnes)
{
    int reach[2] = {0, 0}; // how far from the edge the dark side is darkened
    for (int i = 0; i < 2; ++i) {
        // Radius 1 and radius 9 are compared.
        const int radius = i == 0 ? 1 : 9;
        SCOPED_TRACE(radius);
        SharpenFilter f("Sharpen");
        f.m_nRadius = radius;
        Magick::Image image = Edge(80, 170);
        f.Apply(image);
        // Unsharp masking darkens the dark side and lightens the light side beside the step by
        // more than 10, while pixels far from the step stay exactly flat.
        EXPECT_LT(PixelAt(image, 19, 1).r, 80 - 10) << "dark side next to the edge";
        EXPECT_GT(PixelAt(image, 20, 1).r, 170 + 10) << "light side next to the edge";
        EXPECT_EQ(PixelAt(image, 0, 1).r, 80) << "flat far from the edge";
        EXPECT_EQ(PixelAt(image, 39, 1).r, 170);
        // Counts the consecutive pixels below 80, going left from column 19, stopping at 19
        // pixels.
        while (reach[i] < 19 && PixelAt(image, 19 - reach[i], 1).r < 80)
            ++reach[i];
    }
    // The darkened band at radius 9 must be more than 2 pixels wider than at radius 1.
    EXPECT_GT(reach[1], reach[0] + 2);

    // An edge below the mask's threshold (5 % of the range) is left as it is.
    SharpenFilter faint("Sharpen");
    faint.m_nRadius = 4;
    // A step of 8 out of 255 is about 3 %, below the 5 % threshold, so no pixel changes.
    Magick::Image image = Edge(100, 108);
    faint.Apply(image);
    EXPECT_EQ(PixelAt(image, 19, 1).r, 100);
    EXPECT_EQ(PixelAt(image, 20, 1).r, 108);
}

TEST(BrightnessFilterTest, GammaFromTheLevel)
{
    struct Case
    {
        int level;
        double gamma;
    };
    // 15 and -15 come only from a file and follow the same formulas.
    const Case cases[] = {{-10, 0.5}, {-5, 0.75}, {-1, 0.95}, {0, 1.0},   {1, 1.1},
                          {5, 1.5},   {10, 2.0},  {15, 2.5},  {-15, 0.25}};
    // The gamma is 1 + level / 10 above zero and 1 + level / 20 below it. So 10 gives 2.0, -10
    // gives 0.5 and -15 gives 0.25.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.level);
        BrightnessFilter f("Brightness");
        f.m_nLevel = c.level;
        Magick::Image image = SolidPicture(3, 1, "black");
        const int inputs[] = {40, 128, 220};
        for (int x = 0; x < 3; ++x)
            SetPixelAt(image, x, 0, {inputs[x], inputs[x], inputs[x]});
        f.Apply(image);
        for (int x = 0; x < 3; ++x) {
            // Output is 255 * (in / 255)^(1 / gamma), so a gamma above 1 brightens. For example,
            // 128 at gamma 2.0 gives about 181.
            const double expected = 255.0 * std::pow(inputs[x] / 255.0, 1.0 / c.gamma);
            EXPECT_NEAR(PixelAt(image, x, 0).g, expected, 1.0) << "input " << inputs[x];
        }
    }
}
