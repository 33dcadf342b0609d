// A batch settings file through its document, as File Open reads it: every
// filter and overlay loads and is measured, the shown text overlays render.
#include "FuzzSupport.h"
#include "batch/CTolvaneDoc.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    FuzzDocumentLoad<CTolvaneDoc>(data, size);
    return 0;
}
