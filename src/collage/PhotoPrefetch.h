#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include <QSize>
#include <QString>

#include "collage/PhotoTracker.h"

class QThreadPool;

// Decodes the photos of a collage being opened side by side on worker threads, ahead of the
// trackers that need them one after another. Start, Take and Cancel belong to the
// user-interface thread.
//
// A worker decodes under the thread limit the user-interface thread had at Start, so that the
// photos it hands over may be worked on there; a photo is handed over only once its worker is
// done with it. A worker never waits for the decode budget: without room at once its photo is
// left to the tracker, whose own decode on the user-interface thread is granted at once.
// The workers are one fewer than the process's CPUs: the user-interface thread builds the
// screen pictures meanwhile, and decodes itself only a photo no worker has begun.
class PhotoPrefetch
{
public:
    struct Request
    {
        QString path;
        QSize keepAtLeast; // as PhotoTracker::LoadKeepSize gives it
    };

    PhotoPrefetch();
    // Stops the decodes and waits for those running.
    ~PhotoPrefetch();
    PhotoPrefetch(const PhotoPrefetch&) = delete;
    PhotoPrefetch& operator=(const PhotoPrefetch&) = delete;

    // Starts decoding the photos in this order; what an earlier Start began is dropped.
    void Start(const std::vector<Request>& requests);
    // The photo of the first request not taken yet for this path and size: waits for it while
    // a worker decodes it. None when there is no such request, its decode failed or had no
    // room, or no worker has begun it (then it is not decoded here any more): the caller
    // decodes the photo itself.
    std::optional<PhotoTracker::Decoded> Take(const QString& path, const QSize& keepAtLeast);
    // Drops every request and result; running decodes end early and their photos go unused.
    void Cancel();

    // Called on the decoding thread right before each decode here. Tests only.
    using DecodeHook = std::function<void(const QString& path)>;
    static DecodeHook SetDecodeHookForTesting(DecodeHook hook);
    // Prefetches made from now on run this many workers whatever the CPUs (0: as above), so
    // that side-by-side decoding is tested on two CPUs too; the count before. Tests only.
    static int SetWorkersForTesting(int workers);

private:
    struct Batch;
    static void Work(const std::shared_ptr<Batch>& batch);

    std::shared_ptr<Batch> m_batch; // shared with its workers, which may outlive a Cancel
    std::unique_ptr<QThreadPool> m_pool;
};
