/*
 * Shows one folder's pictures as a thumbnail list and hands them to the collage. Each
 * folder-selected update stops the current load, empties the list and starts a fresh ThumbnailLoad
 * on the scan pool, whose decoders run on the view's decode pool. Finished records wait in the
 * load's queue and are drained here when the thumbnail-ready event arrives, each one either
 * replacing its row or extending the list. Dragging a row exports its path, double-clicking it
 * appends a collage item to the document, and context-menu requests from the list or its viewport
 * reach OnContextMenu.
 */
#include "browser/ThumbnailView.h"

#include <algorithm>

#include <QContextMenuEvent>
#include <QDrag>
#include <QMimeData>
#include <QPixmap>
#include <QThread>
#include <QThreadPool>

#include "browser/FolderView.h"
#include "collage/CZarnovaDoc.h"
#include "collage/CollageHint.h"
#include "common/FolderListing.h"
#include "common/PictureDragData.h"
#include "common/ThumbnailList.h"
#include "common/ThumbnailListModel.h"
#include "common/ThumbnailListView.h"
#include "framework/ImageLibraryLimits.h"
#include "framework/PoolTask.h"

namespace {

// Scans of folders already left end between entries; a few of them may still
// be finishing while the newest one starts.
constexpr int kScanThreads = 4;

} // namespace

ThumbnailView::ThumbnailView(QWidget* parent)
    : ThumbnailView(parent, COLLAGE_HINT_FOLDER_SELECTED, &ThumbnailView::ScanFolder)
{
}

// With two pools, a scan never queues behind decode tasks; each pool's thread cap is set in the
// body.
ThumbnailView::ThumbnailView(QWidget* parent, int folderHint, ThumbnailLoad::Scanner scanner)
    : CView(parent), m_nFolderHint(folderHint), m_scanner(std::move(scanner)),
      m_scanPool(std::make_unique<QThreadPool>()), m_decodePool(std::make_unique<QThreadPool>())
{
    m_scanPool->setMaxThreadCount(kScanThreads);
    m_decodePool->setMaxThreadCount(DecodeThreadCount());
}

ThumbnailView::~ThumbnailView()
{
    StopWorker();
    // Scans start decoders: they go first.
    m_scanPool->waitForDone();
    // Once no scan runs, no decoder can be queued any more: clearing then drops every waiting
    // decode, and waitForDone blocks only on those already running.
    m_decodePool->clear();
    m_decodePool->waitForDone();
}

int ThumbnailView::DecodeThreadCount()
{
    // The lower bound matters too: a machine reporting 0 threads still gets one decoder, and one
    // with 16 gets 8.
    return std::clamp(ImageLibraryLimits::HardwareThreads(), 1, 8);
}

int ThumbnailView::OnCreate()
{
    m_wndList = new ThumbnailListView(this);
    m_wndList->setGeometry(rect());
    m_wndList->setContextMenuPolicy(Qt::PreventContextMenu);
    // The filter on the list and on its viewport turns context-menu events into OnContextMenu
    // calls.
    m_wndList->installEventFilter(this);
    m_wndList->viewport()->installEventFilter(this);
    m_wndList->SetDragHandler([this](int row) { OnBeginDrag(row); });
    // The hand-over is the double-click; activation (Enter, or a single click
    // in some styles) does nothing.
    connect(m_wndList, &QListView::doubleClicked, this, [this](const QModelIndex& index) {
        // A double-click on empty space gives an invalid index and is ignored.
        if (index.isValid())
            OnDblClick(index.row());
    });
    connect(m_wndList, &QListView::activated, this, [this] { OnItemActivate(); });
    m_wndList->show();
    return 0;
}

void ThumbnailView::OnInitialUpdate()
{
    CView::OnInitialUpdate();
    // Before the first folder selection there is no load and nothing to show; an existing load is
    // kept as it is.
    if (m_wndList && m_load)
        m_wndList->SetImageList(&m_load->List());
}

