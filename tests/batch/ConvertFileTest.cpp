#include "batch/ConvertFile.h"

#include <cmath>
#include <limits>
#include <thread>
#include <ostream>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <Magick++.h>

#include <gtest/gtest.h>

#include "batch/CTolvaneDoc.h"
#include "batch/ConversionJob.h"
#include "batch/filters/ScaleFilter.h"
#include "batch/overlays/PhotoObject.h"
#include "batch/overlays/TextObject.h"
#include "batch/support/ConversionFixtures.h"
#include "batch/support/FilterFixtures.h"
#include "batch/support/OverlayFixtures.h"
#include "common/ImageHelpers.h"
#include "common/PictureWriter.h"
#include "common/StringHelpers.h"
#include "support/Files.h"
#include "support/HostileFiles.h"
#include "support/Screenshots.h"
#include "support/Pixels.h"

using namespace conversionfixtures;
using namespace support;

TEST(OutputPathTest, NameFromTheLastSlashUpToTheLastDot)
{
    struct Case
    {
        const char* path;
        const char* folder;
        const char* expected;
    };
    const Case cases[] = {
        {"/Photos/IMG_01.JPG", "/Out", "/Out/IMG_01.png"},
        {"/my.photos/IMG", "/Out", "/Out/IMG.png"},     // the dot lies before the last slash
        {"/Photos/a.tar.gz", "/Out", "/Out/a.tar.png"}, // only the last dot goes
        {"/Photos/IMG_01.png", "/Photos", "/Photos/IMG_01.png"},
        {"/Photos/x.jpg", "/", "//x.png"},   // the folder as the picker gave it
        {"IMG.jpg", "/Out", "/Out/IMG.png"}, // no slash: still inside the folder
        {"/Photos/.hidden", "/Out", "/Out/.png"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(OutputPath(".png", c.path, c.folder), c.expected) << c.path;
}

class ConvertFileTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_in.isValid());
        ASSERT_TRUE(m_out.isValid());
        m_job = DefaultJob();
    }

    std::string In(const QString& name) const { return WideToAnsi(m_in.filePath(name)); }
    std::string Out() const { return WideToAnsi(m_out.path()); }
    QString OutFile(const QString& name) const { return m_out.filePath(name); }

    // A white 100 x 80 PNG source.
    std::string WhiteSource(const QString& name = "white.png")
    {
        WritePicture(SolidPicture(100, 80, "white"), m_in.filePath(name));
        return In(name);
    }

    QTemporaryDir m_in;
    QTemporaryDir m_out;
    std::unique_ptr<ConversionJob> m_job;
};

TEST_F(ConvertFileTest, RotatedSourceIsWrittenUprightWithTheQuality)
{
    // Stored 60 x 40 with a red top row band, to be shown turned a quarter clockwise.
    Magick::Image stored = SolidPicture(60, 40, "white");
    stored.fillColor("red");
    stored.draw(Magick::DrawableRectangle(0, 0, 59, 7));
    stored.orientation(Magick::RightTopOrientation);
    WritePicture(stored, m_in.filePath("turned.tif"));

    ASSERT_TRUE(ConvertFile(".jpg", *m_job, In("turned.tif"), Out(), 70));
    const Magick::Image out = ReadBack(OutFile("turned.jpg"));
    ASSERT_EQ(out.columns(), 40u);
    ASSERT_EQ(out.rows(), 60u);
    EXPECT_GT(PixelAt(out, 37, 30).r, 200); // the band is now the right column
    EXPECT_LT(PixelAt(out, 37, 30).g, 60);
    EXPECT_GT(PixelAt(out, 5, 30).g, 200);
    EXPECT_EQ(Magick::Image(out).attribute("JPEG-Quality"), "70");
    EXPECT_EQ(out.magick(), "JPEG");
    EXPECT_NE(out.orientation(), Magick::RightTopOrientation); // not turned twice by a viewer
}

