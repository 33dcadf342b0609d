#include "batch/overlays/PhotoCopyLoader.h"

#include <algorithm>
#include <utility>

#include <QEvent>
#include <QThreadPool>

#include "common/ImageHelpers.h"
#include "framework/ImageLibraryStop.h"
#include "framework/PoolTask.h"
#include "framework/ThreadPriority.h"
#include "framework/WorkerHook.h"

namespace {

const QEvent::Type kCopyReady = static_cast<QEvent::Type>(QEvent::registerEventType());

// A stopped decode that ignores its flag (an interlaced PNG goes through the
// library's reader) may still run beside the newest one.
constexpr int kDecodeThreads = 2;

WorkerHook<PhotoCopyLoader::DecodeHook> g_decodeHook;

} // namespace

PhotoCopyLoader::PhotoCopyLoader(Handler handler)
    : m_handler(std::move(handler)), m_results(this, kCopyReady), m_pool(std::make_unique<QThreadPool>())
{
    m_pool->setMaxThreadCount(kDecodeThreads);
}

PhotoCopyLoader::~PhotoCopyLoader()
{
    Cancel();
    m_pool->waitForDone();
    m_results.Clear();
}

PhotoCopyLoader::DecodeHook PhotoCopyLoader::SetDecodeHookForTesting(DecodeHook hook)
{
    return g_decodeHook.Exchange(std::move(hook));
}

bool PhotoCopyLoader::Idle() const
{
    return m_pool->activeThreadCount() == 0;
}

void PhotoCopyLoader::Request(const QString& path, const QSize& minSize, std::uint64_t ticket)
{
    Cancel();
    auto job = std::make_shared<Job>();
    m_job = job;
    const std::uint64_t generation = m_generation;
    m_pool->start(new PoolTask([this, job, path, minSize, ticket, generation] {
        // The user-interface thread goes first: the decode
        // (and the library's threads it starts, which inherit it) runs lower.
        LowerThreadPriority();
        auto copy = std::make_unique<Copy>();
        copy->ticket = ticket;
        copy->generation = generation;
        {
            const ImageLibraryStop::Scope scope(job->stop);
            if (const DecodeHook hook = g_decodeHook.Get())
                hook(path);
            Magick::Image image;
            copy->ok = LoadImageReduced(image, path, 0, minSize, nullptr) && !ImageLibraryStop::Requested() &&
                       image.columns() > 0 && image.rows() > 0;
            if (copy->ok)
                copy->image = image;
        }
        // Nobody waits for a stopped decode; one stopped later is dropped by
        // its generation.
        if (job->stop.load())
            return;
        m_results.Push(std::move(copy));
    }));
}

void PhotoCopyLoader::Cancel()
{
    ++m_generation;
    if (m_job)
        m_job->stop.store(true);
    m_job.reset();
    m_pool->clear(); // decodes not begun are dropped unrun
    m_results.Clear();
}

bool PhotoCopyLoader::event(QEvent* event)
{
    if (event->type() != kCopyReady)
        return QObject::event(event);
    for (std::unique_ptr<Copy>& copy : m_results.TakeAll()) {
        if (!m_job || copy->generation != m_generation)
            continue; // stopped after it was queued: a newer one is wanted
        m_job.reset();
        if (m_handler)
            m_handler(*copy);
    }
    return true;
}
