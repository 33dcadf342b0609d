/*
 * Implements the application object that AfxWinMain drives: one process-wide current instance,
 * registered by the constructor and cleared by the destructor only while it is still current. The
 * constructor wires File New, File Open and Exit as commands; File Open runs the prompt, then
 * OpenDocumentFile, which asks every template's MatchDocType and hands the path to the best match.
 * The recent-file list lives in memory and is written through QSettings under section/entry keys,
 * each profile call opening a fresh store from OpenSettings. AfxWinMain sets Qt's names, runs
 * InitInstance, the event loop and ExitInstance, then destroys windows and templates while the
 * QApplication still exists.
 */
#include "framework/CWinAppEx.h"

#include <algorithm>

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QSettings>

#include "framework/AfxMessageBox.h"
#include "framework/AfxStrings.h"
#include "framework/CContextMenuManager.h"
#include "framework/CDocTemplate.h"
#include "framework/CDocument.h"
#include "framework/CFrameWnd.h"
#include "framework/CView.h"
#include "framework/FileDialog.h"
#include "framework/GuardedApplication.h"
#include "framework/PlatformIds.h"
#include "framework/RegularFile.h"

namespace {

const QString kRecentSection = QStringLiteral("Recent File List");
const QString kRecentEntry = QStringLiteral("File%1");

CWinAppEx*& CurrentApp()
{
    static CWinAppEx* app = nullptr;
    return app;
}

// Every Linux desktop has the newer dialogs: report a current one.
bool DefaultVersionQuery(OSVERSIONINFOW& info)
{
    info.dwMajorVersion = 10;
    info.dwMinorVersion = 0;
    info.dwBuildNumber = 19045;
    info.dwPlatformId = VER_PLATFORM_WIN32_NT;
    return true;
}

CWinAppEx::VersionQuery& Query()
{
    static CWinAppEx::VersionQuery query = DefaultVersionQuery;
    return query;
}

// Joins section and entry with the slash QSettings uses for groups, turning backslashes into
// slashes: ("Recent File List", "File2") gives "Recent File List/File2", ("A\B", "x") gives
// "A/B/x", and an empty section gives the entry alone.
QString SettingsKey(const QString& section, const QString& entry)
{
    QString s = section;
    s.replace(QLatin1Char('\\'), QLatin1Char('/'));
    return s.isEmpty() ? entry : s + QLatin1Char('/') + entry;
}

// Absolute and normalised, so one file reached through different relative paths compares equal:
// "docs/../a.txt" in /w gives "/w/a.txt".
QString FullPath(const QString& path)
{
    return QDir::cleanPath(QFileInfo(path).absoluteFilePath());
}

} // namespace

CWinAppEx::CWinAppEx()
{
    CurrentApp() = this;
    AddCommand(ID_FILE_NEW, [this] { OnFileNew(); });
    AddCommand(ID_FILE_OPEN, [this] { OnFileOpen(); });
    AddCommand(ID_APP_EXIT, [this] { OnAppExit(); });
}

CWinAppEx::~CWinAppEx()
{
    DestroyWindows();
    if (CurrentApp() == this)
        CurrentApp() = nullptr;
}

CWinAppEx* CWinAppEx::AfxGetApp()
{
    return CurrentApp();
}

QWidget* AfxGetMainWnd()
{
    CWinAppEx* app = CWinAppEx::AfxGetApp();
    return app ? app->m_pMainWnd.data() : nullptr;
}

bool CWinAppEx::InitInstance()
{
    return true;
}

int CWinAppEx::ExitInstance()
{
    // With no list enabled (LoadStdProfileSettings never called, or called with 0), nothing is
    // written.
    if (m_nMaxMRU > 0)
        SaveStdProfileSettings();
    return m_nExitCode;
}

void CWinAppEx::AddDocTemplate(std::unique_ptr<CDocTemplate> pTemplate)
{
    if (pTemplate)
        m_templates.push_back(std::move(pTemplate));
}

std::vector<CDocTemplate*> CWinAppEx::TemplatePointers() const
{
    std::vector<CDocTemplate*> list;
    for (const auto& t : m_templates)
        list.push_back(t.get());
    return list;
}

