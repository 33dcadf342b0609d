#include <QTemporaryDir>

#include <gtest/gtest.h>

#include "collage/CollageItem.h"
#include "collage/FrameDefinition.h"
#include "collage/ItemPicture.h"
#include "collage/support/FrameFixtures.h"
#include "support/Files.h"
#include "support/Pixels.h"

namespace {

using support::PixelAt;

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

TEST(ItemPicture, BorderIsWhiteAndTurnedCornersAreTransparent)
{
    CollageItem item;
    const Magick::Image photo = support::SolidPicture(200, 100, support::Pixel{0, 0, 255, 255});
    const ItemPicture flat = BuildItemPicture(item, photo, QSize(200, 100), nullptr);
    EXPECT_EQ(PixelAt(flat.image, 2, 2), (support::Pixel{255, 255, 255, 255}));
    EXPECT_EQ(PixelAt(flat.image, 100, 55), (support::Pixel{0, 0, 255, 255}));

    item.rotation = 45;
    item.opacity = 128;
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
    EXPECT_EQ(static_cast<int>(framed.image.columns()), 200 + framed.extraWidth);
    EXPECT_EQ(static_cast<int>(framed.image.rows()), 100 + framed.extraHeight);
    // The white band is outermost; the frame's colour lies just inside it.
    EXPECT_EQ(PixelAt(framed.image, 2, 50), (support::Pixel{255, 255, 255, 255}));
    EXPECT_EQ(PixelAt(framed.image, 7, 50).r, 200);
    // A definition that was never read frames nothing.
    const FrameDefinition unread;
    EXPECT_EQ(BuildItemPicture(item, photo, QSize(200, 100), &unread).extraWidth, 10);
}

} // namespace
