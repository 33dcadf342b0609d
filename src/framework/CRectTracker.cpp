/*
 * Draws, hit-tests and drags a user-adjustable rectangle. Handle positions come from m_rect, the
 * style flags and GetHandleSize. HitTest checks the true bounds first, then each masked handle,
 * then the middle. Track runs a modal mouse loop that maps the pressed handle to the rectangle
 * members it moves, and sends every step through AdjustRect, the live outline and OnChangedRect.
 * On a cancel it restores the rectangle from the press. The virtual hooks let a derived tracker
 * change limits, handles and reactions without touching the loop.
 */
#include "framework/CRectTracker.h"

#include <algorithm>
#include <cstdlib>
#include <memory>

#include <QBrush>
#include <QCursor>
#include <QPainter>
#include <QPen>
#include <QWidget>

#include "framework/ModalMouseLoop.h"
#include "framework/TrackerOutline.h"

namespace {

// For a handle code, these four tests name the sides its drag moves: a corner moves two sides, a
// side handle one, and hitMiddle none.
bool DragsLeft(int h)
{
    return h == CRectTracker::hitTopLeft || h == CRectTracker::hitBottomLeft || h == CRectTracker::hitLeft;
}
bool DragsRight(int h)
{
    return h == CRectTracker::hitTopRight || h == CRectTracker::hitBottomRight || h == CRectTracker::hitRight;
}
bool DragsTop(int h)
{
    return h == CRectTracker::hitTopLeft || h == CRectTracker::hitTopRight || h == CRectTracker::hitTop;
}
bool DragsBottom(int h)
{
    return h == CRectTracker::hitBottomRight || h == CRectTracker::hitBottomLeft ||
           h == CRectTracker::hitBottom;
}

// Pushes the moving edge away from the fixed one until they are min apart,
// on the side the rectangle already extends to.
void KeepApart(int& moving, int fixed, int min)
{
    const int extent = moving - fixed;
    // Example: moving 12, fixed 10, min 8 gives extent 2, so moving becomes 18. With moving 5,
    // extent -5 puts moving at 2. An extent of zero is pushed to the positive side.
    if (std::abs(extent) < min)
        moving = fixed + (extent < 0 ? -min : min);
}

} // namespace

CRectTracker::~CRectTracker() = default;

void CRectTracker::DrawTrackerRect(QPainter* painter, const CRect& rect) const
{
    // Inverting the destination keeps the outline visible over any picture. Width and height are
    // drawn one less so the 1-pixel pen stays inside the right and bottom edges.
    const CRect r = rect.Normalized();
    painter->save();
    painter->setCompositionMode(QPainter::RasterOp_NotDestination);
    painter->setPen(QPen(Qt::black, 1));
    painter->setBrush(Qt::NoBrush);
    painter->drawRect(QRect(r.left, r.top, r.Width() - 1, r.Height() - 1));
    painter->restore();
}

void CRectTracker::AdjustRect(int nHandle, CRect* pRect)
{
    // Only handle drags are limited; hitMiddle and hitNothing fall outside 0..7 and leave the
    // rectangle alone.
    if (nHandle < hitTopLeft || nHandle > hitLeft)
        return;
    // Each dragged side is pushed away from its opposite side. Example with m_sizeMin 8x8 and
    // hitTopLeft on (10,10,30,14): left and right are 20 apart and stay. Top and bottom are only 4
    // apart, so top becomes 14-8=6.
    if (DragsLeft(nHandle))
        KeepApart(pRect->left, pRect->right, m_sizeMin.cx);
    if (DragsRight(nHandle))
        KeepApart(pRect->right, pRect->left, m_sizeMin.cx);
    if (DragsTop(nHandle))
        KeepApart(pRect->top, pRect->bottom, m_sizeMin.cy);
    if (DragsBottom(nHandle))
        KeepApart(pRect->bottom, pRect->top, m_sizeMin.cy);
}

