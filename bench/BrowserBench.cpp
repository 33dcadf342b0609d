// The picture browser under load: a batch thumbnail view of 1280 x 800
// (offscreen) filling itself from a folder of distinct camera-sized JPEGs,
// against `gm convert -size 128x128 f.jpg -thumbnail 64x64 out.bmp` on the
// same files (as many gm processes at once as the view decodes files, one
// library thread each), in pairs, alternately first; the user-interface
// thread's longest stall on a 1-ms timer while loading and across a switch to
// a second folder of other photos; 5000 names over 20 small JPEGs for stall
// and memory; the full-screen window stepping and panning a 4000 x 3000
// photo in 1920 x 1080 against `gm convert -size 1920x1080 f.jpg -resize
// 1920x1080 out.bmp` (the decoder's reduction at the screen size, as ours), in
// pairs over the same photos, alternately first.
//
//   BrowserBench [--photos DIR] [--names N] [--rounds N] [--fullscreen-only]
//
// The photos are made on the first run (DIR defaults to browser-photos next
// to the executable) and reused. A folder holds N photos (100 unless told),
// every one its own file: 500 distinct ones per folder would be 5 GB to make
// and keep for the two folders, and 100 are still four screens of rows. The
// small names stay links over 20 files: they measure stalls and memory per
// row, not decoding. gm runs as `gm batch` with a command file, so its
// start-up is paid once per process, not per file.

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <functional>
#include <thread>
#include <vector>

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTimer>
#include <QTreeView>

#include <Magick++.h>

#include "batch/CTolvaneDoc.h"
#include "browser/BFolderView.h"
#include "browser/BThumbnailView.h"
#include "browser/FullscreenWnd.h"
#include "common/ThumbnailListModel.h"
#include "common/ThumbnailListView.h"
#include "framework/PixelMemory.h"
#include "support/BenchPhotos.h"
#include "support/StallMeter.h"

#include <QFileSystemModel>
#include <unistd.h>

