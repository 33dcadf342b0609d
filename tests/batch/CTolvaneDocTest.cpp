/*
 * Tests the batch document: its construction of the filter chain and the overlays, exact name
 * lookup, applying filters, the File New reset, and its binary file format field by field. Bytes
 * are written and read through Serialize on a CArchive over a QBuffer. Expected files are
 * assembled from the Bytes, Int32s and ArchiveString helpers, and text rectangles are computed by
 * measuring a probe TextObject with the same settings. The file fixture works in a temporary
 * directory holding a frame definition and a logo, opens documents through a single document
 * template, records the hints its view receives and collects message boxes. The last tests feed
 * short, empty, out-of-range and damaged files and check every loaded value against its bound.
 */
#include "batch/CTolvaneDoc.h"

#include <climits>
#include <cstdlib>
#include <functional>
#include <map>
#include <vector>

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QPainter>
#include <QTemporaryDir>

#include <Magick++.h>

#include <gtest/gtest.h>

#include "batch/BatchHint.h"
#include "batch/filters/AutoContrastFilter.h"
#include "batch/filters/BrightnessFilter.h"
#include "batch/filters/FrameFilter.h"
#include "batch/filters/MarginFilter.h"
#include "batch/filters/ScaleFilter.h"
#include "batch/filters/SharpenFilter.h"
#include "batch/overlays/PhotoObject.h"
#include "batch/overlays/TextObject.h"
#include "batch/support/FilterFixtures.h"
#include "batch/support/OverlayFixtures.h"
#include "common/StringHelpers.h"
#include "framework/AfxMessageBox.h"
#include "framework/CArchive.h"
#include "framework/CSingleDocTemplate.h"
#include "framework/CView.h"
#include "framework/ImageLibraryLimits.h"
#include "support/ArchiveBytes.h"
#include "support/DamagedBatchFiles.h"
#include "support/Pixels.h"
#include "support/RecordingView.h"

using support::ArchiveString;
using support::Bytes;
using support::Int32s;

namespace {


// Serializes into an in-memory buffer and returns the bytes as a file would hold them.
QByteArray Store(CTolvaneDoc& doc)
{
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    CArchive ar(&buffer, CArchive::store);
    doc.Serialize(ar);
    return buffer.data();
}

// Loads and returns how many bytes were left unread.
qint64 Load(CTolvaneDoc& doc, const QByteArray& bytes)
{
    // A return of 0 means Serialize read the whole input, which the tests assert to show that no
    // field was left unread.
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    CArchive ar(&buffer, CArchive::load);
    doc.Serialize(ar);
    return buffer.bytesAvailable();
}

// Unchecked casts: callers use indices 0 to 3 for Photo and 4 and up for Text, the places
// construction gives each kind.
TextObject& Text(CTolvaneDoc& doc, int i)
{
    return static_cast<TextObject&>(*doc.m_objects[i]);
}
PhotoObject& Photo(CTolvaneDoc& doc, int i)
{
    return static_cast<PhotoObject&>(*doc.m_objects[i]);
}

// The record of a text object as the file holds it, its rectangle being the
// text measured with these settings at (left, top).
QByteArray TextRecord(bool enabled, int left, int top, int ax, int ay, const QString& text,
                      const QString& face, int size, int color, bool bold, bool italic, bool underline,
                      int align, int opacity, int shadowOpacity, bool shadow, int shadowColor, int sx, int sy,
                      bool antialias, int blur)
{
    // Only the settings that affect the measurement are set on the probe; the size is passed to
    // Measure, and the measured right and bottom are added to the stored corner.
    TextObject probe;
    probe.m_strText = text;
    probe.m_strFace = face;
    probe.m_bBold = bold;
    probe.m_bItalic = italic;
    probe.m_bUnderline = underline;
    probe.m_nAlign = align;
    probe.m_bAntialias = antialias;
    CRect m;
    probe.Measure(&m, size);
    // The field order is: enabled byte, rectangle and anchor as six int32s, text and face strings,
    // size and colour, three style bytes, alignment and two opacities, shadow byte, shadow colour
    // and offsets, antialias byte, and blur.
    return Bytes({enabled}) + Int32s({left, top, left + m.right, top + m.bottom, ax, ay}) +
           ArchiveString(text) + ArchiveString(face) + Int32s({size, color}) +
           Bytes({bold, italic, underline}) + Int32s({align, opacity, shadowOpacity}) + Bytes({shadow}) +
           Int32s({shadowColor, sx, sy}) + Bytes({antialias}) + Int32s({blur});
}

// Measure's right and bottom serve as the text's width and height at the given point size.
CRect Measured(const TextObject& object, int size)
{
    CRect r;
    object.Measure(&r, size);
    return r;
}

} // namespace

