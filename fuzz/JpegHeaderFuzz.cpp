// The JPEG frame-header scan that picks the reduced decode.
#include "FuzzSupport.h"
#include "common/ImageHelpers.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    InitFuzzProcess();
    const std::optional<QSize> found = JpegFrameSize(FuzzBytes(data, size));
    static_cast<void>(found);
    return 0;
}