namespace {

using benchphotos::StallMeter;
using Clock = std::chrono::steady_clock;
using Magick::Quantum;

constexpr unsigned kWidth = 4000;
constexpr unsigned kHeight = 3000;
constexpr int kSmallPhotos = 20;
constexpr int kFullscreenPhotos = 20;
constexpr int kSmallNames = 5000;

double Ms(Clock::time_point from, Clock::time_point to = Clock::now())
{
    return std::chrono::duration<double, std::milli>(to - from).count();
}

QString LoadAvg()
{
    QFile file("/proc/loadavg");
    if (!file.open(QIODevice::ReadOnly))
        return "?";
    return QString::fromLatin1(file.readAll()).section(' ', 0, 2);
}

// VmRSS or VmHWM of this process, in kilobytes.
long StatusKb(const char* key)
{
    QFile file("/proc/self/status");
    if (!file.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray& line : file.readAll().split('\n')) {
        if (line.startsWith(key))
            return line.mid(int(qstrlen(key))).trimmed().split(' ').value(0).toLong();
    }
    return -1;
}

void ResetPeak()
{
    QFile file("/proc/self/clear_refs");
    if (file.open(QIODevice::WriteOnly))
        file.write("5");
}

Magick::Color Rgb(unsigned r, unsigned g, unsigned b)
{
    return Magick::Color(ScaleCharToQuantum(r), ScaleCharToQuantum(g), ScaleCharToQuantum(b));
}

// A gradient, shapes and a fine grain, quality 90: one photo per seed.
void MakePhoto(int seed, const Magick::Image& grain, const QString& path, unsigned w, unsigned h)
{
    const unsigned s = unsigned(seed);
    Magick::Image photo;
    photo.size(Magick::Geometry(w, h));
    char gradient[64];
    std::snprintf(gradient, sizeof gradient, "gradient:#%02x%02x%02x-#%02x%02x%02x", 20 + s * 7 % 90,
                  60 + s * 11 % 120, 120 + s * 5 % 130, 200 + s * 3 % 55, 150 + s * 13 % 100,
                  60 + s * 17 % 90);
    photo.read(gradient);
    photo.strokeColor(Magick::Color());
    for (unsigned i = 0; i < 24; ++i) {
        const unsigned k = s * 31 + i * 17;
        photo.fillColor(Rgb(k * 37 % 256, k * 59 % 256, k * 83 % 256));
        const double x = (k * 173) % w;
        const double y = (k * 251) % h;
        const double r = (80 + (k * 7) % 400) * w / kWidth;
        if (i % 2)
            photo.draw(Magick::DrawableCircle(x, y, x + r, y));
        else
            photo.draw(Magick::DrawableRectangle(x, y, x + r * 1.5, y + r));
    }
    if (grain.isValid())
        photo.composite(grain, (s * 97) % 500, (s * 61) % 400, Magick::OverlayCompositeOp);
    photo.depth(8);
    photo.quality(90);
    photo.magick("JPEG");
    photo.write(path.toStdString());
}

QStringList EnsurePhotos(const QString& dir, const char* stem, int count, unsigned w, unsigned h, bool grainy)
{
    QDir().mkpath(dir);
    QStringList paths;
    std::vector<int> missing;
    for (int i = 0; i < count; ++i) {
        const QString path =
            QDir(dir).filePath(QString("%1%2.jpg").arg(stem).arg(i, 3, 10, QLatin1Char('0')));
        paths << path;
        if (!QFileInfo::exists(path))
            missing.push_back(i);
    }
    if (missing.empty())
        return paths;
    std::printf("making %zu photos of %ux%u in %s\n", missing.size(), w, h, qPrintable(dir));
    std::fflush(stdout);
    Magick::Image grain;
    if (grainy) {
        // Grain at an eighth of the resolution, enlarged: coarse, so that a
        // photo stays at the 4-7 MB of a camera's.
        grain = Magick::Image(Magick::Geometry(w / 8 + 65, h / 8 + 50), Magick::Color("gray50"));
        grain.addNoise(Magick::GaussianNoise);
        grain.scale(Magick::Geometry(w + 520, h + 400));
    }
    const unsigned workers = std::min(unsigned(benchphotos::Cores()), 8u);
    std::vector<std::thread> threads;
    for (unsigned t = 0; t < workers; ++t) {
        threads.emplace_back([&, t] {
            Magick::Image own = grain;
            if (own.isValid())
                own.modifyImage();
            for (std::size_t j = t; j < missing.size(); j += workers)
                MakePhoto(missing[j], own, paths[missing[j]] + ".part", w, h);
        });
    }
    for (std::thread& t : threads)
        t.join();
    for (int i : missing)
        QFile::rename(paths[i] + ".part", paths[i]);
    return paths;
}

// `count` names in a fresh folder, each a hard link to one of the photos
// (distinct files when there are as many photos as names).
QString LinkFolder(const QString& root, const QString& name, const QStringList& photos, int count)
{
    const QString dir = QDir(root).filePath(name);
    QDir(dir).removeRecursively();
    QDir().mkpath(dir);
    for (int i = 0; i < count; ++i) {
        const QString link = QDir(dir).filePath(QString("IMG_%1.jpg").arg(i, 5, 10, QLatin1Char('0')));
        if (::link(QFile::encodeName(photos[i % photos.size()]).constData(),
                   QFile::encodeName(link).constData()) != 0)
            QFile::copy(photos[i % photos.size()], link);
    }
    return dir;
}

// Runs the event loop until `done` holds; false after `limitMs`. The check
// rides a 1-ms timer and the loop sleeps in the dispatcher between events:
// processEvents with a time limit returns at once when nothing waits, and a
// loop around it spun this thread through the whole load.
bool RunUntil(const std::function<bool()>& done, double limitMs = 600000)
{
    const auto start = Clock::now();
    if (done())
        return true;
    bool met = false;
    QEventLoop loop;
    QTimer check;
    check.setTimerType(Qt::PreciseTimer);
    check.setInterval(1);
    QObject::connect(&check, &QTimer::timeout, &loop, [&] {
        met = done();
        if (met || Ms(start) > limitMs)
            loop.quit();
    });
    check.start();
    loop.exec();
    return met;
}

double IdleStall(StallMeter& meter, int ms)
{
    meter.Reset();
    const auto start = Clock::now();
    RunUntil([&] { return Ms(start) > ms; });
    return meter.Max();
}

// The batch browser's two views on one document.
struct Browser
{
    Browser()
    {
        folder.SetDocument(&doc);
        folder.OnCreate();
        thumbs.SetDocument(&doc);
        thumbs.OnCreate();
        thumbs.OnInitialUpdate();
        thumbs.resize(1280, 800);
        thumbs.show();
    }
    ThumbnailListModel& Model() { return *thumbs.GetListCtrl()->Model(); }
    void Select(const QString& dir) { folder.GetTree()->setCurrentIndex(folder.GetModel()->index(dir)); }
    // Rows 0..n-1 exist and none of them waits for its thumbnail.
    bool Settled(int n)
    {
        if (Model().Count() < n)
            return false;
        for (int i = 0; i < n; ++i) {
            if (Model().At(i).image == 0 && Model().At(i).toolTip.isEmpty())
                return false;
        }
        return true;
    }
    bool AnyLoaded()
    {
        for (int i = 0; i < Model().Count(); ++i) {
            if (Model().At(i).image != 0)
                return true;
        }
        return false;
    }

