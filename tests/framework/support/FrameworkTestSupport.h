/*
 * Helpers shared by the framework tests. Recorders take the place of the session manager, message
 * boxes and file dialogs, answer from queues and record every call. There is also a sandbox for
 * user settings, a serialisable document and a view that logs its updates. Each recorder passes
 * its answering function to a hook member built along with it, so a test only needs a recorder
 * alive in scope while the code under test runs.
 */
#pragma once

#include <deque>
#include <optional>
#include <utility>
#include <vector>

#include <QSettings>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include "framework/AfxMessageBox.h"
#include "framework/CArchive.h"
#include "framework/CArchiveException.h"
#include "framework/CDocument.h"
#include "framework/CView.h"
#include "framework/FileDialog.h"
#include "framework/ISessionManager.h"

namespace fwtest {

// Stands in for the X session manager: answers whether the program may ask
// the user, and records what the program sets and calls.
class SessionManagerStandIn : public ISessionManager
{
public:
    // The default id and key serve tests that do not inspect the restart command.
    explicit SessionManagerStandIn(QString id = QStringLiteral("10d3"), QString key = QStringLiteral("17"))
        : id(std::move(id)), key(std::move(key))
    {
    }

    QString SessionId() const override { return id; }
    QString SessionKey() const override { return key; }
    bool AllowsInteraction() override { return interaction; }
    void Release() override { released = true; }
    void Cancel() override { cancelled = true; }
    void SetRestartHint(QSessionManager::RestartHint h) override { hint = h; }
    void SetRestartCommand(const QStringList& c) override { command = c; }

    QString id, key;
    // Interaction defaults to refused, so code under test must not show a box during a commit
    // unless a test sets this.
    bool interaction = false; // as a session manager that refuses it
    bool released = false;
    bool cancelled = false;
    std::optional<QSessionManager::RestartHint> hint;
    std::optional<QStringList> command;
};

// Sees every message box and answers from a queue (then with the first
// button of the box: OK, Yes, Abort, Retry).
class MessageRecorder
{
public:
    struct Message
    {
        QString text;
        UINT type;
    };

    // The lambda captures this and uses messages and answers. Those are declared before m_hook, so
    // they are constructed before it and destroyed after it.
    MessageRecorder()
        : m_hook([this](const QString& text, UINT type) {
              messages.push_back({text, type});
              if (!answers.empty()) {
                  const int a = answers.front();
                  answers.pop_front();
                  return a;
              }
              // Only the button bits of type choose the default; for example, MB_YESNOCANCEL with
              // an icon flag still answers IDYES.
              switch (type & MB_TYPEMASK) {
              case MB_YESNO:
              case MB_YESNOCANCEL:
                  return IDYES;
              case MB_ABORTRETRYIGNORE:
                  return IDABORT;
              case MB_RETRYCANCEL:
                  return IDRETRY;
              default:
                  return IDOK;
              }
          })
    {
    }

    QStringList Texts() const
    {
        QStringList list;
        for (const Message& m : messages)
            list << m.text;
        return list;
    }

    // Every box in order, with its text and type flags, including those answered from the queue.
    std::vector<Message> messages;
    // Used front first; once it is empty, the default answers apply.
    std::deque<int> answers;

private:
    ScopedMessageBoxHook m_hook;
};

// Answers file prompts from a queue (an empty entry cancels; an empty queue cancels).
class FileDialogRecorder
{
public:
    FileDialogRecorder()
        : m_hook([this](const FileDialogRequest& request) -> std::optional<FileDialogResult> {
              requests.push_back(request);
              if (answers.empty())
                  return std::nullopt;
              std::optional<QString> a = answers.front();
              answers.pop_front();
              if (!a)
                  return std::nullopt;
              // The chosen filter is echoed from the request, so only the path comes from the
              // queue.
              return FileDialogResult{*a, request.selectedFilter};
          })
    {
    }

    std::vector<FileDialogRequest> requests;
    std::deque<std::optional<QString>> answers;

private:
    ScopedFileDialogHook m_hook;
};

// Settings of this test process only, in a temporary folder.
class SettingsSandbox
{
public:
    SettingsSandbox()
    {
        // Both formats are pointed at the temporary folder, so user-scope settings in either
        // format are read and written there.
        QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, m_dir.path());
        QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, m_dir.path());
    }
    QString Path() const { return m_dir.path(); }

private:
    QTemporaryDir m_dir;
};

// A document with a number and a text in its file.
class TestDoc : public CDocument
{
public:
    // Stores the number before the text and loads them in the same order. With failStore the
    // exception comes after the number is written, so a failed save has already put part of the
    // document into the archive.
    void Serialize(CArchive& ar) override
    {
        ++serializeCalls;
        if (ar.IsStoring()) {
            ar << number;
            if (failStore)
                throw CArchiveException(CArchiveException::genericException);
            ar << text;
        } else {
            ar >> number;
            ar >> text;
        }
    }
    void DeleteContents() override
    {
        ++deleteCalls;
        number = 0;
        text.clear();
    }
    bool OnNewDocument() override
    {
        ++newCalls;
        // Counts the call, then leaves the work to CDocument.
        return CDocument::OnNewDocument();
    }

    qint32 number = 0;
    QString text;
    bool failStore = false;
    int serializeCalls = 0;
    int deleteCalls = 0;
    int newCalls = 0;
};

// A view that logs what reaches it.
class LogView : public CView
{
public:
    explicit LogView(QString name, std::vector<QString>* log = nullptr, QWidget* parent = nullptr)
        : CView(parent), m_name(std::move(name)), m_log(log)
    {
    }

    // Each update is recorded with its sender, hint and object, and logged as the view name, a
    // colon and the hint; for example, hint 3 on a view named left gives left:3.
    void OnUpdate(CView* pSender, LPARAM lHint, const QVariant& hint) override
    {
        updates.push_back({pSender, lHint, hint});
        if (m_log)
            m_log->push_back(m_name + QLatin1Char(':') + QString::number(lHint));
        if (onUpdate)
            onUpdate(pSender, lHint);
    }
    void OnInitialUpdate() override
    {
        ++initialUpdates;
        if (m_log)
            m_log->push_back(m_name + QStringLiteral(":init"));
    }

    struct Update
    {
        CView* sender;
        LPARAM hint;
        QVariant object;
    };
    std::vector<Update> updates;
    int initialUpdates = 0;
    // Optional; called after the update is recorded and logged.
    std::function<void(CView*, LPARAM)> onUpdate;

private:
    QString m_name;
    // Not owned; when null, logging is skipped.
    std::vector<QString>* m_log;
};

} // namespace fwtest
