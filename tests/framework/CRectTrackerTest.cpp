/*
 * Checks a rectangle tracker's geometry, hit testing, cursors, drawing and interactive drag.
 * RecordingTracker logs the handle of every AdjustRect call and each OnChangedRect old/new pair,
 * and can replace the handle mask or skip the base size rule. TrackWidget calls Track from its
 * press handler, so the whole drag loop runs inside that press. The fixture feeds moves, releases,
 * keys and focus changes into that loop as a script of closures, each played while the loop waits,
 * then inspects the final rectangle and the logs.
 */
#include <functional>
#include <vector>

#include <QAction>
#include <QApplication>
#include <QImage>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QTest>
#include <QWidget>

#include <gtest/gtest.h>

#include "framework/CRectTracker.h"
#include "support/MouseScript.h"
#include "support/Wait.h"

namespace {

// One OnChangedRect call: the rectangle before the step and m_rect right after it.
struct Change
{
    CRect old;
    CRect now;
};

class RecordingTracker : public CRectTracker
{
public:
    using CRectTracker::CRectTracker;
    std::vector<Change> changes;
    std::vector<int> adjusted;
    std::function<void(CRect&)> afterChange; // may move m_rect like a subclass does
    // When false the base AdjustRect is skipped, so only the tracker's own handling limits the
    // rectangle.
    bool baseAdjust = true;
    // Returned as the handle mask: 0xFF keeps all eight handles, 0x0F only the four corners.
    UINT mask = 0xFF;

    void AdjustRect(int nHandle, CRect* pRect) override
    {
        adjusted.push_back(nHandle);
        if (baseAdjust)
            CRectTracker::AdjustRect(nHandle, pRect);
    }
    // Records the old rectangle with the current m_rect, then lets afterChange alter m_rect, which
    // is what the next step starts from.
    void OnChangedRect(const CRect& rectOld) override
    {
        changes.push_back({rectOld, m_rect});
        if (afterChange)
            afterChange(m_rect);
    }
    UINT GetHandleMask() const override { return mask; }
};

class TrackWidget : public QWidget
{
public:
    CRectTracker* tracker = nullptr;
    bool result = false;
    int presses = 0;

protected:
    // Only left presses start a drag; Track blocks until the drag ends, and its result and the
    // press count stay for the checks.
    void mousePressEvent(QMouseEvent* e) override
    {
        if (e->button() != Qt::LeftButton || !tracker)
            return;
        ++presses;
        result = tracker->Track(this, CPoint(e->position().toPoint()));
    }
    void paintEvent(QPaintEvent*) override { QPainter(this).fillRect(rect(), Qt::white); }
};

// The tracking loop runs inside the press: the script plays in it event by
// event, and steps left when it ends run after it.
using support::PressAndRun;

class CRectTrackerTrack : public ::testing::Test
{
protected:
    // A drag needs an exposed window; a fatal failure here ends SetUp and the test body does not
    // run.
    void SetUp() override
    {
        w.resize(400, 300);
        w.tracker = &t;
        w.show();
        ASSERT_TRUE(support::WaitForExposed(&w));
    }
    // Returns a deferred step, so the move is sent only when the tracking loop plays it.
    std::function<void()> Move(int x, int y)
    {
        return [this, x, y] { QTest::mouseMove(&w, QPoint(x, y)); };
    }
    std::function<void()> Release(int x, int y)
    {
        return [this, x, y] { QTest::mouseRelease(&w, Qt::LeftButton, {}, QPoint(x, y)); };
    }

    // Every drag starts from (50,50)-(150,150) with a dotted line and outside handles, whose
    // 8-pixel handles sit just beyond the edges.
    RecordingTracker t{CRect(50, 50, 150, 150), CRectTracker::dottedLine | CRectTracker::resizeOutside};
    TrackWidget w;
};

} // namespace

