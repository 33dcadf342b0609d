#include "batch/ConversionThread.h"

#include <algorithm>
#include <cerrno>
#include <vector>

#include <sys/resource.h>

#include <QFile>
#include <QFileInfo>
#include <QMetaObject>
#include <QObject>
#include <QSize>

#include "batch/CProgressDlg.h"
#include "batch/ConversionJob.h"
#include "batch/ConvertFile.h"
#include "common/ImageHelpers.h"
#include "common/StringHelpers.h"
#include "framework/ImageLibraryLimits.h"

namespace {

int g_forcedWorkers = 0;
std::function<void(int)> g_fileHook;

// What the kernel can still give without swapping; 0 when unknown.
long long AvailableMemory()
{
    QFile meminfo(QStringLiteral("/proc/meminfo"));
    if (!meminfo.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray& line : meminfo.readAll().split('\n')) {
        if (line.startsWith("MemAvailable:"))
            return line.mid(13).trimmed().split(' ').first().toLongLong() * 1024;
    }
    return 0;
}

// The memory one file of the run needs at its peak, judged from the first
// listed picture that has a readable header: the decoded picture, the
// chain's result beside it and the encoder's buffers, at the library's 8
// bytes a pixel. Pictures that cannot be judged count as 24 megapixels.
long long PerFilePeak(const ConversionJob& job)
{
    constexpr long long kBytesPerPixel = 8;
    constexpr long long kCopies = 3;
    constexpr long long kOverhead = 64LL << 20;
    constexpr qint64 kMaxProbe = 256LL << 20;
    long long pixels = 24'000'000;
    for (const QString& path : job.m_paths) {
        const QFileInfo info(path);
        if (!info.isFile() || info.size() <= 0 || info.size() > kMaxProbe)
            continue;
        const QSize size = PictureFileSize(path);
        if (!size.isEmpty()) {
            pixels = (long long)size.width() * size.height();
            break;
        }
    }
    return pixels * kBytesPerPixel * kCopies + kOverhead;
}

// One list entry through ConvertFile; an empty entry is nothing that failed.
ConvertResult ConvertOne(const ConversionJob& job, const QString& path)
{
    if (path.isEmpty())
        return ConvertResult::Converted();
    return ConvertFile(WideToAnsi(job.m_strExt), job, WideToAnsi(path), WideToAnsi(job.m_strOutputFolder),
                       job.m_nQuality);
}

// A conversion is background work: its threads yield to the user-interface
// thread, which otherwise waits behind eight busy file threads for tens of
// milliseconds at a time on a loaded machine. On Linux the nice value is per
// thread and inherited: the file threads and the library's threads that this
// thread starts run lowered too.
void LowerConversionPriority()
{
    errno = 0;
    const int nice = getpriority(PRIO_PROCESS, 0);
    if (errno == 0)
        setpriority(PRIO_PROCESS, 0, std::min(nice + 5, 19));
}

QString FailureLine(const QString& path, const ConvertResult& result)
{
    return path + QStringLiteral(": ") + QString::fromStdString(result.reason);
}

} // namespace

ConversionThread::ConversionThread() = default;

ConversionThread::~ConversionThread()
{
    Stop();
}

void ConversionThread::SetWorkerCountForTesting(int count)
{
    g_forcedWorkers = std::max(0, count);
}

void ConversionThread::SetFileHookForTesting(std::function<void(int index)> hook)
{
    g_fileHook = std::move(hook);
}

int ConversionThread::WorkerCount(int files, int hardwareThreads, long long availableBytes,
                                  long long perFileBytes)
{
    int workers = std::max(1, hardwareThreads);
    if (availableBytes > 0 && perFileBytes > 0)
        workers = int(std::min<long long>(workers, availableBytes / perFileBytes));
    return std::clamp(workers, 1, std::max(1, files));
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
    m_nWorkers = 0;
    m_dialog = dialog;
    QPointer<QObject> target(receiver);
    m_thread = std::thread([this, job = std::move(job), dialog, target, onFinished = std::move(onFinished)] {
        LowerConversionPriority();
        Run(*job, dialog);
        if (!m_stop && target)
            QMetaObject::invokeMethod(target.data(), onFinished, Qt::QueuedConnection);
    });
}

