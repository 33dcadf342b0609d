/*
 * Tests for PhotoTracker, which holds one collage item's picture on the canvas. Loading an item
 * from the document sizes it. BuildImage and Render turn the kept picture into a bordered, framed,
 * turned and faded image, and RenderTo draws it onto an export target. The drawing, handle and
 * cursor calls place its outline. Each test writes its photos into a temporary folder, appends
 * items with AddItem and calls Load before building or drawing, because the tracker reads the item
 * from the document by its id. Item() returns a reference into the document, so a change made
 * through it is what the next build or render sees.
 */
#include <cmath>

#include <QDir>
#include <QFile>
#include <QPainter>
#include <QTemporaryDir>
#include <QWidget>

#include <gtest/gtest.h>

#include "collage/CZarnovaDoc.h"
#include "collage/PhotoTracker.h"
#include "collage/support/TrackerHost.h"
#include "support/Pixels.h"

namespace {

class PhotoTrackerTest : public testing::Test
{
protected:
    // Writes the picture at 8 bits per channel under the given name in the temporary folder and
    // returns the full path written.
    QString Write(const QString& name, Magick::Image img)
    {
        const QString path = dir.filePath(name);
        img.depth(8);
        img.write(path.toStdString());
        return path;
    }
    // Without a name the file is named after its size, for example p400x200.png, so two unnamed
    // photos of one size share one file.
    QString Photo(int w, int h, const QString& name = {})
    {
        return Write(name.isEmpty() ? QStringLiteral("p%1x%2.png").arg(w).arg(h) : name,
                     support::PhotoLike(w, h));
    }
    // The item is centred at 400, 300. A width and height of 0 leave it unsized, as a new item.
    // Clearing the modified flag afterwards lets a test check that Load itself leaves the document
    // unmodified.
    int AddItem(const QString& path, int width = 0, int height = 0, bool whiteBorder = true)
    {
        CollageItem item;
        item.path = path;
        item.x = 400;
        item.y = 300;
        item.width = width;
        item.height = height;
        item.whiteBorder = whiteBorder;
        doc.m_items.Add(item);
        doc.SetModifiedFlag(false);
        return item.id;
    }
    // Throws instead of returning null, so asking for an id that is not in the document fails the
    // test at once.
    CollageItem& Item(int id)
    {
        CollageItem* item = doc.m_items.Find(id);
        if (!item)
            throw std::runtime_error("no item");
        return *item;
    }
    // Turned so that 255 is fully opaque and 0 fully transparent, the scale every assertion below
    // uses.
    static int Alpha(const Magick::Image& img, int x, int y)
    {
        return 255 - ScaleQuantumToChar(img.pixelColor(x, y).alphaQuantum());
    }

