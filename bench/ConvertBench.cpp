// The conversion against the image library's own command line, in one run on
// the same camera-like photos (4000 x 3000 JPEGs), with the machine's load
// printed beside every figure:
//
// 1. One file at a time (as a run of one file converts): ConvertFile in this
//    process against one `gm batch` process running the same chain per file
//    from a command file; gm's start-up, measured on a 16 x 16 JPEG, is
//    printed and subtracted once. Beside it vips, one process per step, its
//    start-up measured the same way and subtracted for every process.
//      (a) plain re-encode       gm: convert in.jpg -quality 90 out.jpg
//                                vips: copy in.jpg out.jpg[Q=90]
//      (b) Scale 50% bicubic, Sharpen 1, Brightness +1
//                                gm: convert in.jpg -filter Catrom -resize 50%
//                                    -unsharp 1x1+1+0.05 -gamma 1.1 -quality 90 out.jpg
//                                vips: resize 0.5 --kernel cubic, conv with the 3 x 3
//                                    unsharp mask of sigma 1, gamma --exponent 1.1 to
//                                    out.jpg[Q=90] (vips's own sharpen works on lightness
//                                    only and gives another picture); the PSNR of its
//                                    files against ours is printed
// 2. A folder of 32 photos, plain (a) and with chain (b): the program's run through
//    ConversionThread (its progress dialog offscreen, in a child process that
//    reports its peak resident memory) against gm on every core (one
//    `gm batch` per core over its share, one library thread each) and vips on
//    every core (xargs -P cores, one library thread each). Every side is
//    timed alike, as whole processes from the start of the first to the end
//    of the last, and each side's process start-ups (measured on a 16 x 16
//    JPEG, shared by the cores where the processes run side by side) come
//    off; the whole-process times are printed beside. Cores are the affinity
//    mask's. The conversion's threads lower their priority by 5 and the peers
//    are started at nice +5 (--peer-nice), so that a loaded machine takes
//    from both alike. Pin the bench to the cores to compare on (taskset -c
//    4-7): its children inherit them.
// 3. The reduced JPEG decode: chain Scale 25% + Sharpen 1 through ConvertFile
//    against the same chain from the full decode, and the PSNR of the two
//    results on every photo (target >= 40 dB).
// 4. A preview-sized picture (1000 x 750) through chain (b) with the
//    library's default threads and with one thread.
// 5. The peak resident memory of one conversion with every filter on.
//
// 6. (only when asked) chain b over 16 photos with 4, 2 and 1 file threads,
//    the cores shared out among them as the library's threads.
//
//   ConvertBench [--photos DIR] [--rounds N] [--sections 12345] [--peer-nice N]
//
// Section 2 runs the plain re-encode (a) and chain (b); every file our run
// writes is compared with the output of the conversion's code path made in
// this process with the library's own calls. Page faults (first touches of
// fresh memory) are counted for ours and for gm. The process keeps freed
// picture memory as the program does (PixelMemory::ApplyProcessPolicy).
//
// Without --photos, 32 photos are made on the first run (bench-photos next
// to the executable) and reused afterwards.

#include <sys/resource.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <limits>
#include <map>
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

#include <Magick++.h>

#include "batch/CProgressDlg.h"
#include "batch/CTolvaneDoc.h"
#include "batch/ConversionJob.h"
#include "batch/ConversionThread.h"
#include "batch/ConvertFile.h"
#include "batch/filters/BrightnessFilter.h"
#include "batch/filters/FrameFilter.h"
#include "batch/filters/ScaleFilter.h"
#include "batch/filters/SharpenFilter.h"
#include "common/ImageHelpers.h"
#include "common/PictureWriter.h"
#include "common/StringHelpers.h"
#include "framework/ImageLibraryLimits.h"
#include "framework/PixelMemory.h"
#include "framework/SafeFileWrite.h"
#include "support/BenchPhotos.h"

using namespace benchphotos;
using Magick::Quantum; // named by the channel scaling macros

