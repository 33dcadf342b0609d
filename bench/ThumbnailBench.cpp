// 64 x 64 thumbnails of camera-like JPEGs through ThumbnailList::LoadThumbnail
// (as a loader thread calls it), against, in the same run on the same files:
//   the decode floor: the file read and decoded at 1/8 by the library the
//     program links (libjpeg-turbo's scaled decode), nothing else;
//   gm batch: one gm process running "convert -size 128x128 in.jpg
//     -thumbnail 64x64 out.bmp" for every file; its start-up, measured on a
//     16 x 16 JPEG, is printed and subtracted once;
//   vipsthumbnail -s 64x64 over every file in one process (skipped when it
//     is missing), its start-up subtracted the same way.
// The program's side and the floor each run in a process of their own per
// round, alternately first. Sums over the files; ratios are the median of
// the rounds' ratios; the machine's load beside them.
//
//   ThumbnailBench [--photos DIR] [--rounds N]
//
// Without --photos, 20 photos are made on the first run (thumbnail-photos
// next to the executable) and reused afterwards.

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <Magick++.h>

#include "common/ThumbnailList.h"
#include "framework/PixelMemory.h"
#include "support/BenchPhotos.h"

using namespace benchphotos;

namespace {

using Clock = std::chrono::steady_clock;

double Ms(Clock::time_point start)
{
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

double Floor(const QString& path)
{
    const auto start = Clock::now();
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return -1;
    const QByteArray bytes = file.readAll();
    Magick::Image image;
    image.size(Magick::Geometry(64, 64)); // the decoder's largest reduction, 1/8
    image.read(Magick::Blob(bytes.constData(), size_t(bytes.size())));
    return Ms(start);
}

double Run(const QString& program, const QStringList& args)
{
    const auto start = Clock::now();
    if (QProcess::execute(program, args) != 0)
        std::fprintf(stderr, "%s %s failed\n", qPrintable(program), qPrintable(args.mid(0, 3).join(' ')));
    return Ms(start);
}

// One side over every file, in a process of its own: alternating the two in
// one process made a progressive JPEG's cost follow the allocator's state.
int SideChild(const QString& side, const QString& listFile)
{
    QFile file(listFile);
    if (!file.open(QIODevice::ReadOnly))
        return 2;
    const QStringList photos = QString::fromLocal8Bit(file.readAll()).split('\n', Qt::SkipEmptyParts);
    if (photos.isEmpty())
        return 2;
    ThumbnailList list;
    list.Create(64, 64);
    list.SetImageCount(int(photos.size()));
    const bool thumbs = side == "thumb";
    // One untimed file: the libraries' first-call costs.
    if (thumbs)
        list.LoadThumbnail(photos[0], 0);
    else
        Floor(photos[0]);
    const auto start = Clock::now();
    for (int i = 0; i < photos.size(); ++i) {
        if (thumbs && !list.LoadThumbnail(photos[i], i))
            std::fprintf(stderr, "LoadThumbnail failed on %s\n", qPrintable(photos[i]));
        if (!thumbs)
            Floor(photos[i]);
    }
    std::printf("SIDE %.3f\n", Ms(start));
    return 0;
}

// Runs one side's child; its sum in milliseconds (negative on failure).
double Side(const char* side, const QString& listFile)
{
    QProcess child;
    child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    child.start(QCoreApplication::applicationFilePath(), {"--side", side, listFile});
    child.waitForFinished(-1);
    const QList<QByteArray> fields = child.readAllStandardOutput().trimmed().split(' ');
    if (child.exitCode() != 0 || fields.size() != 2 || fields[0] != "SIDE") {
        std::fprintf(stderr, "the %s child failed\n", side);
        return -1;
    }
    return fields[1].toDouble();
}

} // namespace

int main(int argc, char** argv)
{
    PixelMemory::ApplyProcessPolicy(); // the program's memory settings, before any thread
    if (argc == 4 && std::string(argv[1]) == "--side") {
        QCoreApplication app(argc, argv);
        Magick::InitializeMagick(*argv);
        return SideChild(QString::fromLocal8Bit(argv[2]), QString::fromLocal8Bit(argv[3]));
    }
    QCoreApplication app(argc, argv);
    Magick::InitializeMagick(*argv);

    QString dir;
    int rounds = 3;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--photos" && i + 1 < argc)
            dir = QString::fromLocal8Bit(argv[++i]);
        else if (arg == "--rounds" && i + 1 < argc)
            rounds = std::max(1, std::atoi(argv[++i]));
    }
    const QString gm = QStandardPaths::findExecutable("gm");
    if (gm.isEmpty()) {
        std::fprintf(stderr, "gm is not installed (apt-get install graphicsmagick)\n");
        return 2;
    }
    const QString vips = QStandardPaths::findExecutable("vipsthumbnail");
    if (vips.isEmpty())
        std::printf("vipsthumbnail is not installed (apt-get install libvips-tools): that peer is skipped\n");
    const QStringList photos =
        dir.isEmpty()
            ? EnsurePhotos(QDir(QCoreApplication::applicationDirPath()).filePath("bench-photos"), 20)
            : PhotosOf(dir);
    if (photos.isEmpty()) {
        std::fprintf(stderr, "no photos\n");
        return 2;
    }
    qint64 bytes = 0;
    for (const QString& p : photos)
        bytes += QFileInfo(p).size();
    std::printf("%lld photos, %.1f MB on average; load %s\n", static_cast<long long>(photos.size()),
                bytes / 1e6 / photos.size(), LoadAverage().c_str());

