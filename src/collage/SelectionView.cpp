/*
 * Shows one thumbnail row per document item, in the document's order, and keeps the list's
 * selection in step with the document's select hints. A thumbnail is cut from a live
 * PhotoTracker's decoded photo when that copy is at least twice the cell on both sides. Otherwise
 * a DecodeBatch worker reads the file. A cell whose photo a tracker is still loading waits for
 * that picture through the arrival listener rather than being decoded twice. Rebuild reuses cells
 * whose id and path still match, so a reordered or refreshed list does not decode again.
 */
#include "collage/SelectionView.h"

#include <QItemSelectionModel>
#include <QResizeEvent>

#include "collage/CZarnovaDoc.h"
#include "collage/CollageHint.h"
#include "collage/PhotoTracker.h"
#include "common/ThumbnailListModel.h"
#include "common/ThumbnailListView.h"
#include "framework/DecodeBatch.h"

namespace {

// Side of a thumbnail cell in pixels; a tracker's copy serves a cell only when it is at least 2 *
// kCell, here 192, on both sides.
constexpr int kCell = 96;

int HintId(const QVariant& hint)
{
    // A hint without a value gives -1.
    return hint.isValid() ? hint.toInt() : -1;
}

} // namespace

SelectionView::SelectionView(QWidget* parent) : CView(parent)
{
    m_imageList.Create(kCell, kCell);
    m_wndList = new ThumbnailListView(this);
    m_wndList->SetImageList(&m_imageList);
    m_wndList->setSelectionMode(QAbstractItemView::SingleSelection);
    connect(m_wndList, &ThumbnailListView::clicked, this,
            [this](const QModelIndex& index) { OnClick(index.isValid() ? index.row() : -1); });
    // The number is kept so that the destructor can remove this listener.
    m_arrivals = PhotoTracker::AddArrivalListener([this](const QString& path) { OnPhotoArrived(path); });
}

SelectionView::~SelectionView()
{
    // Removed first, so no arrival reaches a view being destroyed.
    PhotoTracker::RemoveArrivalListener(m_arrivals);
    // Its steps name this view.
    m_cellLoads.reset();
}

CZarnovaDoc* SelectionView::GetDocument() const
{
    return static_cast<CZarnovaDoc*>(CView::GetDocument());
}

void SelectionView::OnInitialUpdate()
{
    // Every New and Open initialises the views again: rows that match the document stay.
    const CZarnovaDoc* doc = GetDocument();
    // Only the row count is compared: a document with as many items as there are cells keeps its
    // rows.
    if (doc && static_cast<int>(m_cells.size()) != doc->m_items.GetCount())
        Rebuild();
}

bool SelectionView::CellsPending() const
{
    // Pending while a ResolveWaiting call is queued or a worker read has not finished.
    return m_bResolveQueued || (m_cellLoads && m_cellLoads->PendingCount() > 0);
}

int SelectionView::RowCount() const
{
    return m_wndList->Model()->Count();
}

int SelectionView::SelectedRow() const
{
    return m_wndList->SelectedRow();
}

SelectionView::Cell SelectionView::CellFor(int id, const QString& path, std::vector<Cell>& kept, int index)
{
    for (Cell& c : kept) {
        // A waiting cell is reused only while a read or a tracker load is still under way for it.
        // Otherwise it is made anew, so that it cannot wait forever.
        if (c.id == id && c.path == path && (!c.waiting || c.reading || PhotoTracker::IsLoading(path))) {
            c.id = -1; // each kept cell serves one row
            return {id, path, std::move(c.image), c.waiting, c.reading};
        }
    }
    Cell cell{id, path, {}, false, false};
    // Any tracker holding the photo at 192 x 192 or more lets the cell be made at once.
    if (PhotoTracker::FindDecoded(path, QSize(2 * kCell, 2 * kCell))) {
        MakeCell(cell, index);
        return cell;
    }
    // The canvas decodes the photo on a worker (its tracker may be made only after this view
    // has heard of the record): the cell is made when that picture arrives, not decoded a
    // second time here. Cells that no tracker is loading for are made on the next turn.
    cell.waiting = true;
    // At most one ResolveWaiting is queued, however many cells wait in this turn.
    if (!m_bResolveQueued) {
        m_bResolveQueued = true;
        QMetaObject::invokeMethod(
            this, [this] { ResolveWaiting(); }, Qt::QueuedConnection);
    }
    return cell;
}

