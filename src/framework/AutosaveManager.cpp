#include "framework/AutosaveManager.h"

#include <algorithm>
#include <exception>
#include <utility>

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLockFile>
#include <QSettings>

#include "framework/AfxMessageBox.h"
#include "framework/CArchive.h"
#include "framework/CDocTemplate.h"
#include "framework/CDocument.h"
#include "framework/CFrameWnd.h"
#include "framework/CView.h"
#include "framework/CWinAppEx.h"
#include "framework/PoolTask.h"
#include "framework/RegularFile.h"
#include "framework/SafeFileWrite.h"
#include "framework/ThreadPriority.h"
#include "framework/WorkerHook.h"

namespace {

const QString kPrompt =
    QStringLiteral("DRAVIK Photo did not close properly. Restore the unsaved collage and batch settings?");
constexpr char kLockName[] = "session.lock";
// The session key the state was recorded for (a session restore checks it).
constexpr char kSessionName[] = "session.key";
constexpr qint64 kMaxSessionNoteBytes = 4 * 1024;
constexpr char kPathSuffix[] = ".path";
// A note of a path is a few hundred bytes at most.
constexpr qint64 kMaxPathNoteBytes = 64 * 1024;

// Copies are named after their template's and document's places, which are
// the same in every run: "t0-d0.pic", "t1-d0.tqx".
QString SlotName(int templateIndex, int docIndex, const CDocTemplate* tmpl)
{
    QString ext;
    if (tmpl)
        tmpl->GetDocString(ext, CDocTemplate::filterExt);
    ext = ext.section(QLatin1Char(';'), 0, 0);
    return QStringLiteral("t%1-d%2%3").arg(templateIndex).arg(docIndex).arg(ext);
}

WorkerHook<AutosaveManager::WriteHook> g_writeHook;

// Writer thread. A file that cannot be written keeps its old content: the
// next pass tries again. A temporary that a killed run left is removed.
void WriteWhole(const QString& path, const QByteArray& bytes)
{
    if (const AutosaveManager::WriteHook hook = g_writeHook.Get())
        hook(path);
    WriteFileSafely(path, bytes, {}, SafeWriteMode::Document);
}

// Writer thread.
void RemoveFile(const QString& path)
{
    if (const AutosaveManager::WriteHook hook = g_writeHook.Get())
        hook(path);
    QFile::remove(path);
}

// The current autosave manager for the discard hook (one per application).
AutosaveManager*& Current()
{
    static AutosaveManager* current = nullptr;
    return current;
}

// What an open does after reading: every view of the frame takes the
// document as it now is (canvas size, background, lists).
void RefreshViews(CDocument* doc)
{
    CWinAppEx* app = CWinAppEx::AfxGetApp();
    CFrameWnd* frame = app ? qobject_cast<CFrameWnd*>(app->m_pMainWnd) : nullptr;
    for (CView* view : doc->GetViews()) {
        if (frame)
            break;
        frame = view->GetParentFrame();
    }
    if (frame)
        frame->InitialUpdateFrame(doc, true);
}

} // namespace

AutosaveManager::AutosaveManager(CWinAppEx* app, QString folder, DWORD flags)
    : m_app(app), m_folder(folder.isEmpty() ? DefaultFolder() : std::move(folder)), m_flags(flags)
{
    m_timer.setTimerType(Qt::VeryCoarseTimer);
    connect(&m_timer, &QTimer::timeout, this, [this] { SaveNow(); });
    m_writer.setMaxThreadCount(1);
}

AutosaveManager::~AutosaveManager()
{
    WaitForWrites();
    // Copies stay unless Shutdown removed them: they are what a crash leaves.
    if (Current() == this) {
        Current() = nullptr;
        CDocument::SetDiscardHook({});
    }
}

AutosaveManager::WriteHook AutosaveManager::SetWriteHookForTesting(WriteHook hook)
{
    return g_writeHook.Exchange(std::move(hook));
}

void AutosaveManager::QueueWrite(const QString& path, QByteArray bytes)
{
    m_writer.start(new PoolTask([path, bytes = std::move(bytes)] {
        LowerThreadPriority();
        WriteWhole(path, bytes);
    }));
}

void AutosaveManager::QueueRemove(const QString& path)
{
    m_writer.start(new PoolTask([path] {
        LowerThreadPriority();
        RemoveFile(path);
    }));
}

void AutosaveManager::WaitForWrites()
{
    m_writer.waitForDone();
}

QString AutosaveManager::DefaultFolder()
{
    const std::unique_ptr<QSettings> settings = CWinAppEx::OpenSettings();
    return QFileInfo(settings->fileName()).absolutePath() + QStringLiteral("/recovery");
}