namespace {

constexpr int kFolderPhotos = 32;
constexpr int kPerFilePhotos = 16;
// The nice value the peers of the folder run are started with (--peer-nice):
// a conversion's threads run 5 nicer than the process that starts them, so
// the peers start at 5 too and a loaded machine takes from both alike.
int g_peerNice = 5;

using Clock = std::chrono::steady_clock;

double Ms(Clock::time_point start)
{
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

const QStringList kChainB{"-filter", "Catrom", "-resize", "50%", "-unsharp", "1x1+1+0.05", "-gamma", "1.1"};

std::unique_ptr<ConversionJob> Job(int scalePercent, bool sharpenAndBrightness, const QString& out = {})
{
    CTolvaneDoc doc;
    doc.OnNewDocument();
    if (scalePercent > 0) {
        auto& scale = static_cast<ScaleFilter&>(*doc.FindFilter("Scale"));
        scale.m_bEnabled = true;
        scale.m_nPercent = scalePercent;
        scale.m_nInterpolation = 2;
    }
    if (sharpenAndBrightness) {
        auto& sharpen = static_cast<SharpenFilter&>(*doc.FindFilter("Sharpen"));
        sharpen.m_bEnabled = true;
        sharpen.m_nRadius = 1;
        auto& brightness = static_cast<BrightnessFilter&>(*doc.FindFilter("Brightness"));
        brightness.m_bEnabled = true;
        brightness.m_nLevel = 1;
    }
    return ConversionJob::Take(doc, out, false);
}

double GmRun(const QString& gm, const QStringList& args)
{
    const auto start = Clock::now();
    if (QProcess::execute(gm, args) != 0)
        std::fprintf(stderr, "gm %s failed\n", qPrintable(args.mid(0, 3).join(' ')));
    return Ms(start);
}

QString WriteCommands(const QString& path, const QStringList& photos, const QStringList& options,
                      const QString& outDir)
{
    QFile file(path);
    file.open(QIODevice::WriteOnly);
    for (const QString& photo : photos) {
        QStringList line{"convert", "\"" + photo + "\""};
        line << options << "-quality"
             << "90"
             << "\"" + QDir(outDir).filePath(QFileInfo(photo).fileName()) + "\"";
        file.write((line.join(' ') + "\n").toLocal8Bit());
    }
    return path;
}

// Chain b's sharpen for vips: the 3 x 3 unsharp mask of radius 1, sigma 1, amount 1 (twice
// the picture less its Gaussian blur), in thousandths, as a vips matrix file in `dir`.
// vips's own `sharpen` works on lightness only and gives another picture.
QString VipsUnsharpMatrix(const QString& dir)
{
    const double edge = std::exp(-0.5), corner = std::exp(-1.0);
    const double sum = 1 + 4 * edge + 4 * corner;
    const int e = -int(std::lround(1000 * edge / sum)), c = -int(std::lround(1000 * corner / sum));
    const int centre = 1000 - 4 * e - 4 * c;
    const QString path = QDir(dir).filePath("unsharp.mat");
    QFile file(path);
    file.open(QIODevice::WriteOnly);
    file.write(QString("3 3 1000 0\n%2 %1 %2\n%1 %3 %1\n%2 %1 %2\n").arg(e).arg(c).arg(centre).toLatin1());
    return path;
}

// The vips commands for one photo: a plain re-encode, or chain b (cubic resize, the unsharp
// convolution, gamma) through vips's own format between the steps.
std::vector<QStringList> VipsCommands(bool chainB, const QString& photo, const QString& outDir,
                                      const QString& matrix)
{
    const QString out = QDir(outDir).filePath(QFileInfo(photo).fileName()) + "[Q=90]";
    if (!chainB)
        return {{"copy", photo, out}};
    const QString t1 = QDir(outDir).filePath(QFileInfo(photo).completeBaseName() + "-1.v");
    const QString t2 = QDir(outDir).filePath(QFileInfo(photo).completeBaseName() + "-2.v");
    return {{"resize", photo, t1, "0.5", "--kernel", "cubic"},
            {"conv", t1, t2, matrix, "--precision", "integer"},
            {"gamma", t2, out, "--exponent", "1.1"}};
}

// Every photo through vips, one process per command; wall milliseconds and
// the number of processes started.
double VipsSequential(const QString& vips, bool chainB, const QStringList& photos, const QString& outDir,
                      int* processes)
{
    *processes = 0;
    const QString matrix = VipsUnsharpMatrix(outDir);
    const auto start = Clock::now();
    for (const QString& photo : photos) {
        for (const QStringList& args : VipsCommands(chainB, photo, outDir, matrix)) {
            if (QProcess::execute(vips, args) != 0)
                std::fprintf(stderr, "vips %s failed\n", qPrintable(args.first()));
            ++*processes;
        }
    }
    return Ms(start);
}

double OursSequential(const ConversionJob& job, const QStringList& photos, const QString& out)
{
    const auto start = Clock::now();
    for (const QString& photo : photos) {
        if (!ConvertFile(".jpg", job, WideToAnsi(photo), WideToAnsi(out), 90))
            std::fprintf(stderr, "ConvertFile failed on %s\n", qPrintable(photo));
    }
    return Ms(start);
}

void PerFile(const QString& gm, const QString& vips, const QStringList& photos, int rounds, double startup,
             double vipsStartup)
{
    QTemporaryDir outOurs, outGm, outVips;
    struct Chain
    {
        const char* name;
        std::unique_ptr<ConversionJob> job;
        QStringList options;
    };
    Chain chains[] = {{"a: plain re-encode", Job(0, false), {}},
                      {"b: scale 50% bicubic, sharpen 1, brightness +1", Job(50, true), kChainB}};
    std::printf("\n1. one file at a time, %lld photos, %d rounds\n", static_cast<long long>(photos.size()),
                rounds);
    for (Chain& c : chains) {
        const QString commands = WriteCommands(outGm.filePath(QString("chain%1.gm").arg(c.name[0])), photos,
                                               c.options, outGm.path());
        // One untimed file each.
        OursSequential(*c.job, photos.mid(0, 1), outOurs.path());
        const bool chainB = !c.options.isEmpty();
        std::vector<double> ours, theirs, viaVips, vipsWall;
        for (int r = 0; r < rounds; ++r) {
            ours.push_back(OursSequential(*c.job, photos, outOurs.path()));
            theirs.push_back(GmRun(gm, {"batch", "-echo", "off", commands}) - startup);
            std::printf("   round %d: ConvertFile %.0f ms, gm batch %.0f ms", r + 1, ours.back(),
                        theirs.back());
            if (!vips.isEmpty()) {
                // One process per step: each one's start-up comes off.
                int processes = 0;
                vipsWall.push_back(VipsSequential(vips, chainB, photos, outVips.path(), &processes));
                viaVips.push_back(vipsWall.back() - processes * vipsStartup);
                std::printf(", vips %.0f ms (%.0f ms with %d start-ups)", viaVips.back(), vipsWall.back(),
                            processes);
            }
            std::printf("; load %s\n", LoadAverage().c_str());
            std::fflush(stdout);
        }
        // Each round's ratio has both sides under the same load; their median.
        std::printf(
            "(%s) per file: ConvertFile %.1f ms, gm batch %.1f ms; ratio %.3f (median of the rounds'; "
            "target <= 1.0); load %s\n",
            c.name, Median(ours) / photos.size(), Median(theirs) / photos.size(),
            MedianOfRatios(ours, theirs), LoadAverage().c_str());
        if (!vips.isEmpty())
            std::printf("(%s) per file: vips %.1f ms (%.1f ms with its start-ups); ratio %.3f (median of the "
                        "rounds'); load %s\n",
                        c.name, Median(viaVips) / photos.size(), Median(vipsWall) / photos.size(),
                        MedianOfRatios(ours, viaVips), LoadAverage().c_str());
    }
}

// The output that the conversion's code path gives `photo` with the chain
// (b) or none (a), made here with the library's own calls, unchanged: the
// reference each run's files must match byte for byte.
QByteArray ReferenceDigest(const QString& photo, bool chainB)
{
    Magick::Image image;
    if (!LoadImageFile(image, photo))
        return {};
    try {
        if (chainB) {
            image.filterType(Magick::CatromFilter);
            image.zoom(Magick::Geometry("50%"));
            image.unsharpmask(1.0, std::sqrt(1.0), 1.0, 0.05);
            image.gamma(1 / 10.0 + 1.0);
        }
        Magick::Blob blob;
        EncodePicture(image, "JPEG", 90, blob, PictureCompression::Jpeg);
        return QCryptographicHash::hash(
            QByteArrayView(static_cast<const char*>(blob.data()), qsizetype(blob.length())),
            QCryptographicHash::Md5);
    } catch (const Magick::Exception&) {
        return {};
    }
}

// The reference digests by output file name, made on every core.
std::map<QString, QByteArray> ReferenceDigests(const QStringList& photos, bool chainB)
{
    std::vector<QByteArray> digests(size_t(photos.size()));
    std::vector<std::thread> threads;
    const int cores = Cores();
    for (int c = 0; c < cores; ++c)
        threads.emplace_back([&, c] {
            ImageLibraryLimits::SetThreadLimit(1);
            for (qsizetype i = c; i < photos.size(); i += cores)
                digests[size_t(i)] = ReferenceDigest(photos[i], chainB);
        });
    for (std::thread& t : threads)
        t.join();
    std::map<QString, QByteArray> byName;
    for (qsizetype i = 0; i < photos.size(); ++i)
        byName[QFileInfo(photos[i]).completeBaseName() + ".jpg"] = digests[size_t(i)];
    return byName;
}

// The files in `out` that differ from the reference (missing ones too).
int Mismatches(const std::map<QString, QByteArray>& reference, const QString& out)
{
    int bad = 0;
    for (const auto& [name, digest] : reference) {
        QFile file(QDir(out).filePath(name));
        if (digest.isEmpty() || !file.open(QIODevice::ReadOnly) ||
            QCryptographicHash::hash(file.readAll(), QCryptographicHash::Md5) != digest)
            ++bad;
    }
    return bad;
}

// The child of the folder run: the whole list through ConversionThread with
// its dialog, then one line for the parent (wall ms, peak KiB, workers,
// failures, page faults).
int FolderChild(const QString& dir, const QString& out, bool chainB, int workers)
{
    // The library's threads are then the cores shared out among the workers.
    ConversionThread::SetWorkerCountForTesting(workers);
    const QStringList photos = PhotosOf(dir);
    auto job = chainB ? Job(50, true, out) : Job(0, false, out);
    job->m_paths = photos;
    job->m_strExt = ".jpg";
    job->m_nQuality = 90;
    CProgressDlg dialog;
    dialog.Create();
    QObject receiver;
    QEventLoop loop;
    ConversionThread thread;
    const long faults = MinorFaults();
    const auto start = Clock::now();
    thread.Start(std::move(job), &dialog, &receiver, [&] { loop.quit(); });
    loop.exec();
    thread.Join();
    const double ms = Ms(start);
    std::printf("FOLDER %.1f %ld %d %lld %ld\n", ms, PeakResidentKb(), thread.m_nWorkers,
                static_cast<long long>(thread.m_failed.size()), MinorFaults() - faults);
    return 0;
}

double Psnr(const Magick::Image& a, const Magick::Image& b);

// The folder child's wall time from its start to its end, and its output line's fields.
double RunFolderChild(const QStringList& args, QList<QByteArray>* fields)
{
    QProcess child;
    const auto start = Clock::now();
    child.start(QCoreApplication::applicationFilePath(), QStringList{"--folder-child"} + args);
    child.waitForFinished(-1);
    const double wall = Ms(start);
    *fields = child.readAllStandardOutput().trimmed().split('\n').last().split(' ');
    return wall;
}

// Our process start-up as the folder run pays it: the child converting a folder of one
// 16 x 16 JPEG, whole process, median of 5.
double OurStartup(const QString& tiny)
{
    QTemporaryDir in, out;
    QFile::link(tiny, in.filePath("tiny.jpg"));
    std::vector<double> walls;
    for (int k = 0; k < 5; ++k) {
        QList<QByteArray> fields;
        walls.push_back(RunFolderChild({in.path(), out.path(), "a", "0"}, &fields));
    }
    return Median(walls);
}

void Folder(const QString& gm, const QString& vips, const QStringList& photos, int rounds, double gmStartup,
            double vipsStartup, double ourStartup, bool chainB)
{
    const int cores = ImageLibraryLimits::HardwareThreads();
    const char* name = chainB ? "chain b" : "plain re-encode";
    std::printf("\n2%s. a folder of %lld photos, %s, %d cores, %d rounds (the peers at nice +%d, the "
                "conversion's threads at +5)\n",
                chainB ? "b" : "a", static_cast<long long>(photos.size()), name, cores, rounds, g_peerNice);
    QTemporaryDir in;
    // The run's own folder holding exactly these photos (links).
    for (const QString& photo : photos)
        QFile::link(photo, in.filePath(QFileInfo(photo).fileName()));
    const QStringList options = chainB ? kChainB : QStringList();
    const std::map<QString, QByteArray> reference = ReferenceDigests(photos, chainB);
    // Each side: whole processes, less their start-ups (ours, oursWall; theirs, gmWall; ...).
    std::vector<double> ours, oursWall, oursInside, theirs, gmWall, viaVips, vipsWall;
    std::vector<double> vipsPsnr;
    long peak = 0;
    int workers = 0;
    int mismatched = 0;
    std::vector<double> ourFaults, gmFaults;
    for (int r = 0; r < rounds; ++r) {
        QTemporaryDir outOurs, outGm;
        QList<QByteArray> fields;
        oursWall.push_back(RunFolderChild({in.path(), outOurs.path(), chainB ? "b" : "a", "0"}, &fields));
        if (fields.size() < 6 || fields[0] != "FOLDER") {
            std::fprintf(stderr, "the folder child failed\n");
            return;
        }
        ours.push_back(oursWall.back() - ourStartup);
        oursInside.push_back(fields[1].toDouble());
        peak = std::max(peak, fields[2].toLong());
        workers = fields[3].toInt();
        if (fields[4].toInt() != 0)
            std::fprintf(stderr, "%s files failed\n", fields[4].constData());
        ourFaults.push_back(fields[5].toDouble() / photos.size());
        const int bad = Mismatches(reference, outOurs.path());
        mismatched += bad;

        // gm: one `gm batch` per core over its share of the files, one
        // library thread each, so its start-up is paid once per process.
        QStringList gmFiles;
        std::vector<std::unique_ptr<QProcess>> running;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("OMP_NUM_THREADS", "1");
        for (int p = 0; p < cores; ++p) {
            QStringList share;
            for (int i = p; i < photos.size(); i += cores)
                share << photos[i];
            if (!share.isEmpty())
                gmFiles << WriteCommands(outGm.filePath(QString("share%1.gm").arg(p)), share, options,
                                         outGm.path());
        }
        const long childFaults = ChildrenMinorFaults();
        auto start = Clock::now();
        for (const QString& file : gmFiles) {
            auto process = std::make_unique<QProcess>();
            process->setProcessEnvironment(env);
            process->start("nice", {"-n", QString::number(g_peerNice), gm, "batch", "-echo", "off", file});
            running.push_back(std::move(process));
        }
        bool failed = false;
        for (auto& process : running) {
            process->waitForFinished(-1);
            failed = failed || process->exitCode() != 0;
        }
        gmWall.push_back(Ms(start));
        // The processes start side by side: one start-up's time comes off.
        theirs.push_back(gmWall.back() - gmStartup);
        running.clear();
        gmFaults.push_back(double(ChildrenMinorFaults() - childFaults) / photos.size());
        if (failed || QDir(outGm.path()).entryList({"*.jpg"}, QDir::Files).size() != photos.size())
            std::fprintf(stderr, "the gm run failed\n");
        std::printf(
            "   round %d: ours %.0f ms (%.0f ms whole process, %.0f ms from Start to Join; %d workers, "
            "%.0f page faults a file, %d of %lld differ from the reference), gm batch x %lld %.0f ms "
            "(%.0f ms whole processes; %.0f page faults a file)",
            r + 1, ours.back(), oursWall.back(), oursInside.back(), workers, ourFaults.back(), bad,
            static_cast<long long>(photos.size()), static_cast<long long>(gmFiles.size()), theirs.back(),
            gmWall.back(), gmFaults.back());

        if (!vips.isEmpty()) {
            // vips: its steps per file on every core, one library thread each;
            // the start-ups of its processes, shared by the cores, come off.
            QTemporaryDir outVips;
            const QString matrix = VipsUnsharpMatrix(outVips.path());
            const QString script =
                chainB ? QString("ls \"$1\"/*.jpg | xargs -P %1 -I{} sh -c 'b=$(basename \"$1\" .jpg); "
                                 "%2 resize \"$1\" \"$2/$b-1.v\" 0.5 --kernel cubic && "
                                 "%2 conv \"$2/$b-1.v\" \"$2/$b-2.v\" %3 --precision integer && "
                                 "%2 gamma \"$2/$b-2.v\" \"$2/$b.jpg[Q=90]\" --exponent 1.1' _ {} \"$2\"")
                             .arg(cores)
                             .arg(vips)
                             .arg(matrix)
                       : QString("ls \"$1\"/*.jpg | xargs -P %1 -I{} sh -c 'b=$(basename \"$1\" .jpg); "
                                 "%2 copy \"$1\" \"$2/$b.jpg[Q=90]\"' _ {} \"$2\"")
                             .arg(cores)
                             .arg(vips);
            const int steps = chainB ? 3 : 1;
            QProcess peer;
            QProcessEnvironment vipsEnv = QProcessEnvironment::systemEnvironment();
            vipsEnv.insert("VIPS_CONCURRENCY", "1");
            peer.setProcessEnvironment(vipsEnv);
            start = Clock::now();
            peer.start("nice", {"-n", QString::number(g_peerNice), "sh", "-c", script, "sh", in.path(),
                                outVips.path()});
            peer.waitForFinished(-1);
            vipsWall.push_back(Ms(start));
            const double startups = double(steps) * photos.size() * vipsStartup / cores;
            viaVips.push_back(vipsWall.back() - startups);
            if (peer.exitCode() != 0 ||
                QDir(outVips.path()).entryList({"*.jpg"}, QDir::Files).size() != photos.size())
                std::fprintf(stderr, "the vips run failed: %s\n", peer.readAllStandardError().constData());
            std::printf(", vips xargs -P %d %.0f ms (%.0f ms whole processes, %lld start-ups)", cores,
                        viaVips.back(), vipsWall.back(), static_cast<long long>(steps * photos.size()));
            // The same pictures? vips's files against ours, once.
            if (r == 0) {
                for (const QString& photo : photos) {
                    Magick::Image a, b;
                    const QString name = QFileInfo(photo).completeBaseName() + ".jpg";
                    if (LoadImageFile(a, QDir(outOurs.path()).filePath(name)) &&
                        LoadImageFile(b, QDir(outVips.path()).filePath(name)))
                        vipsPsnr.push_back(Psnr(a, b));
                }
            }
        }
        std::printf("; load %s\n", LoadAverage().c_str());
        std::fflush(stdout);
    }
    const double gmTarget = chainB ? 0.75 : 0.9;
    const double vipsTarget = chainB ? 1.6 : 2.2;
    std::printf(
        "(folder %s) ours %.0f ms, gm on every core %.0f ms, start-ups off both; ratio %.3f (median of "
        "the rounds'; target <= %.2f); whole processes %.0f / %.0f ms, ratio %.3f; load %s\n",
        name, Median(ours), Median(theirs), MedianOfRatios(ours, theirs), gmTarget, Median(oursWall),
        Median(gmWall), MedianOfRatios(oursWall, gmWall), LoadAverage().c_str());
    if (!vips.isEmpty()) {
        std::printf("(folder %s) vips on every core %.0f ms, start-ups off both; ratio %.3f (median of the "
                    "rounds'; target <= %.2f); whole processes %.0f ms; load %s\n",
                    name, Median(viaVips), MedianOfRatios(ours, viaVips), vipsTarget, Median(vipsWall),
                    LoadAverage().c_str());
        if (!vipsPsnr.empty())
            std::printf("(folder %s) vips's files against ours: PSNR worst %.1f dB, median %.1f dB\n", name,
                        *std::min_element(vipsPsnr.begin(), vipsPsnr.end()), Median(vipsPsnr));
    }
    std::printf("(folder %s) page faults a file: ConversionThread %.0f, gm %.0f (medians)\n", name,
                Median(ourFaults), Median(gmFaults));
    std::printf("(folder %s) output %s: %d of %lld files over %d rounds differ from the reference\n", name,
                mismatched == 0 ? "BYTE-IDENTICAL" : "DIFFERS", mismatched,
                static_cast<long long>(photos.size()), rounds);
    std::printf("(folder %s) peak resident memory %.0f MiB with %d workers (target <= 2048 MiB on 8 cores)\n",
                name, peak / 1024.0, workers);
}

// Chain b over the folder with fewer file threads and more library threads
// each (the cores shared out), against one library thread per file thread.
void WorkerSplit(const QStringList& photos, int rounds)
{
    const int cores = ImageLibraryLimits::HardwareThreads();
    std::printf("\n6. a folder of %lld photos, chain b: file threads x library threads on %d cores\n",
                static_cast<long long>(photos.size()), cores);
    QTemporaryDir in;
    for (const QString& photo : photos)
        QFile::link(photo, in.filePath(QFileInfo(photo).fileName()));
    std::vector<int> splits;
    for (int workers = cores; workers >= 1; workers /= 2)
        splits.push_back(workers);
    std::map<int, std::vector<double>> ms;
    for (int r = 0; r < rounds; ++r) {
        for (int workers : splits) {
            QTemporaryDir out;
            QProcess child;
            child.start(QCoreApplication::applicationFilePath(),
                        {"--folder-child", in.path(), out.path(), "b", QString::number(workers)});
            child.waitForFinished(-1);
            const QList<QByteArray> fields =
                child.readAllStandardOutput().trimmed().split('\n').last().split(' ');
            if (fields.size() < 6 || fields[0] != "FOLDER")
                continue;
            ms[workers].push_back(fields[1].toDouble());
            std::printf("   round %d: %d x %d: %.0f ms; load %s\n", r + 1, workers,
                        std::max(1, cores / workers), ms[workers].back(), LoadAverage().c_str());
            std::fflush(stdout);
        }
    }
    for (int workers : splits)
        std::printf(
            "(split) %d file threads x %d library threads: %.0f ms, ratio to %d x 1 %.3f (median of the "
            "rounds')\n",
            workers, std::max(1, cores / workers), Median(ms[workers]), cores,
            MedianOfRatios(ms[workers], ms[cores]));
}

double Psnr(const Magick::Image& a, const Magick::Image& b)
{
    if (a.columns() != b.columns() || a.rows() != b.rows())
        return -1;
    double sum = 0;
    const unsigned w = unsigned(a.columns());
    const int h = int(a.rows());
    for (int y = 0; y < h; ++y) {
        const Magick::PixelPacket* p = a.getConstPixels(0, y, w, 1);
        const Magick::PixelPacket* q = b.getConstPixels(0, y, w, 1);
        for (unsigned x = 0; x < w; ++x) {
            const double d[3] = {double(ScaleQuantumToChar(p[x].red)) - ScaleQuantumToChar(q[x].red),
                                 double(ScaleQuantumToChar(p[x].green)) - ScaleQuantumToChar(q[x].green),
                                 double(ScaleQuantumToChar(p[x].blue)) - ScaleQuantumToChar(q[x].blue)};
            sum += d[0] * d[0] + d[1] * d[1] + d[2] * d[2];
        }
    }
    const double mse = sum / (3.0 * w * h);
    return mse == 0 ? std::numeric_limits<double>::infinity() : 10 * std::log10(255.0 * 255.0 / mse);
}

// Chain c from the full decode, encoded and written as ConvertFile does.
Magick::Image FullChain(ConversionJob& job, const QString& photo, const QString& out)
{
    Magick::Image image;
    if (!LoadImageFile(image, photo))
        return image;
    for (const auto& filter : job.m_filters)
        if (filter->m_bEnabled)
            filter->Apply(image);
    Magick::Image result = image;
    Magick::Blob blob;
    EncodePicture(image, "JPEG", 90, blob);
    WriteFileSafely(WideToAnsi(QDir(out).filePath(QFileInfo(photo).fileName())), blob.data(), blob.length(),
                    ".jpg");
    return result;
}

// Chain c from the reduced decode, as ConvertFile runs it, without the write.
Magick::Image ReducedChain(ConversionJob& job, const QString& photo)
{
    auto& scale = static_cast<ScaleFilter&>(*job.m_filters[0]);
    Magick::Image image;
    QSize target;
    QSize full;
    if (!LoadImageForTarget(
            image, photo, [&](const QSize& upright) { return target = scale.OutputSize(upright); }, &full))
        return image;
    for (const auto& filter : job.m_filters) {
        if (!filter->m_bEnabled)
            continue;
        if (filter.get() == &scale)
            scale.ApplyToSize(image, target);
        else
            filter->Apply(image);
    }
    return image;
}

void Reduced(const QStringList& photos)
{
    std::printf("\n3. reduced decode, chain scale 25%% bicubic + sharpen 1, %lld photos\n",
                static_cast<long long>(photos.size()));
    QTemporaryDir out;
    auto job = Job(25, false);
    static_cast<SharpenFilter&>(*job->m_filters[4]).m_bEnabled = true;
    double reduced = 0, full = 0, worst = std::numeric_limits<double>::infinity(), best = 0;
    for (const QString& photo : photos) {
        auto start = Clock::now();
        ConvertFile(".jpg", *job, WideToAnsi(photo), WideToAnsi(out.path()), 90);
        reduced += Ms(start);
        start = Clock::now();
        const Magick::Image reference = FullChain(*job, photo, out.path());
        full += Ms(start);
        const double psnr = Psnr(ReducedChain(*job, photo), reference);
        worst = std::min(worst, psnr);
        best = std::max(best, psnr);
    }
    std::printf("(reduced) ConvertFile %.1f ms per file, from the full decode %.1f ms; ratio %.3f\n",
                reduced / photos.size(), full / photos.size(), reduced / full);
    std::printf(
        "(reduced) PSNR against the full decode: worst %.2f dB, best %.2f dB (target >= 40); load %s\n",
        worst, best, LoadAverage().c_str());
}

void Preview(const QStringList& photos)
{
    Magick::Image source;
    LoadImageFile(source, photos.first());
    source.zoom(Magick::Geometry(1000, 750));
    auto job = Job(50, true);
    const auto run = [&](int threads) {
        std::vector<double> ms;
        std::thread worker([&] {
            ImageLibraryLimits::SetThreadLimit(threads);
            for (int i = 0; i < 11; ++i) {
                Magick::Image image = source;
                const auto start = Clock::now();
                for (const auto& filter : job->m_filters)
                    if (filter->m_bEnabled)
                        filter->Apply(image);
                if (i > 0)
                    ms.push_back(Ms(start));
            }
        });
        worker.join();
        return Median(ms);
    };
    const int cores = ImageLibraryLimits::HardwareThreads();
    const double many = run(cores), one = run(1);
    std::printf("\n4. preview 1000x750 through chain b: %d library threads %.1f ms, one thread %.1f ms; "
                "faster: %s; load %s\n",
                cores, many, one, many < one ? "the library's threads" : "one thread", LoadAverage().c_str());
}

// The folder that holds the sample "frame" folder, searched upwards from the executable.
QString DataFolder()
{
    QDir dir(QCoreApplication::applicationDirPath());
    do {
        if (QFileInfo::exists(dir.filePath("data/frame")))
            return dir.filePath("data");
    } while (dir.cdUp());
    return {};
}

// The child: one conversion with every filter on, then its own peak.
int RssChild(const QString& photo, const QString& out)
{
    CTolvaneDoc doc;
    doc.OnNewDocument();
    for (const auto& filter : doc.m_filters)
        filter->m_bEnabled = true;
    const QString data = DataFolder();
    bool framed = false;
    if (!data.isEmpty() && QDir::setCurrent(data)) {
        const QStringList frames = QDir("frame").entryList({"*.psi"}, QDir::Files, QDir::Name);
        if (!frames.isEmpty())
            framed = static_cast<FrameFilter&>(*doc.FindFilter("Frame"))
                         .ParseFrameDefinition(WideToAnsi("frame/" + frames.first()));
    }
    auto job = ConversionJob::Take(doc, out, false);
    const auto start = Clock::now();
    const bool ok = bool(ConvertFile(".jpg", *job, WideToAnsi(photo), WideToAnsi(out), 90));
    std::printf("\n5. every filter on%s: %s in %.0f ms; peak resident %.1f MiB\n",
                framed ? " (frame included)" : " (no frame definition found)", ok ? "converted" : "FAILED",
                Ms(start), PeakResidentKb() / 1024.0);
    return ok ? 0 : 1;
}

} // namespace

int main(int argc, char** argv)
{
    PixelMemory::ApplyProcessPolicy(); // the program's memory settings, before any thread
    // The progress dialog and the text overlays need a GUI application.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    Magick::InitializeMagick(*argv);

    QString dir;
    int rounds = 1;
    std::string sections = "12345";
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--photos" && i + 1 < argc)
            dir = QString::fromLocal8Bit(argv[++i]);
        else if (arg == "--rounds" && i + 1 < argc)
            rounds = std::max(1, std::atoi(argv[++i]));
        else if (arg == "--rss-child" && i + 2 < argc)
            return RssChild(QString::fromLocal8Bit(argv[i + 1]), QString::fromLocal8Bit(argv[i + 2]));
        else if (arg == "--folder-child" && i + 4 < argc)
            return FolderChild(QString::fromLocal8Bit(argv[i + 1]), QString::fromLocal8Bit(argv[i + 2]),
                               std::string(argv[i + 3]) == "b", std::atoi(argv[i + 4]));
        else if (arg == "--peer-nice" && i + 1 < argc)
            g_peerNice = std::clamp(std::atoi(argv[++i]), 0, 19);
        else if (arg == "--sections" && i + 1 < argc)
            sections = argv[++i];
    }
    const QString gm = QStandardPaths::findExecutable("gm");
    if (gm.isEmpty()) {
        std::fprintf(stderr, "gm is not installed (apt-get install graphicsmagick)\n");
        return 2;
    }
    const QStringList photos =
        dir.isEmpty() ? EnsurePhotos(QDir(QCoreApplication::applicationDirPath()).filePath("bench-photos"),
                                     kFolderPhotos)
                      : PhotosOf(dir);
    if (photos.isEmpty()) {
        std::fprintf(stderr, "no photos\n");
        return 2;
    }
    qint64 bytes = 0;
    for (const QString& p : photos)
        bytes += QFileInfo(p).size();
    std::printf("%lld photos, %.1f MB on average, %d cores in the affinity mask; load %s\n",
                static_cast<long long>(photos.size()), bytes / 1e6 / photos.size(),
                ImageLibraryLimits::HardwareThreads(), LoadAverage().c_str());

