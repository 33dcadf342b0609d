#include "common/PngRowDecoder.h"

#include <atomic>
#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

#include <QTemporaryDir>
#include <QtEndian>

#include <Magick++.h>

#include <gtest/gtest.h>

#include "common/ImageHelpers.h"
#include "framework/ImageLibraryStop.h"
#include "support/Files.h"
#include "support/HostileFiles.h"
#include "support/Pixels.h"

using support::Pixel;
using support::PixelAt;

namespace {

using Magick::Quantum;

// Smooth ramps across both sides, a 12-pixel checker in blue and, when
// `alpha`, an alpha ramp: every block average is different.
Magick::Image Pattern(int w, int h, bool alpha)
{
    Magick::Image image = support::SolidPicture(w, h, "black");
    image.matte(alpha);
    for (int y = 0; y < h; ++y) {
        Magick::PixelPacket* p = image.getPixels(0, y, unsigned(w), 1);
        for (int x = 0; x < w; ++x, ++p) {
            p->red = Quantum(x * 65535 / (w - 1));
            p->green = Quantum(y * 65535 / (h - 1));
            p->blue = ((x / 12 + y / 12) % 2) ? Quantum(50000) : Quantum(9000);
            p->opacity = alpha ? Quantum((w - 1 - x) * 50000 / (w - 1)) : Quantum(0);
        }
        image.syncPixels();
    }
    return image;
}

QByteArray Write(Magick::Image image, const std::string& format, int depth)
{
    image.magick(format);
    image.depth(unsigned(depth));
    Magick::Blob blob;
    image.write(&blob);
    return QByteArray(static_cast<const char*>(blob.data()), qsizetype(blob.length()));
}

QByteArray Chunk(const char* type, const QByteArray& data)
{
    QByteArray body = QByteArray(type, 4) + data;
    QByteArray out(4, '\0');
    qToBigEndian(quint32(data.size()), out.data());
    QByteArray crc(4, '\0');
    qToBigEndian(support::Crc32(body), crc.data());
    return out + body + crc;
}

// The chunk inserted right after the header chunk (signature 8 + IHDR 25).
QByteArray WithChunkAfterHeader(const QByteArray& png, const QByteArray& chunk)
{
    return png.left(33) + chunk + png.mid(33);
}

// Offset of the first chunk of `type`, or -1.
qsizetype ChunkAt(const QByteArray& png, const char* type)
{
    for (qsizetype pos = 8; pos + 8 <= png.size();) {
        const quint32 length = qFromBigEndian<quint32>(png.constData() + pos);
        if (png.mid(pos + 4, 4) == QByteArray(type))
            return pos;
        pos += 12 + qsizetype(length);
    }
    return -1;
}

// A palette PNG written by hand (the library's own writer makes a broken
// file of a palette with transparency): 16 colours, entries 0..7 translucent
// when `transparency`, indices in bands across the picture.
QByteArray HandPalettePng(int w, int h, int depth, bool transparency)
{
    QByteArray ihdr(13, '\0');
    qToBigEndian(quint32(w), ihdr.data());
    qToBigEndian(quint32(h), ihdr.data() + 4);
    ihdr[8] = char(depth);
    ihdr[9] = 3;
    QByteArray palette, alpha;
    for (int i = 0; i < 16; ++i) {
        palette += char(i * 17);
        palette += char(255 - i * 13);
        palette += char((i * 71) % 256);
        alpha += char(i < 8 ? i * 30 : 255);
    }
    QByteArray rows;
    for (int y = 0; y < h; ++y) {
        rows += '\0';
        QByteArray line;
        for (int x = 0; x < w; ++x) {
            const int index = (x / 9 + y / 7) % 16;
            if (depth == 8)
                line += char(index);
            else if (x % 2 == 0)
                line += char(index << 4);
            else
                line[line.size() - 1] = char(line.back() | index);
        }
        rows += line;
    }
    QByteArray png = QByteArray("\x89PNG\r\n\x1a\n", 8) + Chunk("IHDR", ihdr) + Chunk("PLTE", palette);
    if (transparency)
        png += Chunk("tRNS", alpha);
    return png + Chunk("IDAT", qCompress(rows).mid(4)) + Chunk("IEND", {});
}

struct Difference
{
    double mean = 0;
    int max = 0;
};

// The picture as shown: over white.
Magick::Image OverWhite(const Magick::Image& image)
{
    Magick::Image ground = support::SolidPicture(int(image.columns()), int(image.rows()), "white");
    ground.composite(image, 0, 0, Magick::OverCompositeOp);
    return ground;
}

Magick::Image Scaled(Magick::Image image, const QSize& size)
{
    Magick::Geometry exact(unsigned(size.width()), unsigned(size.height()));
    exact.aspect(true);
    image.scale(exact);
    return image;
}

// The streamed copy against the library's full decode shrunk by the
// library: colours as shown (over white, where the library's box scaling is
// a plain average; on the stored picture it counts transparent pixels as
// black), alpha as stored.
Difference Compare(const Magick::Image& streamed, const Magick::Image& library)
{
    const QSize size(int(streamed.columns()), int(streamed.rows()));
    const Magick::Image shownA = OverWhite(streamed);
    const Magick::Image shownB = Scaled(OverWhite(library), size);
    const Magick::Image alphaB = Scaled(library, size);
    Difference d;
    long total = 0;
    for (int y = 0; y < size.height(); ++y) {
        for (int x = 0; x < size.width(); ++x) {
            const Pixel p = PixelAt(shownA, x, y), q = PixelAt(shownB, x, y);
            const int alpha = PixelAt(streamed, x, y).a - PixelAt(alphaB, x, y).a;
            for (int v : {p.r - q.r, p.g - q.g, p.b - q.b, alpha}) {
                total += std::abs(v);
                d.max = std::max(d.max, std::abs(v));
            }
        }
    }
    d.mean = double(total) / (4.0 * double(size.width() * size.height()));
    return d;
}

class PngRowDecoderTest : public ::testing::Test
{
protected:
    QTemporaryDir dir;
};

// The streamed copy against the library's own decode shrunk by the library
// to the same size, for every kind of PNG.
TEST_F(PngRowDecoderTest, StreamedCopyLooksLikeTheLibrarysDecodeScaled)
{
    const Magick::Image rgb = Pattern(240, 160, false);
    const Magick::Image rgba = Pattern(240, 160, true);
    Magick::Image grey = rgb;
    grey.type(Magick::GrayscaleType);
    Magick::Image greyAlpha = rgba;
    greyAlpha.type(Magick::GrayscaleMatteType);
    Magick::Image few = support::CoordinatePicture(240, 160, 1);
    few.matte(false);
    few.quantizeColors(16);
    few.quantize();
    const QByteArray plain = Write(rgb, "PNG24", 8);
    // A damaged profile chunk: the library reads the picture with a warning.
    const QByteArray warning = WithChunkAfterHeader(
        plain, Chunk("iCCP", QByteArray("bad\0\0", 5) + qCompress(QByteArray(200, 'x')).mid(4)));

    struct Case
    {
        const char* name;
        QByteArray png;
        int depth;  // expected in the header, to prove the fixture
        int colour; // PNG colour type
    };
    const std::vector<Case> cases = {
        {"rgb 8", plain, 8, 2},
        {"rgb 16", Write(rgb, "PNG", 16), 16, 2},
        {"rgba 8", Write(rgba, "PNG32", 8), 8, 6},
        {"rgba 16", Write(rgba, "PNG", 16), 16, 6},
        {"grey 8", Write(grey, "PNG", 8), 8, 0},
        {"grey 16", Write(grey, "PNG", 16), 16, 0},
        {"grey and alpha", Write(greyAlpha, "PNG", 8), 8, 4},
        {"palette", Write(few, "PNG8", 8), -1, 3},
        {"palette with transparency", HandPalettePng(240, 160, 8, true), 8, 3},
        {"palette of 4 bits with transparency", HandPalettePng(240, 160, 4, true), 4, 3},
        {"palette of 4 bits", HandPalettePng(240, 160, 4, false), 4, 3},
        {"damaged profile: a warning", warning, 8, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.depth > 0) {
            ASSERT_EQ(int(quint8(c.png[24])), c.depth);
        }
        ASSERT_EQ(int(quint8(c.png[25])), c.colour);
        const QString path = support::WriteIn(dir, QString("%1.png").arg(c.name), c.png);

        Magick::Image library;
        ASSERT_TRUE(LoadImageFile(library, path));

        Magick::Image streamed;
        QSize full;
        ASSERT_TRUE(LoadImageReduced(streamed, path, 0, QSize(30, 20), &full));
        EXPECT_EQ(full, QSize(240, 160));
        ASSERT_EQ(streamed.columns(), 30u);
        ASSERT_EQ(streamed.rows(), 20u);
        EXPECT_EQ(streamed.matte(), library.matte());
        const Difference d = Compare(streamed, library);
        EXPECT_LE(d.mean, 1.0); // 16-bit files are averaged at 8 bits
        EXPECT_LE(d.max, 2);
    }
}

TEST_F(PngRowDecoderTest, ReducedSizeKeepsAtLeastTheAskedSize)
{
    struct Case
    {
        QSize picture, asked, decoded;
    };
    const std::vector<Case> cases = {
        {{250, 170}, {30, 20}, {32, 22}},    // factor 8, partial blocks at the edges
        {{240, 160}, {100, 20}, {120, 80}},  // the narrower side decides: factor 2
        {{240, 160}, {130, 20}, {240, 160}}, // not twice the asked width: decoded whole
        {{40, 20}, {16, 16}, {40, 20}},      // never enlarged
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.picture.width() << "x" << c.picture.height());
        const QString path = support::WriteIn(
            dir, "s.png", Write(Pattern(c.picture.width(), c.picture.height(), false), "PNG24", 8));
        Magick::Image image;
        QSize full;
        ASSERT_TRUE(LoadImageReduced(image, path, 0, c.asked, &full));
        EXPECT_EQ(full, c.picture);
        EXPECT_EQ(QSize(int(image.columns()), int(image.rows())), c.decoded);
    }
    // The partial edge blocks average only the pixels they hold: the last
    // column is the mean of the picture's last two columns.
    const Magick::Image source = Pattern(250, 170, false);
    const QString path = support::WriteIn(dir, "edge.png", Write(source, "PNG24", 8));
    Magick::Image image;
    ASSERT_TRUE(LoadImageReduced(image, path, 0, QSize(30, 20), nullptr));
    double red = 0;
    for (int y = 0; y < 8; ++y)
        red += PixelAt(source, 248, y).r + PixelAt(source, 249, y).r;
    EXPECT_NEAR(PixelAt(image, 31, 0).r, red / 16, 1.0);
}

