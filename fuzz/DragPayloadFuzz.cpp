// The drag payload decoder, given any bytes under the picture path format.
#include <QMimeData>

#include "FuzzSupport.h"
#include "common/PictureDragData.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    InitFuzzProcess();
    std::unique_ptr<QMimeData> mime = PictureDragData::Make(QStringLiteral("x"));
    const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    for (const QString& format : mime->formats())
        mime->setData(format, bytes);
    const std::optional<QString> path = PictureDragData::Read(mime.get());
    static_cast<void>(path);
    return 0;
}
