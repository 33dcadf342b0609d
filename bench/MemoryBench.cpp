// The process's memory settings measured where they matter: the conversion of
// a folder of camera-like photos (4000 x 3000 JPEGs; Scale 50% bicubic,
// Sharpen 1, Brightness +1, quality 90) through ConversionThread, in a child
// process per run, pinned to 1, 2, 4 and 8 of this process's cores, under
// three settings side by side in each round:
//   policy     the program's (PixelMemory::ApplyProcessPolicy)
//   one-arena  every block in one heap arena, nothing trimmed below 1 GiB
//              (M_MMAP_MAX 0, M_TRIM_THRESHOLD 1 GiB, M_ARENA_MAX 1)
//   defaults   the C library's own
// and against `gm batch` on the same cores (one process per core over its
// share of the files, one library thread each, its start-up paid once per
// process). Every child prints its wall time, page faults, peak resident
// memory, resident memory 5 s after the run ended, and the longest stall of
// its window thread while the run went on and in those 5 s; the window thread
// meanwhile allocates 2-256 KiB blocks every millisecond, as thumbnails and
// the preview do beside a conversion. The outputs of every setting are
// compared byte for byte with the policy's.
//
//   MemoryBench [--photos DIR] [--files N] [--cores 1,2,4,8] [--rounds N]
//
// Pin it to the cores to compare on (taskset -c 0-7); the children and gm
// take the first 1, 2, 4 or 8 of them. The machine's load is printed beside
// every row.

#include <malloc.h>
#include <sched.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include <QApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QThreadPool>
#include <QTimer>

#include <Magick++.h>

#include "batch/CProgressDlg.h"
#include "batch/CTolvaneDoc.h"
#include "batch/ConversionJob.h"
#include "batch/ConversionThread.h"
#include "batch/filters/BrightnessFilter.h"
#include "batch/filters/ScaleFilter.h"
#include "batch/filters/SharpenFilter.h"
#include "browser/ThumbnailLoad.h"
#include "framework/ImageLibraryLimits.h"
#include "framework/PixelMemory.h"
#include "support/BenchPhotos.h"
#include "support/StallMeter.h"

using namespace benchphotos;

