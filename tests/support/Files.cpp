#include "support/Files.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

namespace support {

bool WriteFile(const QString& path, const QByteArray& bytes)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(bytes) != bytes.size()) {
        ADD_FAILURE() << "cannot write the fixture " << path.toStdString();
        return false;
    }
    return true;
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

bool WritePicture(const Magick::Image& image, const QString& path)
{
    return WriteFile(path, Encode(image, QFileInfo(path).suffix().toUpper().toStdString()));
}

Magick::Image ReadBack(const QString& path)
{
    const QByteArray bytes = ReadFile(path);
    Magick::Image image;
    if (bytes.isEmpty())
        return image;
    try {
        // TGA, WBMP and TXT cannot be told from their bytes.
        image.magick(QFileInfo(path).suffix().toUpper().toStdString());
        image.read(Magick::Blob(bytes.constData(), static_cast<size_t>(bytes.size())));
    } catch (const Magick::Exception&) {
        return Magick::Image();
    }
    return image;
}

QStringList FolderEntries(const QString& folder)
{
    return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                                  QDir::Name);
}

} // namespace support
