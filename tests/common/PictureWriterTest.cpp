#include "common/PictureWriter.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <Magick++.h>

#include <gtest/gtest.h>

#include "common/StringHelpers.h"
#include "support/Files.h"
#include "support/Pixels.h"

namespace {

Magick::Image ReadBack(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return Magick::Image();
    const QByteArray bytes = file.readAll();
    Magick::Image image;
    image.read(Magick::Blob(bytes.constData(), static_cast<size_t>(bytes.size())));
    return image;
}

} // namespace

TEST(WriterForExtensionTest, OnlyFormatsThisLibraryCanWrite)
{
    for (const char* ext : {"jpg", "png", "png24", "png32", "pict", "tif", "bmp", "gif", "webp", "JPG"})
        EXPECT_FALSE(WriterForExtension(ext).empty()) << ext;
    // No coder at all, or a coder that only reads.
    for (const char* ext : {"jp2", "j2k", "jpt", "j2c", "exr", "frx", "psd", "wbm", "svg", "ttf", "", "nope"})
        EXPECT_TRUE(WriterForExtension(ext).empty()) << ext;
}

TEST(WritePictureFileTest, WrittenByTheCoderWhateverTheTargetIsNamed)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // A folder name that looks like a format prefix, and a name with a frame
    // number pattern: neither may steer the encoder.
    ASSERT_TRUE(QDir(dir.path()).mkdir("gif:x"));
    struct Case
    {
        const char* coder;
        const char* name;
    };
    const Case cases[] = {
        {"GIF", "gif:x/a.png"}, {"BMP", "b%d.jpg"}, {"TIFF", "c.gif"}, {"PNG", "d.bmp"}, {"JPEG", "e.tif"},
    };
    for (const Case& c : cases) {
        Magick::Image image = support::SolidPicture(12, 8, "#3080c0");
        ASSERT_TRUE(WritePictureFile(image, WideToAnsi(dir.filePath(c.name)), c.coder, 90)) << c.coder;
        const Magick::Image back = ReadBack(dir.filePath(c.name));
        EXPECT_EQ(back.magick(), c.coder) << c.name;
        EXPECT_EQ(back.columns(), 12u) << c.name;
        EXPECT_EQ(back.depth(), 8u) << c.name;
    }
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden).size(), 4); // no temporary stays
}

TEST(WritePictureFileTest, JpegQualityAndPictFromAJpegSource)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QByteArray jpeg = support::Encode(support::SolidPicture(16, 16, "red"), "JPEG");
    Magick::Image source;
    source.read(Magick::Blob(jpeg.constData(), static_cast<size_t>(jpeg.size())));

    Magick::Image forJpeg = source;
    ASSERT_TRUE(WritePictureFile(forJpeg, WideToAnsi(dir.filePath("q.jpg")), "JPEG", 63));
    EXPECT_EQ(ReadBack(dir.filePath("q.jpg")).attribute("JPEG-Quality"), "63");
    // A picture read from a JPEG carries JPEG compression, which PICT must not take.
    Magick::Image forPict = source;
    ASSERT_TRUE(WritePictureFile(forPict, WideToAnsi(dir.filePath("p.pict")), "PICT", 90));
    EXPECT_EQ(ReadBack(dir.filePath("p.pict")).magick(), "PICT");
}

TEST(WritePictureFileTest, FailuresReturnFalseAndKeepTheTarget)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString kept =
        support::WriteIn(dir, "kept.png", support::Encode(support::SolidPicture(5, 5, "white"), "PNG"));
    Magick::Image image = support::SolidPicture(7, 7, "black");
    EXPECT_FALSE(WritePictureFile(image, WideToAnsi(kept), "", 90));            // no coder
    EXPECT_FALSE(WritePictureFile(image, WideToAnsi(kept), "NOSUCHCODER", 90)); // throws inside
    EXPECT_FALSE(WritePictureFile(image, WideToAnsi(dir.filePath("none/x.png")), "PNG", 90));
    EXPECT_EQ(ReadBack(kept).columns(), 5u);
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{"kept.png"});
}

// The batch conversion sets JPEG compression for every format that takes it;
// by default each format keeps its own, also for a picture read from a JPEG.
// (compressType() answers the options, not the file read: the picture's own
// field tells what a file had.)
TEST(WritePictureFileTest, CompressionByRule)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QByteArray jpeg = support::Encode(support::PhotoLike(64, 48), "JPEG");
    Magick::Image fromJpeg;
    fromJpeg.read(Magick::Blob(jpeg.constData(), static_cast<size_t>(jpeg.size())));
    ASSERT_EQ(fromJpeg.constImage()->compression, Magick::JPEGCompression);
    const struct
    {
        PictureCompression rule;
        bool jpegSource;
        Magick::CompressionType expected;
    } cases[] = {
        {PictureCompression::FormatDefault, false, Magick::NoCompression},
        {PictureCompression::FormatDefault, true, Magick::NoCompression},
        {PictureCompression::Jpeg, false, Magick::JPEGCompression},
        {PictureCompression::Jpeg, true, Magick::JPEGCompression},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "rule " << int(c.rule) << (c.jpegSource ? " from a JPEG" : ""));
        Magick::Image image = c.jpegSource ? fromJpeg : support::PhotoLike(64, 48);
        const Magick::Image original = image;
        const QString path = dir.filePath("t.tif");
        ASSERT_TRUE(WritePictureFile(image, WideToAnsi(path), "TIFF", 75, ".tif", c.rule));
        const Magick::Image back = ReadBack(path);
        EXPECT_EQ(back.constImage()->compression, c.expected);
        if (c.expected == Magick::NoCompression) {
            int differing = 0;
            for (int y = 0; y < 48; ++y)
                for (int x = 0; x < 64; ++x)
                    differing += !(support::PixelAt(back, x, y) == support::PixelAt(original, x, y));
            EXPECT_EQ(differing, 0);
        }
    }
}
