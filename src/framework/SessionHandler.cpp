/*
 * Connects Qt's session-management requests to the program's save prompts and autosave copies.
 * Connect routes commitDataRequest and saveStateRequest to CommitData and SaveState through a
 * stack adapter, and it installs a filter that turns the application's quit event into
 * OnSessionQuit. CommitData runs first and sets m_committed. OnSessionQuit acts only when that
 * flag is set and the main window is still shown, and it then marks the application as ending its
 * session. SaveState sets the restart hint and command and records the session under the name that
 * RecoverAtStart looks up at the next start.
 */
#include "framework/SessionHandler.h"

#include <QCoreApplication>
#include <QEvent>
#include <QGuiApplication>
#include <QObject>
#include <QSessionManager>
#include <QTimer>
#include <QWidget>

#include "framework/AutosaveManager.h"
#include "framework/CFrameWnd.h"
#include "framework/CWinAppEx.h"
#include "framework/ISessionManager.h"

namespace {

// Qt's session manager behind the handler's interface; lives for one request.
class QtSessionManager : public ISessionManager
{
public:
    // Keeps a reference, so the adapter must not outlive the signal emission that passed the
    // manager in; Connect builds one on the stack inside each handler.
    explicit QtSessionManager(QSessionManager& manager) : m_manager(manager) {}

    QString SessionId() const override { return m_manager.sessionId(); }
    QString SessionKey() const override { return m_manager.sessionKey(); }
    bool AllowsInteraction() override { return m_manager.allowsInteraction(); }
    void Release() override { m_manager.release(); }
    void Cancel() override { m_manager.cancel(); }
    void SetRestartHint(QSessionManager::RestartHint hint) override { m_manager.setRestartHint(hint); }
    void SetRestartCommand(const QStringList& command) override { m_manager.setRestartCommand(command); }

private:
    QSessionManager& m_manager;
};

// Qt ends a session by sending the application a quit event (after the
// session manager's "die"), which closes every window.
class QuitWatcher : public QObject
{
public:
    explicit QuitWatcher(SessionHandler* handler) : m_handler(handler) {}

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        // Only a Quit sent to the application object itself counts. Returning false lets Qt go on
        // delivering the event, so the quit still takes place.
        if (event->type() == QEvent::Quit && watched == QCoreApplication::instance())
            m_handler->OnSessionQuit();
        return false;
    }

private:
    SessionHandler* m_handler;
};

CDocument* ActiveDocument(const CWinAppEx* app)
{
    // Null when there is no main window or it is not a CFrameWnd; the null is then passed on to
    // SaveAllModified.
    const auto* frame = qobject_cast<const CFrameWnd*>(app->m_pMainWnd.data());
    return frame ? frame->GetActiveDocument() : nullptr;
}

} // namespace

SessionHandler::SessionHandler(AutosaveManager* autosave, DWORD flags) : m_autosave(autosave), m_flags(flags)
{
}

SessionHandler::~SessionHandler()
{
    // Disconnected by handle so that no later request reaches the lambdas that capture this.
    QObject::disconnect(m_commit);
    QObject::disconnect(m_save);
}

void SessionHandler::Connect(QGuiApplication* app)
{
    if (!app)
        return;
    // Direct: the manager object is valid only during the emission.
    m_commit = QObject::connect(
        app, &QGuiApplication::commitDataRequest, app,
        [this](QSessionManager& manager) {
            QtSessionManager adapter(manager);
            CommitData(adapter);
        },
        Qt::DirectConnection);
    m_save = QObject::connect(
        app, &QGuiApplication::saveStateRequest, app,
        [this](QSessionManager& manager) {
            QtSessionManager adapter(manager);
            SaveState(adapter);
        },
        Qt::DirectConnection);
    // The filter is installed once, however often Connect runs.
    if (!m_quitWatcher) {
        m_quitWatcher = std::make_unique<QuitWatcher>(this);
        app->installEventFilter(m_quitWatcher.get());
    }
}

