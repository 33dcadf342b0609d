/*
 * Checks how a frame is drawn around a photo: ApplyFrame grows the photo by the frame_blank
 * margins and draws the frame picture under or over it according to the frame type, while
 * DrawFrameEdges and DrawFrameCorners lay edge strips and corner pieces onto a canvas passed in
 * directly. Most frame pictures are coordinate pictures, whose pixel at (x, y) carries x and y in
 * red and green, so each probed canvas pixel tells which source pixel was copied there.
 * Definitions are written to a temporary folder and read back with ReadFrameDefinition, so drawing
 * sees what the reader produces, including clamped sizes and missing or undecodable pictures.
 */
#include <QTemporaryDir>

#include <Magick++.h>

#include <gtest/gtest.h>

#include "collage/FrameDefinition.h"
#include "collage/FrameDrawing.h"
#include "collage/support/FrameFixtures.h"
#include "support/Files.h"
#include "support/HostileFiles.h"
#include "support/Pixels.h"

namespace {

using support::Pixel;
using support::PixelAt;

const Pixel kBlue{0, 0, 255, 255};
const Pixel kRed{255, 0, 0, 255};
const Pixel kClear{0, 0, 0, 0};

// What a pixel of a coordinate picture at (x, y) looks like.
Pixel Src(int x, int y)
{
    return {x, y, 0, 255};
}

// The trailing "!" forces exactly width by height, and the black fill is then made transparent,
// leaving every pixel clear.
Magick::Image TransparentCanvas(int width, int height)
{
    Magick::Image canvas(Magick::Geometry(std::to_string(width) + "x" + std::to_string(height) + "!"),
                         Magick::Color("black"));
    canvas.matte(true);
    canvas.transparent(Magick::Color("black"));
    return canvas;
}

bool IsClear(const Magick::Image& image, int x, int y)
{
    return PixelAt(image, x, y).a == 0;
}

struct Probe
{
    int x, y;   // on the canvas
    Pixel seen; // expected pixel
    const char* what;
};

// A pixel expected to be clear is checked by alpha alone, since the colour of a transparent pixel
// is not part of the expectation.
void ExpectProbes(const Magick::Image& canvas, std::initializer_list<Probe> probes)
{
    for (const Probe& p : probes) {
        if (p.seen.a == 0)
            EXPECT_TRUE(IsClear(canvas, p.x, p.y)) << p.what << " at " << p.x << "," << p.y;
        else
            EXPECT_EQ(PixelAt(canvas, p.x, p.y), p.seen) << p.what << " at " << p.x << "," << p.y;
    }
}

// Every SetPart call turns hasPartSizes on, so drawing takes its piece sizes from partSize.
void SetPart(FrameDefinition& def, FramePart part, int w, int h)
{
    def.partSize[part][0] = w;
    def.partSize[part][1] = h;
    def.hasPartSizes = true;
}

// Frame definitions written into a folder of their own, read back as the
// program reads them.
class FrameDrawingTest : public ::testing::Test
{
protected:
    // Each call writes frameN.bif and frameN.psi under a fresh N, and the definition names
    // frameN.png, which the reader maps to the .bif beside it. EXPECT_TRUE is used because gtest's
    // fatal assertions work only in functions returning void.
    FrameDefinition Frame(const std::string& lines, const Magick::Image& picture)
    {
        const QString base = m_dir.filePath(QString("frame%1").arg(m_next++));
        fixture::WriteBif(base + ".bif", picture);
        support::WriteFile(base + ".psi", QByteArray::fromStdString(
                                              "frame_file=" + QString(base).section('/', -1).toStdString() +
                                              ".png\n" + lines));
        FrameDefinition def;
        EXPECT_TRUE(ReadFrameDefinition(def, (base + ".psi").toStdString()));
        return def;
    }

