#pragma once

#include <atomic>
#include <deque>
#include <functional>
#include <memory>

#include <QString>
#include <QStringList>

#include "common/ThumbnailItem.h"
#include "common/ThumbnailList.h"
#include "framework/ResultQueue.h"

class QObject;
class QThreadPool;

// One load of one folder into a thumbnail view: its own image list, its queue
// of finished rows and its stop flag. The view keeps the current load; the
// loader threads keep a reference each, so a load whose folder was left lives
// on until its last thread ends, its rows never shown. Its stop flag also
// ends a decode in progress at the image library's next progress report; the
// result of such a decode is dropped. The receiver outlives every thread of
// every load it is given to (the view waits for them when it goes).
class ThumbnailLoad
{
public:
    // A row handed to the window: the row fields plus the file it stands for.
    struct Record : ThumbnailItem
    {
        enum class State
        {
            Pending, // "Loading...": the placeholder of a file not built yet
            Loaded,
            Failed // the file cannot be read
        };
        QString strPath; // the file's full path, from the placeholder on
        State state = State::Pending;
    };
    using RecordPtr = std::unique_ptr<Record>;

    // Returns the pictures of a folder in row order; reads `stop` between entries.
    using Scanner = std::function<QStringList(const QString& folder, const std::atomic<bool>* stop)>;
    // Called on a decoding thread before (`done` false) and after each file's
    // decode, inside its stop scope (tests hold a decode with it and see the
    // stop flag raised).
    using DecodeHook = std::function<void(const QString& path, bool done)>;

    static constexpr int kCell = 64;

    ThumbnailLoad(QObject* receiver, QString folder, Scanner scanner, QThreadPool* decoders,
                  int decodeThreads);
    ~ThumbnailLoad();
    ThumbnailLoad(const ThumbnailLoad&) = delete;
    ThumbnailLoad& operator=(const ThumbnailLoad&) = delete;

    // User-interface thread: asks every thread of this load to end before its
    // next file and drops what is queued. Never waits.
    void Stop();
    bool Stopped() const { return m_bStop.load(); }

    // User-interface thread: every queued record, front first.
    std::deque<RecordPtr> TakeAll() { return m_queue.TakeAll(); }

    // No thread of this load runs or waits to run (tests: "nothing more arrives").
    bool Idle() const { return m_nRunning.load() == 0; }

    // `work` as a pool task of this load: the load counts as busy from here
    // until the task has run or the pool has dropped it.
    static std::function<void()> Task(const std::shared_ptr<ThumbnailLoad>& self, std::function<void()> work);

    const QString& Folder() const { return m_strFolder; }
    ThumbnailList& List() { return m_list; }
    const ThumbnailList& List() const { return m_list; }

    // Loader thread: the scan, then the placeholders, then the decoding
    // handed to the pool. `self` is this load.
    static void Run(const std::shared_ptr<ThumbnailLoad>& self);

    static void SetDecodeHook(DecodeHook hook);

private:
    void Fill(const std::shared_ptr<ThumbnailLoad>& self, const QStringList& files);
    void Decode();
    void Push(RecordPtr record);

    const QString m_strFolder; // this load's own copy of the folder path
    const Scanner m_scanner;
    QThreadPool* const m_decoders; // the view's pool; outlives every load
    const int m_nDecodeThreads;

    ThumbnailList m_list;
    std::atomic<bool> m_bStop{false};
    ResultQueue<Record> m_queue;
    std::atomic<int> m_nRunning{0}; // tasks started and not yet gone

    QStringList m_files;        // written by the scan before any decoder starts
    std::atomic<int> m_next{0}; // next file to decode
};