TEST(CRectTrackerTest, GeometryOfStyle18AndStyle0)
{
    // The rectangle is given inverted; GetTrueRect normalises it and adds the 8-pixel outside
    // handles, giving 42..158 on both axes.
    RecordingTracker t(CRect(150, 50, 50, 150), CRectTracker::dottedLine | CRectTracker::resizeOutside);
    CRect r;
    t.GetTrueRect(&r);
    EXPECT_EQ(r, CRect(42, 42, 158, 158));
    // Handles in order: the corners top-left, top-right, bottom-right, bottom-left, then the sides
    // top, right, bottom, left; a side handle is centred, from 100-4 to 100+4.
    const CRect handles[] = {{42, 42, 50, 50},  {150, 42, 158, 50},  {150, 150, 158, 158}, {42, 150, 50, 158},
                             {96, 42, 104, 50}, {150, 96, 158, 104}, {96, 150, 104, 158},  {42, 96, 50, 104}};
    for (int i = 0; i < 8; ++i) {
        t.GetHandleRect(i, &r);
        EXPECT_EQ(r, handles[i]) << "handle " << i;
    }

    struct Hit
    {
        CPoint pt;
        int standard; // all eight handles
        int corners;  // corner handles only
    };
    // A hit gives the handle number, 8 where the middle is hit and -1 for nothing. Handle
    // rectangles exclude their right and bottom edges, so (158,158) misses. The middle takes in
    // the one-pixel line: x=49 and x=150 count, x=151 does not. With the corner mask, side-handle
    // points give -1, except (49,100), which lies on the line and so is middle.
    const Hit hits[] = {
        {{42, 42}, 0, 0},     {{49, 49}, 0, 0},     {{157, 42}, 1, 1},   {{157, 157}, 2, 2},
        {{42, 157}, 3, 3},    {{100, 45}, 4, -1},   {{155, 100}, 5, -1}, {{100, 155}, 6, -1},
        {{45, 100}, 7, -1},   {{49, 100}, 7, 8},    {{100, 100}, 8, 8},  {{150, 149}, 8, 8},
        {{151, 140}, -1, -1}, {{158, 158}, -1, -1}, {{41, 60}, -1, -1},
    };
    for (const Hit& h : hits) {
        t.mask = 0xFF;
        EXPECT_EQ(t.HitTest(h.pt), h.standard) << h.pt.x << "," << h.pt.y;
        t.mask = 0x0F;
        EXPECT_EQ(t.HitTest(h.pt), h.corners) << h.pt.x << "," << h.pt.y;
    }

    // With style 0 there is no line or handle area: the true rectangle is the plain one and only
    // 50..149 hit the middle.
    t.m_nStyle = 0;
    t.GetTrueRect(&r);
    EXPECT_EQ(r, CRect(50, 50, 150, 150));
    EXPECT_EQ(t.HitTest({50, 50}), CRectTracker::hitMiddle);
    EXPECT_EQ(t.HitTest({149, 149}), CRectTracker::hitMiddle);
    EXPECT_EQ(t.HitTest({150, 100}), CRectTracker::hitNothing);
    EXPECT_EQ(t.HitTest({49, 100}), CRectTracker::hitNothing);
}

TEST(CRectTrackerTest, InsideHandlesAndCursors)
{
    // With resizeInside the handles lie within the rectangle, so the true rectangle is unchanged;
    // the bottom-right handle covers 102..110 by 52..60 and the left handle is centred on y=35,
    // from 31 to 39.
    CRectTracker t(CRect(10, 10, 110, 60), CRectTracker::resizeInside);
    CRect r;
    t.GetTrueRect(&r);
    EXPECT_EQ(r, CRect(10, 10, 110, 60));
    t.GetHandleRect(CRectTracker::hitBottomRight, &r);
    EXPECT_EQ(r, CRect(102, 52, 110, 60));
    t.GetHandleRect(CRectTracker::hitLeft, &r);
    EXPECT_EQ(r, CRect(10, 31, 18, 39));

    QWidget w;
    w.resize(200, 100);
    const struct
    {
        CPoint pt;
        bool shown;
        Qt::CursorShape shape;
    } cases[] = {
        {{11, 11}, true, Qt::SizeFDiagCursor},  {{108, 58}, true, Qt::SizeFDiagCursor},
        {{108, 11}, true, Qt::SizeBDiagCursor}, {{11, 58}, true, Qt::SizeBDiagCursor},
        {{60, 11}, true, Qt::SizeVerCursor},    {{11, 35}, true, Qt::SizeHorCursor},
        {{60, 35}, true, Qt::SizeAllCursor},    {{150, 35}, false, Qt::ArrowCursor},
    };
    // The cursor is reset to the arrow before each point so a stale shape cannot pass; outside the
    // rectangle SetCursor returns false and leaves it alone.
    for (const auto& c : cases) {
        w.setCursor(Qt::ArrowCursor);
        EXPECT_EQ(t.SetCursor(&w, CRectTracker::hitClient, c.pt), c.shown) << c.pt.x << "," << c.pt.y;
        EXPECT_EQ(w.cursor().shape(), c.shape) << c.pt.x << "," << c.pt.y;
    }
    // Any hit-test code other than hitClient makes SetCursor decline, even inside the rectangle.
    EXPECT_FALSE(t.SetCursor(&w, CRectTracker::hitClient + 1, {60, 35}));
}

