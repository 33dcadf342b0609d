#pragma once

#include <QString>

#include <Magick++.h>

// Files of the frame and collage tests.
namespace fixture {

// Writes picture as a *.bif file (four prefix bytes, then a PNG), creating
// the folders on the way.
void WriteBif(const QString& path, Magick::Image picture);

} // namespace fixture
