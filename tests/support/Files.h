#pragma once

#include <string>

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <Magick++.h>

// Files the tests make and read back. Outside names are never handed to the
// image library as names (it would read "xc:red" as a picture): pictures go
// through their bytes.
namespace support {

// The repository's sample data folder (frames and backgrounds), from the
// source folder the build was configured with, wherever the build lives.
QString SampleDataDir();

// Writes `bytes` to `path`, creating the folders on the way; a failure fails
// the calling test (gtest's ADD_FAILURE) and returns false.
bool WriteFile(const QString& path, const QByteArray& bytes);

// Writes `bytes` as `name` in `dir` and returns the full path.
QString WriteIn(const QTemporaryDir& dir, const QString& name, const QByteArray& bytes);

// The whole file; empty when it cannot be read.
QByteArray ReadFile(const QString& path);

// The picture encoded by the library in `format` ("PNG", "JPEG", "TGA"...),
// 8 bits per channel.
QByteArray Encode(Magick::Image image, const std::string& format);

// The JPEG with an Exif segment carrying `orientation` put in after its
// start marker, written by hand.
QByteArray WithExifOrientation(const QByteArray& jpeg, int orientation);

// Writes `image` at 8 bits into `path`, in the format its extension names.
bool WritePicture(const Magick::Image& image, const QString& path);

// Reads a written picture back from its bytes; an empty image when it cannot
// be read.
Magick::Image ReadBack(const QString& path);

// The names in a folder, hidden ones included, in name order.
QStringList FolderEntries(const QString& folder);

} // namespace support
