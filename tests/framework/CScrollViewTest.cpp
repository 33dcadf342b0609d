/*
 * Checks a scrolling view: when its bars appear, how scroll offsets are clamped, that bars, wheel
 * and keys all pass through OnScrollBy, and that painting is shifted by the scroll position.
 * RecordingScrollView wraps OnScrollBy to log the distance actually moved, which after clamping
 * can differ from the distance asked for, and keeps the last size given to OnSize.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QImage>
#include <QKeyEvent>
#include <QScrollBar>
#include <QTest>
#include <QWheelEvent>

#include "framework/CScrollView.h"

namespace {

// Records every scroll and draws a marker at logical (100, 100).
class RecordingScrollView : public CScrollView
{
public:
    bool OnScrollBy(CSize sizeScroll, bool bDoScroll = true) override
    {
        const CPoint before = GetScrollPosition();
        const bool scrolled = CScrollView::OnScrollBy(sizeScroll, bDoScroll);
        const CPoint after = GetScrollPosition();
        moves.push_back(CSize(after.x - before.x, after.y - before.y));
        return scrolled;
    }
    void OnDraw(QPainter* p) override { p->fillRect(100, 100, 10, 10, Qt::red); }
    void OnSize(int cx, int cy) override { lastSize = CSize(cx, cy); }

    std::vector<CSize> moves;
    CSize lastSize;
};

} // namespace

TEST(CScrollView, BarsOnlyWhenTheTotalIsLarger)
{
    RecordingScrollView view;
    view.resize(300, 200);
    view.show();
    view.SetScrollSizes(MM_TEXT, CSize(200, 100));
    EXPECT_FALSE(view.HasHorizontalBar());
    EXPECT_FALSE(view.HasVerticalBar());
    EXPECT_EQ(view.GetClientRect(), CRect(0, 0, 300, 200));

    // Wider only, but so close in height that the horizontal bar forces the vertical one.
    view.SetScrollSizes(MM_TEXT, CSize(600, 195));
    EXPECT_TRUE(view.HasHorizontalBar());
    EXPECT_TRUE(view.HasVerticalBar());
    // Both bars are taken to have the vertical bar's thickness, so the client shrinks by that
    // amount on each axis.
    const int extent = view.VerticalBar()->width();
    EXPECT_EQ(view.GetClientRect(), CRect(0, 0, 300 - extent, 200 - extent));
    EXPECT_EQ(view.lastSize, CSize(300, 200)); // from the resize before the bars came

    view.resize(700, 400);
    // At 700 by 400 the 600 width fits, so the horizontal bar goes away and OnSize sees the new
    // size.
    EXPECT_FALSE(view.HasHorizontalBar());
    EXPECT_EQ(view.lastSize, CSize(700, 400));
}

TEST(CScrollView, ScrollIsClampedAndReported)
{
    RecordingScrollView view;
    view.resize(200, 200);
    view.SetScrollSizes(MM_TEXT, CSize(200, 500));
    // The largest vertical offset is the total height less the visible height.
    const int maxY = 500 - view.GetClientRect().Height();

    EXPECT_TRUE(view.OnScrollBy(CSize(0, 50)));
    EXPECT_EQ(view.GetScrollPosition(), CPoint(0, 50));
    EXPECT_TRUE(view.OnScrollBy(CSize(0, 50), false)); // asking moves nothing
    EXPECT_EQ(view.GetScrollPosition(), CPoint(0, 50));
    // An oversized step is clamped to maxY; a further step down moves nothing and returns false,
    // while the vertical bar mirrors the position.
    EXPECT_TRUE(view.OnScrollBy(CSize(0, 10000)));
    EXPECT_EQ(view.GetScrollPosition(), CPoint(0, maxY));
    EXPECT_FALSE(view.OnScrollBy(CSize(0, 1)));
    EXPECT_EQ(view.VerticalBar()->value(), maxY);
    // Both axes clamp at zero, and the call still returns true because y moved.
    EXPECT_TRUE(view.OnScrollBy(CSize(-5, -10000)));
    EXPECT_EQ(view.GetScrollPosition(), CPoint(0, 0));
}

TEST(CScrollView, BarsWheelAndKeysScrollThroughOnScrollBy)
{
    RecordingScrollView view;
    view.resize(200, 200);
    view.SetScrollSizes(MM_TEXT, CSize(1000, 1000));
    view.show();

    // Setting the bar directly is routed through OnScrollBy, so it logs one move of 40.
    view.VerticalBar()->setValue(40);
    ASSERT_EQ(view.moves.size(), 1u);
    EXPECT_EQ(view.moves.back(), CSize(0, 40));

    // A wheel delta of -120 scrolls down three lines.
    QWheelEvent wheel(QPointF(50, 50), view.mapToGlobal(QPointF(50, 50)), QPoint(), QPoint(0, -120),
                      Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(&view, &wheel);
    ASSERT_EQ(view.moves.size(), 2u);
    EXPECT_EQ(view.moves.back(), CSize(0, 3 * view.GetLineSize().cy));

    QTest::keyClick(&view, Qt::Key_Right);
    EXPECT_EQ(view.moves.back(), CSize(view.GetLineSize().cx, 0));
    // Home returns both axes to zero, and the horizontal bar follows.
    QTest::keyClick(&view, Qt::Key_Home);
    EXPECT_EQ(view.GetScrollPosition(), CPoint(0, 0));
    EXPECT_EQ(view.HorizontalBar()->value(), 0);
}

TEST(CScrollView, PaintFollowsThePositionAndAGrownWindowClamps)
{
    RecordingScrollView view;
    view.resize(200, 200);
    view.show();
    view.SetScrollSizes(MM_TEXT, CSize(400, 400));
    view.OnScrollBy(CSize(50, 60));
    QImage shot = view.grab().toImage();
    EXPECT_EQ(shot.pixelColor(55, 45), QColor(Qt::red)); // (100, 100) - (50, 60)
    EXPECT_NE(shot.pixelColor(105, 105), QColor(Qt::red));

    // Growing the window must keep the offset inside the new range; once the window is larger than
    // the 400 by 400 total, the offset goes back to (0,0).
    view.resize(380, 380);
    const CRect client = view.GetClientRect();
    EXPECT_LE(view.GetScrollPosition().x, 400 - client.Width());
    view.resize(500, 500);
    EXPECT_EQ(view.GetScrollPosition(), CPoint(0, 0));
}