CDocument* CWinAppEx::OpenDocumentFile(const QString& path, bool bAddToMRU)
{
    if (path.isEmpty())
        return nullptr;
    const QString full = FullPath(path);

    // Confidence only rises; ties keep the earlier template, and an already-open match ends the
    // search at once. pBestTemplate stays null when no template answers above noAttempt.
    CDocTemplate::Confidence bestMatch = CDocTemplate::noAttempt;
    CDocTemplate* pBestTemplate = nullptr;
    CDocument* pOpenDocument = nullptr;
    for (const auto& t : m_templates) {
        CDocument* pDoc = nullptr;
        const CDocTemplate::Confidence match = t->MatchDocType(full, pDoc);
        if (match > bestMatch) { // ties keep the earlier template
            bestMatch = match;
            pBestTemplate = t.get();
        }
        if (match == CDocTemplate::yesAlreadyOpen) {
            pOpenDocument = pDoc;
            break;
        }
    }

    // The first view with a parent frame activates that frame; a document whose views have no
    // frame is returned without activation.
    if (pOpenDocument) {
        for (CView* view : pOpenDocument->GetViews()) {
            if (CFrameWnd* frame = view->GetParentFrame()) {
                frame->ActivateFrame();
                break;
            }
        }
        return pOpenDocument;
    }
    if (!pBestTemplate) {
        AfxMessageBox(AfxStrings::kFailedToOpenDoc);
        return nullptr;
    }
    return pBestTemplate->OpenDocumentFile(full, bAddToMRU, true);
}

bool CWinAppEx::DoPromptFileName(QString& fileName, const QString& title, DWORD flags, bool bOpenFileDialog,
                                 CDocTemplate* pTemplate)
{
    return PromptFileName(fileName, title, flags, bOpenFileDialog, pTemplate, TemplatePointers());
}

bool CWinAppEx::PromptFileName(QString& fileName, const QString& title, DWORD flags, bool bOpenFileDialog,
                               CDocTemplate* pTemplate, const std::vector<CDocTemplate*>& allTemplates)
{
    FileDialogRequest request;
    request.open = bOpenFileDialog;
    request.title = title;
    request.fileName = fileName;
    request.fileMustExist = bOpenFileDialog && (flags & OFN_FILEMUSTEXIST);
    request.parent = AfxGetMainWnd();

    std::vector<CDocTemplate*> templates;
    if (pTemplate)
        templates.push_back(pTemplate);
    else
        templates = allTemplates;
    QString defaultExt;
    // Templates lacking a filter name or patterns add no filter; the default extension comes from
    // the first template that does add one, and the catch-all filter always comes last.
    for (CDocTemplate* t : templates) {
        const QString name = t->GetFilterName();
        const QStringList patterns = t->GetFilterPatterns();
        if (name.isEmpty() || patterns.isEmpty())
            continue;
        request.filters.push_back({name, patterns});
        if (defaultExt.isEmpty())
            defaultExt = t->GetDefaultExtension();
    }
    request.filters.push_back({AfxStrings::kAllFilter, {QStringLiteral("*")}});

    // Repeats the dialog until a name is accepted or the dialog is cancelled; the filter chosen
    // last time and the rejected name are offered again.
    for (;;) {
        const std::optional<FileDialogResult> result = RunFileDialog(request);
        if (!result || result->path.isEmpty())
            return false;
        QString chosen = result->path;
        request.selectedFilter = result->filterIndex;
        if (!bOpenFileDialog) {
            const QString name = QFileInfo(chosen).fileName();
            // A name with no dot gets the default extension before the existence check, so
            // "report" with ".txt" is checked and returned as "report.txt"; "my.report" stays as
            // typed.
            if (!defaultExt.isEmpty() && !name.contains(QLatin1Char('.')))
                chosen += defaultExt;
            if (QFileInfo::exists(chosen)) {
                const QString question =
                    AfxStrings::Format1(AfxStrings::kFileExists, QFileInfo(chosen).fileName());
                if (AfxMessageBox(question, MB_YESNO | MB_ICONEXCLAMATION) != IDYES) {
                    request.fileName = chosen; // back to the dialog
                    continue;
                }
            }
        } else if (request.fileMustExist && RegularFile::KindOf(chosen) != RegularFile::Kind::Regular) {
            // A FIFO or a device exists: "not found" would send the user looking for it.
            const QString& text = RegularFile::KindOf(chosen) == RegularFile::Kind::Other
                                      ? AfxStrings::kNotRegularFile
                                      : AfxStrings::kFileNotFound;
            AfxMessageBox(AfxStrings::Format1(text, chosen), MB_OK | MB_ICONEXCLAMATION);
            request.fileName = chosen;
            continue;
        }
        fileName = chosen;
        return true;
    }
}

