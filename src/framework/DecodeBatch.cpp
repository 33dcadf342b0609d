/*
 * Pieces go from the window's thread to a private thread pool and come back as steps run on the
 * window's thread. Start gives each piece a ticket, records it in m_pieces (and its failure step
 * in m_failed) and queues a pool task that calls Run. Run does the work and pushes a Done onto
 * m_queue unless the piece was stopped. event() drains m_queue on kPiecesDone and runs the steps
 * within a time budget. A ticket still in m_pieces is what lets a result be handed over, so Cancel
 * needs only to erase it and raise the piece's flag.
 */
#include "framework/DecodeBatch.h"

#include <algorithm>
#include <chrono>
#include <exception>
#include <utility>

#include <QCoreApplication>
#include <QThreadPool>

#include "framework/ImageLibraryLimits.h"
#include "framework/ImageLibraryStop.h"
#include "framework/PoolTask.h"
#include "framework/ThreadPriority.h"
#include "framework/WorkerHook.h"

namespace {

// Registered once for the process; the same type drains the queue and reposts the rest of a turn.
const QEvent::Type kPiecesDone = static_cast<QEvent::Type>(QEvent::registerEventType());
// How long the steps of one turn of the event loop may take together.
constexpr std::chrono::milliseconds kStepTime(8);

WorkerHook<DecodeBatch::Hook> g_workerHook;
std::atomic<int> g_workersForTesting{0};

} // namespace

struct DecodeBatch::Piece
{
    Ticket ticket = 0;
    Work work;
    std::atomic<bool> stop{false}; // raised by Cancel on the window's thread
    int threadLimit = 1;           // the window thread's at Start
};

struct DecodeBatch::Done
{
    Ticket ticket = 0;
    bool threw = false;
    Finish finish;
};

DecodeBatch::DecodeBatch(QObject* parent)
    : QObject(parent), m_pool(std::make_unique<QThreadPool>()), m_queue(this, kPiecesDone)
{
    // Read only here, so a later SetWorkersForTesting affects only batches made after it.
    const int workers = g_workersForTesting;
    // With 8 CPUs this gives 7 workers; with 1 CPU, max(1, 0) still gives 1.
    m_pool->setMaxThreadCount(workers > 0 ? workers : std::max(1, ImageLibraryLimits::HardwareThreads() - 1));
}

DecodeBatch::~DecodeBatch()
{
    // Stop flags go up first, so queued pieces return at the top of Run and the join below is
    // short.
    CancelAll();
    m_pool->waitForDone();
    // The acquire load pairs with each task's release decrement; the loop ends once every task
    // body has returned.
    while (m_running.load(std::memory_order_acquire) != 0) {
    }
    // Results pushed but never handed over are dropped with the batch, their steps unrun.
    m_queue.Clear();
    m_ready.clear();
}

DecodeBatch::Hook DecodeBatch::SetWorkerHookForTesting(Hook hook)
{
    return g_workerHook.Exchange(std::move(hook));
}

int DecodeBatch::SetWorkersForTesting(int workers)
{
    return g_workersForTesting.exchange(std::max(0, workers));
}

DecodeBatch::Ticket DecodeBatch::Start(Work work, Finish failed)
{
    auto piece = std::make_shared<Piece>();
    // Tickets start at 1 and only grow, so a ticket is never reused within one batch.
    piece->ticket = m_nextTicket++;
    piece->work = std::move(work);
    piece->threadLimit = ImageLibraryLimits::ThreadLimit();
    m_pieces.emplace(piece->ticket, piece);
    if (failed)
        m_failed.emplace(piece->ticket, std::move(failed));
    // Counted before the task is queued, so the destructor's wait cannot miss a task that has not
    // begun.
    m_running.fetch_add(1, std::memory_order_relaxed);
    m_pool->start(new PoolTask([piece, queue = &m_queue, running = &m_running] {
        Run(piece, *queue);
        running->fetch_sub(1, std::memory_order_release);
    }));
    return piece->ticket;
}

void DecodeBatch::Run(const std::shared_ptr<Piece>& piece, ResultQueue<Done>& queue)
{
    // Cancelled before its worker reached it: no work, no result.
    if (piece->stop)
        return;
    LowerThreadPriority();
    // The pool thread may run other pieces later, so each piece sets the limit afresh.
    ImageLibraryLimits::SetThreadLimit(piece->threadLimit);
    auto done = std::make_unique<Done>();
    done->ticket = piece->ticket;
    {
        const ImageLibraryStop::Scope stopScope(piece->stop);
        try {
            if (const Hook hook = g_workerHook.Get())
                hook();
            done->finish = piece->work();
        } catch (const std::exception&) {
            done->finish = nullptr;
            done->threw = true;
        }
    }
    // What a cancelled piece made goes here, on the thread that made it.
    piece->work = nullptr;
    // A Cancel during the work drops the result here; one after this check is caught in event() by
    // the m_pieces lookup.
    if (piece->stop)
        return;
    queue.Push(std::move(done));
}

void DecodeBatch::Cancel(Ticket ticket)
{
    const auto it = m_pieces.find(ticket);
    if (it == m_pieces.end())
        return;
    // The worker holds its own shared_ptr, so the flag still reaches it after the erase.
    it->second->stop = true;
    m_pieces.erase(it);
    m_failed.erase(ticket);
}

void DecodeBatch::CancelAll()
{
    for (auto& [ticket, piece] : m_pieces)
        piece->stop = true;
    m_pieces.clear();
    m_failed.clear();
}

bool DecodeBatch::event(QEvent* event)
{
    if (event->type() != kPiecesDone)
        return QObject::event(event);
    for (std::unique_ptr<Done>& done : m_queue.TakeAll())
        m_ready.push_back(std::move(done));
    // Many pieces may end at once (a collage's photos): their steps are spread over turns of
    // the event loop, so that input and painting come in between.
    const auto start = std::chrono::steady_clock::now();
    while (!m_ready.empty()) {
        if (std::chrono::steady_clock::now() - start > kStepTime) {
            QCoreApplication::postEvent(this, new QEvent(kPiecesDone));
            break;
        }
        // Taken out of m_ready before its step runs, since the step may start or cancel pieces and
        // so touch the batch.
        const std::unique_ptr<Done> done = std::move(m_ready.front());
        m_ready.pop_front();
        // Cancelled after its worker looked for the last time.
        if (m_pieces.erase(done->ticket) == 0)
            continue;
        Finish step = std::move(done->finish);
        // A throw with no failure step leaves step empty, so nothing runs but the piece still
        // counts as done.
        if (done->threw) {
            const auto failed = m_failed.find(done->ticket);
            if (failed != m_failed.end()) {
                step = std::move(failed->second);
                m_failed.erase(failed);
            }
        } else {
            m_failed.erase(done->ticket);
        }
        // A step may start or cancel pieces.
        if (step)
            step();
    }
    return true;
}
