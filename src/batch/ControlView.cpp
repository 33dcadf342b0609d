/*
 * Lays out the batch mode's control form, with add, convert and delete buttons over a three-tab
 * pane of Home, Filter and Object pages, inside a scroll area, and turns its commands into
 * document changes and frame pane hints. OnCreate builds the widgets, OnInitialUpdate gives the
 * buttons icons and tips, and OnUpdate passes document hints on to the pages; each of these
 * returns early until the form exists. A conversion asks for a save format and an output folder,
 * then hands a job taken from the document to m_thread with the progress dialog, and reports any
 * failures when the run ends.
 */
#include "batch/ControlView.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QPushButton>
#include <QResizeEvent>
#include <QScrollArea>
#include <QStackedWidget>
#include <QStringList>

#include "batch/BatchHint.h"
#include "batch/BatchResources.h"
#include "batch/BatchStatus.h"
#include "batch/CDlgSaveFormat.h"
#include "batch/CTolvaneDoc.h"
#include "batch/ConversionJob.h"
#include "batch/FilterPage.h"
#include "batch/HomePage.h"
#include "batch/ObjectPage.h"
#include "common/BoldTabBar.h"
#include "common/BrowseForFolder.h"
#include "common/IFrameServices.h"
#include "common/PaneHint.h"
#include "framework/AfxMessageBox.h"
#include "framework/CWinAppEx.h"
#include "framework/DialogUnits.h"
#include "framework/FileDialog.h"
#include "framework/WindowId.h"
#include "res/ResourceIds.h"

namespace {

// At most this many failed paths are listed in the summary; the rest are only counted.
constexpr int kListedFailures = 20;

// Control ids tagged onto the form's widgets through WithControlId.
constexpr UINT IDC_BUTTON_ADD = 21000;
constexpr UINT IDC_BUTTON_CONVERT_ALL = 21001;
constexpr UINT IDC_BUTTON_CONVERT_PHOTO = 21002;
constexpr UINT IDC_STATIC_TABS = 21004;
constexpr UINT IDC_BUTTON_DELETE = 21025;
constexpr UINT IDC_BUTTON_DELETE_ALL = 21027;

// Where the tab control goes: the hidden static 21004 of the form.
constexpr int kTabsX = 7, kTabsY = 60, kTabsW = 136, kTabsH = 242;

} // namespace

ControlView::ControlView(QWidget* parent) : CView(parent)
{
    // The main window's close ends the event loop while a run may go on.
    connect(QCoreApplication::instance(), &QCoreApplication::aboutToQuit, this, [this] { StopConversion(); });
}

ControlView::~ControlView()
{
    // The run's finish callback captures this view, so the run is stopped before the view goes.
    StopConversion();
}

CTolvaneDoc* ControlView::GetDocument() const
{
    // Null when there is no document or it is not a CTolvaneDoc; callers check for that.
    return dynamic_cast<CTolvaneDoc*>(CView::GetDocument());
}