    QTemporaryDir dir;
    CZarnovaDoc doc;
};

// The photo's pixel size, the size stored on the item before Load, and the size expected on the
// item after Load.
struct SizeCase
{
    int photoW, photoH, storedW, storedH, wantW, wantH;
};

TEST_F(PhotoTrackerTest, LoadSizesItemsWithoutChangingTheDocument)
{
    // With no stored size a landscape comes out 350 wide and a portrait 300 tall, each keeping the
    // photo's aspect. A stored size acts as a box the photo is fitted into: 400 x 400 holds the
    // 2:1 photo at 400 x 200, and in 100 x 10 the height limits it to 20 x 10.
    const SizeCase cases[] = {
        {1000, 500, 0, 0, 350, 175},   // new landscape item
        {500, 1000, 0, 0, 150, 300},   // new portrait item
        {1000, 500, -4, 60, 350, 175}, // damaged size: sized like a new one
        {1000, 500, 400, 400, 400, 200}, {1000, 500, 100, 10, 20, 10},
    };
    for (const SizeCase& c : cases) {
        const int id = AddItem(Photo(c.photoW, c.photoH), c.storedW, c.storedH);
        PhotoTracker t(&doc);
        ASSERT_TRUE(t.Load(id));
        EXPECT_EQ(Item(id).width, c.wantW) << c.photoW << "x" << c.photoH << " " << c.storedW;
        EXPECT_EQ(Item(id).height, c.wantH) << c.photoW << "x" << c.photoH << " " << c.storedW;
        EXPECT_EQ(t.m_nItemId, id);
        // Load rewrites width and height, yet the document must stay unmodified.
        EXPECT_FALSE(doc.IsModified());
    }
}

TEST_F(PhotoTrackerTest, LoadFailures)
{
    QFile junk(dir.filePath("junk.jpg"));
    ASSERT_TRUE(junk.open(QIODevice::WriteOnly));
    junk.write("not a picture");
    junk.close();
    // A file whose contents are not a picture, under a picture extension.
    const int bad = AddItem(junk.fileName(), 0, 0);
    PhotoTracker t(&doc);
    EXPECT_FALSE(t.Load(bad));
    // A failed load leaves the item unsized and still in the document.
    EXPECT_EQ(Item(bad).width, 0);
    EXPECT_EQ(doc.m_items.GetCount(), 1);
    // An id that no item has also fails.
    EXPECT_FALSE(t.Load(bad + 1000));
    // A tracker with no document can neither load nor build.
    PhotoTracker orphan(nullptr);
    EXPECT_FALSE(orphan.Load(bad));
    Magick::Image out;
    EXPECT_FALSE(orphan.BuildImage(10, 10, out));
}

TEST_F(PhotoTrackerTest, WhiteBorderAndTransparentTurnedCorners)
{
    const int id = AddItem(Photo(400, 200), 200, 100);
    PhotoTracker t(&doc);
    ASSERT_TRUE(t.Load(id));
    Magick::Image out;
    ASSERT_TRUE(t.BuildImage(200, 100, out));
    // The white border adds 5 pixels on each side: 200 x 100 becomes 210 x 110, reported as extras
    // of 10 each way.
    EXPECT_EQ(out.columns(), 210u);
    EXPECT_EQ(out.rows(), 110u);
    EXPECT_EQ(t.m_nExtraWidth, 10);
    EXPECT_EQ(t.m_nExtraHeight, 10);
    // Every point lies in the 5-pixel band: the two outer corners, the middle of the left edge,
    // the top edge and the right edge. Each must be opaque and near white, with its channels
    // summing above 2.95 of 3.
    for (auto [x, y] : {std::pair{0, 0}, {4, 55}, {209, 109}, {105, 2}, {207, 60}}) {
        const Magick::ColorRGB c = out.pixelColor(x, y);
        EXPECT_EQ(Alpha(out, x, y), 255) << x << "," << y;
        EXPECT_GT(c.red() + c.green() + c.blue(), 2.95) << x << "," << y;
    }
    // Inside the band: the photo's dark mark near its top-left corner.
    const Magick::ColorRGB mark = out.pixelColor(5 + 28, 5 + 14);
    EXPECT_LT(mark.red() + mark.green() + mark.blue(), 1.0);

    // A quarter turn swaps the picture's sides.
    Item(id).rotation = 90;
    ASSERT_TRUE(t.BuildImage(200, 100, out));
    EXPECT_EQ(out.columns(), 110u);
    EXPECT_EQ(out.rows(), 210u);

    Item(id).rotation = 45;
    ASSERT_TRUE(t.BuildImage(200, 100, out));
    // At 45 degrees each output pixel is turned back about the centre into the unturned 210 x 110
    // picture. The value outside is how far it lies beyond the nearest edge.
    const double cx = out.columns() / 2.0, cy = out.rows() / 2.0, a = 45 * M_PI / 180;
    int checked = 0;
    for (unsigned y = 0; y < out.rows(); ++y)
        for (unsigned x = 0; x < out.columns(); ++x) {
            // Position in the unturned 210 x 110 picture.
            const double dx = x + 0.5 - cx, dy = y + 0.5 - cy;
            const double u = dx * std::cos(a) + dy * std::sin(a), v = -dx * std::sin(a) + dy * std::cos(a);
            const double outside = std::max(std::abs(u) - 105, std::abs(v) - 55);
            // Pixels more than 2 beyond an edge must be transparent and pixels more than 2 within
            // must be opaque. The 2-pixel margin skips the blended edge.
            if (outside > 2) {
                ASSERT_EQ(Alpha(out, x, y), 0) << x << "," << y;
                ++checked;
            } else if (outside < -2) {
                ASSERT_EQ(Alpha(out, x, y), 255) << x << "," << y;
            }
        }
    // Proves that the transparent corners were really reached, and not a picture that merely fills
    // its box.
    EXPECT_GT(checked, 5000);
}

TEST_F(PhotoTrackerTest, OpacityAndNoBorder)
{
    const int id = AddItem(Photo(400, 200), 200, 100, false);
    // An opacity of 128 of 255 gives an alpha within 1 of 128 at the centre. Without a border
    // there are no extras, so the width stays 200.
    Item(id).opacity = 128;
    PhotoTracker t(&doc);
    ASSERT_TRUE(t.Load(id));
    Magick::Image out;
    ASSERT_TRUE(t.BuildImage(200, 100, out));
    EXPECT_EQ(out.columns(), 200u);
    EXPECT_EQ(t.m_nExtraWidth, 0);
    EXPECT_NEAR(Alpha(out, 100, 50), 128, 1);
}

// The screen picture may come from a reduced copy, but must have the size the full photo gives.
TEST_F(PhotoTrackerTest, ReducedCopyGivesTheFullPicturesSizes)
{
    // Odd sides, so that the reduced copy's aspect differs from the full picture's; a
    // small stored size, so that the JPEG is decoded at an eighth.
    Magick::Image photo = support::PhotoLike(241, 181);
    // Saved as JPEG so that Load can decode it at a reduced scale.
    photo.magick("JPEG");
    const QString path = Write(QStringLiteral("big.jpg"), photo);
    Magick::Image full;
    full.read(path.toStdString());
    const int id = AddItem(path, 20, 15, false);
    PhotoTracker t(&doc);
    ASSERT_TRUE(t.Load(id));
    // An eighth-scale decode is well under half of the 241 columns.
    EXPECT_LT(t.m_image.columns(), 241u / 2) << "the kept copy should be reduced";
    // For each requested size, including the degenerate 1 x 1 and 10 x 1 and sizes above the kept
    // copy's, the output must be as large as zooming the full 241 x 181 picture into that box.
    for (auto [w, h] : {std::pair{35, 26}, {34, 30}, {10, 1}, {1, 1}, {100, 100}, {240, 180}}) {
        Magick::Image want = full;
        want.zoom(Magick::Geometry(w, h));
        Magick::Image out;
        ASSERT_TRUE(t.BuildImage(w, h, out));
        EXPECT_EQ(out.columns(), want.columns()) << w << "x" << h;
        EXPECT_EQ(out.rows(), want.rows()) << w << "x" << h;
    }
}

// Every render zooms from the kept copy: a decode that gave much more than the size asked for
// (a JPEG reduced by a coarse step, or not reduced at all) is shrunk to that size once; a
// photo smaller than it is kept whole.
TEST_F(PhotoTrackerTest, KeptCopyIsShrunkToItsRoom)
{
    // Photo sides both above and below the 525-pixel room.
    for (int side : {2000, 1600, 800, 400}) {
        Magick::Image photo = support::PhotoLike(side, side * 3 / 4);
        photo.magick("JPEG");
        const int id = AddItem(Write(QStringLiteral("cam%1.jpg").arg(side), photo), 350, 262, false);
        PhotoTracker t(&doc);
        ASSERT_TRUE(t.Load(id));
        // The room is one and a half times the stored size: 350 x 262 gives 525 x 393 at this
        // zoom.
        ASSERT_EQ(PhotoTracker::LoadKeepSize(Item(id), t.m_dZoom), QSize(525, 393));
        const int kept = static_cast<int>(t.m_image.columns());
        // A photo narrower than the room is kept whole. A wider one is shrunk to between 525 and
        // 656 (525 * 5 / 4) columns.
        if (side < 525) {
            EXPECT_EQ(kept, side);
        } else {
            EXPECT_GE(kept, 525) << side;
            EXPECT_LE(kept, 525 * 5 / 4) << side;
        }
        // FullSize still reports the file's own size, whatever was kept.
        EXPECT_EQ(t.FullSize(), QSize(side, side * 3 / 4));
    }
}

TEST_F(PhotoTrackerTest, ExportStartsFromTheFullPicture)
{
    // One-pixel stripes survive only at full resolution.
    Magick::Image stripes(Magick::Geometry(200, 150), Magick::Color("white"));
    stripes.classType(Magick::DirectClass);
    Magick::PixelPacket* px = stripes.getPixels(0, 0, 200, 150);
    // Every second pixel in row-major order is made black. With an even 200 columns, this gives
    // one-pixel vertical stripes.
    for (int i = 0; i < 200 * 150; i += 2)
        px[i].red = px[i].green = px[i].blue = 0;
    stripes.syncPixels();
    const int id = AddItem(Write(QStringLiteral("stripes.png"), stripes), 200, 150, false);
    Item(id).x = 200;
    Item(id).y = 150;
    PhotoTracker t(&doc);
    // Zoom 0.1 keeps a screen copy under 100 columns, too small to hold the stripes.
    t.m_dZoom = 0.1;
    ASSERT_TRUE(t.Load(id));
    ASSERT_LT(t.m_image.columns(), 100u);

    // A red target. The 200 x 150 item centred at 200, 150 covers 100..300 across and 75..225
    // down.
    Magick::Image target(Magick::Geometry(400, 300), Magick::Color("red"));
    t.RenderTo(target);
    int contrast = 0;
    // Neighbouring green values differ by more than 200 only when the stripes were drawn from the
    // full-resolution file.
    for (int x = 190; x < 210; ++x) {
        const int a = ScaleQuantumToChar(target.pixelColor(x, 150).greenQuantum());
        const int b = ScaleQuantumToChar(target.pixelColor(x + 1, 150).greenQuantum());
        contrast = std::max(contrast, std::abs(a - b));
    }
    EXPECT_GT(contrast, 200);
    // Placed centred on the item: red is left only outside its 200 x 150 box.
    EXPECT_EQ(ScaleQuantumToChar(target.pixelColor(99, 150).redQuantum()), 255);
    EXPECT_EQ(ScaleQuantumToChar(target.pixelColor(99, 150).greenQuantum()), 0);
    // One of two neighbouring columns is a white stripe, so the sum is not zero just inside the
    // box.
    EXPECT_NE(ScaleQuantumToChar(target.pixelColor(101, 150).greenQuantum()) +
                  ScaleQuantumToChar(target.pixelColor(102, 150).greenQuantum()),
              0);
    EXPECT_EQ(ScaleQuantumToChar(target.pixelColor(200, 74).greenQuantum()), 0);
    EXPECT_NE(ScaleQuantumToChar(target.pixelColor(200, 76).greenQuantum()) +
                  ScaleQuantumToChar(target.pixelColor(201, 76).greenQuantum()),
              0);

    // With the file gone the export still has the photo, from the screen copy.
    ASSERT_TRUE(QFile::remove(Item(id).path));
    Magick::Image again(Magick::Geometry(400, 300), Magick::Color("red"));
    t.RenderTo(again);
    // The centre is no longer red, so the screen copy filled the box.
    EXPECT_NE(ScaleQuantumToChar(again.pixelColor(200, 150).greenQuantum()), 0);
}

// A zoom too small for a whole pixel still builds a 1 x 1 photo, not the full picture.
TEST_F(PhotoTrackerTest, TinyZoomBuildsAtLeastOnePixel)
{
    const int id = AddItem(Photo(400, 200), 200, 100);
    PhotoTracker t(&doc);
    t.m_dZoom = 0.004;
    ASSERT_TRUE(t.Load(id));
    // Zoom 0.004 of 200 is 0.8 of a pixel. The photo is built at 1 x 1 plus the 10-pixel border,
    // giving 11 x 11, and the stored width is left at 200.
    EXPECT_EQ(t.Bitmap().size(), QSize(11, 11));
    EXPECT_EQ(Item(id).width, 200);
}

TEST_F(PhotoTrackerTest, DrawsPictureAndDecorations)
{
    const int id = AddItem(Photo(400, 200), 200, 100);
    PhotoTracker t(&doc);
    ASSERT_TRUE(t.Load(id));
    QImage canvas(800, 600, QImage::Format_ARGB32_Premultiplied);
    auto paint = [&](auto draw) {
        canvas.fill(Qt::black);
        QPainter p(&canvas);
        draw(p);
    };
    paint([&](QPainter& p) { t.DrawImage(&p); });
    // At zoom 1 the bordered picture spans 295..505 by 245..355 (see PlaceCase), so x 297 lies in
    // the left white band.
    EXPECT_EQ(canvas.pixel(297, 300), qRgb(255, 255, 255)) << "the white border, blended whole";
    // Stretched while a resize runs: drawn at 192 of 255.
    const CRect placed = t.m_rect;
    // Widens the placed rectangle as a resize does. The original is restored afterwards so that
    // the handle checks use the placed size.
    t.m_rect.InflateRect(20, 10);
    paint([&](QPainter& p) { t.DrawImage(&p); });
    // x 276 falls in the stretched left band: white drawn at 192 of 255 over black reads about 192
    // red.
    EXPECT_NEAR(qRed(canvas.pixel(276, 300)), 192, 2);
    t.m_rect = placed;

    // With this style DrawTracker draws the corner handles in green and the rotate handle in
    // yellow.
    t.m_nStyle = CRectTracker::dottedLine | CRectTracker::resizeOutside;
    paint([&](QPainter& p) { t.DrawTracker(&p); });
    CRect h;
    t.GetHandleRect(CRectTracker::hitTopLeft, &h);
    EXPECT_EQ(canvas.pixel(h.left + 4, h.top + 4), qRgb(0, 255, 0));
    const CRect r = t.GetRotateHandleRect();
    EXPECT_EQ(canvas.pixel(r.left + 4, r.top + 4), qRgb(255, 255, 0));
    // Lines are 2 pixels wide: look for them in a short run across the line.
    auto lineAt = [&](int x, int y, bool vertical) {
        for (int d = -2; d <= 2; ++d)
            if (canvas.pixel(vertical ? x + d : x, vertical ? y : y + d) == qRgb(0, 128, 255))
                return true;
        return false;
    };
    // The top edge is at 245, so the outline sits just above it at 244.
    EXPECT_TRUE(lineAt(350, 244, false)) << "the outline above the top edge";
    // y 260 is inside the picture, where no outline is drawn.
    EXPECT_FALSE(lineAt(350, 260, false));

    t.m_bHideRotateHandle = true;
    paint([&](QPainter& p) { t.DrawTracker(&p); });
    // With the rotate handle hidden, its spot keeps the black background.
    EXPECT_EQ(canvas.pixel(r.left + 4, r.top + 4), qRgb(0, 0, 0));

    // Turning: only the turned outline, no corner handles.
    t.m_bHideRotateHandle = false;
    t.m_bRotating = true;
    Item(id).rotation = 90;
    paint([&](QPainter& p) { t.DrawTracker(&p); });
    EXPECT_EQ(canvas.pixel(h.left + 4, h.top + 4), qRgb(0, 0, 0));
    // Turned by 90 degrees the box spans 345..455 across, so its right side is at 455. The
    // unturned right edge at 505 must not be drawn.
    EXPECT_TRUE(lineAt(455, 300, true)) << "the turned outline's right side";
    EXPECT_FALSE(lineAt(505, 300, true)) << "no unturned outline";
}

// The zoom, the item's rotation, the expected tracker rectangle and the expected rotate handle
// rectangle.
struct PlaceCase
{
    double zoom;
    int rotation;
    CRect rect;
    CRect handle;
};

TEST_F(PhotoTrackerTest, PlaceAndRotateHandle)
{
    // At zoom 1 the 210 x 110 picture is centred on 400, 300, and at 90 degrees it is 110 x 210.
    // At 0.5 the centre is 200, 150 and the picture is 100 x 50 plus 10, which is 110 x 60. The
    // handle is 8 x 8, centred on x 400 near the top, or at 458, 300 on the right side when
    // turned.
    const PlaceCase cases[] = {
        {1.0, 0, {295, 245, 505, 355}, {396, 238, 404, 246}},
        {1.0, 90, {345, 195, 455, 405}, {454, 296, 462, 304}},
        {0.5, 0, {145, 120, 255, 180}, {196, 117, 204, 125}},
    };
    for (const PlaceCase& c : cases) {
        const int id = AddItem(Photo(400, 200), 200, 100);
        Item(id).rotation = c.rotation;
        PhotoTracker t(&doc);
        t.m_dZoom = c.zoom;
        ASSERT_TRUE(t.Load(id));
        EXPECT_EQ(t.m_rect, c.rect) << c.zoom << " " << c.rotation;
        // The screen bitmap is as wide as the tracker rectangle.
        EXPECT_EQ(t.Bitmap().width(), c.rect.Width());
        EXPECT_EQ(t.GetRotateHandleRect(), c.handle) << c.zoom << " " << c.rotation;
    }
}

TEST_F(PhotoTrackerTest, CursorOverTheRotateHandle)
{
    const int id = AddItem(Photo(400, 200), 200, 100);
    PhotoTracker t(&doc);
    ASSERT_TRUE(t.Load(id));
    t.m_nStyle = CRectTracker::dottedLine | CRectTracker::resizeOutside;
    QWidget canvas;
    canvas.resize(800, 600);
    const QCursor rotate(Qt::CrossCursor);
    // 400, 242 is the rotate handle's centre, so the given cross cursor is set. 400, 300 is on the
    // body and gets size-all. 10, 10 is off the tracker and returns false.
    EXPECT_TRUE(t.SetCursor(&canvas, CRectTracker::hitClient, rotate, CPoint(400, 242)));
    EXPECT_EQ(canvas.cursor().shape(), Qt::CrossCursor);
    EXPECT_TRUE(t.SetCursor(&canvas, CRectTracker::hitClient, rotate, CPoint(400, 300)));
    EXPECT_EQ(canvas.cursor().shape(), Qt::SizeAllCursor);
    EXPECT_FALSE(t.SetCursor(&canvas, CRectTracker::hitClient, rotate, CPoint(10, 10)));
}

} // namespace

