#include "browser/ThumbnailLoad.h"

#include <algorithm>
#include <exception>
#include <utility>

#include <QCoreApplication>
#include <QEvent>
#include <QThreadPool>

#include <Magick++.h>

#include "common/ImageHelpers.h"
#include "common/StringHelpers.h"
#include "framework/ImageLibraryStop.h"
#include "framework/PixelMemory.h"
#include "framework/PoolTask.h"
#include "framework/ThreadPriority.h"
#include "framework/WorkerHook.h"

namespace {

WorkerHook<ThumbnailLoad::DecodeHook> g_decodeHook;

QString FileName(const QString& path)
{
    return path.mid(path.lastIndexOf(QLatin1Char('/')) + 1);
}

} // namespace

ThumbnailLoad::ThumbnailLoad(QObject* receiver, QString folder, Scanner scanner, QThreadPool* decoders,
                             int decodeThreads)
    : m_strFolder(std::move(folder)), m_scanner(std::move(scanner)), m_decoders(decoders),
      m_nDecodeThreads(std::max(decodeThreads, 1)), m_queue(receiver, WM_THUMBNAIL_READY)
{
    m_list.Create(kCell, kCell);
}

ThumbnailLoad::~ThumbnailLoad() = default;

void ThumbnailLoad::SetDecodeHook(DecodeHook hook)
{
    g_decodeHook.Exchange(std::move(hook));
}

void ThumbnailLoad::Stop()
{
    m_bStop.store(true);
    m_queue.Clear();
}

std::function<void()> ThumbnailLoad::Task(const std::shared_ptr<ThumbnailLoad>& self,
                                          std::function<void()> work)
{
    // The count drops when the last copy of the task goes: after it ran, or
    // when the pool deletes it unrun.
    struct Busy
    {
        explicit Busy(std::shared_ptr<ThumbnailLoad> l) : load(std::move(l)) { ++load->m_nRunning; }
        ~Busy() { --load->m_nRunning; }
        Busy(const Busy&) = delete;
        Busy& operator=(const Busy&) = delete;
        std::shared_ptr<ThumbnailLoad> load;
    };
    auto busy = std::make_shared<Busy>(self);
    return [busy, work = std::move(work)] { work(); };
}

void ThumbnailLoad::Push(RecordPtr record)
{
    // A stopped load is never shown: its rows go nowhere. A row pushed just
    // as the flag rises stays queued in the dead load and goes with it.
    if (m_bStop.load())
        return;
    m_queue.Push(std::move(record));
}

void ThumbnailLoad::Run(const std::shared_ptr<ThumbnailLoad>& self)
{
    if (self->m_strFolder.isEmpty())
        return;
    QStringList files;
    try {
        files = self->m_scanner(self->m_strFolder, &self->m_bStop);
    } catch (...) {
        return; // a scan that throws shows an empty list
    }
    if (self->m_bStop.load())
        return;
    self->Fill(self, files);
}

void ThumbnailLoad::Fill(const std::shared_ptr<ThumbnailLoad>& self, const QStringList& files)
{
    const int n = int(files.size());
    if (n == 0)
        return;
    m_list.SetImageCount(n + 1);
    try {
        Magick::Image placeholder(Magick::Geometry(FormatString("%dx%d!", kCell, kCell)),
                                  Magick::Color("gray"));
        m_list.Replace(0, ImageToHBitmap(placeholder, false));
    } catch (...) {
        // Without the gray cell the placeholders show a blank one.
    }
    m_files = files;
    for (int i = 0; i < n; ++i) {
        auto record = std::make_unique<Record>();
        record->nItem = i;
        record->nImage = 0;
        record->strLabel = QStringLiteral("Loading...");
        record->strPath = files[i];
        Push(std::move(record));
    }
    // Each decoder takes the next file in row order until none is left or
    // the load is stopped; the pool bounds how many files are in flight.
    const int decoders = std::min(n, m_nDecodeThreads);
    for (int t = 0; t < decoders && !m_bStop.load(); ++t)
        m_decoders->start(new PoolTask(Task(self, [self] { self->Decode(); })));
}

void ThumbnailLoad::Decode()
{
    // Yields to the user-interface thread and to a load's scan, so that
    // neither waits behind eight busy decoders on a loaded machine.
    LowerThreadPriority();
    // Each full-size decode frees a picture the size of the next one's; the
    // last decoder to end has it given back.
    const PixelMemory::KeepScope keep;
    for (;;) {
        if (m_bStop.load())
            return;
        const int i = m_next.fetch_add(1);
        // Read only: a non-const index would detach the list shared with
        // the scan, in every decoder at once.
        if (i >= int(std::as_const(m_files).size()))
            return;
        const QString path = std::as_const(m_files).at(i);
        bool loaded = false;
        {
            // A stop ends the decode at its next progress report; what such a
            // decode gave (written into this load's own list) is never shown.
            const ImageLibraryStop::Scope scope(m_bStop);
            const DecodeHook hook = g_decodeHook.Get();
            try {
                if (hook)
                    hook(path, false);
                loaded = m_list.LoadThumbnail(path, i + 1);
            } catch (...) {
                // Whatever one file throws fails that file only.
                loaded = false;
            }
            if (hook)
                hook(path, true);
            if (ImageLibraryStop::Requested())
                return;
        }
        auto record = std::make_unique<Record>();
        record->nItem = i;
        record->nImage = loaded ? i + 1 : 0;
        record->strLabel = FileName(path);
        record->strPath = path;
        record->state = loaded ? Record::State::Loaded : Record::State::Failed;
        Push(std::move(record));
    }
}