TEST(CRectTrackerTest, DrawShowsLineOutsideAndHandles)
{
    QImage img(200, 200, QImage::Format_RGB32);
    // Each draw starts from a white image so only this style's pixels are seen.
    auto draw = [&img](UINT style) {
        img.fill(Qt::white);
        CRectTracker t(CRect(50, 50, 150, 150), style);
        QPainter p(&img);
        t.Draw(&p);
    };
    // Style 0 draws neither line nor handles.
    draw(0);
    EXPECT_EQ(img.pixel(49, 100), qRgb(255, 255, 255));
    EXPECT_EQ(img.pixel(45, 45), qRgb(255, 255, 255));

    draw(CRectTracker::solidLine | CRectTracker::resizeOutside);
    EXPECT_EQ(img.pixel(49, 80), qRgb(0, 0, 0)); // line one pixel outside
    EXPECT_EQ(img.pixel(50, 80), qRgb(255, 255, 255));
    EXPECT_EQ(img.pixel(45, 45), qRgb(0, 0, 0));   // corner handle
    EXPECT_EQ(img.pixel(154, 100), qRgb(0, 0, 0)); // side handle
    EXPECT_EQ(img.pixel(100, 100), qRgb(255, 255, 255));
}

TEST_F(CRectTrackerTrack, MiddleMoveFollowsTheMouse)
{
    t.m_nStyle = 0;
    // Pressing on the middle at (100,80) and ending at (130,100) shifts by (30,20), so
    // (50,50,150,150) becomes (80,70,180,170).
    PressAndRun(w, {100, 80}, {Move(110, 90), Move(130, 100), Release(130, 100)});
    EXPECT_TRUE(w.result);
    EXPECT_FALSE(t.WasCancelled());
    EXPECT_EQ(t.m_rect, CRect(80, 70, 180, 170));
    ASSERT_EQ(t.changes.size(), 3u); // two moves, then the release without a change
    EXPECT_EQ(t.changes[0].old, CRect(50, 50, 150, 150));
    // Steps chain: each old rectangle is the previous new one.
    EXPECT_EQ(t.changes[1].old, t.changes[0].now);
    EXPECT_EQ(t.changes[2].old, t.changes[2].now);
    for (int h : t.adjusted)
        EXPECT_EQ(h, CRectTracker::hitMiddle);
    // The tracker gives up its mouse grab when the drag ends.
    EXPECT_EQ(QWidget::mouseGrabber(), nullptr);
}

TEST_F(CRectTrackerTrack, HandleDragMovesOnlyItsCornerOrSide)
{
    struct Case
    {
        QPoint press;
        QPoint to;
        int handle;
        CRect expect;
    };
    // Each press lands in one handle's rectangle (the corners 150..158 or 42..50). A corner moves
    // both of its edges by the mouse offset, a side only its own: the top press goes up 20 and
    // right 30, yet only top changes, to 30.
    const Case cases[] = {
        {{154, 154}, {204, 184}, CRectTracker::hitBottomRight, {50, 50, 200, 180}},
        {{45, 45}, {25, 35}, CRectTracker::hitTopLeft, {30, 40, 150, 150}},
        {{154, 45}, {174, 65}, CRectTracker::hitTopRight, {50, 70, 170, 150}},
        {{45, 154}, {65, 204}, CRectTracker::hitBottomLeft, {70, 50, 150, 200}},
        {{100, 45}, {130, 25}, CRectTracker::hitTop, {50, 30, 150, 150}},
        {{152, 100}, {182, 130}, CRectTracker::hitRight, {50, 50, 180, 150}},
        {{100, 152}, {70, 172}, CRectTracker::hitBottom, {50, 50, 150, 170}},
        {{45, 100}, {15, 130}, CRectTracker::hitLeft, {20, 50, 150, 150}},
    };
    for (const Case& c : cases) {
        // Each case starts from the same rectangle and empty logs because the fixture's tracker is
        // shared by all cases.
        t.m_rect = CRect(50, 50, 150, 150);
        t.adjusted.clear();
        t.changes.clear();
        PressAndRun(w, c.press, {Move(c.to.x(), c.to.y()), Release(c.to.x(), c.to.y())});
        EXPECT_TRUE(w.result) << c.handle;
        EXPECT_EQ(t.m_rect, c.expect) << c.handle;
        // The first AdjustRect call names the handle under the press, which proves the press hit
        // the intended handle.
        ASSERT_FALSE(t.adjusted.empty()) << c.handle;
        EXPECT_EQ(t.adjusted.front(), c.handle);
        // One step for the move and one for the release.
        EXPECT_EQ(t.changes.size(), 2u) << c.handle;
    }
}