namespace {

using Clock = std::chrono::steady_clock;

double Ms(Clock::time_point start)
{
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

const char* const kVariants[] = {"policy", "one-arena", "defaults"};

// The first `count` CPUs of this process's affinity mask, as taskset writes them.
QString FirstCpus(int count)
{
    cpu_set_t set;
    CPU_ZERO(&set);
    sched_getaffinity(0, sizeof(set), &set);
    QStringList cpus;
    for (int cpu = 0; cpu < CPU_SETSIZE && cpus.size() < count; ++cpu) {
        if (CPU_ISSET(cpu, &set))
            cpus << QString::number(cpu);
    }
    return cpus.join(',');
}

bool PinTo(const QString& list)
{
    cpu_set_t set;
    CPU_ZERO(&set);
    for (const QString& cpu : list.split(','))
        CPU_SET(cpu.toInt(), &set);
    return sched_setaffinity(0, sizeof(set), &set) == 0;
}

// The other child: the thumbnails of a folder of big TIFFs (full decodes)
// on one decoder per core, then 5 s idle; one line for the parent.
int ThumbnailChild(const QString& dir)
{
    QObject receiver;
    QThreadPool decoders;
    const int threads = Cores();
    decoders.setMaxThreadCount(threads);
    const QStringList files = QDir(dir).entryList({"*.tif"}, QDir::Files, QDir::Name);
    QStringList paths;
    for (const QString& name : files)
        paths << QDir(dir).filePath(name);
    StallMeter stalls;
    const long faults = MinorFaults();
    const auto start = Clock::now();
    auto load = std::make_shared<ThumbnailLoad>(
        &receiver, dir, [paths](const QString&, const std::atomic<bool>*) { return paths; }, &decoders,
        threads);
    std::thread loader([load] { ThumbnailLoad::Run(load); });
    loader.join();
    QEventLoop loop;
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, [&] {
        if (load->Idle())
            loop.quit();
    });
    poll.start(5);
    loop.exec();
    poll.stop();
    decoders.waitForDone();
    const double ms = Ms(start);
    const long runFaults = MinorFaults() - faults;
    const double runStall = stalls.Max();
    load.reset();
    stalls.Reset();
    QTimer::singleShot(5000, &loop, &QEventLoop::quit);
    loop.exec();
    std::printf("MEM %.1f %ld %ld %ld %.1f %.1f %d 0 0\n", ms, runFaults, PeakResidentKb(), ResidentKb(),
                runStall, stalls.Max(), threads);
    return 0;
}

// The child: one setting, one run, then 5 s idle; one line for the parent.
int Child(const QString& variant, const QString& cpus, const QString& dir, const QString& out)
{
    if (variant == "policy") {
        PixelMemory::ApplyProcessPolicy();
    } else if (variant == "one-arena") {
        mallopt(M_MMAP_MAX, 0);
        mallopt(M_TRIM_THRESHOLD, 1 << 30);
        mallopt(M_ARENA_MAX, 1);
    }
    if (!PinTo(cpus))
        return 3;
    qputenv("QT_QPA_PLATFORM", "offscreen");
    int argc = 1;
    char name[] = "MemoryBench";
    char* argv[] = {name, nullptr};
    QApplication app(argc, argv);
    Magick::InitializeMagick(name);
    ImageLibraryLimits::Apply();
    if (out == "thumbnails")
        return ThumbnailChild(dir);

    CTolvaneDoc doc;
    doc.OnNewDocument();
    auto& scale = static_cast<ScaleFilter&>(*doc.FindFilter("Scale"));
    scale.m_bEnabled = true;
    scale.m_nPercent = 50;
    scale.m_nInterpolation = 2;
    auto& sharpen = static_cast<SharpenFilter&>(*doc.FindFilter("Sharpen"));
    sharpen.m_bEnabled = true;
    sharpen.m_nRadius = 1;
    auto& brightness = static_cast<BrightnessFilter&>(*doc.FindFilter("Brightness"));
    brightness.m_bEnabled = true;
    brightness.m_nLevel = 1;
    auto job = ConversionJob::Take(doc, out, false);
    job->m_paths = PhotosOf(dir);
    job->m_strExt = ".jpg";
    job->m_nQuality = 90;

    // The window's own small allocations, touched, every millisecond.
    QTimer allocations;
    allocations.setInterval(1);
    // The longest of those calls is the time the window waited for the
    // allocator (its lock held by a trim, say), scheduling aside.
    size_t size = 2048;
    double longestCall = 0;
    QObject::connect(&allocations, &QTimer::timeout, [&size, &longestCall] {
        const auto start = Clock::now();
        void* block = std::malloc(size);
        const double took = Ms(start);
        std::memset(block, 1, size);
        static_cast<volatile char*>(block)[size - 1] = 0;
        const auto freeing = Clock::now();
        std::free(block);
        longestCall = std::max({longestCall, took, Ms(freeing)});
        size = size >= (256u << 10) ? 2048 : size * 2;
    });
    allocations.start();
    StallMeter stalls;
    CProgressDlg dialog;
    dialog.Create();
    QObject receiver;
    QEventLoop loop;
    ConversionThread thread;
    const long faults = MinorFaults();
    const auto start = Clock::now();
    stalls.Reset();
    thread.Start(std::move(job), &dialog, &receiver, [&] { loop.quit(); });
    loop.exec();
    thread.Join();
    const double ms = Ms(start);
    const long runFaults = MinorFaults() - faults;
    const double runStall = stalls.Max();
    stalls.Reset();
    QTimer::singleShot(5000, &loop, &QEventLoop::quit);
    loop.exec();
    std::printf("MEM %.1f %ld %ld %ld %.1f %.1f %d %lld %.2f\n", ms, runFaults, PeakResidentKb(),
                ResidentKb(), runStall, stalls.Max(), thread.m_nWorkers,
                static_cast<long long>(thread.m_failed.size()), longestCall);
    return 0;
}

struct Figures
{
    std::vector<double> ms, faults, peakMb, idleMb, runStall, idleStall, call;
    int differ = 0;
    int workers = 0;
};

std::map<QString, QByteArray> Digests(const QString& dir)
{
    std::map<QString, QByteArray> digests;
    for (const QString& name : QDir(dir).entryList({"*.jpg"}, QDir::Files, QDir::Name)) {
        QFile file(QDir(dir).filePath(name));
        if (file.open(QIODevice::ReadOnly))
            digests[name] = QCryptographicHash::hash(file.readAll(), QCryptographicHash::Md5);
    }
    return digests;
}

QString WriteGmCommands(const QString& path, const QStringList& photos, const QString& outDir)
{
    QFile file(path);
    file.open(QIODevice::WriteOnly);
    for (const QString& photo : photos) {
        const QString output = QDir(outDir).filePath(QFileInfo(photo).fileName());
        file.write(QString("convert \"%1\" -filter Catrom -resize 50% -unsharp 1x1+1+0.05 -gamma 1.1 "
                           "-quality 90 \"%2\"\n")
                       .arg(photo, output)
                       .toLocal8Bit());
    }
    return path;
}

double GmOnCores(const QString& gm, const QStringList& photos, const QString& cpus)
{
    QTemporaryDir out;
    const QStringList list = cpus.split(',');
    QStringList files;
    for (qsizetype p = 0; p < list.size(); ++p) {
        QStringList share;
        for (qsizetype i = p; i < photos.size(); i += list.size())
            share << photos[i];
        if (!share.isEmpty())
            files << WriteGmCommands(out.filePath(QString("share%1.gm").arg(p)), share, out.path());
    }
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("OMP_NUM_THREADS", "1");
    std::vector<std::unique_ptr<QProcess>> running;
    const auto start = Clock::now();
    for (const QString& file : files) {
        auto process = std::make_unique<QProcess>();
        process->setProcessEnvironment(env);
        // The conversion's threads run 5 nicer than the window: so does gm.
        process->start("taskset", {"-c", cpus, "nice", "-n", "5", gm, "batch", "-echo", "off", file});
        running.push_back(std::move(process));
    }
    for (auto& process : running)
        process->waitForFinished(-1);
    const double ms = Ms(start);
    if (QDir(out.path()).entryList({"*.jpg"}, QDir::Files).size() != photos.size())
        std::fprintf(stderr, "the gm run failed\n");
    return ms;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc >= 6 && std::string(argv[1]) == "--child")
        return Child(argv[2], argv[3], QString::fromLocal8Bit(argv[4]), QString::fromLocal8Bit(argv[5]));
    PixelMemory::ApplyProcessPolicy(); // the program's memory settings, before any thread
    std::setvbuf(stdout, nullptr, _IOLBF, 0);
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    Magick::InitializeMagick(*argv);
    QString dir;
    int files = 16;
    int rounds = 1;
    std::vector<int> coreCounts{1, 2, 4, 8};
    for (int i = 1; i + 1 < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--photos")
            dir = QFileInfo(QString::fromLocal8Bit(argv[++i])).absoluteFilePath();
        else if (arg == "--files")
            files = std::max(1, std::atoi(argv[++i]));
        else if (arg == "--rounds")
            rounds = std::max(1, std::atoi(argv[++i]));
        else if (arg == "--cores") {
            coreCounts.clear();
            for (const QString& n : QString(argv[++i]).split(','))
                coreCounts.push_back(std::max(1, n.toInt()));
        }
    }
    const QString gm = QStandardPaths::findExecutable("gm");
    if (gm.isEmpty()) {
        std::fprintf(stderr, "gm is not installed (apt-get install graphicsmagick)\n");
        return 2;
    }
    const QStringList photos =
        (dir.isEmpty()
             ? EnsurePhotos(QDir(QCoreApplication::applicationDirPath()).filePath("bench-photos"), 32)
             : PhotosOf(dir))
            .mid(0, files);
    QTemporaryDir in;
    for (const QString& photo : photos)
        QFile::link(photo, in.filePath(QFileInfo(photo).fileName()));
    const int available = Cores();
    std::printf("%lld photos, %d cores in the affinity mask, %d rounds; load %s\n",
                static_cast<long long>(photos.size()), available, rounds, LoadAverage().c_str());

