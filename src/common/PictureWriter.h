#pragma once

#include <string>

namespace Magick {
class Blob;
class Image;
} // namespace Magick

// The image library's coder that writes files with this extension (given
// without its dot, any letter case); empty when the library cannot write them.
std::string WriterForExtension(const std::string& ext);

// Encodes `image` in memory by the named coder (one WriterForExtension gave),
// with the quality, 8 bits per channel and the program's compression, into
// `blob`. Encoding by the coder rather than by a file name keeps anything in
// a folder's name from being read as a format prefix or a frame number.
// Sets those properties on `image`. Throws Magick::Exception.
void EncodePicture(Magick::Image& image, const std::string& coder, int quality, Magick::Blob& blob);

// Encodes `image` as EncodePicture does and replaces `target` with the result
// through WriteFileSafely (the temporary file ends in `suffix`): the old
// file is replaced only by a complete new one. False when the picture could
// not be encoded or written; no image-library exception leaves it. Any thread.
bool WritePictureFile(Magick::Image& image, const std::string& target, const std::string& coder, int quality,
                      const std::string& suffix = {});