bool AutosaveManager::Start()
{
    if (m_lock)
        return true;
    if (!QDir().mkpath(m_folder))
        return false;
    auto lock = std::make_unique<QLockFile>(QDir(m_folder).filePath(QLatin1String(kLockName)));
    // A lock left by a killed run names a process that is gone: taken over.
    if (!lock->tryLock(0))
        return false;
    m_lock = std::move(lock);

    Current() = this;
    CDocument::SetDiscardHook([](CDocument* doc) {
        if (AutosaveManager* manager = Current())
            manager->Remove(doc);
    });

    // An earlier run's files wait for the answer; the timer would replace or
    // remove them meanwhile (a question left open is a nested event loop).
    m_pending =
        !QDir(m_folder)
             .entryList({QStringLiteral("t*-d*"), QLatin1String(kSessionName)}, QDir::Files | QDir::Hidden)
             .isEmpty();
    if (!m_pending)
        StartTimer();
    return true;
}

void AutosaveManager::StartTimer()
{
    if (!AutosavesAtInterval() || m_timer.isActive())
        return;
    int interval = kDefaultIntervalMs;
    if (m_app)
        interval = m_app->GetProfileInt(QLatin1String(kIntervalSection), QLatin1String(kIntervalEntry),
                                        kDefaultIntervalMs);
    m_timer.start(interval > 0 ? interval : kDefaultIntervalMs);
}

bool AutosaveManager::FindSlot(const CDocument* doc, int& templateIndex, int& docIndex) const
{
    if (!m_app || !doc)
        return false;
    const auto& templates = m_app->GetTemplates();
    for (size_t t = 0; t < templates.size(); ++t) {
        const std::vector<CDocument*> docs = templates[t]->GetDocuments();
        for (size_t d = 0; d < docs.size(); ++d) {
            if (docs[d] == doc) {
                templateIndex = int(t);
                docIndex = int(d);
                return true;
            }
        }
    }
    return false;
}

QString AutosaveManager::CopyPath(const CDocument* doc) const
{
    int t = 0, d = 0;
    if (!FindSlot(doc, t, d))
        return {};
    return QDir(m_folder).filePath(SlotName(t, d, m_app->GetTemplates()[size_t(t)].get()));
}

void AutosaveManager::Remove(const CDocument* doc)
{
    if (!m_lock || m_pending)
        return;
    const QString copy = CopyPath(doc);
    if (copy.isEmpty())
        return;
    QueueRemove(copy);
    QueueRemove(copy + QLatin1String(kPathSuffix));
    if (ReopensPreviousFiles()) {
        // A save takes its new path after the flag is cleared: note it then.
        QTimer::singleShot(0, this, [this] {
            if (m_lock && !m_pending)
                WriteState(false, true);
        });
    }
}

void AutosaveManager::RemoveAllCopies()
{
    WaitForWrites();
    QDir dir(m_folder);
    const QStringList names =
        dir.entryList({QStringLiteral("t*-d*"), QLatin1String(kSessionName)}, QDir::Files | QDir::Hidden);
    for (const QString& name : names)
        dir.remove(name);
}

bool AutosaveManager::WriteCopy(CDocument* doc)
{
    const QString copy = CopyPath(doc);
    if (copy.isEmpty())
        return false;
    // Documents are only read on this thread; a document that cannot be
    // stored leaves its last copy as it was.
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    try {
        CArchive ar(&buffer, CArchive::store);
        doc->Serialize(ar);
    } catch (const std::exception&) {
        return false;
    }
    // The note first: a copy that exists always has its note, even when
    // the run is killed between the two.
    WriteNote(doc);
    QueueWrite(copy, buffer.buffer());
    return true;
}

void AutosaveManager::WriteNote(const CDocument* doc)
{
    const QString copy = CopyPath(doc);
    if (!copy.isEmpty())
        QueueWrite(copy + QLatin1String(kPathSuffix), doc->GetPathName().toUtf8());
}

void AutosaveManager::WriteState(bool copies, bool notes)
{
    for (const auto& tmpl : m_app->GetTemplates()) {
        for (CDocument* doc : tmpl->GetDocuments()) {
            const QString copy = CopyPath(doc);
            if (doc->IsModified()) {
                if (copies)
                    WriteCopy(doc);
                else if (notes)
                    WriteNote(doc);
            } else {
                QueueRemove(copy);
                if (notes && !doc->GetPathName().isEmpty())
                    WriteNote(doc);
                else
                    QueueRemove(copy + QLatin1String(kPathSuffix));
            }
        }
    }
}

void AutosaveManager::SaveNow()
{
    if (!m_lock || !m_app || m_pending)
        return;
    WriteState(true, ReopensPreviousFiles());
}

void AutosaveManager::SaveAtSessionEnd()
{
    if (!m_lock || !m_app)
        return;
    // Also while an earlier run's copies wait for the answer: they stay then.
    m_sessionEnded = true;
    if (!m_pending)
        WriteState(true, ReopensPreviousFiles());
    // The quit that follows may come without Shutdown.
    WaitForWrites();
}

