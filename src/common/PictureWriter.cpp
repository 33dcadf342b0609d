#include "common/PictureWriter.h"

#include <algorithm>
#include <cctype>
#include <map>
#include <mutex>

#include <Magick++.h>

#include "framework/SafeFileWrite.h"

std::string WriterForExtension(const std::string& ext)
{
    if (ext.empty())
        return {};
    try {
        // An unknown name throws; a picture written under it would silently
        // keep its source format.
        const Magick::CoderInfo info(ext);
        return info.isWritable() ? info.name() : std::string();
    } catch (const Magick::Exception&) {
        return {};
    }
}

bool CanWriteExtension(const std::string& ext)
{
    std::string key = ext;
    std::transform(key.begin(), key.end(), key.begin(),
                   [](unsigned char c) { return char(std::tolower(c)); });
    static std::mutex mutex;
    static std::map<std::string, bool> known;
    const std::lock_guard<std::mutex> lock(mutex);
    const auto found = known.find(key);
    if (found != known.end())
        return found->second;
    const bool writable = !WriterForExtension(key).empty();
    known.emplace(key, writable);
    return writable;
}

void EncodePicture(Magick::Image& image, const std::string& coder, int quality, Magick::Blob& blob,
                   PictureCompression compression)
{
    image.quality(static_cast<size_t>(quality));
    // PICT with JPEG compression kills the process in this library.
    if (coder == "PICT")
        image.compressType(Magick::NoCompression);
    else
        image.compressType(compression == PictureCompression::Jpeg ? Magick::JPEGCompression
                                                                   : Magick::UndefinedCompression);
    image.depth(8);
    // Optimised Huffman tables make libjpeg hold the coefficients of the
    // whole picture (6 bytes a pixel, 1.6 GB at 16384 x 16384) beside it;
    // above 32 megapixels the file is written in one pass instead.
    constexpr double kOnePassPixels = 32e6;
    if (double(image.columns()) * double(image.rows()) > kOnePassPixels)
        image.defineValue("jpeg", "optimize-coding", "false");
    image.magick(coder);
    image.write(&blob);
}

bool WritePictureFile(Magick::Image& image, const std::string& target, const std::string& coder, int quality,
                      const std::string& suffix, PictureCompression compression)
{
    if (coder.empty())
        return false;
    try {
        Magick::Blob blob;
        EncodePicture(image, coder, quality, blob, compression);
        return blob.length() > 0 && WriteFileSafely(target, blob.data(), blob.length(), suffix);
    } catch (const Magick::Exception&) {
        return false;
    }
}
