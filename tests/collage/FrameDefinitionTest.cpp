/*
 * Checks how frame definitions are read: ParseIntList fills a fixed number of slots from a
 * space-separated list, ReadFrameDefinition turns a key=value file into a FrameDefinition with its
 * picture path and size, FindFrameFiles lists the definitions in the frame folder, and
 * ResolveStoredPath picks between a stored path and its slash form. FrameFolderTest moves the
 * current directory into a fresh temporary folder for each test, so every relative path written
 * and read resolves there.
 */
#include <climits>
#include <sys/stat.h>

#include <QDir>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include "collage/FrameDefinition.h"
#include "collage/FrameFiles.h"
#include "collage/support/FrameFixtures.h"
#include "support/Files.h"
#include "support/Pixels.h"
#include "support/CaseNames.h"

namespace {

// One ParseIntList case: the text, how many slots to fill, and what those slots must hold
// afterwards.
struct IntListCase
{
    const char* text;
    int count;
    std::vector<int> expected;
};

class ParseIntListTest : public ::testing::TestWithParam<IntListCase>
{
};

TEST_P(ParseIntListTest, FillsSlots)
{
    const IntListCase& c = GetParam();
    std::vector<int> values(c.count + 1, -77); // one guard slot past the end
    ParseIntList(c.text, values.data(), c.count);
    EXPECT_EQ(std::vector<int>(values.begin(), values.begin() + c.count), c.expected) << '"' << c.text << '"';
    // Every slot starts at -77, so any other value in the slot at count means the parser wrote
    // beyond count.
    EXPECT_EQ(values[c.count], -77) << "wrote past count";
}

// The cases pin the rules: a value is read from the current position, skipping leading blanks and
// stopping at the first non-digit; reading then moves past the next single space, and once no
// space is left the last value fills the rest. So "10  20 30 40" gives 10, then 20 read across the
// second space, 20 again, then 30, while "10 " gives 10 and an empty read of 0; out-of-range
// numbers saturate to INT_MAX or INT_MIN.
INSTANTIATE_TEST_SUITE_P(
    Rules, ParseIntListTest,
    ::testing::Values(IntListCase{"12", 4, {12, 12, 12, 12}}, IntListCase{"10 20", 4, {10, 20, 20, 20}},
                      IntListCase{"1 2 3 4 5", 4, {1, 2, 3, 4}}, IntListCase{"", 4, {0, 0, 0, 0}},
                      IntListCase{"10 ", 4, {10, 0, 0, 0}}, IntListCase{"10 20 ", 4, {10, 20, 0, 0}},
                      IntListCase{"10  20 30 40", 4, {10, 20, 20, 30}},
                      IntListCase{"10\t20 30", 4, {10, 30, 30, 30}}, IntListCase{" 7", 4, {7, 7, 7, 7}},
                      IntListCase{"+3 -4", 4, {3, -4, -4, -4}}, IntListCase{"abc 5", 4, {0, 5, 5, 5}},
                      IntListCase{"12px 8", 2, {12, 8}}, IntListCase{"5 6 7", 2, {5, 6}},
                      IntListCase{"99999999999 -99999999999", 2, {INT_MAX, INT_MIN}},
                      IntListCase{"2147483647 -2147483648", 2, {INT_MAX, INT_MIN}},
                      IntListCase{"2147483648", 1, {INT_MAX}}),
    [](const ::testing::TestParamInfo<IntListCase>& info) {
        // The index prefix keeps each generated test name distinct even when two texts give the
        // same CaseName.
        return std::to_string(info.index) + "_" + support::CaseName(info.param.text);
    });

// Runs each test in an empty working folder of its own.
class FrameFolderTest : public ::testing::Test
{
protected:
    // A failed assertion here ends the test before its body, so nothing is written into the real
    // working folder.
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        m_oldCurrent = QDir::currentPath();
        ASSERT_TRUE(QDir::setCurrent(m_dir.path()));
    }
    void TearDown() override { QDir::setCurrent(m_oldCurrent); }