TEST_F(ConvertFileTest, FiltersRunOnlyWhileSwitchedOnAndOverlaysAlways)
{
    auto& scale = static_cast<ScaleFilter&>(*m_job->m_filters[0]);
    scale.m_bEnabled = true;
    scale.m_nPercent = 50;
    auto& photo = static_cast<PhotoObject&>(*m_job->m_objects[0]);
    photo.m_bEnabled = true;
    photo.m_image = SolidPicture(4, 4, "red");
    photo.m_rect = CRect(0, 0, 10, 10);
    photo.m_ptAnchor = CPoint(20, 15);
    // The ninth object has no control, but is stamped once a file enabled it.
    auto& text = static_cast<TextObject&>(*m_job->m_objects[8]);
    text.m_bEnabled = true;
    text.m_color = 0x000000;
    text.m_nSize = 10;
    text.m_rect = CRect(0, 0, 0, 0);
    text.Update();
    text.m_ptAnchor = CPoint(2, 22);

    const std::string source = WhiteSource();
    for (const bool on : {true, false}) {
        m_job->m_bApplyFilters = on;
        ASSERT_TRUE(ConvertFile(".png", *m_job, source, Out(), 99)) << on;
        const Magick::Image out = ReadBack(OutFile("white.png"));
        EXPECT_EQ(out.columns(), on ? 50u : 100u);
        EXPECT_EQ(out.depth(), 8u);
        EXPECT_EQ(PixelAt(out, 25, 20), (Pixel{255, 0, 0, 255})) << on;     // inside the picture overlay
        EXPECT_EQ(PixelAt(out, 31, 26), (Pixel{255, 255, 255, 255})) << on; // beside it
        int ink = 0;
        for (int y = 22; y < 40; ++y)
            for (int x = 2; x < 2 + text.m_rect.Width(); ++x)
                ink += PixelAt(out, x, y).r < 128;
        EXPECT_GT(ink, 10) << on;
    }
}

TEST_F(ConvertFileTest, TargetIsReplacedAndNoTemporaryFileStays)
{
    // A source in the output folder with the chosen extension is replaced by its copy.
    WritePicture(SolidPicture(30, 20, "blue"), OutFile("self.png"));
    static_cast<ScaleFilter&>(*m_job->m_filters[0]).m_bEnabled = true;
    static_cast<ScaleFilter&>(*m_job->m_filters[0]).m_nPercent = 200;
    ASSERT_TRUE(ConvertFile(".png", *m_job, WideToAnsi(OutFile("self.png")), Out(), 99));
    EXPECT_EQ(ReadBack(OutFile("self.png")).columns(), 60u);
    EXPECT_EQ(FolderEntries(m_out.path()), QStringList{"self.png"});
    // Written with the usual permissions, not a temporary file's private ones.
    EXPECT_TRUE(QFileInfo(OutFile("self.png")).permissions() & QFile::ReadGroup);
}

TEST_F(ConvertFileTest, FailuresSayWhyWriteNothingAndKeepTheTarget)
{
    const std::string white = WhiteSource();
    QFile text(m_in.filePath("notes.jpg"));
    ASSERT_TRUE(text.open(QIODevice::WriteOnly));
    text.write("not a picture");
    text.close();
    // A folder where the result would go: the rename fails after writing.
    ASSERT_TRUE(QDir(m_out.path()).mkdir("blocked.png"));
    WritePicture(SolidPicture(5, 5, "green"), OutFile("white.bmp"));
    ASSERT_TRUE(QDir(m_in.path()).mkdir("folder.jpg"));

    struct Case
    {
        const char* name;
        std::string ext;
        std::string path;
        std::string folder;
        const char* reason;
    };
    const Case cases[] = {
        {"missing source", ".png", In("gone.png"), Out(), "no such file"},
        {"not a picture", ".png", In("notes.jpg"), Out(), "not a picture"},
        {"a folder as the source", ".png", In("folder.jpg"), Out(), "not a file"},
        {"empty path", ".png", "", Out(), "no file"},
        {"no coder", ".jp2", white, Out(), "this format cannot be written here"},
        {"reader only", ".svg", white, Out(), "this format cannot be written here"},
        {"unknown", ".wbm", white, Out(), "this format cannot be written here"},
        {"no extension", "", white, Out(), "no output format"},
        {"missing folder", ".png", white, Out() + "/none", "cannot be saved in the output folder"},
        {"target is a folder", ".png", WideToAnsi(m_in.filePath("blocked.png")), Out(),
         "cannot be saved in the output folder"},
    };
    WritePicture(SolidPicture(5, 5, "white"), m_in.filePath("blocked.png"));
    for (const Case& c : cases) {
        const ConvertResult result = ConvertFile(c.ext, *m_job, c.path, c.folder, 90);
        EXPECT_FALSE(result) << c.name;
        EXPECT_EQ(result.reason, c.reason) << c.name;
    }
    EXPECT_EQ(FolderEntries(m_out.path()), (QStringList{"blocked.png", "white.bmp"}));
    EXPECT_TRUE(QFileInfo(OutFile("blocked.png")).isDir());
    EXPECT_EQ(ReadBack(OutFile("white.bmp")).columns(), 5u);
    EXPECT_TRUE(ConvertFile(".png", *m_job, white, Out(), 90).reason.empty());
}

