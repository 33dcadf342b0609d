/*
 * Opens and inspects paths while accepting only regular files. Open makes a non-blocking
 * descriptor, checks that very descriptor with fstat, then makes it blocking again and hands it to
 * the QFile, which closes it from then on. Read builds on Open to load a bounded part of a file.
 * KindOf runs a separate stat on the path to tell why Open refused it.
 */
#include "framework/RegularFile.h"

#include <new>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QFile>

namespace RegularFile {

bool Open(QFile& file, const QString& path)
{
    if (path.isEmpty())
        return false;
    // Non-blocking, so that opening a FIFO returns at once; the check is made
    // on the opened descriptor, so the file cannot be swapped in between.
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (fd < 0)
        return false;
    struct stat st
    {
    };
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        return false;
    }
    // O_NONBLOCK is cleared so that later reads through the QFile behave as ordinary blocking
    // reads; until file.open succeeds the descriptor is still this function's to close.
    const int flags = ::fcntl(fd, F_GETFL);
    if (flags < 0 || ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) != 0 ||
        !file.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
        ::close(fd);
        return false;
    }
    return true;
}

Kind KindOf(const QString& path)
{
    struct stat st
    {
    };
    if (path.isEmpty() || ::stat(QFile::encodeName(path).constData(), &st) != 0)
        return Kind::Missing;
    if (S_ISREG(st.st_mode))
        return Kind::Regular;
    return S_ISDIR(st.st_mode) ? Kind::Folder : Kind::Other;
}

Status Read(const QString& path, qint64 offset, qint64 maxBytes, QByteArray& bytes)
{
    bytes.clear();
    QFile file;
    if (!Open(file, path))
        return Status::CannotOpen;
    // Only the bytes past offset count: a 100-byte file read from offset 40 with maxBytes 50 gives
    // size 60, so TooLarge. An offset at or past the end gives Ok with empty bytes.
    const qint64 size = file.size() - offset;
    if (size > maxBytes)
        return Status::TooLarge;
    if (size <= 0)
        return Status::Ok;
    if (!file.seek(offset))
        return Status::ReadError;
    // A failed allocation is reported as TooLarge, so the caller sees the same outcome as for a
    // file over its bound.
    try {
        bytes.resize(size);
    } catch (const std::bad_alloc&) {
        bytes.clear();
        return Status::TooLarge;
    }
    // A file that shrank meanwhile gives what is there.
    qint64 got = 0;
    while (got < size) {
        const qint64 n = file.read(bytes.data() + got, size - got);
        if (n < 0) {
            bytes.clear();
            return Status::ReadError;
        }
        if (n == 0)
            break;
        got += n;
    }
    bytes.truncate(got);
    return Status::Ok;
}

} // namespace RegularFile