    void Write(const QString& relative, const QByteArray& bytes) { support::WriteFile(relative, bytes); }

    QTemporaryDir m_dir;
    QString m_oldCurrent;
};

// The definition names wood.png, but the reader takes wood.bif from the same folder and reads its
// 30x20 size into imageWidth and imageHeight. CRLF line ends and a blank line are tolerated, and a
// title keeps everything after its first '='.
TEST_F(FrameFolderTest, ReadsEveryKey)
{
    fixture::WriteBif("frame/wood.bif", support::SolidPicture(30, 20, support::Pixel{1, 2, 3, 255}));
    Write("frame/oak.psi", "title=Oak=Wood\r\n"
                           "frame_file=wood.png\r\n"
                           "\r\n"
                           "frame_type=opaque\r\n"
                           "frame_corner=1 2 3 4\r\n"
                           "frame_blank=5 6 7 8\r\n"
                           "frame_border=stretch\r\n"
                           "frame_corner_upleft=11 12\r\n"
                           "frame_corner_upmid=13 14\r\n"
                           "frame_corner_upright=15 16\r\n"
                           "frame_corner_ctleft=17 18\r\n"
                           "frame_corner_ctright=19 20\r\n"
                           "frame_corner_btleft=21 22\r\n"
                           "frame_corner_btmid=23 24\r\n"
                           "frame_corner_btright=25 26");
    FrameDefinition def;
    ASSERT_TRUE(ReadFrameDefinition(def, "frame/oak.psi"));
    EXPECT_EQ(def.definitionPath, "frame/oak.psi");
    EXPECT_EQ(def.imagePath, "frame/wood.bif");
    EXPECT_EQ(def.title, "Oak=Wood");
    EXPECT_EQ(def.type, FRAME_TYPE_OPAQUE);
    EXPECT_EQ(def.border, FRAME_BORDER_STRETCH);
    EXPECT_EQ(std::vector<int>(def.corner, def.corner + 4), (std::vector<int>{1, 2, 3, 4}));
    EXPECT_EQ(std::vector<int>(def.blank, def.blank + 4), (std::vector<int>{5, 6, 7, 8}));
    // The corner lines are written in FRAME_PART order, so part n holds 11 + 2n and 12 + 2n: part
    // 0 is 11 12 and part 7 is 25 26.
    for (int part = 0; part < FRAME_PART_COUNT; ++part) {
        EXPECT_EQ(def.partSize[part][0], 11 + 2 * part) << part;
        EXPECT_EQ(def.partSize[part][1], 12 + 2 * part) << part;
    }
    EXPECT_TRUE(def.hasPartSizes);
    EXPECT_EQ(def.imageWidth, 30);
    EXPECT_EQ(def.imageHeight, 20);
}

// An empty title counts as unset and the first non-empty one stays; frame_type follows its last
// line and matches case-sensitively, so "Opaque" leaves it unknown, while the border stays stretch
// after "Stretch". Keys must match exactly, so "frame_corner =9", the bare "frame_blank" and
// "Frame_File" are dropped, leaving no picture and sizes of 0; with no frame_corner_* line,
// hasPartSizes stays false.
TEST_F(FrameFolderTest, ParsingQuirks)
{
    Write("frame/q.psi", "title=\n"
                         "title=Second\n"
                         "title=Third\n"
                         "frame_type=opaque\n"
                         "frame_type=Opaque\n"
                         "frame_border=stretch\n"
                         "frame_border=Stretch\n"
                         "frame_corner =9\n"
                         "frame_blank\n"
                         "frame_corner=12\n"
                         "frame_corner=3 4\n"
                         "frame_blank=1 2 3 4 5\n"
                         "Frame_File=x.png\n"
                         "title=Last\r");
    FrameDefinition def;
    ASSERT_TRUE(ReadFrameDefinition(def, "frame/q.psi"));
    EXPECT_EQ(def.title, "Second");
    EXPECT_EQ(def.type, FRAME_TYPE_UNKNOWN);
    EXPECT_EQ(def.border, FRAME_BORDER_STRETCH);
    EXPECT_EQ(std::vector<int>(def.corner, def.corner + 4), (std::vector<int>{3, 4, 4, 4}));
    EXPECT_EQ(std::vector<int>(def.blank, def.blank + 4), (std::vector<int>{1, 2, 3, 4}));
    EXPECT_FALSE(def.hasPartSizes);
    EXPECT_EQ(def.imagePath, "");
    EXPECT_EQ(def.imageWidth, 0);
    EXPECT_EQ(def.imageHeight, 0);
}