// An overlay picture that was readable when chosen but is gone or damaged
// when the run reads it: each file fails with that reason, and nothing is
// written without the overlay, on the run's first thread and its copies alike.
TEST_F(ConvertFileTest, UnreadableOverlayPictureFailsEveryFileUnwritten)
{
    const std::string source = WhiteSource();
    QByteArray png = Encode(SolidPicture(40, 30, "red"), "PNG");
    struct Case
    {
        const char* name;
        QByteArray bytes; // what the file holds at conversion time; null: deleted
    };
    const Case cases[] = {
        {"deleted", QByteArray()},
        {"now text", QByteArray("not a picture")},
        {"cut in its data", png.left(png.indexOf("IDAT") + 12)},
    };
    for (const Case& c : cases) {
        const QString overlay = m_in.filePath(QStringLiteral("overlay.png"));
        ASSERT_TRUE(WriteFile(overlay, png));
        CTolvaneDoc doc;
        doc.OnNewDocument();
        auto& photo = static_cast<PhotoObject&>(*doc.m_objects[1]);
        ASSERT_TRUE(photo.LoadImage(WideToAnsi(overlay)));
        photo.m_bEnabled = true;
        std::unique_ptr<ConversionJob> job = ConversionJob::Take(doc, QString(), false);
        std::unique_ptr<ConversionJob> copy = job->Clone();
        if (c.bytes.isNull())
            ASSERT_TRUE(QFile::remove(overlay));
        else
            ASSERT_TRUE(WriteFile(overlay, c.bytes));
        const std::string why = "the overlay picture " + WideToAnsi(overlay) + " cannot be read";
        for (const ConversionJob* run : {job.get(), copy.get(), job.get()}) {
            const ConvertResult result = ConvertFile(".png", *run, source, Out(), 90);
            EXPECT_FALSE(result) << c.name;
            EXPECT_EQ(result.reason, why) << c.name;
        }
        EXPECT_TRUE(FolderEntries(m_out.path()).isEmpty()) << c.name;
        // The same run without that overlay converts.
        job->m_objects[1]->m_bEnabled = false;
        EXPECT_TRUE(ConvertFile(".png", *job, source, Out(), 90)) << c.name;
        ASSERT_TRUE(QFile::remove(OutFile("white.png")));
    }
}

namespace {

struct WrittenFormat
{
    const char* ext;
    const char* coder; // what the written bytes read back as
};

void PrintTo(const WrittenFormat& f, std::ostream* os)
{
    *os << f.ext;
}

class WrittenFormatTest : public ConvertFileTest, public ::testing::WithParamInterface<WrittenFormat>
{
};

// The coder the file's own bytes name. The few formats without a signature
// are read with their extension's coder, which a real signature (a PNG
// written under their name) still overrides.
std::string CoderOfFile(const QString& path, const std::string& ext)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return "unreadable";
    const QByteArray bytes = file.readAll();
    if (bytes.startsWith("%PDF-"))
        return "PDF"; // reading PDF back needs a PostScript interpreter
    try {
        Magick::Image image;
        if (ext == "tga" || ext == "txt" || ext == "wbmp")
            image.magick(Magick::CoderInfo(ext).name());
        image.read(Magick::Blob(bytes.constData(), size_t(bytes.size())));
        return image.magick();
    } catch (const Magick::Exception& e) {
        return std::string("unreadable: ") + e.what();
    }
}

} // namespace