TEST_F(CRectTrackerTrack, CornerDragKeepsMinimumAndNeverTurnsInsideOut)
{
    // Dragging bottom-right far past top-left stops at an 8 by 8 rectangle anchored at the fixed
    // top-left corner.
    PressAndRun(w, {154, 154}, {Move(1, 1), Release(1, 1)});
    EXPECT_EQ(t.m_rect, CRect(50, 50, 58, 58));

    // A subclass that drops the base minimum still never gets an inside-out rectangle.
    t.m_rect = CRect(50, 50, 150, 150);
    t.baseAdjust = false;
    // Without that minimum, top-left dragged to (300,250) collapses onto the fixed bottom-right
    // corner (150,150) instead of crossing it.
    PressAndRun(w, {45, 45}, {Move(300, 250), Release(300, 250)});
    EXPECT_EQ(t.m_rect, CRect(150, 150, 150, 150));
}

TEST_F(CRectTrackerTrack, EachStepStartsFromTheRectangleOnChangedRectLeft)
{
    // Like a tracker that keeps its picture centred: moving the right side
    // also moves the left one.
    t.afterChange = [](CRect& r) { r.left -= 10; };
    // The press is on the right handle at x=152, so the right edge is 150 plus the total mouse
    // offset: 160, then 170. The left edge is whatever afterChange left, 40 and then 30. The
    // release step sees (30,50,170,150), and afterChange moves left once more, to 20.
    PressAndRun(w, {152, 100}, {Move(162, 100), Move(172, 100), Release(172, 100)});
    ASSERT_EQ(t.changes.size(), 3u);
    EXPECT_EQ(t.changes[0].old, CRect(50, 50, 150, 150));
    EXPECT_EQ(t.changes[0].now, CRect(50, 50, 160, 150));
    EXPECT_EQ(t.changes[1].old, CRect(40, 50, 160, 150));
    EXPECT_EQ(t.changes[1].now, CRect(40, 50, 170, 150));
    EXPECT_EQ(t.changes[2].old, CRect(30, 50, 170, 150));
    EXPECT_EQ(t.m_rect, CRect(20, 50, 170, 150));
}

TEST_F(CRectTrackerTrack, EscapeAndRightButtonPutTheRectangleBack)
{
    // An Escape key and a right-button press during the drag both cancel it.
    const std::function<void()> cancels[] = {
        [this] { QTest::keyClick(&w, Qt::Key_Escape); },
        [this] { QTest::mousePress(&w, Qt::RightButton, {}, QPoint(120, 120)); },
    };
    for (const auto& cancel : cancels) {
        t.m_rect = CRect(50, 50, 150, 150);
        t.changes.clear();
        // One move to (120,120), then the cancel: Track returns false, WasCancelled is set and
        // m_rect goes back to its value at the press.
        PressAndRun(w, {100, 100}, {Move(120, 120), cancel});
        EXPECT_FALSE(w.result);
        EXPECT_TRUE(t.WasCancelled());
        EXPECT_EQ(t.m_rect, CRect(50, 50, 150, 150));
        EXPECT_EQ(t.changes.size(), 1u); // the move only: no call for the cancel
        // Both buttons are released afterwards so the next round does not start with one held.
        QTest::mouseRelease(&w, Qt::RightButton, {}, QPoint(120, 120));
        QTest::mouseRelease(&w, Qt::LeftButton, {}, QPoint(120, 120));
    }
}

