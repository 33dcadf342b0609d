#pragma once

#include <atomic>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <unordered_map>

#include <QEvent>
#include <QObject>

#include "framework/ResultQueue.h"

class QThreadPool;

// Pieces of work a window hands to workers, any number at once, each ending in a step that
// runs back on the window's thread with what the piece made. The window never waits for a
// worker: Start and Cancel return at once, and finished pieces arrive through one posted
// event. A cancelled piece never reaches its step; a running one ends at the image library's
// next progress report and what it made is freed on its worker.
//
// Each piece runs at a lowered priority, under the image-library thread limit the window's
// thread had at Start (pictures made there are worked on later by the window's own team:
// made under a smaller limit they would crash it), with its own stop flag in an
// ImageLibraryStop scope. The workers are one fewer than the CPUs, at least one.
//
// Start, Cancel, CancelAll and the queries belong to the thread that made the batch. The
// destructor cancels everything and joins the pieces still running.
class DecodeBatch : public QObject
{
public:
    // Runs on the window's thread with what the piece made.
    using Finish = std::function<void()>;
    // Runs on a worker and returns the step that hands its result over (empty: nothing to do).
    using Work = std::function<Finish()>;
    using Ticket = std::uint64_t;

    explicit DecodeBatch(QObject* parent = nullptr);
    ~DecodeBatch() override;
    DecodeBatch(const DecodeBatch&) = delete;
    DecodeBatch& operator=(const DecodeBatch&) = delete;

    // Queues the piece (in order) and returns its ticket. `failed` runs on the window's
    // thread instead of the piece's step when the work throws.
    Ticket Start(Work work, Finish failed = {});
    // The piece's step never runs; nothing when it has finished already.
    void Cancel(Ticket ticket);
    void CancelAll();
    // Started, and neither handed over nor cancelled.
    bool Pending(Ticket ticket) const { return m_pieces.count(ticket) != 0; }
    int PendingCount() const { return static_cast<int>(m_pieces.size()); }

    // Called on the worker right before each piece. Tests only.
    using Hook = std::function<void()>;
    static Hook SetWorkerHookForTesting(Hook hook);
    // Batches made from now on have this many workers (0: as many as the CPUs give); returns
    // the number before. Tests only, so that side-by-side work runs on a machine of two CPUs.
    static int SetWorkersForTesting(int workers);

protected:
    bool event(QEvent* event) override;

private:
    struct Piece;
    struct Done;
    static void Run(const std::shared_ptr<Piece>& piece, ResultQueue<Done>& queue);

    // Pieces started and not yet returned from their worker. The pool's own
    // join is invisible to ThreadSanitizer (Qt is not built for it); this
    // count, read after the join, is what shows that the pieces are done.
    std::atomic<int> m_running{0};
    std::unique_ptr<QThreadPool> m_pool;
    ResultQueue<Done> m_queue;
    std::deque<std::unique_ptr<Done>> m_ready; // taken from the queue, steps not run yet
    // The window's thread only.
    std::unordered_map<Ticket, std::shared_ptr<Piece>> m_pieces;
    std::unordered_map<Ticket, Finish> m_failed;
    Ticket m_nextTicket = 1;
};
