#pragma once

#include <functional>
#include <memory>
#include <vector>

#include <QImage>
#include <QString>
#include <QWidget>

#include <Magick++.h>

#include "collage/Canvas.h"
#include "collage/PhotoTracker.h"

class CZarnovaDoc;

// The collage canvas on its own, without a view: trackers added by id at a given zoom, the
// selected one given every left-button press.
class TrackerHost : public Canvas
{
public:
    explicit TrackerHost(CZarnovaDoc* doc, QWidget* parent = nullptr);

    // Adds a tracker for the item at the zoom; null when it does not load.
    PhotoTracker* AddTracker(int id, double zoom = 1.0);
    void Select(PhotoTracker* tracker);
    void SetBackground(const QImage& background) { m_hBackground = background; }

    std::vector<std::shared_ptr<PhotoTracker>>& Trackers() { return m_trackers; }
    int LastResult() const { return m_lastResult; }
    int Presses() const { return m_presses; }
    // Called on every paint, after the trackers are drawn.
    std::function<void(QPainter&)> overlay;

protected:
    void paintEvent(QPaintEvent*) override;
    void mousePressEvent(QMouseEvent* e) override;

private:
    int m_lastResult = -1;
    int m_presses = 0;
};

// Runs the actions on timers 20 ms apart and then presses the left button at `press`: the
// drag loops run inside the press, so everything they should see is queued first. A late
// release ends a loop that missed its ending, so a failing test does not hang.
void PressAndRun(QWidget& w, QPoint press, const std::vector<std::function<void()>>& script);

// The source tree's data folder with the sample frames and backgrounds.
