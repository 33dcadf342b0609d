#pragma once

#include <QSize>

#include "collage/FrameDefinition.h"

namespace Magick {
class Image;
}

// Replaces photo by the photo in its frame. Does nothing for a definition
// that was never read or whose frame picture cannot be read; an image-library
// failure while drawing leaves the part drawn so far as the result. Only a
// failure to make the empty canvas reaches the caller. Works on the caller's
// images only, so it may run on any thread.
void ApplyFrame(const FrameDefinition& def, Magick::Image& photo);
// As above, with the frame picture given (null: unframed), e.g. a copy from
// FramePictureCache for the frame's size.
void ApplyFrame(const FrameDefinition& def, const Magick::Image* framePicture, Magick::Image& photo);

// The size of the framed photo: the photo with the definition's blanks.
QSize FrameSize(const FrameDefinition& def, const Magick::Image& photo);

// The four edge strips (top, left, right, bottom), tiled or stretched.
void DrawFrameEdges(const Magick::Image& framePicture, const FrameDefinition& def, Magick::Image& canvas);

// The four corner pieces, unscaled.
void DrawFrameCorners(const FrameDefinition& def, const Magick::Image& framePicture, Magick::Image& canvas);
