#pragma once

#include <Qt>

#include "framework/CPoint.h"

class Canvas;
class QMimeData;

// The canvas's drop target: a picture path dragged from a thumbnail view becomes a new photo
// centred where it is dropped. Fed by the canvas's drag events; user-interface thread only.
class DropTarget
{
public:
    // Every drag over the canvas is offered a copy, whatever it carries.
    Qt::DropAction OnDragOver(const QMimeData* data, CPoint pt) const;
    // Adds the dropped picture as a new item at pt (canvas coordinates) and announces it.
    // False, nothing changed, when the data carries no picture path or there is no canvas
    // document.
    bool OnDrop(const QMimeData* data, CPoint pt);

    Canvas* m_pCanvas = nullptr; // the owner, set when the canvas is made
};