void ThumbnailView::OnUpdate(CView* pSender, LPARAM lHint, const QVariant&)
{
    // Only the hint given to the constructor, with a sender, starts a load; any other update
    // leaves the current load running.
    if (lHint != m_nFolderHint || !pSender)
        return;
    const auto* folderView = qobject_cast<const FolderView*>(pSender);
    // A sender that is not a FolderView gives an empty folder, and a load is still started for it.
    m_strFolder = folderView ? folderView->GetFolderPath() : QString();

    // The old load is stopped before m_load is replaced; OnThumbnailReady drains only m_load, so
    // the old load's rows are never shown.
    StopWorker();
    if (m_wndList)
        m_wndList->Model()->RemoveAll();
    OnListCleared();

    m_load = std::make_shared<ThumbnailLoad>(this, m_strFolder, m_scanner, m_decodePool.get(),
                                             DecodeThreadCount());
    // The control is pointed at the new image list on this thread, before any drain of the new
    // load can run.
    if (m_wndList)
        m_wndList->SetImageList(&m_load->List());
    std::shared_ptr<ThumbnailLoad> load = m_load;
    // The task holds its own shared pointer, so the load outlives its replacement in m_load until
    // its thread ends; Task counts it busy from here, so LoaderIdle is false even before the scan
    // begins.
    m_scanPool->start(new PoolTask(ThumbnailLoad::Task(load, [load] { ThreadProc(load); })));
}

void ThumbnailView::StopWorker()
{
    if (!m_load)
        return;
    // Every earlier load was stopped when it was replaced, so clearing the shared decode pool only
    // drops tasks of stopped loads.
    m_load->Stop();
    // Decoders of the load not yet started are dropped at once.
    m_decodePool->clear();
}

void ThumbnailView::ThreadProc(const std::shared_ptr<ThumbnailLoad>& load)
{
    ThumbnailLoad::Run(load);
}

QString ThumbnailView::JoinPath(const QString& folder, const QString& name)
{
    // Example: "/pics" and "a.jpg" give "/pics/a.jpg"; "/pics/" gives the same, with no doubled
    // slash.
    return folder.endsWith(QLatin1Char('/')) ? folder + name : folder + QLatin1Char('/') + name;
}

QString ThumbnailView::ExtensionOf(const QString& path)
{
    const qsizetype dot = path.lastIndexOf(QLatin1Char('.'));
    QString extension = dot < 0 ? path : path.mid(dot + 1);
    // Only A to Z: other letters keep their case, as the batch view's rule has it.
    for (QChar& c : extension) {
        // Example: "Photo.JPG" gives "jpg"; "x.Jpeg" gives "jpeg", which is not in the collage's
        // list.
        if (c >= QLatin1Char('A') && c <= QLatin1Char('Z'))
            c = QChar(c.unicode() + ('a' - 'A'));
    }
    return extension;
}

QStringList ThumbnailView::ScanWith(const QString& folder, const QStringList& extensions,
                                    const std::atomic<bool>* stop)
{
    QStringList files;
    // Row order is the listing's order; `stop` is passed on to the listing.
    for (const QString& name : FolderListing::FileNames(folder, FolderListing::DotNames::Skip, stop)) {
        const QString candidate = JoinPath(folder, name);
        if (extensions.contains(ExtensionOf(candidate)))
            files.append(candidate);
    }
    return files;
}

QStringList ThumbnailView::ScanFolder(const QString& folder, const std::atomic<bool>* stop)
{
    // Built once on first use; the comparison is exact, so "jpeg" and "tiff" do not match.
    static const QStringList kExtensions = {"bmp", "jpg", "gif", "png", "tif"};
    return ScanWith(folder, kExtensions, stop);
}

bool ThumbnailView::LoaderIdle() const
{
    // Also true before the first load: with no load, nothing more can arrive.
    return !m_load || m_load->Idle();
}

const ThumbnailList* ThumbnailView::GetImageList() const
{
    return m_load ? &m_load->List() : nullptr;
}

int ThumbnailView::OnThumbnailReady()
{
    // Without a load or a list the event is consumed and the records stay queued for a later
    // drain.
    if (!m_load || !m_wndList)
        return 1;
    std::deque<ThumbnailLoad::RecordPtr> records = m_load->TakeAll();
    ThumbnailListModel* model = m_wndList->Model();
    // Rows below `existing` are updated in place; new rows gather in `added` and go in with one
    // InsertRows.
    const int existing = model->Count();
    std::vector<ThumbnailListModel::Row> added; // rows existing.. inserted in one step
    for (const ThumbnailLoad::RecordPtr& record : records) {
        using State = ThumbnailLoad::Record::State;
        const bool failed = record->state == State::Failed;
        // A failed row gets the cannot-read text and no path, so GetRowPath returns empty for it
        // and it can be neither dragged nor added.
        ThumbnailListModel::Row row{record->strLabel, record->nImage,
                                    failed ? QString::fromLatin1(kCannotRead) : QString(),
                                    failed ? QVariant() : QVariant(record->strPath), !failed};
        const int at = record->nItem;
        // Example with 3 rows in the model: row 1 is replaced in place, a record for row 3 is
        // appended to `added`, a later one for row 3 replaces that entry, and one for row 5 is
        // skipped.
        if (at >= 0 && at < existing)
            model->SetRow(at, std::move(row));
        else if (at >= existing && at < existing + int(added.size()))
            added[std::size_t(at - existing)] = std::move(row);
        else if (at == existing + int(added.size()))
            added.push_back(std::move(row));
        else
            continue; // a row without its placeholder: cannot happen in one load
        // OnRowLoaded runs before InsertRows, so for a row still in `added` the model does not
        // hold it yet.
        if (record->state == State::Loaded)
            OnRowLoaded(at, record->strPath);
    }
    model->InsertRows(existing, std::move(added));
    return 1;
}