void AutosaveManager::RecordSession(const QString& sessionKey, bool withCopies)
{
    if (!m_lock || !m_app || m_pending || sessionKey.isEmpty())
        return;
    WriteState(withCopies, true);
    QueueWrite(QDir(m_folder).filePath(QLatin1String(kSessionName)), sessionKey.toUtf8());
    // The session manager may end the process as soon as this returns.
    WaitForWrites();
}

QString AutosaveManager::ReadNote(const QString& copy) const
{
    QByteArray note;
    if (RegularFile::Read(copy + QLatin1String(kPathSuffix), 0, kMaxPathNoteBytes, note) !=
        RegularFile::Status::Ok)
        return {};
    return QString::fromUtf8(note);
}

bool AutosaveManager::RestoreCopy(CDocument* doc, const QString& copy)
{
    QFile file;
    if (!RegularFile::Open(file, copy))
        return false;
    const QString path = ReadNote(copy);

    doc->DeleteContents();
    bool read = true;
    try {
        if (file.size() != 0) {
            CArchive ar(&file, CArchive::load);
            doc->Serialize(ar);
        }
    } catch (const std::exception&) {
        read = false;
    }
    if (!read) {
        // Half read: start the document again as new, as a failed open does.
        if (CDocTemplate* tmpl = doc->GetDocTemplate())
            tmpl->SetDefaultTitle(doc);
        doc->OnNewDocument();
        return false;
    }
    if (path.isEmpty()) {
        doc->ClearPathName();
        if (CDocTemplate* tmpl = doc->GetDocTemplate())
            tmpl->SetDefaultTitle(doc);
    } else {
        doc->SetPathName(path, false);
    }
    doc->SetModifiedFlag(true);
    RefreshViews(doc);
    return true;
}

bool AutosaveManager::Reopen(CDocument* doc, const QString& path)
{
    // A file gone, or replaced by a FIFO, is not reopened.
    CDocTemplate* tmpl = doc->GetDocTemplate();
    if (!tmpl || path.isEmpty() || RegularFile::KindOf(path) != RegularFile::Kind::Regular)
        return false;
    return tmpl->OpenDocumentFile(path, false, true) == doc;
}

std::vector<AutosaveManager::Slot> AutosaveManager::EarlierSlots() const
{
    std::vector<Slot> entries;
    for (const auto& tmpl : m_app->GetTemplates()) {
        for (CDocument* doc : tmpl->GetDocuments()) {
            Slot slot{doc, CopyPath(doc), false, {}};
            if (slot.copy.isEmpty())
                continue;
            slot.hasCopy = QFileInfo(slot.copy).isFile();
            slot.path = ReadNote(slot.copy);
            entries.push_back(slot);
        }
    }
    return entries;
}

bool AutosaveManager::BringBack(const std::vector<Slot>& entries, bool copies)
{
    bool changed = false;
    for (const Slot& slot : entries) {
        if (copies && slot.hasCopy && RestoreCopy(slot.doc, slot.copy)) {
            changed = true;
            continue;
        }
        if (ReopensPreviousFiles() && Reopen(slot.doc, slot.path))
            changed = true;
    }
    return changed;
}

void AutosaveManager::Finish()
{
    RemoveAllCopies();
    m_pending = false;
    StartTimer();
}

bool AutosaveManager::OfferRecovery()
{
    if (!m_lock || !m_app || !m_pending)
        return false;
    const std::vector<Slot> entries = EarlierSlots();
    const bool anyCopy = std::any_of(entries.begin(), entries.end(), [](const Slot& s) { return s.hasCopy; });
    bool copies = false;
    if (anyCopy) {
        if (RestoresAutosavedFiles()) {
            // Nothing touches the copies while the question is open: the
            // timer has not started and the discard hook waits for m_pending.
            copies = AfxMessageBox(kPrompt, MB_YESNO | MB_ICONQUESTION) == IDYES;
        } else {
            copies = ReopensPreviousFiles();
        }
    }
    const bool changed = BringBack(entries, copies);
    Finish();
    return changed;
}

bool AutosaveManager::RestoreSession(const QString& sessionKey)
{
    if (!m_lock || !m_app || !m_pending || !ReopensPreviousFiles() || sessionKey.isEmpty())
        return false;
    QByteArray noted;
    if (RegularFile::Read(QDir(m_folder).filePath(QLatin1String(kSessionName)), 0, kMaxSessionNoteBytes,
                          noted) != RegularFile::Status::Ok ||
        QString::fromUtf8(noted) != sessionKey)
        return false;
    BringBack(EarlierSlots(), true);
    Finish();
    return true;
}

void AutosaveManager::Shutdown()
{
    m_timer.stop();
    WaitForWrites();
    if (!m_lock)
        return;
    // After a session end the quit comes without the save prompts; an
    // unanswered earlier run's state is not this run's to remove.
    if (!m_sessionEnded && !m_pending)
        RemoveAllCopies();
    m_lock->unlock();
    m_lock.reset();
}
