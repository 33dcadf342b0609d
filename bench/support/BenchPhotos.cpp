/*
 * Makes and lists the JPEG test photos, reads process and machine figures from /proc and
 * getrusage, takes medians and writes a gradient PNG. EnsurePhotos makes only the numbered photos
 * that are missing, spreads them over at most eight threads, and has each write a ".part" file
 * that is renamed only after every thread has joined. Cores counts the CPUs in the affinity mask,
 * so worker counts follow taskset or a container. Median and MedianOfRatios compare two sides run
 * by run: the i-th value of one is paired with the i-th of the other.
 */
#include "support/BenchPhotos.h"

#include <sched.h>
#include <sys/resource.h>

#include <algorithm>
#include <csetjmp>
#include <cstdio>
#include <thread>
#include <vector>

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <Magick++.h>
#include <png.h>

namespace benchphotos {

namespace {

// A landscape per seed: a fractal plasma with fine grain made at a quarter
// of the size and enlarged (detail at the scale of a camera's demosaiced
// pixels, not single-pixel noise), a sky gradient multiplied in; JPEG
// quality 92.
void MakePhoto(int seed, const QString& path, unsigned width, unsigned height)
{
    Magick::Image plasma;
    plasma.size(Magick::Geometry(width / 4, height / 4));
    char source[64];
    // Each colour channel is a base plus seed times a factor, modulo a range; seed 1 gives
    // "plasma:#31573f-#b99767".
    std::snprintf(source, sizeof source, "plasma:#%02x%02x%02x-#%02x%02x%02x", 30 + seed * 19 % 150,
                  80 + seed * 7 % 120, 40 + seed * 23 % 160, 180 + seed * 5 % 70, 140 + seed * 11 % 100,
                  90 + seed * 13 % 120);
    plasma.read(source);
    plasma.addNoise(Magick::GaussianNoise);
    // Catrom is the filter zoom uses for the fourfold enlargement.
    plasma.filterType(Magick::CatromFilter);
    plasma.zoom(Magick::Geometry(width, height));
    Magick::Image sky;
    sky.size(Magick::Geometry(width, height));
    sky.read("gradient:#6090d0-#d0c0a0");
    // Multiply darkens the plasma by the sky, which tints it top to bottom.
    plasma.composite(sky, 0, 0, Magick::MultiplyCompositeOp);
    plasma.depth(8);
    plasma.quality(92);
    plasma.magick("JPEG");
    plasma.write(path.toLocal8Bit().toStdString());
}

} // namespace

QStringList PhotosOf(const QString& dir)
{
    QStringList paths;
    for (const QString& name :
         QDir(dir).entryList({"*.jpg", "*.JPG", "*.jpeg", "*.JPEG"}, QDir::Files, QDir::Name))
        paths << QDir(dir).filePath(name);
    return paths;
}

QStringList EnsurePhotos(const QString& dir, int count, unsigned width, unsigned height)
{
    QDir().mkpath(dir);
    QStringList paths;
    std::vector<int> missing;
    for (int i = 0; i < count; ++i) {
        // Names are zero-padded to two digits, so photo07.jpg sorts before photo12.jpg in
        // PhotosOf's name order.
        const QString path = QDir(dir).filePath(QString("photo%1.jpg").arg(i, 2, 10, QLatin1Char('0')));
        paths << path;
        if (!QFileInfo::exists(path))
            missing.push_back(i);
    }
    if (missing.empty())
        return paths;
    std::printf("making %zu photos of %ux%u in %s\n", missing.size(), width, height, qPrintable(dir));
    std::fflush(stdout);
    const unsigned workers = std::min(unsigned(Cores()), 8u);
    std::vector<std::thread> threads;
    for (unsigned w = 0; w < workers; ++w) {
        threads.emplace_back([&, w] {
            // Worker w takes missing entries w, w+workers and so on; with 3 workers and 7 missing,
            // worker 0 makes entries 0, 3 and 6.
            for (std::size_t j = w; j < missing.size(); j += workers)
                MakePhoto(missing[j], paths[missing[j]] + ".part", width, height);
        });
    }
    for (std::thread& t : threads)
        t.join();
    // A photo gets its final name only after every thread has finished writing, so the existence
    // check above skips only completed files.
    for (int i : missing)
        QFile::rename(paths[i] + ".part", paths[i]);
    return paths;
}

int Cores()
{
    // The affinity mask, as the program counts it (this library does not
    // link the program's): taskset or a container may leave fewer CPUs
    // than the machine has.
    cpu_set_t set;
    CPU_ZERO(&set);
    if (sched_getaffinity(0, sizeof(set), &set) == 0)
        return std::max(1, CPU_COUNT(&set));
    // The fallback may report 0, which max turns into 1.
    return std::max(1, int(std::thread::hardware_concurrency()));
}

std::string LoadAverage()
{
    QFile file("/proc/loadavg");
    if (!file.open(QIODevice::ReadOnly))
        return "?";
    return file.readLine().trimmed().toStdString();
}

long StatusKb(const char* field)
{
    QFile status("/proc/self/status");
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray& line : status.readAll().split('\n')) {
        if (line.startsWith(field))
            return line.mid(int(qstrlen(field))).trimmed().split(' ').first().toLong();
    }
    return -1;
}