// An empty path makes the first template create a new document; with no templates, File New does
// nothing.
void CWinAppEx::OnFileNew()
{
    if (!m_templates.empty())
        m_templates.front()->OpenDocumentFile(QString());
}

void CWinAppEx::OnFileOpen()
{
    QString fileName;
    if (!DoPromptFileName(fileName, AfxStrings::kOpenFileTitle, OFN_HIDEREADONLY | OFN_FILEMUSTEXIST, true,
                          nullptr))
        return; // cancelled
    OpenDocumentFile(fileName);
}

void CWinAppEx::OnAppExit()
{
    if (m_pMainWnd)
        m_pMainWnd->close();
    else
        QCoreApplication::quit();
}

bool CWinAppEx::SaveAllModified(CDocument* pFirst)
{
    // A "No" leaves a document modified: asking it again would repeat the
    // same question, and a stray Return could answer it.
    if (pFirst && !pFirst->SaveModified())
        return false;
    for (const auto& t : m_templates) {
        for (CDocument* doc : t->GetDocuments()) {
            if (doc != pFirst && !doc->SaveModified())
                return false;
        }
    }
    return true;
}

void CWinAppEx::CloseAllDocuments(bool bEndSession)
{
    for (const auto& t : m_templates)
        t->CloseAllDocuments(bEndSession);
}

// Reads File1..FileN, skipping empty and duplicate entries, so the list can be shorter than
// nMaxMRU: File1=a, File2 empty, File3=a gives just [a].
void CWinAppEx::LoadStdProfileSettings(UINT nMaxMRU)
{
    m_nMaxMRU = nMaxMRU;
    m_recentFiles.clear();
    for (UINT i = 1; i <= nMaxMRU; ++i) {
        const QString path = GetProfileString(kRecentSection, kRecentEntry.arg(i));
        if (!path.isEmpty() && !m_recentFiles.contains(path))
            m_recentFiles << path;
    }
}

void CWinAppEx::SaveStdProfileSettings()
{
    std::unique_ptr<QSettings> settings = OpenSettings();
    // Slots beyond the list are removed, so a list that shrank leaves no stale entries: max 4 with
    // 2 files sets File1 and File2 and removes File3 and File4. QSettings writes the changes when
    // the object is destroyed.
    for (UINT i = 1; i <= m_nMaxMRU; ++i) {
        const QString key = SettingsKey(kRecentSection, kRecentEntry.arg(i));
        if (static_cast<qsizetype>(i) <= m_recentFiles.size())
            settings->setValue(key, m_recentFiles.at(i - 1));
        else
            settings->remove(key);
    }
}

void CWinAppEx::AddToRecentFileList(const QString& path)
{
    if (m_nMaxMRU == 0 || path.isEmpty())
        return; // no list
    const QString full = FullPath(path);
    // Moves the path to the front and trims the tail: with max 3 and [b, c, d], adding c gives [c,
    // b, d], and adding e then gives [e, c, b]. The list is saved at once.
    m_recentFiles.removeAll(full);
    m_recentFiles.prepend(full);
    while (m_recentFiles.size() > static_cast<qsizetype>(m_nMaxMRU))
        m_recentFiles.removeLast();
    SaveStdProfileSettings();
}

QString CWinAppEx::GetAppName() const
{
    return m_strAppName.isEmpty() ? QCoreApplication::applicationName() : m_strAppName;
}

QString AfxGetAppName()
{
    const CWinAppEx* app = CWinAppEx::AfxGetApp();
    return app ? app->GetAppName() : QCoreApplication::applicationName();
}

// Each call opens a fresh QSettings; the organisation is the registry key when one is set,
// otherwise the program's name.
std::unique_ptr<QSettings> CWinAppEx::OpenSettings()
{
    const CWinAppEx* app = AfxGetApp();
    if (!app)
        return std::make_unique<QSettings>(QCoreApplication::organizationName(),
                                           QCoreApplication::applicationName());
    const QString name = app->GetAppName();
    return std::make_unique<QSettings>(app->m_strRegistryKey.isEmpty() ? name : app->m_strRegistryKey, name);
}