void CRectTracker::OnChangedRect(const CRect&) {}

UINT CRectTracker::GetHandleMask() const
{
    // All eight handles: bits 0 to 7 set.
    return 0xFF;
}

int CRectTracker::GetHandleSize(const CRect*) const
{
    // The base ignores the rectangle argument and always gives m_nHandleSize.
    return m_nHandleSize;
}

void CRectTracker::GetTrueRect(CRect* pRect) const
{
    // Example: m_rect (10,10,50,40) with resizeOutside and solidLine and a handle size of 8 grows
    // by 7+1=8, giving (2,2,58,48).
    CRect r = m_rect.Normalized();
    int grow = 0;
    // Outside handles and the hatched band reach size-1 beyond the rectangle; a line adds one more
    // pixel.
    if (m_nStyle & (resizeOutside | hatchedBorder))
        grow += GetHandleSize(&r) - 1;
    if (m_nStyle & (solidLine | dottedLine))
        grow += 1;
    r.InflateRect(grow, grow);
    *pRect = r;
}

void CRectTracker::GetHandleRect(int nHandle, CRect* pRect) const
{
    const CRect r = m_rect.Normalized();
    const int s = GetHandleSize(&r);
    const bool outside = (m_nStyle & resizeOutside) != 0;
    // Left or top edge of a handle that sits on the low or high side.
    const int lowX = outside ? r.left - s : r.left;
    const int highX = outside ? r.right : r.right - s;
    const int lowY = outside ? r.top - s : r.top;
    const int highY = outside ? r.bottom : r.bottom - s;
    // Side handles are centred. Example: left 10, width 40 and s 8 give midX 10+16=26, so the
    // handle spans 26..34 around the centre 30.
    const int midX = r.left + (r.Width() - s) / 2;
    const int midY = r.top + (r.Height() - s) / 2;
    int x = 0, y = 0;
    switch (nHandle) {
    case hitTopLeft:
        x = lowX, y = lowY;
        break;
    case hitTopRight:
        x = highX, y = lowY;
        break;
    case hitBottomRight:
        x = highX, y = highY;
        break;
    case hitBottomLeft:
        x = lowX, y = highY;
        break;
    case hitTop:
        x = midX, y = lowY;
        break;
    case hitRight:
        x = highX, y = midY;
        break;
    case hitBottom:
        x = midX, y = highY;
        break;
    case hitLeft:
        x = lowX, y = midY;
        break;
    // hitMiddle yields the whole ordered rectangle, and an unknown code yields an empty one.
    case hitMiddle:
        *pRect = r;
        return;
    default:
        *pRect = CRect();
        return;
    }
    *pRect = CRect(x, y, x + s, y + s);
}

int CRectTracker::HitTest(CPoint pt) const
{
    CRect bounds;
    GetTrueRect(&bounds);
    // Nothing outside the true bounds can hit, so this test returns before any handle is checked.
    if (!bounds.PtInRect(pt))
        return hitNothing;
    if (m_nStyle & (resizeInside | resizeOutside)) {
        const UINT mask = GetHandleMask();
        // Handles are tested in index order, so where they overlap on a small rectangle a corner
        // (0..3) wins over a side.
        for (int i = 0; i < 8; ++i) {
            if (!(mask & (1u << i)))
                continue;
            CRect h;
            GetHandleRect(i, &h);
            if (h.PtInRect(pt))
                return i;
        }
    }
    // The hatched band moves the rectangle, and so does the line around it.
    CRect middle = m_rect.Normalized();
    // With a hatched border, the whole true rectangle counts as the middle; otherwise a line adds
    // its one-pixel ring.
    if (m_nStyle & hatchedBorder)
        middle = bounds;
    else if (m_nStyle & (solidLine | dottedLine))
        middle.InflateRect(1, 1);
    return middle.PtInRect(pt) ? hitMiddle : hitNothing;
}

