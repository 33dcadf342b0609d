/*
 * Scrolls a view over a logical area of m_totalDev pixels, with m_pos as the single scroll
 * position. UpdateBars decides which bars show and lays them out on each size change. SyncBars
 * then copies the range, the steps and m_pos into the bars with their signals blocked. Bar drags
 * return through OnBarMoved, while the wheel and keys compute a delta. Every path goes through
 * OnScrollBy, which clamps to zero..MaxPosition and repaints. On screen, OnPrepareDC shifts
 * painting by -m_pos.
 */
#include "framework/CScrollView.h"

#include <algorithm>

#include <QKeyEvent>
#include <QResizeEvent>
#include <QScrollBar>
#include <QStyle>
#include <QWheelEvent>

CScrollView::CScrollView(QWidget* parent) : CView(parent)
{
    // The bars and the corner filler are children laid out by hand in UpdateBars, and all start
    // hidden.
    m_hbar = new QScrollBar(Qt::Horizontal, this);
    m_vbar = new QScrollBar(Qt::Vertical, this);
    m_corner = new QWidget(this);
    m_corner->setAutoFillBackground(true);
    m_hbar->hide();
    m_vbar->hide();
    m_corner->hide();
    // A drag on either bar scrolls through OnBarMoved. SyncBars blocks these signals, so its own
    // value changes do not come back here.
    connect(m_hbar, &QScrollBar::valueChanged, this, [this] { OnBarMoved(); });
    connect(m_vbar, &QScrollBar::valueChanged, this, [this] { OnBarMoved(); });
    // Strong focus lets the view receive the arrow and paging keys.
    setFocusPolicy(Qt::StrongFocus);
}

CScrollView::~CScrollView() = default;

void CScrollView::SetScrollSizes(int, CSize sizeTotal, CSize sizePage, CSize sizeLine)
{
    // Negative totals become zero. Example: a total of 1000x600 with zero page and line sizes
    // gives a page of 100x60 and a line of 10x6.
    m_totalDev = CSize(std::max(0, sizeTotal.cx), std::max(0, sizeTotal.cy));
    m_pageDev = sizePage;
    if (m_pageDev.cx <= 0)
        m_pageDev.cx = m_totalDev.cx / 10;
    if (m_pageDev.cy <= 0)
        m_pageDev.cy = m_totalDev.cy / 10;
    m_lineDev = sizeLine;
    if (m_lineDev.cx <= 0)
        m_lineDev.cx = m_pageDev.cx / 10;
    if (m_lineDev.cy <= 0)
        m_lineDev.cy = m_pageDev.cy / 10;
    UpdateBars();
}

CRect CScrollView::GetClientRect() const
{
    // The bars are subtracted only when shown, using the flags UpdateBars set last.
    return CRect(0, 0, width() - (m_bHasVert ? m_vbar->width() : 0),
                 height() - (m_bHasHorz ? m_hbar->height() : 0));
}

CPoint CScrollView::MaxPosition() const
{
    // Example: a total width of 1000 and a client width of 300 give a maximum x of 700. A client
    // wider than the total gives 0, so it cannot scroll.
    const CRect client = GetClientRect();
    return {std::max(0, m_totalDev.cx - client.Width()), std::max(0, m_totalDev.cy - client.Height())};
}

bool CScrollView::OnScrollBy(CSize sizeScroll, bool bDoScroll)
{
    const CPoint max = MaxPosition();
    // Example: with m_pos.y 650, a scroll of 100 and max.y 700, the result is 700. If the view is
    // already at 700, pos equals m_pos and false is returned.
    const CPoint pos{std::clamp(m_pos.x + sizeScroll.cx, 0, max.x),
                     std::clamp(m_pos.y + sizeScroll.cy, 0, max.y)};
    if (pos == m_pos)
        return false;
    if (bDoScroll) {
        m_pos = pos;
        // The bars follow the new position, and the whole widget repaints.
        SyncBars();
        update();
    }
    return true;
}

void CScrollView::OnPrepareDC(QPainter* pPainter, CPrintInfo* pInfo)
{
    CView::OnPrepareDC(pPainter, pInfo);
    // Translating by -m_pos lets the view draw in logical coordinates: logical x 700 at scroll x
    // 700 lands at client x 0.
    if (!pInfo && pPainter)
        pPainter->translate(-m_pos.x, -m_pos.y);
}

void CScrollView::OnSize(int, int) {}

void CScrollView::resizeEvent(QResizeEvent* event)
{
    CView::resizeEvent(event);
    // The bars are laid out before OnSize, so the size passed excludes them.
    UpdateBars();
    const CRect client = GetClientRect();
    OnSize(client.Width(), client.Height());
}