    CTolvaneDoc doc;
    BFolderView folder;
    BThumbnailView thumbs;
};

// gm batch over `lines`, split over `processes` processes started at once;
// wall milliseconds until the last ends. Several at once run one library
// thread each: its default team per process only fights the others for the
// same cores.
double GmBatch(const QString& gm, const QStringList& lines, int processes, const QString& work)
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    if (processes > 1)
        env.insert("OMP_NUM_THREADS", "1");
    std::vector<QStringList> parts(std::size_t(std::max(processes, 1)));
    for (int i = 0; i < lines.size(); ++i)
        parts[std::size_t(i) % parts.size()].append(lines[i]);
    std::vector<std::unique_ptr<QProcess>> running;
    const auto start = Clock::now();
    for (std::size_t p = 0; p < parts.size(); ++p) {
        if (parts[p].isEmpty())
            continue;
        const QString script = QDir(work).filePath(QString("gm%1.txt").arg(p));
        QFile file(script);
        file.open(QIODevice::WriteOnly);
        file.write(parts[p].join('\n').toLocal8Bit() + '\n');
        file.close();
        auto process = std::make_unique<QProcess>();
        process->setProcessEnvironment(env);
        process->start(gm, {"batch", "-stop-on-error", "on", script});
        running.push_back(std::move(process));
    }
    for (auto& process : running)
        process->waitForFinished(-1);
    return Ms(start);
}

QStringList ThumbnailLines(const QStringList& files, const QString& work)
{
    QStringList lines;
    for (int i = 0; i < files.size(); ++i)
        lines << QString("convert -size 128x128 \"%1\" -thumbnail 64x64 \"%2/t%3.bmp\"")
                     .arg(files[i], work)
                     .arg(i);
    return lines;
}

QStringList FolderFiles(const QString& dir, int n)
{
    QStringList files;
    for (int i = 0; i < n; ++i)
        files << QDir(dir).filePath(QString("IMG_%1.jpg").arg(i, 5, 10, QLatin1Char('0')));
    return files;
}

double Median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v[v.size() / 2];
}

} // namespace

