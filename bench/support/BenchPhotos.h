#pragma once

#include <string>
#include <vector>

#include <QByteArray>
#include <QString>
#include <QStringList>

// What the benchmarks share: camera-like photos, the machine's load and the
// process's own figures.
namespace benchphotos {

constexpr unsigned kWidth = 4000;
constexpr unsigned kHeight = 3000;

// `count` distinct camera-like JPEGs (4000 x 3000 unless told: about 6 MB
// each) in `dir`, made on the first run (several at once) and reused
// afterwards. A folder given with --photos is used as it is: its JPEGs in
// name order.
QStringList EnsurePhotos(const QString& dir, int count, unsigned width = kWidth, unsigned height = kHeight);
QStringList PhotosOf(const QString& dir);

// The CPUs this process may run on (its affinity mask, at least 1).
int Cores();
// The first line of /proc/loadavg.
std::string LoadAverage();
// Peak resident memory of this process so far, in KiB.
// A kilobyte field of this process's /proc/self/status ("VmRSS:", "VmHWM:");
// -1 when it cannot be read.
long StatusKb(const char* field);
long PeakResidentKb();
// Resident memory of this process now, in KiB.
long ResidentKb();
// CPU time of every thread of this process so far, in seconds.
double ProcessCpuSeconds();
// Page faults that needed no disk (first touch of fresh memory) so far: of
// this process, and of its children that have ended and been waited for.
long MinorFaults();
long ChildrenMinorFaults();
// A PNG of smooth ramps and 512-pixel squares written row by row (never the
// whole picture in memory) after `prefix`, at zlib level `level`; false when
// it cannot be written.
bool WriteRampPng(const QString& path, unsigned width, unsigned height, int level, const QByteArray& prefix = {});
// Median of the values (0 for none).
double Median(std::vector<double> values);
// Median of ours[i] / theirs[i]: each pair ran under the same load, so its
// ratio is fair where a ratio of medians taken at different moments is not.
double MedianOfRatios(const std::vector<double>& ours, const std::vector<double>& theirs);

} // namespace benchphotos