TEST(CTolvaneDocTest, ConstructionFillsTheChainAndTheObjects)
{
    CTolvaneDoc doc;
    // Constructing a document makes it the one g_pBatchDoc points to.
    EXPECT_EQ(g_pBatchDoc, &doc);
    const char* names[] = {"Scale",   "Grayscale",  "Sepia", "AutoContrast",
                           "Sharpen", "Brightness", "Frame", "Margin"};
    // Eight filters, in this fixed chain order, which ApplyFilters and the file format both
    // follow.
    ASSERT_EQ(doc.m_filters.size(), 8u);
    for (size_t i = 0; i < 8; ++i) {
        EXPECT_EQ(doc.m_filters[i]->m_strName, names[i]);
        EXPECT_FALSE(doc.m_filters[i]->m_bEnabled);
    }
    for (int i = 0; i < CTolvaneDoc::kObjectCount; ++i) {
        ASSERT_NE(doc.m_objects[i], nullptr);
        // Photo overlays fill indices 0 to 3 and text overlays the rest; each object is exactly
        // one of the two kinds.
        EXPECT_EQ(dynamic_cast<PhotoObject*>(doc.m_objects[i].get()) != nullptr, i < 4) << i;
        EXPECT_EQ(dynamic_cast<TextObject*>(doc.m_objects[i].get()) != nullptr, i >= 4) << i;
        EXPECT_FALSE(doc.m_objects[i]->m_bEnabled);
        EXPECT_EQ(doc.m_objects[i]->m_ptAnchor, CPoint(0, 0));
    }
    EXPECT_TRUE(doc.m_bApplyFilters);
    EXPECT_TRUE(doc.m_strCurrent.isEmpty());
    EXPECT_TRUE(doc.m_strExt.isEmpty());
}

TEST(CTolvaneDocTest, FindFilterMatchesTheExactName)
{
    CTolvaneDoc doc;
    EXPECT_EQ(doc.FindFilter("Scale"), doc.m_filters[0].get());
    EXPECT_EQ(doc.FindFilter("Margin"), doc.m_filters[7].get());
    // The lookup is case sensitive and matches whole names only: different case, a trailing space,
    // an empty name and a prefix all miss.
    for (const char* name : {"scale", "Scale ", "", "SCALE", "Marg"})
        EXPECT_EQ(doc.FindFilter(name), nullptr) << name;
}

TEST(CTolvaneDocTest, ApplyFiltersRunsEnabledFiltersInChainOrderWhileSwitchedOn)
{
    CTolvaneDoc doc;
    auto& scale = static_cast<ScaleFilter&>(*doc.FindFilter("Scale"));
    scale.m_nPercent = 50;
    scale.m_bEnabled = true;
    doc.FindFilter("Margin")->m_bEnabled = true; // 10 pixels on each side

    // Scale before Margin: 50x40 + 20 = 70x60 (the other order gives 60x50).
    Magick::Image image = support::SolidPicture(100, 80, "white");
    doc.ApplyFilters(image);
    EXPECT_EQ(image.columns(), 70u);
    EXPECT_EQ(image.rows(), 60u);

    // With m_bApplyFilters off, the same enabled chain leaves the picture at 100x80.
    doc.m_bApplyFilters = false;
    Magick::Image untouched = support::SolidPicture(100, 80, "white");
    doc.ApplyFilters(untouched);
    EXPECT_EQ(untouched.columns(), 100u);
    EXPECT_EQ(untouched.rows(), 80u);
}

TEST(CTolvaneDocTest, NewDocumentResetsSettingsAndKeepsPhotosExtensionAndQuality)
{
    CTolvaneDoc doc;
    support::RecordingView view;
    doc.AddView(&view);
    // Every setting below is moved off its default, so the assertions after File New show what it
    // resets and what it keeps.
    doc.m_strCurrent = "/p/a.jpg";
    doc.m_batchList = QStringList{"/p/a.jpg", "/p/b.jpg"};
    doc.m_strExt = ".png";
    doc.m_nQuality = 80;
    doc.m_bApplyFilters = false;
    auto& scale = static_cast<ScaleFilter&>(*doc.FindFilter("Scale"));
    scale.m_bEnabled = true;
    scale.m_nPercent = 30;
    scale.m_nWidth = 640;
    auto& margin = static_cast<MarginFilter&>(*doc.FindFilter("Margin"));
    margin.m_nRadius = 30;
    margin.m_rectMargins = CRect(1, 2, 3, 4);
    for (auto& object : doc.m_objects) {
        object->m_bEnabled = true;
        object->m_rect = CRect(50, 60, 70, 80);
        object->m_ptAnchor = CPoint(5, 6);
    }
    Text(doc, 5).m_strText = "Changed";

    ASSERT_TRUE(doc.OnNewDocument());

    // The current photo, batch list, output extension and quality survive File New; the apply
    // switch turns back on.
    EXPECT_EQ(doc.m_strCurrent, "/p/a.jpg");
    EXPECT_EQ(doc.m_batchList, (QStringList{"/p/a.jpg", "/p/b.jpg"}));
    EXPECT_EQ(doc.m_strExt, ".png");
    EXPECT_EQ(doc.m_nQuality, 80);
    EXPECT_TRUE(doc.m_bApplyFilters);
    for (const auto& filter : doc.m_filters)
        EXPECT_FALSE(filter->m_bEnabled) << filter->m_strName;
    EXPECT_EQ(scale.m_nPercent, 100);
    EXPECT_EQ(scale.m_nWidth, 640); // the filter's own reset keeps it
    // The margin radius also survives at 30, while the margins go back to 10 on each side.
    EXPECT_EQ(margin.m_nRadius, 30);
    EXPECT_EQ(margin.m_rectMargins, CRect(10, 10, 10, 10));
    for (int i = 0; i < CTolvaneDoc::kObjectCount; ++i) {
        const IObject& object = *doc.m_objects[i];
        EXPECT_FALSE(object.m_bEnabled);
        EXPECT_EQ(object.m_ptAnchor, CPoint(0, 0));
        // Photos reset to the box from (10, 10) to (100, 100). Text rectangles are measured again
        // at 28 points from the corner (10, 10).
        if (i < 4) {
            EXPECT_EQ(object.m_rect, CRect(10, 10, 100, 100));
        } else {
            const CRect m = Measured(Text(doc, i), 28);
            EXPECT_EQ(object.m_rect, CRect(10, 10, 10 + m.right, 10 + m.bottom));
        }
    }
    EXPECT_EQ(Text(doc, 5).m_strText, "Text");
    // File New sends the loaded hint and then the refresh hint, both without a sending view.
    EXPECT_EQ(view.Hints(), (std::vector<int>{BATCH_HINT_DOCUMENT_LOADED, BATCH_HINT_REFRESH_PREVIEW}));
    EXPECT_EQ(view.Senders(), (std::vector<CView*>{nullptr, nullptr}));
    doc.RemoveView(&view);
}