    QTemporaryDir m_dir;
    int m_next = 0;
};

// Corner sizes, tiled edges: every piece lands where the corner table puts it.
TEST_F(FrameDrawingTest, CornerSizesTiled)
{
    // Corner and blank values run left, top, right, bottom, so the 50x40 photo grows by 4+5 and
    // 3+2 to 59x45. Edge pieces lie between the corners of the 30x20 picture: the left one covers
    // picture y 3 to 18, which is 15 rows, so down canvas y 3 to 43 it repeats at 3, 18 and 33,
    // and (1, 42) shows Src(1, 12); the right and bottom pieces repeat the same way from picture x
    // 25 and picture row 18.
    const FrameDefinition def = Frame("frame_type=transparent\nframe_corner=4 3 5 2\nframe_blank=4 3 5 2\n",
                                      support::CoordinatePicture(30, 20));
    Magick::Image photo = support::SolidPicture(50, 40, kBlue);
    ApplyFrame(def, photo);
    ASSERT_EQ(photo.columns(), 59u);
    ASSERT_EQ(photo.rows(), 45u);
    // Top edge: piece 21 long at 4, 25, 46, the last cut to 8.
    ExpectProbes(photo, {{4, 0, Src(4, 0), "top"},
                         {24, 2, Src(24, 2), "top"},
                         {25, 1, Src(4, 1), "top, 2nd copy"},
                         {46, 0, Src(4, 0), "top, 3rd copy"},
                         {53, 2, Src(11, 2), "top, end of cut copy"},
                         {0, 3, Src(0, 3), "left"},
                         {3, 17, Src(3, 17), "left"},
                         {2, 18, Src(2, 3), "left, 2nd copy"},
                         {1, 42, Src(1, 12), "left, end of cut copy"},
                         {54, 3, Src(25, 3), "right"},
                         {58, 20, Src(29, 5), "right, 2nd copy"},
                         {58, 42, Src(29, 12), "right, end"},
                         {4, 43, Src(4, 18), "bottom"},
                         {30, 44, Src(9, 19), "bottom, 2nd copy"},
                         {53, 44, Src(11, 19), "bottom, end"},
                         {0, 0, Src(0, 0), "upper left"},
                         {3, 2, Src(3, 2), "upper left"},
                         {54, 0, Src(25, 0), "upper right"},
                         {58, 2, Src(29, 2), "upper right"},
                         {0, 43, Src(0, 18), "bottom left"},
                         {3, 44, Src(3, 19), "bottom left"},
                         {54, 43, Src(25, 18), "bottom right"},
                         {58, 44, Src(29, 19), "bottom right"},
                         {4, 3, kBlue, "photo"},
                         {53, 42, kBlue, "photo"}});
}

// A 100-pixel edge with a 30-pixel piece gets copies at
// 0, 30, 60 and 90, the last cut to 10; the strip is as thick as the piece.
TEST_F(FrameDrawingTest, TiledEdgeCutsOnlyTheLastCopy)
{
    // The strip runs from canvas x 5 to 105, between the 5-wide upper left and the 7-wide upper
    // right on a 112-wide canvas, and its piece is cut from picture x 5, so the cut copy at 95
    // ends at 104 on Src(14, 0).
    FrameDefinition def;
    SetPart(def, FRAME_PART_UPLEFT, 5, 0);
    SetPart(def, FRAME_PART_UPMID, 30, 4);
    SetPart(def, FRAME_PART_UPRIGHT, 7, 0);
    Magick::Image canvas = TransparentCanvas(112, 10);
    DrawFrameEdges(support::CoordinatePicture(40, 10), def, canvas);
    for (int copy = 0; copy < 4; ++copy) {
        const int start = 5 + 30 * copy;
        EXPECT_EQ(PixelAt(canvas, start, 0), Src(5, 0)) << copy;
        EXPECT_EQ(PixelAt(canvas, start, 3), Src(5, 3)) << copy;
        if (copy < 3) {
            EXPECT_EQ(PixelAt(canvas, start + 29, 0), Src(34, 0)) << copy;
        }
    }
    EXPECT_EQ(PixelAt(canvas, 104, 0), Src(14, 0));
    EXPECT_TRUE(IsClear(canvas, 105, 0)) << "cut copy runs past the edge";
    EXPECT_TRUE(IsClear(canvas, 4, 0));
    EXPECT_TRUE(IsClear(canvas, 20, 4)) << "strip thicker than its piece";
}

// Part sizes, stretched edges: each edge piece is resampled, nearest pixel,
// to exactly its destination; corners are cut from the picture's corners.
TEST_F(FrameDrawingTest, PartSizesStretched)
{
    // With part sizes, each edge piece starts in the picture where its neighbouring corner ends
    // and takes the size given for its part; for example, the top piece starts at the upper left's
    // width of 3 and is 5 by 2, and it is stretched to end at 53 minus the upper right's width of
    // 4. at(x, y) is the source pixel (x, y) of this picture, whose values are scaled by step.
    FrameDefinition def;
    def.border = FRAME_BORDER_STRETCH;
    SetPart(def, FRAME_PART_UPLEFT, 3, 4);
    SetPart(def, FRAME_PART_UPMID, 5, 2);
    SetPart(def, FRAME_PART_UPRIGHT, 4, 3);
    SetPart(def, FRAME_PART_CTLEFT, 2, 5);
    SetPart(def, FRAME_PART_CTRIGHT, 3, 6);
    SetPart(def, FRAME_PART_BTLEFT, 4, 2);
    SetPart(def, FRAME_PART_BTMID, 5, 3);
    SetPart(def, FRAME_PART_BTRIGHT, 2, 4);
    const int step = 12;
    auto at = [](int x, int y) { return Pixel{x * step, y * step, 0, 255}; };
    const Magick::Image picture = support::CoordinatePicture(20, 20, step);
    Magick::Image canvas = TransparentCanvas(53, 43);

    DrawFrameEdges(picture, def, canvas);
    ExpectProbes(canvas, {// top: (3,0,8,2) onto (3,0,49,2)
                          {3, 0, at(3, 0), "top start"},
                          {48, 1, at(7, 1), "top end"},
                          {49, 0, kClear, "past top"},
                          {2, 0, kClear, "before top"},
                          {20, 2, kClear, "below top"},
                          // left: (0,4,2,9) onto (0,4,2,41)
                          {0, 4, at(0, 4), "left start"},
                          {1, 40, at(1, 8), "left end"},
                          {0, 41, kClear, "past left"},
                          {0, 3, kClear, "before left"},
                          {2, 20, kClear, "beside left"},
                          // right: (17,3,20,9) onto (50,3,53,39)
                          {50, 3, at(17, 3), "right start"},
                          {52, 38, at(19, 8), "right end"},
                          {52, 39, kClear, "past right"},
                          {52, 2, kClear, "before right"},
                          {49, 20, kClear, "beside right"},
                          // bottom: (4,17,9,20) onto (4,40,51,43)
                          {4, 40, at(4, 17), "bottom start"},
                          {50, 42, at(8, 19), "bottom end"},
                          {51, 42, kClear, "past bottom"},
                          {3, 42, kClear, "before bottom"},
                          {20, 39, kClear, "above bottom"}});

    // Nearest pixel: every pixel of the top strip is one source pixel, the
    // source columns in order, each repeated 9 or 10 times.
    std::vector<int> runs;
    // Canvas x 3 to 48 gives 46 columns for 5 source columns, 9.2 each; a red value that is not a
    // multiple of 12 would mean two source columns were blended.
    int previous = -1;
    for (int x = 3; x < 49; ++x) {
        const Pixel p = PixelAt(canvas, x, 0);
        ASSERT_EQ(p.r % step, 0) << "blended at " << x;
        if (p.r != previous)
            runs.push_back(0);
        ++runs.back();
        previous = p.r;
    }
    EXPECT_EQ(previous, 7 * step);
    ASSERT_EQ(runs.size(), 5u);
    for (int run : runs)
        EXPECT_TRUE(run == 9 || run == 10) << run;

    // Corners are cut from the picture's own corners at their part sizes: the upper right is 4x3,
    // so canvas (49, 0) takes picture (16, 0), which is 20 minus 4, and the 2x4 bottom right puts
    // picture (18, 16) at canvas (51, 39). (3, 4) lies outside every piece and stays clear.
    DrawFrameCorners(def, picture, canvas);
    ExpectProbes(canvas, {{0, 0, at(0, 0), "upper left"},
                          {2, 3, at(2, 3), "upper left end"},
                          {49, 0, at(16, 0), "upper right"},
                          {52, 2, at(19, 2), "upper right end"},
                          {0, 41, at(0, 18), "bottom left"},
                          {3, 42, at(3, 19), "bottom left end"},
                          {51, 39, at(18, 16), "bottom right"},
                          {52, 42, at(19, 19), "bottom right end"},
                          {3, 4, kClear, "inside"}});
}

// A zero size drops only its own piece: the top edge draws nothing at x 10, yet both corners still
// draw. With a bottom left of height 0, the left edge runs to the canvas bottom, and its 4-row
// piece from picture y 3 repeats from canvas y 3, so row 18 is 15 rows in, 15 mod 4 = 3, giving
// Src(0, 6).
TEST_F(FrameDrawingTest, ZeroPartSizeSkipsOnlyThatPiece)
{
    FrameDefinition def;
    SetPart(def, FRAME_PART_UPLEFT, 3, 3);
    SetPart(def, FRAME_PART_UPMID, 0, 0);
    SetPart(def, FRAME_PART_UPRIGHT, 3, 3);
    SetPart(def, FRAME_PART_CTLEFT, 3, 4);
    SetPart(def, FRAME_PART_BTLEFT, 0, 0);
    const Magick::Image picture = support::CoordinatePicture(10, 10);
    Magick::Image canvas = TransparentCanvas(20, 20);
    DrawFrameEdges(picture, def, canvas);
    DrawFrameCorners(def, picture, canvas);
    ExpectProbes(canvas, {{10, 0, kClear, "top edge of size 0"},
                          {0, 0, Src(0, 0), "upper left"},
                          {17, 0, Src(7, 0), "upper right"},
                          {0, 3, Src(0, 3), "left edge"},
                          {0, 18, Src(0, 6), "left edge tiles down to a bottom left of height 0"}});
}

// Opaque frames go under the photo, every other type over it.
TEST_F(FrameDrawingTest, DrawingOrderByType)
{
    // The 4-pixel corners reach canvas (3, 3), inside the photo placed at (2, 2) on the 14x14
    // canvas, so that pixel shows whichever was drawn last. Type names match case-sensitively:
    // "Opaque" and an empty type draw over the photo, like transparent.
    struct Case
    {
        const char* type;
        Pixel overlap;
    };
    for (const Case& c : {Case{"opaque", kBlue}, Case{"transparent", Src(3, 3)}, Case{"Opaque", Src(3, 3)},
                          Case{"", Src(3, 3)}}) {
        const FrameDefinition def =
            Frame(std::string("frame_type=") + c.type + "\nframe_corner=4 4 4 4\nframe_blank=2 2 2 2\n",
                  support::CoordinatePicture(12, 12));
        Magick::Image photo = support::SolidPicture(10, 10, kBlue);
        ApplyFrame(def, photo);
        ASSERT_EQ(photo.columns(), 14u) << c.type;
        EXPECT_EQ(PixelAt(photo, 3, 3), c.overlap) << c.type;
        EXPECT_EQ(PixelAt(photo, 1, 1), Src(1, 1)) << c.type;
        EXPECT_EQ(PixelAt(photo, 7, 7), kBlue) << c.type;
    }
}

// Margins of 10 20 30 40 put the 100x50 photo at (10, 20) on a canvas of 100+10+30 by 50+20+40;
// with no corner sizes given, the margins stay clear.
TEST_F(FrameDrawingTest, BlankPlacesPhotoOnTransparentCanvas)
{
    const FrameDefinition def = Frame("frame_blank=10 20 30 40\n", support::CoordinatePicture(8, 8));
    Magick::Image photo = support::SolidPicture(100, 50, kBlue);
    ApplyFrame(def, photo);
    ASSERT_EQ(photo.columns(), 140u);
    ASSERT_EQ(photo.rows(), 110u);
    ExpectProbes(photo, {{10, 20, kBlue, "photo corner"},
                         {109, 69, kBlue, "photo far corner"},
                         {9, 20, kClear, "left of photo"},
                         {10, 19, kClear, "above photo"},
                         {110, 69, kClear, "right of photo"},
                         {109, 70, kClear, "below photo"},
                         {0, 0, kClear, "canvas corner"},
                         {139, 109, kClear, "canvas far corner"}});
}

// transparent_resize lays the whole picture, scaled to the canvas, over it.
TEST_F(FrameDrawingTest, ResizedPictureCoversCanvas)
{
    // The 4x4 picture is red in its left two columns and clear in its right two, so when scaled
    // over the canvas its left half turns red and the photo shows through the right half. In the
    // second block, 1-pixel margins make a 42x22 canvas: the red reaches the canvas corners at x
    // 0, while (41, 0), outside the photo, stays clear.
    Magick::Image picture = support::SolidPicture(4, 4, kClear);
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 2; ++x)
            picture.pixelColor(x, y, Magick::Color("red"));
    {
        const FrameDefinition def = Frame("frame_type=transparent_resize\n", picture);
        Magick::Image photo = support::SolidPicture(40, 20, kBlue);
        ApplyFrame(def, photo);
        ASSERT_EQ(photo.columns(), 40u);
        ASSERT_EQ(photo.rows(), 20u);
        ExpectProbes(photo, {{2, 10, kRed, "frame"}, {37, 10, kBlue, "photo through the frame"}});
    }
    {
        const FrameDefinition def = Frame("frame_type=transparent_resize\nframe_blank=1 1 1 1\n", picture);
        Magick::Image photo = support::SolidPicture(40, 20, kBlue);
        ApplyFrame(def, photo);
        ASSERT_EQ(photo.columns(), 42u);
        ASSERT_EQ(photo.rows(), 22u);
        ExpectProbes(photo, {{0, 0, kRed, "frame at canvas corner"},
                             {0, 21, kRed, "frame at canvas corner"},
                             {41, 0, kClear, "no photo, clear frame"},
                             {39, 10, kBlue, "photo"}});
    }
}

