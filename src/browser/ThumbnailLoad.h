#pragma once

#include <atomic>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>

#include <QPointer>
#include <QString>
#include <QStringList>

#include "common/ThumbnailItem.h"
#include "common/ThumbnailList.h"

class QObject;
class QThreadPool;

// One load of one folder into a thumbnail view: its own image list, its queue
// of finished rows and its stop flag. The view keeps the current load; the
// loader threads keep a reference each, so a load whose folder was left lives
// on until its last thread ends, its rows never shown. The queue protocol is
// the usual one: a worker appends under the lock and posts the ready event to
// the receiver only when the queue was empty.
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
    // Called on a decoding thread before each file (tests hold a decode with it).
    using DecodeHook = std::function<void(const QString& path)>;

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
    std::deque<RecordPtr> TakeAll();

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

    QPointer<QObject> m_receiver; // read on worker threads only to post to it
    const QString m_strFolder;    // this load's own copy of the folder path
    const Scanner m_scanner;
    QThreadPool* const m_decoders; // the view's pool; outlives every load
    const int m_nDecodeThreads;

    ThumbnailList m_list;
    std::atomic<bool> m_bStop{false};
    std::mutex m_lock; // guards m_queue
    std::deque<RecordPtr> m_queue;

    QStringList m_files;        // written by the scan before any decoder starts
    std::atomic<int> m_next{0}; // next file to decode
};
