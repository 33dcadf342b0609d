#include "common/ImageHelpers.h"

#include <algorithm>
#include <cstring>
#include <functional>
#include <new>
#include <optional>

#include <QByteArray>
#include <QFile>
#include <QFileInfo>

#include "common/DecodeBudget.h"
#include "common/PngRowDecoder.h"
#include "framework/ImageLibraryLimits.h"
#include "framework/ImageLibraryStop.h"
#include "framework/RegularFile.h"

namespace {

// The library's channel scaling macros name Quantum unqualified.
using Magick::Quantum;

// The whole file from `prefix` on, read once straight into the buffer the
// decoder reads: the blob takes the memory over, so the bytes are never
// copied. Only a regular file of at most the picture bound is read.
bool ReadFileBytes(const QString& path, qint64 prefix, Magick::Blob& blob)
{
    QFile file;
    if (!RegularFile::Open(file, path))
        return false;
    const qint64 size = file.size() - prefix;
    if (size <= 0 || size > ImageLibraryLimits::kMaxPictureFileBytes || !file.seek(prefix))
        return false;
    auto* data = new (std::nothrow) unsigned char[size_t(size)];
    if (!data)
        return false;
    if (file.read(reinterpret_cast<char*>(data), size) != size) {
        delete[] data;
        return false;
    }
    blob.updateNoCopy(data, size_t(size), Magick::Blob::NewAllocator);
    return true;
}

// Formats whose data the library cannot recognise by itself; their extension
// names the decoder (a real signature in the data still takes precedence).
std::optional<std::string> DecoderFromExtension(const QString& path)
{
    const QString ext = QFileInfo(path).suffix().toLower();
    static const char* const kNames[] = {"tga", "icb", "vda", "vst", "wbmp", "txt"};
    for (const char* name : kNames) {
        if (ext == QLatin1String(name))
            return ext.toUpper().toStdString();
    }
    return std::nullopt;
}

int BigEndian16(const unsigned char* p)
{
    return (p[0] << 8) | p[1];
}

int Read16(const unsigned char* p, bool little)
{
    return little ? (p[1] << 8) | p[0] : (p[0] << 8) | p[1];
}

long Read32(const unsigned char* p, bool little)
{
    return little ? (long(p[3]) << 24) | (p[2] << 16) | (p[1] << 8) | p[0]
                  : (long(p[0]) << 24) | (p[1] << 16) | (p[2] << 8) | p[3];
}

// The orientation tag of an Exif segment's first directory; 1 (upright) when
// the segment has none or is damaged.
int ExifOrientation(const unsigned char* d, size_t n)
{
    if (n < 14 || std::memcmp(d, "Exif\0\0", 6) != 0)
        return 1;
    const unsigned char* tiff = d + 6;
    const size_t size = n - 6;
    const bool little = tiff[0] == 'I' && tiff[1] == 'I';
    if (!little && !(tiff[0] == 'M' && tiff[1] == 'M'))
        return 1;
    const long ifd = Read32(tiff + 4, little);
    if (ifd < 8 || size_t(ifd) + 2 > size)
        return 1;
    const int entries = Read16(tiff + ifd, little);
    for (int i = 0; i < entries; ++i) {
        const size_t entry = size_t(ifd) + 2 + size_t(i) * 12;
        if (entry + 12 > size)
            return 1;
        if (Read16(tiff + entry, little) == 0x0112 && Read16(tiff + entry + 2, little) == 3)
            return Read16(tiff + entry + 8, little);
    }
    return 1;
}

struct JpegHeader
{
    QSize stored;        // as the data holds it
    int orientation = 1; // Exif: 5..8 swap the sides
};

// A JPEG's stored size and orientation from its segments, without decoding.
std::optional<JpegHeader> ReadJpegHeader(const unsigned char* d, size_t n)
{
    if (n < 4 || d[0] != 0xFF || d[1] != 0xD8)
        return std::nullopt;
    JpegHeader header;
    bool exifSeen = false;
    size_t pos = 2;
    while (pos + 4 <= n) {
        if (d[pos] != 0xFF)
            return std::nullopt;
        const unsigned char marker = d[pos + 1];
        if (marker == 0xFF) {
            ++pos; // fill byte
            continue;
        }
        if (marker == 0x01 || (marker >= 0xD0 && marker <= 0xD8)) {
            pos += 2; // markers without a length
            continue;
        }
        if (marker == 0xD9 || marker == 0xDA)
            return std::nullopt; // no frame header before the scan
        const int length = BigEndian16(d + pos + 2);
        if (length < 2)
            return std::nullopt;
        const size_t payload = pos + 4;
        const size_t payloadSize = std::min(size_t(length) - 2, n - std::min(n, payload));
        if (marker == 0xE1 && !exifSeen && payloadSize >= 6 && std::memcmp(d + payload, "Exif\0\0", 6) == 0) {
            exifSeen = true; // the decoder reads the first Exif segment
            header.orientation = ExifOrientation(d + payload, payloadSize);
        }
        const bool frameHeader =
            marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC;
        if (frameHeader) {
            if (length < 7 || pos + 9 > n)
                return std::nullopt;
            header.stored = QSize(BigEndian16(d + pos + 7), BigEndian16(d + pos + 5));
            return header;
        }
        pos += 2 + size_t(length);
    }
    return std::nullopt;
}

bool SwapsSides(Magick::OrientationType orientation)
{
    return orientation == Magick::LeftTopOrientation || orientation == Magick::RightTopOrientation ||
           orientation == Magick::RightBottomOrientation || orientation == Magick::LeftBottomOrientation;
}

// The size hint for a decode whose result must be at least `minSize` (in the
// data's own orientation), or nothing for a full decode.
using HintFor = std::function<std::optional<QSize>(const JpegHeader&)>;

// The largest whole factor that keeps a picture of `full` at least `minSize`
// on both sides; 1 when it is not at least twice that size on both.
int ReductionFactor(const QSize& full, const QSize& minSize)
{
    if (minSize.isEmpty() || full.width() < 2 * minSize.width() || full.height() < 2 * minSize.height())
        return 1;
    return std::min(full.width() / minSize.width(), full.height() / minSize.height());
}

QSize Reduced(const QSize& full, int factor)
{
    return QSize((full.width() + factor - 1) / factor, (full.height() + factor - 1) / factor);
}

// The size the decoder will make of a JPEG stored at `stored` given `hint`:
// never more than the largest reduction of 1/2, 1/4 or 1/8 that keeps the
// hint gives.
QSize JpegDecodedSize(const QSize& stored, const std::optional<QSize>& hint)
{
    if (!hint || hint->isEmpty())
        return stored;
    int denom = 1;
    for (int d : {8, 4, 2}) {
        if (stored.width() / d >= hint->width() && stored.height() / d >= hint->height()) {
            denom = d;
            break;
        }
    }
    return Reduced(stored, denom);
}

// The stored size of the picture in `blob` from the library's ping (empty
// when the header does not tell it); none when the library refuses the
// header.
std::optional<QSize> PingedSize(const Magick::Blob& blob, const QString& path)
{
    Magick::Image image;
    try {
        if (const auto decoder = DecoderFromExtension(path))
            image.magick(*decoder);
        image.ping(blob);
    } catch (const Magick::Warning&) {
    } catch (const Magick::Exception&) {
        return std::nullopt;
    }
    return QSize(int(image.columns()), int(image.rows()));
}

// Shrinks a decoded picture by whole `factor` to at least the asked size;
// the full picture is freed when the reduced one replaces it.
void ReduceDecoded(Magick::Image& image, int factor)
{
    const QSize size = Reduced(QSize(int(image.columns()), int(image.rows())), factor);
    Magick::Geometry exact(unsigned(size.width()), unsigned(size.height()));
    exact.aspect(true);
    image.scale(exact);
}

// `reduceTo`: non-empty for LoadImageReduced, whose result may be any size
// of at least that (PNGs are then streamed, other formats shrunk after the
// decode).
bool LoadImage(Magick::Image& image, const QString& path, qint64 prefix, const HintFor& hintFor,
               const QSize& reduceTo, QSize* fullSize)
{
    Magick::Blob blob;
    if (!ReadFileBytes(path, prefix, blob))
        return false;
    const auto* bytes = static_cast<const unsigned char*>(blob.data());
    const std::int64_t fileBytes = std::int64_t(blob.length());
    try {
        std::optional<JpegHeader> header = ReadJpegHeader(bytes, blob.length());
        if (header && header->stored.isEmpty())
            header.reset();
        std::optional<QSize> hint;
        if (hintFor && header)
            hint = hintFor(*header);

        // What the decode will hold, asked of the budget before it starts.
        const auto png = header ? std::nullopt : PngRowDecoder::ReadHeader(bytes, blob.length());
        QSize decodedSize;
        int streamFactor = 1;
        if (header) {
            decodedSize = JpegDecodedSize(header->stored, hint);
        } else if (png) {
            decodedSize = png->size;
            if (!png->interlaced)
                streamFactor = ReductionFactor(png->size, reduceTo);
        } else {
            const auto pinged = PingedSize(blob, path);
            if (!pinged)
                return false; // the decoder would refuse its header too
            decodedSize = *pinged;
        }
        // Refused at the header, as the library's limits refuse it, without
        // waiting for room that it would never use (a JPEG's limits apply to
        // the size it is decoded at).
        if (!decodedSize.isEmpty() &&
            !ImageLibraryLimits::SurfaceAllowed(decodedSize.width(), decodedSize.height()))
            return false;

        if (streamFactor > 1) {
            const QSize reduced = Reduced(png->size, streamFactor);
            const auto lease = DecodeBudget::Process().Acquire(
                DecodeBudget::PictureCost(reduced) + std::int64_t(png->size.width()) * 4 + fileBytes);
            if (!lease)
                return false;
            Magick::Image decoded;
            switch (PngRowDecoder::DecodeReduced(bytes, blob.length(), streamFactor, decoded)) {
            case PngRowDecoder::Result::Ok:
                if (fullSize)
                    *fullSize = png->size;
                image = decoded;
                return true;
            case PngRowDecoder::Result::Refused:
            case PngRowDecoder::Result::Stopped:
                return false;
            case PngRowDecoder::Result::Failed:
                // libpng is stricter than the library's reader (a bad CRC
                // in a data chunk, for one): the library decides, whole and
                // under the budget, then the picture is shrunk as below. The
                // streaming lease goes first.
                break;
            }
        }

        // A picture whose header tells no size runs alone.
        DecodeBudget& budget = DecodeBudget::Process();
        const auto lease = budget.Acquire(
            decodedSize.isEmpty() ? budget.Total() : DecodeBudget::PictureCost(decodedSize) + fileBytes);
        if (!lease)
            return false;
        Magick::Image decoded;
        if (const auto decoder = DecoderFromExtension(path))
            decoded.magick(*decoder);
        if (hint)
            decoded.size(Magick::Geometry(unsigned(hint->width()), unsigned(hint->height())));
        try {
            decoded.read(blob);
        } catch (const Magick::Warning&) {
            // A picture that decoded with only a warning (a cut-off JPEG, a
            // PNG with a known-incorrect profile) is kept.
            if (!decoded.isValid() || decoded.columns() == 0 || decoded.rows() == 0)
                return false;
        }
        // A stopped read may return part of the picture without a word.
        if (ImageLibraryStop::Requested())
            return false;

        const bool swap = SwapsSides(decoded.orientation());
        AutoOrientImage(decoded);
        const QSize full = hint ? (swap ? header->stored.transposed() : header->stored)
                                : QSize(int(decoded.columns()), int(decoded.rows()));
        if (!header && !reduceTo.isEmpty()) {
            const int factor = ReductionFactor(full, reduceTo);
            if (factor > 1) {
                ReduceDecoded(decoded, factor);
                if (ImageLibraryStop::Requested())
                    return false;
            }
        }
        if (fullSize)
            *fullSize = full;
        image = decoded;
        return true;
    } catch (const Magick::Exception&) {
        return false;
    }
}

} // namespace

