#pragma once

#include <memory>

#include <QObject>
#include <QString>
#include <QTimer>

class CDocument;
class CWinAppEx;
class QLockFile;

// Autosave at an interval and restoring autosaved documents after a run that
// ended without Exit. Every interval each modified document of the
// application's templates is written through its own Serialize into a copy in
// the recovery folder (written to a temporary and renamed, never over the
// user's file), beside a note of the path it had. A save, a discard at the
// prompt or a normal Exit removes a copy. A run holds a lock in the folder, so
// a second instance neither saves there nor offers another run's copies.
// User-interface thread only; the application outlives the manager.
class AutosaveManager : public QObject
{
public:
    static constexpr int kDefaultIntervalMs = 5 * 60 * 1000;
    // The settings entry that overrides the interval (milliseconds).
    static constexpr char kIntervalSection[] = "Recovery";
    static constexpr char kIntervalEntry[] = "AutosaveIntervalMs";

    // folder: where the copies go; empty means "recovery" beside the
    // settings file.
    explicit AutosaveManager(CWinAppEx* app, QString folder = {});
    ~AutosaveManager() override;

    static QString DefaultFolder();
    const QString& Folder() const { return m_folder; }

    // Takes the folder's lock and starts the timer; false (and no autosave)
    // when another running instance holds it.
    bool Start();
    bool IsActive() const { return m_lock != nullptr; }

    // When this run holds the lock and copies of an earlier run are there:
    // asks once whether to restore them, restores on "Yes" (each document
    // keeps the path it had, or stays untitled, and is marked modified; a
    // damaged copy is skipped), then removes every copy. True when something
    // was restored.
    bool OfferRecovery();

    // One autosave pass now (the timer calls it).
    void SaveNow();

    // A normal Exit: removes every copy and releases the lock.
    void Shutdown();

    // The copy of `doc`, whether or not it exists.
    QString CopyPath(const CDocument* doc) const;

private:
    bool FindSlot(const CDocument* doc, int& templateIndex, int& docIndex) const;
    void Remove(const CDocument* doc);
    void RemoveAllCopies();
    bool WriteCopy(CDocument* doc);
    bool RestoreCopy(CDocument* doc, const QString& copy);

    CWinAppEx* m_app;
    QString m_folder;
    QTimer m_timer;
    std::unique_ptr<QLockFile> m_lock;
};
