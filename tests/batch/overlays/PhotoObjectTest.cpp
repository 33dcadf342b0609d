/*
 * Exercises PhotoObject as an overlay: loading a picture file, storing and reading its record,
 * stamping it onto a Magick image, painting it with a QPainter, following rectangle changes with
 * its anchor, and cloning. The helpers write two-colour pictures to a temporary directory and
 * build the byte record the object stores: a path string, an opacity byte, then width and height.
 * Most tests check exact pixels at chosen points, so the colours and coordinates in them are
 * worked out from the rectangle each test sets.
 */
#include "batch/overlays/PhotoObject.h"

#include <thread>

#include <QImage>
#include <QPainter>
#include <QTemporaryDir>
#include <QWidget>

#include <gtest/gtest.h>

#include "batch/support/OverlayFixtures.h"
#include "common/StringHelpers.h"
#include "support/HostileFiles.h"
#include "support/ArchiveBytes.h"
#include "support/Pixels.h"

using namespace overlayfixtures;
using namespace support;

namespace {

// Left half red, right half blue.
Magick::Image TwoColourPicture(int w, int h)
{
    Magick::Image image(Magick::Geometry(w, h), Magick::Color("red"));
    image.classType(Magick::DirectClass);
    image.fillColor("blue");
    // DrawableRectangle takes inclusive corners, so for w = 400 it paints columns 200 to 399 blue
    // and leaves 0 to 199 red.
    image.draw(Magick::DrawableRectangle(w / 2, 0, w - 1, h - 1));
    return image;
}

std::string WritePicture(const QTemporaryDir& dir, const QString& name, Magick::Image image)
{
    const std::string path = WideToAnsi(dir.filePath(name));
    image.depth(8);
    image.write(path);
    return path;
}

QByteArray Record(const QString& path, quint8 opacity, qint32 w, qint32 h)
{
    // The nine bytes after the path are the opacity byte and two 32-bit integers. They hold the
    // rectangle's width and height, not its position.
    return ArchiveString(path) + QByteArray(1, char(opacity)) + Int32(w) + Int32(h);
}

} // namespace

TEST(PhotoObjectTest, NewOverlayIsEmptyAndDisabled)
{
    PhotoObject p;
    EXPECT_FALSE(p.m_bEnabled);
    // The default rectangle is 90 by 90, which is the size an untouched object stores.
    EXPECT_EQ(p.m_rect, CRect(10, 10, 100, 100));
    EXPECT_EQ(p.m_ptAnchor, CPoint(0, 0));
    EXPECT_EQ(p.m_rectBounds, CRect());
    EXPECT_EQ(p.m_pOwner, nullptr);
    EXPECT_EQ(p.m_nOpacity, 255);
    EXPECT_TRUE(p.m_strPath.empty());
    EXPECT_EQ(p.m_image.columns(), 0u);
}

TEST(PhotoObjectTest, LoadImageTakesThePicturesUprightSize)
{
    QTemporaryDir dir;
    PhotoObject p;
    p.m_rect = CRect(5, 7, 20, 20);
    const std::string png = WritePicture(dir, "logo é.png", TwoColourPicture(400, 300));
    ASSERT_TRUE(p.LoadImage(png));
    // Left and top stay at 5 and 7, and the picture's 400 by 300 sets the far edges: 5 + 400 = 405
    // and 7 + 300 = 307.
    EXPECT_EQ(p.m_rect, CRect(5, 7, 405, 307));
    EXPECT_EQ(p.m_strPath, png);

    // A picture stored turned on its side comes in upright.
    Magick::Image turned = TwoColourPicture(40, 20);
    // RightTop orientation means the stored 40 by 20 pixels are shown turned a quarter, so the
    // rectangle becomes 20 wide and 40 tall: (5, 7, 25, 47).
    turned.orientation(Magick::RightTopOrientation);
    const std::string tif = WritePicture(dir, "turned.tif", turned);
    ASSERT_TRUE(p.LoadImage(tif));
    EXPECT_EQ(p.m_rect, CRect(5, 7, 25, 47));

    // A failed read changes nothing: the picture chosen before stays.
    EXPECT_FALSE(p.LoadImage(WideToAnsi(dir.filePath("missing.png"))));
    EXPECT_EQ(p.m_strPath, tif);
    EXPECT_EQ(p.m_rect, CRect(5, 7, 25, 47));
    // m_fullSize also holds the upright size, 20 by 40, and not the stored 40 by 20.
    EXPECT_EQ(p.m_fullSize, QSize(20, 40));
}