// transparent_tile repeats the picture from the canvas corner; copies that
// cross the canvas edge are clipped, not dropped.
TEST_F(FrameDrawingTest, TiledPictureRepeatsOverCanvas)
{
    // Only pixel (0, 0) of the 3x3 picture is red, so every canvas pixel whose x and y are both
    // multiples of 3 must be red, even over the photo. The copies at x 9 and y 6 cross the 10x7
    // canvas edge and still show their first pixel.
    Magick::Image picture = support::SolidPicture(3, 3, kClear);
    picture.pixelColor(0, 0, Magick::Color("red"));
    const FrameDefinition def = Frame("frame_type=transparent_tile\nframe_blank=1 1 1 1\n", picture);
    Magick::Image photo = support::SolidPicture(8, 5, kBlue);
    ApplyFrame(def, photo);
    ASSERT_EQ(photo.columns(), 10u);
    ASSERT_EQ(photo.rows(), 7u);
    for (int y = 0; y < 7; ++y) {
        for (int x = 0; x < 10; ++x) {
            const bool photoHere = x >= 1 && x <= 8 && y >= 1 && y <= 5;
            const Pixel expected = x % 3 == 0 && y % 3 == 0 ? kRed : photoHere ? kBlue : kClear;
            if (expected.a == 0)
                EXPECT_TRUE(IsClear(photo, x, y)) << x << "," << y;
            else
                EXPECT_EQ(PixelAt(photo, x, y), expected) << x << "," << y;
        }
    }
}