int ControlView::OnCreate()
{
    // A second call finds the form built and returns success without building it again.
    if (m_form)
        return 0;
    InitBatchResources();
    // Coordinates below are dialog-unit values turned into pixels by du, which is built from the
    // dialog font.
    const QFont dialogFont = DialogUnits::DialogFont();
    const DialogUnits du(dialogFont);

    m_scroll = new QScrollArea(this);
    m_scroll->setFrameShape(QFrame::NoFrame);
    // The form keeps its fixed size, so a view smaller than it scrolls instead of squeezing the
    // controls.
    m_scroll->setWidgetResizable(false);
    m_form = new QWidget;
    m_form->setObjectName(QString::number(IDD_BATCH_CONTROL_FORM));
    m_form->setFont(dialogFont);
    m_form->setFixedSize(du.Size(150, 429));

    // Each button is placed in dialog units and takes focus only by tabbing, not by a click.
    auto button = [&](UINT id, const QString& text, int x, int y, int w, int h) {
        auto* b = WithControlId(new QPushButton(text, m_form), id);
        du.Place(b, x, y, w, h);
        b->setFocusPolicy(Qt::TabFocus);
        return b;
    };
    m_btnAdd = button(IDC_BUTTON_ADD, QStringLiteral("Add..."), 7, 2, 105, 16);
    m_btnConvertAll = button(IDC_BUTTON_CONVERT_ALL, QStringLiteral("Convert All"), 7, 19, 105, 18);
    m_btnConvertPhoto = button(IDC_BUTTON_CONVERT_PHOTO, QStringLiteral("Convert Photo"), 7, 38, 105, 18);
    // The two delete buttons have no text; OnInitialUpdate gives them their icons.
    m_btnDelete = button(IDC_BUTTON_DELETE, QString(), 113, 3, 15, 14);
    m_btnDelete->setFlat(true);
    m_btnDeleteAll = button(IDC_BUTTON_DELETE_ALL, QString(), 129, 3, 15, 14);
    connect(m_btnAdd, &QPushButton::clicked, this, [this] { OnAdd(); });
    connect(m_btnConvertAll, &QPushButton::clicked, this, [this] { OnConvertAll(); });
    connect(m_btnConvertPhoto, &QPushButton::clicked, this, [this] { OnConvertPhoto(); });
    connect(m_btnDelete, &QPushButton::clicked, this, [this] { OnDelete(); });
    connect(m_btnDeleteAll, &QPushButton::clicked, this, [this] { OnDeleteAll(); });

    // The hidden static only marks the tab control's place.
    auto* place = WithControlId(new QWidget(m_form), IDC_STATIC_TABS);
    du.Place(place, kTabsX, kTabsY, kTabsW, kTabsH);
    place->hide();

    // Read after Place, so the area is already in pixels.
    const QRect area = place->geometry();
    m_wndTabs = WithControlId(new BoldTabBar(m_form), IDC_BATCH_TABS);
    m_wndTabs->addTab(QStringLiteral("Home"));
    m_wndTabs->addTab(QStringLiteral("Filter"));
    m_wndTabs->addTab(QStringLiteral("Object"));
    // The tab bar takes its natural height at the top of the marked area and the stack fills the
    // rest; a 20-pixel bar leaves the stack the area's height minus 20.
    const int tabHeight = m_wndTabs->sizeHint().height();
    m_wndTabs->setGeometry(area.left(), area.top(), area.width(), tabHeight);
    m_stack = new QStackedWidget(m_form);
    m_stack->setFrameShape(QFrame::StyledPanel);
    m_stack->setGeometry(area.left(), area.top() + tabHeight, area.width(), area.height() - tabHeight);

    m_pageHome = new HomePage;
    m_pageFilter = new FilterPage;
    m_pageObject = new ObjectPage;
    // Pages enter the stack in tab order, so tab index i shows stack page i.
    for (CDialog* page : {static_cast<CDialog*>(m_pageHome), static_cast<CDialog*>(m_pageFilter),
                          static_cast<CDialog*>(m_pageObject)}) {
        // Returning -1 reports the failed creation to the caller.
        if (!page->Create(m_stack))
            return -1;
        m_stack->addWidget(page);
    }
    m_stack->setCurrentIndex(0);
    m_wndTabs->setCurrentIndex(0);
    // Connected only after both indices are set, so building the tabs does not call OnTabChanged.
    connect(m_wndTabs, &QTabBar::currentChanged, this, [this](int index) { OnTabChanged(index); });

    // setWidget reparents the form into the scroll area, which is then sized to the view.
    m_scroll->setWidget(m_form);
    m_scroll->setGeometry(rect());
    return 0;
}

void ControlView::OnTabChanged(int index)
{
    // Guards against -1, which QTabBar reports with no current tab, and against any index past the
    // pages.
    if (m_stack && index >= 0 && index < m_stack->count())
        m_stack->setCurrentIndex(index);
}

void ControlView::resizeEvent(QResizeEvent* event)
{
    CView::resizeEvent(event);
    // m_scroll is null until OnCreate, so a resize before then only reaches the base class.
    if (m_scroll)
        m_scroll->setGeometry(rect());
}

