/*
 * Drives a PhotoTracker with Qt test events in a shown TrackerHost and checks what each drag
 * writes to the CZarnovaDoc item. The fixture writes a 400 x 200 photo, shows a second window and
 * then the host, and makes the host active. Add puts one 200 x 100 item and its tracker at a given
 * zoom, turn and frame. Each test gives PressAndRun a press point and a list of steps: the
 * deferred events from Move, Release, Escape, RightButton and GrabElsewhere, plus probes that read
 * state between them. Results are read back as the item's stored values, the tracker's rectangle
 * and bitmap, host.LastResult() and the document's modified flag.
 */
#include <cmath>

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include "collage/CZarnovaDoc.h"
#include "collage/PhotoTracker.h"
#include "collage/support/TrackerHost.h"
#include "support/Pixels.h"
#include "support/Wait.h"

namespace {

// The item id before Add stores a real one.
constexpr int kPhotoId = -1;

class PhotoTrackerDrag : public testing::Test
{
protected:
    void SetUp() override
    {
        Magick::Image photo = support::PhotoLike(400, 200);
        photo.write(dir.filePath("photo.png").toStdString());
        // The other window is shown first: a window activated during a drag ends it.
        other.resize(50, 50);
        other.show();
        ASSERT_TRUE(support::WaitForExposed(&other));
        host.resize(800, 600);
        host.show();
        ASSERT_TRUE(support::WaitForExposed(&host));
        // The host must be active so that key clicks such as Escape reach it.
        host.activateWindow();
        ASSERT_TRUE(support::WaitForActive(&host));
    }

    PhotoTracker* Add(double zoom, int x = 400, int y = 300, int rotation = 0, const std::string& frame = {})
    {
        CollageItem item;
        item.path = dir.filePath("photo.png");
        item.x = x;
        item.y = y;
        item.width = 200;
        item.height = 100;
        item.rotation = rotation;
        item.framePath = frame;
        doc.m_items.Add(item);
        // The flag is cleared after adding, so IsModified later reflects only the drag.
        doc.SetModifiedFlag(false);
        id = item.id;
        // AddTracker may return null, so the tracker is selected only when one came back. The test
        // then fails on its own ASSERT.
        PhotoTracker* t = host.AddTracker(id, zoom);
        if (t)
            host.Select(t);
        return t;
    }
    CollageItem& Item()
    {
        // Throwing turns a missing item into a failed test instead of a null dereference.
        CollageItem* item = doc.m_items.Find(id);
        if (!item)
            throw std::runtime_error("no item");
        return *item;
    }
    // A frame adding 12 pixels on every side, drawn over the photo's edge.
    std::string MakeFrame()
    {
        Magick::Image pic(Magick::Geometry(60, 60), Magick::Color("#c08040"));
        pic.classType(Magick::DirectClass);
        pic.depth(8);
        pic.magick("PNG");
        Magick::Blob blob;
        pic.write(&blob);
        QFile bif(dir.filePath("edge.bif"));
        EXPECT_TRUE(bif.open(QIODevice::WriteOnly));
        // The .bif file is a 4-byte "BIF0" tag followed by the PNG data.
        bif.write("BIF0", 4);
        bif.write(static_cast<const char*>(blob.data()), qint64(blob.length()));
        bif.close();
        QFile psi(dir.filePath("edge.psi"));
        EXPECT_TRUE(psi.open(QIODevice::WriteOnly));
        // A transparent frame with 12-pixel corners and blanks on every side. With the 10-pixel
        // white band this gives the 34 extra the resize test expects.
        psi.write("frame_file=edge.png\nframe_type=transparent\nframe_corner=12 12 12 12\nframe_blank=12 12 "
                  "12 12\n");
        psi.close();
        return psi.fileName().toStdString();
    }

    // Each helper returns the event unsent, so PressAndRun can send it at its turn in the step
    // list.
    std::function<void()> Move(int x, int y)
    {
        return [this, x, y] { QTest::mouseMove(&host, QPoint(x, y)); };
    }
    std::function<void()> Release(int x, int y)
    {
        return [this, x, y] { QTest::mouseRelease(&host, Qt::LeftButton, {}, QPoint(x, y)); };
    }
    std::function<void()> Escape()
    {
        return [this] { QTest::keyClick(&host, Qt::Key_Escape); };
    }
    std::function<void()> RightButton(int x, int y)
    {
        return [this, x, y] { QTest::mousePress(&host, Qt::RightButton, {}, QPoint(x, y)); };
    }
    std::function<void()> GrabElsewhere()
    {
        return [this] { other.grabMouse(); };
    }
    // The steps after the ending have run by now: only the other window's grab is left.
    void ReleaseOtherGrab()
    {
        if (QWidget::mouseGrabber() == &other)
            other.releaseMouse();
    }