// Other kinds are decoded whole and shrunk the same way before the call
// returns; interlaced PNGs too (their rows cannot be streamed).
TEST_F(PngRowDecoderTest, OtherKindsComeBackShrunkAsWell)
{
    const Magick::Image source = Pattern(240, 160, false);
    Magick::Image interlaced = source;
    interlaced.interlaceType(Magick::LineInterlace);
    const QByteArray adam7 = Write(interlaced, "PNG24", 8);
    ASSERT_EQ(int(quint8(adam7[28])), 1);
    const std::vector<std::pair<const char*, QByteArray>> files = {
        {"tiff.tif", support::Encode(source, "TIFF")},
        {"bmp.bmp", support::Encode(source, "BMP")},
        {"interlaced.png", adam7},
    };
    for (const auto& [name, bytes] : files) {
        SCOPED_TRACE(name);
        const QString path = support::WriteIn(dir, name, bytes);
        Magick::Image image;
        QSize full;
        ASSERT_TRUE(LoadImageReduced(image, path, 0, QSize(30, 20), &full));
        EXPECT_EQ(full, QSize(240, 160));
        EXPECT_EQ(QSize(int(image.columns()), int(image.rows())), QSize(30, 20));
        EXPECT_NEAR(PixelAt(image, 29, 0).r, 247, 3);
    }
}