void ControlView::OnInitialUpdate()
{
    CView::OnInitialUpdate();
    if (!m_form)
        return;
    // Icon resource, pixel size and tooltip for each button; the delete buttons take 16-pixel
    // icons, the others 24.
    struct Look
    {
        QPushButton* button;
        UINT icon;
        int size;
        const char* tip;
    };
    const Look looks[] = {
        {m_btnDelete, IDI_BATCH_DELETE, 16, "Delete"},
        {m_btnDeleteAll, IDI_BATCH_DELETE_ALL, 16, "Delete All"},
        {m_btnAdd, IDI_BATCH_ADD, 24, "Add your photo"},
        {m_btnConvertPhoto, IDI_BATCH_CONVERT_PHOTO, 24, "Convert Current Photo"},
        {m_btnConvertAll, IDI_BATCH_CONVERT_ALL, 24, "Convert All Photo"},
    };
    for (const Look& look : looks) {
        look.button->setIcon(LoadBatchIcon(look.icon));
        look.button->setIconSize(QSize(look.size, look.size));
        look.button->setToolTip(QString::fromLatin1(look.tip));
        look.button->update();
    }
}

void ControlView::OnUpdate(CView*, LPARAM lHint, const QVariant& hint)
{
    // Hints that arrive before the form exists are dropped.
    if (!m_form)
        return;
    switch (lHint) {
    // The overlay carried in hint is passed to the Object page.
    case BATCH_HINT_OBJECT_HIDDEN:
        m_pageObject->OnObjectHidden(HintObject(hint));
        break;
    // A newly loaded document refreshes all three pages; every other hint is ignored here.
    case BATCH_HINT_DOCUMENT_LOADED:
        m_pageHome->Refresh();
        m_pageFilter->Refresh();
        m_pageObject->Refresh();
        break;
    default:
        break;
    }
}

std::vector<FileDialogFilter> ControlView::AddFilters()
{
    // Each pair is a filter label and its semicolon-separated patterns, split into a list below;
    // the first entry gathers many of the types into one filter.
    static const char* const pairs[][2] = {
        {"Supported Image Files",
         "*.bmp;*.jpg;*.gif;*.png;*.mng;*.wmf;*.exr;*.dib;*.frx;*.j2c;*.jp2;*.jpt;*.pcd;"
         "*.pcx;*.png24;*.png32;*.dcx;*.tif;*.tiff"},
        {"BMP Files (*.bmp)", "*.bmp"},
        {"JPG Files (*.jpg)", "*.jpg"},
        {"GIF Files (*.gif)", "*.gif"},
        {"PNG Files (*.png)", "*.png;*.png24;*.png32"},
        {"TIF Files (*.tif)", "*.tif;*.tiff"},
        {"High dynamic-range (HDR) files (*.exr)", "*.exr"},
        {"FlashPix Format(*.frx)", "*.frx"},
        {"JPEG 2000 Files(*.jp2,jpt,j2c,j2k)", "*.jp2;*.jpt;*.j2c;*.j2k"},
        {"Photo CD(*.pcd)", "*.pcd"},
        {"ZSoft IBM PC Paintbrush files(*.pcx)", "*.pcx"},
        {"Apple Macintosh QuickDraw/PICT file(*.pict)", "*.pict"},
        {"SUN Rasterfile(*.sun)", "*.sun"},
        {"Scalable Vector Graphic(*.svg)", "*.svg"},
        {"Truevision Targa image(*.tga)", "*.tga"},
        {"TrueType font file(*.ttf)", "*.ttf"},
        {"Wireless bitmap(*.wbmp)", "*.wbmp"},
        {"X Windows system bitmap, black and white(*.wbm)", "*.wbm"},
        {"Weppy image format(*.webp)", "*.webp"},
        {"Microsoft WMF files(*.wmf)", "*.wmf"},
    };
    std::vector<FileDialogFilter> filters;
    for (const auto& pair : pairs)
        filters.push_back({QString::fromLatin1(pair[0]), QString::fromLatin1(pair[1]).split(u';')});
    return filters;
}

void ControlView::OnAdd()
{
    CTolvaneDoc* doc = GetDocument();
    if (!doc)
        return;
    FileDialogRequest request;
    request.open = true;
    request.filters = AddFilters();
    // Only an existing file can enter the batch list.
    request.fileMustExist = true;
    request.parent = this;
    const std::optional<FileDialogResult> result = RunFileDialog(request);
    // Only a file that exists enters the batch list.
    if (!result || result->path.isEmpty() || !QFileInfo(result->path).isFile())
        return;
    // The picked file becomes the current photo; the other views are told to refresh their
    // preview, this one being skipped as sender, and the frame's batch panes are told to add the
    // current photo.
    doc->m_strCurrent = result->path;
    doc->UpdateAllViews(this, BATCH_HINT_REFRESH_PREVIEW);
    if (IFrameServices* frame = IFrameServices::Get())
        frame->UpdateBatchPanes(PANE_HINT_ADD_CURRENT);
}

