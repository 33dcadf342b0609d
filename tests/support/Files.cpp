/*
 * Helpers that write test fixtures and read pictures back through Magick++ from their bytes.
 * WriteFile reports a failure through gtest without stopping the test, and WriteIn returns the
 * path even when that write failed. Encode and WritePicture take the format from a string or from
 * the file extension, and ReadBack sets the same format before it decodes.
 */
#include "support/Files.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

namespace support {

QString SampleDataDir()
{
    return QStringLiteral(DRAVIK_SOURCE_DIR "/data");
}

bool WriteFile(const QString& path, const QByteArray& bytes)
{
    // The result of mkpath is not checked; a folder that is still missing shows up as the open
    // failure below.
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    // A failed open and a short write are both treated as failure.
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(bytes) != bytes.size()) {
        ADD_FAILURE() << "cannot write the fixture " << path.toStdString();
        return false;
    }
    return true;
}

QString WriteIn(const QTemporaryDir& dir, const QString& name, const QByteArray& bytes)
{
    const QString path = dir.filePath(name);
    WriteFile(path, bytes);
    return path;
}

QByteArray ReadFile(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

QByteArray Encode(Magick::Image image, const std::string& format)
{
    image.magick(format);
    image.depth(8);
    Magick::Blob blob;
    image.write(&blob);
    return QByteArray(static_cast<const char*>(blob.data()), static_cast<qsizetype>(blob.length()));
}

// The segment length counts the payload plus its own two bytes. Here the TIFF part is 8 + 2 + 12 +
// 4 = 26 bytes, the payload is 6 + 26 = 32, and the length is 34, written big-endian.
QByteArray WithExifOrientation(const QByteArray& jpeg, int orientation)
{
    // Little-endian TIFF header, one IFD with the orientation entry (tag
    // 0x0112, SHORT, count 1), no next IFD.
    QByteArray tiff("II*\0\x08\0\0\0", 8);
    tiff += QByteArray("\x01\0", 2);
    tiff += QByteArray("\x12\x01\x03\0\x01\0\0\0", 8);
    // The SHORT value goes in the first byte of the 4-byte value field, which is the low byte in
    // little-endian order. An orientation above 255 is cut to its low byte.
    tiff += char(orientation);
    tiff += QByteArray(3, '\0');
    tiff += QByteArray(4, '\0');
    const QByteArray payload = QByteArray("Exif\0\0", 6) + tiff;
    const int length = int(payload.size()) + 2;
    QByteArray segment("\xFF\xE1", 2);
    segment += char(length >> 8);
    segment += char(length & 0xFF);
    segment += payload;
    // The segment goes right after the first two bytes, before every segment the JPEG already has.
    return jpeg.left(2) + segment + jpeg.mid(2);
}

bool WritePicture(const Magick::Image& image, const QString& path)
{
    return WriteFile(path, Encode(image, QFileInfo(path).suffix().toUpper().toStdString()));
}

Magick::Image ReadBack(const QString& path)
{
    const QByteArray bytes = ReadFile(path);
    Magick::Image image;
    // An empty or unreadable file returns an empty image without calling the decoder.
    if (bytes.isEmpty())
        return image;
    try {
        // TGA, WBMP and TXT cannot be told from their bytes.
        image.magick(QFileInfo(path).suffix().toUpper().toStdString());
        image.read(Magick::Blob(bytes.constData(), static_cast<size_t>(bytes.size())));
    } catch (const Magick::Exception&) {
        // A decode error gives a fresh empty image, so nothing that was partly read is returned.
        return Magick::Image();
    }
    return image;
}

QStringList FolderEntries(const QString& folder)
{
    // The listing includes hidden and system entries but leaves out "." and "..".
    return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                                  QDir::Name);
}

} // namespace support
