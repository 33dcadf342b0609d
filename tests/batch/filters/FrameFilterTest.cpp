/*
 * Tests FrameFilter. ParseFrameDefinition reads a key=value text definition and resolves
 * frame_file to a sibling file with a .bif extension. It skips that file's four-byte prefix and
 * decodes the picture to learn its size. Apply then lays the frame pieces around or over the photo
 * and grows the canvas by the blank sizes. Store writes only the definition path as an archive
 * string, and Load parses that path again. Each test works in a fresh temporary folder that the
 * fixture creates.
 */
#include <string>

#include <sys/stat.h>

#include <QByteArray>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <Magick++.h>

#include "batch/filters/FrameFilter.h"
#include "batch/support/FilterFixtures.h"
#include "common/StringHelpers.h"
#include "support/ArchiveBytes.h"
#include "support/Files.h"
#include "support/Pixels.h"

using namespace filterfixtures;
using namespace support;

namespace {

// Opaque pure green and pure red, in r, g, b, a order: the photo and frame colours that the pixel
// probes expect.
const Pixel kGreen{0, 255, 0, 255};
const Pixel kRed{255, 0, 0, 255};
constexpr int kTransparent = 0;

class FrameFilterTest : public ::testing::Test
{
protected:
    // Every test needs the temporary folder, so a failure to create it stops the test.
    void SetUp() override { ASSERT_TRUE(m_dir.isValid()); }

    // Converts the folder path to the narrow string form that FrameFilter takes.
    std::string Path(const QString& name) const { return WideToAnsi(m_dir.filePath(name)); }

    void WriteFile(const QString& name, const QByteArray& bytes) const
    {
        QFile file(m_dir.filePath(name));
        // A file that cannot be opened aborts only this helper; the ASSERT cannot stop the calling
        // test.
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
    }

    // A frame picture as the program stores it: four prefix bytes, then the picture.
    void WriteBif(const QString& name, const QByteArray& picture) const
    {
        WriteFile(name, QByteArray("BIF1") + picture);
    }

    std::string WriteDefinition(const QString& name, const QByteArray& text) const
    {
        WriteFile(name, text);
        return Path(name);
    }

    // Created per test and deleted with its contents when the fixture is destroyed.
    QTemporaryDir m_dir;
};

} // namespace

TEST_F(FrameFilterTest, NewFilterHasNoFrameAndLeavesThePictureAlone)
{
    FrameFilter f("Frame");
    EXPECT_EQ(f.m_strName, "Frame");
    EXPECT_TRUE(f.definitionPath.empty());
    EXPECT_EQ(f.type, FRAME_TYPE_UNKNOWN);
    EXPECT_EQ(f.border, FRAME_BORDER_TILE);
    EXPECT_FALSE(f.hasPartSizes);
    Magick::Image image = SolidPicture(20, 10, "#00ff00");
    const std::string before = image.signature();
    // Without a definition, Apply must leave every pixel unchanged, which the equal signature
    // shows.
    f.Apply(image);
    EXPECT_EQ(image.signature(), before);
    // An empty path is the four bytes of an empty archive string.
    EXPECT_EQ(StoreBytes(f), Bytes({0xFF, 0xFE, 0xFF, 0}));
}

