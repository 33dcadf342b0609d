#pragma once

#include <memory>

#include <QMetaObject>
#include <QObject>
#include <QString>
#include <QStringList>

#include "framework/RestartManagerFlags.h"

class AutosaveManager;
class ISessionManager;
class QGuiApplication;

// The restart-manager flags carried out with the X session manager, each
// only when its bit is set:
// - restart: the session starts the program again with its session key
//   (RestartIfRunning); without the bit it is never restarted;
// - recovery / autosave at restart: when the session ends, the documents
//   still modified (after the prompts, where the session lets the program
//   ask) are written to recovery copies, and they survive the quit;
// - reopening the previous files: the state recorded with the session's key
//   is reopened when the session starts the program with it.
// User-interface thread only (Qt's requests come on it); the autosave
// manager outlives the handler.
class SessionHandler
{
public:
    SessionHandler(AutosaveManager* autosave, DWORD flags);
    ~SessionHandler();
    SessionHandler(const SessionHandler&) = delete;
    SessionHandler& operator=(const SessionHandler&) = delete;

    bool Restarts() const { return m_flags & AFX_RESTART_MANAGER_SUPPORT_RESTART; }
    bool SavesAtSessionEnd() const
    {
        return m_flags & (AFX_RESTART_MANAGER_SUPPORT_RECOVERY | AFX_RESTART_MANAGER_AUTOSAVE_AT_RESTART);
    }
    bool ReopensPreviousFiles() const { return m_flags & AFX_RESTART_MANAGER_REOPEN_PREVIOUS_FILES; }

    // Forwards the application's commit-data and save-state requests, and
    // watches for the quit that ends the session.
    void Connect(QGuiApplication* app);

    // The session asks to commit. When it lets the program ask, the usual
    // prompts come once, now (Cancel there cancels the session's end);
    // otherwise nothing is asked. Then the modified documents are written to
    // recovery copies, and the quit that follows asks nothing and loses
    // nothing. Without copies to keep the work (no recovery bits, another
    // instance's folder, an earlier run's copies unanswered) that quit
    // still asks.
    void CommitData(ISessionManager& manager);
    // The quit that ends the session (Qt's quit event while the main window
    // is open, after a commit): what changed since the commit is copied too,
    // and the main frame closes without its prompts.
    void OnSessionQuit();
    // The session saves its state: the restart hint and command, and what
    // the restart reopens.
    void SaveState(ISessionManager& manager);

    // The session's name as Qt passes it on the command line ("-session").
    static QString SessionName(const QString& id, const QString& key);
    // The restart command for a session name: this program, then "-session"
    // and the name as separate arguments.
    static QStringList RestartCommand(const QString& sessionName);

    // At start-up: a start by the session (restored with id and key) gets
    // its recorded state back without a question; any other start is
    // offered what an earlier run left. True when something came back.
    bool RecoverAtStart(bool sessionRestored, const QString& id, const QString& key);

private:
    bool KeepsCopies() const;

    AutosaveManager* m_autosave;
    DWORD m_flags;
    // A commit was done with: the quit that follows asks nothing.
    bool m_committed = false;
    QMetaObject::Connection m_commit;
    QMetaObject::Connection m_save;
    std::unique_ptr<QObject> m_quitWatcher;
};