TEST_F(PngRowDecoderTest, DamagedFilesFailCleanly)
{
    const QByteArray good = Write(Pattern(240, 160, false), "PNG24", 8);
    const qsizetype idat = ChunkAt(good, "IDAT");
    ASSERT_GT(idat, 0);
    QByteArray badCrc = good;
    badCrc[idat + 8 + 20] = char(badCrc[idat + 8 + 20] ^ 0x55); // data changed, CRC left
    QByteArray noEnd = good.left(ChunkAt(good, "IEND"));
    using R = PngRowDecoder::Result;
    struct Case
    {
        const char* name;
        QByteArray bytes;
        R result; // the row decoder's; the library's reader then fails them too
    };
    const std::vector<Case> cases = {
        {"truncated in the data", good.left(idat + 40), R::Failed},
        {"truncated in the header", good.left(20), R::Failed},
        {"data changed under its CRC", badCrc, R::Failed},
        {"end chunk missing", noEnd, R::Failed},
        {"16384 x 16384 declared, data for a few rows", support::PngDeclaring(16384, 16384), R::Failed},
        {"over the pixel limit", support::PngDeclaring(16385, 16384), R::Refused},
        {"65536 wide", support::PngDeclaring(65536, 2), R::Refused},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString path = support::WriteIn(dir, "damaged.png", c.bytes);
        Magick::Image image;
        EXPECT_FALSE(LoadImageReduced(image, path, 0, QSize(16, 16), nullptr));
        EXPECT_EQ(PngRowDecoder::DecodeReduced(reinterpret_cast<const unsigned char*>(c.bytes.constData()),
                                               size_t(c.bytes.size()), 8, image),
                  c.result);
    }
}

