/*
 * Replaces a file by writing to a freshly created temporary file beside it, then renaming that
 * over the target. The temporary file is removed whenever writing, closing or renaming fails.
 */
#include "common/SafeFileWrite.h"

#include <cerrno>
#include <cstdio>

#include <fcntl.h>
#include <unistd.h>

#include <QRandomGenerator>

#include "common/StringHelpers.h"

namespace {

bool WriteAll(int fd, const char* data, size_t size)
{
    // A single write may take fewer bytes than asked, and an interrupted write is retried.
    while (size > 0) {
        const ssize_t n = ::write(fd, data, size);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        data += n;
        size -= static_cast<size_t>(n);
    }
    return true;
}

} // namespace

bool WriteFileSafely(const std::string& target, const void* data, size_t size, const std::string& suffix)
{
    if (target.empty() || target.back() == '/')
        return false;
    const size_t slash = target.rfind('/');
    // With no slash, the folder is "."; "pics/a.png" gives "pics", and "/a.png" gives an empty
    // folder, so the temporary name starts at the root.
    const std::string folder = slash == std::string::npos ? std::string(".")
                               : slash == 0               ? std::string()
                                                          : target.substr(0, slash);
    std::string temp;
    int fd = -1;
    // At most 100 random names are tried; only EEXIST leads to another try, and any other open
    // error gives up at once.
    for (int attempt = 0; attempt < 100 && fd < 0; ++attempt) {
        temp = FormatString("%s/.dravik-%08x%s", folder.c_str(), QRandomGenerator::global()->generate(),
                            suffix.c_str());
        // O_EXCL: never opens a file, link or FIFO someone else put there.
        fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd < 0 && errno != EEXIST)
            return false;
    }
    if (fd < 0)
        return false;
    bool ok = WriteAll(fd, static_cast<const char*>(data), size);
    // Close always runs so the descriptor is never left open, and a close error fails the write
    // too.
    ok = ::close(fd) == 0 && ok;
    // Renaming only after a complete write and close means the target is never replaced by a
    // partial file.
    ok = ok && std::rename(temp.c_str(), target.c_str()) == 0;
    if (!ok)
        ::unlink(temp.c_str());
    return ok;
}

bool WriteFileSafely(const QString& target, const QByteArray& bytes, const QString& suffix)
{
    return WriteFileSafely(WideToAnsi(target), bytes.constData(), static_cast<size_t>(bytes.size()),
                           WideToAnsi(suffix));
}
