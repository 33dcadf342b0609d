// The archive's number and string reads, in an order the input chooses.
#include <QBuffer>

#include "FuzzSupport.h"
#include "framework/CArchive.h"
#include "framework/CArchiveException.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    InitFuzzProcess();
    if (size < 1)
        return 0;
    // The first byte picks the reads: two bits per read, cycling.
    const std::uint8_t plan = data[0];
    // The bytes point into the fuzzer's buffer without a copy, so they, the buffer and the archive
    // must not outlive this call.
    QByteArray bytes = FuzzBytes(data + 1, size - 1);
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::ReadOnly);
    CArchive ar(&buffer, CArchive::load);
    try {
        // At most 64 reads; a CArchiveException from short or malformed input ends the loop early,
        // and the catch below swallows it.
        for (int step = 0; step < 64; ++step) {
            // Step 0 uses bits 0-1, step 1 bits 2-3, step 3 bits 6-7, and then the pattern
            // repeats. For example, plan 0x55 (binary 01010101) gives 1 in every pair, so every
            // step reads a qint32.
            switch ((plan >> (2 * (step % 4))) & 3) {
            case 0: {
                QString s = ar.ReadString();
                static_cast<void>(s);
                break;
            }
            case 1: {
                qint32 v = 0;
                ar >> v;
                break;
            }
            case 2: {
                quint8 b = 0;
                quint16 w = 0;
                ar >> b >> w;
                break;
            }
            default: {
                double d = 0;
                qint64 q = 0;
                ar >> d >> q;
                break;
            }
            }
        }
    } catch (const CArchiveException&) {
    }
    return 0;
}
