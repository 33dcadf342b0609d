#pragma once

#include <memory>
#include <optional>

#include <QString>

class QMimeData;

// The payload of a picture dragged out of a thumbnail view: the path as
// zero-terminated UTF-16LE under one private format.
inline constexpr char kPicturePathMimeType[] = "application/x-dravik-picture-path";

// The caller owns the result; QDrag::setMimeData takes it over.
std::unique_ptr<QMimeData> EncodePicturePath(const QString& path);

// The path up to its terminator, or to the end of the data when it has none;
// a trailing odd byte is ignored. Nothing when the format or its data is
// missing.
std::optional<QString> DecodePicturePath(const QMimeData* data);
