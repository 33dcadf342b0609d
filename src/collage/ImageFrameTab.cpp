/*
 * Lists the frames for one collage item, "No Frame" first, and a click sets the item's frame path.
 * OnInitDialog creates the image list and starts a worker that reads each definition file, draws a
 * preview into that image list and pushes a row through m_queue. The queue posts
 * WM_THUMBNAIL_READY, and event() hands the rows to OnThumbnailReady on the GUI thread.
 * m_framePaths grows along with the rows under the queue's lock, so row i maps to path i for
 * FramePath and OnClick.
 */
#include "collage/ImageFrameTab.h"

#include <algorithm>
#include <mutex>

#include <QResizeEvent>

#include <Magick++.h>

#include "collage/CZarnovaDoc.h"
#include "collage/CollageHint.h"
#include "collage/FrameDefinition.h"
#include "collage/FrameDrawing.h"
#include "collage/FrameFiles.h"
#include "common/ImageHelpers.h"
#include "common/StringHelpers.h"
#include "common/ThumbnailListModel.h"
#include "common/ThumbnailListView.h"
#include "framework/DialogUnits.h"
#include "framework/ImageLibraryStop.h"
#include "framework/WindowId.h"
#include "framework/WorkerHook.h"
#include "res/ResourceIds.h"

namespace {

// Test hook that the worker calls before each definition file; SetPreviewHookForTesting swaps it.
WorkerHook<ImageFrameTab::PreviewHook> g_previewHook;

constexpr int kCellWidth = 36;
constexpr int kCellHeight = 39;
constexpr int kMaxPreviewSide = 1024;

// The plain preview: the library's "light gray" is spelled without a blank here.
Magick::Image PlainPreview(int width, int height)
{
    return Magick::Image(Magick::Geometry(FormatString("%dx%d!", width, height)), Magick::Color("lightgray"));
}

} // namespace

void FramePreviewThread(ImageFrameTab* tab)
{
    tab->LoadFramePreviews();
}

// The queue signals new rows by posting WM_THUMBNAIL_READY to this tab.
ImageFrameTab::ImageFrameTab(QWidget* parent) : CDialog(parent), m_queue(this, WM_THUMBNAIL_READY)
{
    SetWindowId(this, IDD_IMAGE_FRAME);
    m_wndList = WithControlId(new ThumbnailListView(this), IDC_FRAME_LIST);
    connect(m_wndList, &ThumbnailListView::clicked, this,
            [this](const QModelIndex& index) { OnClick(index.isValid() ? index.row() : -1); });
    resize(DialogUnits().Size(237, 157));
}

ImageFrameTab::~ImageFrameTab()
{
    StopWorker();
}

CollageItem* ImageFrameTab::Item() const
{
    return m_pDocument ? m_pDocument->m_items.Find(m_nItemId) : nullptr;
}

bool ImageFrameTab::OnInitDialog()
{
    CDialog::OnInitDialog();
    // Kept so that RestoreSettings can write it back.
    if (const CollageItem* item = Item())
        m_strSavedFramePath = item->framePath;
    m_imageList.Create(kCellWidth, kCellHeight);
    m_wndList->SetImageList(&m_imageList);
    // The image list exists before the worker starts, since the worker fills it.
    m_queue.Start([this] { FramePreviewThread(this); });
    return true;
}

ImageFrameTab::PreviewHook ImageFrameTab::SetPreviewHookForTesting(PreviewHook hook)
{
    return g_previewHook.Exchange(std::move(hook));
}

