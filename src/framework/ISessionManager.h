#pragma once

#include <QSessionManager>
#include <QString>
#include <QStringList>

// What the session handling asks of the X session manager. Qt's
// QSessionManager (which only Qt can make) is reached through an adapter;
// tests give a stand-in.
class ISessionManager
{
public:
    virtual ~ISessionManager() = default;

    virtual QString SessionId() const = 0;
    virtual QString SessionKey() const = 0;
    // Whether the program may ask the user now (the session manager may
    // refuse); after a true answer, Release ends the asking.
    virtual bool AllowsInteraction() = 0;
    virtual void Release() = 0;
    // The user cancelled: the session does not end.
    virtual void Cancel() = 0;
    virtual void SetRestartHint(QSessionManager::RestartHint hint) = 0;
    // The program and its arguments, each one element: no shell reads it.
    virtual void SetRestartCommand(const QStringList& command) = 0;
};
