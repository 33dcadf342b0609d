// Thumbnails of camera-sized JPEGs through ThumbnailList::LoadThumbnail,
// against `gm convert -size 128x128 in.jpg -thumbnail 64x64 out.bmp` on the
// same files in the same run.
//
//   ThumbnailBench [--photos DIR] [benchmark options]
//
// The photos are made on the first run (DIR defaults to thumbnail-photos next
// to the executable) and reused afterwards.

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <string>
#include <thread>
#include <vector>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <Magick++.h>

#include <benchmark/benchmark.h>

#include "common/ThumbnailList.h"

namespace {

constexpr int kPhotos = 20;
constexpr int kRounds = 3;
constexpr unsigned kWidth = 4000;
constexpr unsigned kHeight = 3000;

using Clock = std::chrono::steady_clock;
using Magick::Quantum; // named by the channel scaling macros

QStringList g_photos;
QString g_gm;
QString g_outDir;
// Per round, per file, milliseconds.
std::vector<std::vector<double>> g_thumbMs;
std::vector<std::vector<double>> g_gmMs;

Magick::Color Rgb(unsigned r, unsigned g, unsigned b)
{
    return Magick::Color(ScaleCharToQuantum(r), ScaleCharToQuantum(g), ScaleCharToQuantum(b));
}

// Sky-to-ground gradient, a few dozen shapes and sensor-like grain, JPEG
// quality 90 like a camera's: one picture per seed.
void MakePhoto(int seed, const Magick::Image& grain, const QString& path)
{
    const unsigned s = unsigned(seed);
    Magick::Image photo;
    photo.size(Magick::Geometry(kWidth, kHeight));
    char gradient[64];
    std::snprintf(gradient, sizeof gradient, "gradient:#%02x%02x%02x-#%02x%02x%02x", 20 + s * 7 % 90,
                  60 + s * 11 % 120, 120 + s * 5 % 130, 200 + s * 3 % 55, 150 + s * 13 % 100,
                  60 + s * 17 % 90);
    photo.read(gradient);
    photo.strokeColor(Magick::Color());
    for (unsigned i = 0; i < 24; ++i) {
        const unsigned k = s * 31 + i * 17;
        photo.fillColor(Rgb(k * 37 % 256, k * 59 % 256, k * 83 % 256));
        const double x = (k * 173) % kWidth;
        const double y = (k * 251) % kHeight;
        const double r = 80 + (k * 7) % 400;
        if (i % 2)
            photo.draw(Magick::DrawableCircle(x, y, x + r, y));
        else
            photo.draw(Magick::DrawableRectangle(x, y, x + r * 1.5, y + r));
    }
    photo.composite(grain, (s * 97) % 500, (s * 61) % 400, Magick::OverlayCompositeOp);
    photo.depth(8);
    photo.quality(90);
    photo.magick("JPEG");
    photo.write(QDir::toNativeSeparators(path).toStdString());
}

QStringList EnsurePhotos(const QString& dir)
{
    QDir().mkpath(dir);
    QStringList paths;
    std::vector<int> missing;
    for (int i = 0; i < kPhotos; ++i) {
        const QString path = QDir(dir).filePath(QString("photo%1.jpg").arg(i, 2, 10, QLatin1Char('0')));
        paths << path;
        if (!QFileInfo::exists(path))
            missing.push_back(i);
    }
    if (missing.empty())
        return paths;
    std::printf("making %zu photos of %ux%u in %s\n", missing.size(), kWidth, kHeight, qPrintable(dir));
    std::fflush(stdout);
    // Grain at half resolution, enlarged: coarse like a camera's noise.
    Magick::Image grain(Magick::Geometry(kWidth / 2 + 250, kHeight / 2 + 200), Magick::Color("gray50"));
    grain.addNoise(Magick::GaussianNoise);
    grain.scale(Magick::Geometry(kWidth + 500, kHeight + 400));
    const unsigned workers = std::max(1u, std::min(std::thread::hardware_concurrency(), 8u));
    std::vector<std::thread> threads;
    for (unsigned w = 0; w < workers; ++w) {
        threads.emplace_back([&, w] {
            Magick::Image own = grain; // a pixel cache of its own per thread
            own.modifyImage();
            for (std::size_t j = w; j < missing.size(); j += workers)
                MakePhoto(missing[j], own, paths[missing[j]] + ".part");
        });
    }
    for (std::thread& t : threads)
        t.join();
    for (int i : missing)
        QFile::rename(paths[i] + ".part", paths[i]);
    return paths;
}

double Median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

double Sum(const std::vector<double>& v)
{
    double total = 0;
    for (double x : v)
        total += x;
    return total;
}

void BM_LoadThumbnail(benchmark::State& state)
{
    ThumbnailList list;
    list.Create(64, 64);
    list.SetImageCount(int(g_photos.size()));
    for (auto _ : state) {
        std::vector<double> ms;
        for (int i = 0; i < g_photos.size(); ++i) {
            const auto start = Clock::now();
            const bool ok = list.LoadThumbnail(g_photos[i], i);
            ms.push_back(std::chrono::duration<double, std::milli>(Clock::now() - start).count());
            if (!ok)
                state.SkipWithError("LoadThumbnail failed");
        }
        g_thumbMs.push_back(ms);
    }
}

void BM_GmThumbnail(benchmark::State& state)
{
    for (auto _ : state) {
        std::vector<double> ms;
        for (int i = 0; i < g_photos.size(); ++i) {
            const QString out = QDir(g_outDir).filePath(QString("gm%1.bmp").arg(i));
            const auto start = Clock::now();
            const int rc = QProcess::execute(
                g_gm, {"convert", "-size", "128x128", g_photos[i], "-thumbnail", "64x64", out});
            ms.push_back(std::chrono::duration<double, std::milli>(Clock::now() - start).count());
            if (rc != 0)
                state.SkipWithError("gm convert failed");
        }
        g_gmMs.push_back(ms);
    }
}

void PrintSummary()
{
    if (g_thumbMs.empty() || g_gmMs.empty())
        return;
    std::printf("\n%-12s %16s %16s %8s\n", "file", "LoadThumbnail ms", "gm convert ms", "ratio");
    for (int i = 0; i < g_photos.size(); ++i) {
        std::vector<double> t, g;
        for (const auto& round : g_thumbMs)
            t.push_back(round[std::size_t(i)]);
        for (const auto& round : g_gmMs)
            g.push_back(round[std::size_t(i)]);
        std::printf("%-12s %16.1f %16.1f %8.2f\n", qPrintable(QFileInfo(g_photos[i]).fileName()), Median(t),
                    Median(g), Median(t) / Median(g));
    }
    std::vector<double> thumbSums, gmSums;
    for (const auto& round : g_thumbMs)
        thumbSums.push_back(Sum(round));
    for (const auto& round : g_gmMs)
        gmSums.push_back(Sum(round));
    const double thumb = Median(thumbSums);
    const double gm = Median(gmSums);
    std::printf("\nsum over %lld files, median of %zu rounds: LoadThumbnail %.1f ms, gm convert %.1f ms\n",
                static_cast<long long>(g_photos.size()), thumbSums.size(), thumb, gm);
    std::printf("ratio LoadThumbnail / gm convert = %.3f\n", thumb / gm);
}

} // namespace

BENCHMARK(BM_LoadThumbnail)->Iterations(1)->Repetitions(kRounds)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_GmThumbnail)->Iterations(1)->Repetitions(kRounds)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    Magick::InitializeMagick(*argv);

    QString photos = QDir(QCoreApplication::applicationDirPath()).filePath("thumbnail-photos");
    std::vector<char*> rest{argv[0]};
    for (int i = 1; i < argc; ++i) {
        if (std::string(argv[i]) == "--photos" && i + 1 < argc)
            photos = QString::fromLocal8Bit(argv[++i]);
        else
            rest.push_back(argv[i]);
    }
    g_gm = QStandardPaths::findExecutable("gm");
    if (g_gm.isEmpty()) {
        std::fprintf(stderr, "gm is not installed (apt-get install graphicsmagick)\n");
        return 2;
    }
    QTemporaryDir out;
    g_outDir = out.path();
    g_photos = EnsurePhotos(photos);

    int restc = int(rest.size());
    benchmark::Initialize(&restc, rest.data());
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    PrintSummary();
    return 0;
}
