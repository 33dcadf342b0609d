/*
 * Draws a frame around a photo on a transparent canvas the size of the photo plus its blank
 * margins. The frame picture is cut into four corners and four edge strips, sized either per part
 * or by the four corner margins. EdgePieces and CornerPieces give both where each piece lies in
 * the picture and where it goes on the canvas; callers pass zero for the size they do not need.
 * Pieces may be cut once by CutFramePieces and reused through a FrameSource, or cut on each draw.
 * The frame type decides whether the photo goes under or over the frame.
 */
#include "collage/FrameDrawing.h"

#include <algorithm>
#include <optional>

#include <Magick++.h>

#include "collage/FrameFiles.h"
#include "collage/FramePictureCache.h"
#include "common/ImageHelpers.h"
#include "common/StringHelpers.h"
#include "framework/CRect.h"

namespace {

// One edge strip: the destination's length along its direction is filled by tiling or stretching
// the source.
struct EdgePiece
{
    CRect source;      // in the frame picture
    CRect destination; // on the canvas
    bool horizontal;   // travels rightwards (top, bottom) or downwards (left, right)
};

// A corner is copied at its own size, its upper left at position.
struct CornerPiece
{
    CRect source;
    CPoint position;
};

int PartW(const FrameDefinition& def, FramePart part)
{
    return def.partSize[part][0];
}

int PartH(const FrameDefinition& def, FramePart part)
{
    return def.partSize[part][1];
}

// Top, left, right, bottom.
void EdgePieces(const FrameDefinition& def, int fw, int fh, int cw, int ch, EdgePiece out[4])
{
    // With part sizes every piece has its own width and height: the top edge takes the upper
    // middle's width from the picture and fills the canvas from the upper left's width to the
    // upper right's.
    if (def.hasPartSizes) {
        const int ulW = PartW(def, FRAME_PART_UPLEFT), ulH = PartH(def, FRAME_PART_UPLEFT);
        const int umW = PartW(def, FRAME_PART_UPMID), umH = PartH(def, FRAME_PART_UPMID);
        const int urW = PartW(def, FRAME_PART_UPRIGHT), urH = PartH(def, FRAME_PART_UPRIGHT);
        const int clW = PartW(def, FRAME_PART_CTLEFT), clH = PartH(def, FRAME_PART_CTLEFT);
        const int crW = PartW(def, FRAME_PART_CTRIGHT), crH = PartH(def, FRAME_PART_CTRIGHT);
        const int blW = PartW(def, FRAME_PART_BTLEFT), blH = PartH(def, FRAME_PART_BTLEFT);
        const int bmW = PartW(def, FRAME_PART_BTMID), bmH = PartH(def, FRAME_PART_BTMID);
        const int brW = PartW(def, FRAME_PART_BTRIGHT), brH = PartH(def, FRAME_PART_BTRIGHT);
        out[0] = {{ulW, 0, ulW + umW, umH}, {ulW, 0, cw - urW, umH}, true};
        out[1] = {{0, ulH, clW, ulH + clH}, {0, ulH, clW, ch - blH}, false};
        out[2] = {{fw - crW, urH, fw, urH + crH}, {cw - crW, urH, cw, ch - brH}, false};
        out[3] = {{blW, fh - bmH, blW + bmW, fh}, {blW, ch - bmH, cw - brW, ch}, true};
    } else {
        const int l = def.corner[FRAME_SIDE_LEFT], t = def.corner[FRAME_SIDE_TOP];
        const int r = def.corner[FRAME_SIDE_RIGHT], b = def.corner[FRAME_SIDE_BOTTOM];
        // Without part sizes the four corner values act as margins. Example: l=10, t=8, r=12, b=6
        // on a 100 x 80 picture and a 300 x 200 canvas give a top source of (10,0)-(88,8) and a
        // top destination of (10,0)-(288,8).
        out[0] = {{l, 0, fw - r, t}, {l, 0, cw - r, t}, true};
        out[1] = {{0, t, l, fh - b}, {0, t, l, ch - b}, false};
        out[2] = {{fw - r, t, fw, fh - b}, {cw - r, t, cw, ch - b}, false};
        out[3] = {{l, fh - b, fw - r, fh}, {l, ch - b, cw - r, ch}, true};
    }
}

// Upper left, upper right, bottom left, bottom right.
void CornerPieces(const FrameDefinition& def, int fw, int fh, int cw, int ch, CornerPiece out[4])
{
    if (def.hasPartSizes) {
        const int ulW = PartW(def, FRAME_PART_UPLEFT), ulH = PartH(def, FRAME_PART_UPLEFT);
        const int urW = PartW(def, FRAME_PART_UPRIGHT), urH = PartH(def, FRAME_PART_UPRIGHT);
        const int blW = PartW(def, FRAME_PART_BTLEFT), blH = PartH(def, FRAME_PART_BTLEFT);
        const int brW = PartW(def, FRAME_PART_BTRIGHT), brH = PartH(def, FRAME_PART_BTRIGHT);
        out[0] = {{0, 0, ulW, ulH}, {0, 0}};
        out[1] = {{fw - urW, 0, fw, urH}, {cw - urW, 0}};
        out[2] = {{0, fh - blH, blW, fh}, {0, ch - blH}};
        out[3] = {{fw - brW, fh - brH, fw, fh}, {cw - brW, ch - brH}};
    } else {
        const int l = def.corner[FRAME_SIDE_LEFT], t = def.corner[FRAME_SIDE_TOP];
        const int r = def.corner[FRAME_SIDE_RIGHT], b = def.corner[FRAME_SIDE_BOTTOM];
        // With the same margins, the upper right corner of that example is (88,0)-(100,8) in the
        // picture, placed at (288,0).
        out[0] = {{0, 0, l, t}, {0, 0}};
        out[1] = {{fw - r, 0, fw, t}, {cw - r, 0}};
        out[2] = {{0, fh - b, l, fh}, {0, ch - b}};
        out[3] = {{fw - r, fh - b, fw, fh}, {cw - r, ch - b}};
    }
}

// The part of a piece's source that lies on a picture of fw x fh: sizes larger than the
// picture (a rectangle that is inside out or reaches past it) are cut down; none when the
// piece is skipped or nothing of it lies on the picture.
std::optional<CRect> OnPicture(const CRect& source, int fw, int fh)
{
    // A zero-width or zero-height source marks a piece that is not drawn; an inside-out one passes
    // here but is dropped below, as its clipped size is not positive.
    if (source.Width() == 0 || source.Height() == 0)
        return std::nullopt;
    const CRect r{std::max(source.left, 0), std::max(source.top, 0), std::min(source.right, fw),
                  std::min(source.bottom, fh)};
    if (r.Width() <= 0 || r.Height() <= 0)
        return std::nullopt;
    return r;
}

int Columns(const Magick::Image& image)
{
    return static_cast<int>(image.columns());
}

int Rows(const Magick::Image& image)
{
    return static_cast<int>(image.rows());
}

// The piece at `source` out of the frame picture; none when it is skipped.
std::optional<Magick::Image> Cut(const Magick::Image& framePicture, const CRect& source)
{
    const std::optional<CRect> r = OnPicture(source, Columns(framePicture), Rows(framePicture));
    if (!r)
        return std::nullopt;
    // The crop works on a copy, so the frame picture stays whole for the other pieces; resetting
    // the page clears the offset the crop leaves on the piece.
    Magick::Image piece = framePicture;
    piece.crop(Magick::Geometry(r->Width(), r->Height(), r->left, r->top));
    piece.page(Magick::Geometry(0, 0, 0, 0));
    // A crop stopped by the library's monitor leaves an empty picture.
    if (piece.columns() == 0 || piece.rows() == 0)
        return std::nullopt;
    return piece;
}

void DrawEdge(const Magick::Image& strip, const EdgePiece& edge, FrameBorder border, Magick::Image& canvas)
{
    const CRect& dst = edge.destination;
    if (border == FRAME_BORDER_STRETCH) {
        // A destination of no positive length gets nothing, as when tiling.
        if (dst.Width() <= 0 || dst.Height() <= 0)
            return;
        Magick::Image piece = strip;
        // The "!" makes the sample take exactly the destination's width and height, ignoring the
        // strip's proportions.
        piece.sample(Magick::Geometry(FormatString("%dx%d!", dst.Width(), dst.Height())));
        canvas.composite(piece, dst.left, dst.top, Magick::OverCompositeOp);
        return;
    }

    const int length = static_cast<int>(edge.horizontal ? strip.columns() : strip.rows());
    if (length <= 0)
        return; // nothing to tile with: the loop below would never end
    int x = dst.left;
    int y = dst.top;
    // Both bounds are tested, so a destination of no width or height draws nothing. Example: a
    // 30-pixel strip over 10..80 lands at 10 and 40, and at 70 only its first 10 pixels are drawn.
    while (x < dst.right && y < dst.bottom) {
        const int remaining = edge.horizontal ? dst.right - x : dst.bottom - y;
        if (length > remaining) {
            Magick::Image last = strip;
            if (edge.horizontal)
                last.crop(Magick::Geometry(remaining, strip.rows(), 0, 0));
            else
                last.crop(Magick::Geometry(strip.columns(), remaining, 0, 0));
            last.page(Magick::Geometry(0, 0, 0, 0));
            canvas.composite(last, x, y, Magick::OverCompositeOp);
        } else {
            canvas.composite(strip, x, y, Magick::OverCompositeOp);
        }
        if (edge.horizontal)
            x += length;
        else
            y += length;
    }
}

// Where the pieces go depends on the canvas alone; the picture's size only places the
// sources, which are cut already.
void DrawPieceEdges(const FramePieces& pieces, const FrameDefinition& def, Magick::Image& canvas)
{
    EdgePiece edges[4];
    EdgePieces(def, 0, 0, Columns(canvas), Rows(canvas), edges);
    // An edge that could not be cut leaves its strip of the canvas transparent.
    for (int i = 0; i < 4; ++i)
        if (pieces.edges[i])
            DrawEdge(*pieces.edges[i], edges[i], def.border, canvas);
}

void DrawPieceCorners(const FramePieces& pieces, const FrameDefinition& def, Magick::Image& canvas)
{
    CornerPiece corners[4];
    CornerPieces(def, 0, 0, Columns(canvas), Rows(canvas), corners);
    // A corner that could not be cut leaves its place transparent.
    for (int i = 0; i < 4; ++i)
        if (pieces.corners[i])
            canvas.composite(*pieces.corners[i], corners[i].position.x, corners[i].position.y,
                             Magick::OverCompositeOp);
}

} // namespace