namespace {

// The frame is parsed once per frame path: a definition file removed after the first build
// still frames the photo, and a new path is read anew.
TEST_F(PhotoTrackerTest, FrameIsReadOncePerPath)
{
    // Writes a square frame picture 3 * side wide as "BIF0" followed by its PNG bytes, then a .psi
    // definition that names it and sets corners and blanks to side. Returns the .psi path.
    auto writeFrame = [&](const QString& name, int side) {
        const Magick::Image pic = support::PhotoLike(3 * side, 3 * side);
        Magick::Image copy = pic;
        copy.magick("PNG");
        Magick::Blob blob;
        copy.write(&blob);
        QFile bif(dir.filePath(name + ".bif"));
        EXPECT_TRUE(bif.open(QIODevice::WriteOnly));
        bif.write("BIF0", 4);
        bif.write(static_cast<const char*>(blob.data()), qint64(blob.length()));
        bif.close();
        QFile psi(dir.filePath(name + ".psi"));
        EXPECT_TRUE(psi.open(QIODevice::WriteOnly));
        psi.write(QStringLiteral("frame_file=%1.png\nframe_type=opaque\nframe_corner=%2 %2 %2 %2\n"
                                 "frame_blank=%2 %2 %2 %2\n")
                      .arg(name)
                      .arg(side)
                      .toLatin1());
        psi.close();
        return dir.filePath(name + ".psi").toStdString();
    };
    const std::string first = writeFrame("first", 12);
    const int id = AddItem(Photo(400, 200), 200, 100);
    Item(id).framePath = first;
    PhotoTracker t(&doc);
    ASSERT_TRUE(t.Load(id));
    const int framedExtra = t.m_nExtraWidth;
    ASSERT_GT(framedExtra, 10);
    // The definition is deleted after the first build. Render must still frame the photo from what
    // was already parsed.
    ASSERT_TRUE(QFile::remove(QString::fromStdString(first)));
    t.Render();
    EXPECT_EQ(t.m_nExtraWidth, framedExtra);
    // A new path is read anew: its side of 4 gives extras between the plain border's 10 and the
    // first frame's.
    Item(id).framePath = writeFrame("second", 4);
    t.Render();
    EXPECT_GT(t.m_nExtraWidth, 10);
    EXPECT_LT(t.m_nExtraWidth, framedExtra);
    // With no frame path, only the 10-pixel white border remains.
    Item(id).framePath.clear();
    t.Render();
    EXPECT_EQ(t.m_nExtraWidth, 10);
}

} // namespace