TEST_F(FrameFilterTest, ParsedDefinitionFramesThePicture)
{
    WriteBif("wood.bif", Encode(SolidPicture(30, 30, "red"), "PNG"));
    // The lines end in CRLF, and frame_file names a .png while the file read is wood.bif (see
    // imagePath below).
    const std::string def = WriteDefinition("oak.psi", "title=Oak\r\nframe_file=wood.png\r\n"
                                                       "frame_type=opaque\r\nframe_corner=10\r\n"
                                                       "frame_blank=10 20 30 40\r\n");
    FrameFilter f("Frame");
    ASSERT_TRUE(f.ParseFrameDefinition(def));
    EXPECT_EQ(f.definitionPath, def);
    EXPECT_EQ(f.imagePath, Path("wood.bif"));
    EXPECT_EQ(f.title, "Oak");
    EXPECT_EQ(f.imageWidth, 30);
    EXPECT_EQ(f.imageHeight, 30);
    EXPECT_EQ(f.type, FRAME_TYPE_OPAQUE);
    EXPECT_EQ(f.blank[FRAME_SIDE_TOP], 20);

    Magick::Image image = SolidPicture(100, 50, "#00ff00");
    f.Apply(image);
    // The blank values are left, top, right, bottom: 100 + 10 + 30 = 140 wide and 50 + 20 + 40 =
    // 110 high, with the photo at columns 10 to 109 and rows 20 to 69.
    ASSERT_EQ(image.columns(), 140u);
    ASSERT_EQ(image.rows(), 110u);
    EXPECT_EQ(PixelAt(image, 10, 20), kGreen);
    EXPECT_EQ(PixelAt(image, 109, 69), kGreen);
    // frame_corner=10 makes each corner piece 10 pixels; the frame picture is solid red.
    EXPECT_EQ(PixelAt(image, 5, 5), kRed) << "corner piece";
    EXPECT_EQ(PixelAt(image, 70, 5), kRed) << "top edge";
    // Point (70, 15) lies in the 20-pixel top blank, below the 10-pixel edge strip and above the
    // photo, so it stays transparent.
    EXPECT_EQ(PixelAt(image, 70, 15).a, kTransparent) << "between frame and photo nothing lands";
}

TEST_F(FrameFilterTest, DrawingOrderFollowsTheType)
{
    WriteBif("red.bif", Encode(SolidPicture(30, 30, "red"), "PNG"));
    struct Case
    {
        const char* type;
        Pixel atEdge;   // where an edge piece lies over the photo
        Pixel atCentre; // where only the photo is, unless the whole picture is laid over it
    };
    // With no blank the canvas stays 100 x 50 and the edge strip covers rows 0 to 9 of the photo.
    // "opaque" draws the photo over the frame, while the others draw the frame over it. The
    // _resize and _tile types also cover the centre. The match is case-sensitive.
    const Case cases[] = {
        {"opaque", kGreen, kGreen},         {"transparent", kRed, kGreen},
        {"Opaque", kRed, kGreen}, // unknown text: drawn like "transparent"
        {"transparent_resize", kRed, kRed}, {"transparent_tile", kRed, kRed},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.type);
        const std::string def =
            WriteDefinition("t.psi", QByteArray("frame_file=red.png\nframe_corner=10\nframe_type=") + c.type);
        FrameFilter f("Frame");
        ASSERT_TRUE(f.ParseFrameDefinition(def));
        Magick::Image image = SolidPicture(100, 50, "#00ff00");
        f.Apply(image);
        ASSERT_EQ(image.columns(), 100u);
        EXPECT_EQ(PixelAt(image, 50, 5), c.atEdge);
        EXPECT_EQ(PixelAt(image, 50, 25), c.atCentre);
    }
}

TEST_F(FrameFilterTest, EachParseStartsFromDefaults)
{
    WriteBif("red.bif", Encode(SolidPicture(30, 30, "red"), "PNG"));
    // The first definition sets every optional field and the second sets only the picture and
    // corner, so whatever survives the second parse must have been reset.
    const std::string first = WriteDefinition(
        "a.psi", "title=A\nframe_file=red.png\nframe_border=stretch\nframe_blank=5\nframe_corner_upleft=3 4\n"
                 "frame_type=transparent_tile");
    const std::string second = WriteDefinition("b.psi", "frame_file=red.png\nframe_corner=10");
    FrameFilter f("Frame");
    ASSERT_TRUE(f.ParseFrameDefinition(first));
    EXPECT_EQ(f.border, FRAME_BORDER_STRETCH);
    EXPECT_TRUE(f.hasPartSizes);
    ASSERT_TRUE(f.ParseFrameDefinition(second));
    EXPECT_EQ(f.definitionPath, second);
    EXPECT_EQ(f.border, FRAME_BORDER_TILE);
    EXPECT_EQ(f.type, FRAME_TYPE_UNKNOWN);
    EXPECT_FALSE(f.hasPartSizes);
    EXPECT_EQ(f.partSize[FRAME_PART_UPLEFT][1], 0);
    EXPECT_EQ(f.title, "");
    for (int side = 0; side < 4; ++side)
        EXPECT_EQ(f.blank[side], 0);

    Magick::Image image = SolidPicture(40, 40, "#00ff00");
    f.Apply(image);
    // Zero blank on all sides leaves the canvas at 40 pixels.
    EXPECT_EQ(image.columns(), 40u) << "no blank: the picture grows by nothing";
}