std::optional<QSize> JpegFrameSize(const QByteArray& bytes)
{
    const auto header =
        ReadJpegHeader(reinterpret_cast<const unsigned char*>(bytes.constData()), size_t(bytes.size()));
    if (!header)
        return std::nullopt;
    return header->stored;
}

bool LoadImageFile(Magick::Image& image, const QString& path)
{
    return LoadImage(image, path, 0, nullptr, QSize(), nullptr);
}

bool LoadBifImage(Magick::Image& image, const QString& path)
{
    return LoadImage(image, path, kBifPrefix, nullptr, QSize(), nullptr);
}

bool LoadImageReduced(Magick::Image& image, const QString& path, int prefix, const QSize& minSize,
                      QSize* fullSize)
{
    if (minSize.isEmpty())
        return LoadImage(image, path, prefix, nullptr, QSize(), fullSize);
    // Only a reduction of at least one half is asked for: the decoder would
    // otherwise enlarge a picture smaller than the hint.
    return LoadImage(
        image, path, prefix,
        [&](const JpegHeader& header) -> std::optional<QSize> {
            if (header.stored.width() >= 2 * minSize.width() &&
                header.stored.height() >= 2 * minSize.height())
                return minSize;
            return std::nullopt;
        },
        minSize, fullSize);
}