    QTemporaryDir dir;
    CZarnovaDoc doc;
    TrackerHost host{&doc};
    QWidget other;
    int id = kPhotoId;
};

TEST_F(PhotoTrackerDrag, MoveAtHalfZoomStoresDocumentCentre)
{
    PhotoTracker* t = Add(0.5);
    ASSERT_TRUE(t);
    ASSERT_EQ(t->m_rect.CenterPoint(), CPoint(200, 150));
    // At zoom 0.5 the item at (400, 300) shows its centre at (200, 150). The mouse moves by (101,
    // 51) on screen, which is (202, 102) in the document, so the stored centre becomes (602, 402).
    PressAndRun(host, {200, 150}, {Move(250, 180), Move(301, 201), Release(301, 201)});
    EXPECT_EQ(host.LastResult(), 1);
    EXPECT_EQ(Item().x, 602);
    EXPECT_EQ(Item().y, 402);
    EXPECT_EQ(t->m_rect.CenterPoint(), CPoint(301, 201));
    EXPECT_TRUE(doc.IsModified());
}

TEST_F(PhotoTrackerDrag, PlainClickChangesNothing)
{
    PhotoTracker* t = Add(0.5, 401, 301);
    ASSERT_TRUE(t);
    const CRect before = t->m_rect;
    // A release with no move in between must report 0 and leave the item, the rectangle and the
    // modified flag untouched.
    PressAndRun(host, {200, 150}, {Release(200, 150)});
    EXPECT_EQ(host.LastResult(), 0);
    EXPECT_EQ(Item().x, 401);
    EXPECT_EQ(Item().y, 301);
    EXPECT_EQ(t->m_rect, before);
    EXPECT_FALSE(doc.IsModified());
}

// How a move can end early, and whether that ending puts the item back.
struct CancelCase
{
    const char* name;
    bool restores; // false: the move stays where the capture was lost
};

class PhotoTrackerMoveCancel : public PhotoTrackerDrag, public testing::WithParamInterface<CancelCase>
{
};

TEST_P(PhotoTrackerMoveCancel, EndsTheMove)
{
    PhotoTracker* t = Add(1.0);
    ASSERT_TRUE(t);
    const CRect before = t->m_rect;
    int liveX = 0;
    // The name picks the ending: Escape, a right-button press, or the other window grabbing the
    // mouse.
    std::function<void()> end = std::string(GetParam().name) == "escape"  ? Escape()
                                : std::string(GetParam().name) == "right" ? RightButton(450, 330)
                                                                          : GrabElsewhere();
    // The probe reads the item while the move is live. The last move comes after the ending and
    // must not reach the item.
    PressAndRun(host, {400, 300}, {Move(450, 330), [&] { liveX = Item().x; }, end, Move(500, 360)});
    // This releases the other window's grab so it does not leak into later tests.
    ReleaseOtherGrab();
    // At zoom 1 the screen move equals the document move: 400 + 50 = 450.
    EXPECT_EQ(liveX, 450) << "the centre follows the mouse live";
    if (GetParam().restores) {
        EXPECT_EQ(t->m_rect, before);
        EXPECT_EQ(Item().x, 400);
        EXPECT_EQ(Item().y, 300);
        EXPECT_FALSE(doc.IsModified());
    } else {
        EXPECT_EQ(t->m_rect.CenterPoint(), CPoint(450, 330));
        EXPECT_EQ(Item().x, 450);
        EXPECT_EQ(Item().y, 330);
        EXPECT_TRUE(doc.IsModified());
    }
    // However the drag ends, the host must not keep the mouse grab.
    EXPECT_NE(QWidget::mouseGrabber(), &host);
}

INSTANTIATE_TEST_SUITE_P(Endings, PhotoTrackerMoveCancel,
                         testing::Values(CancelCase{"escape", true}, CancelCase{"right", true},
                                         CancelCase{"capture", false}),
                         [](const auto& info) { return std::string(info.param.name); });

struct AngleCase
{
    // A mouse offset from the photo's centre and the rotation expected for it.
    int dx, dy, angle;
};

TEST_F(PhotoTrackerDrag, RotationFollowsTheMouseAngle)
{
    // Straight above the centre is 0; just left of straight below is -179.
    const AngleCase cases[] = {{0, -100, 0},   {100, 0, 90},    {0, 100, 180},
                               {-100, 0, -90}, {-2, 100, -179}, {-1, 100, 180}};
    PhotoTracker* t = Add(1.0);
    ASSERT_TRUE(t);
    for (const AngleCase& c : cases) {
        // Each round resets the item to no turn and rebuilds and re-places the tracker, so the
        // handle is at its unturned spot. The modified flag is cleared again.
        Item().rotation = 0;
        t->Render();
        t->Place();
        doc.SetModifiedFlag(false);
        const CRect handle = t->GetRotateHandleRect();
        const CPoint centre = t->m_rect.CenterPoint();
        bool outlineDuringDrag = false;
        PressAndRun(host, {handle.left + 4, handle.top + 4},
                    {Move(centre.x + c.dx, centre.y + c.dy), [&] { outlineDuringDrag = t->m_bRotating; },
                     Release(centre.x + c.dx, centre.y + c.dy)});
        EXPECT_EQ(Item().rotation, c.angle) << c.dx << "," << c.dy;
        EXPECT_EQ(host.LastResult(), 1);
        // m_bRotating is set while the handle is dragged and cleared after the release.
        EXPECT_TRUE(outlineDuringDrag);
        EXPECT_FALSE(t->m_bRotating);
        // A drag that ends at angle 0 stores the same value, and the document stays unmodified.
        EXPECT_EQ(doc.IsModified(), c.angle != 0);
    }
    // The picture was rebuilt at the last angle: turned by 180 it has its unturned size.
    EXPECT_EQ(t->Bitmap().size(), QSize(210, 110));
    Item().rotation = 0;
    t->Render();
    t->Place();
    const CRect handle = t->GetRotateHandleRect();
    // Dragging the handle to the right of the centre (400, 300) gives 90 degrees. The bitmap swaps
    // to 110 x 210 and the centre does not move.
    PressAndRun(host, {handle.left + 4, handle.top + 4}, {Move(500, 300), Release(500, 300)});
    EXPECT_EQ(t->Bitmap().size(), QSize(110, 210));
    EXPECT_EQ(t->m_rect.CenterPoint(), CPoint(400, 300));
}

struct RotateEndCase
{
    const char* name;
    int angle;
    int result;
};

class PhotoTrackerRotateEnd : public PhotoTrackerDrag, public testing::WithParamInterface<RotateEndCase>
{
};

// Escape keeps the live 90 degrees and reports 1. A right-button press or a grab by the other
// window puts the angle back to 0 and reports 0.
TEST_P(PhotoTrackerRotateEnd, KeepsOrRestoresTheAngle)
{
    PhotoTracker* t = Add(1.0);
    ASSERT_TRUE(t);
    const CRect handle = t->GetRotateHandleRect();
    const std::string name = GetParam().name;
    std::function<void()> end = name == "escape"  ? Escape()
                                : name == "right" ? RightButton(500, 300)
                                                  : GrabElsewhere();
    int live = 0;
    PressAndRun(host, {handle.left + 4, handle.top + 4},
                {Move(500, 300), [&] { live = Item().rotation; }, end, Move(400, 400)});
    ReleaseOtherGrab();
    EXPECT_EQ(live, 90);
    EXPECT_EQ(Item().rotation, GetParam().angle);
    EXPECT_EQ(host.LastResult(), GetParam().result);
    EXPECT_EQ(doc.IsModified(), GetParam().angle != 0);
    EXPECT_FALSE(t->m_bRotating);
    EXPECT_NE(QWidget::mouseGrabber(), &host);
}

INSTANTIATE_TEST_SUITE_P(Endings, PhotoTrackerRotateEnd,
                         testing::Values(RotateEndCase{"escape", 90, 1}, RotateEndCase{"right", 0, 0},
                                         RotateEndCase{"capture", 0, 0}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(PhotoTrackerDrag, RotateHandleWhileCapturedElsewhereOnlyRepaints)
{
    PhotoTracker* t = Add(1.0);
    ASSERT_TRUE(t);
    const CRect handle = t->GetRotateHandleRect();
    other.grabMouse();
    // When another widget holds the mouse, TrackMouse returns 0 at once without starting a turn.
    EXPECT_EQ(t->TrackMouse(&host, {handle.left + 4, handle.top + 4}), 0);
    other.releaseMouse();
    EXPECT_EQ(Item().rotation, 0);
    EXPECT_FALSE(t->m_bRotating);
}

// The tracker's zoom, the item's turn, and how far the bottom-right handle is dragged.
struct ResizeCase
{
    double zoom;
    int rotation;
    int dx; // drag of the bottom-right handle
};

class PhotoTrackerResize : public PhotoTrackerDrag, public testing::WithParamInterface<ResizeCase>
{
};

TEST_P(PhotoTrackerResize, CornerDragResizesAboutTheCentre)
{
    const ResizeCase c = GetParam();
    PhotoTracker* t = Add(c.zoom, 400, 300, c.rotation, MakeFrame());
    ASSERT_TRUE(t);
    // 34 = 12 + 12 from the frame's blanks + 10 from the white band.
    ASSERT_EQ(t->m_nExtraWidth, 34);
    const CRect start = t->m_rect;
    const CPoint centre = start.CenterPoint();
    CRect handle;
    t->GetHandleRect(CRectTracker::hitBottomRight, &handle);
    const QPoint press(handle.left + 4, handle.top + 4);
    // The photo's 2:1 aspect, which the stored size must keep.
    const double aspect = 2.0;

    bool sizeKept = false, handleHidden = false;
    CRect atRelease;
    // The first move goes half-way, and the probe checks the stored size and the rotate handle.
    // The second move reaches the end, and m_rect is recorded just before the release.
    PressAndRun(host, press,
                {Move(press.x() + c.dx / 2, press.y() + c.dx / 3),
                 [&] {
                     sizeKept = Item().width == 200 && Item().height == 100;
                     handleHidden = t->m_bHideRotateHandle;
                 },
                 Move(press.x() + c.dx, press.y() + c.dx / 2), [&] { atRelease = t->m_rect; },
                 Release(press.x() + c.dx, press.y() + c.dx / 2)});

    EXPECT_TRUE(sizeKept) << "the item keeps its size until the release";
    EXPECT_TRUE(handleHidden);
    EXPECT_FALSE(t->m_bHideRotateHandle);
    EXPECT_EQ(host.LastResult(), 1);
    EXPECT_TRUE(doc.IsModified());
    // Live, the box grows on both sides by what the corner moved.
    EXPECT_NEAR(atRelease.Width(), start.Width() + 2 * c.dx, 4);
    EXPECT_NEAR(atRelease.CenterPoint().x, centre.x, 3);

    // Stored: the photo's aspect, and a turned width (frame and border included) matching the box.
    const CollageItem& item = Item();
    // One side follows the other by integer truncation, so either way of rounding is accepted.
    EXPECT_TRUE(item.height == static_cast<int>(item.width / aspect) ||
                item.width == static_cast<int>(item.height * aspect))
        << item.width << "x" << item.height;
    EXPECT_EQ(c.dx > 0, item.width > 200);
    const double a = c.rotation * M_PI / 180;
    // This is the width of the turned box in document units. At no turn, a 320 x 160 item gives
    // 320 + 34 = 354, matching the example above.
    const double turned = (item.width + 34) * std::cos(a) + (item.height + 34) * std::sin(a);
    // The release may still move the corner by a pixel or two on the screen.
    EXPECT_NEAR(turned, static_cast<int>(atRelease.Width() / c.zoom), 3 / c.zoom);
    // After the release the bitmap is rebuilt at exactly the rectangle's size, and the centre
    // stays within a pixel.
    EXPECT_EQ(t->Bitmap().width(), t->m_rect.Width());
    EXPECT_EQ(t->Bitmap().height(), t->m_rect.Height());
    EXPECT_NEAR(t->m_rect.CenterPoint().x, centre.x, 1);
    EXPECT_NEAR(t->m_rect.CenterPoint().y, centre.y, 1);
}

INSTANTIATE_TEST_SUITE_P(Table, PhotoTrackerResize,
                         testing::Values(ResizeCase{1.0, 0, 60}, ResizeCase{1.0, 30, 60},
                                         ResizeCase{0.5, 0, 40}, ResizeCase{0.5, 30, 40},
                                         ResizeCase{1.0, 30, -40}),
                         [](const testing::TestParamInfo<ResizeCase>& info) {
                             const ResizeCase& c = info.param;
                             // Test names allow only letters, digits and underscores, so the sign
                             // is spelled out. For example, {1.0, 30, -40} becomes
                             // "Zoom100Turn30DragMinus40".
                             return "Zoom" + std::to_string(int(c.zoom * 100)) + "Turn" +
                                    std::to_string(c.rotation) + (c.dx < 0 ? "DragMinus" : "Drag") +
                                    std::to_string(c.dx < 0 ? -c.dx : c.dx);
                         });

} // namespace