TEST(PhotoObjectTest, LoadImageDoesNotLetTheLibraryInterpretTheName)
{
    PhotoObject p;
    // Read by name, the library would make a red picture of this.
    EXPECT_FALSE(p.LoadImage("xc:red"));
    EXPECT_EQ(p.m_image.columns(), 0u);
}

TEST(PhotoObjectTest, StoreWritesPathOpacityAndRectangleSize)
{
    PhotoObject p;
    // An empty path, opacity 255 and the default 90 by 90 size give a 13-byte record.
    EXPECT_EQ(StoreObject(p).toHex(), Record("", 255, 90, 90).toHex());
    EXPECT_EQ(StoreObject(p).size(), 13);

    p.m_strPath = WideToAnsi(QString::fromUtf8("/tmp/ü.png"));
    p.m_nOpacity = 64;
    p.m_rect = CRect(-5, 0, 195, 50);
    // The expected bytes are a string prefix and the length 10, then the path's ten 16-bit
    // characters, then 0x40 = 64 for opacity, then 200 (0xc8) and 50 (0x32) little-endian. The
    // left edge of -5 is not stored, only the width 195 - (-5) = 200.
    const QByteArray expected = QByteArray::fromHex("fffeff0a"
                                                    "2f0074006d0070002f00fc002e0070006e006700"
                                                    "40"
                                                    "c8000000"
                                                    "32000000");
    EXPECT_EQ(StoreObject(p).toHex(), expected.toHex());
}

TEST(PhotoObjectTest, LoadReadsThePictureAndTheStoredSizeWins)
{
    QTemporaryDir dir;
    const std::string png = WritePicture(dir, "a.png", TwoColourPicture(400, 300));
    PhotoObject p;
    p.m_rect = CRect(3, 4, 10, 10);
    // The record's 200 by 200 wins over the file's 400 by 300 for the rectangle. Left and top 3, 4
    // stay, giving (3, 4, 203, 204), while m_fullSize keeps the file's size.
    EXPECT_EQ(LoadObject(p, Record(AnsiToWide(png), 128, 200, 200)), 0);
    EXPECT_EQ(p.m_strPath, png);
    EXPECT_EQ(p.m_nOpacity, 128);
    EXPECT_EQ(p.m_fullSize, QSize(400, 300));
    EXPECT_EQ(p.m_image.columns(), 0u); // nothing decoded until it is shown
    EXPECT_EQ(p.m_rect, CRect(3, 4, 203, 204));
    EXPECT_EQ(StoreObject(p), Record(AnsiToWide(png), 128, 200, 200));
}

TEST(PhotoObjectTest, LoadStateOfAPictureThatIsGoneKeepsTheRecordButShowsNothing)
{
    QTemporaryDir dir;
    PhotoObject p;
    p.m_strPath = "old.png";
    p.m_image = TwoColourPicture(10, 10);
    // A state record holds an enabled byte, then left 1, top 2, right 3, bottom 4, then anchor 30,
    // 40, then the object record. Right and bottom are replaced by left and top plus the stored
    // 120 by 80.
    const QByteArray record = QByteArray(1, '\1') + Int32(1) + Int32(2) + Int32(3) + Int32(4) + Int32(30) +
                              Int32(40) + Record(dir.filePath("gone.png"), 200, 120, 80);
    EXPECT_EQ(LoadObjectState(p, record), 0);
    EXPECT_TRUE(p.m_bEnabled);
    EXPECT_EQ(p.m_ptAnchor, CPoint(30, 40));
    EXPECT_EQ(p.m_rect, CRect(1, 2, 121, 82));
    // The file is missing, so the path is cleared while the rest of the record is still applied.
    EXPECT_TRUE(p.m_strPath.empty());
    EXPECT_EQ(p.m_nOpacity, 200);

    Magick::Image picture = SolidPicture(200, 150, "white");
    // The picture that was in memory before the load is not stamped either, so the white photo
    // stays white.
    p.Render(picture, 0, 0);
    EXPECT_EQ(Rgb(picture, 50, 50), qRgb(255, 255, 255));
}

