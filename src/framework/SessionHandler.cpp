#include "framework/SessionHandler.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QObject>
#include <QSessionManager>

#include "framework/AutosaveManager.h"
#include "framework/ISessionManager.h"

namespace {

// Qt's session manager behind the handler's interface; lives for one request.
class QtSessionManager : public ISessionManager
{
public:
    explicit QtSessionManager(QSessionManager& manager) : m_manager(manager) {}

    QString SessionId() const override { return m_manager.sessionId(); }
    QString SessionKey() const override { return m_manager.sessionKey(); }
    void SetRestartHint(QSessionManager::RestartHint hint) override { m_manager.setRestartHint(hint); }
    void SetRestartCommand(const QStringList& command) override { m_manager.setRestartCommand(command); }

private:
    QSessionManager& m_manager;
};

} // namespace

SessionHandler::SessionHandler(AutosaveManager* autosave, DWORD flags) : m_autosave(autosave), m_flags(flags)
{
}

SessionHandler::~SessionHandler()
{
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
}

void SessionHandler::CommitData(ISessionManager&)
{
    if (SavesAtSessionEnd() && m_autosave)
        m_autosave->SaveAtSessionEnd();
}

void SessionHandler::SaveState(ISessionManager& manager)
{
    const QString name = SessionName(manager.SessionId(), manager.SessionKey());
    if (Restarts() && !name.isEmpty()) {
        manager.SetRestartHint(QSessionManager::RestartIfRunning);
        manager.SetRestartCommand(RestartCommand(name));
    } else {
        manager.SetRestartHint(QSessionManager::RestartNever);
    }
    if (ReopensPreviousFiles() && m_autosave)
        m_autosave->RecordSession(name, SavesAtSessionEnd());
}

QString SessionHandler::SessionName(const QString& id, const QString& key)
{
    if (id.isEmpty())
        return {};
    return key.isEmpty() ? id : id + QLatin1Char('_') + key;
}

QStringList SessionHandler::RestartCommand(const QString& sessionName)
{
    return {QCoreApplication::applicationFilePath(), QStringLiteral("-session"), sessionName};
}

bool SessionHandler::RecoverAtStart(bool sessionRestored, const QString& id, const QString& key)
{
    if (!m_autosave || !m_autosave->IsActive())
        return false;
    if (sessionRestored && ReopensPreviousFiles() && m_autosave->RestoreSession(SessionName(id, key)))
        return true;
    return m_autosave->OfferRecovery();
}
