#include "common/PictureDragData.h"

#include <QMimeData>

#include "framework/DragPayload.h"

std::unique_ptr<QMimeData> PictureDragData::Make(const QString& path)
{
    return EncodePicturePath(path);
}

std::optional<QString> PictureDragData::Read(const QMimeData* data)
{
    return DecodePicturePath(data);
}
