/*
 * Exercises ThumbnailList, which holds fixed-size image cells: Create sets the cell size,
 * SetImageCount sets the number of cells, Replace and LoadThumbnail fill one cell, GetImage reads
 * it back and Draw paints it. Most tests encode a solid red picture, load it into cell 1 of a 64
 * by 64 list, and find the red pixels with RedBox. They compare that box with the expected fitted
 * and centred placement, while ExpectOutline checks the light gray one-pixel border. Other tests
 * check that the reader is chosen by the exact extension, that transparency shows as white, that a
 * failed load leaves the cell as it was, and that reduced JPEG decoding, a bad PNG checksum and
 * Exif rotation give the expected placement.
 */
#include "common/ThumbnailList.h"

#include <vector>

#include <QPainter>
#include <QRect>
#include <QTemporaryDir>

#include <Magick++.h>

#include <gtest/gtest.h>

#include "support/Files.h"
#include "support/HostileFiles.h"
#include "support/Pixels.h"

namespace {

// Opaque colours as QRgb, with alpha in the top byte: white is the background of a cell and light
// gray is the outline colour.
constexpr QRgb kWhite = 0xFFFFFFFF;
constexpr QRgb kLightGray = 0xFFD3D3D3;

bool IsRed(QRgb c)
{
    // Loose thresholds, so red that was JPEG-compressed or scaled still counts, while white, gray
    // and black do not.
    return qRed(c) > 200 && qGreen(c) < 70 && qBlue(c) < 70;
}

// The box of red pixels inside the outline.
QRect RedBox(const QImage& cell)
{
    // Starts as a null QRect, and uniting it with each red 1x1 rectangle grows it to the bounding
    // box; it stays null when no pixel is red. The first and last row and column are skipped
    // because the outline covers them.
    QRect box;
    for (int y = 1; y < cell.height() - 1; ++y)
        for (int x = 1; x < cell.width() - 1; ++x)
            if (IsRed(cell.pixel(x, y)))
                box |= QRect(x, y, 1, 1);
    return box;
}

void ExpectOutline(const QImage& cell)
{
    // r and b are the last column and row. The eight points are the four corners and the middle of
    // each edge, and all of them lie on the one-pixel border.
    const int r = cell.width() - 1;
    const int b = cell.height() - 1;
    for (QPoint p : {QPoint(0, 0), QPoint(r, 0), QPoint(0, b), QPoint(r, b), QPoint(r / 2, 0),
                     QPoint(0, b / 2), QPoint(r, b / 2), QPoint(r / 2, b)})
        EXPECT_EQ(cell.pixel(p), kLightGray) << p.x() << "," << p.y();
}

class ThumbnailListTest : public ::testing::Test
{
protected:
    // Every test of this fixture starts with a 64 by 64 list of two cells, so index 1 is valid and
    // index 0 can serve as a reference cell.
    void SetUp() override
    {
        ASSERT_TRUE(list.Create(64, 64));
        list.SetImageCount(2);
    }

    QString Write(const QString& name, const QByteArray& bytes) { return support::WriteIn(dir, name, bytes); }