void SelectionView::ResolveWaiting()
{
    m_bResolveQueued = false;
    for (size_t i = 0; i < m_cells.size(); ++i) {
        Cell& cell = m_cells[i];
        // Cells that nothing is bringing a picture to: made now, from a tracker copy or by a
        // worker read.
        if (cell.waiting && !cell.reading && !PhotoTracker::IsLoading(cell.path))
            ShowCell(cell, static_cast<int>(i));
    }
}

void SelectionView::ShowCell(Cell& cell, int index)
{
    MakeCell(cell, index);
    // The same row again: its cell is drawn anew.
    if (!cell.waiting && !cell.image.isNull() && index < m_wndList->Model()->Count())
        m_wndList->Model()->SetRow(index, m_wndList->Model()->At(index));
}

void SelectionView::MakeCell(Cell& cell, int index)
{
    // The canvas has usually decoded this photo: its copy serves when it is at least twice
    // the cell, as a decode for the cell would be.
    if (const PhotoTracker* decoded = PhotoTracker::FindDecoded(cell.path, QSize(2 * kCell, 2 * kCell))) {
        cell.waiting = false;
        // When the thumbnail cannot be cut, the cell gets a null image but stops waiting, and its
        // row stays blank.
        cell.image = m_imageList.SetThumbnail(decoded->m_image, decoded->FullSize(), index)
                         ? m_imageList.GetImage(index)
                         : QImage();
        return;
    }
    // Else the file is read for the cell by a worker.
    cell.waiting = true;
    // A read already in flight for this cell is not started again.
    if (cell.reading)
        return;
    cell.reading = true;
    if (!m_cellLoads)
        m_cellLoads = std::make_unique<DecodeBatch>();
    const int id = cell.id;
    const QString path = cell.path;
    // The worker fills a one-entry list of its own and touches no member. The finish it returns
    // hands the image to OnCellRead.
    m_cellLoads->Start([this, id, path]() -> DecodeBatch::Finish {
        ThumbnailList one;
        one.Create(kCell, kCell);
        one.SetImageCount(1);
        const QImage image = one.LoadThumbnail(path, 0) ? one.GetImage(0) : QImage();
        return [this, id, path, image] { OnCellRead(id, path, image); };
    });
}

void SelectionView::OnCellRead(int id, const QString& path, const QImage& image)
{
    // A result is matched by id, path and an open read, so one for a cell rebuilt away since is
    // dropped. The loop does not stop at the first match, so every matching cell takes the image.
    for (size_t i = 0; i < m_cells.size(); ++i) {
        Cell& cell = m_cells[i];
        if (cell.id != id || cell.path != path || !cell.reading)
            continue;
        cell.reading = false;
        cell.waiting = false;
        cell.image = image;
        const int index = static_cast<int>(i);
        // A null image leaves the row's entry blank, but the cell counts as done.
        if (!image.isNull() && m_imageList.Replace(index, image) && index < m_wndList->Model()->Count())
            m_wndList->Model()->SetRow(index, m_wndList->Model()->At(index));
    }
}

void SelectionView::OnPhotoArrived(const QString& path)
{
    for (size_t i = 0; i < m_cells.size(); ++i) {
        Cell& cell = m_cells[i];
        // Cells with a worker read in flight are skipped; the read brings their image.
        if (!cell.waiting || cell.reading || cell.path != path)
            continue;
        ShowCell(cell, static_cast<int>(i));
    }
}