int CWinAppEx::GetProfileInt(const QString& section, const QString& entry, int nDefault) const
{
    const QVariant v = OpenSettings()->value(SettingsKey(section, entry));
    bool ok = false;
    const int value = v.toInt(&ok);
    // A missing value, or one that is not an integer such as "abc", yields nDefault.
    return v.isValid() && ok ? value : nDefault;
}

bool CWinAppEx::WriteProfileInt(const QString& section, const QString& entry, int nValue)
{
    std::unique_ptr<QSettings> settings = OpenSettings();
    settings->setValue(SettingsKey(section, entry), nValue);
    settings->sync();
    return settings->status() == QSettings::NoError;
}

QString CWinAppEx::GetProfileString(const QString& section, const QString& entry,
                                    const QString& strDefault) const
{
    const QVariant v = OpenSettings()->value(SettingsKey(section, entry));
    return v.isValid() ? v.toString() : strDefault;
}

bool CWinAppEx::WriteProfileString(const QString& section, const QString& entry, const QString& value)
{
    std::unique_ptr<QSettings> settings = OpenSettings();
    settings->setValue(SettingsKey(section, entry), value);
    settings->sync();
    return settings->status() == QSettings::NoError;
}

void CWinAppEx::InitOsVersion()
{
    m_osVersion = OSVERSIONINFOW{};
    m_osVersion.dwOSVersionInfoSize = kOsVersionInfoSize;
    // The size field is set before the query; on failure the record is reset, so no partly filled
    // fields survive.
    if (!GetVersionExW(&m_osVersion)) {
        m_osVersion = OSVERSIONINFOW{};
        m_osVersion.dwOSVersionInfoSize = kOsVersionInfoSize;
        m_osVersion.dwMajorVersion = 5;
    }
}

CWinAppEx::VersionQuery CWinAppEx::SetVersionQuery(VersionQuery query)
{
    VersionQuery previous = std::move(Query());
    Query() = query ? std::move(query) : VersionQuery(DefaultVersionQuery);
    return previous;
}

bool GetVersionExW(OSVERSIONINFOW* info)
{
    return info && Query() && Query()(*info);
}

void CWinAppEx::SetMainWnd(std::unique_ptr<QWidget> wnd)
{
    m_ownedMainWnd = std::move(wnd);
    // m_pMainWnd is a QPointer, so it becomes null when this window is destroyed.
    m_pMainWnd = m_ownedMainWnd.get();
}

void CWinAppEx::DestroyWindows()
{
    // Windows first: their views detach from the documents.
    m_ownedMainWnd.reset();
    m_templates.clear();
    m_contextMenuManager.reset();
}

bool CWinAppEx::InitContextMenuManager()
{
    if (!m_contextMenuManager)
        m_contextMenuManager = std::make_unique<CContextMenuManager>();
    return true;
}

int AfxWinMain(int& argc, char** argv)
{
    GuardedApplication qapp(argc, argv);
    CWinAppEx* app = CWinAppEx::AfxGetApp();
    // The application object must exist before this call; without one, the run ends with -1.
    if (!app)
        return -1;
    // Qt's own names follow the application object, so that anything opening
    // settings without it finds the same store.
    QApplication::setApplicationName(app->GetAppName());
    QApplication::setOrganizationName(app->GetAppName());
    int code;
    const bool started = app->InitInstance();
    // Applied after InitInstance, where SetRegistryKey can be called, so later settings users find
    // the registry key's store.
    if (!app->GetRegistryKey().isEmpty())
        QApplication::setOrganizationName(app->GetRegistryKey());
    // A failed start still runs ExitInstance and returns its result; the main window is only
    // hidden here and is destroyed by DestroyWindows.
    if (!started) {
        if (app->m_pMainWnd)
            app->m_pMainWnd->hide();
        code = app->ExitInstance();
    } else {
        // The loop's result is stored first so that the default ExitInstance returns it.
        app->m_nExitCode = QApplication::exec();
        code = app->ExitInstance();
    }
    // Runs while qapp still exists, so widgets are destroyed before the QApplication.
    app->DestroyWindows();
    return code;
}
