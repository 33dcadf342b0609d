#pragma once

#include <algorithm>
#include <atomic>
#include <functional>
#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include <QByteArray>
#include <QSize>
#include <QDateTime>
#include <QImage>
#include <QObject>
#include <QString>

#include <Magick++.h>

#include "batch/filters/Filter.h"
#include "framework/NewestRequestWorker.h"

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
    // Format_RGB32: the filtered picture at its own pixel size, or reduced
    // (to PreviewWorker::ShownSize) when that is over the pixel budget.
    QImage image;
    QSize fullSize; // the filtered picture's size, which the view lays out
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
    // The photo was read reduced (a photo over the pixel budget whose
    // filters keep its size); `fullSize` is its upright size in the file.
    bool reduced = false;
    QSize fullSize;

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

// Builds previews off the user-interface thread, one build at a time
// (NewestRequestWorker with one thread, which also keeps the cache): a
// request made meanwhile replaces any request still waiting, so that only
// the newest settings are built next, and stops the build in progress (its
// photo's decoding only when the newer request names another photo); what a
// replaced build gives is never handed over. When the newest photo cannot be
// read, the newest photo requested before it whose preview never arrived is
// built instead, with the newest settings, so that the preview does not stay
// on an older photo. Results are handed to the callback on the
// user-interface thread, tagged with the generation of the request whose
// photo they show: a fallback's first, then the request's own. Requests and
// the callback: user-interface thread only. Destruction stops and joins.
class PreviewWorker : public QObject
{
    Q_OBJECT

public:
    using ResultHandler = std::function<void(std::unique_ptr<PreviewResult>)>;

    explicit PreviewWorker(ResultHandler onResult, QObject* parent = nullptr);
    ~PreviewWorker() override;

    void Request(std::unique_ptr<PreviewRequest> request);
    // Nothing asked for is wanted any more (a clear): a request waiting is
    // dropped, a build in progress is stopped, neither is handed over.
    void CancelPending();
    // A request's results are not yet all handed over.
    bool IsBusy() const { return m_handing || m_builder.IsBusy(); }
    // Frees a preview no longer shown on the worker's thread.
    void Dispose(QImage image);

    // The build itself, on the calling thread: read (or reuse) the photo,
    // filter it and put it on the ground. Never throws.
    static std::unique_ptr<PreviewResult> Build(PreviewRequest& request, PreviewCache& cache,
                                                const PreviewStops& stops = {});
    // A filter's enabled flag and stored fields, to tell whether it changed.
    static QByteArray Signature(Filter& filter);

    // Photos of requests replaced before their preview arrived, kept to fall
    // back on; older ones beyond this are forgotten.
    static constexpr std::size_t kMaxFallbacks = 16;

    // Pictures of more pixels than this (ordinary photos have fewer) are not
    // held at their own size: the preview is a copy of ShownSize, from a
    // photo read reduced when the filters keep its size, and nothing of the
    // full picture stays in the cache.
    static constexpr qint64 kPixelBudget = qint64(8192) * 8192;
    static qint64 PixelBudget();
    // Tests: returns the budget before.
    static qint64 SetPixelBudgetForTesting(qint64 pixels);
    // The size a picture of `full` size is previewed at: itself within the
    // budget, else the same aspect in a quarter of the budget's pixels.
    static QSize ShownSize(const QSize& full);

private:
    struct Fallback
    {
        QString path;
        std::uint64_t generation = 0;
    };
    // What one request gives: the fallbacks tried (the last one readable,
    // if any), then the request's own result.
    struct Built
    {
        std::vector<std::unique_ptr<PreviewResult>> results;
    };

public:
    // Its hook is called with the photo's path before each request's build
    // (tests gate a build there).
    using Builder = NewestRequestWorker<Built>;

private:
    static std::unique_ptr<Built> BuildWithFallbacks(PreviewRequest& request,
                                                     const std::vector<Fallback>& fallbacks,
                                                     PreviewCache& cache, const Builder::Stops& stops);
    void KeepFallback(const QString& path, std::uint64_t generation);
    void OnBuilt(std::unique_ptr<Built> built);

    ResultHandler m_onResult;
    std::vector<Fallback> m_fallbacks; // oldest first
    QString m_awaitedPath;             // of the request whose results are awaited
    std::uint64_t m_awaitedGeneration = 0;
    bool m_handing = false; // results of one request are being handed over
    PreviewCache m_cache;   // the builder's thread; outlives it
    Builder m_builder;      // last: stops and joins first
};
