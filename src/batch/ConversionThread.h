#pragma once

#include <atomic>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>

#include <QPointer>
#include <QString>
#include <QStringList>

#include "batch/ConvertResult.h"
#include "framework/CancellableSend.h"

class ConversionJob;
class CProgressDlg;
class QObject;

// The worker of one conversion at a time: converts the job's current photo
// or its list and advances the progress dialog through synchronous
// hand-overs to the user-interface thread. A list of several files is
// converted by several threads at once, each taking whole files in list
// order with its own copy of the job; what the dialog shows still moves in
// list order (the count is the files finished before the first one still in
// progress, the status line names that one). Start, Stop, Join and the
// results belong to the user-interface thread.
class ConversionThread
{
public:
    ConversionThread();
    // Stops and waits, so that the worker never outlives its dialog.
    ~ConversionThread();

    ConversionThread(const ConversionThread&) = delete;
    ConversionThread& operator=(const ConversionThread&) = delete;

    // Starts the worker on `job`. When it has ended by itself, after its last
    // hand-over to the dialog has returned, `onFinished` is queued to
    // `receiver`'s thread (dropped if the receiver is gone by then).
    void Start(std::unique_ptr<ConversionJob> job, CProgressDlg* dialog, QObject* receiver,
               std::function<void()> onFinished);
    // True from Start until Join.
    bool IsRunning() const { return m_thread.joinable(); }
    // Lets every file in progress finish, starts no further file, ends any
    // wait for the dialog and joins. The dialog's window is closed.
    void Stop();
    void Join();

    // Of the last run, valid after Join: the number of files and the ones
    // that could not be converted, in list order, each as "path: reason". A
    // stopped run reports nothing.
    int m_nTotal = 0;
    QStringList m_failed;
    bool m_bStopped = false;
    // The threads that converted the last run's files.
    int m_nWorkers = 0;

    // The threads a list of `files` files gets: one per hardware thread, no
    // more than the free memory holds at `perFileBytes` each, no more than
    // there are files, at least one.
    static int WorkerCount(int files, int hardwareThreads, long long availableBytes, long long perFileBytes);

    // Test seams, set while no conversion runs. A count above 0 replaces the
    // machine's (still no more than there are files); the hook runs on the
    // thread that converts list entry `index`, just before it does.
    static void SetWorkerCountForTesting(int count);
    static void SetFileHookForTesting(std::function<void(int index)> hook);

private:
    void Run(ConversionJob& job, CProgressDlg* dialog);
    void RunList(ConversionJob& job, CProgressDlg* dialog, int workers, QStringList& failed);
    void Update(CProgressDlg* dialog, bool restart);
    int ChooseWorkers(const ConversionJob& job) const;

    std::thread m_thread;
    std::atomic<bool> m_stop{false};
    CancellableSend m_send;
    QPointer<CProgressDlg> m_dialog;
    // Wakes the worker's waits for its file threads when a stop comes.
    std::mutex m_mutex;
    std::condition_variable m_changed;
};