Qt::CursorShape CRectTracker::CursorForHit(int nHit)
{
    // Opposite corners share a diagonal cursor, and opposite sides share a straight one.
    switch (nHit) {
    case hitTopLeft:
    case hitBottomRight:
        return Qt::SizeFDiagCursor;
    case hitTopRight:
    case hitBottomLeft:
        return Qt::SizeBDiagCursor;
    case hitTop:
    case hitBottom:
        return Qt::SizeVerCursor;
    case hitRight:
    case hitLeft:
        return Qt::SizeHorCursor;
    case hitMiddle:
        return Qt::SizeAllCursor;
    default:
        return Qt::ArrowCursor;
    }
}

bool CRectTracker::SetCursor(QWidget* wnd, UINT nHitTest) const
{
    if (!wnd)
        return false;
    // Without a point, the pointer's current position is used, mapped into wnd's coordinates.
    return SetCursor(wnd, nHitTest, CPoint(wnd->mapFromGlobal(QCursor::pos())));
}

bool CRectTracker::SetCursor(QWidget* wnd, UINT nHitTest, CPoint pt) const
{
    // Only the client hit code inside the widget's rectangle is handled; false means no cursor was
    // set.
    if (!wnd || nHitTest != hitClient || !wnd->rect().contains(pt.toQPoint()))
        return false;
    const int hit = HitTest(pt);
    if (hit == hitNothing)
        return false;
    wnd->setCursor(CursorForHit(hit));
    return true;
}

void CRectTracker::Draw(QPainter* painter) const
{
    const CRect r = m_rect.Normalized();
    painter->save();
    // The order is line, then hatching, then handles, so the handles are painted on top.
    if (m_nStyle & (solidLine | dottedLine)) {
        QPen pen(Qt::black, 1, (m_nStyle & dottedLine) ? Qt::DotLine : Qt::SolidLine);
        painter->setPen(pen);
        painter->setBrush(Qt::NoBrush);
        // The line lies one pixel outside the rectangle.
        painter->drawRect(QRect(r.left - 1, r.top - 1, r.Width() + 1, r.Height() + 1));
    }
    if (m_nStyle & (hatchedBorder | hatchInside)) {
        const QBrush hatch(Qt::black, Qt::BDiagPattern);
        if (m_nStyle & hatchInside)
            painter->fillRect(r.toQRect(), hatch);
        if (m_nStyle & hatchedBorder) {
            // The band is handle size minus one wide, matching GetTrueRect. The ring is the grown
            // rectangle minus the rectangle itself, and clipping to it keeps the hatch off the
            // inside.
            const int band = GetHandleSize(&r) - 1;
            QRegion ring(r.toQRect().adjusted(-band, -band, band, band));
            ring -= QRegion(r.toQRect());
            painter->setClipRegion(ring, Qt::IntersectClip);
            painter->fillRect(ring.boundingRect(), hatch);
            painter->setClipping(false);
        }
    }
    if (m_nStyle & (resizeInside | resizeOutside)) {
        const UINT mask = GetHandleMask();
        for (int i = 0; i < 8; ++i) {
            if (!(mask & (1u << i)))
                continue;
            CRect h;
            GetHandleRect(i, &h);
            painter->fillRect(h.toQRect(), Qt::black);
        }
    }
    painter->restore();
}