void ConversionThread::Stop()
{
    if (!m_thread.joinable())
        return;
    {
        const std::lock_guard<std::mutex> lock(m_mutex);
        m_stop = true;
    }
    m_changed.notify_all();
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

int ConversionThread::ChooseWorkers(const ConversionJob& job) const
{
    const int files = int(job.m_paths.size());
    if (g_forcedWorkers > 0)
        return std::clamp(g_forcedWorkers, 1, std::max(1, files));
    const int hardware = ImageLibraryLimits::HardwareThreads();
    if (files <= 1 || hardware <= 1)
        return 1;
    return WorkerCount(files, hardware, AvailableMemory(), PerFilePeak(job));
}

void ConversionThread::Run(ConversionJob& job, CProgressDlg* dialog)
{
    // The counters live in the dialog, written here only while the
    // user-interface thread is not in one of its handlers.
    QStringList failed;
    int total = 0;
    if (job.m_bCurrentOnly) {
        total = 1;
        m_nWorkers = 1;
        dialog->m_strStatus = QStringLiteral("Converting ") + job.m_strCurrent;
        dialog->m_nTotal = 1;
        dialog->m_nDone = 0;
        Update(dialog, true);
        if (!m_stop) {
            if (g_fileHook)
                g_fileHook(0);
            const ConvertResult result = ConvertOne(job, job.m_strCurrent);
            if (!result)
                failed << FailureLine(job.m_strCurrent, result);
        }
        dialog->m_nDone = 1;
        Update(dialog, false);
    } else {
        total = static_cast<int>(job.m_paths.size());
        dialog->m_nTotal = total;
        dialog->m_nDone = 0;
        Update(dialog, true);
        const int workers = ChooseWorkers(job);
        m_nWorkers = workers;
        RunList(job, dialog, workers, failed);
    }
    m_send.Send(dialog, [dialog] { dialog->OnProgressDone(0, 0); });
    // Read by the user-interface thread only after the join.
    m_nTotal = total;
    m_failed = failed;
}

void ConversionThread::RunList(ConversionJob& job, CProgressDlg* dialog, int workers, QStringList& failed)
{
    const QStringList& paths = job.m_paths;
    const int count = int(paths.size());
    if (workers <= 1) {
        // One file at a time on this thread, with the library's own threads.
        for (int i = 0; i < count && !m_stop; ++i) {
            dialog->m_strStatus = QStringLiteral("Converting ") + paths[i];
            Update(dialog, false);
            if (g_fileHook)
                g_fileHook(i);
            const ConvertResult result = ConvertOne(job, paths[i]);
            if (!result)
                failed << FailureLine(paths[i], result);
            ++dialog->m_nDone;
            Update(dialog, false);
        }
        return;
    }

    // Each file thread takes the next list entry, in order, until the list
    // is done or a stop comes; the files it has taken it always finishes.
    // The library gets the machine's threads shared out among them.
    std::vector<std::unique_ptr<ConversionJob>> copies;
    for (int w = 0; w < workers; ++w)
        copies.push_back(job.Clone());
    const int libraryThreads = std::max(1, ImageLibraryLimits::HardwareThreads() / workers);
    int next = 0;
    std::vector<char> started(size_t(count), 0);
    std::vector<char> finished(size_t(count), 0);
    std::vector<ConvertResult> results(static_cast<size_t>(count));
    std::vector<std::thread> pool;
    for (int w = 0; w < workers; ++w) {
        pool.emplace_back([&, w] {
            ImageLibraryLimits::SetThreadLimit(libraryThreads);
            for (;;) {
                int index = 0;
                {
                    const std::lock_guard<std::mutex> lock(m_mutex);
                    if (m_stop || next >= count)
                        return;
                    index = next++;
                    started[size_t(index)] = 1;
                }
                m_changed.notify_all();
                if (g_fileHook)
                    g_fileHook(index);
                ConvertResult result = ConvertOne(*copies[size_t(w)], paths[index]);
                {
                    const std::lock_guard<std::mutex> lock(m_mutex);
                    results[size_t(index)] = std::move(result);
                    finished[size_t(index)] = 1;
                }
                m_changed.notify_all();
            }
        });
    }

    // The dialog follows the list: the first file not yet finished is the
    // one shown, and the count moves only past files finished in order.
    for (int i = 0; i < count; ++i) {
        {
            std::unique_lock<std::mutex> lock(m_mutex);
            m_changed.wait(lock, [&] { return m_stop || started[size_t(i)]; });
            if (m_stop)
                break;
        }
        dialog->m_strStatus = QStringLiteral("Converting ") + paths[i];
        Update(dialog, false);
        {
            std::unique_lock<std::mutex> lock(m_mutex);
            m_changed.wait(lock, [&] { return m_stop || finished[size_t(i)]; });
            if (m_stop)
                break;
        }
        if (!results[size_t(i)])
            failed << FailureLine(paths[i], results[size_t(i)]);
        ++dialog->m_nDone;
        Update(dialog, false);
    }
    for (std::thread& thread : pool)
        thread.join();
}
