/*
 * Sets up a QListView as a fixed icon grid over its own model and delegate. The grid size comes
 * from the delegate's CellSize plus two pixels and is recomputed when the image list, the font or
 * the style changes. Dragging is switched on only together with a drag handler, which startDrag
 * then calls instead of building a drag itself.
 */
#include "common/ThumbnailListView.h"

#include <QEvent>

#include "common/ThumbnailDelegate.h"
#include "common/ThumbnailListModel.h"

ThumbnailListView::ThumbnailListView(QWidget* parent)
    : QListView(parent), m_model(new ThumbnailListModel(this)), m_delegate(new ThumbnailDelegate(this))
{
    setViewMode(QListView::IconMode);
    // Icon mode turns on free movement and dragging: a list control's icons
    // stay where the layout puts them, and drags are the owner's to offer.
    setMovement(QListView::Static);
    setResizeMode(QListView::Adjust);
    setFlow(QListView::LeftToRight);
    setWrapping(true);
    setUniformItemSizes(true);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setSelectionRectVisible(false);
    setDragEnabled(false);
    setDragDropMode(QAbstractItemView::NoDragDrop);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setModel(m_model);
    setItemDelegate(m_delegate);
    UpdateGrid();
}

ThumbnailListView::~ThumbnailListView() = default;

void ThumbnailListView::SetImageList(const ThumbnailList* list)
{
    m_delegate->SetImageList(list);
    UpdateGrid();
    viewport()->update();
}

const ThumbnailList* ThumbnailListView::GetImageList() const
{
    return m_delegate->GetImageList();
}

void ThumbnailListView::SetDragHandler(DragHandler handler)
{
    m_dragHandler = std::move(handler);
    // An empty handler switches dragging off again.
    const bool on = bool(m_dragHandler);
    setDragEnabled(on);
    setDragDropMode(on ? QAbstractItemView::DragOnly : QAbstractItemView::NoDragDrop);
}

int ThumbnailListView::SelectedRow() const
{
    const QModelIndexList rows = selectionModel()->selectedIndexes();
    // Single selection leaves at most one selected index.
    return rows.isEmpty() ? -1 : rows.first().row();
}

void ThumbnailListView::startDrag(Qt::DropActions)
{
    if (!m_dragHandler)
        return;
    // The dragged row is the current item; the supported actions are ignored because the handler
    // starts its own drag.
    const QModelIndex index = currentIndex();
    if (!index.isValid() || !(m_model->flags(index) & Qt::ItemIsDragEnabled))
        return;
    m_dragHandler(index.row());
}

void ThumbnailListView::changeEvent(QEvent* event)
{
    QListView::changeEvent(event);
    if (event->type() == QEvent::FontChange || event->type() == QEvent::StyleChange)
        UpdateGrid();
}

void ThumbnailListView::UpdateGrid()
{
    // Two extra pixels each way space the cells apart, e.g. a 96 x 92 cell gives a 98 x 94 grid.
    setGridSize(m_delegate->CellSize(font()) + QSize(2, 2));
}
