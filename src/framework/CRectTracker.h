#pragma once

#include <Qt>

#include "framework/CPoint.h"
#include "framework/CRect.h"
#include "framework/CSize.h"
#include "framework/WinTypes.h"

class QPainter;
class QWidget;

// A rectangle the user moves and resizes with the mouse: its look (line,
// hatching, handles), hit testing and the modal tracking loop. Coordinates
// are the client coordinates of the widget it is drawn on.
class CRectTracker
{
public:
    enum StyleFlags
    {
        solidLine = 1,
        dottedLine = 2,
        hatchedBorder = 4,
        resizeInside = 8,
        resizeOutside = 16,
        hatchInside = 32
    };

    enum TrackerHit
    {
        hitNothing = -1,
        hitTopLeft = 0,
        hitTopRight = 1,
        hitBottomRight = 2,
        hitBottomLeft = 3,
        hitTop = 4,
        hitRight = 5,
        hitBottom = 6,
        hitLeft = 7,
        hitMiddle = 8
    };

    // The hit-test code SetCursor acts on: the pointer is over the client area.
    static constexpr UINT hitClient = 1;

    CRectTracker() = default;
    CRectTracker(const CRect& rect, UINT style) : m_rect(rect), m_nStyle(style) {}
    virtual ~CRectTracker();

    CRect m_rect;
    UINT m_nStyle = 0;
    int m_nHandleSize = 8;
    // Smallest width and height a handle drag may leave (base AdjustRect).
    CSize m_sizeMin{8, 8};

    // The 1-pixel outline shown while Track runs, drawn inverted over the
    // widget's own picture.
    virtual void DrawTrackerRect(QPainter* painter, const CRect& rect) const;
    // Called during a handle drag with the rectangle about to be taken; the
    // base keeps the dragged sides at least m_sizeMin apart.
    virtual void AdjustRect(int nHandle, CRect* pRect);
    // Called after every change of m_rect during Track, with the rectangle
    // before the change, and once more on the release.
    virtual void OnChangedRect(const CRect& rectOld);
    // Bit i set: handle i is shown and hit-tested (corners 0..3, sides 4..7).
    virtual UINT GetHandleMask() const;
    virtual int GetHandleSize(const CRect* pRect = nullptr) const;

    void Draw(QPainter* painter) const;
    // m_rect ordered and grown by everything drawn around it.
    void GetTrueRect(CRect* pRect) const;
    void GetHandleRect(int nHandle, CRect* pRect) const;
    int HitTest(CPoint pt) const;
    // Shows the cursor of the handle under the pointer; false (nothing shown)
    // outside the client area or where nothing is hit.
    bool SetCursor(QWidget* wnd, UINT nHitTest) const;
    bool SetCursor(QWidget* wnd, UINT nHitTest, CPoint pt) const;
    static Qt::CursorShape CursorForHit(int nHit);

    // Moves or resizes m_rect with the mouse from a press at pt until the
    // left button goes up. True only when the rectangle then differs from the
    // one at the press. Escape or the right button put it back (WasCancelled);
    // losing the mouse ends the drag where it is.
    bool Track(QWidget* wnd, CPoint pt, bool bAllowInvert = false, QWidget* clipTo = nullptr);
    bool WasCancelled() const { return m_bCancelled; }

protected:
    bool m_bAllowInvert = false;

private:
    bool m_bCancelled = false;
};
