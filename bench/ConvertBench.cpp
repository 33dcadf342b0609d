// ConvertFile on camera-sized JPEGs against the library's own command line,
// in one run on the same files:
//   (a) no filter            vs  gm convert in.jpg -quality 90 out.jpg
//   (b) Scale 50% bicubic, Sharpen radius 1, Brightness +1
//                            vs  gm convert in.jpg -filter Catrom -resize 50%
//                                -unsharp 1x1+1+0.05 -gamma 1.1 -quality 90 out.jpg
// Per-file times (median of the rounds) and each ratio on the summed times
// (median of the rounds); then the peak resident memory of one 12-megapixel
// conversion with every filter on, measured in a child process of its own.
//
//   ConvertBench [--photos DIR] [--rounds N]
//
// The photos are made on the first run (DIR defaults to convert-photos next
// to the executable) and reused afterwards.

#include <sys/resource.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <string>
#include <thread>
#include <vector>

#include <QCoreApplication>
#include <QGuiApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <Magick++.h>

#include "batch/CTolvaneDoc.h"
#include "batch/ConversionJob.h"
#include "batch/ConvertFile.h"
#include "batch/filters/BrightnessFilter.h"
#include "batch/filters/FrameFilter.h"
#include "batch/filters/ScaleFilter.h"
#include "batch/filters/SharpenFilter.h"
#include "common/StringHelpers.h"

namespace {

constexpr int kPhotos = 10;
constexpr unsigned kWidth = 4000;
constexpr unsigned kHeight = 3000;

using Clock = std::chrono::steady_clock;

// A landscape-like picture per seed: a fractal plasma enlarged to camera
// size, a sky gradient blended in, and fine grain; JPEG quality 92.
void MakePhoto(int seed, const QString& path)
{
    Magick::Image plasma;
    plasma.size(Magick::Geometry(kWidth / 8, kHeight / 8));
    plasma.read(FormatString("plasma:#%02x%02x%02x-#%02x%02x%02x", 30 + seed * 19 % 150, 80 + seed * 7 % 120,
                             40 + seed * 23 % 160, 180 + seed * 5 % 70, 140 + seed * 11 % 100,
                             90 + seed * 13 % 120));
    plasma.filterType(Magick::CatromFilter);
    plasma.zoom(Magick::Geometry(kWidth, kHeight));
    Magick::Image sky;
    sky.size(Magick::Geometry(kWidth, kHeight));
    sky.read("gradient:#6090d0-#d0c0a0");
    plasma.composite(sky, 0, 0, Magick::MultiplyCompositeOp);
    plasma.addNoise(Magick::UniformNoise);
    plasma.depth(8);
    plasma.quality(92);
    plasma.magick("JPEG");
    plasma.write(WideToAnsi(path));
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
    if (!missing.empty()) {
        std::printf("making %zu photos of %ux%u in %s\n", missing.size(), kWidth, kHeight, qPrintable(dir));
        std::fflush(stdout);
    }
    for (int i : missing) {
        MakePhoto(i, paths[i] + ".part.jpg");
        QFile::rename(paths[i] + ".part.jpg", paths[i]);
    }
    return paths;
}

double Median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

double Ms(Clock::time_point start)
{
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

struct Comparison
{
    const char* name;
    QStringList gmOptions; // between the input and the output
    // rounds x files
    std::vector<std::vector<double>> ours;
    std::vector<std::vector<double>> gm;
};

std::unique_ptr<ConversionJob> Job(bool filters)
{
    CTolvaneDoc doc;
    doc.OnNewDocument();
    if (filters) {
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
    }
    return ConversionJob::Take(doc, QString(), false);
}

void RunRound(Comparison& c, const ConversionJob& job, const QStringList& photos, const QString& gm,
              const QString& outOurs, const QString& outGm)
{
    std::vector<double> ours, theirs;
    for (const QString& photo : photos) {
        auto start = Clock::now();
        if (!ConvertFile(".jpg", job, WideToAnsi(photo), WideToAnsi(outOurs), 90))
            std::fprintf(stderr, "ConvertFile failed on %s\n", qPrintable(photo));
        ours.push_back(Ms(start));

        const QString out = QDir(outGm).filePath(QFileInfo(photo).fileName());
        QStringList args{"convert", photo};
        args << c.gmOptions << "-quality"
             << "90" << out;
        start = Clock::now();
        if (QProcess::execute(gm, args) != 0)
            std::fprintf(stderr, "gm convert failed on %s\n", qPrintable(photo));
        theirs.push_back(Ms(start));
    }
    c.ours.push_back(ours);
    c.gm.push_back(theirs);
}

void Print(const Comparison& c, const QStringList& photos)
{
    std::printf("\n(%s)\n%-12s %14s %14s %8s\n", c.name, "file", "ConvertFile ms", "gm convert ms", "ratio");
    for (int i = 0; i < photos.size(); ++i) {
        std::vector<double> o, g;
        for (size_t r = 0; r < c.ours.size(); ++r) {
            o.push_back(c.ours[r][size_t(i)]);
            g.push_back(c.gm[r][size_t(i)]);
        }
        std::printf("%-12s %14.1f %14.1f %8.2f\n", qPrintable(QFileInfo(photos[i]).fileName()), Median(o),
                    Median(g), Median(o) / Median(g));
    }
    std::vector<double> oursSums, gmSums;
    for (size_t r = 0; r < c.ours.size(); ++r) {
        double o = 0, g = 0;
        for (size_t i = 0; i < c.ours[r].size(); ++i) {
            o += c.ours[r][i];
            g += c.gm[r][i];
        }
        oursSums.push_back(o);
        gmSums.push_back(g);
        std::printf("round %zu: ConvertFile %.1f ms, gm convert %.1f ms, ratio %.3f\n", r + 1, o, g, o / g);
    }
    const double o = Median(oursSums);
    const double g = Median(gmSums);
    std::printf("sum over %lld files, median of %zu rounds: ConvertFile %.1f ms, gm convert %.1f ms\n",
                static_cast<long long>(photos.size()), oursSums.size(), o, g);
    std::printf("ratio (%s) ConvertFile / gm convert = %.3f (target <= 1.0)\n", c.name, o / g);
}

long ResidentKb()
{
    QFile status("/proc/self/status");
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray& line : status.readAll().split('\n')) {
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').first().toLong();
    }
    return -1;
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
    const long before = ResidentKb();
    const auto start = Clock::now();
    const bool ok = ConvertFile(".jpg", *job, WideToAnsi(photo), WideToAnsi(out), 90).converted;
    const double ms = Ms(start);
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    std::printf("every filter on%s: %s in %.0f ms; resident before %ld KiB, peak %ld KiB (%.1f MiB)\n",
                framed ? " (frame included)" : " (no frame definition found)", ok ? "converted" : "FAILED",
                ms, before, usage.ru_maxrss, usage.ru_maxrss / 1024.0);
    return ok ? 0 : 1;
}

} // namespace

