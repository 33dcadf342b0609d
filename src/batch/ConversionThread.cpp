#include "batch/ConversionThread.h"

#include <QMetaObject>
#include <QObject>

#include "batch/CProgressDlg.h"
#include "batch/ConversionJob.h"
#include "batch/ConvertFile.h"
#include "common/StringHelpers.h"

ConversionThread::ConversionThread() = default;

ConversionThread::~ConversionThread()
{
    Stop();
}

void ConversionThread::Start(std::unique_ptr<ConversionJob> job, CProgressDlg* dialog, QObject* receiver,
                             std::function<void()> onFinished)
{
    Join();
    m_stop = false;
    m_send.Reset();
    m_nTotal = 0;
    m_failed.clear();
    m_bStopped = false;
    m_dialog = dialog;
    QPointer<QObject> target(receiver);
    m_thread = std::thread([this, job = std::move(job), dialog, target, onFinished = std::move(onFinished)] {
        Run(*job, dialog);
        if (!m_stop && target)
            QMetaObject::invokeMethod(target.data(), onFinished, Qt::QueuedConnection);
    });
}

void ConversionThread::Stop()
{
    if (!m_thread.joinable())
        return;
    m_stop = true;
    m_send.Cancel();
    m_thread.join();
    m_bStopped = true;
    m_failed.clear();
    if (m_dialog && m_dialog->IsWindow())
        m_dialog->OnProgressDone(0, 0);
}

void ConversionThread::Join()
{
    if (m_thread.joinable())
        m_thread.join();
}

void ConversionThread::Update(CProgressDlg* dialog, bool restart)
{
    m_send.Send(dialog, [dialog, restart] { dialog->OnProgressUpdate(restart ? 1 : 0, 0); });
}

void ConversionThread::Run(ConversionJob& job, CProgressDlg* dialog)
{
    // The counters live in the dialog, written here only while the
    // user-interface thread is not in one of its handlers.
    QStringList failed;
    int total = 0;
    const auto convert = [&](const QString& path) {
        if (path.isEmpty())
            return; // no photo, nothing that failed
        if (!ConvertFile(WideToAnsi(job.m_strExt), job, WideToAnsi(path), WideToAnsi(job.m_strOutputFolder),
                         job.m_nQuality))
            failed << path;
    };

    if (job.m_bCurrentOnly) {
        total = 1;
        dialog->m_strStatus = QStringLiteral("Converting ") + job.m_strCurrent;
        dialog->m_nTotal = 1;
        dialog->m_nDone = 0;
        Update(dialog, true);
        if (!m_stop)
            convert(job.m_strCurrent);
        dialog->m_nDone = 1;
        Update(dialog, false);
    } else {
        total = static_cast<int>(job.m_paths.size());
        dialog->m_nTotal = total;
        dialog->m_nDone = 0;
        Update(dialog, true);
        for (const QString& path : job.m_paths) {
            if (m_stop)
                break;
            dialog->m_strStatus = QStringLiteral("Converting ") + path;
            Update(dialog, false);
            convert(path);
            ++dialog->m_nDone;
            Update(dialog, false);
        }
    }
    m_send.Send(dialog, [dialog] { dialog->OnProgressDone(0, 0); });
    // Read by the user-interface thread only after the join.
    m_nTotal = total;
    m_failed = failed;
}
