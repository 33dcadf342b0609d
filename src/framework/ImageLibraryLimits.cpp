#include "framework/ImageLibraryLimits.h"

#include <algorithm>
#include <thread>

#include <omp.h>

#include <magick/api.h>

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
    return std::max(1, static_cast<int>(std::thread::hardware_concurrency()));
}

} // namespace ImageLibraryLimits