DecodeBudget::Lease LeasePictureMemory(const QString& path)
{
    // JPEG and PNG headers sit at the start; other kinds are pinged.
    constexpr qint64 kHeadBytes = qint64(1) << 20;
    QFile file;
    if (!RegularFile::Open(file, path))
        return DecodeBudget::Process().Acquire(1);
    const std::int64_t fileBytes = file.size();
    const QByteArray head = file.read(kHeadBytes);
    file.close();
    const auto* bytes = reinterpret_cast<const unsigned char*>(head.constData());
    QSize size;
    if (const auto jpeg = ReadJpegHeader(bytes, size_t(head.size())))
        size = jpeg->stored;
    else if (const auto png = PngRowDecoder::ReadHeader(bytes, size_t(head.size())))
        size = png->size;
    else
        size = PictureFileSize(path);
    return DecodeBudget::Process().Acquire(DecodeBudget::PictureCost(size) + fileBytes);
}

QSize PictureFileSize(const QString& path)
{
    Magick::Blob blob;
    if (!ReadFileBytes(path, 0, blob))
        return {};
    try {
        Magick::Image image;
        if (const auto decoder = DecoderFromExtension(path))
            image.magick(*decoder);
        image.ping(blob);
        return QSize(int(image.columns()), int(image.rows()));
    } catch (const Magick::Exception&) {
        return {};
    }
}

