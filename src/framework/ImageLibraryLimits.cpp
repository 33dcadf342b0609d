#include "framework/ImageLibraryLimits.h"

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

} // namespace ImageLibraryLimits
