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
#include "support/MouseScript.h"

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

// Presses the left button at `press` and plays the script, event by event, in the drag loop
// that runs inside the press.
using support::PressAndRun;
