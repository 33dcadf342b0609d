#pragma once

#include <map>
#include <memory>
#include <string>
#include <tuple>

#include <QSize>

#include "collage/FrameDrawing.h"

struct FrameDefinition;

// What frames are drawn from, decoded once and kept while someone holds it: the cache itself
// keeps nothing alive. A frame cut into pieces keeps only its corner pieces and edge strips,
// cut at the picture's own pixel size (one entry serves every size of photo); a plain PNG is
// cut row by row without ever holding the whole picture. A repeated frame
// keeps the part of its picture that can show on a frame of the size asked for (with room to
// grow). Only a picture stretched over the frame is held reduced: one at least twice the
// frame's size on both sides is decoded through the reduced readers and shrunk to the frame,
// each size derived from that copy. Every decode waits under the decode budget.
//
// Each thread has a cache of its own, since one library picture must not be read by two
// threads at once: a picture stays on the thread that got it. What is handed out is never
// changed.
class FramePictureCache
{
public:
    using Picture = std::shared_ptr<const FrameSource>;

    // What to draw the frame of `def` from for a frame of `frameSize` (the photo with its
    // blanks); null when the definition names no picture or it cannot be read.
    static Picture Get(const FrameDefinition& def, QSize frameSize);

private:
    struct Decoded;
    struct Repeated;
    struct Key
    {
        std::string path;
        int width, height;
        bool operator<(const Key& o) const
        {
            return std::tie(path, width, height) < std::tie(o.path, o.width, o.height);
        }
    };
    static Picture Stretched(const std::string& pathKey, const QString& path, QSize frameSize);
    static Picture Tiled(const std::string& pathKey, const QString& path, QSize frameSize);
    static Picture Pieces(const FrameDefinition& def, const std::string& pathKey, const QString& path);
    static void Forget();

    // Stretched frames: the decoded (possibly reduced) copy per picture, and each size made.
    static thread_local std::map<std::string, std::weak_ptr<Decoded>> s_decoded;
    static thread_local std::map<Key, std::weak_ptr<const FrameSource>> s_sized;
    // Repeated frames, per picture.
    static thread_local std::map<std::string, std::weak_ptr<Repeated>> s_repeated;
    // Frames cut into pieces, per picture and piece geometry.
    static thread_local std::map<std::string, std::weak_ptr<const FrameSource>> s_pieces;
};
