#pragma once

#include <map>
#include <memory>
#include <string>
#include <tuple>

#include <QSize>

#include <Magick++.h>

struct FrameDefinition;

// Frame pictures at the size a frame is drawn: a picture at least twice the frame's size on
// both sides is decoded reduced (through the reduced readers, under the decode budget) and
// shrunk to fit the frame, once per picture; each size asked for is derived from that copy.
// Smaller pictures are used whole, as drawn. A copy lives while someone holds it: the cache
// itself keeps none. Each thread has a cache of its own, since one library picture must not
// be read by two threads at once: a picture stays on the thread that got it. The pictures
// handed out are never changed.
class FramePictureCache
{
public:
    using Picture = std::shared_ptr<const Magick::Image>;

    // The frame picture of `def` for a frame of `frameSize` (the photo with its blanks); null
    // when the definition names none or it cannot be read.
    static Picture Get(const FrameDefinition& def, QSize frameSize);

private:
    struct Decoded;
    struct Key
    {
        std::string path;
        int width, height;
        bool exact;
        bool operator<(const Key& o) const
        {
            return std::tie(path, width, height, exact) < std::tie(o.path, o.width, o.height, o.exact);
        }
    };
    static thread_local std::map<std::string, std::weak_ptr<Decoded>> s_decoded;
    static thread_local std::map<Key, std::weak_ptr<const Magick::Image>> s_sized;
};