TEST_F(CRectTrackerTrack, LosingTheMouseEndsTheDragInPlace)
{
    QWidget child(&w);
    child.setGeometry(300, 200, 50, 50);
    child.show();
    QWidget otherWindow;
    otherWindow.resize(50, 50);
    QMenu menu;
    menu.addAction("Item");
    // The window must be active before the rounds, since one way of losing the mouse moves
    // activation to another window.
    w.activateWindow();
    QApplication::processEvents();
    ASSERT_TRUE(w.isActiveWindow());

    // Three ways the mouse can be taken from the drag, each with a matching step that hands it
    // back so every round starts alike.
    const struct
    {
        const char* name;
        std::function<void()> take;
        std::function<void()> giveBack;
    } ways[] = {
        {"another widget grabs", [&] { child.grabMouse(); }, [&] { child.releaseMouse(); }},
        {"a popup opens", [&] { menu.popup(QPoint(0, 0)); }, [&] { menu.close(), w.activateWindow(); }},
        {"the window is deactivated", [&] { otherWindow.show(), otherWindow.activateWindow(); },
         [&] { otherWindow.hide(), w.activateWindow(); }},
    };
    for (const auto& way : ways) {
        t.m_rect = CRect(50, 50, 150, 150);
        t.changes.clear();
        // The first move shifts by (20,10). Once the mouse is lost the loop ends, so the second
        // move changes nothing: Track still returns true without cancelling and m_rect stays
        // (70,60,170,160).
        PressAndRun(w, {100, 100}, {Move(120, 110), way.take, Move(140, 140)});
        EXPECT_TRUE(w.result) << way.name;
        EXPECT_FALSE(t.WasCancelled()) << way.name;
        EXPECT_EQ(t.m_rect, CRect(70, 60, 170, 160)) << way.name;
        EXPECT_EQ(t.changes.size(), 1u) << way.name; // no call for a lost mouse
        way.giveBack();
        // The left button pressed at the start is released only now, after the loop has returned.
        QTest::mouseRelease(&w, Qt::LeftButton, {}, QPoint(140, 140));
        QApplication::processEvents();
        // Handing the mouse back must leave the window active for the next round.
        EXPECT_TRUE(w.isActiveWindow()) << way.name;
    }
}

TEST_F(CRectTrackerTrack, ReturnsAtOnceWhenCapturedOrMissed)
{
    QWidget other;
    other.resize(50, 50);
    other.show();
    // While another widget holds the grab, Track returns false at once. A press outside the
    // rectangle and its handles, (300,250), does the same, and neither records a step or a cancel.
    other.grabMouse();
    EXPECT_FALSE(t.Track(&w, {100, 100}));
    other.releaseMouse();
    EXPECT_FALSE(t.Track(&w, {300, 250}));
    EXPECT_TRUE(t.changes.empty());
    EXPECT_FALSE(t.WasCancelled());
}

TEST_F(CRectTrackerTrack, KeysAndShortcutsAreSwallowed)
{
    QAction save(&w);
    save.setShortcut(QKeySequence(Qt::CTRL | Qt::Key_S));
    w.addAction(&save);
    int fired = 0;
    QObject::connect(&save, &QAction::triggered, [&fired] { ++fired; });
    w.activateWindow();
    // Before the drag the shortcut fires once, which gives the later count its meaning.
    QTest::keyClick(&w, Qt::Key_S, Qt::ControlModifier);
    ASSERT_EQ(fired, 1) << "the shortcut must work outside a drag";

    // During the drag Ctrl+S and a plain key are consumed by the tracking loop: the shortcut count
    // stays at 1 and the drag still ends normally, moved by (20,20).
    PressAndRun(w, {100, 100},
                {Move(110, 110), [this] { QTest::keyClick(&w, Qt::Key_S, Qt::ControlModifier); },
                 [this] { QTest::keyClick(&w, Qt::Key_A); }, Move(120, 120), Release(120, 120)});
    EXPECT_EQ(fired, 1);
    EXPECT_TRUE(w.result);
    EXPECT_EQ(t.m_rect, CRect(70, 70, 170, 170));
}

TEST_F(CRectTrackerTrack, OutlineIsDrawnInvertedDuringTheDragOnly)
{
    QRgb during = 0;
    // After a (10,10) move, x=60 lies on the left edge; on the white widget the inverted outline
    // shows black while the drag runs.
    PressAndRun(
        w, {100, 100},
        {Move(110, 110), [this, &during] { during = w.grab().toImage().pixel(60, 100); }, Release(110, 110)});
    // Alpha is dropped so only the colour is compared.
    EXPECT_EQ(qRgb(qRed(during), qGreen(during), qBlue(during)), qRgb(0, 0, 0));
    // After the release the outline is gone and the widget paints white again.
    EXPECT_EQ(w.grab().toImage().pixel(60, 100), QColor(Qt::white).rgb());
}