// From a JPEG source, which carries JPEG compression: pict must not take it.
TEST_P(WrittenFormatTest, WrittenInTheFormatItsExtensionNames)
{
    const WrittenFormat& f = GetParam();
    WritePicture(SolidPicture(40, 30, "#3080c0"), m_in.filePath("photo.jpg"));
    ASSERT_TRUE(ConvertFile(std::string(".") + f.ext, *m_job, In("photo.jpg"), Out(), 90));
    EXPECT_EQ(CoderOfFile(OutFile(QString("photo.") + f.ext), f.ext), f.coder);
}

INSTANTIATE_TEST_SUITE_P(
    EveryWritableFormatOfTheList, WrittenFormatTest,
    ::testing::Values(WrittenFormat{"bmp", "BMP"}, WrittenFormat{"dcx", "DCX"}, WrittenFormat{"dib", "DIB"},
                      WrittenFormat{"dpx", "DPX"}, WrittenFormat{"gif", "GIF"}, WrittenFormat{"jpg", "JPEG"},
                      WrittenFormat{"mng", "MNG"}, WrittenFormat{"pcd", "PCD"}, WrittenFormat{"pcx", "PCX"},
                      WrittenFormat{"png", "PNG"}, WrittenFormat{"png24", "PNG"},
                      WrittenFormat{"png32", "PNG"}, WrittenFormat{"pdf", "PDF"},
                      WrittenFormat{"pict", "PICT"}, WrittenFormat{"sun", "SUN"}, WrittenFormat{"tga", "TGA"},
                      WrittenFormat{"tif", "TIFF"}, WrittenFormat{"txt", "TXT"},
                      WrittenFormat{"wbmp", "WBMP"}, WrittenFormat{"webp", "WEBP"}),
    [](const ::testing::TestParamInfo<WrittenFormat>& info) { return std::string(info.param.ext); });

// The conversion sets JPEG compression for every format that takes it, a TIFF from a PNG too.
TEST_F(ConvertFileTest, TiffIsWrittenWithJpegCompression)
{
    ASSERT_TRUE(ConvertFile(".tif", *m_job, WhiteSource(), Out(), 90));
    Magick::Image back;
    back.read(WideToAnsi(OutFile("white.tif")));
    EXPECT_EQ(back.constImage()->compression, Magick::JPEGCompression);
}

TEST_F(ConvertFileTest, PictFromAJpegKeepsItsPixels)
{
    WritePicture(SolidPicture(40, 30, "#3080c0"), m_in.filePath("photo.jpg"));
    ASSERT_TRUE(ConvertFile(".pict", *m_job, In("photo.jpg"), Out(), 90));
    const Magick::Image pict = ReadBack(OutFile("photo.pict"));
    EXPECT_EQ(pict.magick(), "PICT");
    EXPECT_EQ(pict.columns(), 40u);
    EXPECT_NEAR(PixelAt(pict, 20, 15).b, 0xc0, 4); // the JPEG source is lossy
}

namespace {

// Peak signal-to-noise ratio of two pictures of one size over their colour
// channels at 8 bits; infinite when they are equal.
double Psnr(const Magick::Image& a, const Magick::Image& b)
{
    double sum = 0;
    const int w = int(a.columns());
    const int h = int(a.rows());
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const Pixel p = PixelAt(a, x, y);
            const Pixel q = PixelAt(b, x, y);
            for (const double d : {double(p.r - q.r), double(p.g - q.g), double(p.b - q.b)})
                sum += d * d;
        }
    const double mse = sum / (3.0 * w * h);
    return mse == 0 ? std::numeric_limits<double>::infinity() : 10 * std::log10(255.0 * 255.0 / mse);
}

