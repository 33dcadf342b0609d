#pragma once

#include <functional>

#include <QListView>

class ThumbnailDelegate;
class ThumbnailList;
class ThumbnailListModel;

// A list of thumbnails in icon view: one model of its own, every cell the
// same size, cells laid out in rows that re-flow when the view is resized and
// never moved by the user. Dragging a row out is offered only when a drag
// handler is set; the handler starts the drag itself. User-interface thread.
class ThumbnailListView : public QListView
{
    Q_OBJECT
public:
    explicit ThumbnailListView(QWidget* parent = nullptr);
    ~ThumbnailListView() override;

    ThumbnailListModel* Model() const { return m_model; }
    ThumbnailDelegate* Delegate() const { return m_delegate; }

    // The image list the cells come from (not owned; null draws no picture).
    // The cell size follows the list's.
    void SetImageList(const ThumbnailList* list);
    const ThumbnailList* GetImageList() const;

    // Called with the row being dragged (a row whose model flags allow it).
    using DragHandler = std::function<void(int row)>;
    void SetDragHandler(DragHandler handler);

    // The selected row, or -1.
    int SelectedRow() const;

protected:
    void startDrag(Qt::DropActions supportedActions) override;
    void changeEvent(QEvent* event) override;

private:
    void UpdateGrid();

    ThumbnailListModel* m_model;   // owned by this view (QObject child)
    ThumbnailDelegate* m_delegate; // owned by this view (QObject child)
    DragHandler m_dragHandler;
};
