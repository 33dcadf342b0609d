#include "TrackerHost.h"

#include <QDir>
#include <QFileInfo>
#include <QMouseEvent>
#include <QPainter>
#include <QTest>
#include <QTimer>

TrackerHost::TrackerHost(CZarnovaDoc* doc, QWidget* parent) : QWidget(parent), m_doc(doc) {}

PhotoTracker* TrackerHost::AddTracker(int id, double zoom)
{
    auto tracker = std::make_unique<PhotoTracker>(m_doc);
    tracker->m_dZoom = zoom;
    if (!tracker->Load(id))
        return nullptr;
    m_trackers.push_back(std::move(tracker));
    update();
    return m_trackers.back().get();
}

void TrackerHost::Select(PhotoTracker* tracker)
{
    if (m_selected)
        m_selected->m_nStyle = 0;
    m_selected = tracker;
    if (tracker)
        tracker->m_nStyle = CRectTracker::dottedLine | CRectTracker::resizeOutside;
    update();
}

void TrackerHost::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    if (m_background.isNull())
        p.fillRect(rect(), Qt::black);
    else
        p.drawImage(rect(), m_background);
    for (const auto& t : m_trackers)
        t->DrawImage(&p);
    if (m_selected)
        m_selected->DrawTracker(&p);
    if (overlay)
        overlay(p);
}

void TrackerHost::mousePressEvent(QMouseEvent* e)
{
    if (e->button() != Qt::LeftButton || !m_selected)
        return;
    ++m_presses;
    m_lastResult = m_selected->TrackMouse(this, CPoint(e->position().toPoint()));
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

QString SampleDataDir()
{
    // This file is tests/collage/support/TrackerHost.cpp in the source tree.
    return QFileInfo(QStringLiteral(__FILE__))
        .absoluteDir()
        .absoluteFilePath(QStringLiteral("../../../data"));
}