void ControlView::OnDelete()
{
    // Removal is done by the frame's batch panes; this view only sends the hint, here for the
    // selected entry and below for all entries.
    if (IFrameServices* frame = IFrameServices::Get())
        frame->UpdateBatchPanes(PANE_HINT_REMOVE_SELECTED);
}

void ControlView::OnDeleteAll()
{
    if (IFrameServices* frame = IFrameServices::Get())
        frame->UpdateBatchPanes(PANE_HINT_REMOVE_ALL);
}

void ControlView::OnConvertAll()
{
    // false converts the whole batch, true only the current photo.
    Convert(false);
}

void ControlView::OnConvertPhoto()
{
    Convert(true);
}

void ControlView::StopConversion()
{
    m_thread.Stop();
}

std::optional<ControlView::SaveFormat> ControlView::RunSaveFormatDialog()
{
    CDlgSaveFormat dlg;
    // Any result but IDOK yields no format, which ends Convert.
    if (dlg.DoModal() != IDOK)
        return std::nullopt;
    return SaveFormat{dlg.m_strExt, dlg.m_nQuality};
}

QString ControlView::RunBrowseForFolder()
{
    return BrowseForFolder(this);
}

std::optional<QString> ControlView::RunFolderPicker()
{
    return RunFolderDialog({QString(), QString(), this});
}

void ControlView::Convert(bool currentOnly)
{
    CTolvaneDoc* doc = GetDocument();
    if (!doc)
        return;
    // One progress dialog and one copy of the settings serve one run.
    if (m_thread.IsRunning()) {
        AfxMessageBox(QStringLiteral("A conversion is already running."), MB_OK | MB_ICONEXCLAMATION);
        return;
    }
    const std::optional<SaveFormat> format = RunSaveFormatDialog();
    if (!format)
        return;
    // The extension is stored with a leading dot, so jpg becomes .jpg; these are set before the
    // folder is asked for and stay set if that is cancelled.
    doc->m_strExt = QStringLiteral(".") + format->ext;
    doc->m_nQuality = format->quality;

    const CWinAppEx* app = CWinAppEx::AfxGetApp();
    // Major version 5 takes the older folder browser, where an empty path means cancel; any other
    // version, or no app object, takes the folder picker, where no value means cancel.
    if (app && app->m_osVersion.dwMajorVersion == 5) {
        m_strOutputFolder = RunBrowseForFolder();
        if (m_strOutputFolder.isEmpty())
            return;
    } else {
        const std::optional<QString> folder = RunFolderPicker();
        if (!folder)
            return;
        m_strOutputFolder = *folder;
    }

    m_bCurrentOnly = currentOnly;
    // The progress dialog is created before Start, which receives it together with this view and
    // the finish callback.
    m_dlgProgress.Create();
    m_thread.Start(ConversionJob::Take(*doc, m_strOutputFolder, m_bCurrentOnly), &m_dlgProgress, this,
                   [this] { OnConversionFinished(); });
}

void ControlView::OnConversionFinished()
{
    // Only a run that ended by itself comes here, its threads joined.
    const QString summary = FailureSummary(m_thread.m_nTotal, m_thread.m_failed);
    if (!summary.isEmpty())
        AfxMessageBox(summary, MB_OK | MB_ICONEXCLAMATION);
}

// With 3 failures out of 25, gives "3 of 25 files could not be converted." and then, after a blank
// line, the three paths one per line; with 23 failures the first 20 are listed and "... and 3
// more." follows.
QString ControlView::FailureSummary(int total, const QStringList& failed)
{
    if (failed.isEmpty())
        return {};
    QString text = QStringLiteral("%1 of %2 %3 could not be converted.\n")
                       .arg(failed.size())
                       .arg(total)
                       .arg(total == 1 ? QStringLiteral("file") : QStringLiteral("files"));
    for (qsizetype i = 0; i < failed.size() && i < kListedFailures; ++i)
        text += QStringLiteral("\n") + failed[i];
    if (failed.size() > kListedFailures)
        text += QStringLiteral("\n... and %1 more.").arg(failed.size() - kListedFailures);
    return text;
}
