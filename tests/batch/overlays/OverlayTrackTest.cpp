/*
 * Drives overlay tracking with real mouse drags on a shown widget whose press handler starts Track
 * on the overlay under test. A photo overlay checks that its anchor moves with the rectangle for a
 * move and an edge drag. A text overlay checks that a corner drag grows the font and snaps the
 * rectangle to the measured text. Both check that a cancelled drag restores rectangle, anchor and
 * text size.
 */
#include <functional>
#include <vector>

#include <QMouseEvent>
#include <QPainter>
#include <QTest>
#include <QWidget>

#include <gtest/gtest.h>

#include "batch/overlays/PhotoObject.h"
#include "batch/overlays/TextObject.h"
#include "batch/support/BatchUiFixtures.h"
#include "support/Wait.h"

using batchui::Drag;

namespace {

// Starts tracking the overlay on a press, as the preview does.
class Preview : public QWidget
{
public:
    IObject* object = nullptr;

protected:
    void mousePressEvent(QMouseEvent* e) override
    {
        // The owner and the bounds are filled in before Track is called with the press point.
        object->m_pOwner = this;
        object->GetBounds(&object->m_rectBounds);
        object->Track(this, CPoint(e->position().toPoint()));
    }
    void paintEvent(QPaintEvent*) override { QPainter(this).fillRect(rect(), Qt::white); }
};

class OverlayTrackTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        w.resize(500, 400);
        w.show();
        // Waiting until the window is exposed lets the synthetic mouse events reach a mapped
        // window.
        ASSERT_TRUE(support::WaitForExposed(&w));
    }
    Preview w;
};

} // namespace

TEST_F(OverlayTrackTest, DraggingMovesTheAnchorByTheSameDistance)
{
    PhotoObject photo;
    photo.m_nStyle = CRectTracker::resizeOutside | CRectTracker::dottedLine;
    photo.m_ptAnchor = CPoint(5, 5);
    w.object = &photo;
    Drag(w, QPoint(50, 50), QPoint(80, 70));
    // Moving by (30, 20) shifts the rectangle (10, 10, 100, 100) to (40, 30, 130, 120) and the
    // anchor (5, 5) to (35, 25).
    EXPECT_EQ(photo.m_rect, CRect(40, 30, 130, 120));
    EXPECT_EQ(photo.m_ptAnchor, CPoint(35, 25));

    // The left edge dragged 10 pixels left moves the anchor with it.
    CRect left;
    photo.GetHandleRect(CRectTracker::hitLeft, &left);
    Drag(w, left.CenterPoint().toQPoint(), left.CenterPoint().toQPoint() - QPoint(10, 0));
    EXPECT_EQ(photo.m_rect, CRect(30, 30, 130, 120));
    EXPECT_EQ(photo.m_ptAnchor, CPoint(25, 25));
}

TEST_F(OverlayTrackTest, DraggingATextCornerGrowsTheFontAndSnapsToTheText)
{
    TextObject text;
    text.Reset();
    text.m_nStyle = CRectTracker::resizeOutside | CRectTracker::dottedLine;
    w.object = &text;
    const CRect before = text.m_rect;
    CRect corner;
    text.GetHandleRect(CRectTracker::hitBottomRight, &corner);
    const QPoint from = corner.CenterPoint().toQPoint();
    // The corner is dragged right by the rectangle's full width. The rectangle then equals the
    // text measured at the new size from (10, 10), no wider than twice the old width.
    Drag(w, from, from + QPoint(before.Width(), 0));
    EXPECT_GT(text.m_nSize, 28);
    CRect measured;
    text.Measure(&measured, text.m_nSize);
    EXPECT_EQ(text.m_rect, CRect(10, 10, 10 + measured.Width(), 10 + measured.Height()));
    EXPECT_LE(text.m_rect.Width(), 2 * before.Width());
    // The corner drag leaves the top-left corner, so the anchor stays.
    EXPECT_EQ(text.m_ptAnchor, CPoint(0, 0));
    text.EnsurePictures();
    // The rendered text image is as wide as the measured text, so it was remade at the new size.
    EXPECT_EQ(text.m_imgText.columns(), size_t(measured.Width()));
}

TEST_F(OverlayTrackTest, ACancelledDragPutsAnchorAndTextSizeBack)
{
    PhotoObject photo;
    photo.m_nStyle = CRectTracker::resizeOutside | CRectTracker::dottedLine;
    photo.m_ptAnchor = CPoint(5, 5);
    w.object = &photo;
    // The fourth argument cancels the drag, so the rectangle returns to (10, 10, 100, 100).
    Drag(w, QPoint(50, 50), QPoint(80, 70), true);
    EXPECT_TRUE(photo.WasCancelled());
    EXPECT_EQ(photo.m_rect, CRect(10, 10, 100, 100));
    EXPECT_EQ(photo.m_ptAnchor, CPoint(5, 5));

    TextObject text;
    text.Reset();
    text.m_nStyle = CRectTracker::resizeOutside | CRectTracker::dottedLine;
    text.m_ptAnchor = CPoint(1, 2);
    w.object = &text;
    const CRect before = text.m_rect;
    CRect corner;
    text.GetHandleRect(CRectTracker::hitTopLeft, &corner);
    const QPoint from = corner.CenterPoint().toQPoint();
    // The top-left handle is dragged 60 pixels up and left and then cancelled. Size 28, the
    // rectangle, anchor (1, 2) and the rendered width all come back.
    Drag(w, from, from - QPoint(60, 60), true);
    EXPECT_TRUE(text.WasCancelled());
    EXPECT_EQ(text.m_nSize, 28);
    EXPECT_EQ(text.m_rect, before);
    EXPECT_EQ(text.m_ptAnchor, CPoint(1, 2));
    text.EnsurePictures();
    EXPECT_EQ(text.m_imgText.columns(), size_t(before.Width()));
}
