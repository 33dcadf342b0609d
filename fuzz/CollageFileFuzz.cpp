// A collage file through its document, as File Open reads it.
#include <QBuffer>

#include "FuzzSupport.h"
#include "collage/CZarnovaDoc.h"
#include "framework/CArchive.h"
#include "framework/CArchiveException.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    InitFuzzProcess();
    QByteArray bytes = FuzzBytes(data, size);
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::ReadOnly);
    CZarnovaDoc doc;
    CArchive ar(&buffer, CArchive::load);
    try {
        doc.Serialize(ar);
    } catch (const CArchiveException&) {
    }
    return 0;
}
