/*
 * Keeps the mode tab strip at one fixed height, the first tab's height plus 4 pixels. Every event
 * that can change tab geometry (polish, style or font change, tab layout change, insertion,
 * removal) ends in UpdateHeight, which pins both the minimum and maximum height to StripHeight.
 * The size hints report that same height, so layouts and the fixed height agree.
 */
#include "app/ModeTabBar.h"

#include <QEvent>

ModeTabBar::ModeTabBar(QWidget* parent) : QTabBar(parent)
{
    setExpanding(false);
    setDrawBase(true);
    // Choosing a mode leaves the keyboard with the view.
    setFocusPolicy(Qt::NoFocus);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

int ModeTabBar::StripHeight() const
{
    // With no tabs the strip keeps 4 pixels.
    if (count() == 0)
        return 4;
    // For example, a 24-pixel tab gives a 28-pixel strip.
    return tabRect(0).height() + 4;
}

QSize ModeTabBar::sizeHint() const
{
    return {QTabBar::sizeHint().width(), StripHeight()};
}

QSize ModeTabBar::minimumSizeHint() const
{
    return {QTabBar::minimumSizeHint().width(), StripHeight()};
}

bool ModeTabBar::event(QEvent* event)
{
    // The base class handles the event first, so tab rects already reflect the new style or font
    // when the height is read.
    const bool result = QTabBar::event(event);
    // A style sheet's padding arrives with the polish, without a style change.
    if (event->type() == QEvent::Polish || event->type() == QEvent::StyleChange ||
        event->type() == QEvent::FontChange)
        UpdateHeight();
    return result;
}

void ModeTabBar::tabLayoutChange()
{
    QTabBar::tabLayoutChange();
    UpdateHeight();
}

void ModeTabBar::tabInserted(int index)
{
    QTabBar::tabInserted(index);
    UpdateHeight();
}

void ModeTabBar::tabRemoved(int index)
{
    QTabBar::tabRemoved(index);
    UpdateHeight();
}

void ModeTabBar::UpdateHeight()
{
    const int height = StripHeight();
    // The call is skipped when the height already matches.
    if (minimumHeight() != height || maximumHeight() != height)
        setFixedHeight(height);
}
