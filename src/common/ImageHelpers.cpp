#include "common/ImageHelpers.h"

#include <algorithm>
#include <new>
#include <optional>

#include <QByteArray>
#include <QFileInfo>

#include "framework/ImageLibraryLimits.h"
#include "framework/RegularFile.h"

namespace {

// The library's channel scaling macros name Quantum unqualified.
using Magick::Quantum;

constexpr int kBifPrefix = 4;

// The whole file from `prefix` on, read once; only a regular file of at
// most the picture bound is read.
bool ReadFileBytes(const QString& path, qint64 prefix, QByteArray& bytes)
{
    return RegularFile::Read(path, prefix, ImageLibraryLimits::kMaxPictureFileBytes, bytes) ==
               RegularFile::Status::Ok &&
           !bytes.isEmpty();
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

bool SwapsSides(Magick::OrientationType orientation)
{
    return orientation == Magick::LeftTopOrientation || orientation == Magick::RightTopOrientation ||
           orientation == Magick::RightBottomOrientation || orientation == Magick::LeftBottomOrientation;
}

bool LoadImage(Magick::Image& image, const QString& path, qint64 prefix, const QSize& minSize,
               QSize* fullSize)
{
    QByteArray bytes;
    if (!ReadFileBytes(path, prefix, bytes))
        return false;
    try {
        // Only a reduction of at least one half is asked for: the decoder
        // would otherwise enlarge a picture smaller than the hint.
        std::optional<QSize> stored;
        if (!minSize.isEmpty())
            stored = JpegFrameSize(bytes);
        const bool reduce =
            stored && stored->width() >= 2 * minSize.width() && stored->height() >= 2 * minSize.height();

        const Magick::Blob blob(bytes.constData(), size_t(bytes.size()));
        bytes.clear();
        Magick::Image decoded;
        if (const auto decoder = DecoderFromExtension(path))
            decoded.magick(*decoder);
        if (reduce)
            decoded.size(Magick::Geometry(unsigned(minSize.width()), unsigned(minSize.height())));
        try {
            decoded.read(blob);
        } catch (const Magick::Warning&) {
            // A picture that decoded with only a warning (a cut-off JPEG, a
            // PNG with a known-incorrect profile) is kept.
            if (!decoded.isValid() || decoded.columns() == 0 || decoded.rows() == 0)
                return false;
        }

        const bool swap = SwapsSides(decoded.orientation());
        AutoOrientImage(decoded);
        if (fullSize) {
            if (reduce)
                *fullSize = swap ? stored->transposed() : *stored;
            else
                *fullSize = QSize(int(decoded.columns()), int(decoded.rows()));
        }
        image = decoded;
        return true;
    } catch (const Magick::Exception&) {
        return false;
    }
}

} // namespace

std::optional<QSize> JpegFrameSize(const QByteArray& bytes)
{
    const auto* d = reinterpret_cast<const unsigned char*>(bytes.constData());
    const qsizetype n = bytes.size();
    if (n < 4 || d[0] != 0xFF || d[1] != 0xD8)
        return std::nullopt;
    qsizetype pos = 2;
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
        const bool frameHeader =
            marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC;
        if (frameHeader) {
            if (length < 7 || pos + 9 > n)
                return std::nullopt;
            return QSize(BigEndian16(d + pos + 7), BigEndian16(d + pos + 5));
        }
        pos += 2 + length;
    }
    return std::nullopt;
}

bool LoadImageFile(Magick::Image& image, const QString& path)
{
    return LoadImage(image, path, 0, QSize(), nullptr);
}

bool LoadBifImage(Magick::Image& image, const QString& path)
{
    return LoadImage(image, path, kBifPrefix, QSize(), nullptr);
}

bool LoadImageReduced(Magick::Image& image, const QString& path, int prefix, const QSize& minSize,
                      QSize* fullSize)
{
    return LoadImage(image, path, prefix, minSize, fullSize);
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
