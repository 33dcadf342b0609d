/*
 * Checks that WriteFileSafely replaces the target with exactly the given bytes, keeps or sets
 * permissions, and leaves no temporary behind. It must also fail without touching what was there,
 * and in Document mode remove stale temporaries of that one target only. Helpers list folder
 * entries and read files back. EndedProcess supplies ids of processes that have ended, either
 * reaped or left as zombies, so the stale-temporary test has writers that are surely gone.
 */
#include "framework/SafeFileWrite.h"

#include <string>
#include <vector>

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// Every entry of the folder, hidden ones included.
QStringList Entries(const QString& folder)
{
    // Hidden and system entries are included so a leftover temporary with a leading dot still
    // shows; sorting by name makes the list comparable with a fixed expectation.
    return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                                  QDir::Name);
}

QByteArray Contents(const QString& path)
{
    QFile file(path);
    // An unreadable file yields a marker text that no test writes, so a failed read shows as a
    // mismatch rather than as empty contents.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<unreadable>");
}

// A process that has ended: reaped (`reap`), or a zombie until Reap().
class EndedProcess
{
public:
    explicit EndedProcess(bool reap)
    {
        // The child ends at once with _exit, which skips the atexit handlers and destructors it
        // would otherwise run a second time.
        m_pid = ::fork();
        if (m_pid == 0)
            ::_exit(0);
        // Kept apart from m_pid because Reap sets m_pid to -1, while Pid must still report the
        // ended process's number.
        m_id = long(m_pid);
        if (reap)
            Reap();
        else
            while (!Zombie())
                ::usleep(1000);
    }
    ~EndedProcess() { Reap(); }
    long Pid() const { return m_id; }

private:
    bool Zombie() const
    {
        QFile stat(QStringLiteral("/proc/%1/stat").arg(m_pid));
        if (!stat.open(QIODevice::ReadOnly))
            return false;
        const QByteArray line = stat.readAll();
        // The command name in /proc stat is wrapped in parentheses and may itself contain ')', so
        // the state letter is read two characters after the last ')', past the space.
        return line.mid(line.lastIndexOf(')') + 2, 1) == "Z";
    }
    void Reap()
    {
        // m_pid is set to -1 afterwards, so the destructor's call does nothing for a child already
        // reaped and waitpid runs at most once per child.
        if (m_pid > 0)
            ::waitpid(m_pid, nullptr, 0);
        m_pid = -1;
    }
    pid_t m_pid = -1; // until reaped
    long m_id = -1;
};

} // namespace

TEST(SafeFileWriteTest, WritesAndReplacesWithExactlyTheBytesAndLeavesNoTemporary)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString target = dir.filePath("doc.pic");
    // Five bytes, a zero, then six: twelve in all, passed with its length so the zero is not taken
    // as the end.
    QByteArray bytes("first\0second", 12); // an embedded zero byte survives
    ASSERT_TRUE(WriteFileSafely(target, bytes, ".pic"));
    EXPECT_EQ(Contents(target), bytes);

    ASSERT_TRUE(WriteFileSafely(target, QByteArray("short")));
    // The new bytes are shorter than the old twelve, so overwriting in place without truncating
    // would leave the old tail after them.
    EXPECT_EQ(Contents(target), "short"); // no tail of the longer old file
    ASSERT_TRUE(WriteFileSafely(target, QByteArray()));
    EXPECT_EQ(QFileInfo(target).size(), 0);
    // After three writes only the target remains, so no temporary outlived any of them.
    EXPECT_EQ(Entries(dir.path()), QStringList{"doc.pic"});
    // The usual permissions, not a temporary file's private ones.
    EXPECT_TRUE(QFileInfo(target).permissions() & QFile::ReadGroup);
}

TEST(SafeFileWriteTest, FailuresKeepWhatWasThereAndLeaveNoTemporary)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    ASSERT_TRUE(QDir(dir.path()).mkdir("folder.png"));
    {
        QFile inside(dir.filePath("folder.png/inside"));
        ASSERT_TRUE(inside.open(QIODevice::WriteOnly));
        inside.write("kept");
    }

    struct Case
    {
        const char* name;
        QString target;
    };
    const Case cases[] = {
        {"target is a folder", dir.filePath("folder.png")},
        {"missing folder", dir.filePath("none/out.png")},
        {"empty path", QString()},
        {"path ends in a slash", dir.path() + "/"},
    };
    // Each failing target must return false and change nothing; the checks after the loop confirm
    // the folder, its file and that file's contents are as they were created.
    for (const Case& c : cases)
        EXPECT_FALSE(WriteFileSafely(c.target, QByteArray("new"))) << c.name;
    EXPECT_EQ(Entries(dir.path()), QStringList{"folder.png"});
    EXPECT_EQ(Entries(dir.filePath("folder.png")), QStringList{"inside"});
    EXPECT_EQ(Contents(dir.filePath("folder.png/inside")), "kept");
}

TEST(SafeFileWriteTest, FifoAtTheTargetIsReplacedWithoutBlocking)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString target = dir.filePath("x.jpg");
    ASSERT_EQ(::mkfifo(QFile::encodeName(target).constData(), 0644), 0);
    ASSERT_TRUE(WriteFileSafely(target, QByteArray("picture")));
    // The FIFO must be replaced by a plain file; opening it for writing would wait for a reader.
    EXPECT_TRUE(QFileInfo(target).isFile());
    EXPECT_EQ(Contents(target), "picture");
}

