// A batch settings file through its document, as File Open reads it: every
// filter and overlay loads, the text overlays measure and render.
#include <QBuffer>

#include "FuzzSupport.h"
#include "batch/CTolvaneDoc.h"
#include "framework/CArchive.h"
#include "framework/CArchiveException.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    InitFuzzProcess();
    QByteArray bytes = FuzzBytes(data, size);
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::ReadOnly);
    CTolvaneDoc doc;
    CArchive ar(&buffer, CArchive::load);
    try {
        doc.Serialize(ar);
    } catch (const CArchiveException&) {
    }
    return 0;
}
