#pragma once

#include <memory>
#include <optional>

#include <QString>

class QMimeData;

// The payload of a picture dragged out of a thumbnail view: a bare path,
// nothing else. Offered for copying only.
class PictureDragData
{
public:
    // The drag data for `path`; QDrag::setMimeData takes it over.
    static std::unique_ptr<QMimeData> Make(const QString& path);

    // The dragged path, or nothing when the data carries no picture path (the
    // drop is then refused).
    static std::optional<QString> Read(const QMimeData* data);
};