TEST(CTolvaneDocTest, NewDocumentFileIs677BytesFieldByField)
{
    CTolvaneDoc doc;
    ASSERT_TRUE(doc.OnNewDocument());
    support::RecordingView view;
    doc.AddView(&view);

    // The leading byte is the apply-filters flag, and each filter record starts with its enabled
    // byte.
    QByteArray expected = Bytes({1});
    expected += Bytes({0}) + Int32s({2, 100, 0, 0});                            // Scale
    expected += Bytes({0}) + Bytes({0});                                        // Grayscale, Sepia
    expected += Bytes({0}) + Int32s({0});                                       // AutoContrast
    expected += Bytes({0}) + Int32s({1});                                       // Sharpen
    expected += Bytes({0}) + Int32s({0});                                       // Brightness
    expected += Bytes({0}) + Bytes({0xFF, 0xFE, 0xFF, 0});                      // Frame: empty path
    expected += Bytes({0}) + Int32s({10, 10, 10, 10, 0}) + Bytes({0, 0, 0, 0}); // Margin, opaque black
    // Each default photo record: disabled, rectangle and anchor, an empty path, opacity 255, then
    // the rectangle's width and height, 100 - 10 = 90 each.
    for (int i = 0; i < 4; ++i)
        expected += Bytes({0}) + Int32s({10, 10, 100, 100, 0, 0}) + Bytes({0xFF, 0xFE, 0xFF, 0, 255}) +
                    Int32s({90, 90});
    const CRect m = Measured(Text(doc, 4), 28);
    // A zero size would mean the measurement failed, which would make the expected text records
    // meaningless.
    ASSERT_GT(m.right, 0);
    ASSERT_GT(m.bottom, 0);
    for (int i = 4; i < 9; ++i)
        expected += TextRecord(false, 10, 10, 0, 0, "Text", "Arial", 28, 0xFF0000, false, false, false, 0,
                               255, 255, false, 0xC8C8C8, 3, 3, true, 0);
    // The assembled size is checked first, so an error in the expectation shows up here rather
    // than in the byte comparison.
    ASSERT_EQ(expected.size(), 677);

    EXPECT_EQ(Store(doc), expected);
    EXPECT_TRUE(view.Hints().empty()); // storing sends nothing
    doc.RemoveView(&view);
}

