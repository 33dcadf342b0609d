/*
 * Draws a tracker's outline in a transparent child laid over the tracked widget. The constructor
 * makes the child cover its parent. Moved invalidates the old and new outlines through
 * UpdateFrame, which repaints only a thin ring around each rectangle. paintEvent then has the
 * tracker draw its current rectangle, clipped to a second widget when one is given.
 */
#include "framework/TrackerOutline.h"

#include <QPainter>
#include <QRegion>

#include "framework/CRectTracker.h"

TrackerOutline::TrackerOutline(QWidget* wnd, const CRectTracker* tracker, QWidget* clipTo)
    : QWidget(wnd), m_tracker(tracker), m_clipTo(clipTo)
{
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setAttribute(Qt::WA_NoSystemBackground);
    setFocusPolicy(Qt::NoFocus);
    setGeometry(wnd->rect());
    show();
    raise();
    UpdateFrame(m_tracker->m_rect);
}

void TrackerOutline::UpdateFrame(const CRect& r)
{
    // Only the outline's own pixels, so that the widget below repaints little.
    const QRect q = r.Normalized().toQRect().adjusted(-1, -1, 1, 1);
    // A ring two pixels wide, from one pixel outside the rectangle to one pixel inside it.
    QRegion frame(q);
    frame -= QRegion(q.adjusted(2, 2, -2, -2));
    update(frame);
}

void TrackerOutline::Moved(const CRect& old)
{
    UpdateFrame(old);
    UpdateFrame(m_tracker->m_rect);
}

void TrackerOutline::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    if (m_clipTo && m_clipTo != parentWidget()) {
        const QRect clip(m_clipTo->mapTo(window(), QPoint(0, 0)), m_clipTo->size());
        painter.setClipRect(QRect(parentWidget()->mapFrom(window(), clip.topLeft()), clip.size()));
    }
    m_tracker->DrawTrackerRect(&painter, m_tracker->m_rect);
}
