/*
 * Checks what BuildItemPicture makes of a photo: the picture's size and the extra width and height
 * it reports with and without the white border, a turn, a frame definition or a full-size hint,
 * and the colour and alpha of chosen pixels. TwoTurnPicture builds a reference a second way,
 * turning the picture and a copy of its alpha as a separate mask. GroundPsnr compares two pictures
 * after laying both over grey. The turn cases require the same size as the reference and at least
 * 40 dB.
 */
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cmath>

#include "collage/CollageItem.h"
#include "collage/FrameDefinition.h"
#include "collage/ItemPicture.h"
#include "collage/support/FrameFixtures.h"
#include "support/Files.h"
#include "support/Pixels.h"
#include "common/ImageHelpers.h"
#include "common/StringHelpers.h"

namespace {

using support::PixelAt;

// One row of the size table: the item's turn and border flag, and the expected picture size and
// the extra reported for both width and height.
struct PictureCase
{
    const char* name;
    int rotation;
    bool border;
    int wantW, wantH, extra;
};

class ItemPictureTest : public testing::TestWithParam<PictureCase>
{
};

// A 2:1 photo in a 200 x 100 box: border, turn and the extra size it reports.
TEST_P(ItemPictureTest, SizeAndExtrasFollowBorderAndRotation)
{
    const PictureCase& c = GetParam();
    CollageItem item;
    item.rotation = c.rotation;
    item.whiteBorder = c.border;
    const Magick::Image photo = support::SolidPicture(400, 200, support::Pixel{0, 0, 255, 255});
    // No frame. The 400 x 200 photo fits the 200 x 100 box exactly, so any growth comes from the
    // border: 10 in total on each axis, with width and height swapped at 90 degrees.
    const ItemPicture pic = BuildItemPicture(item, photo, QSize(200, 100), nullptr);
    EXPECT_EQ(static_cast<int>(pic.image.columns()), c.wantW);
    EXPECT_EQ(static_cast<int>(pic.image.rows()), c.wantH);
    EXPECT_EQ(pic.extraWidth, c.extra);
    EXPECT_EQ(pic.extraHeight, c.extra);
}

INSTANTIATE_TEST_SUITE_P(Cases, ItemPictureTest,
                         testing::Values(PictureCase{"plain", 0, false, 200, 100, 0},
                                         PictureCase{"bordered", 0, true, 210, 110, 10},
                                         PictureCase{"bordered_turned_90", 90, true, 110, 210, 10}),
                         [](const auto& info) { return std::string(info.param.name); });

// The item keeps its default settings, and the white band shows at (2, 2). The photo starts 5
// pixels in, so (100, 55) is inside the blue.
TEST(ItemPicture, BorderIsWhiteAndTurnedCornersAreTransparent)
{
    CollageItem item;
    const Magick::Image photo = support::SolidPicture(200, 100, support::Pixel{0, 0, 255, 255});
    const ItemPicture flat = BuildItemPicture(item, photo, QSize(200, 100), nullptr);
    EXPECT_EQ(PixelAt(flat.image, 2, 2), (support::Pixel{255, 255, 255, 255}));
    EXPECT_EQ(PixelAt(flat.image, 100, 55), (support::Pixel{0, 0, 255, 255}));

    item.rotation = 45;
    item.opacity = 128;
    // At 45 degrees the top-left corner lies outside the turned rectangle and must be fully
    // transparent. The centre keeps the photo's blue, with alpha within 1 of the item's opacity
    // 128.
    const ItemPicture turned = BuildItemPicture(item, photo, QSize(200, 100), nullptr);
    EXPECT_EQ(PixelAt(turned.image, 0, 0).a, 0);
    const int cx = static_cast<int>(turned.image.columns()) / 2,
              cy = static_cast<int>(turned.image.rows()) / 2;
    const support::Pixel centre = PixelAt(turned.image, cx, cy);
    EXPECT_EQ(centre.b, 255);
    EXPECT_NEAR(centre.a, 128, 1);
}

TEST(ItemPicture, ReducedSourceGivesTheFullPhotosFittedSize)
{
    // 1000 x 331 into 300 x 300 gives 300 x 99; a copy reduced to
    // 500 x 166 would give 300 x 100 on its own.
    CollageItem item;
    // With the border off, both sizes are the fitted photo alone.
    item.whiteBorder = false;
    const Magick::Image reduced = support::SolidPicture(500, 166, support::Pixel{10, 20, 30, 255});
    const ItemPicture own = BuildItemPicture(item, reduced, QSize(300, 300), nullptr);
    const ItemPicture asFull = BuildItemPicture(item, reduced, QSize(300, 300), nullptr, QSize(1000, 331));
    EXPECT_EQ(own.image.rows(), 100u);
    EXPECT_EQ(asFull.image.columns(), 300u);
    EXPECT_EQ(asFull.image.rows(), 99u);
}

TEST(ItemPicture, FrameAddsItsSizeInsideTheBorder)
{
    QTemporaryDir dir;
    // The frame picture is a solid 36 x 36 red square. Its definition gives 12-pixel corners and
    // blanks on every side.
    fixture::WriteBif(dir.filePath("f.bif"), support::SolidPicture(36, 36, support::Pixel{200, 40, 40, 255}));
    support::WriteFile(dir.filePath("f.psi"), "title=Red\nframe_file=f.png\nframe_type=opaque\n"
                                              "frame_corner=12 12 12 12\nframe_blank=12 12 12 12\n");
    FrameDefinition def;
    ASSERT_TRUE(ReadFrameDefinition(def, dir.filePath("f.psi").toStdString()));
    CollageItem item;
    const Magick::Image photo = support::SolidPicture(200, 100, support::Pixel{0, 0, 255, 255});
    const ItemPicture unframed = BuildItemPicture(item, photo, QSize(200, 100), nullptr);
    const ItemPicture framed = BuildItemPicture(item, photo, QSize(200, 100), &def);
    EXPECT_GT(framed.extraWidth, unframed.extraWidth);
    // The framed picture is the photo plus exactly the reported extras, so those extras cover
    // frame and border together.
    EXPECT_EQ(static_cast<int>(framed.image.columns()), 200 + framed.extraWidth);
    EXPECT_EQ(static_cast<int>(framed.image.rows()), 100 + framed.extraHeight);
    // The white band is outermost; the frame's colour lies just inside it.
    EXPECT_EQ(PixelAt(framed.image, 2, 50), (support::Pixel{255, 255, 255, 255}));
    // The outer 5 pixels are the white band, so x = 7 is the first part of the frame and carries
    // its red.
    EXPECT_EQ(PixelAt(framed.image, 7, 50).r, 200);
    // A definition that was never read frames nothing.
    const FrameDefinition unread;
    // Only the white band's 10 remains, so an unread definition adds no frame size.
    EXPECT_EQ(BuildItemPicture(item, photo, QSize(200, 100), &unread).extraWidth, 10);
}

// The item picture as it was built with the opacity in a separate mask turned on its own: the
// reference the single-turn build must match.
Magick::Image TwoTurnPicture(const CollageItem& item, const Magick::Image& source, QSize box)
{
    Magick::Image img = source;
    // The box fit uses the source's own size. The "!" in the geometry forces that exact size,
    // without keeping the aspect.
    const QSize fitted = FitPictureSize(QSize(int(source.columns()), int(source.rows())), box);
    img.zoom(Magick::Geometry(FormatString("%dx%d!", fitted.width(), fitted.height())));
    if (item.whiteBorder) {
        // The band is 5 pixels on every side: the picture is laid at (5, 5) on a white canvas 10
        // larger on each axis.
        const int bw = int(img.columns()) + 10, bh = int(img.rows()) + 10;
        Magick::Image border(Magick::Geometry(FormatString("%dx%d!", bw, bh)), Magick::Color("white"));
        border.composite(img, 5, 5, Magick::OverCompositeOp);
        img = border;
    }
    // The mask is a copy reduced to its alpha. Its black background fills the corners that
    // rotate() uncovers, and CopyOpacity later turns them transparent.
    Magick::Image mask = img;
    mask.matte(true);
    mask.channel(Magick::MatteChannel);
    mask.negate(false);
    mask.backgroundColor(Magick::Color("black"));
    mask.rotate(item.rotation);
    // Compositing "In" onto an opaque white canvas of the same size keeps the picture's colours.
    // Its alpha is then taken from the mask instead.
    Magick::Image out(Magick::Geometry(FormatString("%dx%d!", int(img.columns()), int(img.rows()))),
                      Magick::Color("white"));
    out.composite(img, 0, 0, Magick::InCompositeOp);
    out.rotate(item.rotation);
    out.composite(mask, 0, 0, Magick::CopyOpacityCompositeOp);
    // Alpha is scaled by opacity / 255; for example, 128 gives about 0.502.
    ScaleImageOpacity(out, item.opacity / 255.0);
    return out;
}

// Peak signal to noise of two pictures laid over the same grey ground, in dB (8-bit).
double GroundPsnr(const Magick::Image& a, const Magick::Image& b)
{
    // Flattening onto mid-grey makes transparent pixels compare as grey, whatever colour they
    // store. The comparison therefore covers colour and coverage together.
    auto flat = [](const Magick::Image& picture) {
        Magick::Image ground(Magick::Geometry(picture.columns(), picture.rows()), Magick::Color("#808080"));
        ground.classType(Magick::DirectClass);
        ground.composite(picture, 0, 0, Magick::OverCompositeOp);
        return ground;
    };
    const Magick::Image fa = flat(a), fb = flat(b);
    double sum = 0;
    long n = 0;
    for (int y = 0; y < int(fa.rows()); ++y) {
        for (int x = 0; x < int(fa.columns()); ++x) {
            const support::Pixel p = PixelAt(fa, x, y), q = PixelAt(fb, x, y);
            // Only red, green and blue are summed, because after flattening the alpha carries no
            // more information.
            for (int d : {p.r - q.r, p.g - q.g, p.b - q.b}) {
                sum += d * d;
                ++n;
            }
        }
    }
    // std::max keeps an empty picture from dividing by zero.
    const double mse = sum / std::max(1L, n);
    // Identical pictures report 99 instead of infinity. As a worked number, an MSE of 6.5 gives
    // 10·log10(65025 / 6.5) ≈ 40 dB, the threshold used below.
    return mse == 0 ? 99.0 : 10 * std::log10(255.0 * 255.0 / mse);
}

// One turn case: its angle in degrees (negative turns the other way), the item's opacity 0–255,
// and the border flag.
struct TurnCase
{
    const char* name;
    int rotation;
    int opacity;
    bool border;
};

class ItemPictureTurnTest : public testing::TestWithParam<TurnCase>
{
};

// Turning picture and opacity together gives what turning them apart gave: size, the
// transparent corners and the blended edges.
TEST_P(ItemPictureTurnTest, OneTurnMatchesPictureAndMaskTurnedApart)
{
    const TurnCase& c = GetParam();
    CollageItem item;
    item.rotation = c.rotation;
    item.opacity = static_cast<unsigned char>(c.opacity);
    item.whiteBorder = c.border;
    Magick::Image photo = support::PhotoLike(320, 240);
    const QSize box(200, 150);
    const Magick::Image ours = BuildItemPicture(item, photo, box, nullptr).image;
    const Magick::Image reference = TwoTurnPicture(item, photo, box);
    ASSERT_EQ(ours.columns(), reference.columns());
    ASSERT_EQ(ours.rows(), reference.rows());
    EXPECT_GE(GroundPsnr(ours, reference), 40.0);
    // Corners outside the turned picture are fully transparent in both.
    if (c.rotation % 90 != 0) {
        EXPECT_EQ(PixelAt(ours, 0, 0).a, 0);
        EXPECT_EQ(PixelAt(reference, 0, 0).a, 0);
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, ItemPictureTurnTest,
                         testing::Values(TurnCase{"flat", 0, 255, true}, TurnCase{"turned", 30, 255, true},
                                         TurnCase{"turned_back_translucent", -17, 200, true},
                                         TurnCase{"borderless_upside_down", 180, 128, false},
                                         TurnCase{"borderless_steep", 77, 64, false}),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