    QTemporaryDir dir;
    ThumbnailList list;
};

TEST(ThumbnailListBasics, CreationSetsCellOnlyOnSuccess)
{
    ThumbnailList list;
    // The cell size members are read directly. A zero width must leave them at 0, so a failed
    // Create leaves no half-set size.
    EXPECT_EQ(list.m_cxCell, 0);
    EXPECT_EQ(list.m_cyCell, 0);
    EXPECT_FALSE(list.Create(0, 64));
    EXPECT_EQ(list.m_cxCell, 0);
    EXPECT_EQ(list.m_cyCell, 0);
    ASSERT_TRUE(list.Create(96, 64));
    EXPECT_EQ(list.m_cxCell, 96);
    EXPECT_EQ(list.m_cyCell, 64);
    EXPECT_EQ(list.GetImageCount(), 0);
}

TEST(ThumbnailListBasics, ReplaceKeepsColourAndIgnoresMissingIndex)
{
    ThumbnailList list;
    ASSERT_TRUE(list.Create(4, 4));
    list.SetImageCount(2);
    EXPECT_EQ(list.GetImageCount(), 2);
    // Cells added by SetImageCount start white.
    EXPECT_EQ(list.GetImage(1).pixel(0, 0), kWhite);

    // A raw bitmap: its fourth byte is opacity 0, which must not read as alpha 0.
    QImage raw(4, 4, QImage::Format_ARGB32);
    raw.fill(0x00336699);
    // Index 2 equals the count and -1 is negative: both calls are refused and the count stays at
    // 2.
    EXPECT_FALSE(list.Replace(2, raw));
    EXPECT_FALSE(list.Replace(-1, raw));
    EXPECT_EQ(list.GetImageCount(), 2);
    ASSERT_TRUE(list.Replace(1, raw));
    // The cell reads back with full alpha while the colour bytes are kept.
    EXPECT_EQ(list.GetImage(1).pixel(3, 3), 0xFF336699);

    QImage canvas(10, 10, QImage::Format_ARGB32_Premultiplied);
    canvas.fill(Qt::transparent);
    {
        QPainter painter(&canvas);
        list.Draw(&painter, 1, QPoint(5, 5));
        list.Draw(&painter, 7, QPoint(0, 0)); // missing: draws nothing
    }
    // The 4 by 4 cell drawn at (5,5) covers pixels 5 to 8 on each axis. These checks sample two of
    // its inside corners and one pixel past each side; index 7 adds nothing.
    EXPECT_EQ(canvas.pixel(5, 5), 0xFF336699);
    EXPECT_EQ(canvas.pixel(8, 8), 0xFF336699);
    EXPECT_EQ(qAlpha(canvas.pixel(9, 9)), 0);
    EXPECT_EQ(qAlpha(canvas.pixel(4, 4)), 0);

    // Shrinking to one cell drops index 1, and GetImage then returns a null image.
    list.SetImageCount(1);
    EXPECT_EQ(list.GetImageCount(), 1);
    EXPECT_TRUE(list.GetImage(1).isNull());
}

TEST_F(ThumbnailListTest, PicturesAreFittedAndCentred)
{
    struct Case
    {
        int width, height;
        std::string format;
        QRect placed; // where the picture lands in the cell, before the outline
    };
    // Fitting keeps the aspect ratio and only shrinks. 200x100 scales by 64/200 to 64x32 and is
    // centred at top (64-32)/2 = 16. 30x20 stays as it is at ((64-30)/2, (64-20)/2) = (17, 22).
    // 65x64 shrinks to 64x63 with top (64-63)/2 = 0. 1x1 lands at 31.
    const std::vector<Case> cases = {
        {200, 100, "PNG", QRect(0, 16, 64, 32)}, {30, 20, "PNG", QRect(17, 22, 30, 20)},
        {64, 64, "PNG", QRect(0, 0, 64, 64)},    {100, 200, "PNG", QRect(16, 0, 32, 64)},
        {65, 64, "PNG", QRect(0, 0, 64, 63)},    {1, 1, "PNG", QRect(31, 31, 1, 1)},
        {30, 20, "JPEG", QRect(17, 22, 30, 20)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.width << "x" << c.height << " " << c.format);
        const QString path =
            Write("p.img", support::Encode(support::SolidPicture(c.width, c.height, "red"), c.format));
        ASSERT_TRUE(list.LoadThumbnail(path, 1));
        const QImage cell = list.GetImage(1);
        ASSERT_EQ(cell.size(), QSize(64, 64));
        // The outline overwrites the border pixels, so only the part of the placed box inside the
        // 62 by 62 interior can still be red.
        EXPECT_EQ(RedBox(cell), c.placed & QRect(1, 1, 62, 62));
        ExpectOutline(cell);
        // Where the picture does not reach the border, the pixel just outside it at the middle of
        // the cell must be the white background.
        if (c.placed.left() > 1) {
            EXPECT_EQ(cell.pixel(c.placed.left() - 1, 32), kWhite);
        }
        if (c.placed.top() > 1) {
            EXPECT_EQ(cell.pixel(32, c.placed.top() - 1), kWhite);
        }
    }
}

TEST_F(ThumbnailListTest, ReaderIsChosenByExactExtension)
{
    const QByteArray png = support::Encode(support::SolidPicture(30, 20, "red"), "PNG");
    // Four bytes placed before a valid PNG: the reader that expects this prefix skips it, while a
    // plain PNG reader fails on it.
    const QByteArray prefixed = QByteArray("\x00\x01\x02\x03", 4) + png;
    struct Case
    {
        const char* name;
        bool prefixed;
        bool ok;
    };
    // The expected results show that the prefixed reader is used only for the lower-case .bif
    // name. Upper or mixed case, no dot, and a different last extension all read the bytes as an
    // ordinary picture.
    const std::vector<Case> cases = {
        {"back.bif", true, true},         {"back.bif", false, false}, {"back.BIF", false, true},
        {"back.Bif", false, true},        {"back.BIF", true, false},  {"nodot", false, true},
        {"archive.bif.png", false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.name << (c.prefixed ? " prefixed" : ""));
        // A fresh folder for each case, because several cases share a file name.
        QTemporaryDir sub;
        const QString path = support::WriteIn(sub, c.name, c.prefixed ? prefixed : png);
        // The cell is reset to black before each load, so a failed load cannot pass on red left by
        // an earlier case.
        list.Replace(1, [] {
            QImage black(64, 64, QImage::Format_RGB32);
            black.fill(Qt::black);
            return black;
        }());
        EXPECT_EQ(list.LoadThumbnail(path, 1), c.ok);
        // Success shows the 30x20 picture at (17,22), as in the placement cases; failure leaves no
        // red at all.
        EXPECT_EQ(RedBox(list.GetImage(1)), c.ok ? QRect(17, 22, 30, 20) : QRect());
    }
}

TEST_F(ThumbnailListTest, TransparentAreasShowWhite)
{
    Magick::Image picture = support::SolidPicture(40, 40, "red");
    // With matte on, the left 20 columns can be set to a colour whose components are all zero.
    picture.matte(true);
    for (int y = 0; y < 40; ++y)
        for (int x = 0; x < 20; ++x)
            picture.pixelColor(x, y, support::ColorOf({0, 0, 0, 0}));
    ASSERT_TRUE(list.LoadThumbnail(Write("half.png", support::Encode(picture, "PNG")), 1));
    const QImage cell = list.GetImage(1);
    // The 40x40 picture is centred at offset (64-40)/2 = 12. Cell column 20 is picture column 8,
    // in the transparent half, and must be white; column 45 is picture column 33, in the red half.
    EXPECT_EQ(cell.pixel(20, 30), kWhite);
    EXPECT_TRUE(IsRed(cell.pixel(45, 30)));
}

TEST_F(ThumbnailListTest, UnreadablePictureLeavesEntryUnchanged)
{
    QImage marked(64, 64, QImage::Format_RGB32);
    // A distinct colour marks every pixel, border (0,0) included, so any change made by a failed
    // load shows; a successful load would draw the outline there.
    marked.fill(0xFF123456);
    ASSERT_TRUE(list.Replace(1, marked));
    // Filler bytes under a .jpg name, and a path that does not exist.
    for (const QString& path : {Write("bad.jpg", QByteArray(300, 'z')), dir.filePath("missing.png")}) {
        SCOPED_TRACE(path.toStdString());
        EXPECT_FALSE(list.LoadThumbnail(path, 1));
        EXPECT_EQ(list.GetImage(1).pixel(10, 10), 0xFF123456);
        EXPECT_EQ(list.GetImage(1).pixel(0, 0), 0xFF123456);
    }
}

TEST_F(ThumbnailListTest, ReducedJpegDecodePlacesLikeFullDecode)
{
    // Large JPEGs are decoded reduced; their cell must match the placement of
    // a lossless picture of the same size.
    for (QSize size :
         {QSize(1001, 333), QSize(333, 1001), QSize(256, 295), QSize(263, 334), QSize(1283, 1279)}) {
        SCOPED_TRACE(testing::Message() << size.width() << "x" << size.height());
        const Magick::Image picture = support::SolidPicture(size.width(), size.height(), "red");
        // Cell 0 holds the PNG decode of the same size, as the reference placement for the JPEG in
        // cell 1.
        ASSERT_TRUE(list.LoadThumbnail(Write("big.png", support::Encode(picture, "PNG")), 0));
        ASSERT_TRUE(list.LoadThumbnail(Write("big.jpg", support::Encode(picture, "JPEG")), 1));
        EXPECT_EQ(RedBox(list.GetImage(1)), RedBox(list.GetImage(0)));
        EXPECT_FALSE(RedBox(list.GetImage(1)).isEmpty());
        ExpectOutline(list.GetImage(1));
    }
}

// Large enough to be read row by row; libpng refuses its bad data CRC, the
// library's reader does not: the thumbnail shows all the same.
TEST_F(ThumbnailListTest, PngTheRowReaderRefusesStillShows)
{
    const QByteArray png = support::Encode(support::SolidPicture(640, 320, "red"), "PNG");
    ASSERT_TRUE(list.LoadThumbnail(Write("good.png", png), 0));
    ASSERT_TRUE(list.LoadThumbnail(Write("crc.png", support::WithBadDataCrc(png)), 1));
    // 640 by 320 fits as 64 by 32 at top 16, and the outline removes the first and last column,
    // which leaves the box (1,16,62,32).
    EXPECT_EQ(RedBox(list.GetImage(1)), QRect(1, 16, 62, 32));
    // Whole-image equality: the damaged file gives exactly the cell the good file gives.
    EXPECT_EQ(list.GetImage(1), list.GetImage(0));
}

TEST_F(ThumbnailListTest, RotatedPhotoShowsUpright)
{
    // An 800 by 400 landscape picture. The expected box is portrait: 32 wide at x 16, and cut to
    // 62 high by the outline.
    const QByteArray jpeg = support::Encode(support::SolidPicture(800, 400, "red"), "JPEG");
    ASSERT_TRUE(list.LoadThumbnail(Write("six.jpg", support::WithExifOrientation(jpeg, 6)), 1));
    EXPECT_EQ(RedBox(list.GetImage(1)), QRect(16, 1, 32, 62));
}

} // namespace

// A thumbnail of each hostile file: drawn when the picture decodes (with only
// a warning too), otherwise a failed row, at once and within the limits.
TEST_F(ThumbnailListTest, HostileFilesTable)
{
    // This local folder hides the fixture's own dir member. Each hostile file is loaded into cell
    // 1 and the result is compared with its decodes flag.
    QTemporaryDir dir;
    for (const support::HostileFile& f : support::MakeHostileFiles(dir.path())) {
        SCOPED_TRACE(f.name);
        // The bif cases are the reader's own kind: a prefix and no picture.
        EXPECT_EQ(list.LoadThumbnail(f.path, 1), f.decodes);
    }
}
