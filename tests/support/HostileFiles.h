#pragma once

#include <vector>

#include <QByteArray>
#include <QString>

// Damaged and hostile picture files, made in a folder of the caller's.
namespace support {

enum class Hostile
{
    ZeroBytes,      // empty.jpg
    JpegHeaderOnly, // a JPEG cut before its scan: no picture
    JpegCutShort,   // a JPEG missing only its last bytes: decodes with a warning
    PngNamedJpeg,   // a PNG under a .jpg name: decodes
    JpegBomb,       // a JPEG declaring 65000 x 65000
    PngBomb,        // a PNG declaring 40000 x 40000 with little data
    Bif3,           // a .bif of 3 bytes
    Bif4,           // a .bif of 4 bytes (only the prefix)
    Folder,         // a folder named x.jpg
    Fifo,           // a FIFO named x.jpg (nobody writes to it)
    DanglingLink,   // a link named x.jpg to nothing
    SparseHuge,     // a 3 GB sparse big.jpg
};

struct HostileFile
{
    Hostile kind;
    const char* name; // names the case in test output
    QString path;
    bool decodes; // a reader gets a picture from it
};

// The CRC-32 of a PNG chunk (its type and data), as PNG and zlib compute it.
quint32 Crc32(const QByteArray& bytes);

// A 64 x 48 photo-like JPEG (noise on a gradient).
QByteArray SmallJpeg();
// A 64 x 48 PNG.
QByteArray SmallPng();

// Makes one file of each kind under `folder` (each in its own subfolder so
// that several may share a name) and returns them in the order above.
std::vector<HostileFile> MakeHostileFiles(const QString& folder);

// The same kinds as four-byte-prefix pictures (backgrounds, frame pictures),
// each named *.bif: the picture kinds behind the prefix, the special files
// (folder, FIFO, dangling link, sparse file) under a .bif name. `decodes` is
// what LoadBifImage makes of them.
std::vector<HostileFile> MakeHostileBifFiles(const QString& folder);

// `png` with a wrong CRC on its first data chunk, the data itself intact:
// libpng refuses such a file, the library's own reader takes it.
QByteArray WithBadDataCrc(QByteArray png);

// A PNG declaring width x height whose data inflates from a few bytes.
QByteArray PngDeclaring(quint32 width, quint32 height);
// A JPEG whose frame header declares width x height.
QByteArray JpegDeclaring(quint16 width, quint16 height);

} // namespace support