void ImageFrameTab::LoadFramePreviews()
{
    // Nobody waits for the previews of a closed tab.
    const ImageLibraryStop::Scope scope(m_queue.StopFlag());
    const QStringList files = FindFrameFiles();
    if (files.isEmpty())
        return;
    // One slot per file, plus the plain picture in slot 0; files that cannot be read leave the
    // last slots unused.
    m_imageList.SetImageCount(static_cast<int>(files.size()) + 1);
    QImage plain;
    try {
        // If the library fails, plain stays null, and so does every preview that falls back to it.
        plain = ImageToHBitmap(PlainPreview(kCellWidth, kCellHeight), false);
    } catch (const Magick::Exception&) {
    }
    m_imageList.Replace(0, plain);
    m_queue.Push(std::make_unique<ThumbnailItem>(ThumbnailItem{0, 0, QStringLiteral("No Frame")}), [this] {
        m_framePaths.clear();
        m_framePaths.push_back(QStringLiteral("None"));
    });

    // k counts only readable definitions, so the rows stay contiguous and row k matches entry k of
    // m_framePaths.
    int k = 1;
    for (const QString& file : files) {
        if (m_queue.StopRequested())
            break;
        if (const PreviewHook hook = g_previewHook.Get())
            hook(file);
        FrameDefinition def;
        if (!ReadFrameDefinition(def, WideToAnsi(file)))
            continue;
        // A preview the library cannot build keeps its row with the plain picture.
        QImage preview = plain;
        try {
            // The frame at its picture's size, but never larger than a screenful: the preview is
            // shrunk to a cell, and a stretched frame's picture is then read reduced for it.
            QSize previewSize(std::max(def.imageWidth, 64), std::max(def.imageHeight, 64));
            if (previewSize.width() > kMaxPreviewSide || previewSize.height() > kMaxPreviewSide)
                previewSize = previewSize.scaled(kMaxPreviewSide, kMaxPreviewSide, Qt::KeepAspectRatio)
                                  .expandedTo(QSize(64, 64));
            Magick::Image canvas = PlainPreview(previewSize.width(), previewSize.height());
            ApplyFrame(def, canvas);
            // The "!" ignores the aspect ratio, so every preview fills the cell exactly.
            canvas.zoom(Magick::Geometry(FormatString("%dx%d!", kCellWidth, kCellHeight)));
            const QImage built = ImageToHBitmap(canvas, false);
            if (!built.isNull())
                preview = built;
        } catch (const std::exception&) {
        }
        // A stopped step may return early without an error.
        if (ImageLibraryStop::Requested())
            break;
        m_imageList.Replace(k, preview);
        m_queue.Push(std::make_unique<ThumbnailItem>(ThumbnailItem{k, k, AnsiToWide(def.title)}),
                     [this, &file] { m_framePaths.push_back(file); });
        ++k;
    }
}

bool ImageFrameTab::event(QEvent* e)
{
    // The rows queued by the worker arrive as this event.
    if (e->type() == WM_THUMBNAIL_READY) {
        OnThumbnailReady();
        return true;
    }
    return CDialog::event(e);
}

void ImageFrameTab::OnThumbnailReady()
{
    for (const auto& item : m_queue.TakeAll()) {
        ThumbnailListModel::Row row;
        row.text = item->strLabel;
        row.image = item->nImage;
        row.draggable = false;
        // Each row is inserted at its own index and refers to image slot nImage, which is the same
        // k.
        m_wndList->Model()->InsertRows(item->nItem, {row});
    }
}

QString ImageFrameTab::FramePath(int row)
{
    // The worker appends to m_framePaths under this lock while the GUI thread reads it.
    const std::lock_guard<std::mutex> lock(m_queue.Mutex());
    return row >= 0 && row < static_cast<int>(m_framePaths.size()) ? m_framePaths[static_cast<size_t>(row)]
                                                                   : QString();
}

void ImageFrameTab::OnClick(int row)
{
    if (row < 0)
        return;
    CollageItem* item = Item();
    if (!item)
        return;
    // Row 0 stores an empty path, meaning no frame; a row whose path has not been delivered yet
    // also gives an empty path.
    item->framePath = row == 0 ? std::string() : WideToAnsi(FramePath(row));
    m_pDocument->SetModifiedFlag(true);
    m_pDocument->UpdateAllViews(nullptr, COLLAGE_HINT_ITEM_CHANGED, m_nItemId);
}

void ImageFrameTab::RestoreSettings()
{
    CollageItem* item = Item();
    if (!item)
        return;
    item->framePath = m_strSavedFramePath;
    m_pDocument->UpdateAllViews(nullptr, COLLAGE_HINT_ITEM_CHANGED, m_nItemId);
}

void ImageFrameTab::StopWorker()
{
    m_queue.Stop();
}

void ImageFrameTab::resizeEvent(QResizeEvent* event)
{
    CDialog::resizeEvent(event);
    // The list fills the whole tab.
    m_wndList->setGeometry(0, 0, event->size().width(), event->size().height());
}
