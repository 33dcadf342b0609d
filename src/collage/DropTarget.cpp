/*
 * Turns a picture path dropped on the canvas into a new collage item and tells every view that it
 * was added.
 */
#include "collage/DropTarget.h"

#include "collage/CZarnovaDoc.h"
#include "collage/Canvas.h"
#include "collage/CollageHint.h"
#include "common/PictureDragData.h"

Qt::DropAction DropTarget::OnDragOver(const QMimeData*, CPoint) const
{
    return Qt::CopyAction;
}

bool DropTarget::OnDrop(const QMimeData* data, CPoint pt)
{
    if (!m_pCanvas || !m_pCanvas->m_pDoc)
        return false;
    const std::optional<QString> path = PictureDragData::Read(data);
    if (!path)
        return false;
    CollageItem item;
    item.path = *path;
    // The drop point is divided by the canvas zoom to give document coordinates: at zoom 2, a drop
    // at (300, 100) stores (150, 50).
    item.x = static_cast<int>(pt.x / m_pCanvas->m_dZoom);
    item.y = static_cast<int>(pt.y / m_pCanvas->m_dZoom);
    CZarnovaDoc* doc = m_pCanvas->m_pDoc;
    doc->m_items.Add(item);
    doc->UpdateAllViews(nullptr, COLLAGE_HINT_ITEM_ADDED, item.id);
    return true;
}
