#include "common/FolderListing.h"

#include <sys/stat.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

void Touch(const QString& path)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("x");
}

// A folder holding every kind of entry a listing must tell apart.
class FolderListingTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        const QString d = m_dir.path() + '/';
        for (const char* name : {"b.JPG", "a.jpg", "c.txt", "IMG_9", "IMG_10", ".h.jpg", "Zeta", "alpha"})
            Touch(d + name);
        ASSERT_TRUE(QDir().mkdir(d + "x.jpg"));
        ASSERT_EQ(0, mkfifo(QFile::encodeName(d + "p.jpg").constData(), 0600));
        ASSERT_EQ(0, symlink("missing.jpg", QFile::encodeName(d + "dangling.jpg").constData()));
        ASSERT_EQ(0, symlink("a.jpg", QFile::encodeName(d + "link.jpg").constData()));
    }

    QTemporaryDir m_dir;
};

TEST_F(FolderListingTest, RegularFilesAndLinksToThemInSearchOrder)
{
    // Upper-cased code units: "." (0x2E) < digits < "_" (0x5F) after
    // upper-case letters; "IMG_10" before "IMG_9"; FIFO, folder and
    // dangling link left out; the link to a file kept.
    const QStringList expected = {".h.jpg", "a.jpg", "alpha",    "b.JPG", "c.txt",
                                  "IMG_10", "IMG_9", "link.jpg", "Zeta"};
    EXPECT_EQ(expected, FolderListing::FileNames(m_dir.path()));
}

TEST_F(FolderListingTest, DotNamesSkippedWhenAsked)
{
    const QStringList names = FolderListing::FileNames(m_dir.path(), FolderListing::DotNames::Skip);
    EXPECT_FALSE(names.contains(".h.jpg"));
    EXPECT_EQ("a.jpg", names.value(0));
}

TEST_F(FolderListingTest, StopFlagEndsTheListing)
{
    const std::atomic<bool> stop{true};
    EXPECT_TRUE(FolderListing::FileNames(m_dir.path(), FolderListing::DotNames::Keep, &stop).isEmpty());
}

TEST(FolderListing, MissingOrEmptyFolderGivesNothing)
{
    EXPECT_TRUE(FolderListing::FileNames(QString()).isEmpty());
    EXPECT_TRUE(FolderListing::FileNames("/nonexistent/folder/for/sure").isEmpty());
}

TEST(FolderListing, NameOrderIsTotalAcrossCase)
{
    EXPECT_TRUE(FolderListing::NameLess("ABC", "abc")); // same when folded: raw order decides
    EXPECT_FALSE(FolderListing::NameLess("abc", "ABC"));
    EXPECT_TRUE(FolderListing::NameLess("a_b", "a~")); // '_' 0x5F before '~' 0x7E
    EXPECT_TRUE(FolderListing::NameLess("Z", "_"));    // 'Z' 0x5A before '_'
}

} // namespace
