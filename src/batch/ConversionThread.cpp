#include "batch/ConversionThread.h"

#include <algorithm>
#include <atomic>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include <QFileInfo>
#include <QMetaObject>
#include <QObject>
#include <QSize>

#include "batch/CProgressDlg.h"
#include "batch/ConversionJob.h"
#include "batch/ConvertFile.h"
#include "common/DecodeBudget.h"
#include "common/ImageHelpers.h"
#include "common/StringHelpers.h"
#include "framework/ImageLibraryLimits.h"
#include "framework/ImageLibraryStop.h"
#include "framework/PixelMemory.h"
#include "framework/ThreadPriority.h"
#include "framework/WorkerHook.h"

namespace {

int g_forcedWorkers = 0;
WorkerHook<ConversionThread::FileHook> g_fileHook;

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
ConvertResult ConvertOne(const ConversionJob& job, const QString& path, const WriteGate& gate = {})
{
    if (path.isEmpty())
        return ConvertResult::Converted();
    return ConvertFile(WideToAnsi(job.m_strExt), job, WideToAnsi(path), WideToAnsi(job.m_strOutputFolder),
                       job.m_nQuality, gate);
}

std::string OutputOf(const ConversionJob& job, const QString& path)
{
    return OutputPath(WideToAnsi(job.m_strExt), WideToAnsi(path), WideToAnsi(job.m_strOutputFolder));
}

QString FailureLine(const QString& path, const ConvertResult& result)
{
    return path + QStringLiteral(": ") + QString::fromStdString(result.reason);
}

} // namespace

// One run: its copy of the job, its stop flag and its threads, and the
// in-order progress and the results under `mutex`. Owned by the
// ConversionThread on the user-interface thread; destroyed only after its
// main thread (which joins the others) has been joined.
struct ConversionThread::Run
{
    using Record = CProgressDlg::Record;

    std::unique_ptr<ConversionJob> job;
    CProgressDlg* dialog = nullptr;
    int serial = 0;
    std::atomic<bool> stop{false};
    std::thread thread;

    std::mutex mutex;
    int total = 0;
    int next = 0;   // the next entry to take
    int cursor = 0; // the first entry not yet finished
    int shownDone = 0;
    bool announced = false; // the cursor's status line has been pushed
    std::vector<char> started;
    std::vector<char> finished;
    std::vector<ConvertResult> results;

    // Written by the main thread before the workers start, then read only.
    int workers = 1;
    std::vector<std::string> sharedOutputs; // per entry: its output when another entry has it too
    // The newest entry that has written each shared output.
    std::mutex writeMutex;
    std::map<std::string, int> newestWritten;

    // Read by the user-interface thread after the join.
    QStringList failed;

