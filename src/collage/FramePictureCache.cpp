#include "collage/FramePictureCache.h"

#include <cmath>

#include "collage/FrameDefinition.h"
#include "collage/FrameFiles.h"
#include "common/ImageHelpers.h"
#include "common/StringHelpers.h"

namespace {

// The decoded copy has this much room over the frame it was first decoded for, so small
// resizes and zoom changes derive from it instead of decoding again.
constexpr double kKeepMargin = 1.5;

} // namespace

struct FramePictureCache::Decoded
{
    Magick::Image image; // the whole picture, or a reduced copy of it
    bool whole = false;
};

namespace {

// A sized copy that keeps the decoded copy it came from alive, so that other sizes of the
// same picture are derived while it is in use.
struct Sized
{
    std::shared_ptr<const void> base;
    Magick::Image image;
};

} // namespace

thread_local std::map<std::string, std::weak_ptr<FramePictureCache::Decoded>> FramePictureCache::s_decoded;
thread_local std::map<FramePictureCache::Key, std::weak_ptr<const Magick::Image>> FramePictureCache::s_sized;

FramePictureCache::Picture FramePictureCache::Get(const FrameDefinition& def, QSize frameSize)
{
    if (def.imagePath.empty() || frameSize.width() < 1 || frameSize.height() < 1)
        return {};
    const QString path = ResolveStoredPath(AnsiToWide(def.imagePath));
    const std::string pathKey = WideToAnsi(path);
    // A picture stretched over the frame is held at the frame's size; one cut into pieces or
    // tiled keeps its own proportions and is only shrunk into the frame.
    const bool exact = def.type == FRAME_TYPE_TRANSPARENT_RESIZE;
    const Key key{pathKey, frameSize.width(), frameSize.height(), exact};

    if (Picture sized = s_sized[key].lock())
        return sized;
    std::shared_ptr<Decoded> decoded = s_decoded[pathKey].lock();
    const bool covers =
        decoded && (decoded->whole || (static_cast<int>(decoded->image.columns()) >= frameSize.width() &&
                                       static_cast<int>(decoded->image.rows()) >= frameSize.height()));
    if (!covers) {
        auto fresh = std::make_shared<Decoded>();
        QSize full;
        const QSize keep(static_cast<int>(std::ceil(frameSize.width() * kKeepMargin)),
                         static_cast<int>(std::ceil(frameSize.height() * kKeepMargin)));
        if (!LoadImageReduced(fresh->image, path, kBifPrefix, keep, &full) || !fresh->image.isValid())
            return {};
        fresh->whole = full.isEmpty() || (static_cast<int>(fresh->image.columns()) == full.width() &&
                                          static_cast<int>(fresh->image.rows()) == full.height());
        decoded = std::move(fresh);
    }

    Picture result;
    if (decoded->whole) {
        // Drawn as it is, whatever the frame's size.
        result = Picture(decoded, &decoded->image);
    } else {
        auto sized = std::make_shared<Sized>();
        sized->base = decoded;
        sized->image = decoded->image;
        try {
            Magick::Geometry geometry(static_cast<unsigned>(frameSize.width()),
                                      static_cast<unsigned>(frameSize.height()));
            geometry.aspect(exact);
            sized->image.scale(geometry);
        } catch (const Magick::Exception&) {
            return {};
        }
        result = Picture(sized, &sized->image);
    }

    s_decoded[pathKey] = decoded;
    s_sized[key] = result;
    // Forget what nobody holds any more.
    for (auto it = s_sized.begin(); it != s_sized.end();)
        it = it->second.expired() ? s_sized.erase(it) : std::next(it);
    for (auto it = s_decoded.begin(); it != s_decoded.end();)
        it = it->second.expired() ? s_decoded.erase(it) : std::next(it);
    return result;
}
