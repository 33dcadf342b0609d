#pragma once

#include <optional>

#include <QRect>
#include <QSize>

#include <Magick++.h>

#include "collage/FrameDefinition.h"

// The corner pieces and edge strips of a frame cut into pieces, cut out of the frame picture
// at its own pixel size (they do not depend on the size of the photo being framed). Edges are
// top, left, right, bottom; corners upper left, upper right, bottom left, bottom right. A
// piece that is skipped (a zero size, or no part of it on the picture) is empty.
struct FramePieces
{
    std::optional<Magick::Image> edges[4];
    std::optional<Magick::Image> corners[4];
};

// Where CutFramePieces cuts each piece out of a picture of `picture` size, as far as it lies
// on it; none for a piece that is skipped.
struct FramePieceRects
{
    std::optional<QRect> edges[4];
    std::optional<QRect> corners[4];
};
FramePieceRects FramePieceSources(const FrameDefinition& def, QSize picture);

// Cuts the pieces `def` names out of `framePicture`. Throws the image library's exceptions.
FramePieces CutFramePieces(const FrameDefinition& def, const Magick::Image& framePicture);

// What a frame is drawn from. A frame stretched or repeated over the photo draws `picture`
// (a copy that draws the same: reduced for a stretched frame, cut down to the part that can
// show for a repeated one). A frame cut into pieces draws `pieces` when they were cut, else it
// cuts them out of `picture` as it draws.
struct FrameSource
{
    Magick::Image picture;
    std::optional<FramePieces> pieces;
};

// Replaces photo by the photo in its frame. Does nothing for a definition
// that was never read or whose frame picture cannot be read; an image-library
// failure while drawing leaves the part drawn so far as the result. Only a
// failure to make the empty canvas reaches the caller. Works on the caller's
// images only, so it may run on any thread.
void ApplyFrame(const FrameDefinition& def, Magick::Image& photo);
// As above, drawn from `source` (null: unframed), e.g. from FramePictureCache.
void ApplyFrame(const FrameDefinition& def, const FrameSource* source, Magick::Image& photo);

// The size of the framed photo: the photo with the definition's blanks.
QSize FrameSize(const FrameDefinition& def, const Magick::Image& photo);

// The four edge strips (top, left, right, bottom), tiled or stretched.
void DrawFrameEdges(const Magick::Image& framePicture, const FrameDefinition& def, Magick::Image& canvas);

// The four corner pieces, unscaled.
void DrawFrameCorners(const FrameDefinition& def, const Magick::Image& framePicture, Magick::Image& canvas);
