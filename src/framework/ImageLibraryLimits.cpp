#include "framework/ImageLibraryLimits.h"

#include <algorithm>
#include <thread>

#include <sched.h>

#include <omp.h>

#include <magick/api.h>

#include "framework/ImageLibraryStop.h"

namespace ImageLibraryLimits {

void Apply()
{
    // The library reads memory, map and disk in bytes; pixels, width and
    // height in pixels.
    SetMagickResourceLimit(PixelsResource, kMaxPixels);
    SetMagickResourceLimit(WidthResource, kMaxSide);
    SetMagickResourceLimit(HeightResource, kMaxSide);
    SetMagickResourceLimit(MemoryResource, kMemoryBytes);
    SetMagickResourceLimit(MapResource, kMapBytes);
    SetMagickResourceLimit(DiskResource, kDiskBytes);
    SetMagickResourceLimit(ReadResource, kMaxPictureFileBytes);
    ImageLibraryStop::Install();
}

bool SurfaceAllowed(std::int64_t width, std::int64_t height)
{
    if (width <= 0 || height <= 0 || width > kMaxSide || height > kMaxSide)
        return false;
    return width * height <= kMaxPixels;
}

void SetThreadLimit(int threads)
{
    // The library's own resource call would also overwrite its process-wide
    // figure, which threads with different limits would race on; the team
    // size it reads is this thread's OpenMP setting.
    omp_set_num_threads(std::max(1, threads));
}

int ThreadLimit()
{
    return omp_get_max_threads();
}

int HardwareThreads()
{
    // The CPUs this process may run on (taskset, a container's CPU set), not
    // the machine's: more workers than those only share them.
    cpu_set_t set;
    CPU_ZERO(&set);
    if (sched_getaffinity(0, sizeof(set), &set) == 0)
        return std::max(1, CPU_COUNT(&set));
    return std::max(1, static_cast<int>(std::thread::hardware_concurrency()));
}

} // namespace ImageLibraryLimits
