/*
 * Draws a decorative frame described by a definition file, whose parsed fields live in the filter
 * itself. ParseFrameDefinition replaces those fields, and Store and Load carry only the definition
 * path, re-parsing it on load. Apply builds a transparent canvas grown by the blank widths on each
 * side and places the photo at the left and top blanks. It then lays the frame picture over or
 * under the photo according to the frame type. Frame pictures come from a ".bif" file named after
 * the image path: its first four bytes are skipped and the rest is decoded leniently.
 */
#include "batch/filters/FrameFilter.h"

#include <optional>
#include <utility>

#include <QByteArray>

#include <Magick++.h>

#include "collage/FrameDrawing.h"
#include "collage/FrameFiles.h"
#include "common/StringHelpers.h"
#include "framework/CArchive.h"
#include "framework/ImageLibraryLimits.h"
#include "framework/RegularFile.h"

namespace {

// Decodes a frame picture; a decoding that only warns still gives the picture.
std::optional<Magick::Image> DecodeFramePicture(const std::vector<unsigned char>& data)
{
    // An empty buffer is refused before the library is asked to read it.
    if (data.empty())
        return std::nullopt;
    Magick::Image picture;
    // Warning is caught before Exception, which it derives from; otherwise a picture that only
    // warned would be dropped too.
    try {
        picture.read(Magick::Blob(data.data(), data.size()));
    } catch (const Magick::Warning&) {
    } catch (const Magick::Exception&) {
        return std::nullopt;
    }
    // Zero-sized pictures are refused, so the tiling loop in Apply always advances.
    if (!picture.isValid() || picture.columns() == 0 || picture.rows() == 0)
        return std::nullopt;
    return picture;
}

} // namespace

FrameFilter::FrameFilter(std::string name) : Filter(std::move(name)) {}

void FrameFilter::Apply(Magick::Image& image)
{
    // With no definition path there is no frame, and the picture is left as it is.
    if (definitionPath.empty())
        return;

    // Example: a 640x480 photo with blanks of 20 left and right and 30 top and bottom gives a
    // 680x540 canvas.
    const int width = static_cast<int>(image.columns()) + blank[FRAME_SIDE_LEFT] + blank[FRAME_SIDE_RIGHT];
    const int height = static_cast<int>(image.rows()) + blank[FRAME_SIDE_TOP] + blank[FRAME_SIDE_BOTTOM];
    // The "!" makes the size exact. The black fill is then made transparent, so canvas areas no
    // drawing covers stay see-through.
    Magick::Image canvas(Magick::Geometry(FormatString("%dx%d!", width, height)), Magick::Color("black"));
    canvas.matte(true);
    canvas.transparent(Magick::Color("black"));

    std::vector<unsigned char> data;
    // If the frame picture cannot be read or decoded, Apply returns before its last assignment, so
    // the photo stays unframed.
    if (ReadFrameImage(imagePath, data) < 0)
        return;
    std::optional<Magick::Image> frame = DecodeFramePicture(data);
    if (!frame)
        return;

    const int photoX = blank[FRAME_SIDE_LEFT];
    const int photoY = blank[FRAME_SIDE_TOP];
    try {
        // In the two transparent types the frame picture goes over the photo. The opaque type
        // draws edges and corners first and the photo last, on top; any other type puts the photo
        // first and the frame over it.
        switch (type) {
        case FRAME_TYPE_TRANSPARENT_RESIZE: {
            canvas.composite(image, photoX, photoY, Magick::OverCompositeOp);
            Magick::Image resized = *frame;
            // Resize stretches the frame picture to the exact canvas size, ignoring its aspect.
            resized.scale(Magick::Geometry(FormatString("%dx%d!", width, height)));
            canvas.composite(resized, 0, 0, Magick::OverCompositeOp);
            break;
        }
        case FRAME_TYPE_TRANSPARENT_TILE: {
            canvas.composite(image, photoX, photoY, Magick::OverCompositeOp);
            const int fw = static_cast<int>(frame->columns());
            const int fh = static_cast<int>(frame->rows());
            // Tiles repeat every fw by fh pixels from the top left, and the last row and column
            // may be cut off at the canvas edge.
            for (int y = 0; y < height; y += fh)
                for (int x = 0; x < width; x += fw)
                    canvas.composite(*frame, x, y, Magick::OverCompositeOp);
            break;
        }
        case FRAME_TYPE_OPAQUE:
            DrawEdges(*frame, canvas);
            DrawCorners(*frame, canvas);
            canvas.composite(image, photoX, photoY, Magick::OverCompositeOp);
            break;
        default:
            canvas.composite(image, photoX, photoY, Magick::OverCompositeOp);
            DrawEdges(*frame, canvas);
            DrawCorners(*frame, canvas);
            break;
        }
    } catch (const Magick::Exception&) {
        // The canvas as far as it got is the result.
    }
    // The photo is replaced by a canvas larger by the blank widths.
    image = canvas;
}