void SelectionView::Rebuild()
{
    ThumbnailListModel* model = m_wndList->Model();
    model->RemoveAll();
    // The old cells are moved aside for CellFor to reuse by id and path.
    std::vector<Cell> kept = std::move(m_cells);
    m_cells.clear();
    const CZarnovaDoc* doc = GetDocument();
    const int n = doc ? doc->m_items.GetCount() : 0;
    // Going through zero blanks every entry before the new count is set.
    m_imageList.SetImageCount(0); // every entry blank again
    m_imageList.SetImageCount(n);
    std::vector<ThumbnailListModel::Row> rows;
    for (int i = 0; i < n; ++i) {
        const CollageItem& item = doc->m_items.GetAt(i);
        Cell cell = CellFor(item.id, item.path, kept, i);
        // A reused image is written at the item's new index, since rows may have moved.
        if (!cell.image.isNull())
            m_imageList.Replace(i, cell.image);
        m_cells.push_back(std::move(cell));
        ThumbnailListModel::Row row;
        row.image = i;
        row.draggable = false;
        rows.push_back(row);
    }
    model->InsertRows(0, std::move(rows));
}

void SelectionView::SetRowSelected(int row, bool selected)
{
    const QModelIndex index = m_wndList->Model()->index(row);
    if (!index.isValid())
        return;
    // ClearAndSelect drops any other selected row, matching the single-selection mode.
    m_wndList->selectionModel()->select(index, selected ? QItemSelectionModel::ClearAndSelect
                                                        : QItemSelectionModel::Deselect);
}

void SelectionView::OnUpdate(CView*, LPARAM lHint, const QVariant& hint)
{
    CZarnovaDoc* doc = GetDocument();
    if (!doc)
        return;
    switch (lHint) {
    case COLLAGE_HINT_ITEM_ADDED: {
        const int n = doc->m_items.GetCount();
        if (n == 0)
            break;
        // A count other than one more than the cells, for example 3 cells and 5 items, means the
        // list drifted, and it is rebuilt.
        if (static_cast<int>(m_cells.size()) != n - 1) {
            Rebuild();
            break;
        }
        m_imageList.SetImageCount(n);
        const CollageItem& item = doc->m_items.GetAt(n - 1);
        std::vector<Cell> none;
        // An empty kept list makes a fresh cell for the new item.
        m_cells.push_back(CellFor(item.id, item.path, none, n - 1));
        ThumbnailListModel::Row row;
        row.image = n - 1;
        row.draggable = false;
        m_wndList->Model()->AppendRow(row);
        break;
    }
    case COLLAGE_HINT_ITEM_REMOVED:
    case COLLAGE_HINT_ITEMS_CLEARED:
    case COLLAGE_HINT_REDRAW:
        Rebuild();
        break;
    case COLLAGE_HINT_SELECT_ITEM:
    case COLLAGE_HINT_ITEM_DESELECTED: {
        const int id = HintId(hint);
        // Every row whose item has the hint's id is selected or deselected.
        for (int i = 0; i < doc->m_items.GetCount(); ++i) {
            if (doc->m_items.GetAt(i).id == id)
                SetRowSelected(i, lHint == COLLAGE_HINT_SELECT_ITEM);
        }
        break;
    }
    case COLLAGE_HINT_DELETE_SELECTED: {
        const int row = SelectedRow();
        // Rows follow the document's order, so the selected row is the item's index.
        if (row >= 0)
            doc->m_items.RemoveAt(row);
        break;
    }
    default:
        break;
    }
}

void SelectionView::OnClick(int row)
{
    CZarnovaDoc* doc = GetDocument();
    if (row < 0 || !doc || row >= doc->m_items.GetCount())
        return;
    // The click reaches the other views as a select hint carrying the item's id.
    doc->UpdateAllViews(this, COLLAGE_HINT_SELECT_ITEM, doc->m_items.GetAt(row).id);
}

void SelectionView::resizeEvent(QResizeEvent* event)
{
    CView::resizeEvent(event);
    // The list always fills the whole view.
    m_wndList->setGeometry(0, 0, event->size().width(), event->size().height());
}
