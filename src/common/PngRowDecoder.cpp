#include "common/PngRowDecoder.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <new>
#include <vector>

#include <png.h>

#include "framework/ImageLibraryLimits.h"
#include "framework/ImageLibraryStop.h"

namespace PngRowDecoder {

namespace {

constexpr unsigned char kSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
constexpr int kRowsPerStopCheck = 16;
// Ancillary chunks (profiles, text) the reader may hold at once.
constexpr png_alloc_size_t kMaxChunkBytes = png_alloc_size_t(64) << 20;

enum Status
{
    kOk,
    kFailed,
    kStopped
};

// Everything the libpng pass touches, owned by the caller: libpng leaves
// through longjmp on any error, so no object with a destructor may live in
// the function that calls it.
struct Pass
{
    const unsigned char* data;
    std::size_t size;
    std::size_t pos;
    png_uint_32 width;
    png_uint_32 height;
    unsigned factor;
    unsigned outWidth;
    unsigned char* row;  // width x 4 bytes: one decoded RGBA row
    std::uint64_t* sums; // outWidth x 7: the block row being averaged
    unsigned char* out;  // outWidth x outHeight x 4
    bool alpha;          // the file has an alpha channel or a transparent colour
    // Instead of the averaging: each decoded row handed to this, and only 8-bit RGB and RGBA
    // files read (their bytes are the library's own pixels, nothing converted).
    void (*takeRow)(void* context, png_uint_32 y, const unsigned char* rgba);
    void* context;
    png_structp png;
    png_infop info;
    int status;
};

void OnError(png_structp png, png_const_charp)
{
    png_longjmp(png, 1);
}

void OnWarning(png_structp, png_const_charp)
{
    // A warning (a known-incorrect sRGB profile, a damaged ancillary chunk)
    // keeps the picture, as the library's own reader does.
}

void OnRead(png_structp png, png_bytep target, png_size_t length)
{
    Pass* pass = static_cast<Pass*>(png_get_io_ptr(png));
    if (pass->size - pass->pos < length)
        png_error(png, "truncated");
    std::memcpy(target, pass->data + pass->pos, length);
    pass->pos += length;
}

// Sums per output pixel: red, green, blue and alpha, then (pictures with
// alpha only) red, green and blue weighted by alpha, as the library's own
// scaling averages them: a transparent pixel's colour does not show.
constexpr int kPlainSums = 4;
constexpr int kAlphaSums = 7;

// One block row of sums into its output row, each sum divided by the pixels
// that fell into its block.
void EmitBlockRow(Pass* pass, unsigned outY, unsigned rowsInBlock)
{
    unsigned char* out = pass->out + std::size_t(outY) * pass->outWidth * 4;
    const int stride = pass->alpha ? kAlphaSums : kPlainSums;
    for (unsigned bx = 0; bx < pass->outWidth; ++bx, out += 4) {
        const unsigned cols = std::min(pass->factor, unsigned(pass->width - bx * pass->factor));
        const std::uint64_t count = std::uint64_t(cols) * rowsInBlock;
        std::uint64_t* sum = pass->sums + std::size_t(bx) * stride;
        const std::uint64_t alpha = sum[3];
        for (int c = 0; c < 3; ++c) {
            if (pass->alpha && alpha > 0)
                out[c] = static_cast<unsigned char>((sum[4 + c] + alpha / 2) / alpha);
            else
                out[c] = static_cast<unsigned char>((sum[c] + count / 2) / count);
        }
        out[3] = static_cast<unsigned char>((alpha + count / 2) / count);
        std::fill(sum, sum + stride, 0);
    }
}

void AddRow(Pass* pass)
{
    const unsigned char* p = pass->row;
    std::uint64_t* sums = pass->sums;
    if (!pass->alpha) {
        for (unsigned bx = 0; bx < pass->outWidth; ++bx, sums += kPlainSums) {
            const unsigned cols = std::min(pass->factor, unsigned(pass->width - bx * pass->factor));
            std::uint64_t r = 0, g = 0, b = 0;
            for (unsigned k = 0; k < cols; ++k, p += 4) {
                r += p[0];
                g += p[1];
                b += p[2];
            }
            sums[0] += r;
            sums[1] += g;
            sums[2] += b;
            sums[3] += std::uint64_t(cols) * 255;
        }
        return;
    }
    for (unsigned bx = 0; bx < pass->outWidth; ++bx, sums += kAlphaSums) {
        const unsigned cols = std::min(pass->factor, unsigned(pass->width - bx * pass->factor));
        std::uint64_t r = 0, g = 0, b = 0, a = 0, ra = 0, ga = 0, ba = 0;
        for (unsigned k = 0; k < cols; ++k, p += 4) {
            const unsigned alpha = p[3];
            r += p[0];
            g += p[1];
            b += p[2];
            a += alpha;
            ra += p[0] * alpha;
            ga += p[1] * alpha;
            ba += p[2] * alpha;
        }
        sums[0] += r;
        sums[1] += g;
        sums[2] += b;
        sums[3] += a;
        sums[4] += ra;
        sums[5] += ga;
        sums[6] += ba;
    }
}

// The libpng pass, C style: only plain data lives here.
int ReadShrunk(Pass* pass)
{
    pass->png = png_create_read_struct(PNG_LIBPNG_VER_STRING, pass, OnError, OnWarning);
    if (!pass->png)
        return kFailed;
    pass->info = png_create_info_struct(pass->png);
    if (!pass->info) {
        png_destroy_read_struct(&pass->png, nullptr, nullptr);
        return kFailed;
    }
    pass->status = kFailed;
    if (setjmp(png_jmpbuf(pass->png))) {
        png_destroy_read_struct(&pass->png, &pass->info, nullptr);
        return kFailed;
    }
    png_set_read_fn(pass->png, pass, OnRead);
    png_set_user_limits(pass->png, png_uint_32(ImageLibraryLimits::kMaxSide),
                        png_uint_32(ImageLibraryLimits::kMaxSide));
    png_set_chunk_malloc_max(pass->png, kMaxChunkBytes);
    png_read_info(pass->png, pass->info);

    png_uint_32 width = 0, height = 0;
    int depth = 0, colour = 0, interlace = 0;
    png_get_IHDR(pass->png, pass->info, &width, &height, &depth, &colour, &interlace, nullptr, nullptr);
    if (width != pass->width || height != pass->height || interlace != PNG_INTERLACE_NONE)
        png_error(pass->png, "unexpected header");
    const bool transparentColour = png_get_valid(pass->png, pass->info, PNG_INFO_tRNS) != 0;
    pass->alpha = (colour & PNG_COLOR_MASK_ALPHA) != 0 || transparentColour;
    if (pass->takeRow &&
        (depth != 8 || transparentColour || (colour != PNG_COLOR_TYPE_RGB && colour != PNG_COLOR_TYPE_RGBA)))
        png_error(pass->png, "not a plain 8-bit colour file");

    // Every kind to 8-bit RGBA.
    if (colour == PNG_COLOR_TYPE_PALETTE)
        png_set_palette_to_rgb(pass->png);
    if ((colour & PNG_COLOR_MASK_COLOR) == 0 && depth < 8)
        png_set_expand_gray_1_2_4_to_8(pass->png);
    if (transparentColour)
        png_set_tRNS_to_alpha(pass->png);
    if (depth == 16)
        png_set_scale_16(pass->png);
    if ((colour & PNG_COLOR_MASK_COLOR) == 0)
        png_set_gray_to_rgb(pass->png);
    png_set_filler(pass->png, 0xFF, PNG_FILLER_AFTER);
    png_read_update_info(pass->png, pass->info);
    if (png_get_rowbytes(pass->png, pass->info) != png_size_t(width) * 4)
        png_error(pass->png, "unexpected row layout");

    unsigned outY = 0;
    unsigned rowsInBlock = 0;
    pass->status = kOk;
    for (png_uint_32 y = 0; y < height; ++y) {
        if (y % kRowsPerStopCheck == 0 && ImageLibraryStop::Requested()) {
            pass->status = kStopped;
            break;
        }
        png_read_row(pass->png, pass->row, nullptr);
        if (pass->takeRow) {
            pass->takeRow(pass->context, y, pass->row);
            continue;
        }
        AddRow(pass);
        if (++rowsInBlock == pass->factor || y + 1 == height) {
            EmitBlockRow(pass, outY++, rowsInBlock);
            rowsInBlock = 0;
        }
    }
    // The chunks after the picture as well: the library's reader fails a
    // file that ends before them, and so does this one.
    if (pass->status == kOk)
        png_read_end(pass->png, nullptr);
    png_destroy_read_struct(&pass->png, &pass->info, nullptr);
    return pass->status;
}

std::uint32_t BigEndian32(const unsigned char* p)
{
    return (std::uint32_t(p[0]) << 24) | (std::uint32_t(p[1]) << 16) | (std::uint32_t(p[2]) << 8) | p[3];
}

} // namespace

std::optional<Header> ReadHeader(const unsigned char* data, std::size_t size)
{
    // Signature, then the header chunk: length 13, "IHDR", width, height,
    // depth, colour type, compression, filter, interlace.
    if (size < 8 + 8 + 13 || std::memcmp(data, kSignature, 8) != 0 || BigEndian32(data + 8) != 13 ||
        std::memcmp(data + 12, "IHDR", 4) != 0)
        return std::nullopt;
    const std::uint32_t width = BigEndian32(data + 16);
    const std::uint32_t height = BigEndian32(data + 20);
    if (width == 0 || height == 0 || width > 0x7FFFFFFFu || height > 0x7FFFFFFFu)
        return std::nullopt;
    Header header;
    header.size = QSize(int(width), int(height));
    header.interlaced = data[28] != 0;
    return header;
}

Result DecodeReduced(const unsigned char* data, std::size_t size, int factor, Magick::Image& out)
{
    const auto header = ReadHeader(data, size);
    if (!header || header->interlaced || factor < 1)
        return Result::Failed;
    const std::int64_t w = header->size.width();
    const std::int64_t h = header->size.height();
    // Refused at the header, before anything is allocated, as the library
    // refuses it.
    if (!ImageLibraryLimits::SurfaceAllowed(w, h))
        return Result::Refused;
    const unsigned f = unsigned(factor);
    const unsigned outWidth = unsigned((w + f - 1) / f);
    const unsigned outHeight = unsigned((h + f - 1) / f);

    std::vector<unsigned char> row;
    std::vector<std::uint64_t> sums;
    std::vector<unsigned char> pixels;
    try {
        row.resize(std::size_t(w) * 4);
        sums.assign(std::size_t(outWidth) * kAlphaSums, 0);
        pixels.resize(std::size_t(outWidth) * outHeight * 4);
    } catch (const std::bad_alloc&) {
        return Result::Refused;
    }

    Pass pass{};
    pass.data = data;
    pass.size = size;
    pass.width = png_uint_32(w);
    pass.height = png_uint_32(h);
    pass.factor = f;
    pass.outWidth = outWidth;
    pass.row = row.data();
    pass.sums = sums.data();
    pass.out = pixels.data();
    const int status = ReadShrunk(&pass);
    if (status == kStopped)
        return Result::Stopped;
    if (status != kOk)
        return Result::Failed;

    if (!pass.alpha) {
        // Packed RGB: the filler bytes dropped in place.
        const std::size_t count = std::size_t(outWidth) * outHeight;
        for (std::size_t i = 0; i < count; ++i)
            std::memmove(&pixels[i * 3], &pixels[i * 4], 3);
    }
    try {
        Magick::Image reduced;
        reduced.read(outWidth, outHeight, pass.alpha ? "RGBA" : "RGB", Magick::CharPixel, pixels.data());
        reduced.depth(8);
        out = reduced;
    } catch (const Magick::Exception&) {
        return Result::Failed;
    }
    return Result::Ok;
}

namespace {

struct Regions
{
    const std::vector<QRect>* rects;
    std::vector<std::vector<unsigned char>>* pixels; // one RGBA buffer per rectangle
};

void TakeRegionRows(void* context, png_uint_32 y, const unsigned char* rgba)
{
    auto* regions = static_cast<Regions*>(context);
    for (std::size_t i = 0; i < regions->rects->size(); ++i) {
        const QRect& r = (*regions->rects)[i];
        if (int(y) < r.top() || int(y) > r.bottom())
            continue;
        std::memcpy((*regions->pixels)[i].data() + std::size_t(int(y) - r.top()) * r.width() * 4,
                    rgba + std::size_t(r.left()) * 4, std::size_t(r.width()) * 4);
    }
}

} // namespace

Result DecodeRegions(const unsigned char* data, std::size_t size, const std::vector<QRect>& regions,
                     std::vector<Magick::Image>& out)
{
    const auto header = ReadHeader(data, size);
    if (!header || header->interlaced)
        return Result::Failed;
    const std::int64_t w = header->size.width();
    const std::int64_t h = header->size.height();
    if (!ImageLibraryLimits::SurfaceAllowed(w, h))
        return Result::Refused;
    const QRect picture(0, 0, int(w), int(h));
    for (const QRect& r : regions)
        if (r.isEmpty() || !picture.contains(r))
            return Result::Failed;

    std::vector<unsigned char> row;
    std::vector<std::vector<unsigned char>> pixels(regions.size());
    try {
        row.resize(std::size_t(w) * 4);
        for (std::size_t i = 0; i < regions.size(); ++i)
            pixels[i].resize(std::size_t(regions[i].width()) * regions[i].height() * 4);
    } catch (const std::bad_alloc&) {
        return Result::Refused;
    }

    Regions context{&regions, &pixels};
    Pass pass{};
    pass.data = data;
    pass.size = size;
    pass.width = png_uint_32(w);
    pass.height = png_uint_32(h);
    pass.row = row.data();
    pass.takeRow = TakeRegionRows;
    pass.context = &context;
    const int status = ReadShrunk(&pass);
    if (status == kStopped)
        return Result::Stopped;
    if (status != kOk)
        return Result::Failed;

    std::vector<Magick::Image> images;
    try {
        for (std::size_t i = 0; i < regions.size(); ++i) {
            std::vector<unsigned char>& bytes = pixels[i];
            const std::size_t count = std::size_t(regions[i].width()) * regions[i].height();
            if (!pass.alpha)
                for (std::size_t k = 0; k < count; ++k)
                    std::memmove(&bytes[k * 3], &bytes[k * 4], 3);
            Magick::Image piece;
            piece.read(unsigned(regions[i].width()), unsigned(regions[i].height()),
                       pass.alpha ? "RGBA" : "RGB", Magick::CharPixel, bytes.data());
            piece.depth(8);
            images.push_back(piece);
            std::vector<unsigned char>().swap(bytes);
        }
    } catch (const Magick::Exception&) {
        return Result::Failed;
    }
    out = std::move(images);
    return Result::Ok;
}

} // namespace PngRowDecoder