int main(int argc, char** argv)
{
    // The text overlays measure with fonts, which need a GUI application.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    Magick::InitializeMagick(*argv);

    QString photos = QDir(QCoreApplication::applicationDirPath()).filePath("convert-photos");
    int rounds = 3;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--photos" && i + 1 < argc)
            photos = QString::fromLocal8Bit(argv[++i]);
        else if (arg == "--rounds" && i + 1 < argc)
            rounds = std::max(1, std::atoi(argv[++i]));
        else if (arg == "--rss-child" && i + 2 < argc)
            return RssChild(QString::fromLocal8Bit(argv[i + 1]), QString::fromLocal8Bit(argv[i + 2]));
    }
    const QString gm = QStandardPaths::findExecutable("gm");
    if (gm.isEmpty()) {
        std::fprintf(stderr, "gm is not installed (apt-get install graphicsmagick)\n");
        return 2;
    }
    const QStringList files = EnsurePhotos(photos);
    QTemporaryDir outOurs, outGm;

    Comparison plain{"a: no filter", {}, {}, {}};
    Comparison filtered{"b: scale 50% bicubic, sharpen 1, brightness +1",
                        {"-filter", "Catrom", "-resize", "50%", "-unsharp", "1x1+1+0.05", "-gamma", "1.1"},
                        {},
                        {}};
    const auto plainJob = Job(false);
    const auto filterJob = Job(true);
    std::printf("%d rounds over %lld photos, %u threads\n", rounds, static_cast<long long>(files.size()),
                std::thread::hardware_concurrency());
    // One untimed pass each, so that neither side's first round pays for
    // start-up (thread pools, allocator growth, the disk cache).
    {
        Comparison warm{"warm-up", filtered.gmOptions, {}, {}};
        RunRound(warm, *filterJob, files.mid(0, 1), gm, outOurs.path(), outGm.path());
        warm.gmOptions.clear();
        RunRound(warm, *plainJob, files.mid(0, 1), gm, outOurs.path(), outGm.path());
    }
    for (int r = 0; r < rounds; ++r) {
        RunRound(plain, *plainJob, files, gm, outOurs.path(), outGm.path());
        RunRound(filtered, *filterJob, files, gm, outOurs.path(), outGm.path());
        std::printf("round %d done\n", r + 1);
        std::fflush(stdout);
    }
    Print(plain, files);
    Print(filtered, files);

    std::printf("\n");
    std::fflush(stdout);
    QProcess child;
    child.setProcessChannelMode(QProcess::ForwardedChannels);
    child.start(QCoreApplication::applicationFilePath(), {"--rss-child", files.first(), outOurs.path()});
    child.waitForFinished(-1);
    return 0;
}
