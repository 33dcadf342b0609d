#pragma once

#include <atomic>
#include <functional>
#include <memory>
#include <thread>

#include <QPointer>
#include <QString>
#include <QStringList>

#include "framework/CancellableSend.h"

class ConversionJob;
class CProgressDlg;
class QObject;

// The worker of one conversion at a time: converts the job's current photo
// or its list, one file after another, and advances the progress dialog
// through synchronous hand-overs to the user-interface thread. Start, Stop,
// Join and the results belong to the user-interface thread.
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
    // Lets the file in progress finish, converts no further file, ends any
    // wait for the dialog and joins. The dialog's window is closed.
    void Stop();
    void Join();

    // Of the last run, valid after Join: the number of files and the ones
    // that could not be converted, in order. A stopped run reports nothing.
    int m_nTotal = 0;
    QStringList m_failed;
    bool m_bStopped = false;

private:
    void Run(ConversionJob& job, CProgressDlg* dialog);
    void Update(CProgressDlg* dialog, bool restart);

    std::thread m_thread;
    std::atomic<bool> m_stop{false};
    CancellableSend m_send;
    QPointer<CProgressDlg> m_dialog;
};
