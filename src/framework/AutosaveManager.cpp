#include "framework/AutosaveManager.h"

#include <exception>
#include <utility>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLockFile>
#include <QSaveFile>
#include <QSettings>

#include "framework/AfxMessageBox.h"
#include "framework/CArchive.h"
#include "framework/CDocTemplate.h"
#include "framework/CDocument.h"
#include "framework/CWinAppEx.h"
#include "framework/RegularFile.h"

namespace {

const QString kPrompt =
    QStringLiteral("DRAVIK Photo did not close properly. Restore the unsaved collage and batch settings?");
constexpr char kLockName[] = "session.lock";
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

bool WriteWhole(const QString& path, const QByteArray& bytes)
{
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    if (file.write(bytes) != bytes.size()) {
        file.cancelWriting();
        return false;
    }
    return file.commit();
}

// The current autosave manager for the discard hook (one per application).
AutosaveManager*& Current()
{
    static AutosaveManager* current = nullptr;
    return current;
}

} // namespace

AutosaveManager::AutosaveManager(CWinAppEx* app, QString folder)
    : m_app(app), m_folder(folder.isEmpty() ? DefaultFolder() : std::move(folder))
{
    m_timer.setTimerType(Qt::VeryCoarseTimer);
    connect(&m_timer, &QTimer::timeout, this, [this] { SaveNow(); });
}

AutosaveManager::~AutosaveManager()
{
    // Copies stay unless Shutdown removed them: they are what a crash leaves.
    if (Current() == this) {
        Current() = nullptr;
        CDocument::SetDiscardHook({});
    }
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

    int interval = kDefaultIntervalMs;
    if (m_app)
        interval = m_app->GetProfileInt(QLatin1String(kIntervalSection), QLatin1String(kIntervalEntry),
                                        kDefaultIntervalMs);
    m_timer.start(interval > 0 ? interval : kDefaultIntervalMs);
    return true;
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
    if (!m_lock)
        return;
    const QString copy = CopyPath(doc);
    if (copy.isEmpty())
        return;
    QFile::remove(copy);
    QFile::remove(copy + QLatin1String(kPathSuffix));
}

void AutosaveManager::RemoveAllCopies()
{
    QDir dir(m_folder);
    const QStringList names = dir.entryList({QStringLiteral("t*-d*")}, QDir::Files | QDir::Hidden);
    for (const QString& name : names)
        dir.remove(name);
}

bool AutosaveManager::WriteCopy(CDocument* doc)
{
    const QString copy = CopyPath(doc);
    if (copy.isEmpty())
        return false;
    QSaveFile file(copy);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    try {
        CArchive ar(&file, CArchive::store);
        doc->Serialize(ar);
    } catch (const std::exception&) {
        file.cancelWriting();
        return false;
    }
    if (!file.commit())
        return false;
    return WriteWhole(copy + QLatin1String(kPathSuffix), doc->GetPathName().toUtf8());
}

void AutosaveManager::SaveNow()
{
    if (!m_lock || !m_app)
        return;
    for (const auto& tmpl : m_app->GetTemplates()) {
        for (CDocument* doc : tmpl->GetDocuments()) {
            if (doc->IsModified())
                WriteCopy(doc);
            else
                Remove(doc);
        }
    }
}

bool AutosaveManager::RestoreCopy(CDocument* doc, const QString& copy)
{
    QFile file;
    if (!RegularFile::Open(file, copy))
        return false;
    QByteArray note;
    if (RegularFile::Read(copy + QLatin1String(kPathSuffix), 0, kMaxPathNoteBytes, note) !=
        RegularFile::Status::Ok)
        note.clear();
    const QString path = QString::fromUtf8(note);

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
    return true;
}

bool AutosaveManager::OfferRecovery()
{
    if (!m_lock || !m_app)
        return false;
    std::vector<std::pair<CDocument*, QString>> copies;
    for (const auto& tmpl : m_app->GetTemplates()) {
        for (CDocument* doc : tmpl->GetDocuments()) {
            const QString copy = CopyPath(doc);
            if (!copy.isEmpty() && QFileInfo(copy).isFile())
                copies.emplace_back(doc, copy);
        }
    }
    if (copies.empty()) {
        RemoveAllCopies(); // notes without copies, copies of templates gone
        return false;
    }
    bool restored = false;
    if (AfxMessageBox(kPrompt, MB_YESNO | MB_ICONQUESTION) == IDYES) {
        // Restoring marks documents modified and clears nothing: the hook
        // removes no copy meanwhile, and all are removed after the answer.
        for (auto& [doc, copy] : copies)
            restored = RestoreCopy(doc, copy) || restored;
    }
    RemoveAllCopies();
    return restored;
}

void AutosaveManager::Shutdown()
{
    m_timer.stop();
    if (!m_lock)
        return;
    RemoveAllCopies();
    m_lock->unlock();
    m_lock.reset();
}