    QTemporaryDir out;
    const QString listFile = out.filePath("photos.txt");
    {
        QFile file(listFile);
        file.open(QIODevice::WriteOnly);
        file.write(photos.join('\n').toLocal8Bit() + '\n');
    }
    // The peers' commands: gm's, one line per file; vipsthumbnail takes them all.
    const QString commands = out.filePath("thumbnails.gm");
    {
        QFile file(commands);
        file.open(QIODevice::WriteOnly);
        for (int i = 0; i < photos.size(); ++i)
            file.write(QString("convert -size 128x128 \"%1\" -thumbnail 64x64 \"%2\"\n")
                           .arg(photos[i], out.filePath(QString("gm%1.bmp").arg(i)))
                           .toLocal8Bit());
    }
    QDir().mkpath(out.filePath("vips"));
    const QStringList vipsArgs = QStringList{"-s", "64x64", "-o", out.filePath("vips") + "/%s.ppm"} + photos;
    const QString tiny = out.filePath("tiny.jpg");
    {
        Magick::Image small(Magick::Geometry(16, 16), Magick::Color("gray"));
        small.magick("JPEG");
        small.write(tiny.toStdString());
    }
    const QStringList vipsTiny{"-s", "64x64", "-o", out.filePath("vips") + "/%s.ppm", tiny};

    // One untimed pass of each: the disk cache.
    Side("thumb", listFile);
    Side("floor", listFile);
    Run(gm, {"batch", "-echo", "off", commands});
    if (!vips.isEmpty())
        Run(vips, vipsArgs);

    std::vector<double> ours, floors, batches, startups, vipsRuns, vipsStartups, gmNet, vipsNet;
    for (int r = 0; r < rounds; ++r) {
        // Alternately first, so that neither side always follows the other.
        double o, f;
        if (r % 2) {
            f = Side("floor", listFile);
            o = Side("thumb", listFile);
        } else {
            o = Side("thumb", listFile);
            f = Side("floor", listFile);
        }
        ours.push_back(o);
        floors.push_back(f);
        batches.push_back(Run(gm, {"batch", "-echo", "off", commands}));
        std::vector<double> s;
        for (int k = 0; k < 5; ++k)
            s.push_back(Run(gm, {"convert", tiny, out.filePath("tiny.bmp")}));
        startups.push_back(Median(s));
        gmNet.push_back(batches.back() - startups.back());
        std::printf("round %d: LoadThumbnail %.1f ms, floor %.1f ms, gm batch %.1f ms (start-up %.1f ms)", r + 1,
                    o, f, batches.back(), startups.back());
        if (!vips.isEmpty()) {
            vipsRuns.push_back(Run(vips, vipsArgs));
            s.clear();
            for (int k = 0; k < 5; ++k)
                s.push_back(Run(vips, vipsTiny));
            vipsStartups.push_back(Median(s));
            vipsNet.push_back(vipsRuns.back() - vipsStartups.back());
            std::printf(", vipsthumbnail %.1f ms (start-up %.1f ms)", vipsRuns.back(), vipsStartups.back());
        }
        std::printf("; load %s\n", LoadAverage().c_str());
        std::fflush(stdout);
    }
    const double o = Median(ours), f = Median(floors), b = Median(batches), s = Median(startups);
    const double n = double(photos.size());
    std::printf("\nper thumbnail, median of %d rounds, each side in its own process: LoadThumbnail %.2f ms, "
                "decode floor %.2f ms, gm batch %.2f ms (%.2f ms with its start-up of %.1f ms)\n",
                rounds, o / n, f / n, (b - s) / n, b / n, s);
    if (!vips.isEmpty())
        std::printf("vipsthumbnail %.2f ms (%.2f ms with its start-up of %.1f ms)\n",
                    Median(vipsNet) / n, Median(vipsRuns) / n, Median(vipsStartups));
    std::printf("ratio LoadThumbnail / decode floor = %.3f (median of the pairs'; target <= 1.5)\n",
                MedianOfRatios(ours, floors));
    std::printf("ratio LoadThumbnail / gm batch = %.3f (start-up subtracted; %.3f with it)\n",
                MedianOfRatios(ours, gmNet), MedianOfRatios(ours, batches));
    if (!vips.isEmpty())
        std::printf("ratio LoadThumbnail / vipsthumbnail = %.3f (start-up subtracted; %.3f with it)\n",
                    MedianOfRatios(ours, vipsNet), MedianOfRatios(ours, vipsRuns));
    std::printf("load %s\n", LoadAverage().c_str());
    return 0;
}