class CTolvaneDocFileTest : public ::testing::Test
{
protected:
    // The working directory moves into the temporary directory so relative frame paths resolve
    // there.
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        m_oldCurrent = QDir::currentPath();
        ASSERT_TRUE(QDir::setCurrent(m_dir.path()));
        QDir().mkdir("frame");
        // The frame definition and a 30x30 red frame picture are written under frame/, and a 40x30
        // logo beside them, so loads can find both.
        Write("frame/red.bif", QByteArray("BIF1") + Png(Magick::Image(Magick::Geometry(30, 30), "red")));
        Write("frame/red.psi", "title=Red\nframe_file=red.png\nframe_corner=10\nframe_blank=4\n");
        Magick::Image logo(Magick::Geometry(40, 30), "#00ff00");
        logo.write(WideToAnsi(m_dir.filePath("logo.png")));
        // An empty path makes the template create a new document, which the tests then load into
        // and reopen.
        m_doc = static_cast<CTolvaneDoc*>(m_template.OpenDocumentFile(QString()));
        ASSERT_NE(m_doc, nullptr);
        m_doc->AddView(&m_view);
    }
    void TearDown() override
    {
        // Guarded, because SetUp may fail before the document exists.
        if (m_doc)
            m_doc->RemoveView(&m_view);
        QDir::setCurrent(m_oldCurrent);
    }

    // Encodes the picture as PNG into an in-memory blob and copies the bytes out.
    static QByteArray Png(Magick::Image image)
    {
        image.magick("PNG");
        Magick::Blob blob;
        image.write(&blob);
        return QByteArray(static_cast<const char*>(blob.data()), qsizetype(blob.length()));
    }
    // Returns the full path. A failure to open is reported but does not stop the test.
    QString Write(const QString& name, const QByteArray& bytes)
    {
        QFile file(m_dir.filePath(name));
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
        return file.fileName();
    }

    // A file with a value in every field that differs from its default.
    QByteArray FullFile(const QString& framePath, const QString& photoPath, int grayscaleOn = 7)
    {
        TextObject probe;
        probe.m_strText = "Hi\r\nthere";
        probe.m_strFace = "DejaVu Serif";
        probe.m_bBold = true;
        probe.m_bUnderline = true;
        probe.m_bAntialias = false;
        const CRect m = Measured(probe, 17);
        // The probe's measured size is kept so tests can compare it with the rectangle after a
        // load.
        m_textSize = QSize(m.right, m.bottom);

        // Apply filters is off, then Scale is enabled with interpolation 0, percent -1 and a
        // custom 640x480 size.
        QByteArray b = Bytes({0});
        b += Bytes({1}) + Int32s({0, -1, 640, 480});
        b += Bytes({1}) + Bytes({grayscaleOn}); // Grayscale, then Sepia
        b += Bytes({1}) + Int32s({1});
        // Sharpen is disabled but keeps radius 13. Brightness is -7, Frame gets the given
        // definition path, and Margin gets sides 1, 2, 3, 4, radius 20 and four colour bytes.
        b += Bytes({0}) + Int32s({13});
        b += Bytes({1}) + Int32s({-7});
        b += Bytes({1}) + ArchiveString(framePath);
        b += Bytes({1}) + Int32s({1, 2, 3, 4, 20}) + Bytes({0, 255, 0, 0});
        // Photo 0 is shown with the logo at opacity 128; its rectangle is 200x100 while the logo
        // is 40x30, so a load shows which size wins.
        b += Bytes({1}) + Int32s({1, 2, 201, 102, 5, 6}) + ArchiveString(photoPath) + Bytes({128}) +
             Int32s({200, 100});
        // Photo 1 names a file that is never written.
        b += Bytes({0}) + Int32s({0, 0, 11, 12, -3, -4}) + ArchiveString(m_dir.filePath("gone.png")) +
             Bytes({64}) + Int32s({11, 12});
        for (int i = 2; i < 4; ++i)
            b += Bytes({0}) + Int32s({10, 10, 100, 100, 0, 0}) + ArchiveString("") + Bytes({255}) +
                 Int32s({90, 90});
        b += TextRecord(true, 30, 40, 7, 8, "Hi\r\nthere", "DejaVu Serif", 17, 0x0000FF, true, false, true, 1,
                        200, 100, true, 0x123456, -5, 6, false, 2);
        for (int i = 5; i < 8; ++i)
            b += TextRecord(false, 10, 10, 0, 0, "Text", "Arial", 28, 0xFF0000, false, false, false, 0, 255,
                            255, false, 0xC8C8C8, 3, 3, true, 0);
        // The last object, index 8, is enabled with alignment 5.
        b += TextRecord(true, 12, 14, 9, 9, "Ninth", "Arial", 20, 0, false, true, false, 5, 255, 255, false,
                        0, 0, 0, true, 0);
        return b;
    }

    QTemporaryDir m_dir;
    QString m_oldCurrent;
    QSize m_textSize;
    CSingleDocTemplate m_template{
        129, "Tolvane\n\nTolvane\nTolvane Files (*.tqx)\n.tqx\nTolvane.Document\nTolvane.Document",
        [] { return std::make_unique<CTolvaneDoc>(); }};
    CTolvaneDoc* m_doc = nullptr;
    support::RecordingView m_view;
    QStringList m_messages;
    // Every message box in a fixture test is recorded in m_messages and answered with IDOK.
    ScopedMessageBoxHook m_hook{[this](const QString& text, UINT) {
        m_messages << text;
        return IDOK;
    }};
};