// Fine detail everywhere: dark stripes two to four pixels apart and a
// line every seven rows over a gradient, softened as a lens softens them.
Magick::Image FinePattern(int w, int h)
{
    Magick::Image image;
    image.size(Magick::Geometry(unsigned(w), unsigned(h)));
    image.read("gradient:#204080-#e0c090");
    image.modifyImage();
    for (int y = 0; y < h; ++y) {
        Magick::PixelPacket* p = image.getPixels(0, y, unsigned(w), 1);
        for (int x = 0; x < w; ++x, ++p) {
            if (x % (2 + y / 40 % 3) == 0 || y % 7 == 0)
                p->red = p->green = p->blue = 0;
        }
        image.syncPixels();
    }
    image.blur(0, 0.8);
    return image;
}

} // namespace

TEST(JpegReductionTest, LargestReductionThatKeepsTwiceTheTarget)
{
    struct Case
    {
        QSize full;
        QSize target;
        int reduction;
    };
    const Case cases[] = {
        {{4000, 3000}, {2000, 1500}, 1}, // a half: no reduction keeps twice that
        {{4000, 3000}, {1000, 750}, 2},  {{4000, 3000}, {999, 750}, 2},   {{4000, 3000}, {500, 375}, 4},
        {{4000, 3000}, {250, 188}, 4}, // 1/8 would leave 375 rows, less than twice 188
        {{4000, 3000}, {250, 187}, 8},   {{4000, 3000}, {10, 10}, 8}, // never beyond 1/8
        {{4001, 3001}, {1000, 750}, 2},                               // the decoder rounds up: 2001 x 1501
        {{4000, 3000}, {100, 2000}, 1},                               // both sides must shrink
        {{4000, 3000}, {0, 0}, 1},       {{4000, 3000}, {5000, 4000}, 1},
    };
    for (const Case& c : cases)
        EXPECT_EQ(JpegReduction(c.full, c.target), c.reduction)
            << c.full.width() << "x" << c.full.height() << " to " << c.target.width() << "x"
            << c.target.height();
}