QString ThumbnailView::GetRowPath(int row) const
{
    // An out-of-range row, or no list, gives an empty path.
    if (!m_wndList || row < 0 || row >= m_wndList->Model()->Count())
        return {};
    return m_wndList->Model()->At(row).value.toString();
}

std::unique_ptr<QMimeData> ThumbnailView::MakeDragData(int row) const
{
    const QString path = GetRowPath(row);
    // A failed row or a bad index gives no payload, so no drag starts.
    if (path.isEmpty())
        return nullptr;
    return PictureDragData::Make(path);
}

void ThumbnailView::OnBeginDrag(int row)
{
    std::unique_ptr<QMimeData> data = MakeDragData(row);
    if (!data)
        return;
    auto* drag = new QDrag(this); // deleted by Qt when the drag ends
    // QDrag takes ownership of the payload, so the unique_ptr gives it up.
    drag->setMimeData(data.release());
    if (const ThumbnailList* list = GetImageList()) {
        const QImage cell = list->GetImage(m_wndList->Model()->At(row).image);
        if (!cell.isNull())
            drag->setPixmap(QPixmap::fromImage(cell));
    }
    // exec runs its own event loop until the drop or the cancel.
    drag->exec(Qt::CopyAction);
}

void ThumbnailView::OnDblClick(int row)
{
    const QString path = GetRowPath(row);
    auto* doc = dynamic_cast<CZarnovaDoc*>(GetDocument());
    // Nothing is added for a row without a path or when the document is not a collage document.
    if (path.isEmpty() || !doc)
        return;
    CollageItem item; // takes g_nNextItemId
    item.path = path;
    item.x = doc->m_nWidth / 2;
    item.y = doc->m_nHeight / 2;
    item.width = 0;
    item.height = 0;
    item.opacity = 255;
    item.rotation = 0;
    item.framePath.clear();
    item.whiteBorder = true;
    doc->m_items.Add(item);
    // Views are told only after the item is in the list, with its id.
    doc->UpdateAllViews(nullptr, COLLAGE_HINT_ITEM_ADDED, item.id);
}

bool ThumbnailView::event(QEvent* event)
{
    if (event->type() == WM_THUMBNAIL_READY) {
        OnThumbnailReady();
        return true;
    }
    return CView::event(event);
}

bool ThumbnailView::eventFilter(QObject* watched, QEvent* event)
{
    // Only context-menu events from the list or its viewport are taken; returning true keeps any
    // other handler from seeing them.
    if (m_wndList && event->type() == QEvent::ContextMenu &&
        (watched == m_wndList || watched == m_wndList->viewport())) {
        auto* menuEvent = static_cast<QContextMenuEvent*>(event);
        int row = -1;
        QPoint at = menuEvent->globalPos();
        if (menuEvent->reason() == QContextMenuEvent::Mouse) {
            const QPoint local = m_wndList->viewport()->mapFromGlobal(menuEvent->globalPos());
            // Over empty space indexAt is invalid and the row is -1; the menu opens at the
            // pointer.
            row = m_wndList->indexAt(local).row();
        } else {
            // The menu key: the current row, the menu at its cell.
            const QModelIndex current = m_wndList->currentIndex();
            // With no current row the row is -1 and the menu stays at the event's position.
            row = current.isValid() ? current.row() : -1;
            if (current.isValid())
                at = m_wndList->viewport()->mapToGlobal(m_wndList->visualRect(current).center());
        }
        OnContextMenu(row, at);
        return true;
    }
    return CView::eventFilter(watched, event);
}

void ThumbnailView::resizeEvent(QResizeEvent* event)
{
    CView::resizeEvent(event);
    // The list always covers the whole view.
    if (m_wndList)
        m_wndList->setGeometry(rect());
}
