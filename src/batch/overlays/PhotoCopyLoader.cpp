#include "batch/overlays/PhotoCopyLoader.h"

#include <utility>

#include "common/ImageHelpers.h"
#include "framework/ImageLibraryStop.h"

namespace {

// A stopped decode that ignores its flag (an interlaced PNG goes through the
// library's reader) may still run beside the newest one.
constexpr int kDecodeThreads = 2;

} // namespace

PhotoCopyLoader::PhotoCopyLoader(Handler handler)
    : m_decoder(
          [handler = std::move(handler)](std::unique_ptr<Copy> copy) {
              if (handler)
                  handler(*copy);
          },
          Decoder::Options{.threads = kDecodeThreads})
{
}

PhotoCopyLoader::~PhotoCopyLoader()
{
    m_decoder.Stop();
}

void PhotoCopyLoader::Request(const QString& path, const QSize& minSize, std::uint64_t ticket)
{
    m_decoder.Request(path, [path, minSize, ticket](const Decoder::Stops&) {
        auto copy = std::make_unique<Copy>();
        copy->ticket = ticket;
        Magick::Image image;
        copy->ok = LoadImageReduced(image, path, 0, minSize, nullptr) && !ImageLibraryStop::Requested() &&
                   image.columns() > 0 && image.rows() > 0;
        if (ImageLibraryStop::Requested())
            return std::unique_ptr<Copy>();
        if (copy->ok)
            copy->image = image;
        return copy;
    });
}