// Gives each piece's rectangle in a picture of the given size, clipped to it, without touching any
// pixels; a skipped piece has none. The canvas size of 0 leaves the destinations unused.
FramePieceRects FramePieceSources(const FrameDefinition& def, QSize picture)
{
    EdgePiece edges[4];
    CornerPiece corners[4];
    EdgePieces(def, picture.width(), picture.height(), 0, 0, edges);
    CornerPieces(def, picture.width(), picture.height(), 0, 0, corners);
    FramePieceRects rects;
    const auto toQRect = [&](const CRect& source) -> std::optional<QRect> {
        if (const std::optional<CRect> r = OnPicture(source, picture.width(), picture.height()))
            return r->toQRect();
        return std::nullopt;
    };
    for (int i = 0; i < 4; ++i) {
        rects.edges[i] = toQRect(edges[i].source);
        rects.corners[i] = toQRect(corners[i].source);
    }
    return rects;
}

// Cuts all eight pieces once, in the order EdgePieces and CornerPieces use, so that ApplyFrame can
// draw them through FrameSource::pieces without cutting them again.
FramePieces CutFramePieces(const FrameDefinition& def, const Magick::Image& framePicture)
{
    EdgePiece edges[4];
    CornerPiece corners[4];
    EdgePieces(def, Columns(framePicture), Rows(framePicture), 0, 0, edges);
    CornerPieces(def, Columns(framePicture), Rows(framePicture), 0, 0, corners);
    FramePieces pieces;
    for (int i = 0; i < 4; ++i) {
        pieces.edges[i] = Cut(framePicture, edges[i].source);
        pieces.corners[i] = Cut(framePicture, corners[i].source);
    }
    return pieces;
}

