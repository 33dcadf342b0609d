#pragma once

#include <functional>
#include <memory>
#include <vector>

#include <QPointer>
#include <QString>
#include <QStringList>
#include <QWidget>

#include "framework/CCmdTarget.h"
#include "framework/WinTypes.h"

class CContextMenuManager;
class CDocTemplate;
class CDocument;
class QSettings;

// The application base: document templates in registration order, opening
// files by their extension, the file prompts, the recent-file list, the
// settings store, the OS version record and the application-level commands.
// There is one current application (the last one constructed), reached
// through AfxGetApp(). Only the user-interface thread uses it.
class CWinAppEx : public CCmdTarget
{
public:
    CWinAppEx();
    ~CWinAppEx() override;

    static CWinAppEx* AfxGetApp();

    // Start-up and shut-down, as AfxWinMain calls them. The default
    // InitInstance does nothing and succeeds; ExitInstance writes the
    // recent-file list and returns m_nExitCode.
    virtual bool InitInstance();
    virtual int ExitInstance();

    // Templates, kept in registration order and owned by the application.
    void AddDocTemplate(std::unique_ptr<CDocTemplate> pTemplate);
    const std::vector<std::unique_ptr<CDocTemplate>>& GetTemplates() const { return m_templates; }

    // Opens a file: a document of a template that already has this file open
    // is activated and returned; otherwise the template whose extension the
    // file has (case-insensitive), or the first template, opens it.
    virtual CDocument* OpenDocumentFile(const QString& path, bool bAddToMRU = true);

    // The file prompt. fileName: the starting name in, the chosen path out.
    // Filters: the template's (or every template's when pTemplate is null),
    // then "All Files (*.*)". A save prompt adds the default extension to a
    // name without one and asks before replacing an existing file ("No"
    // returns to the dialog). False: cancelled.
    virtual bool DoPromptFileName(QString& fileName, const QString& title, DWORD flags, bool bOpenFileDialog,
                                  CDocTemplate* pTemplate);
    static bool PromptFileName(QString& fileName, const QString& title, DWORD flags, bool bOpenFileDialog,
                               CDocTemplate* pTemplate, const std::vector<CDocTemplate*>& allTemplates);

    // Commands: File New on the first template, File Open through the prompt
    // and OpenDocumentFile, Exit closes the main window (with its prompts).
    void OnFileNew();
    void OnFileOpen();
    void OnAppExit();

    // SaveModified of every document, each asked once: `pFirst` (when given)
    // before the others; false as soon as one was cancelled.
    virtual bool SaveAllModified(CDocument* pFirst = nullptr);
    virtual void CloseAllDocuments(bool bEndSession);
    // The desktop session is ending and what the documents hold is kept (or
    // was answered for): the main frame's close asks nothing.
    void SetEndingSession(bool ending) { m_bEndingSession = ending; }
    bool IsEndingSession() const { return m_bEndingSession; }

    // Recent-file list, most recent first, no duplicates, at most nMaxMRU
    // entries, stored as "Recent File List" / "File1".."FileN".
    void LoadStdProfileSettings(UINT nMaxMRU = 4);
    void SaveStdProfileSettings();
    virtual void AddToRecentFileList(const QString& path);
    QStringList GetRecentFileList() const { return m_recentFiles; }

    // The program's name: message box titles, the frame's title and the
    // settings location. The application object sets it; until then it is
    // the process's application name.
    void SetAppName(const QString& name) { m_strAppName = name; }
    QString GetAppName() const;

    // Settings store: QSettings with the key given to SetRegistryKey as the
    // organisation (the program's name when there is none) and the
    // program's name as the application. OpenSettings opens the current
    // application's store; with no application, the process's names.
    void SetRegistryKey(const QString& key) { m_strRegistryKey = key; }
    const QString& GetRegistryKey() const { return m_strRegistryKey; }
    static std::unique_ptr<QSettings> OpenSettings();
    int GetProfileInt(const QString& section, const QString& entry, int nDefault) const;
    bool WriteProfileInt(const QString& section, const QString& entry, int nValue);
    QString GetProfileString(const QString& section, const QString& entry,
                             const QString& strDefault = {}) const;
    bool WriteProfileString(const QString& section, const QString& entry, const QString& value);

    // The OS version record, filled by InitOsVersion: cleared, size field 284,
    // then the query; a failed query leaves only the size and major version 5.
    OSVERSIONINFOW m_osVersion{};
    void InitOsVersion();
    // The query (default: a current desktop, 10.0); tests replace it.
    using VersionQuery = std::function<bool(OSVERSIONINFOW&)>;
    static VersionQuery SetVersionQuery(VersionQuery query);

    // The main window (not owned unless given through SetMainWnd).
    QPointer<QWidget> m_pMainWnd;
    // Makes the application own its main window (destroyed by DestroyWindows).
    void SetMainWnd(std::unique_ptr<QWidget> wnd);
    // Destroys the owned main window and then the templates with their
    // documents; AfxWinMain calls it after ExitInstance, while Qt still runs.
    virtual void DestroyWindows();

    // Managers of the extended platform. The context-menu manager exists
    // after InitContextMenuManager; the keyboard and tooltip managers have no
    // counterpart here.
    bool InitContextMenuManager();
    CContextMenuManager* GetContextMenuManager() const { return m_contextMenuManager.get(); }
    bool InitKeyboardManager() { return true; }
    bool InitTooltipManager() { return true; }

    // State hooks, called when the main frame loads its saved state.
    virtual void PreLoadState() {}
    virtual void LoadCustomState() {}
    virtual void SaveCustomState() {}

    // The restart-manager bits (RestartManagerFlags.h): the application
    // hands them to its AutosaveManager and SessionHandler.
    DWORD m_dwRestartManagerSupportFlags = 0;
    // Recorded only: Linux has no taskbar interaction or app id.
    bool m_bHiColorIcons = false;
    QString m_strAppID;
    void SetAppID(const QString& id) { m_strAppID = id; }
    void EnableTaskbarInteraction(bool bEnable = true) { m_bTaskbarInteraction = bEnable; }
    bool m_bTaskbarInteraction = true;

    int m_nCmdShow = -1;
    int m_nExitCode = 0;

private:
    std::vector<CDocTemplate*> TemplatePointers() const;

    std::vector<std::unique_ptr<CDocTemplate>> m_templates;
    std::unique_ptr<QWidget> m_ownedMainWnd;
    std::unique_ptr<CContextMenuManager> m_contextMenuManager;
    QString m_strAppName;
    QString m_strRegistryKey;
    QStringList m_recentFiles;
    bool m_bEndingSession = false;
    UINT m_nMaxMRU = 0;
};

// The current application, or null.
inline CWinAppEx* AfxGetApp()
{
    return CWinAppEx::AfxGetApp();
}

// The current application's name; the process's application name when there
// is no application.
QString AfxGetAppName();
// The current application's main window, or null.
QWidget* AfxGetMainWnd();

// The OS version query as the program calls it (through the installed query).
bool GetVersionExW(OSVERSIONINFOW* info);

// Runs the current application: makes the QApplication, InitInstance (false
// ends it), the event loop, ExitInstance, DestroyWindows. Returns the exit code.
int AfxWinMain(int& argc, char** argv);
