/*
 * Checks WriteFileSafely only by what it leaves behind: each test writes into a fresh
 * QTemporaryDir and then inspects the folder listing, the file bytes and the permissions. The
 * first test writes one target three times, long, then short, then empty, so a leftover tail or a
 * stray temporary file would show in Contents or Entries. The failure test builds a folder that
 * holds one file, tries four targets that cannot be written, and expects that folder and file to
 * be unchanged with nothing added beside them. The last two tests replace a named pipe at the
 * target and resolve a relative path against the working folder.
 */
#include "common/SafeFileWrite.h"

#include <sys/stat.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include "common/StringHelpers.h"

namespace {

// Every entry of the folder, hidden ones included.
QStringList Entries(const QString& folder)
{
    // Sorted by name and without the . and .. entries, so the result compares exactly with a
    // one-name QStringList.
    return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                                  QDir::Name);
}

QByteArray Contents(const QString& path)
{
    QFile file(path);
    // A file that cannot be opened gives a marker instead of empty bytes, so a missing file never
    // equals an expected empty content.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<unreadable>");
}

} // namespace

TEST(SafeFileWriteTest, WritesAndReplacesWithExactlyTheBytesAndLeavesNoTemporary)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString target = dir.filePath("doc.pic");
    QByteArray bytes("first\0second", 12); // an embedded zero byte survives
    ASSERT_TRUE(WriteFileSafely(target, bytes, ".pic"));
    EXPECT_EQ(Contents(target), bytes);

    ASSERT_TRUE(WriteFileSafely(target, QByteArray("short")));
    EXPECT_EQ(Contents(target), "short"); // no tail of the longer old file
    ASSERT_TRUE(WriteFileSafely(target, QByteArray()));
    EXPECT_EQ(QFileInfo(target).size(), 0);
    EXPECT_EQ(Entries(dir.path()), QStringList{"doc.pic"});
    // The usual permissions, not a temporary file's private ones.
    EXPECT_TRUE(QFileInfo(target).permissions() & QFile::ReadGroup);
}

TEST(SafeFileWriteTest, FailuresKeepWhatWasThereAndLeaveNoTemporary)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // A folder with a picture-like name, and a file inside it, so the tests can see that a failed
    // write neither replaced nor emptied the folder.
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
    // mkfifo takes a narrow path. Opening a pipe that has no reader for writing would wait, so the
    // write call returning at all is part of the check.
    ASSERT_EQ(::mkfifo(WideToAnsi(target).c_str(), 0644), 0);
    ASSERT_TRUE(WriteFileSafely(target, QByteArray("picture")));
    EXPECT_TRUE(QFileInfo(target).isFile());
    EXPECT_EQ(Contents(target), "picture");
}

TEST(SafeFileWriteTest, RelativeTargetGoesToTheWorkingFolder)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString old = QDir::currentPath();
    ASSERT_TRUE(QDir::setCurrent(dir.path()));
    const bool ok = WriteFileSafely(std::string("plain.txt"), "abc", 3);
    // The working folder is restored before ASSERT_TRUE, which returns from the test on failure
    // and would otherwise leave later tests inside the deleted temporary folder.
    QDir::setCurrent(old);
    ASSERT_TRUE(ok);
    EXPECT_EQ(Contents(dir.filePath("plain.txt")), "abc");
    EXPECT_EQ(Entries(dir.path()), QStringList{"plain.txt"});
}
