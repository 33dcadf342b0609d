#include "collage/PhotoPrefetch.h"

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <mutex>
#include <utility>

#include <QThreadPool>

#include "common/DecodeBudget.h"
#include "framework/ImageLibraryLimits.h"
#include "framework/ImageLibraryStop.h"
#include "framework/PoolTask.h"
#include "framework/WorkerHook.h"

namespace {

WorkerHook<PhotoPrefetch::DecodeHook> g_decodeHook;
std::atomic<int> g_workersForTesting{0};

// One fewer than the CPUs (none on one CPU), unless a test set the count.
int Workers()
{
    const int set = g_workersForTesting;
    return set > 0 ? set : ImageLibraryLimits::HardwareThreads() - 1;
}

} // namespace

struct PhotoPrefetch::Batch
{
    enum class State
    {
        Queued,  // no worker has it yet
        Running, // a worker decodes it
        Done,    // decoded (result set) or failed (result null)
        Taken    // given to the user-interface thread, or left to it
    };
    struct Slot
    {
        Request request;
        State state = State::Queued;
        std::unique_ptr<PhotoTracker::Decoded> result;
    };

    std::mutex mutex;
    std::condition_variable changed;
    std::vector<Slot> photos;      // guarded by mutex
    size_t next = 0;               // the first slot a worker may still take; guarded by mutex
    std::atomic<bool> stop{false}; // raised by Cancel
    int threadLimit = 1;           // the user-interface thread's at Start
};

PhotoPrefetch::PhotoPrefetch() : m_pool(std::make_unique<QThreadPool>())
{
    m_pool->setMaxThreadCount(std::max(1, Workers()));
}

PhotoPrefetch::~PhotoPrefetch()
{
    Cancel();
    m_pool->waitForDone();
}

PhotoPrefetch::DecodeHook PhotoPrefetch::SetDecodeHookForTesting(DecodeHook hook)
{
    return g_decodeHook.Exchange(std::move(hook));
}

int PhotoPrefetch::SetWorkersForTesting(int workers)
{
    return g_workersForTesting.exchange(std::max(0, workers));
}

void PhotoPrefetch::Start(const std::vector<Request>& requests)
{
    Cancel();
    const int most = Workers();
    // One photo, or one CPU, gains nothing from a hand-over.
    if (requests.size() < 2 || most < 1)
        return;
    auto batch = std::make_shared<Batch>();
    batch->photos.reserve(requests.size());
    for (const Request& r : requests)
        batch->photos.push_back(Batch::Slot{r, Batch::State::Queued, nullptr});
    batch->threadLimit = ImageLibraryLimits::ThreadLimit();
    m_batch = batch;
    const int workers = std::min<int>(most, static_cast<int>(requests.size()));
    for (int i = 0; i < workers; ++i)
        m_pool->start(new PoolTask([batch] { Work(batch); }));
}

void PhotoPrefetch::Work(const std::shared_ptr<Batch>& batch)
{
    // Pictures made here are worked on later by the user-interface thread's team: made under
    // a smaller limit they would crash it (see ImageLibraryThreadScope).
    ImageLibraryLimits::SetThreadLimit(batch->threadLimit);
    const ImageLibraryStop::Scope stopScope(batch->stop);
    const DecodeBudget::NoWaitScope noWait;
    for (;;) {
        size_t index = 0;
        Request request;
        {
            const std::lock_guard<std::mutex> lock(batch->mutex);
            while (batch->next < batch->photos.size() &&
                   batch->photos[batch->next].state != Batch::State::Queued)
                ++batch->next;
            if (batch->stop || batch->next == batch->photos.size())
                return;
            index = batch->next++;
            batch->photos[index].state = Batch::State::Running;
            request = batch->photos[index].request;
        }
        const DecodeHook hook = g_decodeHook.Get();
        std::unique_ptr<PhotoTracker::Decoded> decoded;
        try {
            if (hook)
                hook(request.path);
            decoded = std::make_unique<PhotoTracker::Decoded>();
            // A stopped decode may have returned part of the photo.
            if (!PhotoTracker::DecodeForScreen(request.path, request.keepAtLeast, *decoded) ||
                ImageLibraryStop::Requested())
                decoded.reset(); // freed here, by the thread that made it
        } catch (const std::exception&) {
            // Out of memory: the tracker tries again, and the window waits for no one.
            decoded.reset();
        }
        {
            const std::lock_guard<std::mutex> lock(batch->mutex);
            batch->photos[index].result = std::move(decoded);
            batch->photos[index].state = Batch::State::Done;
        }
        batch->changed.notify_all();
    }
}

std::optional<PhotoTracker::Decoded> PhotoPrefetch::Take(const QString& path, const QSize& keepAtLeast)
{
    if (!m_batch)
        return std::nullopt;
    Batch& batch = *m_batch;
    std::unique_lock<std::mutex> lock(batch.mutex);
    const auto it = std::find_if(batch.photos.begin(), batch.photos.end(), [&](const Batch::Slot& s) {
        return s.state != Batch::State::Taken && s.request.path == path &&
               s.request.keepAtLeast == keepAtLeast;
    });
    if (it == batch.photos.end())
        return std::nullopt;
    Batch::Slot& slot = *it;
    // Not begun: the caller's own decode is at least as soon as a worker's.
    if (slot.state == Batch::State::Queued) {
        slot.state = Batch::State::Taken;
        return std::nullopt;
    }
    batch.changed.wait(lock, [&slot] { return slot.state == Batch::State::Done; });
    slot.state = Batch::State::Taken;
    std::unique_ptr<PhotoTracker::Decoded> result = std::move(slot.result);
    lock.unlock();
    if (!result)
        return std::nullopt;
    return std::move(*result);
}

void PhotoPrefetch::Cancel()
{
    if (m_batch) {
        m_batch->stop = true;
        m_batch.reset();
    }
    // Tasks not begun go unrun; running ones see the flag.
    m_pool->clear();
}
