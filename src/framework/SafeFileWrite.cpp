/*
 * Replaces files through a temporary in the target's folder that is renamed over it.
 * WriteFileSafely works out the folder and the hash prefix. In Document mode it first removes this
 * target's temporaries whose writer has ended. It then creates a fresh temporary with O_EXCL,
 * writes the data and copies the old file's mode. It syncs in Document mode, calls the test hook,
 * and renames. On failure it unlinks the temporary. The QString overload encodes both paths and
 * delegates.
 */
#include "framework/SafeFileWrite.h"

#include <cerrno>
#include <cinttypes>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <utility>

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QFile>
#include <QRandomGenerator>

namespace {

bool WriteAll(int fd, const char* data, size_t size)
{
    // write may take fewer bytes than asked, so the loop advances by what it took; an interrupted
    // call is retried.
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

// FNV-1a: the same for a name in every run (qHash is seeded per process).
std::uint32_t NameHash(const std::string& name)
{
    // Standard 32-bit FNV-1a: each byte is xored in, then the hash is multiplied by the FNV prime.
    std::uint32_t hash = 2166136261u;
    for (const unsigned char c : name) {
        hash ^= c;
        hash *= 16777619u;
    }
    return hash;
}

std::string Hex8(std::uint32_t value)
{
    char text[9];
    // Eight zero-padded lowercase hex digits plus the terminator: 0x1f gives "0000001f".
    std::snprintf(text, sizeof text, "%08" PRIx32, value);
    return text;
}

// Whether the process that made a temporary has ended (a zombie has too).
// Unsure means no: the file is then left for a later save.
bool ProcessGone(long pid)
{
    // The calling process never counts as gone, so a save never removes temporaries made by its
    // own process.
    if (pid <= 0 || pid == long(::getpid()))
        return false;
    char path[48];
    std::snprintf(path, sizeof path, "/proc/%ld/stat", pid);
    FILE* stat = std::fopen(path, "re");
    if (!stat)
        return errno == ENOENT && ::kill(pid_t(pid), 0) != 0 && errno == ESRCH;
    char line[512];
    const bool read = std::fgets(line, sizeof line, stat) != nullptr;
    std::fclose(stat);
    // "pid (name) state ...": the name may hold blanks and parentheses.
    const char* close = read ? std::strrchr(line, ')') : nullptr;
    return close && close[1] == ' ' && (close[2] == 'Z' || close[2] == 'X');
}

// The writing process's id when `name` is prefix, digits, "-", eight hex
// digits and then exactly `suffix`; 0 otherwise.
long TemporaryOwner(const char* name, const std::string& prefix, const std::string& suffix)
{
    if (std::strncmp(name, prefix.c_str(), prefix.size()) != 0)
        return 0;
    const char* p = name + prefix.size();
    long pid = 0;
    int digits = 0;
    // For prefix ".dravik-0000001f-" and suffix ".png", the name
    // ".dravik-0000001f-1234-abcdef01.png" gives 1234. An eleventh digit makes the '-' check fail.
    for (; *p >= '0' && *p <= '9' && digits < 10; ++p, ++digits)
        pid = pid * 10 + (*p - '0');
    if (digits == 0 || *p++ != '-')
        return 0;
    // Only lowercase hex passes, which matches Hex8's output. A name that ends early stops at its
    // terminator.
    for (int i = 0; i < 8; ++i, ++p) {
        if (!((*p >= '0' && *p <= '9') || (*p >= 'a' && *p <= 'f')))
            return 0;
    }
    return std::strcmp(p, suffix.c_str()) == 0 ? pid : 0;
}

void RemoveStaleTemporaries(const std::string& folder, const std::string& prefix, const std::string& suffix)
{
    // An empty folder means the target sits directly under the root.
    DIR* dir = ::opendir(folder.empty() ? "/" : folder.c_str());
    if (!dir)
        return;
    const uid_t me = ::geteuid();
    while (const dirent* entry = ::readdir(dir)) {
        const long pid = TemporaryOwner(entry->d_name, prefix, suffix);
        if (pid == 0)
            continue;
        struct stat st;
        // With AT_SYMLINK_NOFOLLOW a link with a matching name fails S_ISREG and is kept.
        if (::fstatat(::dirfd(dir), entry->d_name, &st, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISREG(st.st_mode) ||
            st.st_uid != me || !ProcessGone(pid))
            continue;
        ::unlinkat(::dirfd(dir), entry->d_name, 0);
    }
    ::closedir(dir);
}

// The hook is a function-local static that is built on first use and shared by every write.
SafeFileWrite::BeforeRenameHook& BeforeRename()
{
    static SafeFileWrite::BeforeRenameHook hook;
    return hook;
}

} // namespace

namespace SafeFileWrite {

std::string TemporaryPrefix(const std::string& fileName)
{
    return ".dravik-" + Hex8(NameHash(fileName)) + "-";
}

BeforeRenameHook SetBeforeRenameHook(BeforeRenameHook hook)
{
    return std::exchange(BeforeRename(), std::move(hook));
}

} // namespace SafeFileWrite

bool WriteFileSafely(const std::string& target, const void* data, size_t size, const std::string& suffix,
                     SafeWriteMode mode)
{
    if (target.empty() || target.back() == '/')
        return false;
    const size_t slash = target.rfind('/');
    // "a.png" gives ".", "/a.png" gives "" (the stem then starts with "/"), and "dir/a.png" gives
    // "dir".
    const std::string folder = slash == std::string::npos ? std::string(".")
                               : slash == 0               ? std::string()
                                                          : target.substr(0, slash);
    const std::string prefix =
        SafeFileWrite::TemporaryPrefix(slash == std::string::npos ? target : target.substr(slash + 1));
    if (mode == SafeWriteMode::Document)
        RemoveStaleTemporaries(folder, prefix, suffix);

    const std::string stem = folder + "/" + prefix + std::to_string(long(::getpid())) + "-";
    std::string temp;
    int fd = -1;
    // Only a name clash (EEXIST) leads to another attempt, up to 100 in all; any other error
    // returns at once with nothing created.
    for (int attempt = 0; attempt < 100 && fd < 0; ++attempt) {
        temp = stem + Hex8(QRandomGenerator::global()->generate()) + suffix;
        // O_EXCL: never opens a file, link or FIFO someone else put there.
        fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd < 0 && errno != EEXIST)
            return false;
    }
    if (fd < 0)
        return false;
    bool ok = WriteAll(fd, static_cast<const char*>(data), size);
    // A regular file keeps its permissions (a private document stays private).
    struct stat old;
    // stat follows links, so a target that links to a regular file lends its mode; the mask keeps
    // the permission, setuid, setgid and sticky bits.
    if (ok && ::stat(target.c_str(), &old) == 0 && S_ISREG(old.st_mode))
        ok = ::fchmod(fd, old.st_mode & 07777) == 0;
    if (ok && mode == SafeWriteMode::Document)
        ok = ::fsync(fd) == 0;
    // The descriptor is closed even after an earlier failure, and a failing close also fails the
    // write.
    ok = ::close(fd) == 0 && ok;
    if (ok && BeforeRename())
        BeforeRename()(temp);
    // The rename happens only if every earlier step succeeded.
    ok = ok && std::rename(temp.c_str(), target.c_str()) == 0;
    if (!ok)
        ::unlink(temp.c_str());
    return ok;
}

bool WriteFileSafely(const QString& target, const QByteArray& bytes, const QString& suffix,
                     SafeWriteMode mode)
{
    const QByteArray path = QFile::encodeName(target);
    const QByteArray end = QFile::encodeName(suffix);
    return WriteFileSafely(std::string(path.constData(), size_t(path.size())), bytes.constData(),
                           static_cast<size_t>(bytes.size()),
                           std::string(end.constData(), size_t(end.size())), mode);
}
