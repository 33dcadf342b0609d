#pragma once

#include <QVariant>
#include <QWidget>

#include "framework/WinTypes.h"

// Window ids (the platform's control and pane ids: 59648 for the frame's first
// view, 321 for the mode tab strip, ...) kept as a widget property, so that a
// window is found by its id as the program's code expects.
inline constexpr const char* kWindowIdProperty = "dravikWindowId";

inline void SetWindowId(QWidget* w, UINT id)
{
    w->setProperty(kWindowIdProperty, QVariant::fromValue(id));
}

// Gives a dialog control its id, both as window id and as object name, so
// that code and tests find it by the number the dialog's layout gives it.
template <typename W> W* WithControlId(W* widget, UINT id)
{
    widget->setObjectName(QString::number(id));
    SetWindowId(widget, id);
    return widget;
}

// 0 when the widget has no id.
inline UINT GetWindowId(const QWidget* w)
{
    const QVariant v = w->property(kWindowIdProperty);
    return v.isValid() ? v.value<UINT>() : 0;
}

// The first descendant of `parent` (depth first, children before their own
// children) whose id is `id`, or null.
inline QWidget* GetDescendantWindow(const QWidget* parent, UINT id)
{
    if (!parent || id == 0)
        return nullptr;
    const QList<QWidget*> children = parent->findChildren<QWidget*>(Qt::FindDirectChildrenOnly);
    for (QWidget* child : children) {
        if (GetWindowId(child) == id)
            return child;
    }
    for (QWidget* child : children) {
        if (QWidget* found = GetDescendantWindow(child, id))
            return found;
    }
    return nullptr;
}
