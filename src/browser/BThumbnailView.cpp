/*
 * Adapts the shared thumbnail view to batch mode with a fixed extension list for scans, a
 * double-click that makes a picture the current one, and a full-screen window of loaded pictures.
 * m_pictureRows stays sorted and holds one row for each full-screen picture, at that picture's
 * index. A lower_bound on it therefore turns a row into a picture index, and a row missing from it
 * gets no menu and no full-screen view.
 */
#include "browser/BThumbnailView.h"

#include <algorithm>

#include <QMenu>

#include "batch/BatchHint.h"
#include "batch/BatchStatus.h"
#include "batch/CTolvaneDoc.h"
#include "common/IFrameServices.h"
#include "common/PaneHint.h"
#include "common/ThumbnailListModel.h"
#include "common/ThumbnailListView.h"
#include "res/ResourceIds.h"

BThumbnailView::BThumbnailView(QWidget* parent)
    : ThumbnailView(parent, BATCH_HINT_FOLDER_SELECTED, &BThumbnailView::ScanFolder)
{
}

BThumbnailView::~BThumbnailView() = default;

QStringList BThumbnailView::ScanFolder(const QString& folder, const std::atomic<bool>* stop)
{
    static const QStringList kExtensions = {"mng", "wmf", "exr", "dib",   "frx",   "j2c",
                                            "jp2", "jpt", "pcd", "png24", "png32", "dcx",
                                            "bmp", "jpg", "gif", "png",   "tif",   "tiff"};
    return ScanWith(folder, kExtensions, stop);
}

void BThumbnailView::OnDblClick(int row)
{
    const QString path = GetRowPath(row);
    auto* doc = dynamic_cast<CTolvaneDoc*>(GetDocument());
    if (!doc)
        return;
    if (path.isEmpty()) {
        // A thumbnail that could not be built hands nothing over; the user is
        // told, as Add tells of the same file.
        const ThumbnailListModel* model = GetListCtrl() ? GetListCtrl()->Model() : nullptr;
        // The row is bounds-checked before At, and an empty label leaves nothing to name.
        if (model && row >= 0 && row < model->Count() && !model->At(row).text.isEmpty())
            ShowBatchStatus(
                QStringLiteral("Cannot read %1.").arg(JoinPath(GetFolder(), model->At(row).text)));
        return;
    }
    // This view is the sender, so the other views refresh the preview, and then the batch panes
    // are told to add the current photo.
    doc->m_strCurrent = path;
    doc->UpdateAllViews(this, BATCH_HINT_REFRESH_PREVIEW);
    if (IFrameServices* frame = IFrameServices::Get())
        frame->UpdateBatchPanes(PANE_HINT_ADD_CURRENT);
}

void BThumbnailView::OnRowLoaded(int row, const QString& path)
{
    // Rows finish out of order; the picture list keeps row order.
    const auto at = std::lower_bound(m_pictureRows.begin(), m_pictureRows.end(), row);
    // The index is taken before the insert, which invalidates `at`; with rows 2 and 5 loaded, row
    // 3 gives index 1, and its picture goes between theirs.
    const int index = int(at - m_pictureRows.begin());
    m_pictureRows.insert(at, row);
    m_wndFullscreen.InsertPicture(index, path);
}

void BThumbnailView::OnListCleared()
{
    // The rows and pictures are cleared together so they stay paired.
    m_pictureRows.clear();
    m_wndFullscreen.ClearPictures();
}

void BThumbnailView::OnContextMenu(int row, const QPoint& globalPos)
{
    const auto at = std::lower_bound(m_pictureRows.begin(), m_pictureRows.end(), row);
    // A negative, unloaded or unreadable row is not in the list, so it gets no menu.
    if (row < 0 || at == m_pictureRows.end() || *at != row)
        return; // only a loaded picture can be shown
    // Replacing the pointer deletes any earlier menu.
    m_rowMenu = std::make_unique<QMenu>(this);
    QAction* action = m_rowMenu->addAction(QStringLiteral("View Full Screen"));
    action->setData(QVariant::fromValue(ID_VIEW_FULL_SCREEN));
    // Only the row is captured, and OnViewFullScreen looks it up again, because the list may be
    // cleared while the menu is open.
    connect(action, &QAction::triggered, this, [this, row] { OnViewFullScreen(row); });
    m_rowMenu->popup(globalPos);
}

void BThumbnailView::OnViewFullScreen(int row)
{
    const auto at = std::lower_bound(m_pictureRows.begin(), m_pictureRows.end(), row);
    if (row < 0 || at == m_pictureRows.end() || *at != row)
        return;
    // The window opens at the picture's index in its own list, not at the row number.
    m_wndFullscreen.Open(int(at - m_pictureRows.begin()), window());
}
