#include "TrackerHost.h"

#include <QDir>
#include <QFileInfo>
#include <QMouseEvent>
#include <QPainter>
#include <QTest>
#include <QTimer>

TrackerHost::TrackerHost(CZarnovaDoc* doc, QWidget* parent) : Canvas(parent)
{
    m_pDoc = doc;
}

PhotoTracker* TrackerHost::AddTracker(int id, double zoom)
{
    m_dZoom = zoom;
    if (!Canvas::AddTracker(id))
        return nullptr;
    return m_trackers.back().get();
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

void PressAndRun(QWidget& w, QPoint press, const std::vector<std::function<void()>>& script)
{
    int at = 0;
    for (const auto& action : script)
        QTimer::singleShot(at += 20, &w, action);
    auto* fallback = new QTimer(&w);
    fallback->setSingleShot(true);
    QObject::connect(fallback, &QTimer::timeout, &w,
                     [&w] { QTest::mouseRelease(&w, Qt::LeftButton, {}, QPoint(1, 1)); });
    fallback->start(at + 3000);
    QTest::mousePress(&w, Qt::LeftButton, {}, press);
    delete fallback;
}

