#pragma once

#include <memory>
#include <optional>

#include <QString>

class QMimeData;

// The payload of a picture dragged out of a thumbnail view: a bare path as
// zero-terminated UTF-16LE under one private format, nothing else. Offered
// for copying only.
class PictureDragData
{
public:
    static constexpr char kMimeType[] = "application/x-dravik-picture-path";

    // The drag data for `path`; QDrag::setMimeData takes it over.
    static std::unique_ptr<QMimeData> Make(const QString& path);

    // The dragged path up to its terminator, or to the end of the data when it
    // has none; a trailing odd byte is ignored. Nothing when the data carries
    // no picture path (the drop is then refused).
    static std::optional<QString> Read(const QMimeData* data);
};
