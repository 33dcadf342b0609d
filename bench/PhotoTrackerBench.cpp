// Render cost of a collage photo from a camera-sized and from a small picture
// (wall time and the CPU time of the whole process, every thread counted),
// and the peak resident memory of a collage of 20 distinct camera-like photos,
// measured in a child process of its own; and, in another child, a photo framed by a
// 16384 x 16384 PNG frame picture (stretched, and cut into pieces): the time to load,
// re-render at a new size and export it, and the peak resident memory. The machine's load is
// printed beside the figures.
//
//   PhotoTrackerBench [--photos DIR] [--no-big-frame] [benchmark options]
//
// Without --photos, the camera-like photos are made on the first run
// (bench-photos next to the executable) and reused afterwards.

#include <chrono>
#include <cstdio>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>

#include <Magick++.h>
#include <benchmark/benchmark.h>

#include "collage/CZarnovaDoc.h"
#include "collage/FrameDefinition.h"
#include "collage/FrameFiles.h"
#include "collage/PhotoTracker.h"
#include "common/StringHelpers.h"
#include "framework/PixelMemory.h"
#include "support/BenchPhotos.h"

namespace {

QTemporaryDir* g_dir = nullptr;
std::string g_frame;

QString MakePhoto(int width, int height)
{
    // Smooth areas and detail, so the JPEG is about as large as a camera's.
    Magick::Image img(Magick::Geometry(width, height), Magick::Color("#4a7fc0"));
    img.classType(Magick::DirectClass);
    std::list<Magick::Drawable> draw;
    draw.push_back(Magick::DrawableFillColor(Magick::Color("#d9c27a")));
    draw.push_back(Magick::DrawableEllipse(width * 0.5, height * 1.1, width * 0.7, height * 0.5, 0, 360));
    draw.push_back(Magick::DrawableFillColor(Magick::Color("#fff2a0")));
    draw.push_back(
        Magick::DrawableCircle(width * 0.7, height * 0.25, width * 0.7 + height * 0.08, height * 0.25));
    img.draw(draw);
    img.addNoise(Magick::GaussianNoise);
    img.depth(8);
    img.quality(90);
    const QString path = g_dir->filePath(QStringLiteral("photo%1x%2.jpg").arg(width).arg(height));
    img.write(path.toStdString());
    return path;
}

// The sample frame whose picture has the most pixels.
std::string LargestSampleFrame()
{
    std::string best;
    long long bestArea = -1;
    for (const QString& path : FindFrameFiles()) {
        FrameDefinition def;
        const std::string narrow = path.toLocal8Bit().toStdString();
        if (ReadFrameDefinition(def, narrow) && 1LL * def.imageWidth * def.imageHeight > bestArea) {
            bestArea = 1LL * def.imageWidth * def.imageHeight;
            best = narrow;
        }
    }
    return best;
}

int AddItem(CZarnovaDoc& doc, const QString& photo)
{
    CollageItem item;
    item.path = photo;
    item.x = 400;
    item.y = 300;
    item.width = 350;
    item.height = 262;
    item.whiteBorder = true;
    item.framePath = g_frame;
    item.rotation = 30;
    item.opacity = 200;
    doc.m_items.Add(item);
    return item.id;
}

void BM_Render(benchmark::State& state)
{
    const QString photo = MakePhoto(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)));
    CZarnovaDoc doc;
    PhotoTracker tracker(&doc);
    if (!tracker.Load(AddItem(doc, photo))) {
        state.SkipWithError("the photo did not load");
        return;
    }
    for (auto _ : state) {
        tracker.Render();
        benchmark::DoNotOptimize(tracker.Bitmap().constBits());
    }
}
BENCHMARK(BM_Render)
    ->Args({4000, 3000})
    ->Args({400, 300})
    ->Unit(benchmark::kMillisecond)
    ->MinTime(2.0)
    ->MeasureProcessCPUTime()
    ->UseRealTime();

class RatioReporter : public benchmark::ConsoleReporter
{
public:
    std::map<std::string, double> perIteration, cpuPerIteration;
    void ReportRuns(const std::vector<Run>& runs) override
    {
        for (const Run& run : runs)
            if (run.iterations > 0) {
                perIteration[run.benchmark_name()] = run.GetAdjustedRealTime();
                cpuPerIteration[run.benchmark_name()] = run.GetAdjustedCPUTime();
            }
        ConsoleReporter::ReportRuns(runs);
    }
};

// The child: a collage of one tracker per photo, then its own peak.
int ResidentChild(const QStringList& photos)
{
    const long before = benchphotos::PeakResidentKb();
    CZarnovaDoc doc;
    std::vector<std::unique_ptr<PhotoTracker>> trackers;
    for (const QString& photo : photos) {
        auto t = std::make_unique<PhotoTracker>(&doc);
        if (t->Load(AddItem(doc, photo)))
            trackers.push_back(std::move(t));
    }
    std::printf("%lld trackers of distinct 4000x3000 photos (%zu loaded): peak resident %.1f MiB (%.1f MiB "
                "before loading; target <= 400 MB)\n",
                static_cast<long long>(photos.size()), trackers.size(),
                benchphotos::PeakResidentKb() / 1024.0, before / 1024.0);
    return trackers.size() == size_t(photos.size()) ? 0 : 1;
}


