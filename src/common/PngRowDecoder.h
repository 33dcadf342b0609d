#pragma once

#include <cstddef>
#include <optional>
#include <vector>

#include <QRect>
#include <QSize>

#include <Magick++.h>

// Small copies of large PNGs without ever holding the whole picture: the rows
// are read one at a time through libpng and each block of factor x factor
// pixels is averaged into one. Memory: one row of the file plus the reduced
// picture. Any thread; no state.
namespace PngRowDecoder {

struct Header
{
    QSize size;
    bool interlaced = false;
};

// The size and interlace method from the signature and the header chunk;
// none when the bytes are no PNG.
std::optional<Header> ReadHeader(const unsigned char* data, std::size_t size);

enum class Result
{
    Ok,
    Refused, // beyond the library's limits, or no memory for the rows
    Failed,  // anything else: damaged, interlaced, or not what libpng reads
             // strictly (the library's own reader may still read it)
    Stopped, // this thread's ImageLibraryStop flag was raised
};

// Decodes the PNG in `data`, each `factor` x `factor` block (the last ones
// as far as the picture reaches) averaged into one pixel: a picture of
// ceil(width / factor) x ceil(height / factor), with alpha when the file has
// any. Interlaced files are refused (Adam7 needs the whole picture). Looks at
// the stop flag every few rows. `out` is changed only on Ok.
Result DecodeReduced(const unsigned char* data, std::size_t size, int factor, Magick::Image& out);

// Cuts `regions` (each non-empty and on the picture) out of the PNG in `data`, reading the rows
// one at a time: memory is one row of the file plus the regions. Only 8-bit RGB and RGBA files
// that are not interlaced are read (Failed otherwise), so each piece has exactly the pixels the
// library's own reader gives there. `out` gets one picture per region, in order, only on Ok.
Result DecodeRegions(const unsigned char* data, std::size_t size, const std::vector<QRect>& regions,
                     std::vector<Magick::Image>& out);

} // namespace PngRowDecoder
