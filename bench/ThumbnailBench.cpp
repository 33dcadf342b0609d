// 64 x 64 thumbnails of camera-like JPEGs through ThumbnailList::LoadThumbnail
// (as a loader thread calls it), against, in the same run on the same files:
//   the decode floor: the file read and decoded at 1/8 by the library the
//     program links (libjpeg-turbo's scaled decode), nothing else;
//   gm batch: one gm process running "convert -size 128x128 in.jpg
//     -thumbnail 64x64 out.bmp" for every file; its start-up, measured on a
//     16 x 16 JPEG, is printed and subtracted once.
// Sums over the files, median of the rounds; the machine's load beside them.
//
//   ThumbnailBench [--photos DIR] [--rounds N]
//
// Without --photos, 20 photos are made on the first run (thumbnail-photos
// next to the executable) and reused afterwards.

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

double GmRun(const QString& gm, const QStringList& args)
{
    const auto start = Clock::now();
    if (QProcess::execute(gm, args) != 0)
        std::fprintf(stderr, "gm %s failed\n", qPrintable(args.join(' ')));
    return Ms(start);
}

} // namespace

int main(int argc, char** argv)
{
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
    // The peer's commands, one line per file, and its start-up on a tiny JPEG.
    const QString commands = out.filePath("thumbnails.gm");
    {
        QFile file(commands);
        file.open(QIODevice::WriteOnly);
        for (int i = 0; i < photos.size(); ++i)
            file.write(QString("convert -size 128x128 \"%1\" -thumbnail 64x64 \"%2\"\n")
                           .arg(photos[i], out.filePath(QString("gm%1.bmp").arg(i)))
                           .toLocal8Bit());
    }
    const QString tiny = out.filePath("tiny.jpg");
    {
        Magick::Image small(Magick::Geometry(16, 16), Magick::Color("gray"));
        small.magick("JPEG");
        small.write(tiny.toStdString());
    }

    ThumbnailList list;
    list.Create(64, 64);
    list.SetImageCount(int(photos.size()));
    // One untimed pass of each: the disk cache and the first thread pools.
    for (int i = 0; i < photos.size(); ++i) {
        list.LoadThumbnail(photos[i], i);
        Floor(photos[i]);
    }
    GmRun(gm, {"batch", "-echo", "off", commands});

    std::vector<double> ours, floors, batches, startups;
    for (int r = 0; r < rounds; ++r) {
        double o = 0, f = 0;
        for (int i = 0; i < photos.size(); ++i) {
            auto start = Clock::now();
            if (!list.LoadThumbnail(photos[i], i))
                std::fprintf(stderr, "LoadThumbnail failed on %s\n", qPrintable(photos[i]));
            o += Ms(start);
            f += Floor(photos[i]);
        }
        ours.push_back(o);
        floors.push_back(f);
        batches.push_back(GmRun(gm, {"batch", "-echo", "off", commands}));
        std::vector<double> s;
        for (int k = 0; k < 5; ++k)
            s.push_back(GmRun(gm, {"convert", tiny, out.filePath("tiny.bmp")}));
        startups.push_back(Median(s));
        std::printf(
            "round %d: LoadThumbnail %.1f ms, floor %.1f ms, gm batch %.1f ms (start-up %.1f ms); load %s\n",
            r + 1, o, f, batches.back(), startups.back(), LoadAverage().c_str());
        std::fflush(stdout);
    }
    const double o = Median(ours), f = Median(floors), b = Median(batches), s = Median(startups);
    const double n = double(photos.size());
    std::printf("\nper thumbnail, median of %d rounds: LoadThumbnail %.2f ms, decode floor %.2f ms, "
                "gm batch %.2f ms (%.2f ms with its start-up of %.1f ms)\n",
                rounds, o / n, f / n, (b - s) / n, b / n, s);
    std::printf("ratio LoadThumbnail / decode floor = %.3f (target <= 1.5)\n", o / f);
    std::printf("ratio LoadThumbnail / gm batch = %.3f (start-up subtracted; %.3f with it)\n", o / (b - s),
                o / b);
    std::printf("load %s\n", LoadAverage().c_str());
    return 0;
}
