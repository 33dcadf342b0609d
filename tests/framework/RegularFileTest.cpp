/*
 * Checks RegularFile against the kinds of path a user might pick. Open and KindOf must agree on
 * which paths are plain files, and Read must return the bytes after an offset only when they fit
 * within a bound. Each test builds its files in a temporary folder and then runs a table of cases,
 * each under SCOPED_TRACE so a failure names its case.
 */
#include "framework/RegularFile.h"

#include <sys/stat.h>

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// Uses EXPECT rather than ASSERT because a fatal assertion cannot return from a function that
// yields a value; a failed open still returns the path, so the case fails later under its own
// name.
QString Write(const QTemporaryDir& dir, const QString& name, const QByteArray& bytes)
{
    const QString path = dir.filePath(name);
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
    return path;
}

TEST(RegularFileTest, OpensOnlyRegularFilesAndNeverBlocks)
{
    QTemporaryDir dir;
    const QString plain = Write(dir, "plain.jpg", "0123456789");
    const QString fifo = dir.filePath("fifo.jpg");
    // Opening a FIFO for reading waits for a writer, so this case hangs unless Open refuses it
    // before opening it.
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    const QString folder = dir.filePath("folder.jpg");
    ASSERT_TRUE(QDir().mkpath(folder));
    const QString dangling = dir.filePath("dangling.jpg");
    // The link points at a name that never exists, so following it finds nothing and the expected
    // kind is Missing.
    ASSERT_TRUE(QFile::link(dir.filePath("none"), dangling));
    const QString goodLink = dir.filePath("link.jpg");
    ASSERT_TRUE(QFile::link(plain, goodLink));

    struct Case
    {
        const char* name;
        QString path;
        bool opens;
        RegularFile::Kind kind; // the reason given for a refusal
    };
    using Kind = RegularFile::Kind;
    const Case cases[] = {
        {"regular file", plain, true, Kind::Regular},
        {"link to a regular file", goodLink, true, Kind::Regular},
        {"FIFO", fifo, false, Kind::Other},
        {"folder", folder, false, Kind::Folder},
        {"dangling link", dangling, false, Kind::Missing},
        {"endless device", QStringLiteral("/dev/zero"), false, Kind::Other},
        {"missing", dir.filePath("missing.jpg"), false, Kind::Missing},
        {"empty path", QString(), false, Kind::Missing},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QFile file;
        EXPECT_EQ(RegularFile::Open(file, c.path), c.opens);
        EXPECT_EQ(RegularFile::KindOf(c.path), c.kind);
        // A refusal must leave the QFile closed, and a success must leave it open at the start,
        // which the readAll check below relies on.
        EXPECT_EQ(file.isOpen(), c.opens);
        if (c.opens) {
            EXPECT_EQ(file.readAll(), QByteArray("0123456789"));
        }
    }
}

TEST(RegularFileTest, ReadHonoursOffsetAndBound)
{
    QTemporaryDir dir;
    const QString plain = Write(dir, "plain.bif", "0123456789");
    const QString sparse = Write(dir, "sparse.jpg", "x");
    {
        QFile big(sparse);
        // Resizing grows the file to 3 GiB (3 << 30 bytes) without writing data, so the case costs
        // little disk yet is three times the 1 GiB bound.
        ASSERT_TRUE(big.resize(qint64(3) << 30));
    }
    struct Case
    {
        const char* name;
        QString path;
        qint64 offset;
        qint64 bound;
        RegularFile::Status status;
        QByteArray bytes;
    };
    // The bound applies to what follows the offset: at offset 4 the six remaining bytes meet a
    // bound of 6 exactly, and an offset of 20 past a 10-byte file gives Ok with nothing read.
    const Case cases[] = {
        {"whole file", plain, 0, 10, RegularFile::Status::Ok, "0123456789"},
        {"after a prefix", plain, 4, 6, RegularFile::Status::Ok, "456789"},
        {"prefix longer than the file", plain, 20, 10, RegularFile::Status::Ok, ""},
        {"one byte over the bound", plain, 0, 9, RegularFile::Status::TooLarge, ""},
        {"sparse 3 GB file", sparse, 0, qint64(1) << 30, RegularFile::Status::TooLarge, ""},
        {"device", QStringLiteral("/dev/zero"), 0, 1 << 20, RegularFile::Status::CannotOpen, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Starts non-empty so that every case, failures included, proves Read clears the output
        // rather than leaving old bytes.
        QByteArray bytes("stale");
        EXPECT_EQ(RegularFile::Read(c.path, c.offset, c.bound, bytes), c.status);
        EXPECT_EQ(bytes, c.bytes);
    }
}

} // namespace