TEST(PhotoObjectTest, RenderStretchesThePictureToTheRectangleWithItsOpacity)
{
    PhotoObject p;
    p.m_image = TwoColourPicture(400, 300);
    p.m_rect = CRect(0, 0, 200, 200);
    Magick::Image picture = SolidPicture(300, 300, "white");
    p.Render(picture, 50, 60);
    // 200 x 200 at (50, 60): red on the left half, blue on the right, no aspect kept.
    EXPECT_EQ(Rgb(picture, 49, 100), qRgb(255, 255, 255));
    EXPECT_EQ(Rgb(picture, 51, 61), qRgb(255, 0, 0));
    EXPECT_EQ(Rgb(picture, 248, 258), qRgb(0, 0, 255));
    // x = 251 lies just past 50 + 200 and y = 261 just past 60 + 200, so both are outside the
    // stamp.
    EXPECT_EQ(Rgb(picture, 251, 100), qRgb(255, 255, 255));
    EXPECT_EQ(Rgb(picture, 100, 261), qRgb(255, 255, 255));

    p.m_nOpacity = 128;
    Magick::Image half = SolidPicture(300, 300, "white");
    p.Render(half, 50, 60);
    // At opacity 128, red over white keeps red at 255 and brings green and blue to about 255 × (1
    // − 128/255) ≈ 127.
    const QRgb c = Rgb(half, 100, 100);
    EXPECT_EQ(qRed(c), 255);
    EXPECT_NEAR(qGreen(c), 127, 2);
    EXPECT_NEAR(qBlue(c), 127, 2);

    // An empty rectangle stamps nothing instead of failing.
    p.m_rect = CRect(0, 0, 0, 10);
    Magick::Image untouched = SolidPicture(20, 20, "white");
    p.Render(untouched, 0, 0);
    EXPECT_EQ(Rgb(untouched, 0, 5), qRgb(255, 255, 255));
}

TEST(PhotoObjectTest, DrawPaintsAtTheRectangleInDeviceCoordinates)
{
    PhotoObject p;
    p.m_image = TwoColourPicture(40, 40);
    p.m_rect = CRect(20, 30, 60, 50);
    p.m_nOpacity = 128;
    QImage screen(100, 100, QImage::Format_ARGB32);
    screen.fill(Qt::white);
    QPainter painter(&screen);
    // With the painter shifted by −10, a drawing in logical coordinates would land at x 10 to 50.
    // The checks expect x 20 to 59, so Draw places the rectangle in device coordinates.
    painter.translate(-10, -10);
    p.Draw(&painter);
    painter.end();
    EXPECT_EQ(screen.pixel(19, 40), qRgb(255, 255, 255));
    const QRgb left = screen.pixel(21, 31);
    EXPECT_EQ(qRed(left), 255);
    EXPECT_NEAR(qGreen(left), 127, 2);
    const QRgb right = screen.pixel(58, 48);
    EXPECT_EQ(qBlue(right), 255);
    EXPECT_NEAR(qRed(right), 127, 2);
    EXPECT_EQ(screen.pixel(60, 40), qRgb(255, 255, 255));
    EXPECT_EQ(screen.pixel(40, 50), qRgb(255, 255, 255));
}

