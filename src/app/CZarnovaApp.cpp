#include "app/CZarnovaApp.h"

#include <memory>
#include <mutex>
#include <utility>

#include <QBuffer>
#include <QByteArray>
#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDir>
#include <QGuiApplication>
#include <QImageReader>
#include <QThreadPool>

#include <Magick++.h>

#include "app/AppResources.h"
#include "app/CAboutDlg.h"
#include "app/CMainFrame.h"
#include "app/FirstPaintReport.h"
#include "app/InstalledData.h"
#include "app/LookStyle.h"
#include "batch/CTolvaneDoc.h"
#include "batch/CTolvaneView.h"
#include "collage/CZarnovaDoc.h"
#include "collage/CZarnovaView.h"
#include "collage/CollageResources.h"
#include "framework/AfxMessageBox.h"
#include "framework/AutosaveManager.h"
#include "framework/CContextMenuManager.h"
#include "framework/CSingleDocTemplate.h"
#include "framework/ImageLibraryLimits.h"
#include "framework/PlatformIds.h"
#include "framework/PoolTask.h"
#include "framework/SessionHandler.h"
#include "res/ResourceIds.h"

CZarnovaApp theApp;

namespace {

CZarnovaApp::StepRecorder& Recorder()
{
    static CZarnovaApp::StepRecorder recorder;
    return recorder;
}

// The first picture read of the process loads every picture-format plug-in
// (Qt asks each one whether it reads the format before trying its own
// reader): tens of milliseconds, which the first icons of the window would
// pay on the user-interface thread. A pooled thread does it once while the
// window is built; Qt's loader is locked, so a read that comes first waits
// for it as it would have loaded them itself. The application waits for the
// pool when it ends.
void LoadPictureFormatsAhead()
{
    static std::once_flag once;
    std::call_once(once, [] {
        QThreadPool::globalInstance()->start(new PoolTask([] {
            QByteArray signature("\x89PNG\r\n\x1a\n", 8);
            QBuffer buffer(&signature);
            buffer.open(QIODevice::ReadOnly);
            QImageReader reader(&buffer, "png");
            static_cast<void>(reader.canRead());
        }));
    });
}

} // namespace

CZarnovaApp::CZarnovaApp()
{
    m_bHiColorIcons = true;
    m_dwRestartManagerSupportFlags = 0x3F;
    SetAppID(QStringLiteral("Zarnova.AppID.NoVersion"));
    RegisterAppResources();
    RegisterCollageResources();
    SetAppName(LoadAppString(AFX_IDS_APP_TITLE));
    AddCommand(ID_APP_ABOUT, [this] { OnAppAbout(); });
}

CZarnovaApp::~CZarnovaApp() = default;

CZarnovaApp::StepRecorder CZarnovaApp::SetStepRecorder(StepRecorder recorder)
{
    return std::exchange(Recorder(), std::move(recorder));
}

void CZarnovaApp::Step(const char* name)
{
    if (Recorder())
        Recorder()(name);
}