    QTemporaryDir scratch;
    const QString tiny = scratch.filePath("tiny.jpg");
    {
        Magick::Image small(Magick::Geometry(16, 16), Magick::Color("gray"));
        small.magick("JPEG");
        small.write(tiny.toStdString());
    }
    std::vector<double> s;
    for (int k = 0; k < 7; ++k)
        s.push_back(GmRun(gm, {"convert", tiny, "-quality", "90", scratch.filePath("tiny-out.jpg")}));
    const double startup = Median(s);
    std::printf("gm start-up on a 16x16 JPEG: %.1f ms (subtracted once from each gm batch, once from "
                "the side-by-side ones of a folder run); load %s\n",
                startup, LoadAverage().c_str());
    const QString vips = QStandardPaths::findExecutable("vips");
    double vipsStartup = 0;
    if (vips.isEmpty()) {
        std::printf("vips is not installed (apt-get install libvips-tools): that peer is skipped\n");
    } else {
        s.clear();
        for (int k = 0; k < 7; ++k) {
            const auto start = Clock::now();
            QProcess::execute(vips, {"copy", tiny, scratch.filePath("tiny-vips.jpg") + "[Q=90]"});
            s.push_back(Ms(start));
        }
        vipsStartup = Median(s);
        std::printf("vips start-up on a 16x16 JPEG: %.1f ms (subtracted for every vips process); load %s\n",
                    vipsStartup, LoadAverage().c_str());
    }