bool CRectTracker::Track(QWidget* wnd, CPoint pt, bool bAllowInvert, QWidget* clipTo)
{
    // Cleared first, so WasCancelled describes this call even when it returns early.
    m_bCancelled = false;
    if (!wnd)
        return false;
    // Tracking is refused while a different widget holds the mouse grab.
    const QWidget* grabber = QWidget::mouseGrabber();
    if (grabber && grabber != wnd)
        return false;
    // The press must hit the tracker, and the handle it hit stays fixed for the whole drag.
    const int handle = HitTest(pt);
    if (handle == hitNothing)
        return false;

    m_bAllowInvert = bAllowInvert;
    // Kept to restore on a cancel and to compare for the return value.
    const CRect atPress = m_rect;

    // The members the handle drags, chosen by the rectangle's order at the
    // press; each step moves only these on m_rect as OnChangedRect left it.
    const bool ordered_x = m_rect.left <= m_rect.right;
    const bool ordered_y = m_rect.top <= m_rect.bottom;
    // Example: with left 50 and right 10 the rectangle is inverted in x. lowX then points at right
    // (10), so a left handle drags the member that sits on the left on screen.
    int* const lowX = ordered_x ? &m_rect.left : &m_rect.right;
    int* const highX = ordered_x ? &m_rect.right : &m_rect.left;
    int* const lowY = ordered_y ? &m_rect.top : &m_rect.bottom;
    int* const highY = ordered_y ? &m_rect.bottom : &m_rect.top;
    int* dragX = nullptr;
    int* fixedX = nullptr;
    int* dragY = nullptr;
    int* fixedY = nullptr;
    // hitMiddle uses the low edges as its reference on both axes; a side handle leaves the other
    // axis's pointers null.
    if (handle == hitMiddle || DragsLeft(handle))
        dragX = lowX, fixedX = highX;
    else if (DragsRight(handle))
        dragX = highX, fixedX = lowX;
    if (handle == hitMiddle || DragsTop(handle))
        dragY = lowY, fixedY = highY;
    else if (DragsBottom(handle))
        dragY = highY, fixedY = lowY;
    // Where the press sat relative to the dragged edges.
    const int grabX = dragX ? pt.x - *dragX : 0;
    const int grabY = dragY ? pt.y - *dragY : 0;

    std::unique_ptr<TrackerOutline> outline;
    // The live outline is made only for a visible widget.
    if (wnd->isVisible())
        outline = std::make_unique<TrackerOutline>(wnd, this, clipTo);

    auto step = [&](CPoint p, bool release) {
        // old is the rectangle before this step; both the outline and OnChangedRect receive it.
        const CRect old = m_rect;
        if (handle == hitMiddle) {
            // The low corner lands at the pointer minus the grab offset, so the size never
            // changes.
            m_rect.OffsetRect(p.x - grabX - *dragX, p.y - grabY - *dragY);
        } else {
            if (dragX) {
                *dragX = p.x - grabX;
                // Without inversion the dragged edge stops at the fixed one: std::min for a low
                // edge, std::max for a high edge.
                if (!bAllowInvert)
                    *dragX = (dragX == lowX) ? std::min(*dragX, *fixedX) : std::max(*dragX, *fixedX);
            }
            if (dragY) {
                *dragY = p.y - grabY;
                if (!bAllowInvert)
                    *dragY = (dragY == lowY) ? std::min(*dragY, *fixedY) : std::max(*dragY, *fixedY);
            }
        }
        // AdjustRect runs on every step; for hitMiddle the base version changes nothing.
        AdjustRect(handle, &m_rect);
        // Moves that change nothing are skipped, but the release always reaches the outline and
        // OnChangedRect.
        if (m_rect == old && !release)
            return;
        if (outline)
            outline->Moved(old);
        OnChangedRect(old);
    };

    // step runs on each move and on the release through the loop's callbacks; Run reports how the
    // loop ended.
    ModalMouseLoop loop(wnd);
    loop.onMove = [&](CPoint p) { step(p, false); };
    loop.onRelease = [&](CPoint p) { step(p, true); };
    const ModalMouseLoop::End end = loop.Run();
    // The outline is destroyed before m_rect may be restored.
    outline.reset();

    // Escape and the right button restore the rectangle from the press and return false. Any other
    // end keeps the current rectangle.
    if (end == ModalMouseLoop::End::Escape || end == ModalMouseLoop::End::RightButton) {
        m_bCancelled = true;
        m_rect = atPress;
        return false;
    }
    return m_rect != atPress;
}