void CScrollView::UpdateBars()
{
    // Guards against a nested call while the bars are being laid out.
    if (m_bInsideUpdate)
        return;
    m_bInsideUpdate = true;
    const int extent = style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, this);
    const int w = width();
    const int h = height();
    // Example: in a 400x300 window with extent 16 and a total of 500x290, the width needs a bar.
    // The height of 290 fits 300 but not 284, so both bars show and the client is 384x284.
    bool needH = m_totalDev.cx > w;
    bool needV = m_totalDev.cy > h;
    // One bar takes room from the other direction.
    if (needH && !needV && m_totalDev.cy > h - extent)
        needV = true;
    if (needV && !needH && m_totalDev.cx > w - extent)
        needH = true;
    // Sizes clamp to zero in a window smaller than the bar extent.
    const int cw = std::max(0, w - (needV ? extent : 0));
    const int ch = std::max(0, h - (needH ? extent : 0));
    // Hidden bars are positioned too, so they are already in place when shown.
    m_hbar->setGeometry(0, ch, cw, extent);
    m_vbar->setGeometry(cw, 0, extent, ch);
    m_corner->setGeometry(cw, ch, extent, extent);
    m_bHasHorz = needH;
    m_bHasVert = needV;
    m_hbar->setVisible(needH);
    m_vbar->setVisible(needV);
    m_corner->setVisible(needH && needV);

    // A grown client may leave the position past the end.
    const CPoint max = MaxPosition();
    const CPoint pos{std::clamp(m_pos.x, 0, max.x), std::clamp(m_pos.y, 0, max.y)};
    if (pos != m_pos) {
        m_pos = pos;
        update();
    }
    // SyncBars runs last, with the final client size and position.
    SyncBars();
    m_bInsideUpdate = false;
}

void CScrollView::SyncBars()
{
    const CRect client = GetClientRect();
    const CPoint max = MaxPosition();
    // setRange can move a bar's value, so blocking keeps both setRange and setValue from calling
    // OnBarMoved.
    const QSignalBlocker blockH(m_hbar);
    const QSignalBlocker blockV(m_vbar);
    m_hbar->setRange(0, max.x);
    // The page step is the client extent and the line step is the line size, each at least 1.
    m_hbar->setPageStep(std::max(1, client.Width()));
    m_hbar->setSingleStep(std::max(1, m_lineDev.cx));
    m_hbar->setValue(m_pos.x);
    m_vbar->setRange(0, max.y);
    m_vbar->setPageStep(std::max(1, client.Height()));
    m_vbar->setSingleStep(std::max(1, m_lineDev.cy));
    m_vbar->setValue(m_pos.y);
}

void CScrollView::OnBarMoved()
{
    // The gap between each bar's value and m_pos is the scroll requested.
    const CSize delta(m_hbar->value() - m_pos.x, m_vbar->value() - m_pos.y);
    // When nothing moved, the bars are reset to m_pos so they never show a position the view did
    // not take.
    if (!OnScrollBy(delta, true))
        SyncBars();
}

void CScrollView::wheelEvent(QWheelEvent* event)
{
    const QPoint angle = event->angleDelta();
    // The wheel scrolls horizontally for a purely horizontal wheel, with Shift held, or when there
    // is no vertical bar.
    const bool horizontal = angle.y() == 0 || !m_bHasVert || (event->modifiers() & Qt::ShiftModifier);
    // A vertical delta wins; a horizontal-only wheel uses its x delta.
    const int delta = angle.y() != 0 ? angle.y() : angle.x();
    if (delta == 0 || (horizontal ? !m_bHasHorz : !m_bHasVert)) {
        event->ignore();
        return;
    }
    // Three lines a notch, at most a page.
    const int line = horizontal ? m_lineDev.cx : m_lineDev.cy;
    const int page = horizontal ? GetClientRect().Width() : GetClientRect().Height();
    // Example: a 120-unit notch up with a line of 10 gives -120*3*10/120 = -30, so the view moves
    // up 30 pixels, limited to one client page.
    int distance = -delta * 3 * std::max(1, line) / 120;
    distance = std::clamp(distance, -std::max(1, page), std::max(1, page));
    OnScrollBy(horizontal ? CSize(distance, 0) : CSize(0, distance), true);
    event->accept();
}

void CScrollView::keyPressEvent(QKeyEvent* event)
{
    const CRect client = GetClientRect();
    const int lineX = std::max(1, m_lineDev.cx);
    const int lineY = std::max(1, m_lineDev.cy);
    CSize step;
    switch (event->key()) {
    case Qt::Key_Left:
        step = CSize(-lineX, 0);
        break;
    case Qt::Key_Right:
        step = CSize(lineX, 0);
        break;
    case Qt::Key_Up:
        step = CSize(0, -lineY);
        break;
    case Qt::Key_Down:
        step = CSize(0, lineY);
        break;
    case Qt::Key_PageUp:
        step = CSize(0, -std::max(1, client.Height()));
        break;
    case Qt::Key_PageDown:
        step = CSize(0, std::max(1, client.Height()));
        break;
    case Qt::Key_Home:
        // Home subtracts exactly the current position, landing at the origin.
        step = CSize(-m_pos.x, -m_pos.y);
        break;
    case Qt::Key_End:
        // End asks for the whole total size, which OnScrollBy clamps to the maximum position.
        step = CSize(m_totalDev.cx, m_totalDev.cy);
        break;
    default:
        // Other keys go to the base view, unhandled here.
        CView::keyPressEvent(event);
        return;
    }
    OnScrollBy(step, true);
    event->accept();
}
