#pragma once

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <functional>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

#include <QByteArray>
#include <QDateTime>
#include <QEvent>
#include <QImage>
#include <QObject>
#include <QString>

#include <Magick++.h>

#include "batch/filters/Filter.h"
#include "framework/WorkerQueue.h"

class CTolvaneDoc;

// What one preview is built from, copied on the user-interface thread so
// that the worker never reads the document.
struct PreviewRequest
{
    QString path;
    bool applyFilters = true;
    std::vector<std::unique_ptr<Filter>> filters; // clones, chain order
    std::uint64_t generation = 0;

    static std::unique_ptr<PreviewRequest> Take(const CTolvaneDoc& doc);
};

// One built preview. Ok: the filtered picture on the gray ground.
// FilterFailed: the photo unfiltered on the ground, `message` says which
// filter failed. Unreadable: no image; the previous preview should stay.
// Abandoned: the build was stopped because nobody waits for it any more;
// nothing of it may be shown.
struct PreviewResult
{
    enum Status
    {
        Ok,
        FilterFailed,
        Unreadable,
        Abandoned
    };

    std::uint64_t generation = 0;
    Status status = Unreadable;
    QImage image; // Format_RGB32, the picture's own pixel size
    QString message;
    // Built in place of a newer request whose photo could not be read.
    bool fallback = false;
};

// What the worker keeps between builds: the decoded photo while its path,
// size and modification time stay, and the picture in front of the filter
// that changed last, with the settings of the filters before it. Worker
// thread only (a benchmark or test may own one on its own thread).
class PreviewCache
{
public:
    std::optional<Magick::Image> photo;
    QString path;
    qint64 size = -1;
    QDateTime modified;

    // The settings of the last build's filters.
    std::vector<QByteArray> lastSignatures;
    bool lastApply = true;

    // Filters [0, checkpointIndex) applied to the photo give `checkpoint`.
    bool hasCheckpoint = false;
    bool checkpointApply = true;
    std::size_t checkpointIndex = 0;
    std::vector<QByteArray> checkpointSignatures;
    Magick::Image checkpoint;

    void Clear();
};

// What ends a build early: `decode` is looked at while the photo is read,
// `build` while it is filtered and put on the ground. Either may be null.
// Raised flags make the build return Abandoned and keep nothing of the
// stopped step in the cache.
struct PreviewStops
{
    const std::atomic<bool>* decode = nullptr;
    const std::atomic<bool>* build = nullptr;
};

// Builds previews on one worker thread: one build at a time; a request made
// meanwhile replaces any request still waiting, so that only the newest
// settings are built next, and stops the build in progress (its photo's
// decoding only when the newer request names another photo). When the
// newest photo cannot be read, the newest photo requested before it that was
// never built is built instead, with the newest settings, so that the
// preview does not stay on an older photo. Results come back on the
// user-interface thread through the worker queue and are handed to the
// callback, tagged with the generation of the request whose photo they show.
// Requests and the callback: user-interface thread only. Destruction stops
// and joins.
class PreviewWorker : public QObject
{
    Q_OBJECT

public:
    using ResultHandler = std::function<void(std::unique_ptr<PreviewResult>)>;

    explicit PreviewWorker(ResultHandler onResult, QObject* parent = nullptr);
    ~PreviewWorker() override;

    void Request(std::unique_ptr<PreviewRequest> request);
    // Drops a request still waiting (a clear); a build in progress finishes
    // and its result is still handed over, for the receiver to drop.
    void CancelPending();
    // A request is waiting, being built or its result not yet handed over.
    bool IsBusy() const { return m_outstanding > 0; }

    // The build itself, on the calling thread: read (or reuse) the photo,
    // filter it and put it on the ground. Never throws.
    static std::unique_ptr<PreviewResult> Build(PreviewRequest& request, PreviewCache& cache,
                                                const PreviewStops& stops = {});
    // A filter's enabled flag and stored fields, to tell whether it changed.
    static QByteArray Signature(Filter& filter);

    static const QEvent::Type kReadyEvent;

    // Photos of requests replaced before they were built, kept to fall back
    // on; older ones beyond this are forgotten.
    static constexpr std::size_t kMaxFallbacks = 16;

    // Tests: runs on the worker thread right before each build, with the
    // path it builds (a test gates a build here). Set before any request.
    std::function<void(const QString&)> m_beforeBuild;

protected:
    void customEvent(QEvent* event) override;

private:
    struct Fallback
    {
        QString path;
        std::uint64_t generation = 0;
    };

    void Run();
    // Under m_mutex: remembers a photo that was asked for and not built.
    void KeepFallback(const QString& path, std::uint64_t generation);

    ResultHandler m_onResult;
    WorkerQueue<PreviewResult> m_queue;
    std::mutex m_mutex;
    std::condition_variable m_wake;
    std::unique_ptr<PreviewRequest> m_pending; // guarded by m_mutex
    std::vector<Fallback> m_fallbacks;         // guarded by m_mutex, oldest first
    bool m_quit = false;                       // guarded by m_mutex
    bool m_building = false;                   // guarded by m_mutex
    QString m_buildingPath;                    // guarded by m_mutex
    // Raised (under m_mutex) to stop the build in progress; cleared by the
    // worker when it starts the next one.
    std::atomic<bool> m_stopDecode{false};
    std::atomic<bool> m_stopBuild{false};
    // Requests and fallback builds whose results are not yet handed over.
    std::atomic<int> m_outstanding{0};
    PreviewCache m_cache; // worker thread
};