// Four definitions without a usable picture: one never read, one without frame_file, one whose
// picture is missing, and one whose .bif fails to decode. Each must leave the photo as it was,
// size included, so the 5-pixel margins are not applied either; the signature compares pixel
// content.
TEST_F(FrameDrawingTest, PhotoUnchangedWithoutUsableFrame)
{
    const Magick::Image original = support::SolidPicture(6, 4, kBlue);
    FrameDefinition unread;
    unread.imagePath = "whatever.bif";

    FrameDefinition noPicture;
    support::WriteFile(m_dir.filePath("nopic.psi"), "frame_blank=5 5 5 5\n");
    ASSERT_TRUE(ReadFrameDefinition(noPicture, m_dir.filePath("nopic.psi").toStdString()));

    FrameDefinition missing;
    support::WriteFile(m_dir.filePath("missing.psi"), "frame_file=gone.png\nframe_blank=5 5 5 5\n");
    ASSERT_TRUE(ReadFrameDefinition(missing, m_dir.filePath("missing.psi").toStdString()));

    FrameDefinition broken;
    support::WriteFile(m_dir.filePath("broken.bif"), "BIF1garbage");
    support::WriteFile(m_dir.filePath("broken.psi"), "frame_file=broken.png\nframe_blank=5 5 5 5\n");
    ASSERT_TRUE(ReadFrameDefinition(broken, m_dir.filePath("broken.psi").toStdString()));

    for (const FrameDefinition* def : {&unread, &noPicture, &missing, &broken}) {
        Magick::Image photo = original;
        ApplyFrame(*def, photo);
        EXPECT_EQ(photo.columns(), 6u) << def->definitionPath;
        EXPECT_EQ(photo.rows(), 4u) << def->definitionPath;
        EXPECT_EQ(photo.signature(), Magick::Image(original).signature()) << def->definitionPath;
    }
}

