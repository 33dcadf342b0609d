/*
 * Tests the image helpers on files written on the fly: the plain and bif readers, header-only size
 * lookup, reduced reads, orientation handling, and pixel conversion to QImage and from raw BGRA.
 * Marked gives a 40 x 20 white picture with a red corner block, so the place the red lands shows
 * both that a read worked and how the picture was turned. Table cases carry a SCOPED_TRACE name,
 * so a failure names its row.
 */
#include "common/ImageHelpers.h"

#include <array>
#include <vector>

#include <QTemporaryDir>

#include <Magick++.h>

#include <gtest/gtest.h>

#include "support/Files.h"
#include "support/HostileFiles.h"
#include "support/Pixels.h"

using support::Pixel;
using support::PixelAt;

namespace {

// A 40 x 20 white picture with a pure red 8 x 8 block in its top-left corner.
Magick::Image Marked()
{
    Magick::Image image = support::SolidPicture(40, 20, "white");
    image.fillColor("red");
    image.strokeColor(Magick::Color());
    // The corners are inclusive, so 0 to 7 covers 8 x 8 pixels.
    image.draw(Magick::DrawableRectangle(0, 0, 7, 7));
    return image;
}

bool IsRed(const Pixel& p)
{
    // Loose limits leave room for the colour shifts of lossy JPEG.
    return p.r > 200 && p.g < 70 && p.b < 70;
}

class ImageHelpersTest : public ::testing::Test
{
protected:
    QTemporaryDir dir;
};

TEST_F(ImageHelpersTest, ReadersDecodeFilesAndReportFailures)
{
    Magick::Image source = Marked();
    const QByteArray png = support::Encode(source, "PNG");
    const QString pngPath = support::WriteIn(dir, "plain.png", png);
    // These four prefix bytes differ from the BIF1 of other files, and the bif reader still gets
    // past them to the PNG.
    const QString bifPath = support::WriteIn(dir, "back.bif", QByteArray("\x01\x02\x03\x04", 4) + png);
    // Only the four prefix bytes with no picture after them, which must fail.
    const QString shortBif = support::WriteIn(dir, "short.bif", QByteArray("abcd", 4));
    const QString garbage = support::WriteIn(dir, "garbage.png", QByteArray(500, 'x'));
    const QString empty = support::WriteIn(dir, "empty.png", QByteArray());
    const QString tga = support::WriteIn(dir, "targa.tga", support::Encode(source, "TGA"));
    const QString unicode = support::WriteIn(dir, QString::fromUtf8("фото Grüße 日本.png"), png);

    struct Case
    {
        const char* name;
        bool (*reader)(Magick::Image&, const QString&);
        QString path;
        bool ok;
    };
    const std::vector<Case> cases = {
        {"png", LoadImageFile, pngPath, true},
        {"bif skips its prefix", LoadBifImage, bifPath, true},
        {"bif read as a plain file", LoadImageFile, bifPath, false},
        {"bif of exactly four bytes", LoadBifImage, shortBif, false},
        {"missing file", LoadImageFile, dir.filePath("none.png"), false},
        {"undecodable bytes", LoadImageFile, garbage, false},
        {"empty file", LoadImageFile, empty, false},
        {"targa by its extension", LoadImageFile, tga, true},
        {"non-ASCII path", LoadImageFile, unicode, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Magick::Image image;
        // A wrong answer stops the test before the pixel checks, which would otherwise read an
        // empty image.
        ASSERT_EQ(c.reader(image, c.path), c.ok);
        if (c.ok) {
            EXPECT_EQ(image.columns(), 40u);
            EXPECT_EQ(image.rows(), 20u);
            // Red at 0,0 shows the block kept its corner, and green 255 at the far corner shows
            // white there, so a flipped read fails.
            EXPECT_TRUE(IsRed(PixelAt(image, 0, 0)));
            EXPECT_EQ(PixelAt(image, 39, 19).g, 255);
        }
    }
}

TEST_F(ImageHelpersTest, PictureFileSizeFromTheHeaderAlone)
{
    const QByteArray jpeg = support::Encode(Marked(), "JPEG");
    struct Case
    {
        const char* name;
        QString path;
        QSize size;
    };
    const Case cases[] = {
        {"jpeg", support::WriteIn(dir, "a.jpg", jpeg), QSize(40, 20)},
        {"png", support::WriteIn(dir, "a.png", support::Encode(Marked(), "PNG")), QSize(40, 20)},
        {"targa by its extension", support::WriteIn(dir, "a.tga", support::Encode(Marked(), "TGA")),
         QSize(40, 20)},
        {"not a picture", support::WriteIn(dir, "text.jpg", QByteArray("hello")), QSize()},
        {"missing", dir.filePath("none.jpg"), QSize()},
    };
    // A text file named .jpg and a missing file both give an empty QSize.
    for (const Case& c : cases)
        EXPECT_EQ(PictureFileSize(c.path), c.size) << c.name;
}

TEST_F(ImageHelpersTest, PictureThatDecodesWithOnlyAWarningIsKept)
{
    // A JPEG cut short decodes with only a warning ("premature end").
    Magick::Image noisy = support::SolidPicture(300, 300, "white");
    noisy.addNoise(Magick::GaussianNoise);
    QByteArray jpeg = support::Encode(noisy, "JPEG");
    jpeg.truncate(jpeg.size() / 2);
    const QString cut = support::WriteIn(dir, "cut.jpg", jpeg);
    Magick::Image image;
    // The warning alone must not fail the read, and the full 300 x 300 comes back.
    ASSERT_TRUE(LoadImageFile(image, cut));
    EXPECT_EQ(image.columns(), 300u);
    QSize full;
    // The reduced read also succeeds and still reports the full size through `full`.
    ASSERT_TRUE(LoadImageReduced(image, cut, 0, QSize(50, 50), &full));
    EXPECT_EQ(full, QSize(300, 300));
}

// Every reader at every hostile file: a clean answer at once, the limits
// holding (the bombs would take gigabytes), never blocking on a FIFO.
TEST_F(ImageHelpersTest, HostileFilesTable)
{
    const std::vector<support::HostileFile> files = support::MakeHostileFiles(dir.path());
    for (const support::HostileFile& f : files) {
        SCOPED_TRACE(f.name);
        // Every bif entry must fail both bif-aware readers whatever its decodes flag says; the
        // flag is checked only for the other files.
        const bool bif = f.path.endsWith(QLatin1String(".bif"));
        Magick::Image image;
        if (bif) {
            EXPECT_FALSE(LoadBifImage(image, f.path));
            EXPECT_FALSE(LoadImageReduced(image, f.path, 4, QSize(32, 32), nullptr));
            continue;
        }
        EXPECT_EQ(LoadImageFile(image, f.path), f.decodes);
        // Files marked as decoding hold a 64 x 48 picture.
        if (f.decodes) {
            EXPECT_EQ(image.columns(), 64u);
        }
        QSize full;
        Magick::Image reduced;
        EXPECT_EQ(LoadImageReduced(reduced, f.path, 0, QSize(16, 16), &full), f.decodes);
        if (f.decodes) {
            EXPECT_EQ(full, QSize(64, 48));
        }
    }
}

// Where the stored top-left corner shows after turning upright, per orientation.
struct OrientationCase
{
    int orientation;
    bool swapsSides;
    // right and bottom name the sides the red block must end on; swapsSides marks orientations 5
    // to 8, where upright width and height trade places.
    bool right;
    bool bottom;
};
// Ordered by orientation, so entry orientation - 1 belongs to that orientation.
constexpr std::array kOrientations = {
    OrientationCase{1, false, false, false}, OrientationCase{2, false, true, false},
    OrientationCase{3, false, true, true},   OrientationCase{4, false, false, true},
    OrientationCase{5, true, false, false},  OrientationCase{6, true, true, false},
    OrientationCase{7, true, true, true},    OrientationCase{8, true, false, true},
};

void ExpectUpright(const Magick::Image& image, const OrientationCase& c)
{
    // The upright size is 40 x 20, or 20 x 40 when the sides swap.
    const int w = c.swapsSides ? 20 : 40;
    const int h = c.swapsSides ? 40 : 20;
    ASSERT_EQ(int(image.columns()), w);
    ASSERT_EQ(int(image.rows()), h);
    // Samples one pixel in from the expected corner, inside the 8 x 8 block; orientation 6, for
    // instance, gives w 20, h 40 and the point 18, 1.
    const int x = c.right ? w - 2 : 1;
    const int y = c.bottom ? h - 2 : 1;
    EXPECT_TRUE(IsRed(PixelAt(image, x, y))) << "corner " << x << "," << y;
    // The point mirrored through the centre must not be red, so a picture turned the wrong way
    // fails even when its size is right.
    EXPECT_FALSE(IsRed(PixelAt(image, w - 1 - x, h - 1 - y)));
    // The stored orientation must be reset once applied, or the picture would be turned a second
    // time.
    EXPECT_EQ(image.orientation(), Magick::TopLeftOrientation);
}

TEST_F(ImageHelpersTest, TiffWithOrientationReadsUpright)
{
    for (const OrientationCase& c : kOrientations) {
        SCOPED_TRACE(c.orientation);
        Magick::Image source = Marked();
        // The orientation is stored in the TIFF itself, and the reader must apply it.
        source.orientation(Magick::OrientationType(c.orientation));
        const QString path =
            support::WriteIn(dir, QString("o%1.tif").arg(c.orientation), support::Encode(source, "TIFF"));
        Magick::Image image;
        ASSERT_TRUE(LoadImageFile(image, path));
        ExpectUpright(image, c);
    }
}

TEST_F(ImageHelpersTest, JpegWithExifOrientationReadsUpright)
{
    const QByteArray jpeg = support::Encode(Marked(), "JPEG");
    for (int orientation : {1, 3, 6, 8}) {
        SCOPED_TRACE(orientation);
        // The same JPEG with an EXIF orientation tag; the bif copy puts four bytes before it, so
        // the bif reader is checked for turning too.
        const QByteArray bytes = support::WithExifOrientation(jpeg, orientation);
        const QString path = support::WriteIn(dir, QString("o%1.jpg").arg(orientation), bytes);
        const QString bif =
            support::WriteIn(dir, QString("o%1.bif").arg(orientation), QByteArray(4, 'p') + bytes);
        Magick::Image image;
        ASSERT_TRUE(LoadImageFile(image, path));
        ExpectUpright(image, kOrientations[orientation - 1]);
        Magick::Image background;
        ASSERT_TRUE(LoadBifImage(background, bif));
        ExpectUpright(background, kOrientations[orientation - 1]);
    }
}

TEST_F(ImageHelpersTest, UprightPhotoIsNotTurnedAgainWhenWrittenOut)
{
    const QByteArray bytes = support::WithExifOrientation(support::Encode(Marked(), "JPEG"), 6);
    Magick::Image image;
    ASSERT_TRUE(LoadImageFile(image, support::WriteIn(dir, "six.jpg", bytes)));
    // Writing the upright picture and reading it back must give the same upright result, not a
    // second turn.
    const QString again = support::WriteIn(dir, "again.jpg", support::Encode(image, "JPEG"));
    Magick::Image reread;
    ASSERT_TRUE(LoadImageFile(reread, again));
    // Entry 5 is orientation 6: 20 x 40 with the red at the top right.
    ExpectUpright(reread, kOrientations[5]);
}

TEST_F(ImageHelpersTest, ReducedJpegReadKeepsAtLeastTheAskedSize)
{
    struct Case
    {
        int width, height, orientation;
        bool reduced;
    };
    const std::vector<Case> cases = {
        {1200, 900, 1, true},  // decoded reduced, not below 128 x 128
        {1200, 900, 6, true},  // full size reported upright
        {4000, 100, 1, false}, // one side below the size: not enlarged
        {200, 200, 1, false},  // no reduction of a half possible
        {40, 20, 1, false},    // never enlarged
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.width << "x" << c.height << " o" << c.orientation);
        const QByteArray jpeg = support::WithExifOrientation(
            support::Encode(support::SolidPicture(c.width, c.height, "blue"), "JPEG"), c.orientation);
        const QString path = support::WriteIn(dir, "r.jpg", jpeg);
        // Among these cases only orientation 6 turns the picture a quarter, swapping its sides.
        const bool swap = c.orientation == 6;
        const QSize upright = swap ? QSize(c.height, c.width) : QSize(c.width, c.height);

        Magick::Image image;
        QSize full;
        ASSERT_TRUE(LoadImageReduced(image, path, 0, QSize(128, 128), &full));
        EXPECT_EQ(full, upright);
        const QSize decoded(int(image.columns()), int(image.rows()));
        // A reduced decode is narrower than upright yet at least 128 on both sides, and keeps the
        // upright's landscape or portrait shape; for example 1200 x 900 at orientation 6 is
        // upright 900 x 1200 and must decode taller than wide. The other cases decode at exactly
        // the upright size.
        if (c.reduced) {
            EXPECT_LT(decoded.width(), upright.width());
            EXPECT_GE(decoded.width(), 128);
            EXPECT_GE(decoded.height(), 128);
            EXPECT_EQ(decoded.width() > decoded.height(), upright.width() > upright.height());
        } else {
            EXPECT_EQ(decoded, upright);
        }
    }
}

TEST(ImageToHBitmapTest, RawAndPremultipliedBytes)
{
    // Top row: translucent (red 200, green 100, blue 50, alpha 127), opaque
    // orange; bottom row: fully transparent, opaque blue.
    Magick::Image image = support::SolidPicture(2, 2, "white");
    image.matte(true);
    image.pixelColor(0, 0, support::ColorOf({200, 100, 50, 127}));
    image.pixelColor(1, 0, support::ColorOf({250, 120, 10, 255}));
    image.pixelColor(0, 1, support::ColorOf({90, 80, 70, 0}));
    image.pixelColor(1, 1, support::ColorOf({0, 0, 255, 255}));

    struct Case
    {
        bool premultiply;
        QImage::Format format;
        std::array<std::array<int, 4>, 4> bytes; // per pixel, row by row: B, G, R, 4th
    };
    // Raw, the fourth byte is 255 minus alpha, so 127 gives 128, 255 gives 0 and 0 gives 255.
    // Premultiplied, it is the alpha itself and each colour is scaled by alpha / 255 and rounded
    // down: 200 x 127 / 255 = 99.6 gives 99, and a fully transparent pixel becomes all zeros.
    const std::vector<Case> cases = {
        {false,
         QImage::Format_ARGB32,
         {{{50, 100, 200, 128}, {10, 120, 250, 0}, {70, 80, 90, 255}, {255, 0, 0, 0}}}},
        {true,
         QImage::Format_ARGB32_Premultiplied,
         {{{24, 49, 99, 127}, {10, 120, 250, 255}, {0, 0, 0, 0}, {255, 0, 0, 255}}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.premultiply);
        const QImage bitmap = ImageToHBitmap(image, c.premultiply);
        ASSERT_FALSE(bitmap.isNull());
        EXPECT_EQ(bitmap.format(), c.format);
        ASSERT_EQ(bitmap.size(), QSize(2, 2));
        for (int i = 0; i < 4; ++i) {
            // Each pixel takes 4 bytes; pixel i is at row i / 2, column i % 2.
            const uchar* px = bitmap.constScanLine(i / 2) + (i % 2) * 4;
            for (int k = 0; k < 4; ++k)
                EXPECT_EQ(px[k], c.bytes[i][k]) << "pixel " << i << " byte " << k;
        }
    }
}

TEST(ImageToHBitmapTest, EmptyImageGivesNullBitmap)
{
    EXPECT_TRUE(ImageToHBitmap(Magick::Image(), false).isNull());
}

TEST(ScaleImageOpacityTest, ScalesAlphaOnEightBitValues)
{
    struct Case
    {
        double factor;
        std::array<int, 3> before; // alphas
        std::array<int, 3> after;
    };
    // Alpha is scaled and rounded to the nearest value, with halves going up: 155 x 0.5 = 77.5
    // gives 78, and 255 x 0.5 = 127.5 gives 128.
    const std::vector<Case> cases = {
        {0.5, {255, 155, 0}, {128, 78, 0}},
        {1.0, {255, 155, 0}, {255, 155, 0}},
        {0.0, {255, 155, 0}, {0, 0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.factor);
        Magick::Image image = support::SolidPicture(3, 1, "black");
        image.matte(true);
        for (int x = 0; x < 3; ++x)
            image.pixelColor(x, 0, support::ColorOf({10, 20, 30, c.before[x]}));
        ScaleImageOpacity(image, c.factor);
        for (int x = 0; x < 3; ++x) {
            EXPECT_EQ(PixelAt(image, x, 0).a, c.after[x]) << x;
            EXPECT_EQ(PixelAt(image, x, 0).g, 20);
        }
    }
}

TEST(ScaleImageOpacityTest, TurnsMatteOnForOpaquePalettePicture)
{
    // A one-colour picture straight from its constructor: palette, no matte.
    Magick::Image image(Magick::Geometry(4, 3), Magick::Color("red"));
    // Matte is turned on, and every pixel's full alpha of 255 halves to 128.
    ScaleImageOpacity(image, 0.5);
    EXPECT_TRUE(image.matte());
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 4; ++x)
            EXPECT_EQ(PixelAt(image, x, y).a, 128);
}

TEST(CopyBgraToImageTest, CopiesRowsAndInvertsAlpha)
{
    Magick::Image image(Magick::Geometry(2, 2), Magick::Color("white"));
    image.matte(true);
    // Four pixels of B, G, R, A bytes, row by row, for the 2 x 2 image.
    const std::uint8_t bgra[] = {1, 2, 3, 255, 4, 5, 6, 0, 7, 8, 9, 128, 10, 11, 12, 255};
    CopyBgraToImage(bgra, image);
    EXPECT_EQ(image.columns(), 2u);
    EXPECT_TRUE(image.matte());
    // Each B, G, R triple comes back as R, G, B, with the fourth byte read back as the pixel's
    // alpha; for example 7, 8, 9, 128 gives 9, 8, 7, 128.
    const Pixel expected[] = {{3, 2, 1, 255}, {6, 5, 4, 0}, {9, 8, 7, 128}, {12, 11, 10, 255}};
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(PixelAt(image, i % 2, i / 2), expected[i]) << i;
}

} // namespace