TEST_F(CTolvaneDocFileTest, LoadReadsEveryFieldAndStoresTheSameBytes)
{
    const QByteArray file = FullFile("frame/red.psi", m_dir.filePath("logo.png"));
    m_view.calls.clear();
    // The recorded calls are cleared so only the hints from this load remain.
    ASSERT_EQ(Load(*m_doc, file), 0);

    CTolvaneDoc& d = *m_doc;
    EXPECT_FALSE(d.m_bApplyFilters);
    auto& scale = static_cast<ScaleFilter&>(*d.m_filters[0]);
    EXPECT_TRUE(scale.m_bEnabled);
    EXPECT_EQ(scale.m_nInterpolation, 0);
    EXPECT_EQ(scale.m_nPercent, -1);
    EXPECT_EQ(scale.m_nWidth, 640);
    EXPECT_EQ(scale.m_nHeight, 480);
    EXPECT_TRUE(d.m_filters[1]->m_bEnabled); // a non-zero byte is true
    EXPECT_TRUE(d.m_filters[2]->m_bEnabled);
    EXPECT_EQ(static_cast<AutoContrastFilter&>(*d.m_filters[3]).m_nLevel, 1);
    EXPECT_FALSE(d.m_filters[4]->m_bEnabled);
    EXPECT_EQ(static_cast<SharpenFilter&>(*d.m_filters[4]).m_nRadius, 13);
    EXPECT_EQ(static_cast<BrightnessFilter&>(*d.m_filters[5]).m_nLevel, -7);
    auto& frame = static_cast<FrameFilter&>(*d.m_filters[6]);
    EXPECT_EQ(frame.definitionPath, "frame/red.psi"); // relative, as given
    EXPECT_EQ(frame.title, "Red");
    EXPECT_EQ(frame.imageWidth, 30); // the definition was parsed again
    auto& margin = static_cast<MarginFilter&>(*d.m_filters[7]);
    EXPECT_EQ(margin.m_rectMargins, CRect(1, 2, 3, 4));
    EXPECT_EQ(margin.m_nRadius, 20);
    // The margin colour bytes come back as written.
    EXPECT_EQ(filterfixtures::StoreBytes(margin).right(4), Bytes({0, 255, 0, 0}));

    PhotoObject& p0 = Photo(d, 0);
    EXPECT_TRUE(p0.m_bEnabled);
    EXPECT_EQ(p0.m_ptAnchor, CPoint(5, 6));
    EXPECT_EQ(p0.m_rect, CRect(1, 2, 201, 102)); // the stored size wins over the picture's
    EXPECT_EQ(p0.m_fullSize.width(), 40);        // the picture's header was read again
    EXPECT_EQ(p0.m_nOpacity, 128);
    PhotoObject& p1 = Photo(d, 1);
    EXPECT_TRUE(p1.m_strPath.empty()); // its picture is gone
    EXPECT_EQ(p1.m_ptAnchor, CPoint(-3, -4));
    EXPECT_EQ(p1.m_rect, CRect(0, 0, 11, 12));

    TextObject& t4 = Text(d, 4);
    EXPECT_TRUE(t4.m_bEnabled);
    EXPECT_EQ(t4.m_strText, "Hi\r\nthere");
    EXPECT_EQ(t4.m_strFace, "DejaVu Serif");
    EXPECT_EQ(t4.m_nSize, 17);
    EXPECT_EQ(t4.m_color, 0x0000FF);
    EXPECT_TRUE(t4.m_bBold);
    EXPECT_FALSE(t4.m_bItalic);
    EXPECT_TRUE(t4.m_bUnderline);
    EXPECT_EQ(t4.m_nAlign, 1);
    EXPECT_EQ(t4.m_nOpacity, 200);
    EXPECT_EQ(t4.m_nShadowOpacity, 100);
    EXPECT_TRUE(t4.m_bShadow);
    EXPECT_EQ(t4.m_shadowColor, 0x123456);
    EXPECT_EQ(t4.m_nShadowX, -5);
    EXPECT_EQ(t4.m_nShadowY, 6);
    EXPECT_FALSE(t4.m_bAntialias);
    EXPECT_EQ(t4.m_nBlur, 2);
    EXPECT_EQ(t4.m_ptAnchor, CPoint(7, 8));
    // Re-measured: the rectangle has the text's size at its stored corner.
    EXPECT_EQ(t4.m_rect, CRect(30, 40, 30 + m_textSize.width(), 40 + m_textSize.height()));
    EXPECT_TRUE(d.m_objects[8]->m_bEnabled); // no control, but loaded
    EXPECT_EQ(Text(d, 8).m_nAlign, 5);

    // A load sends the same two hints as File New, both without a sender.
    EXPECT_EQ(m_view.Hints(), (std::vector<int>{BATCH_HINT_DOCUMENT_LOADED, BATCH_HINT_REFRESH_PREVIEW}));
    EXPECT_EQ(m_view.Senders(), (std::vector<CView*>{nullptr, nullptr}));

    // Stored again, a true byte is 1 and the missing picture's path is empty now.
    const QByteArray expected = FullFile("frame/red.psi", m_dir.filePath("logo.png"), 1)
                                    .replace(ArchiveString(m_dir.filePath("gone.png")), ArchiveString(""));
    const QByteArray stored = Store(d);
    EXPECT_EQ(stored.size(), expected.size());
    EXPECT_EQ(stored.toHex(' ').toStdString(), expected.toHex(' ').toStdString());
}

TEST_F(CTolvaneDocFileTest, WindowsFramePathIsFoundAndKeptAsStored)
{
    // A backslash-separated path is found on load, and the definition is parsed.
    ASSERT_EQ(Load(*m_doc, FullFile("frame\\red.psi", m_dir.filePath("logo.png"))), 0);
    auto& frame = static_cast<FrameFilter&>(*m_doc->m_filters[6]);
    EXPECT_EQ(frame.title, "Red");
    EXPECT_EQ(frame.definitionPath, "frame\\red.psi");
    // The frame stores the path exactly as it was read.
    EXPECT_EQ(filterfixtures::StoreBytes(frame), ArchiveString("frame\\red.psi"));
}

