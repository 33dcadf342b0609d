#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>

#include <QObject>
#include <QSize>
#include <QString>

#include <Magick++.h>

#include "framework/ResultQueue.h"

class QThreadPool;

// Decodes the copy of an overlay picture that the preview shows, off the
// user-interface thread: the picture reduced to no less than the size asked
// for (LoadImageReduced), waiting for room in the decode budget on its own
// thread. One copy is wanted at a time: a newer request or Cancel raises the
// stop flag of the decode in progress, and what it gives is dropped.
// Requests, Cancel and the handler: user-interface thread only. Destruction
// stops the decode and waits for its thread.
class PhotoCopyLoader : public QObject
{
public:
    struct Copy
    {
        std::uint64_t ticket = 0;
        std::uint64_t generation = 0; // of the request, to drop a stopped one
        bool ok = false;
        Magick::Image image; // upright, at least the asked size or the picture's own
    };
    using Handler = std::function<void(Copy& copy)>;

    explicit PhotoCopyLoader(Handler handler);
    ~PhotoCopyLoader() override;

    // Decodes `path` for the handler, which receives `ticket` with it.
    void Request(const QString& path, const QSize& minSize, std::uint64_t ticket);
    void Cancel();
    // A requested copy has not arrived yet.
    bool IsBusy() const { return m_job != nullptr; }
    // No decoding thread runs, stopped ones included.
    bool Idle() const;

    // Tests: runs on the decoding thread before each decode, inside its stop
    // scope, with the path (a test holds a decode there).
    using DecodeHook = std::function<void(const QString& path)>;
    static DecodeHook SetDecodeHookForTesting(DecodeHook hook);

protected:
    bool event(QEvent* event) override;

private:
    struct Job
    {
        std::atomic<bool> stop{false};
    };

    Handler m_handler;
    std::shared_ptr<Job> m_job; // the decode whose copy is wanted; null when none
    std::uint64_t m_generation = 0;
    ResultQueue<Copy> m_results;
    std::unique_ptr<QThreadPool> m_pool; // last: goes first, waiting for its threads
};