int main(int argc, char** argv)
{
    PixelMemory::ApplyProcessPolicy(); // the program's memory settings, before any thread
    qputenv("QT_QPA_PLATFORM", "offscreen");
    std::setvbuf(stdout, nullptr, _IOLBF, 0);
    QApplication app(argc, argv);
    Magick::InitializeMagick(*argv);
    QString photosDir = QDir(QCoreApplication::applicationDirPath()).filePath("browser-photos");
    int names = 100;
    int rounds = 3;
    bool fullscreenOnly = false;
    for (int i = 1; i < argc; ++i)
        fullscreenOnly = fullscreenOnly || std::string(argv[i]) == "--fullscreen-only";
    for (int i = 1; i + 1 < argc; ++i) {
        if (std::string(argv[i]) == "--photos")
            photosDir = QString::fromLocal8Bit(argv[i + 1]);
        else if (std::string(argv[i]) == "--names")
            names = std::max(24, std::atoi(argv[i + 1]));
        else if (std::string(argv[i]) == "--rounds")
            rounds = std::max(1, std::atoi(argv[i + 1]));
    }
    const QString gm = QStandardPaths::findExecutable("gm");
    if (gm.isEmpty()) {
        std::fprintf(stderr, "gm is not installed (apt-get install graphicsmagick)\n");
        return 2;
    }
    // Two folders of distinct photos: the second for the switch.
    const QStringList allPhotos = EnsurePhotos(photosDir, "photo", 2 * names, kWidth, kHeight, true);
    const QStringList small = EnsurePhotos(photosDir, "small", kSmallPhotos, 320, 240, false);
    const QStringList photos = allPhotos.mid(0, kFullscreenPhotos);
    qint64 bytes = 0;
    for (const QString& p : allPhotos) {
        bytes += QFileInfo(p).size();
        // Read once, so that neither side of the first pair pays the disk.
        QFile file(p);
        if (file.open(QIODevice::ReadOnly))
            file.readAll();
    }
    // Next to the photos: hard links need the same file system.
    QTemporaryDir work(QDir(photosDir).filePath("names-XXXXXX"));
    const QString namesA = LinkFolder(work.path(), "a", allPhotos.mid(0, names), names);
    const QString namesB = LinkFolder(work.path(), "b", allPhotos.mid(names), names);
    const QString namesSmall = LinkFolder(work.path(), "small", small, kSmallNames);
    const int threads = ThumbnailView::DecodeThreadCount();

    std::printf("cores %d (affinity mask), decoding threads per view %d, %d distinct photos per folder of "
                "%ux%u averaging %.1f MB, load %s\n",
                benchphotos::Cores(), threads, names, kWidth, kHeight,
                double(bytes) / allPhotos.size() / 1e6, qPrintable(LoadAvg()));

    StallMeter meter;
    const double idle = IdleStall(meter, 1000);
    std::printf("idle stall baseline %.1f ms (load %s)\n", idle, qPrintable(LoadAvg()));

    if (fullscreenOnly)
        goto fullscreen;

    // 1. A folder of photos: first screen and all rows against gm, in pairs
    // (alternately first); stall and peak resident of the program's runs.
    {
        const QStringList files = FolderFiles(namesA, names);
        std::vector<double> firsts, alls, gmFirsts, gmAlls, firstRatios, allRatios, stalls;
        long peak = 0, rssBefore = 0;
        for (int r = 0; r < rounds; ++r) {
            double gmFirst = 0, gmAll = 0;
            auto peer = [&] {
                gmFirst = GmBatch(gm, ThumbnailLines(files.mid(0, 24), work.path()), threads, work.path());
                gmAll = GmBatch(gm, ThumbnailLines(files, work.path()), threads, work.path());
            };
            if (r % 2)
                peer();
            Browser b;
            RunUntil([&] { return false; }, 200); // the tree settles
            ResetPeak();
            rssBefore = StatusKb("VmRSS:");
            meter.Reset();
            const auto start = Clock::now();
            b.Select(namesA);
            RunUntil([&] { return b.Settled(24); });
            const double first = Ms(start);
            RunUntil([&] { return b.Settled(names); });
            const double all = Ms(start);
            stalls.push_back(meter.Max());
            peak = std::max(peak, StatusKb("VmHWM:"));
            if (r % 2 == 0)
                peer();
            firsts.push_back(first);
            alls.push_back(all);
            gmFirsts.push_back(gmFirst);
            gmAlls.push_back(gmAll);
            firstRatios.push_back(first / gmFirst);
            allRatios.push_back(all / gmAll);
            std::printf("  pair %d: first 24 rows %.0f ms (gm %.0f ms), all %d %.0f ms (gm %.0f ms) (load %s)\n",
                        r + 1, first, gmFirst, names, all, gmAll, qPrintable(LoadAvg()));
        }
        std::printf(
            "%d photos: first 24 rows %.0f ms (gm %.0f ms, ratio %.2f), all %d %.0f ms (gm %.0f ms, "
            "ratio %.2f); medians, ratios the median of %d pairs' (load %s)\n",
            names, Median(firsts), Median(gmFirsts), Median(firstRatios), names, Median(alls), Median(gmAlls),
            Median(allRatios), rounds, qPrintable(LoadAvg()));
        const double stall = Median(stalls);
        std::printf(
            "%d photos: longest stall %.1f ms (median of the runs), %.1f ms above idle; peak resident %ld MB "
            "(from %ld MB) (load %s)\n",
            names, stall, stall - idle, peak / 1024, rssBefore / 1024, qPrintable(LoadAvg()));
    }

    // 2. A switch mid-load, against the same folder loaded on an idle view.
    {
        Browser b;
        RunUntil([&] { return false; }, 200);
        b.Select(namesA);
        RunUntil([&] { return b.Model().Count() == names && b.AnyLoaded(); });
        RunUntil([&] { return false; }, 300); // well into the load
        meter.Reset();
        const auto start = Clock::now();
        b.Select(namesB);
        const double switchCall = Ms(start);
        RunUntil([&] { return b.Model().Count() == names; });
        const double placeholders = Ms(start);
        RunUntil([&] { return b.AnyLoaded(); });
        const double firstThumb = Ms(start);
        RunUntil([&] { return b.Settled(names); });
        const double stall = meter.Max();

        Browser idleView;
        RunUntil([&] { return false; }, 200);
        const auto idleStart = Clock::now();
        idleView.Select(namesA);
        RunUntil([&] { return idleView.Model().Count() == names; });
        const double idlePlaceholders = Ms(idleStart);
        RunUntil([&] { return idleView.AnyLoaded(); });
        const double idleFirst = Ms(idleStart);
        RunUntil([&] { return idleView.Settled(names); });
        std::printf(
            "switch mid-load: call %.2f ms; placeholders %.1f ms (idle view %.1f ms, ratio %.2f); first "
            "thumbnail %.1f ms (idle view %.1f ms, ratio %.2f); longest stall %.1f ms, %.1f above idle "
            "(load %s)\n",
            switchCall, placeholders, idlePlaceholders, placeholders / idlePlaceholders, firstThumb,
            idleFirst, firstThumb / idleFirst, stall, stall - idle, qPrintable(LoadAvg()));
    }

    // 3. 5000 names over small JPEGs: stall and resident growth.
    {
        Browser b;
        RunUntil([&] { return false; }, 200);
        const long before = StatusKb("VmRSS:");
        meter.Reset();
        const auto start = Clock::now();
        b.Select(namesSmall);
        RunUntil([&] { return b.Settled(kSmallNames); });
        const double all = Ms(start);
        const double stall = meter.Max();
        const long after = StatusKb("VmRSS:");
        std::printf(
            "5000 small: all rows %.0f ms, longest stall %.1f ms, %.1f above idle, resident growth %.1f KB "
            "per picture (load %s)\n",
            all, stall, stall - idle, double(after - before) / kSmallNames, qPrintable(LoadAvg()));
    }

fullscreen:
    // 4. Full screen: Next Photo until painted, and pan repaints.
    {
        FullscreenWnd wnd;
        QImage screen(1920, 1080, QImage::Format_RGB32);
        // Paints the window now, as an expose would.
        auto paint = [&] { wnd.render(&screen); };
        wnd.m_pictures = photos;
        wnd.resize(1920, 1080);
        wnd.show();
        wnd.m_nCurrent = -1 + int(photos.size()); // Next shows photo 0
        // The picture is decoded on the window's own thread: a step ends when it arrives.
        auto nextPhoto = [&] {
            wnd.OnNextPhoto();
            RunUntil([&] { return !wnd.IsDecoding(); });
            paint();
        };
        nextPhoto();
        QStringList lines;
        for (int i = 0; i < photos.size(); ++i)
            lines << QString("convert -size 1920x1080 \"%1\" -resize 1920x1080 \"%2/r%3.bmp\"")
                         .arg(photos[i], work.path())
                         .arg(i);
        // In pairs, alternately first: every photo once through Next Photo, and the same
        // photos through one gm process; each side's mean per photo, the pair's ratio.
        std::vector<double> ours, theirs, ratios;
        for (int r = 0; r < rounds; ++r) {
            double gmEach = 0;
            auto peer = [&] { gmEach = GmBatch(gm, lines, 1, work.path()) / photos.size(); };
            if (r % 2)
                peer();
            const auto start = Clock::now();
            for (int i = 0; i < photos.size(); ++i)
                nextPhoto();
            const double step = Ms(start) / photos.size();
            if (r % 2 == 0)
                peer();
            ours.push_back(step);
            theirs.push_back(gmEach);
            ratios.push_back(step / gmEach);
            std::printf(
                "  pair %d: Next Photo until painted %.1f ms a photo, gm convert -size -resize %.1f ms "
                "a photo, ratio %.2f (load %s)\n",
                r + 1, step, gmEach, ratios.back(), qPrintable(LoadAvg()));
        }
        std::printf(
            "full screen Next Photo until painted: %.1f ms a photo (gm convert -size -resize %.1f ms; ratio "
            "%.2f, the median of %d pairs' of means over %lld photos) (load %s)\n",
            Median(ours), Median(theirs), Median(ratios), rounds, static_cast<long long>(photos.size()),
            qPrintable(LoadAvg()));

        auto panRepaint = [&](double zoom) {
            wnd.m_dZoom = zoom;
            wnd.UpdatePanLimits();
            paint(); // a reduced copy for zooms below 1 is made here, once
            std::vector<double> times;
            for (int i = 0; i < 30; ++i) {
                wnd.m_nPanX = (i % 2 ? 1 : -1) * std::min(wnd.m_nMaxPanX, 40);
                wnd.m_nPanY = (i % 2 ? 1 : -1) * std::min(wnd.m_nMaxPanY, 30);
                const auto start = Clock::now();
                paint();
                times.push_back(Ms(start));
            }
            return Median(times);
        };
        const double one = panRepaint(1.0);
        const double two = panRepaint(2.0);
        const double half = panRepaint(0.5);
        std::printf(
            "full screen pan repaint: zoom 1.0 %.1f ms, 2.0 %.1f ms (ratio %.2f), 0.5 %.1f ms (ratio %.2f); "
            "budget 16.7 ms (load %s)\n",
            one, two, two / one, half, half / one, qPrintable(LoadAvg()));
        wnd.OnExit();
    }
    return 0;
}
