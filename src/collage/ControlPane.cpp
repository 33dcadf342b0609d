/*
 * Runs the collage's control pane: a toolbar of four commands above a list of background
 * thumbnails. FillBackgroundList lists the matching files and starts a worker on m_queue that
 * decodes each thumbnail into the image list and pushes a ready item. event() turns
 * WM_THUMBNAIL_READY into OnThumbnailReady, which drains the queue and repaints those rows. The
 * commands edit the document and broadcast hints. Export and the deletion of the selection are
 * left to the views that receive COLLAGE_HINT_EXPORT and COLLAGE_HINT_DELETE_SELECTED.
 */
#include "collage/ControlPane.h"

#include <QFileInfo>
#include <QVBoxLayout>

#include "collage/CDlgVennorSave.h"
#include "collage/CLayoutDlg.h"
#include "collage/CZarnovaDoc.h"
#include "collage/CollageHint.h"
#include "collage/ControlToolBar.h"
#include "common/BrowseForFolder.h"
#include "common/FolderListing.h"
#include "common/PictureWriter.h"
#include "common/ThumbnailListModel.h"
#include "common/ThumbnailListView.h"
#include "framework/AfxMessageBox.h"
#include "framework/CWinAppEx.h"
#include "framework/FileDialog.h"
#include "framework/ImageLibraryLimits.h"
#include "framework/ImageLibraryStop.h"
#include "framework/WindowId.h"
#include "framework/WorkerHook.h"
#include "res/ResourceIds.h"

namespace {

// One hook for the whole process: the worker reads it before each picture, and tests swap it
// through SetThumbnailHookForTesting.
WorkerHook<ControlPane::ThumbnailHook> g_thumbnailHook;

} // namespace

// The queue is tied to this pane and to WM_THUMBNAIL_READY, the event type that event() handles.
ControlPane::ControlPane(QWidget* parent) : Pane(parent), m_queue(this, WM_THUMBNAIL_READY)
{
    AddCommand(ID_COLLAGE_LAYOUT, [this] { OnLayout(); });
    AddCommand(ID_COLLAGE_SAVE, [this] { OnSave(); });
    AddCommand(ID_COLLAGE_DELETE, [this] { OnDelete(); });
    AddCommand(ID_COLLAGE_DELETE_ALL, [this] { OnDeleteAll(); });
}

ControlPane::~ControlPane() = default;

// The pane does nothing on the document's hints.
void ControlPane::OnUpdate(CView* /*pSender*/, LPARAM /*lHint*/) {}

CZarnovaDoc* ControlPane::Document() const
{
    // No check of the type: a null m_pDocument gives null, which every command tests.
    return static_cast<CZarnovaDoc*>(m_pDocument);
}

int ControlPane::OnCreate()
{
    auto* content = new QWidget(this);
    m_imageList.Create(64, 64);
    // The list and the 64 x 64 image list must exist before FillBackgroundList runs, since it
    // fills both.
    m_wndList = WithControlId(new ThumbnailListView(content), IDC_BACKGROUND_LIST);
    connect(m_wndList, &ThumbnailListView::clicked, this,
            [this](const QModelIndex& index) { OnBackgroundClick(index.isValid() ? index.row() : -1); });
    FillBackgroundList();
    m_wndToolBar = new ControlToolBar(content);
    m_wndToolBar->SetOwner(this);
    auto* layout = new QVBoxLayout(content);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(m_wndToolBar);
    layout->addWidget(m_wndList, 1);
    setWidget(content);
    AdjustLayout();
    return 0;
}

void ControlPane::AdjustLayout()
{
    // The content's layout puts the toolbar on top at its own height and the list below.
    if (QWidget* content = widget())
        content->updateGeometry();
}

void ControlPane::resizeEvent(QResizeEvent* event)
{
    Pane::resizeEvent(event);
    AdjustLayout();
}

