#pragma once

#include <functional>
#include <memory>
#include <vector>

#include <QByteArray>
#include <QObject>
#include <QString>
#include <QThreadPool>
#include <QTimer>

#include "framework/RestartManagerFlags.h"

class CDocument;
class CWinAppEx;
class QLockFile;

// Recovery copies of the application's documents: autosave at an interval,
// restoring what a run that ended without Exit left, and the state a session
// end leaves for the next start. Each modified document is written through
// its own Serialize into a copy in the recovery folder (written to a
// temporary and renamed, never over the user's file), beside a note of the
// path it had; with reopening on, an unmodified document with a file leaves
// the note alone, so that its file is opened again. A save, a discard at the
// prompt or a normal Exit removes a copy. A run holds a lock in the folder,
// so a second instance neither saves there nor offers another run's copies.
// What an earlier run left is neither removed nor replaced until the user has
// answered the restore question: the interval timer starts after it.
// Documents are serialized on the user-interface thread; the files are
// written, synced and removed on the manager's one writer thread, in the
// order asked (a save's removal never overtakes the write before it). Every
// member is for the user-interface thread; the application outlives the
// manager.
class AutosaveManager : public QObject
{
public:
    static constexpr int kDefaultIntervalMs = 5 * 60 * 1000;
    // The settings entry that overrides the interval (milliseconds).
    static constexpr char kIntervalSection[] = "Recovery";
    static constexpr char kIntervalEntry[] = "AutosaveIntervalMs";
    static constexpr DWORD kDefaultFlags =
        AFX_RESTART_MANAGER_AUTOSAVE_AT_INTERVAL | AFX_RESTART_MANAGER_RESTORE_AUTOSAVED_FILES;

    // folder: where the copies go; empty means "recovery" beside the
    // settings file. flags: the restart-manager bits this manager carries
    // out (autosave at an interval, restoring autosaved files, reopening the
    // previous files).
    explicit AutosaveManager(CWinAppEx* app, QString folder = {}, DWORD flags = kDefaultFlags);
    ~AutosaveManager() override;

    static QString DefaultFolder();
    const QString& Folder() const { return m_folder; }

    bool AutosavesAtInterval() const { return m_flags & AFX_RESTART_MANAGER_AUTOSAVE_AT_INTERVAL; }
    bool RestoresAutosavedFiles() const { return m_flags & AFX_RESTART_MANAGER_RESTORE_AUTOSAVED_FILES; }
    bool ReopensPreviousFiles() const { return m_flags & AFX_RESTART_MANAGER_REOPEN_PREVIOUS_FILES; }
    bool IsTimerRunning() const { return m_timer.isActive(); }

    // Takes the folder's lock; false (and no autosave) when another running
    // instance holds it. When an earlier run left nothing, the interval timer
    // starts now; otherwise after OfferRecovery or RestoreSession.
    bool Start();
    bool IsActive() const { return m_lock != nullptr; }
    // An earlier run's copies or notes wait for OfferRecovery/RestoreSession.
    bool HasPendingRecovery() const { return m_pending; }

    // What an earlier run left, after an end without Exit: asks once whether
    // to restore the copies of modified documents (each document keeps the
    // path it had, or stays untitled, and is marked modified; a damaged copy
    // is skipped); with reopening on, the other documents that had a file
    // open it again. Then removes every copy and starts the timer. True when
    // a document was restored or reopened.
    bool OfferRecovery();

    // A start by the session manager with `sessionKey`: when the state left
    // was recorded for that key, reopens everything without asking (copies
    // of modified documents, files of the others) and returns true. Otherwise
    // false, and nothing is changed.
    bool RestoreSession(const QString& sessionKey);

    // One autosave pass now (the timer calls it). Returns once the
    // documents are serialized; the writer thread writes the files.
    void SaveNow();
    // Returns when every file operation asked for so far is done.
    void WaitForWrites();

    // Called on the writer thread right before each file is written or
    // removed. Tests only.
    using WriteHook = std::function<void(const QString& path)>;
    static WriteHook SetWriteHookForTesting(WriteHook hook);

    // The session is ending: copies of the modified documents (and, with
    // reopening on, notes of the others' files) now, without asking; they
    // survive the quit that follows, so the next start brings them back.
    void SaveAtSessionEnd();
    // The session manager saves its state under `sessionKey`: the notes (and
    // copies when withCopies) that RestoreSession reopens.
    void RecordSession(const QString& sessionKey, bool withCopies);

    // The program ends: a normal Exit removes every copy; after a session
    // end the copies stay. Waits for the writer first. Releases the lock.
    void Shutdown();

    // The copy of `doc`, whether or not it exists.
    QString CopyPath(const CDocument* doc) const;

private:
    // One document's place in the folder as an earlier run left it.
    struct Slot
    {
        CDocument* doc;
        QString copy;
        bool hasCopy;
        QString path; // the noted path, empty when none
    };

    bool FindSlot(const CDocument* doc, int& templateIndex, int& docIndex) const;
    void Remove(const CDocument* doc);
    void RemoveAllCopies();
    bool WriteCopy(CDocument* doc);
    void WriteNote(const CDocument* doc);
    // On the writer thread, after what was asked before.
    void QueueWrite(const QString& path, QByteArray bytes);
    void QueueRemove(const QString& path);
    void WriteState(bool copies, bool notes);
    QString ReadNote(const QString& copy) const;
    bool RestoreCopy(CDocument* doc, const QString& copy);
    bool Reopen(CDocument* doc, const QString& path);
    std::vector<Slot> EarlierSlots() const;
    bool BringBack(const std::vector<Slot>& entries, bool copies);
    void Finish();
    void StartTimer();

    CWinAppEx* m_app;
    QString m_folder;
    DWORD m_flags;
    QTimer m_timer;
    std::unique_ptr<QLockFile> m_lock;
    bool m_pending = false;      // an earlier run's state is not dealt with yet
    bool m_sessionEnded = false; // the copies outlive the quit
    // One thread, so file operations run in the order queued. Last member:
    // destroyed first, it waits for what is still queued.
    QThreadPool m_writer;
};
