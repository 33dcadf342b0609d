// A collage file through its document, as File Open reads it.
#include "FuzzSupport.h"
#include "collage/CZarnovaDoc.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    FuzzDocumentLoad<CZarnovaDoc>(data, size);
    return 0;
}
