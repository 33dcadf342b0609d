#include "collage/FramePictureCache.h"

#include <algorithm>
#include <cmath>
#include <optional>
#include <vector>

#include <QByteArray>

#include "collage/FrameDefinition.h"
#include "collage/FrameFiles.h"
#include "common/DecodeBudget.h"
#include "common/ImageHelpers.h"
#include "common/PngRowDecoder.h"
#include "common/StringHelpers.h"
#include "framework/ImageLibraryLimits.h"
#include "framework/RegularFile.h"

namespace {

// What is kept has this much room over the frame it was first made for, so small resizes and
// zoom changes derive from it instead of decoding again.
constexpr double kKeepMargin = 1.5;

QSize WithMargin(QSize size)
{
    return {static_cast<int>(std::ceil(size.width() * kKeepMargin)),
            static_cast<int>(std::ceil(size.height() * kKeepMargin))};
}

int Columns(const Magick::Image& image)
{
    return static_cast<int>(image.columns());
}

int Rows(const Magick::Image& image)
{
    return static_cast<int>(image.rows());
}

// A source that keeps what it was made from alive, so that other sizes of the same picture
// are derived while it is in use.
struct Derived
{
    std::shared_ptr<const void> base;
    FrameSource source;
};

// The whole frame picture, as the frame drawing reads it.
bool DecodeWhole(const QString& path, Magick::Image& picture)
{
    return LoadBifImage(picture, path) && picture.isValid() && picture.columns() > 0 && picture.rows() > 0;
}

// The pieces' geometry as text, for the cache key: two definitions that cut the same picture
// the same way share their pieces.
std::string PieceKey(const FrameDefinition& def, const std::string& pathKey)
{
    std::string key = pathKey;
    key += def.hasPartSizes ? "|parts" : "|corner";
    if (def.hasPartSizes) {
        for (const auto& part : def.partSize)
            key += FormatString(" %d,%d", part[0], part[1]);
    } else {
        for (int side : def.corner)
            key += FormatString(" %d", side);
    }
    return key;
}

enum class RowCut
{
    Done,
    Stopped,
    Whole, // the whole picture has to be decoded
};

// The pieces of a frame picture that is a plain PNG, read row by row: the whole picture is
// never held. Anything the row reader does not read as the library would is left to the whole
// decode, as are pieces that together hold no fewer pixels than the picture.
RowCut CutPiecesFromRows(const FrameDefinition& def, const QString& path, FramePieces& pieces)
{
    QByteArray bytes;
    if (RegularFile::Read(path, kBifPrefix, ImageLibraryLimits::kMaxPictureFileBytes, bytes) !=
        RegularFile::Status::Ok)
        return RowCut::Whole;
    const auto* data = reinterpret_cast<const unsigned char*>(bytes.constData());
    const std::size_t size = static_cast<std::size_t>(bytes.size());
    const std::optional<PngRowDecoder::Header> header = PngRowDecoder::ReadHeader(data, size);
    if (!header || header->interlaced)
        return RowCut::Whole;
    const FramePieceRects rects = FramePieceSources(def, header->size);
    std::vector<QRect> regions;
    std::vector<std::optional<Magick::Image>*> targets;
    std::int64_t area = 0;
    for (int i = 0; i < 4; ++i) {
        for (auto [rect, target] : {std::pair{&rects.edges[i], &pieces.edges[i]},
                                    std::pair{&rects.corners[i], &pieces.corners[i]}}) {
            if (!*rect)
                continue;
            regions.push_back(**rect);
            targets.push_back(target);
            area += std::int64_t((*rect)->width()) * (*rect)->height();
        }
    }
    // No piece at all still needs the picture to decode before the frame is drawn.
    if (regions.empty() || area >= std::int64_t(header->size.width()) * header->size.height())
        return RowCut::Whole;
    // The pieces, one row of the file and the file itself.
    const DecodeBudget::Lease lease =
        DecodeBudget::Process().Acquire(area * DecodeBudget::PictureCost(QSize(1, 1)) +
                                        std::int64_t(header->size.width()) * 4 + bytes.size());
    if (!lease)
        return RowCut::Stopped;
    std::vector<Magick::Image> images;
    switch (PngRowDecoder::DecodeRegions(data, size, regions, images)) {
    case PngRowDecoder::Result::Ok:
        break;
    case PngRowDecoder::Result::Stopped:
        return RowCut::Stopped;
    default:
        return RowCut::Whole;
    }
    for (std::size_t k = 0; k < images.size(); ++k)
        *targets[k] = std::move(images[k]);
    return RowCut::Done;
}

} // namespace

struct FramePictureCache::Decoded
{
    Magick::Image image; // the whole picture, or a reduced copy of it
    bool whole = false;
};

struct FramePictureCache::Repeated
{
    FrameSource source; // the picture from its top-left corner, as far as it is kept
    QSize full;         // the whole picture's size
};

thread_local std::map<std::string, std::weak_ptr<FramePictureCache::Decoded>> FramePictureCache::s_decoded;
thread_local std::map<FramePictureCache::Key, std::weak_ptr<const FrameSource>> FramePictureCache::s_sized;
thread_local std::map<std::string, std::weak_ptr<FramePictureCache::Repeated>> FramePictureCache::s_repeated;
thread_local std::map<std::string, std::weak_ptr<const FrameSource>> FramePictureCache::s_pieces;

FramePictureCache::Picture FramePictureCache::Get(const FrameDefinition& def, QSize frameSize)
{
    if (def.imagePath.empty() || frameSize.width() < 1 || frameSize.height() < 1)
        return {};
    const QString path = ResolveStoredPath(AnsiToWide(def.imagePath));
    const std::string pathKey = WideToAnsi(path);
    Picture result;
    switch (def.type) {
    case FRAME_TYPE_TRANSPARENT_RESIZE:
        result = Stretched(pathKey, path, frameSize);
        break;
    case FRAME_TYPE_TRANSPARENT_TILE:
        result = Tiled(pathKey, path, frameSize);
        break;
    default:
        result = Pieces(def, pathKey, path);
        break;
    }
    Forget();
    return result;
}