// The child: one photo framed by the 16384^2 frame picture of each kind, loaded at a screen
// zoom, rendered again at a new size, exported at full size; then its own peak.
int BigFrameChild(const QString& photo, const QString& frameDir)
{
    using Clock = std::chrono::steady_clock;
    auto ms = [](Clock::time_point t) {
        return std::chrono::duration<double, std::milli>(Clock::now() - t).count();
    };
    const QString bif = QDir(frameDir).filePath("huge.bif");
    if (!QFileInfo::exists(bif)) {
        std::printf("making %s\n", qPrintable(bif));
        std::fflush(stdout);
        if (!benchphotos::WriteRampPng(bif + ".part", 16384, 16384, 6, "BIF0") || !QFile::rename(bif + ".part", bif))
            return 1;
    }
    bool ok = true;
    for (const char* type : {"transparent_resize", "opaque"}) {
        const QString psi = QDir(frameDir).filePath(QStringLiteral("huge-%1.psi").arg(type));
        QFile f(psi);
        f.open(QIODevice::WriteOnly);
        f.write(QByteArray("title=Huge\nframe_file=huge.png\nframe_type=") + type +
                "\nframe_corner=40 40 40 40\nframe_blank=32 32 32 32\nframe_border=stretch\n");
        f.close();
        CZarnovaDoc doc;
        CollageItem item;
        item.path = photo;
        item.x = 800;
        item.y = 600;
        item.width = 600;
        item.height = 450;
        item.framePath = WideToAnsi(psi);
        doc.m_items.Add(item);
        PhotoTracker tracker(&doc);
        tracker.m_dZoom = 0.4;
        auto start = Clock::now();
        const bool loaded = tracker.Load(item.id);
        const double loadMs = ms(start);
        start = Clock::now();
        doc.m_items.Find(item.id)->width = 500;
        doc.m_items.Find(item.id)->height = 375;
        tracker.Render();
        const double renderMs = ms(start);
        start = Clock::now();
        Magick::Image target(Magick::Geometry(1600, 1200), Magick::Color("black"));
        target.classType(Magick::DirectClass);
        tracker.RenderTo(target);
        const double exportMs = ms(start);
        ok = ok && loaded && tracker.m_nExtraWidth > 10;
        std::printf(
            "16384^2 %s frame: load %.0f ms, render at a new size %.0f ms, export %.0f ms (framed: %s) "
            "[load %s]\n",
            type, loadMs, renderMs, exportMs, tracker.m_nExtraWidth > 10 ? "yes" : "NO",
            benchphotos::LoadAverage().c_str());
    }
    std::printf("big frame child: peak resident %.1f MiB\n", benchphotos::PeakResidentKb() / 1024.0);
    return ok ? 0 : 1;
}

} // namespace

int main(int argc, char** argv)
{
    PixelMemory::ApplyProcessPolicy(); // the program's memory settings, before any thread
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    Magick::InitializeMagick(argv[0]);

    QString photoDir;
    std::vector<char*> rest{argv[0]};
    bool child = false;
    bool bigFrame = true;
    QString bigFrameChild;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--photos" && i + 1 < argc)
            photoDir = QString::fromLocal8Bit(argv[++i]);
        else if (arg == "--resident-child")
            child = true;
        else if (arg == "--no-big-frame")
            bigFrame = false;
        else if (arg == "--big-frame-child" && i + 1 < argc)
            bigFrameChild = QString::fromLocal8Bit(argv[++i]);
        else
            rest.push_back(argv[i]);
    }
    // The sample frames are found relative to the data folder, as the program runs.
    const QString exe = QCoreApplication::applicationDirPath();
    QDir::setCurrent(QStringLiteral(DRAVIK_SOURCE_DIR "/data"));
    g_frame = LargestSampleFrame();
    const QStringList photos = photoDir.isEmpty()
                                   ? benchphotos::EnsurePhotos(QDir(exe).filePath("bench-photos"), 20)
                                   : benchphotos::PhotosOf(photoDir);
    if (child)
        return ResidentChild(photos);
    if (!bigFrameChild.isEmpty())
        return photos.isEmpty() ? 1 : BigFrameChild(photos.first(), bigFrameChild);

    QTemporaryDir dir;
    g_dir = &dir;
    std::printf("frame: %s; load %s\n", g_frame.empty() ? "(none found)" : g_frame.c_str(),
                benchphotos::LoadAverage().c_str());

    int restc = int(rest.size());
    benchmark::Initialize(&restc, rest.data());
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    const std::string bigName = "BM_Render/4000/3000/min_time:2.000/process_time/real_time",
                      smallName = "BM_Render/400/300/min_time:2.000/process_time/real_time";
    const double big = reporter.perIteration[bigName], small = reporter.perIteration[smallName];
    const double bigCpu = reporter.cpuPerIteration[bigName], smallCpu = reporter.cpuPerIteration[smallName];
    if (big > 0 && small > 0 && bigCpu > 0 && smallCpu > 0)
        std::printf("Render 4000x3000: %.2f ms, 400x300: %.2f ms, ratio %.2f (process CPU %.2f / %.2f ms, "
                    "ratio %.2f; "
                    "target <= 1.5); load %s\n",
                    big, small, big / small, bigCpu, smallCpu, bigCpu / smallCpu,
                    benchphotos::LoadAverage().c_str());
    std::fflush(stdout);

    QStringList args{"--resident-child"};
    if (!photoDir.isEmpty())
        args << "--photos" << photoDir;
    QProcess resident;
    resident.setProcessChannelMode(QProcess::ForwardedChannels);
    resident.start(QCoreApplication::applicationFilePath(), args);
    resident.waitForFinished(-1);
    if (bigFrame) {
        QStringList frameArgs{"--big-frame-child", QDir(exe).filePath("bench-photos")};
        if (!photoDir.isEmpty())
            frameArgs << "--photos" << photoDir;
        QProcess framed;
        framed.setProcessChannelMode(QProcess::ForwardedChannels);
        framed.start(QCoreApplication::applicationFilePath(), frameArgs);
        framed.waitForFinished(-1);
    }
    std::printf("load %s\n", benchphotos::LoadAverage().c_str());
    benchmark::Shutdown();
    return 0;
}
