// Render cost of a collage photo from a camera-sized and from a small picture, and the
// resident memory of a collage of camera photos.

#include <cstdio>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>

#include <Magick++.h>
#include <benchmark/benchmark.h>

#include "collage/CZarnovaDoc.h"
#include "collage/FrameDefinition.h"
#include "collage/FrameFiles.h"
#include "collage/PhotoTracker.h"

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
BENCHMARK(BM_Render)->Args({4000, 3000})->Args({400, 300})->Unit(benchmark::kMillisecond)->MinTime(2.0);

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

long ResidentKilobytes()
{
    long pages = 0, resident = 0;
    if (FILE* f = std::fopen("/proc/self/statm", "r")) {
        if (std::fscanf(f, "%ld %ld", &pages, &resident) != 2)
            resident = 0;
        std::fclose(f);
    }
    return resident * 4;
}

} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    Magick::InitializeMagick(argv[0]);
    benchmark::Initialize(&argc, argv);

    QTemporaryDir dir;
    g_dir = &dir;
    // The sample frames are found relative to the data folder, as the program runs.
    QDir::setCurrent(
        QFileInfo(QStringLiteral(__FILE__)).absoluteDir().absoluteFilePath(QStringLiteral("../data")));
    g_frame = LargestSampleFrame();
    std::printf("frame: %s\n", g_frame.empty() ? "(none found)" : g_frame.c_str());

    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    const std::string bigName = "BM_Render/4000/3000/min_time:2.000",
                      smallName = "BM_Render/400/300/min_time:2.000";
    const double big = reporter.perIteration[bigName], small = reporter.perIteration[smallName];
    const double bigCpu = reporter.cpuPerIteration[bigName], smallCpu = reporter.cpuPerIteration[smallName];
    if (big > 0 && small > 0 && bigCpu > 0 && smallCpu > 0)
        std::printf(
            "Render 4000x3000: %.2f ms, 400x300: %.2f ms, ratio %.2f (CPU %.2f / %.2f ms, ratio %.2f; "
            "target <= 1.5)\n",
            big, small, big / small, bigCpu, smallCpu, bigCpu / smallCpu);

    const QString camera = MakePhoto(4000, 3000);
    const long before = ResidentKilobytes();
    CZarnovaDoc doc;
    std::vector<std::unique_ptr<PhotoTracker>> trackers;
    for (int i = 0; i < 20; ++i) {
        auto t = std::make_unique<PhotoTracker>(&doc);
        if (t->Load(AddItem(doc, camera)))
            trackers.push_back(std::move(t));
    }
    const long after = ResidentKilobytes();
    std::printf(
        "20 trackers of 4000x3000 photos (%zu loaded): resident %.1f MB (%.1f MB before loading, %.1f MB "
        "added; target <= 400 MB)\n",
        trackers.size(), after / 1024.0, before / 1024.0, (after - before) / 1024.0);
    benchmark::Shutdown();
    return 0;
}
