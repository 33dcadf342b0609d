#pragma once

#include <memory>
#include <vector>

#include <QImage>
#include <QString>

#include "common/ThumbnailList.h"
#include "framework/CView.h"

class CZarnovaDoc;
class DecodeBatch;
class ThumbnailListView;

// The "Selection" pane's view: one 96 x 96 thumbnail per photo, in the document's order,
// selected in step with the canvas. Cells are kept by item id and path, so a rebuild reads
// only the photos it has no cell for. User-interface thread only.
class SelectionView : public CView
{
    Q_OBJECT
public:
    explicit SelectionView(QWidget* parent = nullptr);
    ~SelectionView() override;

    CZarnovaDoc* GetDocument() const;

    void OnInitialUpdate() override;
    void OnUpdate(CView* pSender, LPARAM lHint, const QVariant& hint) override;
    // The user clicked row `row` (-1 beside the rows).
    void OnClick(int row);
    // All rows again, in the document's order.
    void Rebuild();

    // The selected row, or -1.
    int SelectedRow() const;
    // Cells still to be made (from a tracker's picture on its way, or by a worker).
    bool CellsPending() const;
    int RowCount() const;

    ThumbnailListView* m_wndList;
    ThumbnailList m_imageList;

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    struct Cell
    {
        int id = -1;
        QString path;
        QImage image;         // null: the picture could not be read, or is on its way
        bool waiting = false; // for the canvas's tracker of the photo, or a worker, to make it
        bool reading = false; // a worker reads the file for it
    };
    // The cell of a record: the kept one when id and path match, else made from the canvas's
    // copy of the photo, else left waiting.
    Cell CellFor(int id, const QString& path, std::vector<Cell>& kept, int index);
    // Makes the cell from the tracker's copy of the photo, or has a worker read the file for it.
    void MakeCell(Cell& cell, int index);
    // A worker's cell for the record `id` of `path` (null: unreadable).
    void OnCellRead(int id, const QString& path, const QImage& image);
    // A tracker's picture of the photo at `path` arrived: the cells waiting for it are made.
    void OnPhotoArrived(const QString& path);
    // Makes the waiting cells that no tracker is loading a picture for.
    void ResolveWaiting();
    // Makes the cell and draws its row again.
    void ShowCell(Cell& cell, int index);
    void SetRowSelected(int row, bool selected);

    std::vector<Cell> m_cells; // row i's cell
    int m_arrivals = 0;        // this view's arrival listener
    std::unique_ptr<DecodeBatch> m_cellLoads; // cells read from their files
    bool m_bResolveQueued = false;
};
