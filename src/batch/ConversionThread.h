#pragma once

#include <functional>
#include <memory>
#include <vector>

#include <QString>
#include <QStringList>

#include "batch/ConvertResult.h"

class ConversionJob;
class CProgressDlg;
class QObject;

// The worker of one conversion at a time: converts the job's current photo
// or its list and reports to the progress dialog by pushing records onto its
// queue; no thread of a run ever waits for the user-interface thread. A list
// of several files is converted by several threads at once, each taking
// whole files in list order with its own copy of the job; what the dialog
// shows still moves in list order (the count is the files finished before
// the first one still in progress, the status line names that one). Writes
// of one output path happen in list order: the later entry's file wins.
//
// Start, Stop and the results belong to the user-interface thread. The
// dialog and the receiver given to Start must outlive this object.
class ConversionThread
{
public:
    ConversionThread();
    // Stops any run and joins its threads; they end at once, since a stop
    // abandons their files.
    ~ConversionThread();

    ConversionThread(const ConversionThread&) = delete;
    ConversionThread& operator=(const ConversionThread&) = delete;

    // Starts a run of `job`. When it has ended by itself, its threads are
    // joined, the results below are set and `onFinished` runs, all through
    // an event of `receiver`'s (user-interface) thread.
    void Start(std::unique_ptr<ConversionJob> job, CProgressDlg* dialog, QObject* receiver,
               std::function<void()> onFinished);
    // True from Start until the run has ended by itself or was stopped.
    bool IsRunning() const { return m_run != nullptr; }
    // Returns at once: no further file is begun, the files in progress are
    // abandoned unwritten through the image library's stop, and the dialog
    // shows that the run is stopping until its threads have ended (then it
    // closes). The threads are joined later, when they report their end.
    void Stop();
    // True while a thread of this object, stopped or not, has not been
    // joined.
    bool HasThreads() const { return m_run != nullptr || !m_stopped.empty(); }
    // Waits for and joins every thread (for destruction and tests; the
    // stopped ones end within moments).
    void Join();

    // Of the last run that ended by itself, set before onFinished runs: the
    // number of files and the ones that could not be converted, in list
    // order, each as "path: reason". A stopped run reports nothing.
    int m_nTotal = 0;
    QStringList m_failed;
    bool m_bStopped = false;
    // The threads that converted the last run's files.
    int m_nWorkers = 0;

    // The threads a list of `files` files gets: one per hardware thread, no
    // more than the free memory (the system's and what the process keeps
    // freed) holds at `perFileBytes` each, no more than
    // there are files, at least one.
    static int WorkerCount(int files, int hardwareThreads, long long availableBytes, long long perFileBytes);

    // Test seams, set while no conversion runs. A count above 0 replaces the
    // machine's (still no more than there are files); the hook runs on the
    // thread that converts list entry `index`, just before it does, inside
    // the run's image-library stop scope.
    static void SetWorkerCountForTesting(int count);
    using FileHook = std::function<void(int index)>;
    static FileHook SetFileHookForTesting(FileHook hook);

private:
    struct Run;

    void Reap(Run* run);

    std::unique_ptr<Run> m_run;                  // the current run
    std::vector<std::unique_ptr<Run>> m_stopped; // stopped runs whose threads may still end
    std::function<void()> m_onFinished;
    // Lets a posted end find this object only while it exists (both on the
    // user-interface thread).
    std::shared_ptr<ConversionThread*> m_alive;
};
