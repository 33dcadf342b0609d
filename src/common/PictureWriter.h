#pragma once

#include <string>

namespace Magick {
class Blob;
class Image;
} // namespace Magick

// The image library's coder that writes files with this extension (given
// without its dot, any letter case); empty when the library cannot write them.
std::string WriterForExtension(const std::string& ext);

// Whether files with this extension can be written here: WriterForExtension
// asked once per extension (any letter case) for the whole run, so that the
// lists of output types can leave out what would only fail. Any thread.
bool CanWriteExtension(const std::string& ext);

// The compression a picture is encoded with.
enum class PictureCompression
{
    // Each format's own default, whatever the picture was read from (a
    // picture read from a JPEG carries JPEG compression, which a TIFF would
    // otherwise take): lossless wherever the format is.
    FormatDefault,
    // JPEG compression set for every format, as the batch conversion writes
    // its files (PICT, which cannot take it, is written uncompressed).
    Jpeg,
};

// Encodes `image` in memory by the named coder (one WriterForExtension gave),
// with the quality, 8 bits per channel and the compression, into `blob`.
// Encoding by the coder rather than by a file name keeps anything in a
// folder's name from being read as a format prefix or a frame number.
// Sets those properties on `image`. Throws Magick::Exception.
void EncodePicture(Magick::Image& image, const std::string& coder, int quality, Magick::Blob& blob,
                   PictureCompression compression = PictureCompression::FormatDefault);

// Encodes `image` as EncodePicture does and replaces `target` with the result
// through WriteFileSafely (the temporary file ends in `suffix`): the old
// file is replaced only by a complete new one. False when the picture could
// not be encoded or written; no image-library exception leaves it. Any thread.
bool WritePictureFile(Magick::Image& image, const std::string& target, const std::string& coder, int quality,
                      const std::string& suffix = {},
                      PictureCompression compression = PictureCompression::FormatDefault);
