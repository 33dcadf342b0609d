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

QString SampleDataDir()
{
    // This file is tests/collage/support/TrackerHost.cpp in the source tree.
    return QFileInfo(QStringLiteral(__FILE__))
        .absoluteDir()
        .absoluteFilePath(QStringLiteral("../../../data"));
}

Magick::Image MakeLandscape(int width, int height)
{
    Magick::Image img(Magick::Geometry(width, height), Magick::Color("#5b9be0"));
    img.classType(Magick::DirectClass);
    std::list<Magick::Drawable> draw;
    const double w = width, h = height;
    draw.push_back(Magick::DrawableFillColor(Magick::Color("#9cc8f0")));
    draw.push_back(Magick::DrawableRectangle(0, h * 0.35, w, h));
    draw.push_back(Magick::DrawableFillColor(Magick::Color("#ffd84a")));
    draw.push_back(Magick::DrawableCircle(w * 0.72, h * 0.3, w * 0.72 + h * 0.1, h * 0.3));
    draw.push_back(Magick::DrawableFillColor(Magick::Color("#3f8f3a")));
    draw.push_back(Magick::DrawableEllipse(w * 0.3, h * 1.05, w * 0.55, h * 0.45, 0, 360));
    draw.push_back(Magick::DrawableFillColor(Magick::Color("#2d6e2f")));
    draw.push_back(Magick::DrawableEllipse(w * 0.85, h * 1.1, w * 0.5, h * 0.4, 0, 360));
    draw.push_back(Magick::DrawableFillColor(Magick::Color("#402010")));
    draw.push_back(Magick::DrawableRectangle(w * 0.08, h * 0.08, w * 0.2, h * 0.2));
    img.draw(draw);
    img.depth(8);
    return img;
}

void SaveScreenshot(QWidget& w, const QString& name)
{
    const QByteArray dir = qgetenv("DRAVIK_SCREENSHOT_DIR");
    if (dir.isEmpty())
        return;
    QDir().mkpath(QString::fromLocal8Bit(dir));
    w.grab().save(QDir(QString::fromLocal8Bit(dir)).absoluteFilePath(name + QStringLiteral(".png")));
}