TEST_F(CTolvaneDocFileTest, MissingFrameDefinitionLeavesNoFrame)
{
    // A definition that cannot be found leaves the path empty, so storing writes an empty string.
    ASSERT_EQ(Load(*m_doc, FullFile("frame/deleted.psi", "")), 0);
    auto& frame = static_cast<FrameFilter&>(*m_doc->m_filters[6]);
    EXPECT_TRUE(frame.definitionPath.empty());
    EXPECT_EQ(filterfixtures::StoreBytes(frame), ArchiveString(""));
}

TEST_F(CTolvaneDocFileTest, OpenAndSaveThroughTheTemplate)
{
    const QString path = Write("full.tqx", FullFile("frame/red.psi", m_dir.filePath("logo.png")));
    // Opening a file reuses the single document. It shows no message and leaves the document
    // unmodified.
    ASSERT_EQ(m_template.OpenDocumentFile(path), m_doc);
    EXPECT_TRUE(m_messages.isEmpty());
    EXPECT_FALSE(m_doc->IsModified());
    EXPECT_TRUE(Text(*m_doc, 4).m_bShadow);

    const QString saved = m_dir.filePath("saved.tqx");
    // Saving writes exactly the bytes Store produces for the same document.
    ASSERT_TRUE(m_doc->OnSaveDocument(saved));
    QFile file(saved);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), Store(*m_doc));
}

TEST_F(CTolvaneDocFileTest, ShortFileResetsEverySettingToItsDefault)
{
    const QByteArray full = FullFile("frame/red.psi", m_dir.filePath("logo.png"));
    // Cut in the apply byte's wake, in the filters, in a picture record and in the last text record.
    for (const int length : {1, 30, 70, static_cast<int>(full.size()) - 1}) {
        m_messages.clear();
        m_doc->m_strCurrent = "/p/a.jpg";
        const QString path = Write("short.tqx", full.left(length));
        // Every cut length fails to open with the single message "Unexpected file format.".
        EXPECT_EQ(m_template.OpenDocumentFile(path), nullptr) << length;
        EXPECT_EQ(m_messages, QStringList{"Unexpected file format."}) << length;
        EXPECT_TRUE(m_doc->m_bApplyFilters) << length;
        for (const auto& filter : m_doc->m_filters)
            EXPECT_FALSE(filter->m_bEnabled) << length << filter->m_strName;
        for (const auto& object : m_doc->m_objects)
            EXPECT_FALSE(object->m_bEnabled) << length;
        EXPECT_EQ(static_cast<ScaleFilter&>(*m_doc->m_filters[0]).m_nPercent, 100) << length;
        // Not only what File New resets: the damaged file's custom size and
        // radius are gone too, so a Save writes none of them.
        EXPECT_EQ(static_cast<ScaleFilter&>(*m_doc->m_filters[0]).m_nWidth, 0) << length;
        EXPECT_EQ(static_cast<ScaleFilter&>(*m_doc->m_filters[0]).m_nHeight, 0) << length;
        EXPECT_EQ(static_cast<MarginFilter&>(*m_doc->m_filters[7]).m_nRadius, 0) << length;
        EXPECT_EQ(Text(*m_doc, 4).m_strText, "Text") << length;
        // The current photo survives as it does in File New, and the title falls back to
        // "Untitled".
        EXPECT_EQ(m_doc->m_strCurrent, "/p/a.jpg") << length;
        EXPECT_EQ(m_doc->GetTitle(), "Untitled") << length;
    }
}

TEST_F(CTolvaneDocFileTest, ZeroLengthFileChangesNothingAndSendsNothing)
{
    // Non-default values are set first; opening an empty file must leave them as they are.
    m_doc->m_bApplyFilters = false;
    m_doc->m_filters[2]->m_bEnabled = true;
    m_doc->m_objects[6]->m_bEnabled = true;
    const QString path = Write("empty.tqx", {});
    m_view.calls.clear();
    // The open returns the document, yet reads nothing: there is no message and no value changes.
    ASSERT_EQ(m_template.OpenDocumentFile(path), m_doc);
    EXPECT_TRUE(m_messages.isEmpty());
    EXPECT_FALSE(m_doc->m_bApplyFilters);
    EXPECT_TRUE(m_doc->m_filters[2]->m_bEnabled);
    EXPECT_TRUE(m_doc->m_objects[6]->m_bEnabled);
    // The template's initial update may reach the view; no batch hint does.
    for (int hint : m_view.Hints())
        EXPECT_TRUE(hint != BATCH_HINT_DOCUMENT_LOADED && hint != BATCH_HINT_REFRESH_PREVIEW) << hint;
}