    void Push(Record::Kind kind, int done, const QString* status = nullptr)
    {
        auto record = std::make_unique<Record>();
        record->run = serial;
        record->kind = kind;
        record->total = total;
        record->done = done;
        if (status) {
            record->hasStatus = true;
            record->status = *status;
        }
        dialog->Records().Push(std::move(record));
    }
    void PushStatus(int index)
    {
        const QString status = QStringLiteral("Converting ") + job->m_paths[index];
        Push(Record::Step, shownDone, &status);
    }
    // Under `mutex`: what the dialog shows follows the list.
    void Taken(int index)
    {
        started[size_t(index)] = 1;
        if (index == cursor && !announced) {
            PushStatus(index);
            announced = true;
        }
    }
    void Finished(int index, ConvertResult result)
    {
        results[size_t(index)] = std::move(result);
        finished[size_t(index)] = 1;
        while (cursor < total && finished[size_t(cursor)]) {
            if (!announced)
                PushStatus(cursor);
            Push(Record::Step, ++shownDone);
            ++cursor;
            announced = false;
            if (cursor < total && started[size_t(cursor)]) {
                PushStatus(cursor);
                announced = true;
            }
        }
    }
    // Only an output that two entries share is ordered: the file of the
    // later entry wins, whichever finishes first.
    WriteGate GateFor(int index)
    {
        if (sharedOutputs.empty() || sharedOutputs[size_t(index)].empty())
            return {};
        return [this, index](const std::function<bool()>& write) {
            const std::string& output = sharedOutputs[size_t(index)];
            const std::lock_guard<std::mutex> lock(writeMutex);
            const auto newest = newestWritten.find(output);
            if (newest != newestWritten.end() && newest->second > index)
                return true; // a later entry's file is there already
            if (!write())
                return false;
            newestWritten[output] = index;
            return true;
        };
    }
    // One file thread: takes whole entries in list order until the list is
    // done or the run is stopped.
    void Work(const ConversionJob& copy, int libraryThreads)
    {
        ImageLibraryLimits::SetThreadLimit(libraryThreads);
        const ImageLibraryStop::Scope scope(stop);
        for (;;) {
            int index = 0;
            {
                const std::lock_guard<std::mutex> lock(mutex);
                if (stop || next >= total)
                    return;
                index = next++;
                Taken(index);
            }
            if (const FileHook hook = g_fileHook.Get())
                hook(index);
            ConvertResult result = ConvertOne(copy, job->m_paths[index], GateFor(index));
            const std::lock_guard<std::mutex> lock(mutex);
            Finished(index, std::move(result));
        }
    }
    void ShareOutputs()
    {
        std::map<std::string, int> uses;
        std::vector<std::string> outputs;
        for (const QString& path : std::as_const(job->m_paths)) {
            outputs.push_back(path.isEmpty() ? std::string() : OutputOf(*job, path));
            if (!outputs.back().empty())
                ++uses[outputs.back()];
        }
        bool any = false;
        for (std::string& output : outputs) {
            if (!output.empty() && uses[output] < 2)
                output.clear();
            any = any || !output.empty();
        }
        if (any)
            sharedOutputs = std::move(outputs);
    }
    // The run's first thread: chooses the workers, is one of them, joins
    // the others and pushes the done record.
    void Main();
};

namespace {

int ChooseWorkers(const ConversionJob& job)
{
    const int files = int(job.m_paths.size());
    if (g_forcedWorkers > 0)
        return std::clamp(g_forcedWorkers, 1, std::max(1, files));
    const int hardware = ImageLibraryLimits::HardwareThreads();
    if (files <= 1 || hardware <= 1)
        return 1;
    // What the kernel would still give and what this process holds freed for
    // reuse (a run just ended keeps its pictures' memory until given back).
    const long long available = DecodeBudget::AvailableMemory() + PixelMemory::KeptBytes();
    return ConversionThread::WorkerCount(files, hardware, available, PerFilePeak(job));
}

} // namespace

