#pragma once

#include <cstdint>

// Bounds on what one picture may cost. The image library's own defaults are
// unlimited pixels and disk cache, so a few hundred bytes of a damaged or
// hostile file could ask for tens of gigabytes; these limits make such a
// file fail at once while a 100-megapixel photo still converts.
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

// Sets the library's resource limits to the values above. Called once at
// start-up (after the library's initialisation) and by the test main.
void Apply();

// True when a surface of width x height may be made from outside sizes:
// both sides positive and within the limits above. Checked before a Qt
// surface or a canvas is allocated from a stored or typed size.
bool SurfaceAllowed(std::int64_t width, std::int64_t height);

} // namespace ImageLibraryLimits
