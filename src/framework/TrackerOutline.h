#pragma once

#include <QPointer>
#include <QWidget>

#include "framework/CRect.h"

class CRectTracker;

// The outline a rectangle drag shows over its widget: a transparent child
// that paints only the tracker's drag rectangle, so the widget's own picture
// stays untouched and reappears when the child goes.
class TrackerOutline : public QWidget
{
public:
    TrackerOutline(QWidget* wnd, const CRectTracker* tracker, QWidget* clipTo);

    // The tracker's rectangle moved from old to its current place.
    void Moved(const CRect& old);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void UpdateFrame(const CRect& r);

    const CRectTracker* m_tracker;
    QPointer<QWidget> m_clipTo;
};