TEST_F(FrameFilterTest, FailedParseKeepsThePreviousDefinition)
{
    WriteBif("red.bif", Encode(SolidPicture(30, 30, "red"), "PNG"));
    const std::string def = WriteDefinition("a.psi", "title=A\nframe_file=red.png\nframe_blank=2");
    FrameFilter f("Frame");
    ASSERT_TRUE(f.ParseFrameDefinition(def));
    // A definition that cannot be read makes the parse return false and leaves the earlier fields
    // and path in place.
    EXPECT_FALSE(f.ParseFrameDefinition(Path("missing.psi")));
    EXPECT_EQ(f.definitionPath, def);
    EXPECT_EQ(f.title, "A");
    EXPECT_EQ(f.blank[0], 2);
}

TEST_F(FrameFilterTest, ResetDropsOnlyThePath)
{
    WriteBif("red.bif", Encode(SolidPicture(30, 30, "red"), "PNG"));
    FrameFilter f("Frame");
    ASSERT_TRUE(
        f.ParseFrameDefinition(WriteDefinition("a.psi", "title=A\nframe_file=red.png\nframe_blank=2")));
    // Apply goes by the path, so with the path cleared the remaining fields, such as the title,
    // have no effect.
    f.Reset();
    EXPECT_TRUE(f.definitionPath.empty());
    EXPECT_EQ(f.title, "A");
    Magick::Image image = SolidPicture(20, 10, "#00ff00");
    f.Apply(image);
    EXPECT_EQ(image.columns(), 20u);
}

TEST_F(FrameFilterTest, LoadParsesTheStoredPathAgain)
{
    WriteBif("red.bif", Encode(SolidPicture(30, 30, "red"), "PNG"));
    // A name beyond ASCII survives the narrow path and the UTF-16 archive string.
    const QString name = QString::fromUtf8("\xC3\xA9t\xC3\xA9.psi");
    const std::string def = WriteDefinition(name, "title=Summer\nframe_file=red.png\nframe_blank=1");

    FrameFilter source("Frame");
    ASSERT_TRUE(source.ParseFrameDefinition(def));
    const QByteArray record = StoreBytes(source);
    // The archive string is UTF-16. Three marker bytes come first, then a one-byte length, which
    // is why the path must stay under 255 units.
    const QString wide = AnsiToWide(def);
    ASSERT_LT(wide.size(), 255);
    QByteArray expected = Bytes({0xFF, 0xFE, 0xFF, static_cast<int>(wide.size())});
    // Each UTF-16 unit is written low byte first.
    for (QChar ch : wide)
        expected += Bytes({ch.unicode() & 0xFF, ch.unicode() >> 8});
    EXPECT_EQ(record, expected);

    FrameFilter loaded("Frame");
    // 0 means Load used up the whole record.
    EXPECT_EQ(LoadBytes(loaded, record), 0);
    EXPECT_EQ(loaded.definitionPath, def);
    EXPECT_EQ(loaded.title, "Summer");
    EXPECT_EQ(loaded.imageWidth, 30);

    // The definition file has gone: no frame, and an empty path is stored.
    ASSERT_TRUE(QFile::remove(m_dir.filePath(name)));
    EXPECT_EQ(LoadBytes(loaded, record), 0);
    EXPECT_TRUE(loaded.definitionPath.empty());
    EXPECT_EQ(StoreBytes(loaded), Bytes({0xFF, 0xFE, 0xFF, 0}));
    Magick::Image image = SolidPicture(20, 10, "#00ff00");
    loaded.Apply(image);
    EXPECT_EQ(image.columns(), 20u);
}