bool CZarnovaApp::InitInstance()
{
    // An installed program started from any folder works in its data
    // folder, as its launcher starts it: its frames and backgrounds are there.
    if (const QString data = InstalledDataFolder(QCoreApplication::applicationDirPath()); !data.isEmpty())
        QDir::setCurrent(data);
    LoadPictureFormatsAhead();
    Magick::InitializeMagick(nullptr);
    ImageLibraryLimits::Apply();
    Step("InitializeMagick");
    // Text is measured and drawn by Qt: no graphics-library session to open.
    m_gdiplusToken = 1;
    Step("GdiplusStartup");
    Step("InitCommonControlsEx");
    CWinAppEx::InitInstance();
    Step("CWinApp::InitInstance");
    // No component runtime on this platform: its start-up cannot fail.
    Step("AfxOleInit");
    EnableTaskbarInteraction(false);
    Step("EnableTaskbarInteraction");
    InitOsVersion();
    Step("GetVersionExW");
    SetRegistryKey(QStringLiteral("DRAVIK Photo"));
    // Ties the main window to the installed launcher (dravik-photo.desktop):
    // the desktop then shows the launcher's name and icon for it.
    QGuiApplication::setDesktopFileName(QStringLiteral("dravik-photo"));
    LoadStdProfileSettings(4);
    // The look's style, once and before any window exists: a style set over
    // existing widgets re-polishes every one of them. The frame finds it
    // shown and adds its style sheet.
    LookStyle::ApplyStyle(CMainFrame::StoredAppLook());
    Step("LoadStdProfileSettings");
    InitContextMenuManager();
    InitKeyboardManager();
    InitTooltipManager();
    Step("InitContextMenuManager");

    auto collage = std::make_unique<CSingleDocTemplate>(
        IDR_MAINFRAME, LoadAppString(IDR_MAINFRAME), [] { return std::make_unique<CZarnovaDoc>(); },
        [] { return std::make_unique<CMainFrame>(); },
        [](QWidget* parent) -> CView* { return new CZarnovaView(parent); });
    CSingleDocTemplate* collageTemplate = collage.get();
    AddDocTemplate(std::move(collage));
    CDocument* collageDoc = collageTemplate->CreateNewDocument();
    Step("CollageTemplate");

    auto batch = std::make_unique<CSingleDocTemplate>(
        IDR_TOLVANE_TYPE, LoadAppString(IDR_TOLVANE_TYPE), [] { return std::make_unique<CTolvaneDoc>(); },
        [] { return std::make_unique<CMainFrame>(); },
        [](QWidget* parent) -> CView* { return new CTolvaneView(parent); });
    CSingleDocTemplate* batchTemplate = batch.get();
    AddDocTemplate(std::move(batch));
    batchTemplate->CreateNewDocument();
    Step("BatchTemplate");

    std::unique_ptr<CFrameWnd> frame = collageTemplate->CreateNewFrame(collageDoc, nullptr);
    if (!frame)
        return false;
    if (auto* mainFrame = qobject_cast<CMainFrame*>(frame.get()))
        IFrameServices::Register(mainFrame);
    SetMainWnd(std::move(frame));
    Step("CreateNewFrame");

    // Parsed as the platform does, then ignored: no file is opened, no shell command run.
    QCommandLineParser commandLine;
    commandLine.parse(QCoreApplication::arguments());
    Step("ParseCommandLine");

    collageTemplate->OpenDocumentFile(QString(), true);
    Step("OpenDocumentFile(collage)");
    batchTemplate->OpenDocumentFile(QString(), true);
    Step("OpenDocumentFile(batch)");

    FirstPaintReport::Install(m_pMainWnd);
    m_pMainWnd->show();
    m_pMainWnd->update();
    Step("ShowWindow");

    // The restart flags, carried out with the recovery folder and the X
    // session manager. What an earlier run left is offered once the window
    // shows; the autosave timer starts after the answer.
    m_autosave = std::make_unique<AutosaveManager>(this, QString(), m_dwRestartManagerSupportFlags);
    m_session = std::make_unique<SessionHandler>(m_autosave.get(), m_dwRestartManagerSupportFlags);
    m_session->Connect(qGuiApp);
    if (m_autosave->Start() && qGuiApp)
        m_session->RecoverAtStart(qGuiApp->isSessionRestored(), qGuiApp->sessionId(), qGuiApp->sessionKey());
    return true;
}

int CZarnovaApp::ExitInstance()
{
    m_session.reset();
    if (m_autosave) {
        m_autosave->Shutdown();
        m_autosave.reset();
    }
    Step("AfxOleTerm");
    const int code = CWinAppEx::ExitInstance();
    Step("CWinApp::ExitInstance");
    return code;
}

void CZarnovaApp::PreLoadState()
{
    if (CContextMenuManager* menus = GetContextMenuManager())
        menus->AddMenu(LoadAppString(IDS_EDIT_MENU), IDR_POPUP_EDIT);
    Step("PreLoadState");
}

void CZarnovaApp::OnAppAbout()
{
    CAboutDlg aboutDlg(AfxGetMainWnd());
    aboutDlg.DoModal();
}
