#include "batch/ConvertFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <Magick++.h>

#include <gtest/gtest.h>

#include "batch/ConversionJob.h"
#include "batch/filters/ScaleFilter.h"
#include "batch/overlays/PhotoObject.h"
#include "batch/overlays/TextObject.h"
#include "batch/support/ConversionFixtures.h"
#include "batch/support/FilterFixtures.h"
#include "batch/support/OverlayFixtures.h"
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

TEST_F(ConvertFileTest, FailuresWriteNothingAndKeepTheTarget)
{
    const std::string white = WhiteSource();
    QFile text(m_in.filePath("notes.jpg"));
    ASSERT_TRUE(text.open(QIODevice::WriteOnly));
    text.write("not a picture");
    text.close();
    // A folder where the result would go: the rename fails after writing.
    ASSERT_TRUE(QDir(m_out.path()).mkdir("blocked.png"));
    WritePicture(SolidPicture(5, 5, "green"), OutFile("white.bmp"));

    struct Case
    {
        const char* name;
        std::string ext;
        std::string path;
        std::string folder;
    };
    const Case cases[] = {
        {"missing source", ".png", In("gone.png"), Out()},
        {"not a picture", ".png", In("notes.jpg"), Out()},
        {"empty path", ".png", "", Out()},
        {"no coder", ".jp2", white, Out()},
        {"reader only", ".svg", white, Out()},
        {"unknown", ".wbm", white, Out()},
        {"no extension", "", white, Out()},
        {"missing folder", ".png", white, Out() + "/none"},
        {"target is a folder", ".png", WideToAnsi(m_in.filePath("blocked.png")), Out()},
    };
    WritePicture(SolidPicture(5, 5, "white"), m_in.filePath("blocked.png"));
    for (const Case& c : cases)
        EXPECT_FALSE(ConvertFile(c.ext, *m_job, c.path, c.folder, 90)) << c.name;
    EXPECT_EQ(FolderEntries(m_out.path()), (QStringList{"blocked.png", "white.bmp"}));
    EXPECT_TRUE(QFileInfo(OutFile("blocked.png")).isDir());
    EXPECT_EQ(ReadBack(OutFile("white.bmp")).columns(), 5u);
}

TEST_F(ConvertFileTest, EveryWritableFormatOfTheListIsWrittenInThatFormat)
{
    WritePicture(SolidPicture(40, 30, "#3080c0"), m_in.filePath("photo.jpg"));
    // From a JPEG source, which carries JPEG compression: pict must not take it.
    const char* exts[] = {"bmp",   "dcx",   "dib", "dpx",  "gif", "jpg", "mng", "pcd", "pcx",  "png",
                          "png24", "png32", "pdf", "pict", "sun", "tga", "tif", "txt", "wbmp", "webp"};
    for (const char* ext : exts) {
        ASSERT_TRUE(ConvertFile(std::string(".") + ext, *m_job, In("photo.jpg"), Out(), 90)) << ext;
        const QString written = OutFile(QString("photo.") + ext);
        ASSERT_TRUE(QFileInfo(written).size() > 0) << ext;
        if (QString(ext) == "pdf" || QString(ext) == "pcd" || QString(ext) == "txt")
            continue; // these read back through other coders or need a size
        Magick::Image back;
        back.ping(WideToAnsi(written));
        EXPECT_FALSE(back.magick().empty()) << ext;
    }
    const Magick::Image pict = ReadBack(OutFile("photo.pict"));
    EXPECT_EQ(pict.magick(), "PICT");
    EXPECT_EQ(pict.columns(), 40u);
    EXPECT_NEAR(PixelAt(pict, 20, 15).b, 0xc0, 4); // the JPEG source is lossy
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

// Hostile sources: each is refused at once (or converted when it decodes,
// also with only a warning), never blocking on a FIFO, the limits holding.
TEST_F(ConvertFileTest, HostileSourcesTable)
{
    const std::vector<support::HostileFile> files = support::MakeHostileFiles(m_in.filePath("hostile"));
    for (const support::HostileFile& f : files) {
        SCOPED_TRACE(f.name);
        const QString folder = m_out.filePath(QString::number(int(f.kind)));
        ASSERT_TRUE(QDir().mkpath(folder));
        EXPECT_EQ(ConvertFile(".png", *m_job, WideToAnsi(f.path), WideToAnsi(folder), 90), f.decodes);
        EXPECT_EQ(FolderEntries(folder).size(), f.decodes ? 1 : 0);
    }
}