// libpng refuses a data chunk whose CRC is wrong although its data is
// intact; the library's reader takes it. Such a file reads as the library
// reads it, shrunk afterwards, in a plain file and behind a *.bif prefix.
TEST_F(PngRowDecoderTest, FileTheRowsRefuseReadsAsTheLibraryReadsIt)
{
    const QByteArray png = support::WithBadDataCrc(Write(Pattern(240, 160, true), "PNG32", 8));
    Magick::Image rows;
    ASSERT_EQ(PngRowDecoder::DecodeReduced(reinterpret_cast<const unsigned char*>(png.constData()),
                                           size_t(png.size()), 8, rows),
              PngRowDecoder::Result::Failed);

    for (int prefix : {0, kBifPrefix}) {
        SCOPED_TRACE(prefix);
        const QString path =
            support::WriteIn(dir, prefix ? "crc.bif" : "crc.png", QByteArray(prefix, 'x') + png);
        Magick::Image whole;
        ASSERT_TRUE(prefix ? LoadBifImage(whole, path) : LoadImageFile(whole, path));
        Magick::Image reduced;
        QSize full;
        ASSERT_TRUE(LoadImageReduced(reduced, path, prefix, QSize(30, 20), &full));
        EXPECT_EQ(full, QSize(240, 160));
        ASSERT_EQ(QSize(int(reduced.columns()), int(reduced.rows())), QSize(30, 20));
        EXPECT_EQ(support::Encode(reduced, "RGBA"), support::Encode(Scaled(whole, QSize(30, 20)), "RGBA"));
    }
}

TEST_F(PngRowDecoderTest, RaisedStopFlagEndsTheRows)
{
    const QByteArray png = Write(Pattern(240, 160, false), "PNG24", 8);
    const auto* bytes = reinterpret_cast<const unsigned char*>(png.constData());
    std::atomic<bool> stop{true};
    const ImageLibraryStop::Scope scope(stop);
    Magick::Image image;
    EXPECT_EQ(PngRowDecoder::DecodeReduced(bytes, size_t(png.size()), 8, image),
              PngRowDecoder::Result::Stopped);
    EXPECT_FALSE(image.isValid());
    EXPECT_FALSE(LoadImageReduced(image, support::WriteIn(dir, "p.png", png), 0, QSize(30, 20), nullptr));
}

} // namespace