void FrameFilter::Load(CArchive& ar)
{
    // Resetting first means an empty stored path skips the parse and leaves Apply doing nothing.
    Reset();
    const QString path = ar.ReadString();
    if (!path.isEmpty())
        ParseFrameDefinition(WideToAnsi(path));
}

void FrameFilter::Store(CArchive& ar)
{
    // Only the path is written; Load rebuilds every other definition field from that file.
    ar.WriteString(AnsiToWide(definitionPath));
}

void FrameFilter::Reset()
{
    definitionPath.clear();
}

std::unique_ptr<Filter> FrameFilter::Clone() const
{
    return std::make_unique<FrameFilter>(*this);
}

bool FrameFilter::ParseFrameDefinition(const std::string& path)
{
    // A fresh record, so that keys missing from this file take their defaults
    // rather than what the previous definition set.
    FrameDefinition def;
    if (!ReadFrameDefinition(def, path))
        return false;

    // The picture's size comes from this filter's own reader, which accepts a
    // picture whose decoding only warns.
    def.imageWidth = 0;
    def.imageHeight = 0;
    std::vector<unsigned char> data;
    // Requiring more than zero bytes keeps an empty picture from being decoded.
    if (ReadFrameImage(def.imagePath, data) > 0) {
        if (std::optional<Magick::Image> picture = DecodeFramePicture(data)) {
            def.imageWidth = static_cast<int>(picture->columns());
            def.imageHeight = static_cast<int>(picture->rows());
        }
    }

    // Assigning through the base reference replaces every definition field at once and leaves the
    // Filter part, name and enabled flag, untouched.
    static_cast<FrameDefinition&>(*this) = def;
    return true;
}

void FrameFilter::DrawEdges(const Magick::Image& framePicture, Magick::Image& canvas) const
{
    DrawFrameEdges(framePicture, *this, canvas);
}

void FrameFilter::DrawCorners(const Magick::Image& framePicture, Magick::Image& canvas) const
{
    DrawFrameCorners(*this, framePicture, canvas);
}

int FrameFilter::ReadFrameImage(const std::string& path, std::vector<unsigned char>& data)
{
    data.clear();
    if (path.empty())
        return -1;
    // Example: "frames/gold.png" becomes "frames/gold.bif", and a path with no dot just gets
    // ".bif" appended.
    std::string bifPath = path;
    const size_t dot = bifPath.rfind('.');
    if (dot != std::string::npos)
        bifPath.erase(dot);
    bifPath += ".bif";

    QByteArray bytes;
    // Allowing four bytes beyond the picture limit lets the data after the prefix reach that
    // limit.
    if (RegularFile::Read(ResolveStoredPath(AnsiToWide(bifPath)), 0,
                          ImageLibraryLimits::kMaxPictureFileBytes + 4, bytes) != RegularFile::Status::Ok)
        return -1;
    // A file shorter than the prefix gives -1; one of exactly four bytes gives 0 and empty data.
    if (bytes.size() < 4)
        return -1;
    data.assign(bytes.begin() + 4, bytes.end());
    return static_cast<int>(data.size());
}
