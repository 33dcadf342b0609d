#include "app/ModeTabBar.h"

#include <QEvent>

ModeTabBar::ModeTabBar(QWidget* parent) : QTabBar(parent)
{
    setExpanding(false);
    setDrawBase(true);
    setFocusPolicy(Qt::TabFocus);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

int ModeTabBar::StripHeight() const
{
    if (count() == 0)
        return 4;
    return tabSizeHint(0).height() + 4;
}

QSize ModeTabBar::sizeHint() const
{
    return {QTabBar::sizeHint().width(), StripHeight()};
}

QSize ModeTabBar::minimumSizeHint() const
{
    return {QTabBar::minimumSizeHint().width(), StripHeight()};
}

void ModeTabBar::changeEvent(QEvent* event)
{
    QTabBar::changeEvent(event);
    if (event->type() == QEvent::StyleChange || event->type() == QEvent::FontChange)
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
    setFixedHeight(StripHeight());
}