void DrawFrameEdges(const Magick::Image& framePicture, const FrameDefinition& def, Magick::Image& canvas)
{
    EdgePiece edges[4];
    // Cuts each strip from the picture at draw time; this is the path taken when the source
    // carries no cut pieces.
    EdgePieces(def, Columns(framePicture), Rows(framePicture), Columns(canvas), Rows(canvas), edges);
    for (const EdgePiece& edge : edges)
        if (const std::optional<Magick::Image> strip = Cut(framePicture, edge.source))
            DrawEdge(*strip, edge, def.border, canvas);
}

void DrawFrameCorners(const FrameDefinition& def, const Magick::Image& framePicture, Magick::Image& canvas)
{
    CornerPiece corners[4];
    CornerPieces(def, Columns(framePicture), Rows(framePicture), Columns(canvas), Rows(canvas), corners);
    for (const CornerPiece& corner : corners)
        if (const std::optional<Magick::Image> piece = Cut(framePicture, corner.source))
            canvas.composite(*piece, corner.position.x, corner.position.y, Magick::OverCompositeOp);
}

QSize FrameSize(const FrameDefinition& def, const Magick::Image& photo)
{
    // The photo plus the blank margins: a 200 x 150 photo with blanks 20, 10, 20, 10 (left, top,
    // right, bottom) gives a 240 x 170 frame. Blanks read from a definition file are clamped to
    // 0..4096, so the sum stays small.
    return {static_cast<int>(photo.columns()) + def.blank[FRAME_SIDE_LEFT] + def.blank[FRAME_SIDE_RIGHT],
            static_cast<int>(photo.rows()) + def.blank[FRAME_SIDE_TOP] + def.blank[FRAME_SIDE_BOTTOM]};
}