void SessionHandler::CommitData(ISessionManager& manager)
{
    // Cleared first, so that a cancelled commit, or one that keeps no copies, leaves the following
    // quit asking as usual.
    m_committed = false;
    CWinAppEx* app = CWinAppEx::AfxGetApp();
    const bool asked = manager.AllowsInteraction();
    if (asked) {
        // With no application object, the prompts count as answered. A false from SaveAllModified
        // means the user refused at a prompt.
        const bool answered = !app || app->SaveAllModified(ActiveDocument(app));
        // Released before any Cancel, so the interaction ends in both cases.
        manager.Release();
        if (!answered) {
            manager.Cancel();
            return;
        }
    }
    if (SavesAtSessionEnd() && m_autosave)
        m_autosave->SaveAtSessionEnd();
    // Example: interaction allowed and prompts answered gives true. No interaction, a recovery bit
    // set, and an active autosave with no pending recovery also gives true. No interaction and no
    // copies gives false, so the later quit still prompts.
    m_committed = asked || KeepsCopies();
}

bool SessionHandler::KeepsCopies() const
{
    // All four must hold: copies are kept only by an active manager that has no earlier run's
    // copies waiting for an answer.
    return SavesAtSessionEnd() && m_autosave && m_autosave->IsActive() && !m_autosave->HasPendingRecovery();
}

void SessionHandler::OnSessionQuit()
{
    // The program's own quit comes after its window has closed.
    CWinAppEx* app = CWinAppEx::AfxGetApp();
    // Nothing is done unless a commit succeeded, Connect installed the filter, and the main window
    // is still shown.
    if (!m_committed || !m_quitWatcher || !app || !app->m_pMainWnd || !app->m_pMainWnd->isVisible())
        return;
    // Copies again what changed between the commit and the quit.
    if (SavesAtSessionEnd() && m_autosave)
        m_autosave->SaveAtSessionEnd();
    app->SetEndingSession(true);
    // Runs only when the program goes on after all (a window kept open):
    // the prompts are back.
    QTimer::singleShot(0, m_quitWatcher.get(), [this] {
        m_committed = false;
        if (CWinAppEx* current = CWinAppEx::AfxGetApp())
            current->SetEndingSession(false);
    });
}

void SessionHandler::SaveState(ISessionManager& manager)
{
    // An empty id gives an empty name, which leads to RestartNever below.
    const QString name = SessionName(manager.SessionId(), manager.SessionKey());
    if (Restarts() && !name.isEmpty()) {
        manager.SetRestartHint(QSessionManager::RestartIfRunning);
        manager.SetRestartCommand(RestartCommand(name));
    } else {
        manager.SetRestartHint(QSessionManager::RestartNever);
    }
    // Recorded even when the name is empty.
    if (ReopensPreviousFiles() && m_autosave)
        m_autosave->RecordSession(name, SavesAtSessionEnd());
}

QString SessionHandler::SessionName(const QString& id, const QString& key)
{
    if (id.isEmpty())
        return {};
    // Example: id "a" and key "b" give "a_b"; an empty key gives "a"; an empty id gives an empty
    // name whatever the key.
    return key.isEmpty() ? id : id + QLatin1Char('_') + key;
}

QStringList SessionHandler::RestartCommand(const QString& sessionName)
{
    return {QCoreApplication::applicationFilePath(), QStringLiteral("-session"), sessionName};
}

bool SessionHandler::RecoverAtStart(bool sessionRestored, const QString& id, const QString& key)
{
    // Without an active autosave manager, nothing is restored or offered.
    if (!m_autosave || !m_autosave->IsActive())
        return false;
    // A session restore that brings nothing back falls through to the ordinary recovery offer.
    if (sessionRestored && ReopensPreviousFiles() && m_autosave->RestoreSession(SessionName(id, key)))
        return true;
    return m_autosave->OfferRecovery();
}
