#pragma once

#include <cstdint>

// Bounds on what one picture may cost. The image library's own defaults are
// unlimited pixels and disk cache, so a few hundred bytes of a damaged or
// hostile file could ask for tens of gigabytes; these limits make such a
// file fail at once while a 100-megapixel photo still converts.
//
// Threads: the library runs its pixel loops on OpenMP teams, and the size of
// a team is a property of the thread that starts the work, not of the
// process. A limit set on one thread does not reach threads started before or
// after it, so every thread that does image work sets its own: the
// conversion's workers and the thumbnail loaders set one thread each (a team
// costs more than it gives on small pictures and under load).
namespace ImageLibraryLimits {

// Most pixels in one picture (16384 x 16384) and longest side.
constexpr std::int64_t kMaxPixels = std::int64_t(16384) * 16384;
constexpr std::int64_t kMaxSide = 65535;
// Pixel cache the library may hold in memory, map and write to disk.
constexpr std::int64_t kMemoryBytes = std::int64_t(4) << 30;
constexpr std::int64_t kMapBytes = std::int64_t(4) << 30;
constexpr std::int64_t kDiskBytes = std::int64_t(4) << 30;
// Largest outside file read whole: pictures and frame definitions.
constexpr std::int64_t kMaxPictureFileBytes = std::int64_t(1) << 30;
constexpr std::int64_t kMaxDefinitionFileBytes = std::int64_t(1) << 20;

// Sets the library's resource limits to the values above and installs the
// stop monitor (ImageLibraryStop). Called once at start-up (after the
// library's initialisation) and by the test main.
void Apply();

// True when a surface of width x height may be made from outside sizes:
// both sides positive and within the limits above. Checked before a Qt
// surface or a canvas is allocated from a stored or typed size.
bool SurfaceAllowed(std::int64_t width, std::int64_t height);

// Image work started on the calling thread from now on uses at most
// `threads` threads (at least 1). Other threads keep theirs. Raising it is
// safe only for pictures made after the raise: a picture made under a lower
// limit crashes a larger team (see ImageLibraryThreadScope).
void SetThreadLimit(int threads);

// The calling thread's current limit.
int ThreadLimit();

// The threads this process may run at once (at least 1): the CPUs of its
// affinity mask.
int HardwareThreads();

} // namespace ImageLibraryLimits
