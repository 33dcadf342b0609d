/*
 * Hosts the collage canvas in tests: trackers are added by id at a given zoom, and left presses
 * reach OnMouseDown only while a tracker is selected, which counts the press and keeps its result.
 */
#include "TrackerHost.h"

#include <QDir>
#include <QFileInfo>
#include <QMouseEvent>
#include <QPainter>

#include "support/Wait.h"

TrackerHost::TrackerHost(CZarnovaDoc* doc, QWidget* parent) : Canvas(parent)
{
    m_pDoc = doc;
}

PhotoTracker* TrackerHost::AddTracker(int id, double zoom)
{
    m_dZoom = zoom;
    // Gives null when the canvas refuses the id or when its loads are still pending once the wait
    // gives up.
    if (!Canvas::AddTracker(id) || !support::WaitFor([this] { return LoadsPending() == 0; }))
        return nullptr;
    return FindTracker(id).get();
}

void TrackerHost::Select(PhotoTracker* tracker)
{
    if (m_nSelected != -1)
        DeselectTracker(m_nSelected);
    if (tracker)
        SelectTracker(tracker->m_nItemId);
    update();
}

void TrackerHost::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    Paint(&p);
    if (overlay)
        overlay(p);
}

void TrackerHost::mousePressEvent(QMouseEvent* e)
{
    if (e->button() != Qt::LeftButton || m_nSelected == -1)
        return;
    ++m_presses;
    m_lastResult = OnMouseDown(CPoint(e->position().toPoint()));
}