// Values no dialog can give, as a damaged or hand-edited file holds them:
// each is bounded at load, so that opening the file cannot take minutes and
// gigabytes (text of 5000 points, a blur of a million, margins of 100000).
TEST_F(CTolvaneDocFileTest, ValuesBeyondTheDialogsAreBoundedAtLoad)
{
    // A second document stores values no dialog would allow straight into bytes; loading those
    // bytes into m_doc must bound each one.
    CTolvaneDoc source;
    auto& scale = static_cast<ScaleFilter&>(*source.m_filters[0]);
    scale.m_nPercent = 100000;
    scale.m_nWidth = 20000;
    scale.m_nHeight = INT_MAX;
    auto& margin = static_cast<MarginFilter&>(*source.m_filters[7]);
    margin.m_rectMargins = CRect(100000, -5, INT_MAX, INT_MIN);
    margin.m_nRadius = 8000000;
    TextObject& text = Text(source, 4);
    text.m_nSize = 5000;
    text.m_nBlur = 1000000;
    text.m_nShadowX = INT_MIN;
    text.m_nShadowY = 1000;
    text.m_nOpacity = 70000;
    text.m_rect = CRect(INT_MIN, 0, INT_MAX, 1 << 30);
    text.m_ptAnchor = CPoint(INT_MAX, INT_MIN);
    Photo(source, 1).m_rect = CRect(0, 0, INT_MAX, 1 << 30);
    const QByteArray bytes = Store(source);

    ASSERT_EQ(Load(*m_doc, bytes), 0);
    const auto& s = static_cast<ScaleFilter&>(*m_doc->m_filters[0]);
    // For example, percent 100000 becomes 1000, and a custom width of 20000 or INT_MAX becomes
    // 16384.
    EXPECT_EQ(s.m_nPercent, 1000);
    EXPECT_EQ(s.m_nWidth, 16384);
    EXPECT_EQ(s.m_nHeight, 16384);
    const auto& m = static_cast<MarginFilter&>(*m_doc->m_filters[7]);
    // Margins of 100000 and INT_MAX become 16384, while -5 and INT_MIN become 0.
    EXPECT_EQ(m.m_rectMargins, CRect(16384, 0, 16384, 0));
    EXPECT_EQ(m.m_nRadius, 16384);
    const TextObject& t = Text(*m_doc, 4);
    // Size 5000 becomes 500 and blur 1000000 becomes 5. Shadow offsets are held to -10 and 10,
    // opacity to 255, and the anchor to plus or minus 16384.
    EXPECT_EQ(t.m_nSize, 500);
    EXPECT_EQ(t.m_nBlur, 5);
    EXPECT_EQ(t.m_nShadowX, -10);
    EXPECT_EQ(t.m_nShadowY, 10);
    EXPECT_EQ(t.m_nOpacity, 255);
    // The text rectangle is measured again from the bounded settings, so only an upper bound is
    // checked.
    EXPECT_LE(t.m_rect.Width(), 2 * IObject::kMaxCoordinate);
    EXPECT_EQ(t.m_ptAnchor, CPoint(16384, -16384));
    EXPECT_LE(Photo(*m_doc, 1).m_rect.Width(), IObject::kMaxCoordinate);
    EXPECT_LE(Photo(*m_doc, 1).m_rect.Height(), IObject::kMaxCoordinate);
}

namespace {

// Every size and level of a loaded document within what the dialogs and the
// limits allow, and no text picture larger than a text picture may be.
void ExpectBounded(CTolvaneDoc& doc)
{
    const auto& scale = static_cast<const ScaleFilter&>(*doc.FindFilter("Scale"));
    EXPECT_LE(scale.m_nPercent, ScaleFilter::kMaxPercent);
    EXPECT_TRUE(scale.m_nWidth >= 0 && scale.m_nWidth <= ScaleFilter::kMaxStoredSide) << scale.m_nWidth;
    EXPECT_TRUE(scale.m_nHeight >= 0 && scale.m_nHeight <= ScaleFilter::kMaxStoredSide) << scale.m_nHeight;
    // The Scale output for a 64x48 input must be empty or a size the image library accepts as a
    // surface.
    const QSize scaled = scale.OutputSize(QSize(64, 48));
    EXPECT_TRUE(scaled.isEmpty() || ImageLibraryLimits::SurfaceAllowed(scaled.width(), scaled.height()));
    const auto& margin = static_cast<const MarginFilter&>(*doc.FindFilter("Margin"));
    for (int v : {margin.m_rectMargins.left, margin.m_rectMargins.top, margin.m_rectMargins.right,
                  margin.m_rectMargins.bottom, margin.m_nRadius})
        EXPECT_TRUE(v >= 0 && v <= MarginFilter::kMaxMargin) << v;
    const auto& sharpen = static_cast<const SharpenFilter&>(*doc.FindFilter("Sharpen"));
    // Sharpen radius stays within 1 to 13, and brightness within -10 to 10.
    EXPECT_TRUE(sharpen.m_nRadius >= 1 && sharpen.m_nRadius <= 13) << sharpen.m_nRadius;
    const auto& brightness = static_cast<const BrightnessFilter&>(*doc.FindFilter("Brightness"));
    EXPECT_TRUE(brightness.m_nLevel >= -10 && brightness.m_nLevel <= 10) << brightness.m_nLevel;
    for (const auto& object : doc.m_objects) {
        for (int v : {object->m_rect.left, object->m_rect.top, object->m_ptAnchor.x, object->m_ptAnchor.y})
            EXPECT_LE(std::abs(v), IObject::kMaxCoordinate);
        const auto* text = dynamic_cast<const TextObject*>(object.get());
        if (!text)
            continue;
        EXPECT_TRUE(text->m_nSize >= 1 && text->m_nSize <= TextObject::kMaxSize) << text->m_nSize;
        EXPECT_TRUE(text->m_nBlur >= 0 && text->m_nBlur <= TextObject::kMaxBlur) << text->m_nBlur;
        EXPECT_LE(std::abs(text->m_nShadowX), TextObject::kMaxShadowOffset);
        EXPECT_LE(std::abs(text->m_nShadowY), TextObject::kMaxShadowOffset);
        for (int v : {text->m_nOpacity, text->m_nShadowOpacity})
            EXPECT_TRUE(v >= 0 && v <= 255) << v;
        // Neither the drawn text picture nor the shadow picture may have more than kMaxPixels
        // pixels.
        for (const Magick::Image* picture : {&text->m_imgText, &text->m_imgShadow})
            EXPECT_LE(std::int64_t(picture->columns()) * picture->rows(), TextObject::kMaxPixels);
    }
}

} // namespace