// The picture path keeps the definition's folder as written, up to its last slash or backslash,
// and replaces what follows the last dot with .bif, or appends .bif when there is no dot. Files
// are written at the slash form, so a backslash definition is found only through that form.
TEST_F(FrameFolderTest, PicturePathJoinsFolderAndTakesBifExtension)
{
    struct Case
    {
        const char* definition; // as passed to the reader
        const char* onDisk;
        const char* value;
        const char* expected;
    };
    const Case cases[] = {
        {"frame\\oak.psi", "frame/oak.psi", "wood.png", "frame\\wood.bif"},
        {"frame\\oak.psi", "frame/oak.psi", "a.b.png", "frame\\a.b.bif"},
        {"frame/oak.psi", "frame/oak.psi", "wood.png", "frame/wood.bif"},
        {"oak.psi", "oak.psi", "wood.png", "wood.bif"},
        {"frame/oak.psi", "frame/oak.psi", "wood", "frame/wood.bif"},
        {"frame\\sub/oak.psi", "frame/sub/oak.psi", "wood.png", "frame\\sub/wood.bif"},
    };
    for (const Case& c : cases) {
        Write(c.onDisk, QByteArray("frame_file=") + c.value);
        FrameDefinition def;
        ASSERT_TRUE(ReadFrameDefinition(def, c.definition)) << c.definition;
        EXPECT_EQ(def.imagePath, c.expected) << c.definition << " + " << c.value;
        EXPECT_EQ(def.definitionPath, c.definition);
    }
}

TEST_F(FrameFolderTest, WindowsPathsFindThePicture)
{
    fixture::WriteBif("frame/wood.bif", support::SolidPicture(7, 5, support::Pixel{1, 2, 3, 255}));
    Write("frame/oak.psi", "frame_file=wood.png\n");
    FrameDefinition def;
    // The 7x5 size can only come from the backslash path having reached frame/wood.bif.
    ASSERT_TRUE(ReadFrameDefinition(def, "frame\\oak.psi"));
    EXPECT_EQ(def.imageWidth, 7);
    EXPECT_EQ(def.imageHeight, 5);
}

TEST_F(FrameFolderTest, UnreadableFileLeavesRecordAlone)
{
    // Each path must make the read return false without touching the record: nothing there, a
    // directory, a FIFO that would block a plain read, a link to the endless /dev/zero, a dangling
    // link, and a 2 MiB file of 2 << 20 bytes.
    QDir().mkpath("frame/folder.psi");
    ASSERT_EQ(::mkfifo("frame/fifo.psi", 0600), 0);
    ASSERT_TRUE(QFile::link("/dev/zero", "frame/zero.psi"));
    ASSERT_TRUE(QFile::link("frame/nothing.psi", "frame/dangling.psi"));
    Write("frame/huge.psi", QByteArray(2 << 20, 'x')); // over the 1 MiB bound
    for (const char* path : {"frame/missing.psi", "frame/folder.psi", "frame/fifo.psi", "frame/zero.psi",
                             "frame/dangling.psi", "frame/huge.psi"}) {
        FrameDefinition def;
        // The fields preset before the call, together with the empty definitionPath, show that a
        // failing read writes nothing.
        def.title = "kept";
        def.hasPartSizes = true;
        EXPECT_FALSE(ReadFrameDefinition(def, path)) << path;
        EXPECT_EQ(def.title, "kept");
        EXPECT_TRUE(def.hasPartSizes);
        EXPECT_EQ(def.definitionPath, "");
    }
}

