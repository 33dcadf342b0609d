#include <memory>
#include <vector>

#include <QFile>
#include <QTemporaryDir>

#include <Magick++.h>

#include <gtest/gtest.h>

#include "collage/CZarnovaDoc.h"
#include "collage/CollageItem.h"
#include "collage/FrameDefinition.h"
#include "collage/FrameDrawing.h"
#include "collage/FrameFiles.h"
#include "collage/FramePictureCache.h"
#include "collage/ItemPicture.h"
#include "collage/PhotoTracker.h"
#include "collage/support/FrameFixtures.h"
#include "common/ImageHelpers.h"
#include "common/StringHelpers.h"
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

QSize SizeOf(const Magick::Image& p)
{
    return p.isValid() ? QSize(static_cast<int>(p.columns()), static_cast<int>(p.rows())) : QSize();
}

// Every pixel tells where it lies: red and green run with x and y, blue counts the 256-pixel
// blocks, alpha varies so that the Over blending shows too.
Magick::Image MarkedPicture(int width, int height)
{
    std::vector<unsigned char> rgba(size_t(width) * height * 4);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            unsigned char* p = &rgba[(size_t(y) * width + x) * 4];
            p[0] = static_cast<unsigned char>(x % 256);
            p[1] = static_cast<unsigned char>(y % 256);
            p[2] = static_cast<unsigned char>((x / 256) * 40 + (y / 256) * 7);
            p[3] = static_cast<unsigned char>(255 - (x * 3 + y * 5) % 120);
        }
    Magick::Image picture(width, height, "RGBA", Magick::CharPixel, rgba.data());
    picture.depth(8);
    return picture;
}

// Every channel at the library's own depth.
std::vector<unsigned short> AllPixels(const Magick::Image& image)
{
    std::vector<unsigned short> out(size_t(image.columns()) * image.rows() * 4);
    const_cast<Magick::Image&>(image).write(0, 0, image.columns(), image.rows(), "RGBA", Magick::ShortPixel,
                                            out.data());
    return out;
}

void ExpectSamePixels(const Magick::Image& seen, const Magick::Image& expected, const std::string& what)
{
    ASSERT_EQ(SizeOf(seen), SizeOf(expected)) << what;
    EXPECT_TRUE(AllPixels(seen) == AllPixels(expected)) << what;
}

// The plain way: the whole picture decoded, every piece cut out of it as it is drawn.
Magick::Image PlainFramed(const FrameDefinition& def, Magick::Image photo)
{
    FrameSource whole;
    EXPECT_TRUE(LoadBifImage(whole.picture, ResolveStoredPath(AnsiToWide(def.imagePath))));
    ApplyFrame(def, &whole, photo);
    return photo;
}

Magick::Image CachedFramed(const FrameDefinition& def, Magick::Image photo)
{
    const FramePictureCache::Picture source = FramePictureCache::Get(def, FrameSize(def, photo));
    EXPECT_TRUE(source);
    ApplyFrame(def, source.get(), photo);
    return photo;
}

struct Kind
{
    const char* name;
    const char* lines; // frame_type and the piece geometry
};

const Kind kKinds[] = {
    {"opaque_corners_tiled", "frame_type=opaque\nframe_corner=12 9 14 11\nframe_blank=12 9 14 11\n"},
    {"transparent_corners_stretched",
     "frame_type=transparent\nframe_corner=10 10 10 10\nframe_blank=8 8 8 8\nframe_border=stretch\n"},
    {"part_sizes_tiled", "frame_type=transparent\nframe_corner_upleft=9 8\nframe_corner_upmid=17 6\n"
                         "frame_corner_upright=11 8\nframe_corner_ctleft=7 13\nframe_corner_ctright=6 19\n"
                         "frame_corner_btleft=9 10\nframe_corner_btmid=23 7\nframe_corner_btright=12 10\n"
                         "frame_blank=9 8 12 10\n"},
    {"repeated", "frame_type=transparent_tile\nframe_blank=6 6 6 6\n"},
};