long PeakResidentKb()
{
    // Not getrusage: its peak survives exec, so a child started from a big
    // parent reports the parent's peak. VmHWM belongs to this image alone.
    return StatusKb("VmHWM:");
}

long ResidentKb()
{
    return StatusKb("VmRSS:");
}

double ProcessCpuSeconds()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    // Seconds and microseconds are summed separately, then the microseconds are scaled.
    return usage.ru_utime.tv_sec + usage.ru_stime.tv_sec +
           (usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

long MinorFaults()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_minflt;
}

long ChildrenMinorFaults()
{
    rusage usage{};
    getrusage(RUSAGE_CHILDREN, &usage);
    return usage.ru_minflt;
}

double Median(std::vector<double> values)
{
    if (values.empty())
        return 0;
    std::sort(values.begin(), values.end());
    // The vector is taken by value, so the caller's order stays. With an even count this gives the
    // upper middle: {1,2,3,4} gives 3.
    return values[values.size() / 2];
}

double MedianOfRatios(const std::vector<double>& ours, const std::vector<double>& theirs)
{
    std::vector<double> ratios;
    // Only as many pairs as the shorter list has are used.
    for (std::size_t i = 0; i < std::min(ours.size(), theirs.size()); ++i)
        ratios.push_back(ours[i] / theirs[i]);
    return Median(ratios);
}

bool WriteRampPng(const QString& path, unsigned width, unsigned height, int level, const QByteArray& prefix)
{
    FILE* file = std::fopen(QFile::encodeName(path).constData(), "wb");
    if (!file)
        return false;
    // The prefix goes before the PNG signature as raw bytes.
    if (!prefix.isEmpty() &&
        std::fwrite(prefix.constData(), 1, size_t(prefix.size()), file) != size_t(prefix.size())) {
        std::fclose(file);
        return false;
    }
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    std::vector<png_byte> row(size_t(width) * 3);
    // libpng jumps back here on any later write error, and this branch frees its structures and
    // closes the file.
    if (!info || setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        std::fclose(file);
        return false;
    }
    png_init_io(png, file);
    png_set_IHDR(png, info, width, height, 8, PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_set_compression_level(png, level);
    png_write_info(png, info);
    for (unsigned y = 0; y < height; ++y) {
        for (unsigned x = 0; x < width; ++x) {
            // Red ramps along x and green along y; blue alternates 60 and 200 in 512-pixel
            // squares, so x=600, y=100 gives 200.
            row[x * 3] = png_byte(x * 255 / (width - 1));
            row[x * 3 + 1] = png_byte(y * 255 / (height - 1));
            row[x * 3 + 2] = png_byte(((x / 512 + y / 512) % 2) ? 200 : 60);
        }
        png_write_row(png, row.data());
    }
    png_write_end(png, info);
    png_destroy_write_struct(&png, &info);
    return std::fclose(file) == 0;
}

} // namespace benchphotos