namespace {

// Whether the segments of a JPEG reach a start of scan within `n` bytes.
bool JpegReachesScan(const unsigned char* d, size_t n)
{
    size_t pos = 2;
    while (pos + 4 <= n) {
        if (d[pos] != 0xFF)
            return false;
        const unsigned char marker = d[pos + 1];
        if (marker == 0xFF) {
            ++pos;
            continue;
        }
        if (marker == 0xDA)
            return true;
        if (marker == 0x01 || (marker >= 0xD0 && marker <= 0xD8)) {
            pos += 2;
            continue;
        }
        if (marker == 0xD9)
            return false;
        pos += 2 + size_t(BigEndian16(d + pos + 2));
    }
    return false;
}

} // namespace

QSize PictureUprightSize(const QString& path)
{
    constexpr qint64 kHeadBytes = qint64(1) << 20;
    QFile file;
    if (!RegularFile::Open(file, path))
        return {};
    const qint64 fileBytes = file.size();
    if (fileBytes <= 0 || fileBytes > ImageLibraryLimits::kMaxPictureFileBytes)
        return {};
    const QByteArray head = file.read(kHeadBytes);
    file.close();
    const auto* bytes = reinterpret_cast<const unsigned char*>(head.constData());
    const size_t n = size_t(head.size());
    QSize size;
    if (const auto jpeg = ReadJpegHeader(bytes, n)) {
        // A file cut before its first scan holds no picture; a head that
        // ends first (large metadata) cannot tell.
        if (qint64(n) == fileBytes && !JpegReachesScan(bytes, n))
            return {};
        const bool swap = jpeg->orientation >= 5 && jpeg->orientation <= 8;
        size = swap ? jpeg->stored.transposed() : jpeg->stored;
    } else if (const auto png = PngRowDecoder::ReadHeader(bytes, n)) {
        size = png->size;
    } else {
        // Most headers sit at the start; a ping of the head that fails is
        // tried again on the whole file.
        auto ping = [&path](const Magick::Blob& blob) -> QSize {
            Magick::Image image;
            try {
                if (const auto decoder = DecoderFromExtension(path))
                    image.magick(*decoder);
                try {
                    image.ping(blob);
                } catch (const Magick::Warning&) {
                }
                const QSize stored(int(image.columns()), int(image.rows()));
                return SwapsSides(image.orientation()) ? stored.transposed() : stored;
            } catch (const Magick::Exception&) {
                return {};
            }
        };
        size = ping(Magick::Blob(head.constData(), head.size()));
        if (size.isEmpty() && fileBytes > qint64(n)) {
            Magick::Blob blob;
            if (!ReadFileBytes(path, 0, blob))
                return {};
            size = ping(blob);
        }
    }
    if (size.isEmpty() || !ImageLibraryLimits::SurfaceAllowed(size.width(), size.height()))
        return {};
    return size;
}