TEST(PhotoObjectTest, TheAnchorFollowsAMoveAndTheLeftAndTopEdges)
{
    QWidget owner;
    owner.resize(400, 300);
    struct Case
    {
        const char* what;
        CRect after;
        CPoint anchor;
    } cases[] = {
        {"move", CRect(40, 30, 130, 120), CPoint(30, 20)},
        {"right edge", CRect(10, 10, 150, 100), CPoint(0, 0)},
        {"bottom edge", CRect(10, 10, 100, 10 + 40), CPoint(0, 0)},
        {"left edge", CRect(0, 10, 100, 100), CPoint(-10, 0)},
        {"top edge", CRect(10, 25, 100, 100), CPoint(0, 15)},
    };
    // Each case starts from the default (10, 10, 100, 100). The anchor moves by the change in left
    // and top, so a move gives (30, 20) and the left edge from 10 to 0 gives −10, while right and
    // bottom edges leave it at zero.
    for (const Case& c : cases) {
        PhotoObject p;
        p.m_nStyle = CRectTracker::resizeOutside | CRectTracker::dottedLine;
        p.m_pOwner = &owner;
        // m_rectBounds is filled before the change, so the comparison below shows that
        // OnChangedRect recomputed it for the new rectangle.
        p.GetBounds(&p.m_rectBounds);
        const CRect before = p.m_rect;
        p.m_rect = c.after;
        p.OnChangedRect(before);
        EXPECT_EQ(p.m_ptAnchor, c.anchor) << c.what;
        CRect bounds;
        p.GetBounds(&bounds);
        EXPECT_EQ(p.m_rectBounds, bounds) << c.what;
    }
    // Without an owner nothing follows.
    PhotoObject p;
    p.m_rect.OffsetRect(30, 20);
    p.OnChangedRect(CRect(10, 10, 100, 100));
    EXPECT_EQ(p.m_ptAnchor, CPoint(0, 0));
}

TEST(PhotoObjectTest, CloneIsIndependentAndRendersOnAnotherThread)
{
    QTemporaryDir dir;
    PhotoObject p;
    ASSERT_TRUE(p.LoadImage(WritePicture(dir, "two.png", TwoColourPicture(64, 48))));
    p.m_rect = CRect(0, 0, 32, 32);
    p.m_nOpacity = 200;
    p.m_ptAnchor = CPoint(7, 8);
    // The clone must store the same record and carry the anchor, which the record itself does not
    // hold.
    std::unique_ptr<IObject> copy = p.Clone();
    auto* photo = dynamic_cast<PhotoObject*>(copy.get());
    ASSERT_NE(photo, nullptr);
    EXPECT_EQ(StoreObject(*photo), StoreObject(p));
    EXPECT_EQ(photo->m_ptAnchor, CPoint(7, 8));

    Magick::Image here = SolidPicture(50, 50, "white");
    p.Render(here, 3, 3);
    EXPECT_LT(qGreen(Rgb(here, 10, 10)), 100); // stamped at all
    Magick::Image there = SolidPicture(50, 50, "white");
    // The clone renders on another thread and must match the original pixel for pixel over the
    // whole 50 by 50 image.
    std::thread worker([&] { copy->Render(there, 3, 3); });
    worker.join();
    for (int y = 0; y < 50; ++y)
        for (int x = 0; x < 50; ++x)
            ASSERT_EQ(Rgb(here, x, y), Rgb(there, x, y)) << x << "," << y;
    // Changing the clone's opacity leaves the original at 200.
    photo->m_nOpacity = 10;
    EXPECT_EQ(p.m_nOpacity, 200);

    // A picture given only in memory goes along, detached.
    PhotoObject inMemory;
    inMemory.m_image = TwoColourPicture(64, 48);
    std::unique_ptr<IObject> other = inMemory.Clone();
    auto& detached = dynamic_cast<PhotoObject&>(*other);
    // Recolouring a pixel of the clone's picture leaves the original's pixel red, so the two do
    // not share pixel data.
    detached.m_image.pixelColor(0, 0, Magick::Color("green"));
    EXPECT_EQ(Rgb(inMemory.m_image, 0, 0), qRgb(255, 0, 0));
}

// An overlay picture from a hostile file: a picture only when it decodes
// (with only a warning too), otherwise none and the path not taken.
TEST(PhotoObjectTest, HostileFilesTable)
{
    QTemporaryDir dir;
    for (const support::HostileFile& f : support::MakeHostileFiles(dir.path())) {
        SCOPED_TRACE(f.name);
        PhotoObject p;
        // LoadImage must succeed exactly for the files marked as decoding, and the path is set
        // only then. Every decoding file is expected to be 64 wide.
        EXPECT_EQ(p.LoadImage(WideToAnsi(f.path)), f.decodes);
        EXPECT_EQ(p.m_strPath.empty(), !f.decodes);
        if (f.decodes) {
            EXPECT_EQ(p.m_rect.Width(), 64);
        }
    }
}
