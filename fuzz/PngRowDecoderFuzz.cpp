// The row-by-row PNG reader of small copies, on any bytes, at a few factors.
#include <Magick++.h>

#include "FuzzSupport.h"
#include "common/PngRowDecoder.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    InitFuzzProcess();
    const auto header = PngRowDecoder::ReadHeader(data, size);
    // Declared sizes beyond a few megapixels only cost the fuzzer time: the
    // limits themselves are checked by the tests.
    if (header && std::int64_t(header->size.width()) * header->size.height() > (std::int64_t(1) << 22))
        return 0;
    for (int factor : {1, 3, 8}) {
        Magick::Image image;
        static_cast<void>(PngRowDecoder::DecodeReduced(data, size, factor, image));
    }
    return 0;
}