void ConversionThread::Run::Main()
{
    // The user-interface thread otherwise waits behind eight busy file
    // threads for tens of milliseconds at a time on a loaded machine; the
    // file threads this thread starts inherit the lowered priority.
    LowerThreadPriority();
    // Each file frees pictures the size of the next one's: kept for the run,
    // given back off this thread once it ends or is stopped.
    std::optional<PixelMemory::KeepScope> keep(std::in_place);
    const ConversionJob& all = *job;
    if (all.m_bCurrentOnly) {
        total = 1;
        started.assign(1, 0);
        finished.assign(1, 0);
        results.resize(1);
        const QString status = QStringLiteral("Converting ") + all.m_strCurrent;
        Push(Record::Restart, 0, &status);
        ImageLibraryLimits::SetThreadLimit(ImageLibraryLimits::HardwareThreads());
        const ImageLibraryStop::Scope scope(stop);
        if (!stop) {
            if (const FileHook hook = g_fileHook.Get())
                hook(0);
            results[0] = ConvertOne(all, all.m_strCurrent);
            if (!results[0])
                failed << FailureLine(all.m_strCurrent, results[0]);
        }
        Push(Record::Step, 1);
    } else {
        total = int(all.m_paths.size());
        started.assign(size_t(total), 0);
        finished.assign(size_t(total), 0);
        results.resize(size_t(total));
        Push(Record::Restart, 0);
        workers = ChooseWorkers(all);
        ShareOutputs();
        const int hardware = ImageLibraryLimits::HardwareThreads();
        if (workers <= 1) {
            // One file at a time on this thread, with the library's threads.
            Work(all, hardware);
        } else {
            // The library gets the process's CPUs shared out among them.
            const int libraryThreads = std::max(1, hardware / workers);
            std::vector<std::unique_ptr<ConversionJob>> copies;
            for (int w = 0; w < workers; ++w)
                copies.push_back(all.Clone());
            std::vector<std::thread> pool;
            for (int w = 1; w < workers; ++w)
                pool.emplace_back(
                    [this, &copies, w, libraryThreads] { Work(*copies[size_t(w)], libraryThreads); });
            Work(*copies[0], libraryThreads);
            for (std::thread& thread : pool)
                thread.join();
        }
        for (int i = 0; i < total; ++i) {
            if (finished[size_t(i)] && !results[size_t(i)])
                failed << FailureLine(all.m_paths[i], results[size_t(i)]);
        }
    }
    // Before the done record, so that a run that follows at once finds the
    // give-back asked for.
    keep.reset();
    Push(Record::Done, shownDone);
}

ConversionThread::ConversionThread() : m_alive(std::make_shared<ConversionThread*>(this)) {}

ConversionThread::~ConversionThread()
{
    Stop();
    Join();
}

void ConversionThread::SetWorkerCountForTesting(int count)
{
    g_forcedWorkers = std::max(0, count);
}

ConversionThread::FileHook ConversionThread::SetFileHookForTesting(FileHook hook)
{
    return g_fileHook.Exchange(std::move(hook));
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
    Stop();
    m_nTotal = 0;
    m_failed.clear();
    m_bStopped = false;
    m_nWorkers = 0;
    m_onFinished = std::move(onFinished);
    m_run = std::make_unique<Run>();
    Run* run = m_run.get();
    run->job = std::move(job);
    run->dialog = dialog;
    run->serial = dialog->CurrentRun();
    // The end is told by a posted call, never waited for; it finds this
    // object only while it still exists.
    const std::weak_ptr<ConversionThread*> alive = m_alive;
    run->thread = std::thread([run, receiver, alive] {
        run->Main();
        QMetaObject::invokeMethod(
            receiver,
            [run, alive] {
                if (const std::shared_ptr<ConversionThread*> self = alive.lock())
                    (*self)->Reap(run);
            },
            Qt::QueuedConnection);
    });
}

void ConversionThread::Stop()
{
    if (!m_run)
        return;
    m_run->stop = true;
    m_bStopped = true;
    m_failed.clear();
    if (m_run->dialog && m_run->dialog->CurrentRun() == m_run->serial)
        m_run->dialog->OnStopping();
    m_stopped.push_back(std::move(m_run));
}

void ConversionThread::Join()
{
    if (m_run && m_run->thread.joinable())
        m_run->thread.join();
    for (const auto& run : m_stopped) {
        if (run->thread.joinable())
            run->thread.join();
    }
}

void ConversionThread::Reap(Run* run)
{
    if (m_run.get() == run) {
        if (run->thread.joinable())
            run->thread.join();
        m_nTotal = run->total;
        m_failed = run->failed;
        m_nWorkers = run->workers;
        m_run.reset();
        // A copy: the call may start the next run.
        const std::function<void()> finished = m_onFinished;
        if (finished)
            finished();
        return;
    }
    const auto stopped = std::find_if(m_stopped.begin(), m_stopped.end(),
                                      [run](const auto& owned) { return owned.get() == run; });
    if (stopped == m_stopped.end())
        return;
    if ((*stopped)->thread.joinable())
        (*stopped)->thread.join();
    m_stopped.erase(stopped);
}