    const auto runs = [&](char section) { return sections.find(section) != std::string::npos; };
    if (runs('1'))
        PerFile(gm, vips, photos.mid(0, kPerFilePhotos), rounds, startup, vipsStartup);
    if (runs('2')) {
        // Interleaved: each round of one chain has ours and the peers back to back.
        const double ourStartup = OurStartup(tiny);
        std::printf("our start-up, the folder run of one 16x16 JPEG: %.1f ms (subtracted from each of our "
                    "runs); load %s\n",
                    ourStartup, LoadAverage().c_str());
        Folder(gm, vips, photos, rounds, startup, vipsStartup, ourStartup, false);
        Folder(gm, vips, photos, rounds, startup, vipsStartup, ourStartup, true);
    }
    if (runs('6'))
        WorkerSplit(photos.mid(0, 16), rounds);
    if (runs('3'))
        Reduced(photos.mid(0, 8));
    if (runs('4'))
        Preview(photos);
    std::fflush(stdout);
    if (runs('5')) {
        QProcess child;
        child.setProcessChannelMode(QProcess::ForwardedChannels);
        child.start(QCoreApplication::applicationFilePath(), {"--rss-child", photos.first(), scratch.path()});
        child.waitForFinished(-1);
    }
    std::printf("load %s\n", LoadAverage().c_str());
    return 0;
}
