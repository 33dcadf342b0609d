#pragma once

#include "framework/CPoint.h"
#include "framework/CRect.h"
#include "framework/CSize.h"
#include "framework/CView.h"

class QScrollBar;

inline constexpr int MM_TEXT = 1;

// A view larger than its window: a logical area of a total size, shown from
// a scroll position, with scroll bars that appear when the client is smaller
// than the total. The bars, the mouse wheel and the keys all scroll through
// OnScrollBy, so a derived view sees every scroll. The client (GetClientRect)
// excludes the bars.
class CScrollView : public CView
{
    Q_OBJECT

public:
    explicit CScrollView(QWidget* parent = nullptr);
    ~CScrollView() override;

    // Only MM_TEXT (one logical unit, one pixel). A zero page or line size
    // takes the defaults: a tenth of the total, a tenth of the page.
    void SetScrollSizes(int nMapMode, CSize sizeTotal, CSize sizePage = CSize(), CSize sizeLine = CSize());
    CSize GetTotalSize() const { return m_totalDev; }
    CSize GetPageSize() const { return m_pageDev; }
    CSize GetLineSize() const { return m_lineDev; }

    CPoint GetScrollPosition() const { return m_pos; }
    CPoint GetDeviceScrollPosition() const { return m_pos; }

    // The visible part of the window, without the scroll bars.
    CRect GetClientRect() const;
    // A logical point in client coordinates and back.
    CPoint LogicalToClient(CPoint pt) const { return {pt.x - m_pos.x, pt.y - m_pos.y}; }
    CPoint ClientToLogical(CPoint pt) const { return {pt.x + m_pos.x, pt.y + m_pos.y}; }

    // Scrolls by the requested distance, clamped to the scroll range. False
    // when that moves nothing; with bDoScroll false only asks.
    virtual bool OnScrollBy(CSize sizeScroll, bool bDoScroll = true);

    // On the screen the origin follows the scroll position; a printer page
    // is drawn from the logical origin.
    void OnPrepareDC(QPainter* pPainter, CPrintInfo* pInfo = nullptr) override;

    QScrollBar* HorizontalBar() const { return m_hbar; }
    QScrollBar* VerticalBar() const { return m_vbar; }
    bool HasHorizontalBar() const { return m_bHasHorz; }
    bool HasVerticalBar() const { return m_bHasVert; }

protected:
    // After the bars followed a new window size; cx, cy: the client's size.
    virtual void OnSize(int cx, int cy);

    void resizeEvent(QResizeEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void UpdateBars();
    void SyncBars();
    void OnBarMoved();
    CPoint MaxPosition() const;

    CSize m_totalDev;
    CSize m_pageDev;
    CSize m_lineDev;
    CPoint m_pos;
    QScrollBar* m_hbar = nullptr;
    QScrollBar* m_vbar = nullptr;
    QWidget* m_corner = nullptr;
    bool m_bHasHorz = false;
    bool m_bHasVert = false;
    bool m_bInsideUpdate = false;
};