// Stretched over the frame: the one kind whose pixels are resampled anyway, so it may come
// from a reduced copy.
FramePictureCache::Picture FramePictureCache::Stretched(const std::string& pathKey, const QString& path,
                                                        QSize frameSize)
{
    const Key key{pathKey, frameSize.width(), frameSize.height()};
    if (Picture sized = s_sized[key].lock())
        return sized;
    std::shared_ptr<Decoded> decoded = s_decoded[pathKey].lock();
    const bool covers = decoded && (decoded->whole || (Columns(decoded->image) >= frameSize.width() &&
                                                       Rows(decoded->image) >= frameSize.height()));
    if (!covers) {
        auto fresh = std::make_shared<Decoded>();
        QSize full;
        if (!LoadImageReduced(fresh->image, path, kBifPrefix, WithMargin(frameSize), &full) ||
            !fresh->image.isValid())
            return {};
        fresh->whole =
            full.isEmpty() || (Columns(fresh->image) == full.width() && Rows(fresh->image) == full.height());
        decoded = std::move(fresh);
    }

    auto sized = std::make_shared<Derived>();
    sized->base = decoded;
    sized->source.picture = decoded->image;
    if (!decoded->whole) {
        try {
            Magick::Geometry geometry(static_cast<unsigned>(frameSize.width()),
                                      static_cast<unsigned>(frameSize.height()));
            geometry.aspect(true);
            sized->source.picture.scale(geometry);
        } catch (const Magick::Exception&) {
            return {};
        }
    }
    Picture result(sized, &sized->source);
    s_decoded[pathKey] = decoded;
    s_sized[key] = result;
    return result;
}

// Repeated from the frame's top-left corner: of a picture larger than the frame only the part
// on the frame can show, so the rest is dropped. The part kept is never narrower than the frame
// where it is cut, so drawing it repeats exactly where the whole picture would.
FramePictureCache::Picture FramePictureCache::Tiled(const std::string& pathKey, const QString& path,
                                                    QSize frameSize)
{
    std::shared_ptr<Repeated> held = s_repeated[pathKey].lock();
    const auto covers = [&](const Repeated& r) {
        const int w = Columns(r.source.picture), h = Rows(r.source.picture);
        return (w == r.full.width() || w >= frameSize.width()) &&
               (h == r.full.height() || h >= frameSize.height());
    };
    if (!held || !covers(*held)) {
        auto fresh = std::make_shared<Repeated>();
        Magick::Image& picture = fresh->source.picture;
        if (!DecodeWhole(path, picture))
            return {};
        fresh->full = QSize(Columns(picture), Rows(picture));
        const QSize keep = WithMargin(frameSize).boundedTo(fresh->full);
        if (keep != fresh->full) {
            try {
                picture.crop(Magick::Geometry(static_cast<unsigned>(keep.width()),
                                              static_cast<unsigned>(keep.height()), 0, 0));
                picture.page(Magick::Geometry(0, 0, 0, 0));
            } catch (const Magick::Exception&) {
                return {};
            }
            if (Columns(picture) != keep.width() || Rows(picture) != keep.height())
                return {}; // a crop stopped by the library's monitor
        }
        held = std::move(fresh);
        s_repeated[pathKey] = held;
    }
    return Picture(held, &held->source);
}

// Cut into pieces: the pieces keep the picture's own pixels and do not depend on the frame's
// size. A plain PNG is cut row by row; any other picture is decoded whole once and cut. Pieces
// that would together hold more than the picture (sizes past the picture's own) give way to the
// picture itself, cut as it is drawn.
FramePictureCache::Picture FramePictureCache::Pieces(const FrameDefinition& def, const std::string& pathKey,
                                                     const QString& path)
{
    const std::string key = PieceKey(def, pathKey);
    if (Picture held = s_pieces[key].lock())
        return held;
    auto fresh = std::make_shared<FrameSource>();
    FramePieces rowPieces;
    switch (CutPiecesFromRows(def, path, rowPieces)) {
    case RowCut::Done:
        fresh->pieces = std::move(rowPieces);
        s_pieces[key] = fresh;
        return fresh;
    case RowCut::Stopped:
        return {};
    case RowCut::Whole:
        break;
    }
    {
        Magick::Image picture;
        if (!DecodeWhole(path, picture))
            return {};
        try {
            FramePieces pieces = CutFramePieces(def, picture);
            long long area = 0;
            for (const auto* list : {&pieces.edges, &pieces.corners})
                for (const std::optional<Magick::Image>& piece : *list)
                    if (piece)
                        area += 1LL * Columns(*piece) * Rows(*piece);
            if (area <= 1LL * Columns(picture) * Rows(picture))
                fresh->pieces = std::move(pieces);
            else
                fresh->picture = picture;
        } catch (const Magick::Exception&) {
            // Cut as it is drawn, where a failure leaves the part drawn so far.
            fresh->pieces.reset();
            fresh->picture = picture;
        }
    } // the rest of the picture goes here
    s_pieces[key] = fresh;
    return fresh;
}

// Forgets what nobody holds any more.
void FramePictureCache::Forget()
{
    const auto sweep = [](auto& map) {
        for (auto it = map.begin(); it != map.end();)
            it = it->second.expired() ? map.erase(it) : std::next(it);
    };
    sweep(s_sized);
    sweep(s_decoded);
    sweep(s_repeated);
    sweep(s_pieces);
}