TEST(SafeFileWriteTest, RelativeTargetGoesToTheWorkingFolder)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString old = QDir::currentPath();
    ASSERT_TRUE(QDir::setCurrent(dir.path()));
    // The std::string overload with a pointer and length; the relative name must resolve against
    // the working folder set just above.
    const bool ok = WriteFileSafely(std::string("plain.txt"), "abc", 3);
    // Restores the working folder before asserting, so a failed write does not leave later tests
    // running in the temporary folder.
    QDir::setCurrent(old);
    ASSERT_TRUE(ok);
    EXPECT_EQ(Contents(dir.filePath("plain.txt")), "abc");
    EXPECT_EQ(Entries(dir.path()), QStringList{"plain.txt"});
}

// What a killed save leaves beside a document is this program's temporary
// for it; the next document write removes it, and nothing that only looks
// alike: another document's, another suffix's, a running process's, a link,
// a folder.
TEST(SafeFileWriteTest, DocumentWriteRemovesOnlyStaleTemporariesOfItsTarget)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const EndedProcess gone(true);
    const EndedProcess zombie(false);
    // TemporaryPrefix gives the start of the names used for a target's temporaries; each case
    // appends a process id and a tail to it.
    const QString mine = QString::fromStdString(SafeFileWrite::TemporaryPrefix("big.pic"));
    const QString other = QString::fromStdString(SafeFileWrite::TemporaryPrefix("other.pic"));
    const auto name = [](const QString& prefix, long pid, const char* rest) {
        return prefix + QString::number(pid) + rest;
    };
    struct Case
    {
        QString name;
        bool removed;
        enum Kind
        {
            File,
            Link,
            Folder
        } kind = File;
    };
    // Only names with this target's prefix, the id of an ended process (reaped or zombie) and a
    // tail of a dash and eight lowercase hex digits are removed. Seven or nine characters,
    // uppercase, an added extension, another target's prefix, a live parent or this process, and a
    // link or folder with a matching name all stay.
    const std::vector<Case> cases = {
        {name(mine, gone.Pid(), "-0123abcd"), true},
        {name(mine, zombie.Pid(), "-89abcdef"), true},
        {name(mine, long(::getppid()), "-0123abcd"), false}, // its writer still runs
        {name(mine, long(::getpid()), "-0123abcd"), false},  // this process may be writing it now
        {name(other, gone.Pid(), "-0123abcd"), false},
        {name(mine, gone.Pid(), "-0123abcd.png"), false},
        {name(mine, gone.Pid(), "-0123abc"), false},
        {name(mine, gone.Pid(), "-0123abcdx"), false},
        {name(mine, gone.Pid(), "-0123ABCD"), false},
        {name(mine, gone.Pid(), "-0123abce"), false, Case::Link},
        {name(mine, gone.Pid(), "-0123abcf"), false, Case::Folder},
        {"big.pic.KjSIEV", false},
        {"big.pic~", false},
    };
    for (const Case& c : cases) {
        const QString path = dir.filePath(c.name);
        // Entries are made with plain writes, which leave such files alone, so every case exists
        // before the document write.
        if (c.kind == Case::Link)
            ASSERT_TRUE(QFile::link(dir.filePath("big.pic"), path));
        else if (c.kind == Case::Folder)
            ASSERT_TRUE(QDir().mkpath(path));
        else
            ASSERT_TRUE(WriteFileSafely(path, QByteArray("left")));
    }
    ASSERT_TRUE(
        WriteFileSafely(dir.filePath("big.pic"), QByteArray("saved"), QString(), SafeWriteMode::Document));
    EXPECT_EQ(Contents(dir.filePath("big.pic")), "saved");
    for (const Case& c : cases)
        EXPECT_EQ(QFileInfo::exists(dir.filePath(c.name)) || QFileInfo(dir.filePath(c.name)).isSymLink(),
                  !c.removed)
            << c.name.toStdString();
    // A plain write (a conversion's picture) leaves the folder's other files alone.
    ASSERT_TRUE(WriteFileSafely(dir.filePath(cases[2].name), QByteArray("x")));
    // A fresh name of the removable form; the plain write of big.pic just after must leave it in
    // place, because only Document mode clears stale temporaries.
    ASSERT_TRUE(WriteFileSafely(dir.filePath(name(mine, gone.Pid(), "-00000000")), QByteArray("x")));
    ASSERT_TRUE(WriteFileSafely(dir.filePath("big.pic"), QByteArray("plain")));
    EXPECT_TRUE(QFileInfo::exists(dir.filePath(name(mine, gone.Pid(), "-00000000"))));
}

// A replaced file keeps its permissions; a new one gets the usual ones.
TEST(SafeFileWriteTest, ReplacedFileKeepsItsPermissions)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString target = dir.filePath("private.pic");
    // Each mode is set on an existing file and both write modes must keep it; for example, 0600
    // stays 0600 rather than widening to the usual permissions.
    for (const mode_t mode : {mode_t(0600), mode_t(0640), mode_t(0755)}) {
        SCOPED_TRACE(mode);
        ASSERT_TRUE(WriteFileSafely(target, QByteArray("old")));
        ASSERT_EQ(::chmod(QFile::encodeName(target).constData(), mode), 0);
        for (const SafeWriteMode how : {SafeWriteMode::Plain, SafeWriteMode::Document}) {
            ASSERT_TRUE(WriteFileSafely(target, QByteArray("new"), QString(), how));
            struct stat st;
            ASSERT_EQ(::stat(QFile::encodeName(target).constData(), &st), 0);
            // Masking with 07777 drops the file-type bits of st_mode and keeps the permission,
            // setuid, setgid and sticky bits.
            EXPECT_EQ(st.st_mode & 07777, mode);
        }
        QFile::remove(target);
    }
}
