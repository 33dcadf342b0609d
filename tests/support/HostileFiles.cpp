/*
 * Builds malformed, oversized and unusual filesystem fixtures. Crc32, PngChunk and BigEndian32 put
 * PNG chunks together by hand. SmallJpeg and SmallPng encode one noisy 64x48 gradient and keep the
 * bytes, and PngDeclaring and JpegDeclaring make files whose headers claim huge sizes. MakeFiles
 * writes one fixture of each kind into a folder, either named .jpg or named .bif with a four-byte
 * prefix in front. Failing to write a file or make a special file throws std::runtime_error.
 */
#include "HostileFiles.h"

#include <stdexcept>

#include <sys/stat.h>
#include <sys/types.h>

#include <QDir>
#include <QFile>
#include <QtEndian>

#include <Magick++.h>

namespace support {

// Bitwise reflected CRC-32 with the start value and the result both inverted, the checksum that
// PNG chunks carry. The expression 0u - (crc & 1u) is all ones when the low bit is set and zero
// otherwise, so the polynomial is XORed in only in that case.
quint32 Crc32(const QByteArray& bytes)
{
    quint32 crc = 0xFFFFFFFFu;
    for (const char c : bytes) {
        crc ^= quint8(c);
        for (int k = 0; k < 8; ++k)
            crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
    }
    return crc ^ 0xFFFFFFFFu;
}

namespace {

QByteArray BigEndian32(quint32 v)
{
    QByteArray out(4, '\0');
    qToBigEndian(v, out.data());
    return out;
}

QByteArray PngChunk(const char* type, const QByteArray& data)
{
    const QByteArray body = QByteArray(type, 4) + data;
    // As PNG requires, the CRC covers the type and the data but not the length.
    return BigEndian32(quint32(data.size())) + body + BigEndian32(Crc32(body));
}

// Unlike the Encode in Files.cpp, this sets no depth; Photo already sets 8 bits.
QByteArray Encode(Magick::Image image, const char* format)
{
    image.magick(format);
    Magick::Blob blob;
    image.write(&blob);
    return QByteArray(static_cast<const char*>(blob.data()), qsizetype(blob.length()));
}

Magick::Image Photo()
{
    // Whatever size the gradient read produces, the resize with '!' forces exactly 64x48 and
    // ignores the aspect ratio. The noise keeps the JPEG from compressing to almost nothing.
    Magick::Image image(Magick::Geometry(64, 48), Magick::Color("white"));
    image.classType(Magick::DirectClass);
    image.read("gradient:navy-orange");
    image.resize(Magick::Geometry("64x48!"));
    image.addNoise(Magick::GaussianNoise);
    image.depth(8);
    return image;
}

// Throws instead of reporting through gtest, and returns the path so that callers can pass it
// straight to add.
QString Write(const QString& path, const QByteArray& bytes)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
        throw std::runtime_error("cannot write fixture " + path.toStdString());
    return path;
}

} // namespace

QByteArray SmallJpeg()
{
    // A function-local static, encoded once on the first call; later calls return the same bytes.
    static const QByteArray jpeg = Encode(Photo(), "JPEG");
    return jpeg;
}

QByteArray SmallPng()
{
    static const QByteArray png = Encode(Photo(), "PNG");
    return png;
}

QByteArray PngDeclaring(quint32 width, quint32 height)
{
    QByteArray ihdr = BigEndian32(width) + BigEndian32(height);
    ihdr += QByteArray("\x08\x00\x00\x00\x00", 5); // 8-bit gray, no interlace
    // A few rows of zeros; the rest is missing, but the declared size is what
    // a reader without limits allocates for.
    const QByteArray rows(4096, '\0');
    // A 40000 x 40000 8-bit gray image needs 40000 * 40001 bytes of filtered rows, about 1.6 GB.
    // These 4096 bytes do not fill even one row.
    const QByteArray zlib = qCompress(rows).mid(4); // qCompress prefixes the length
    return QByteArray("\x89PNG\r\n\x1a\n", 8) + PngChunk("IHDR", ihdr) + PngChunk("IDAT", zlib) +
           PngChunk("IEND", {});
}

QByteArray WithBadDataCrc(QByteArray png)
{
    // Walks the chunks starting after the 8-byte signature. Each chunk is length, type, data and
    // CRC, so the next one starts 12 + length bytes further on. Only the first byte of the first
    // IDAT's CRC is changed (XOR 0x5A), and the pixel data stays as it was.
    for (qsizetype pos = 8; pos + 12 <= png.size();) {
        const qsizetype length = qsizetype(qFromBigEndian<quint32>(png.constData() + pos));
        if (png.mid(pos + 4, 4) == "IDAT" && pos + 12 + length <= png.size()) {
            const qsizetype crc = pos + 8 + length;
            png[crc] = char(png[crc] ^ 0x5A);
            return png;
        }
        pos += 12 + length;
    }
    throw std::runtime_error("no data chunk in the fixture PNG");
}

