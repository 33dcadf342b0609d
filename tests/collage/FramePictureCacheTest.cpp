#include <memory>

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include "collage/CollageItem.h"
#include "collage/FrameDefinition.h"
#include "collage/FramePictureCache.h"
#include "collage/ItemPicture.h"
#include "collage/support/FrameFixtures.h"
#include "support/Files.h"
#include "support/Pixels.h"

namespace {

// A definition of `type` over a frame picture `side` pixels square.
FrameDefinition WriteFrame(const QTemporaryDir& dir, const char* type, int side)
{
    fixture::WriteBif(dir.filePath("big.bif"),
                      support::SolidPicture(side, side, support::Pixel{150, 90, 30, 255}));
    support::WriteFile(dir.filePath("big.psi"), QByteArray("title=Big\nframe_file=big.png\nframe_type=") +
                                                    type +
                                                    "\nframe_corner=12 12 12 12\nframe_blank=12 12 12 12\n");
    FrameDefinition def;
    EXPECT_TRUE(ReadFrameDefinition(def, dir.filePath("big.psi").toStdString()));
    return def;
}

QSize SizeOf(const FramePictureCache::Picture& p)
{
    return p ? QSize(static_cast<int>(p->columns()), static_cast<int>(p->rows())) : QSize();
}

// A frame picture far larger than the frame is held at the frame's size: stretched ones
// exactly, pieces and tiles shrunk into it with their proportions.
TEST(FramePictureCache, LargePictureIsHeldAtTheDrawnSize)
{
    QTemporaryDir dir;
    const FrameDefinition stretched = WriteFrame(dir, "transparent_resize", 1600);
    EXPECT_EQ(stretched.imageWidth, 1600); // from the header
    const FramePictureCache::Picture exact = FramePictureCache::Get(stretched, QSize(224, 174));
    EXPECT_EQ(SizeOf(exact), QSize(224, 174));
    // One copy per picture and size while it is held.
    EXPECT_EQ(FramePictureCache::Get(stretched, QSize(224, 174)), exact);

    FrameDefinition pieces = stretched;
    pieces.type = FRAME_TYPE_OPAQUE;
    EXPECT_EQ(SizeOf(FramePictureCache::Get(pieces, QSize(224, 174))), QSize(174, 174));
}

TEST(FramePictureCache, SmallPictureIsUsedWholeAndReleasedWithItsLastHolder)
{
    QTemporaryDir dir;
    const FrameDefinition def = WriteFrame(dir, "opaque", 300);
    FramePictureCache::Picture picture = FramePictureCache::Get(def, QSize(224, 174));
    EXPECT_EQ(SizeOf(picture), QSize(300, 300));
    const std::weak_ptr<const Magick::Image> watch = picture;
    picture.reset();
    EXPECT_TRUE(watch.expired());
}

// The item picture keeps the frame picture it was drawn from, at the frame's size.
TEST(FramePictureCache, ItemPictureHoldsItsFrameAtTheFramesSize)
{
    QTemporaryDir dir;
    const FrameDefinition def = WriteFrame(dir, "transparent_resize", 1600);
    CollageItem item;
    const Magick::Image photo = support::SolidPicture(200, 150, support::Pixel{0, 0, 255, 255});
    const ItemPicture built = BuildItemPicture(item, photo, QSize(200, 150), &def);
    EXPECT_EQ(SizeOf(built.framePicture), QSize(224, 174));
    EXPECT_EQ(built.extraWidth, 24 + 10);
    // The frame was drawn: its colour just inside the white band.
    EXPECT_EQ(support::PixelAt(built.image, 7, 80).r, 150);
}

// A frame picture whose header promises a huge picture but whose data is damaged: the
// definition reads without its size, and the photo stays unframed.
TEST(FramePictureCache, DamagedPictureLeavesThePhotoUnframed)
{
    QTemporaryDir dir;
    WriteFrame(dir, "transparent", 64);
    QFile bif(dir.filePath("big.bif"));
    ASSERT_TRUE(bif.open(QIODevice::ReadWrite));
    QByteArray bytes = bif.readAll();
    // IHDR's width and height (after the prefix, the signature, the length and the tag):
    // 16384 x 16384, its checksum left wrong.
    const QByteArray huge("\x00\x00\x40\x00\x00\x00\x40\x00", 8);
    bytes.replace(4 + 16, 8, huge);
    bif.seek(0);
    bif.write(bytes);
    bif.close();
    FrameDefinition def;
    ASSERT_TRUE(ReadFrameDefinition(def, dir.filePath("big.psi").toStdString()));
    EXPECT_EQ(def.imageWidth, 0);
    EXPECT_FALSE(FramePictureCache::Get(def, QSize(224, 174)));

    CollageItem item;
    const Magick::Image photo = support::SolidPicture(200, 150, support::Pixel{0, 0, 255, 255});
    const ItemPicture built = BuildItemPicture(item, photo, QSize(200, 150), &def);
    EXPECT_FALSE(built.framePicture);
    EXPECT_EQ(built.extraWidth, 10);
}

} // namespace