TEST_F(FrameFolderTest, PartSizesAreBounded)
{
    // Sizes are clamped to 0..4096: 8000, 99999, 100000 and 2147483647 become 4096, -5 becomes 0,
    // and values in range such as 3 are kept.
    Write("frame/big.psi", "frame_blank=8000 8000 -5 2147483647\n"
                           "frame_corner=1 2 99999 4\n"
                           "frame_corner_upleft=100000 3\n");
    FrameDefinition def;
    ASSERT_TRUE(ReadFrameDefinition(def, "frame/big.psi"));
    EXPECT_EQ(std::vector<int>(def.blank, def.blank + 4), (std::vector<int>{4096, 4096, 0, 4096}));
    EXPECT_EQ(std::vector<int>(def.corner, def.corner + 4), (std::vector<int>{1, 2, 4096, 4}));
    EXPECT_EQ(def.partSize[FRAME_PART_UPLEFT][0], 4096);
    EXPECT_EQ(def.partSize[FRAME_PART_UPLEFT][1], 3);
}

TEST_F(FrameFolderTest, UndecodablePictureStillReads)
{
    // A .bif that fails to decode does not fail the read; only the picture size stays 0.
    Write("frame/bad.bif", "BIF1not a picture");
    Write("frame/bad.psi", "frame_file=bad.png\ntitle=Bad\n");
    FrameDefinition def;
    ASSERT_TRUE(ReadFrameDefinition(def, "frame/bad.psi"));
    EXPECT_EQ(def.title, "Bad");
    EXPECT_EQ(def.imageWidth, 0);
    EXPECT_EQ(def.imageHeight, 0);
}

TEST_F(FrameFolderTest, FindFrameFilesListsPsiFilesInNameOrder)
{
    // Only files ending in lowercase ".psi" are listed, the bare ".psi" included; "c.PSI",
    // "d.psi.txt", "psi", the sub.psi directory and the pipe.psi FIFO are not. Names compare with
    // letters folded to upper case, so '.' sorts first and '_' after letters: "ab.psi" comes
    // before "a_.psi" and "_x.psi" comes last.
    for (const char* name :
         {"b.psi", "_x.psi", "A.psi", "a_.psi", "ab.psi", "c.PSI", "d.psi.txt", "psi", ".psi"})
        Write(QString("frame/") + name, "title=x");
    QDir().mkpath("frame/sub.psi");
    ASSERT_EQ(mkfifo("frame/pipe.psi", 0600), 0);
    EXPECT_EQ(FindFrameFiles(), (QStringList{"frame/.psi", "frame/A.psi", "frame/ab.psi", "frame/a_.psi",
                                             "frame/b.psi", "frame/_x.psi"}));
}

TEST_F(FrameFolderTest, FindFrameFilesWithoutFolderIsEmpty)
{
    EXPECT_TRUE(FindFrameFiles().isEmpty());
}

TEST_F(FrameFolderTest, ResolveStoredPathPrefersThePathAsStored)
{
    Write("frame/oak.psi", "x");
    EXPECT_EQ(ResolveStoredPath("frame\\oak.psi"), "frame/oak.psi");
    Write("frame\\odd.psi", "x"); // a legal file name here
    EXPECT_EQ(ResolveStoredPath("frame\\odd.psi"), "frame\\odd.psi");
    EXPECT_EQ(ResolveStoredPath("frame\\none.psi"), "frame/none.psi");
}

} // namespace