TEST_F(FrameFilterTest, UnusableFramePictureLeavesThePhotoUnframed)
{
    struct Case
    {
        const char* what;
        const char* definition;
        QByteArray bif; // empty: no file
        bool writeBif;
    };
    // In every case the parse itself succeeds (see the ASSERT below), but the picture size stays 0
    // and Apply changes nothing. A file holding only the prefix, or less, has no picture data.
    const Case cases[] = {
        {"no frame_file line", "frame_blank=5", {}, false},
        {"missing picture", "frame_file=gone.png\nframe_blank=5", {}, false},
        {"four-byte file", "frame_file=p.png\nframe_blank=5", QByteArray("BIF1"), true},
        {"three-byte file", "frame_file=p.png\nframe_blank=5", QByteArray("BIF"), true},
        {"damaged data", "frame_file=p.png\nframe_blank=5", QByteArray("BIF1not a picture at all"), true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Removes any p.bif left by the previous case, so "missing picture" finds no file.
        QFile::remove(m_dir.filePath("p.bif"));
        if (c.writeBif)
            WriteFile("p.bif", c.bif);
        FrameFilter f("Frame");
        ASSERT_TRUE(f.ParseFrameDefinition(WriteDefinition("d.psi", c.definition)));
        EXPECT_EQ(f.imageWidth, 0);
        EXPECT_EQ(f.imageHeight, 0);
        Magick::Image image = SolidPicture(20, 10, "#00ff00");
        const std::string before = image.signature();
        f.Apply(image);
        EXPECT_EQ(image.signature(), before);
    }
}

TEST_F(FrameFilterTest, PictureWhoseDecodingOnlyWarnsIsUsed)
{
    // A JPEG without its end marker decodes with a warning only.
    const QByteArray jpeg = Encode(SolidPicture(64, 64, "red"), "JPEG");
    WriteBif("cut.bif", jpeg.left(jpeg.size() - 2));
    FrameFilter f("Frame");
    ASSERT_TRUE(
        f.ParseFrameDefinition(WriteDefinition("d.psi", "frame_file=cut.jpg\nframe_type=transparent_tile")));
    // A decoder warning is not treated as a failure; the picture's full size is read.
    EXPECT_EQ(f.imageWidth, 64);
    EXPECT_EQ(f.imageHeight, 64);
    Magick::Image image = SolidPicture(20, 10, "#00ff00");
    f.Apply(image);
    // Point (2, 2) of the 20 x 10 photo is covered by the whole frame picture, because the type is
    // transparent_tile.
    const Pixel p = PixelAt(image, 2, 2);
    EXPECT_GT(p.r, 200) << "the frame picture lies over the photo";
    EXPECT_LT(p.g, 60);
}

TEST_F(FrameFilterTest, ReadFrameImageSwapsTheExtensionAndSkipsThePrefix)
{
    WriteFile("pic.bif", QByteArray("BIF1abc"));
    std::vector<unsigned char> data;
    // The result is the number of bytes after the four-byte prefix, or -1 on failure. The .png
    // extension is replaced by .bif before reading.
    EXPECT_EQ(FrameFilter::ReadFrameImage(Path("pic.png"), data), 3);
    EXPECT_EQ(std::string(data.begin(), data.end()), "abc");
    EXPECT_EQ(FrameFilter::ReadFrameImage(Path("pic.bif"), data), 3);
    EXPECT_EQ(FrameFilter::ReadFrameImage("", data), -1);
    EXPECT_EQ(FrameFilter::ReadFrameImage(Path("none.png"), data), -1);
    // Only regular files: a FIFO or a device under the picture's name would
    // block the read or never end it.
    ASSERT_EQ(::mkfifo(QFile::encodeName(QString::fromStdString(Path("fifo.bif"))).constData(), 0600), 0);
    ASSERT_TRUE(QFile::link("/dev/zero", QString::fromStdString(Path("zero.bif"))));
    EXPECT_EQ(FrameFilter::ReadFrameImage(Path("fifo.png"), data), -1);
    EXPECT_EQ(FrameFilter::ReadFrameImage(Path("zero.png"), data), -1);

    // No extension at all: ".bif" is appended (the folder holds no dot).
    WriteFile("bare.bif", QByteArray("BIF1"));
    // A file of just the prefix yields 0 bytes and empty data, not -1.
    EXPECT_EQ(FrameFilter::ReadFrameImage(Path("bare"), data), 0);
    EXPECT_TRUE(data.empty());
}