void ApplyFrame(const FrameDefinition& def, Magick::Image& photo)
{
    // An empty definition path means no frame: the photo is left as it is.
    if (def.definitionPath.empty())
        return;
    // The cache is asked with the definition and the frame size; a null picture is passed on and
    // leaves the photo untouched.
    const FramePictureCache::Picture source = FramePictureCache::Get(def, FrameSize(def, photo));
    ApplyFrame(def, source.get(), photo);
}

void ApplyFrame(const FrameDefinition& def, const FrameSource* source, Magick::Image& photo)
{
    if (def.definitionPath.empty() || !source)
        return;
    const QSize size = FrameSize(def, photo);
    const int width = size.width(), height = size.height();
    // The canvas starts black and then every black pixel is made transparent, which at this point
    // is all of it, so whatever the frame does not cover stays see-through.
    Magick::Image canvas(Magick::Geometry(FormatString("%dx%d!", width, height)), Magick::Color("black"));
    canvas.matte(true);
    canvas.transparent(Magick::Color("black"));
    const Magick::Image& frame = source->picture;
    const auto edges = [&] {
        if (source->pieces)
            DrawPieceEdges(*source->pieces, def, canvas);
        else
            DrawFrameEdges(frame, def, canvas);
    };
    const auto corners = [&] {
        if (source->pieces)
            DrawPieceCorners(*source->pieces, def, canvas);
        else
            DrawFrameCorners(def, frame, canvas);
    };

    // The photo sits inside the left and top blanks.
    const int photoX = def.blank[FRAME_SIDE_LEFT];
    const int photoY = def.blank[FRAME_SIDE_TOP];
    try {
        switch (def.type) {
        // Resize: the photo first, then the whole frame picture scaled exactly to the canvas over
        // it.
        case FRAME_TYPE_TRANSPARENT_RESIZE: {
            canvas.composite(photo, photoX, photoY, Magick::OverCompositeOp);
            Magick::Image resized = frame;
            resized.scale(Magick::Geometry(FormatString("%dx%d!", width, height)));
            canvas.composite(resized, 0, 0, Magick::OverCompositeOp);
            break;
        }
        case FRAME_TYPE_TRANSPARENT_TILE: {
            canvas.composite(photo, photoX, photoY, Magick::OverCompositeOp);
            // A copy cut down to the canvas is no narrower than the canvas, so its one copy
            // per row or column is all that would show of the whole picture too.
            const int fw = Columns(frame);
            const int fh = Rows(frame);
            // A picture of no width or height would keep the loops below from advancing.
            if (fw <= 0 || fh <= 0)
                break;
            // Copies at the picture's own size from the top left; the last row and column reach
            // past the canvas and are cut off there.
            for (int y = 0; y < height; y += fh)
                for (int x = 0; x < width; x += fw)
                    canvas.composite(frame, x, y, Magick::OverCompositeOp);
            break;
        }
        // Opaque: the frame first, so the photo, drawn last, covers whatever of the frame pieces
        // lies under it.
        case FRAME_TYPE_OPAQUE:
            edges();
            corners();
            canvas.composite(photo, photoX, photoY, Magick::OverCompositeOp);
            break;
        // Transparent and unknown types: the photo first, then edges and corners over it, corners
        // after edges so they lie on top where the two meet.
        default:
            canvas.composite(photo, photoX, photoY, Magick::OverCompositeOp);
            edges();
            corners();
            break;
        }
    } catch (const Magick::Exception&) {
        // The canvas as far as it got is the result.
    }
    // The photo becomes the frame-sized canvas, also after a caught exception.
    photo = canvas;
}