int JpegReduction(const QSize& full, const QSize& target)
{
    if (target.isEmpty() || full.isEmpty())
        return 1;
    for (int denom : {8, 4, 2}) {
        // The decoder rounds each side up.
        const int w = (full.width() + denom - 1) / denom;
        const int h = (full.height() + denom - 1) / denom;
        if (w >= 2 * target.width() && h >= 2 * target.height())
            return denom;
    }
    return 1;
}

bool LoadImageForTarget(Magick::Image& image, const QString& path,
                        const std::function<QSize(const QSize&)>& targetFor, QSize* fullSize)
{
    return LoadImage(
        image, path, 0,
        [&](const JpegHeader& header) -> std::optional<QSize> {
            const bool swap = header.orientation >= 5 && header.orientation <= 8;
            const QSize upright = swap ? header.stored.transposed() : header.stored;
            const int denom = JpegReduction(upright, targetFor(upright));
            if (denom == 1)
                return std::nullopt;
            // The decoder takes the reduction from the whole quotient of the
            // stored size by the hint.
            return QSize(std::max(1, header.stored.width() / denom),
                         std::max(1, header.stored.height() / denom));
        },
        QSize(), fullSize);
}

void AutoOrientImage(Magick::Image& image)
{
    const Magick::OrientationType orientation = image.orientation();
    if (orientation == Magick::UndefinedOrientation || orientation == Magick::TopLeftOrientation)
        return;
    image.autoOrient();
    image.orientation(Magick::TopLeftOrientation);
}

QImage ImageToHBitmap(const Magick::Image& image, bool premultiply)
{
    const int w = int(image.columns());
    const int h = int(image.rows());
    QImage bitmap(w, h, premultiply ? QImage::Format_ARGB32_Premultiplied : QImage::Format_ARGB32);
    if (bitmap.isNull())
        return {};
    bitmap.fill(0);
    for (int y = 0; y < h; ++y) {
        const Magick::PixelPacket* p = nullptr;
        try {
            p = image.getConstPixels(0, y, unsigned(w), 1);
        } catch (const Magick::Exception&) {
        }
        if (!p)
            break; // the rows filled so far stay
        uchar* out = bitmap.scanLine(y);
        for (int x = 0; x < w; ++x, ++p, out += 4) {
            const unsigned blue = ScaleQuantumToChar(p->blue);
            const unsigned green = ScaleQuantumToChar(p->green);
            const unsigned red = ScaleQuantumToChar(p->red);
            const unsigned opacity = ScaleQuantumToChar(p->opacity);
            if (premultiply) {
                const unsigned a = 255 - opacity;
                out[0] = uchar(blue * a / 255);
                out[1] = uchar(green * a / 255);
                out[2] = uchar(red * a / 255);
                out[3] = uchar(a);
            } else {
                out[0] = uchar(blue);
                out[1] = uchar(green);
                out[2] = uchar(red);
                out[3] = uchar(opacity);
            }
        }
    }
    return bitmap;
}

void ScaleImageOpacity(Magick::Image& image, double factor)
{
    if (!image.matte())
        image.matte(true);
    const unsigned w = unsigned(image.columns());
    const int h = int(image.rows());
    try {
        for (int y = 0; y < h; ++y) {
            Magick::PixelPacket* p = image.getPixels(0, y, w, 1);
            if (!p)
                return;
            for (unsigned x = 0; x < w; ++x, ++p) {
                const unsigned opacity = ScaleQuantumToChar(p->opacity);
                if (opacity == 255)
                    continue;
                const double scaled = opacity + (255.0 - opacity) * (1.0 - factor);
                p->opacity = ScaleCharToQuantum(unsigned(std::clamp(scaled, 0.0, 255.0)));
            }
            image.syncPixels();
        }
    } catch (const Magick::Exception&) {
        // a row that cannot be had ends the work; later rows stay
    }
}

void CopyBgraToImage(const std::uint8_t* bgra, Magick::Image& image)
{
    const unsigned w = unsigned(image.columns());
    const int h = int(image.rows());
    try {
        for (int y = 0; y < h; ++y) {
            Magick::PixelPacket* p = image.getPixels(0, y, w, 1);
            if (!p)
                return;
            for (unsigned x = 0; x < w; ++x, ++p, bgra += 4) {
                p->blue = ScaleCharToQuantum(bgra[0]);
                p->green = ScaleCharToQuantum(bgra[1]);
                p->red = ScaleCharToQuantum(bgra[2]);
                p->opacity = ScaleCharToQuantum(255 - bgra[3]);
            }
            image.syncPixels();
        }
    } catch (const Magick::Exception&) {
        // a row that cannot be had ends the copy
    }
}