// The damaged files of the reliability cases open (or fail) with every value
// bounded; a hidden text overlay is not drawn at all, and drawing every
// overlay afterwards still makes no picture beyond the limits. How long each
// takes is measured by bench/DamagedFileBench, not here.
TEST_F(CTolvaneDocFileTest, DamagedFilesOpenBounded)
{
    // The stored fresh document is the base the damaged cases patch; its size must match the size
    // the helper expects.
    const QByteArray fresh = Store(*m_doc);
    ASSERT_EQ(fresh.size(), support::tqx::kFileSize);
    // Cases whose patched field is known also check the value it is bounded to, and each of these
    // must open.
    const std::map<std::string, std::function<void()>> expected = {
        {"font size 5000", [&] { EXPECT_EQ(Text(*m_doc, 4).m_nSize, 500); }},
        {"font size 50000", [&] { EXPECT_EQ(Text(*m_doc, 4).m_nSize, 500); }},
        {"shadow blur 1000000", [&] { EXPECT_EQ(Text(*m_doc, 4).m_nBlur, 5); }},
        {"shown text of 50000 points, shadow blurred 1000000",
         [&] {
             const TextObject& t = Text(*m_doc, 4);
             EXPECT_TRUE(t.m_bEnabled && t.m_bShadow);
             EXPECT_EQ(t.m_nSize, 500);
             EXPECT_EQ(t.m_nBlur, 5);
             EXPECT_GT(t.m_imgText.columns(), 0u) << "a shown overlay is drawn";
         }},
        {"margins 100000",
         [&] {
             const auto& m = static_cast<MarginFilter&>(*m_doc->FindFilter("Margin"));
             EXPECT_EQ(m.m_rectMargins, CRect(16384, 16384, 16384, 16384));
             EXPECT_EQ(m.m_nRadius, 16384);
         }},
        {"custom size 20000 x 20000",
         [&] {
             const auto& s = static_cast<ScaleFilter&>(*m_doc->FindFilter("Scale"));
             EXPECT_EQ(QSize(s.m_nWidth, s.m_nHeight), QSize(16384, 16384));
         }},
        {"percent 100000",
         [&] { EXPECT_EQ(static_cast<ScaleFilter&>(*m_doc->FindFilter("Scale")).m_nPercent, 1000); }},
    };
    int patched = 0;
    for (const support::DamagedFile& f : support::DamagedBatchFiles(fresh)) {
        SCOPED_TRACE(f.name);
        // Each case starts from a new document, so values from the previous case cannot carry
        // over.
        ASSERT_NE(m_template.OpenDocumentFile(QString()), nullptr);
        const QString path = Write("damaged.tqx", f.bytes);
        const bool opened = m_template.OpenDocumentFile(path) != nullptr;
        ExpectBounded(*m_doc);
        for (const auto& object : m_doc->m_objects) {
            // A hidden text overlay has no drawn text or shadow picture after the load.
            if (const auto* text = dynamic_cast<const TextObject*>(object.get()); text && !text->m_bEnabled) {
                EXPECT_EQ(text->m_imgText.columns() + text->m_imgShadow.columns(), 0u)
                    << "drawn while hidden";
            }
        }
        if (const auto it = expected.find(f.name); it != expected.end()) {
            ++patched;
            EXPECT_TRUE(opened);
            it->second();
        }
        // Shown and drawn, as the preview would: still within the limits.
        QImage screen(64, 64, QImage::Format_ARGB32_Premultiplied);
        QPainter painter(&screen);
        for (const auto& object : m_doc->m_objects) {
            object->m_bEnabled = true;
            object->Draw(&painter);
        }
        painter.end();
        ExpectBounded(*m_doc);
    }
    // Every named case must appear among the damaged files; otherwise its checks would never run.
    EXPECT_EQ(patched, int(expected.size()));
}
