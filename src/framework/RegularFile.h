#pragma once

#include <QByteArray>
#include <QString>

class QFile;

// Opening of paths that come from outside (documents, frame definitions,
// dialogs, drops, the batch list). Only regular files are opened (links are
// followed): a FIFO, a device or a folder under a picture's name would block
// the reader for good or feed it without end. Safe on any thread.
namespace RegularFile {

enum class Status
{
    Ok,
    CannotOpen, // missing, unreadable or not a regular file
    TooLarge,   // more than the caller's bound
    ReadError
};

// What `path` names (links followed), looked at without opening it: the
// reason to give when Open refused it.
enum class Kind
{
    Missing, // nothing there, or a dangling link
    Regular,
    Folder,
    Other // a FIFO, a device or a socket
};
Kind KindOf(const QString& path);

// Opens `path` read-only into `file` (which must be closed) when it names a
// regular file. Never blocks on a FIFO or a device.
bool Open(QFile& file, const QString& path);

// Reads the whole regular file from `offset` on into `bytes`, refusing a
// file whose remaining size exceeds `maxBytes` before anything is allocated.
Status Read(const QString& path, qint64 offset, qint64 maxBytes, QByteArray& bytes);

} // namespace RegularFile