// A frame whose picture is each hostile four-byte-prefix file: the
// definition reads, the photo stays unframed unless the picture decodes; no
// hang on the FIFO, the bombs refused at their headers.
TEST_F(FrameDrawingTest, HostileFramePicturesLeaveThePhotoUnframed)
{
    // Each definition asks for an opaque frame with 5-pixel margins, so a picture that decodes
    // grows the 6x4 photo to 16x14, and any other leaves it at 6x4. chopped(4) drops the .bif
    // extension from the hostile file's path.
    const Magick::Image original = support::SolidPicture(6, 4, kBlue);
    for (const support::HostileFile& f : support::MakeHostileBifFiles(m_dir.filePath("hostile"))) {
        SCOPED_TRACE(f.name);
        // The definition beside its picture names it by its stem.
        const QString stem = f.path.chopped(4);
        ASSERT_TRUE(support::WriteFile(stem + ".psi",
                                       "frame_file=" + stem.section('/', -1).toUtf8() +
                                           ".png\nframe_type=opaque\nframe_corner=2\nframe_blank=5 5 5 5\n"));
        FrameDefinition def;
        ASSERT_TRUE(ReadFrameDefinition(def, (stem + ".psi").toStdString()));
        EXPECT_EQ(def.imageWidth > 0, f.decodes);
        Magick::Image photo = original;
        ApplyFrame(def, photo);
        EXPECT_EQ(photo.columns(), f.decodes ? 16u : 6u);
        EXPECT_EQ(photo.rows(), f.decodes ? 14u : 4u);
    }
}

// Pieces larger than the frame picture or the canvas must neither throw nor
// hang; every piece still stays on the canvas.
TEST_F(FrameDrawingTest, OversizedPiecesAreSafe)
{
    // Each border mode meets corners larger than the 12x12 picture and the 10x10 photo, negative
    // sizes, and an oversized upper middle beside a negative left part. No frame_blank is given,
    // so the photo keeps its 10-pixel width.
    for (const char* border : {"tile", "stretch"}) {
        for (const char* sizes : {"frame_corner=50 50 50 50", "frame_corner=-5 3 -5 3",
                                  "frame_corner_upmid=100 100\nframe_corner_ctleft=-4 8"}) {
            const FrameDefinition def = Frame(std::string("frame_border=") + border + "\n" + sizes + "\n",
                                              support::CoordinatePicture(12, 12));
            Magick::Image photo = support::SolidPicture(10, 10, kBlue);
            EXPECT_NO_THROW(ApplyFrame(def, photo)) << border << " " << sizes;
            EXPECT_EQ(photo.columns(), 10u);
        }
    }
}

} // namespace