void ControlPane::FillBackgroundList()
{
    // Called before the list and the cells are rebuilt, so that an earlier run's thumbnails do not
    // land on cell indices of the new list.
    m_queue.Stop();
    m_wndList->SetImageList(&m_imageList);
    m_backgrounds.clear();
    const QString folder = QStringLiteral("background");
    for (const QString& name : FolderListing::FileNames(folder)) {
        // Exactly "bif", letter case included, after the last dot.
        const int dot = name.lastIndexOf(QLatin1Char('.'));
        // A name without a dot is compared whole, so a file named just "bif" is taken, and so is
        // "a.b.bif".
        if ((dot < 0 ? name : name.mid(dot + 1)) == QLatin1String("bif"))
            m_backgrounds.append(folder + QLatin1Char('/') + name);
    }
    m_imageList.SetImageCount(0); // every cell blank until the worker makes it
    m_imageList.SetImageCount(static_cast<int>(m_backgrounds.size()));
    std::vector<ThumbnailListModel::Row> rows;
    for (int i = 0; i < m_backgrounds.size(); ++i) {
        // Every row at once, so row i always is background i; an unreadable
        // picture keeps its blank cell.
        ThumbnailListModel::Row row;
        row.image = i;
        row.draggable = false;
        row.toolTip = QFileInfo(m_backgrounds[i]).completeBaseName();
        rows.push_back(row);
    }
    m_wndList->Model()->RemoveAll();
    m_wndList->Model()->InsertRows(0, std::move(rows));
    // Decoding stays off the user-interface thread: the pane is made while
    // the program starts, before its window first shows.
    m_nBackgroundsPending = static_cast<int>(m_backgrounds.size());
    if (m_nBackgroundsPending > 0)
        m_queue.Start([this, paths = m_backgrounds] { LoadBackgroundThumbnails(paths); });
}

ControlPane::ThumbnailHook ControlPane::SetThumbnailHookForTesting(ThumbnailHook hook)
{
    return g_thumbnailHook.Exchange(std::move(hook));
}

void ControlPane::LoadBackgroundThumbnails(const QStringList& paths)
{
    // Small pictures: a team of threads costs more than it gives.
    ImageLibraryLimits::SetThreadLimit(1);
    // Nobody waits for the cells of a pane that goes.
    const ImageLibraryStop::Scope scope(m_queue.StopFlag());
    for (int i = 0; i < paths.size(); ++i) {
        // Checked before each picture, so a stop leaves the remaining cells blank.
        if (m_queue.StopRequested())
            return;
        if (const ThumbnailHook hook = g_thumbnailHook.Get())
            hook(paths[i]);
        // Written into cell i from the worker thread; the pushed item then carries i as the row to
        // repaint.
        m_imageList.LoadThumbnail(paths[i], i);
        // A stopped read may return early without an error.
        if (ImageLibraryStop::Requested())
            return;
        m_queue.Push(std::make_unique<ThumbnailItem>(ThumbnailItem{i, i, QString()}));
    }
}

bool ControlPane::event(QEvent* e)
{
    // Only this event type is handled here; every other event goes to Pane.
    if (e->type() == WM_THUMBNAIL_READY) {
        OnThumbnailReady();
        return true;
    }
    return Pane::event(e);
}

void ControlPane::OnThumbnailReady()
{
    ThumbnailListModel* model = m_wndList->Model();
    // TakeAll hands over every item queued so far, so one event may repaint several rows.
    for (const auto& item : m_queue.TakeAll()) {
        --m_nBackgroundsPending;
        // Rows beyond the model's count are skipped.
        if (item->nItem < model->Count())
            model->SetRow(item->nItem, model->At(item->nItem)); // repaints the cell
    }
}

void ControlPane::OnBackgroundClick(int row)
{
    CZarnovaDoc* doc = Document();
    if (row < 0 || row >= m_backgrounds.size() || !doc)
        return;
    // Only a different path marks the document modified, but the hint is broadcast even when the
    // same background is clicked again.
    if (doc->m_strBackground != m_backgrounds[row])
        doc->SetModifiedFlag(true);
    doc->m_strBackground = m_backgrounds[row];
    doc->UpdateAllViews(nullptr, COLLAGE_HINT_BACKGROUND_CHANGED);
}

void ControlPane::OnLayout()
{
    CZarnovaDoc* doc = Document();
    if (!doc)
        return;
    // The dialog opens with the current size; Cancel leaves everything as it was.
    CLayoutDlg dlg(this);
    dlg.m_nWidth = doc->m_nWidth;
    dlg.m_nHeight = doc->m_nHeight;
    if (dlg.DoModal() != IDOK)
        return;
    // After OK the resize hint is sent even when the size is unchanged.
    if (dlg.m_nWidth != doc->m_nWidth || dlg.m_nHeight != doc->m_nHeight)
        doc->SetModifiedFlag(true);
    doc->m_nWidth = dlg.m_nWidth;
    doc->m_nHeight = dlg.m_nHeight;
    doc->UpdateAllViews(nullptr, COLLAGE_HINT_CANVAS_RESIZED);
}