// A JPEG scaled to a quarter first decodes at half size: the result keeps
// the exact size of the full decode's and differs from it by no more than
// 40 dB of noise, also upright from a turned photo and with a custom size.
TEST_F(ConvertFileTest, ReducedDecodeKeepsTheSizeAndTheQuality)
{
    struct Case
    {
        const char* name;
        int orientation;
        int percent; // 0: the custom size below
        int width;
        int height;
        QSize expected;
    };
    const Case cases[] = {
        {"quarter", 1, 25, 0, 0, {120, 90}},
        {"fifth", 1, 20, 0, 0, {96, 72}},
        {"custom", 1, 0, 100, 70, {100, 70}},
        {"turned custom", 6, 0, 70, 100, {70, 100}},
    };
    Magick::Image source = FinePattern(480, 360);
    source.magick("JPEG");
    source.quality(95);
    source.depth(8);
    Magick::Blob blob;
    source.write(&blob);
    const QByteArray jpeg(static_cast<const char*>(blob.data()), qsizetype(blob.length()));

    auto& scale = static_cast<ScaleFilter&>(*m_job->m_filters[0]);
    scale.m_bEnabled = true;
    m_job->m_filters[4]->m_bEnabled = true; // Sharpen after the scale: it sees the reduced result
    for (const Case& c : cases) {
        QByteArray bytes = jpeg;
        if (c.orientation != 1) {
            // An Exif orientation segment right after the start marker.
            QByteArray tiff("II*\0\x08\0\0\0\x01\0\x12\x01\x03\0\x01\0\0\0", 18);
            tiff += char(c.orientation);
            tiff += QByteArray(7, '\0');
            const QByteArray payload = QByteArray("Exif\0\0", 6) + tiff;
            QByteArray segment("\xFF\xE1", 2);
            segment += char((payload.size() + 2) >> 8);
            segment += char((payload.size() + 2) & 0xFF);
            bytes = jpeg.left(2) + segment + payload + jpeg.mid(2);
        }
        QFile file(m_in.filePath("fine.jpg"));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
        file.close();
        scale.m_nPercent = c.percent;
        scale.m_nWidth = c.width;
        scale.m_nHeight = c.height;

        ASSERT_TRUE(ConvertFile(".png", *m_job, In("fine.jpg"), Out(), 99)) << c.name;
        const Magick::Image reduced = ReadBack(OutFile("fine.png"));

        // The same chain from the full decode.
        Magick::Image full;
        ASSERT_TRUE(LoadImageFile(full, m_in.filePath("fine.jpg")));
        for (const auto& filter : m_job->m_filters)
            if (filter->m_bEnabled)
                filter->Apply(full);
        ASSERT_EQ(QSize(int(full.columns()), int(full.rows())), c.expected) << c.name;
        ASSERT_EQ(QSize(int(reduced.columns()), int(reduced.rows())), c.expected) << c.name;
        const double psnr = Psnr(reduced, full);
        EXPECT_GE(psnr, 40.0) << c.name;
        EXPECT_LT(psnr, 100.0) << c.name << ": decoded in full, not reduced";
    }
}
// A photo stored turned a quarter (TIFF orientation 6), through the whole
// chain with a picture and a text overlay; with the screenshot switch on the
// results are kept there to be looked at.
TEST_F(ConvertFileTest, RotatedPhotoWithFiltersAndOverlays)
{
    Magick::Image stored = PhotoLike(360, 240);
    stored.fillColor("yellow");
    stored.draw(Magick::DrawableRectangle(0, 0, 359, 19)); // the visual right edge
    stored.orientation(Magick::RightTopOrientation);
    WritePicture(stored, m_in.filePath("turned.tif"));
    WritePicture(PhotoLike(300, 300), m_in.filePath("flat.png"));

    auto& scale = static_cast<ScaleFilter&>(*m_job->m_filters[0]);
    scale.m_bEnabled = true;
    scale.m_nPercent = 50;
    m_job->m_filters[2]->m_bEnabled = true; // Sepia
    m_job->m_filters[7]->m_bEnabled = true; // Margin, 10 black pixels
    auto& photo = static_cast<PhotoObject&>(*m_job->m_objects[1]);
    photo.m_bEnabled = true;
    Magick::Image badge = SolidPicture(16, 16, "#00c000");
    badge.fillColor("white");
    badge.draw(Magick::DrawableCircle(8, 8, 12, 8));
    photo.m_image = badge;
    photo.m_rect = CRect(0, 0, 32, 32);
    photo.m_nOpacity = 255;
    photo.m_ptAnchor = CPoint(14, 14);
    auto& text = static_cast<TextObject&>(*m_job->m_objects[4]);
    text.m_bEnabled = true;
    text.m_strText = "DRAVIK";
    text.m_nSize = 14;
    text.m_color = 0x0000FF; // red
    text.m_bShadow = true;
    text.m_shadowColor = 0x000000;
    text.m_nShadowX = 2;
    text.m_nShadowY = 2;
    text.m_nBlur = 1;
    text.m_rect = CRect(0, 0, 0, 0);
    text.Update();
    text.m_ptAnchor = CPoint(14, 100);

    const QString shots = support::ScreenshotDir().isEmpty() ? m_out.path() : support::ScreenshotDir();
    for (const char* name : {"turned.tif", "flat.png"}) {
        ASSERT_TRUE(ConvertFile(".jpg", *m_job, In(name), WideToAnsi(shots), 92)) << name;
    }
    const Magick::Image turned = ReadBack(shots + "/turned.jpg");
    // 240 x 360 upright, halved, plus 10 on each side.
    ASSERT_EQ(turned.columns(), 140u);
    ASSERT_EQ(turned.rows(), 200u);
    EXPECT_LT(PixelAt(turned, 3, 100).r, 30);     // the margin
    const Pixel edge = PixelAt(turned, 126, 100); // the yellow band, now at the right, in sepia
    EXPECT_GT(edge.r, 110);
    EXPECT_GT(edge.r, edge.b + 40);
    const Pixel badgeGreen = PixelAt(turned, 16, 16);
    EXPECT_GT(badgeGreen.g, 150);
    EXPECT_LT(badgeGreen.r, 80);
    int red = 0;
    for (int y = 100; y < 100 + text.m_rect.Height(); ++y)
        for (int x = 14; x < 14 + text.m_rect.Width(); ++x) {
            const Pixel p = PixelAt(turned, x, y);
            red += p.r > 180 && p.g < 80 && p.b < 80;
        }
    EXPECT_GT(red, 20);
    EXPECT_EQ(ReadBack(shots + "/flat.jpg").columns(), 170u);
}