    std::map<int, std::map<std::string, Figures>> figures;
    std::map<int, std::vector<double>> gmMs;
    for (int cores : coreCounts) {
        if (cores > available)
            continue;
        const QString cpus = FirstCpus(cores);
        for (int r = 0; r < rounds; ++r) {
            std::map<QString, QByteArray> reference;
            for (int v = 0; v < 3; ++v) {
                // Each round starts with another setting: none always runs first.
                const char* variant = kVariants[(v + r) % 3];
                QTemporaryDir out;
                QProcess child;
                child.start(QCoreApplication::applicationFilePath(),
                            {"--child", variant, cpus, in.path(), out.path()});
                child.waitForFinished(-1);
                const QList<QByteArray> f =
                    child.readAllStandardOutput().trimmed().split('\n').last().split(' ');
                if (f.size() < 10 || f[0] != "MEM" || f[8].toInt() != 0) {
                    std::fprintf(stderr, "the %s child on %d cores failed\n", variant, cores);
                    continue;
                }
                Figures& fig = figures[cores][variant];
                fig.ms.push_back(f[1].toDouble());
                fig.faults.push_back(f[2].toDouble() / photos.size());
                fig.peakMb.push_back(f[3].toDouble() / 1024);
                fig.idleMb.push_back(f[4].toDouble() / 1024);
                fig.runStall.push_back(f[5].toDouble());
                fig.idleStall.push_back(f[6].toDouble());
                fig.call.push_back(f[9].toDouble());
                fig.workers = f[7].toInt();
                const auto digests = Digests(out.path());
                if (reference.empty())
                    reference = digests;
                else if (digests != reference)
                    ++fig.differ;
                if (int(digests.size()) != photos.size())
                    ++fig.differ;
            }
            gmMs[cores].push_back(GmOnCores(gm, photos, cpus));
        }
        std::printf("\n%d core%s (cpus %s), %d workers; load %s\n", cores, cores == 1 ? "" : "s",
                    qPrintable(cpus), figures[cores]["policy"].workers, LoadAverage().c_str());
        std::printf("  %-10s %9s %8s %11s %9s %9s %11s %12s %10s %s\n", "setting", "ms", "x gm",
                    "faults/file", "peak MB", "idle MB", "stall run", "stall after", "alloc call", "outputs");
        for (const char* variant : kVariants) {
            const Figures& fig = figures[cores][variant];
            std::printf("  %-10s %9.0f %8.3f %11.0f %9.0f %9.0f %9.1f ms %9.1f ms %7.2f ms %s\n", variant,
                        Median(fig.ms), MedianOfRatios(fig.ms, gmMs[cores]), Median(fig.faults),
                        Median(fig.peakMb), Median(fig.idleMb), Median(fig.runStall), Median(fig.idleStall),
                        *std::max_element(fig.call.begin(), fig.call.end()),
                        fig.differ == 0 ? "identical" : "DIFFER");
        }
        std::printf("  %-10s %9.0f\n", "gm", Median(gmMs[cores]));
    }

