#pragma once

#include <memory>
#include <string>

#include <QString>
#include <QStringList>

#include <Magick++.h>

class ConversionJob;

namespace conversionfixtures {

// A job with the document's default settings (filters and overlays off).
std::unique_ptr<ConversionJob> DefaultJob();

// Writes `image` at 8 bits into `path`, in the format its extension names.
void WritePicture(Magick::Image image, const QString& path);
// A photo-like picture: smooth gradients with a few sharp shapes.
Magick::Image PhotoLike(int w, int h);
// Reads a written file back; an empty image when it cannot be read.
Magick::Image ReadBack(const QString& path);
// The names in a folder, hidden ones included, sorted.
QStringList FolderEntries(const QString& folder);

} // namespace conversionfixtures