// Picture overlays stamp what the whole picture, stretched to the rectangle
// and faded, gave when the overlay held it decoded: the written file is the
// same byte for byte, from each of a run's threads. The run reads each
// overlay picture once: its threads share it, so a picture removed after the
// first file still stamps the rest of the run.
TEST_F(ConvertFileTest, OverlayStampIsTheWholePictureStretchedAndFaded)
{
    WritePicture(PhotoLike(320, 240), m_in.filePath("photo.png"));
    Magick::Image logo = PhotoLike(90, 70);
    logo.matte(true);
    logo.fillColor(Magick::Color(0, 0, 0, MaxRGB)); // a transparent hole
    logo.draw(Magick::DrawableRectangle(20, 20, 50, 40));
    WritePicture(logo, m_in.filePath("logo.png"));
    WritePicture(PhotoLike(500, 300), m_in.filePath("badge.jpg"));
    struct Stamp
    {
        int index;
        const char* file;
        CRect rect;
        std::uint8_t opacity;
        CPoint anchor;
    } stamps[] = {
        {0, "logo.png", CRect(0, 0, 150, 90), 200, CPoint(10, 12)},
        {2, "badge.jpg", CRect(0, 0, 60, 100), 255, CPoint(200, 100)},
    };
    Magick::Image expected;
    ASSERT_TRUE(LoadImageFile(expected, m_in.filePath("photo.png")));
    for (const Stamp& s : stamps) {
        auto& photo = static_cast<PhotoObject&>(*m_job->m_objects[size_t(s.index)]);
        ASSERT_TRUE(photo.LoadImage(In(s.file)));
        photo.m_rect = s.rect;
        photo.m_nOpacity = s.opacity;
        photo.m_ptAnchor = s.anchor;
        photo.m_bEnabled = true;
        Magick::Image picture;
        ASSERT_TRUE(LoadImageFile(picture, m_in.filePath(s.file)));
        picture.zoom(Magick::Geometry(FormatString("%dx%d!", s.rect.Width(), s.rect.Height())));
        ScaleImageOpacity(picture, s.opacity / 255.0);
        expected.composite(picture, s.anchor.x, s.anchor.y, Magick::OverCompositeOp);
    }
    Magick::Blob blob;
    EncodePicture(expected, WriterForExtension("png"), 90, blob, PictureCompression::Jpeg);
    const QByteArray want(static_cast<const char*>(blob.data()), qsizetype(blob.length()));
    auto bytes = [](const QString& path) {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    };

    const std::unique_ptr<ConversionJob> second = m_job->Clone();
    ASSERT_TRUE(ConvertFile(".png", *m_job, In("photo.png"), Out(), 90));
    EXPECT_TRUE(bytes(OutFile("photo.png")) == want);
    ASSERT_TRUE(QFile::remove(m_in.filePath("logo.png")));
    ASSERT_TRUE(QFile::remove(m_in.filePath("badge.jpg")));
    QTemporaryDir other;
    ConvertResult result;
    std::thread worker(
        [&] { result = ConvertFile(".png", *second, In("photo.png"), WideToAnsi(other.path()), 90); });
    worker.join();
    ASSERT_TRUE(result);
    EXPECT_TRUE(bytes(other.filePath("photo.png")) == want);
}

// Hostile sources: each is refused at once (or converted when it decodes,
// also with only a warning), never blocking on a FIFO, the limits holding.
TEST_F(ConvertFileTest, HostileSourcesTable)
{
    const std::vector<support::HostileFile> files = support::MakeHostileFiles(m_in.filePath("hostile"));
    for (const support::HostileFile& f : files) {
        SCOPED_TRACE(f.name);
        const QString folder = m_out.filePath(QString::number(int(f.kind)));
        ASSERT_TRUE(QDir().mkpath(folder));
        EXPECT_EQ(ConvertFile(".png", *m_job, WideToAnsi(f.path), WideToAnsi(folder), 90).converted,
                  f.decodes);
        EXPECT_EQ(FolderEntries(folder).size(), f.decodes ? 1 : 0);
    }
}