// Pieces and tiles come from the picture's own pixels: through the cache the frame is drawn
// exactly as from the whole picture, for pictures 3 and 20 times the frame, and one cached
// source serves a smaller and a larger frame alike (the screen, then the export).
TEST(FramePictureCache, PiecesAndTilesDrawAsTheWholePicture)
{
    const Magick::Image photo = support::PhotoLike(48, 36);
    const Magick::Image bigPhoto = support::PhotoLike(150, 110);
    for (const Kind& kind : kKinds)
        for (int times : {3, 20}) {
            QTemporaryDir dir;
            fixture::WriteBif(dir.filePath("f.bif"), MarkedPicture(70 * times, 60 * times));
            support::WriteFile(dir.filePath("f.psi"), QByteArray("frame_file=f.png\n") + kind.lines);
            FrameDefinition def;
            ASSERT_TRUE(ReadFrameDefinition(def, dir.filePath("f.psi").toStdString()));
            const std::string what = std::string(kind.name) + " x" + std::to_string(times);

            const FramePictureCache::Picture held = FramePictureCache::Get(def, FrameSize(def, photo));
            ASSERT_TRUE(held) << what;
            ExpectSamePixels(CachedFramed(def, photo), PlainFramed(def, photo), what);
            ExpectSamePixels(CachedFramed(def, bigPhoto), PlainFramed(def, bigPhoto), what + ", larger");
        }
}

// Pieces read row by row from a plain PNG, and those cut from any other picture decoded whole,
// are the whole picture's.
TEST(FramePictureCache, PiecesOfEveryKindOfPicture)
{
    struct Format
    {
        const char* name;
        const char* encoding;
        void (*adjust)(Magick::Image&);
    };
    const Format formats[] = {
        {"rgba8", "PNG", [](Magick::Image&) {}},
        {"rgb8", "PNG", [](Magick::Image& p) { p.matte(false); }},
        {"rgba16", "PNG",
         [](Magick::Image& p) {
             p.depth(16);
             p.gamma(1.3);
         }},
        {"gray8", "PNG",
         [](Magick::Image& p) {
             p.matte(false);
             p.type(Magick::GrayscaleType);
         }},
        {"palette", "PNG",
         [](Magick::Image& p) {
             p.matte(false);
             p.quantizeColors(64);
             p.quantize();
         }},
        {"interlaced", "PNG", [](Magick::Image& p) { p.interlaceType(Magick::LineInterlace); }},
        {"tiff", "TIFF", [](Magick::Image&) {}},
    };
    const Magick::Image photo = support::PhotoLike(48, 36);
    for (const Format& format : formats) {
        QTemporaryDir dir;
        Magick::Image picture = MarkedPicture(280, 240);
        format.adjust(picture);
        // Written at the picture's own depth.
        picture.magick(format.encoding);
        Magick::Blob blob;
        picture.write(&blob);
        support::WriteFile(dir.filePath("f.bif"),
                           QByteArray("BIF1") + QByteArray(static_cast<const char*>(blob.data()),
                                                           static_cast<qsizetype>(blob.length())));
        support::WriteFile(dir.filePath("f.psi"), QByteArray("frame_file=f.png\n") + kKinds[2].lines);
        FrameDefinition def;
        ASSERT_TRUE(ReadFrameDefinition(def, dir.filePath("f.psi").toStdString()));
        ExpectSamePixels(CachedFramed(def, photo), PlainFramed(def, photo), format.name);
    }
}

// A frame cut into pieces keeps only its pieces; a repeated one only what can show.
TEST(FramePictureCache, KeepsOnlyWhatCanBeDrawn)
{
    QTemporaryDir dir;
    fixture::WriteBif(dir.filePath("f.bif"), MarkedPicture(1400, 1200));
    support::WriteFile(dir.filePath("cut.psi"), QByteArray("frame_file=f.png\n") + kKinds[0].lines);
    support::WriteFile(dir.filePath("tile.psi"), QByteArray("frame_file=f.png\n") + kKinds[3].lines);
    FrameDefinition cut, tile;
    ASSERT_TRUE(ReadFrameDefinition(cut, dir.filePath("cut.psi").toStdString()));
    ASSERT_TRUE(ReadFrameDefinition(tile, dir.filePath("tile.psi").toStdString()));

    const FramePictureCache::Picture pieces = FramePictureCache::Get(cut, QSize(80, 60));
    ASSERT_TRUE(pieces && pieces->pieces);
    EXPECT_FALSE(pieces->picture.isValid());
    long long area = 0;
    for (const auto* list : {&pieces->pieces->edges, &pieces->pieces->corners})
        for (const auto& piece : *list) {
            ASSERT_TRUE(piece);
            area += 1LL * piece->columns() * piece->rows();
        }
    // The ring the pieces cover, no more.
    EXPECT_EQ(area, 1400LL * 1200 - (1400LL - 12 - 14) * (1200 - 9 - 11));
    // The same pieces for any frame size.
    EXPECT_EQ(FramePictureCache::Get(cut, QSize(900, 700)), pieces);

    const FramePictureCache::Picture repeated = FramePictureCache::Get(tile, QSize(80, 60));
    ASSERT_TRUE(repeated);
    EXPECT_LE(SizeOf(repeated->picture).width(), 120);
    EXPECT_LE(SizeOf(repeated->picture).height(), 90);
}