std::vector<FileDialogFilter> ControlPane::SaveFileTypes()
{
    // Builds one filter from its text and its glob patterns.
    auto f = [](const char* text, std::initializer_list<const char*> patterns) {
        FileDialogFilter filter;
        filter.text = QString::fromLatin1(text);
        for (const char* p : patterns)
            filter.patterns.append(QString::fromLatin1(p));
        return filter;
    };
    const std::vector<FileDialogFilter> all = {
        f("JPG Files (*.jpg)", {"*.jpg"}),
        f("BMP Files (*.bmp)", {"*.bmp"}),
        f("GIF Files (*.gif)", {"*.gif"}),
        f("PDF Files (*.pdf)", {"*.pdf"}),
        f("PNG Files (*.png)", {"*.png", "*.png24", "*.png32"}),
        f("TIF Files (*.tif)", {"*.tif", "*.tiff"}),
        f("High dynamic-range (HDR) files (*.exr)", {"*.exr"}),
        f("FlashPix Format(*.frx)", {"*.frx"}),
        f("JPEG 2000 Files(*.jp2,jpt,j2c,j2k)", {"*.jp2", "*.jpt", "*.j2c", "*.j2k"}),
        f("Adobe Photoshop bitmap file(*.psd)", {"*.psd"}),
        f("Photo CD(*.pcd)", {"*.pcd"}),
        f("ZSoft IBM PC Paintbrush files(*.pcx)", {"*.pcx"}),
        f("Apple Macintosh QuickDraw/PICT file(*.pict)", {"*.pict"}),
        f("SUN Rasterfile(*.sun)", {"*.sun"}),
        f("Scalable Vector Graphic(*.svg)", {"*.svg"}),
        f("Truevision Targa image(*.tga)", {"*.tga"}),
        f("TrueType font file(*.ttf)", {"*.ttf"}),
        f("Wireless bitmap(*.wbmp)", {"*.wbmp"}),
        f("X Windows system bitmap, black and white(*.wbm)", {"*.wbm"}),
        f("Weppy image format(*.webp)", {"*.webp"}),
        f("Microsoft WMF files(*.wmf)", {"*.wmf"}),
    };
    // Only the types this library can write; a type's first pattern names it.
    std::vector<FileDialogFilter> types;
    for (const FileDialogFilter& type : all) {
        // The first pattern without its "*." is the extension tested: "*.jp2" gives "jp2".
        if (CanWriteExtension(type.patterns.value(0).mid(2).toStdString()))
            types.push_back(type);
    }
    return types;
}

QString ControlPane::WithTypeExtension(const QString& path, int filterIndex)
{
    // A path that already has an extension is kept as it stands, even when it names a type other
    // than the chosen filter's.
    if (!QFileInfo(path).suffix().isEmpty())
        return path;
    const std::vector<FileDialogFilter> types = SaveFileTypes();
    // An index out of range falls back to the first type.
    const int i = filterIndex >= 0 && filterIndex < static_cast<int>(types.size()) ? filterIndex : 0;
    QString ext = types[static_cast<size_t>(i)].patterns.value(0); // "*.jpg"
    ext.remove(0, 1);
    // "photo" becomes "photo.jpg", and "photo." also becomes "photo.jpg", since its suffix is
    // empty and the dot is not doubled.
    if (path.endsWith(QLatin1Char('.')))
        ext.remove(0, 1);
    return path + ext;
}

void ControlPane::OnSave()
{
    CZarnovaDoc* doc = Document();
    if (!doc)
        return;
    const CWinAppEx* app = AfxGetApp();
    QString path;
    // With no application object, or a major version other than 5, a save dialog is used;
    // otherwise a folder and a file name are asked for separately.
    if (!app || app->m_osVersion.dwMajorVersion != 5) {
        FileDialogRequest request;
        request.open = false;
        request.title = QStringLiteral("Save As");
        request.filters = SaveFileTypes();
        request.parent = this;
        const std::optional<FileDialogResult> chosen = RunFileDialog(request);
        if (!chosen || chosen->path.isEmpty())
            return;
        path = WithTypeExtension(chosen->path, chosen->filterIndex);
    } else {
        const QString folder = BrowseForFolder(this);
        if (folder.isEmpty())
            return;
        CDlgVennorSave dlg(this);
        if (dlg.DoModal() != IDOK)
            return;
        // The typed name is used as it is, with no extension added.
        path = folder + QLatin1Char('/') + dlg.m_strFileName;
    }
    // The path goes out as a QString with the export hint; the views that receive it do the
    // export.
    doc->UpdateAllViews(nullptr, COLLAGE_HINT_EXPORT, path);
}

void ControlPane::OnDelete()
{
    // The pane does not know the selection, so the views receiving the hint delete it.
    if (CZarnovaDoc* doc = Document())
        doc->UpdateAllViews(nullptr, COLLAGE_HINT_DELETE_SELECTED);
}

void ControlPane::OnDeleteAll()
{
    CZarnovaDoc* doc = Document();
    if (!doc)
        return;
    // RemoveAll marks the document modified only when there was something to remove, and it does
    // not broadcast, so the hint is sent here, even for an empty list.
    doc->m_items.RemoveAll();
    doc->UpdateAllViews(nullptr, COLLAGE_HINT_ITEMS_CLEARED);
}