    // A folder of big TIFFs (decoded whole, where JPEGs and PNGs are read
    // reduced), their thumbnails on every core of the run.
    QTemporaryDir tiffs;
    for (int i = 0; i < 12; ++i) {
        Magick::Image photo;
        photo.read(photos[i % photos.size()].toStdString());
        photo.rotate(90 * (i / photos.size())); // distinct when the photos are few
        photo.compressType(Magick::NoCompression);
        photo.write(tiffs.filePath(QString("big%1.tif").arg(i, 2, 10, QChar('0'))).toStdString());
    }
    const int most =
        std::min(available, coreCounts.empty() ? 1 : *std::max_element(coreCounts.begin(), coreCounts.end()));
    std::printf("\nthumbnails of 12 TIFFs of %ux%u on %d cores (cpus %s); load %s\n", kWidth, kHeight, most,
                qPrintable(FirstCpus(most)), LoadAverage().c_str());
    std::printf("  %-10s %9s %11s %9s %9s %11s %12s\n", "setting", "ms", "faults/file", "peak MB", "idle MB",
                "stall run", "stall after");
    std::map<std::string, double> thumbIdle;
    for (const char* variant : kVariants) {
        QProcess child;
        child.start(QCoreApplication::applicationFilePath(),
                    {"--child", variant, FirstCpus(most), tiffs.path(), "thumbnails"});
        child.waitForFinished(-1);
        const QList<QByteArray> f = child.readAllStandardOutput().trimmed().split('\n').last().split(' ');
        if (f.size() < 10 || f[0] != "MEM") {
            std::fprintf(stderr, "the %s thumbnail child failed\n", variant);
            continue;
        }
        thumbIdle[variant] = f[4].toDouble() / 1024;
        std::printf("  %-10s %9.0f %11.0f %9.0f %9.0f %9.1f ms %9.1f ms\n", variant, f[1].toDouble(),
                    f[2].toDouble() / 12, f[3].toDouble() / 1024, f[4].toDouble() / 1024, f[5].toDouble(),
                    f[6].toDouble());
    }

    std::printf("\nsummary (medians; targets: idle <= 300 MB 5 s after, speed-up 1->4 >= gm's, "
                "folder <= 0.85 x gm, stalls <= 50 ms); load %s\n",
                LoadAverage().c_str());
    const auto speedUp = [](const std::vector<double>& one, const std::vector<double>& four) {
        return Median(four) > 0 ? Median(one) / Median(four) : 0.0;
    };
    if (figures.count(1) && figures.count(4)) {
        std::printf("  speed-up 1->4 cores: gm %.2fx", speedUp(gmMs[1], gmMs[4]));
        for (const char* variant : kVariants)
            std::printf(", %s %.2fx", variant, speedUp(figures[1][variant].ms, figures[4][variant].ms));
        std::printf("\n");
    }
    for (const char* variant : kVariants) {
        double idle = thumbIdle[variant], stall = 0, ratio = 0, call = 0;
        for (auto& [cores, byVariant] : figures) {
            const Figures& fig = byVariant[variant];
            idle = std::max(idle, Median(fig.idleMb));
            stall = std::max({stall, Median(fig.runStall), Median(fig.idleStall)});
            for (double c : fig.call)
                call = std::max(call, c);
            ratio = MedianOfRatios(fig.ms, gmMs[cores]);
        }
        std::printf(
            "  %-10s idle resident at most %.0f MB, longest stall %.1f ms (longest allocator call on the "
            "window thread %.2f ms), x gm on the most cores %.3f\n",
            variant, idle, stall, call, ratio);
    }
    return 0;
}