// Only a picture stretched over the frame is held reduced, at the frame's size.
TEST(FramePictureCache, StretchedPictureIsHeldAtTheDrawnSize)
{
    QTemporaryDir dir;
    const FrameDefinition stretched = WriteFrame(dir, "transparent_resize", 1600);
    EXPECT_EQ(stretched.imageWidth, 1600); // from the header
    const FramePictureCache::Picture exact = FramePictureCache::Get(stretched, QSize(224, 174));
    ASSERT_TRUE(exact);
    EXPECT_EQ(SizeOf(exact->picture), QSize(224, 174));
    // One copy per picture and size while it is held.
    EXPECT_EQ(FramePictureCache::Get(stretched, QSize(224, 174)), exact);

    // What the item picture was framed with stays with it.
    CollageItem item;
    const Magick::Image photo = support::SolidPicture(200, 150, support::Pixel{0, 0, 255, 255});
    const ItemPicture built = BuildItemPicture(item, photo, QSize(200, 150), &stretched);
    ASSERT_TRUE(built.framePicture);
    EXPECT_EQ(SizeOf(built.framePicture->picture), QSize(224, 174));
    EXPECT_EQ(built.extraWidth, 24 + 10);
    // The frame was drawn: its colour just inside the white band.
    EXPECT_EQ(support::PixelAt(built.image, 7, 80).r, 150);
}

TEST(FramePictureCache, ReleasedWithItsLastHolder)
{
    QTemporaryDir dir;
    for (const char* type : {"opaque", "transparent_tile", "transparent_resize"}) {
        const FrameDefinition def = WriteFrame(dir, type, 300);
        FramePictureCache::Picture picture = FramePictureCache::Get(def, QSize(224, 174));
        ASSERT_TRUE(picture) << type;
        const std::weak_ptr<const FrameSource> watch = picture;
        picture.reset();
        EXPECT_TRUE(watch.expired()) << type;
    }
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

// The tracker's screen picture and its export, framed from a picture 20 times the frame, are
// those drawn from the whole picture.
TEST(FramePictureCache, TrackerScreenAndExportDrawTheWholePicture)
{
    QTemporaryDir dir;
    const Magick::Image photo = support::PhotoLike(120, 90);
    support::WriteFile(dir.filePath("p.png"), support::Encode(photo, "PNG"));
    fixture::WriteBif(dir.filePath("f.bif"), MarkedPicture(1680, 1380));
    support::WriteFile(dir.filePath("f.psi"), QByteArray("frame_file=f.png\n") + kKinds[0].lines);
    FrameDefinition def;
    ASSERT_TRUE(ReadFrameDefinition(def, dir.filePath("f.psi").toStdString()));

    CZarnovaDoc doc;
    CollageItem item;
    item.path = dir.filePath("p.png");
    item.x = 100;
    item.y = 80;
    item.width = 120;
    item.height = 90;
    item.whiteBorder = false;
    item.framePath = def.definitionPath;
    doc.m_items.Add(item);
    PhotoTracker tracker(&doc);
    tracker.m_dZoom = 0.5;
    ASSERT_TRUE(tracker.Load(item.id));

    // The screen picture comes from the tracker's kept copy, the export from the file.
    Magick::Image screen = tracker.m_image;
    screen.zoom(Magick::Geometry("60x45!"));
    screen = PlainFramed(def, screen);
    screen.matte(true);
    EXPECT_TRUE(tracker.Bitmap() == ImageToHBitmap(screen, true));

    Magick::Image exported(Magick::Geometry(200, 160), Magick::Color("white"));
    exported.classType(Magick::DirectClass);
    Magick::Image expected = exported;
    tracker.RenderTo(exported);
    Magick::Image full;
    ASSERT_TRUE(LoadImageFile(full, item.path));
    full.zoom(Magick::Geometry("120x90!"));
    full = PlainFramed(def, full);
    full.matte(true);
    expected.composite(full, 100 - static_cast<int>(full.columns()) / 2,
                       80 - static_cast<int>(full.rows()) / 2, Magick::OverCompositeOp);
    ExpectSamePixels(exported, expected, "export");
}

} // namespace