// Walks the segments from just after the start marker, reading each big-endian length, which
// counts itself. In an SOF0 to SOF2 header the height sits at offset +5 and the width at +7, after
// the one-byte precision at +4.
QByteArray JpegDeclaring(quint16 width, quint16 height)
{
    const QByteArray jpeg = SmallJpeg();
    QByteArray out = jpeg;
    // Rewrite the size fields of the first frame header.
    for (qsizetype i = 2; i + 9 < out.size();) {
        const auto marker = quint8(out[i + 1]);
        const int length = (quint8(out[i + 2]) << 8) | quint8(out[i + 3]);
        if (marker >= 0xC0 && marker <= 0xC2) {
            qToBigEndian(height, out.data() + i + 5);
            qToBigEndian(width, out.data() + i + 7);
            return out;
        }
        i += 2 + length;
    }
    throw std::runtime_error("no frame header in the fixture JPEG");
}

namespace {

// One file of each kind; `picture` names a picture file of the given stem
// (".jpg", or ".bif" with the prefix in front of the bytes).
std::vector<HostileFile> MakeFiles(const QString& folder, bool bif)
{
    const QByteArray prefix = bif ? QByteArray("BIF1") : QByteArray();
    const QString ext = bif ? QStringLiteral(".bif") : QStringLiteral(".jpg");
    const QByteArray jpeg = SmallJpeg();
    std::vector<HostileFile> files;
    auto add = [&](Hostile kind, const char* name, const QString& path, bool decodes) {
        files.push_back({kind, name, path, decodes});
    };
    auto picture = [&](const QString& stem, const QByteArray& bytes) {
        return Write(folder + "/" + stem + ext, prefix + bytes);
    };
    add(Hostile::ZeroBytes, "zero bytes", Write(folder + "/empty" + ext, {}), false);
    // Offset of the start-of-scan marker; left(scan) keeps every header segment and drops all
    // image data.
    const qsizetype scan = jpeg.indexOf(QByteArray("\xFF\xDA", 2));
    add(Hostile::JpegHeaderOnly, "JPEG cut after its header", picture("header", jpeg.left(scan)), false);
    // The last argument is true: the fixture expects a JPEG with its last 40 bytes removed to
    // still decode.
    add(Hostile::JpegCutShort, "JPEG missing its last bytes", picture("cut", jpeg.left(jpeg.size() - 40)),
        true);
    add(Hostile::PngNamedJpeg, "PNG named .jpg", picture("png", SmallPng()), true);
    add(Hostile::JpegBomb, "JPEG of 65000 x 65000", picture("bomb", JpegDeclaring(65000, 65000)), false);
    // In .jpg mode the PNG bomb keeps a .png name instead of going through picture; in .bif mode
    // it gets the prefix like the other pictures.
    add(Hostile::PngBomb, "PNG of 40000 x 40000",
        bif ? picture("pngbomb", PngDeclaring(40000, 40000))
            : Write(folder + "/bomb.png", PngDeclaring(40000, 40000)),
        false);
    // Both modes write these two .bif files with the same bytes and no prefix.
    add(Hostile::Bif3, "bif of 3 bytes", Write(folder + "/three.bif", QByteArray("abc", 3)), false);
    add(Hostile::Bif4, "bif of 4 bytes", Write(folder + "/four.bif", QByteArray("abcd", 4)), false);

    // A directory whose name ends in the picture extension; mkpath also creates its parent.
    const QString dirPath = folder + "/folder/x" + ext;
    QDir().mkpath(dirPath);
    add(Hostile::Folder, bif ? "folder named x.bif" : "folder named x.jpg", dirPath, false);

    QDir().mkpath(folder + "/fifo");
    const QString fifoPath = folder + "/fifo/x" + ext;
    // mkfifo fails when the path already exists, so calling MakeFiles twice on the same folder
    // throws here.
    if (::mkfifo(QFile::encodeName(fifoPath).constData(), 0600) != 0)
        throw std::runtime_error("cannot make a FIFO");
    add(Hostile::Fifo, bif ? "FIFO named x.bif" : "FIFO named x.jpg", fifoPath, false);

    QDir().mkpath(folder + "/link");
    const QString linkPath = folder + "/link/x" + ext;
    // The link's target is never created, so the link points at nothing.
    if (!QFile::link(folder + "/link/nothing-here" + ext, linkPath))
        throw std::runtime_error("cannot make a link");
    add(Hostile::DanglingLink, bif ? "dangling link named x.bif" : "dangling link named x.jpg", linkPath,
        false);

    const QString bigPath = Write(folder + "/big/big" + ext, prefix + jpeg);
    QFile big(bigPath);
    // Grows the file to 3 << 30 bytes (3 GiB). The valid JPEG at the front is followed by zeros,
    // which on filesystems that support sparse files take no disk blocks.
    if (!big.resize(qint64(3) << 30))
        throw std::runtime_error("cannot make a sparse file");
    add(Hostile::SparseHuge, "3 GB sparse file", bigPath, false);
    return files;
}

} // namespace

// Writes the .jpg set of fixtures.
std::vector<HostileFile> MakeHostileFiles(const QString& folder)
{
    return MakeFiles(folder, false);
}

// Writes the .bif set, with every picture behind the prefix.
std::vector<HostileFile> MakeHostileBifFiles(const QString& folder)
{
    return MakeFiles(folder, true);
}

} // namespace support
