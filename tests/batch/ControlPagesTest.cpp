/*
 * Drives the batch control pages (home, filter and object) against a real document and checks what
 * each user action leaves behind: the filters, the overlays, the modified flag, the view hints and
 * the status-bar text. Each fixture switches into a temporary directory that holds a frame folder,
 * so the home page's background thumbnail loader finds two readable definitions. SetUp waits for
 * FramesLoaded before any test runs. Tests set widget state and then call the page slots
 * themselves. Some install hooks that hold the loader or decoder threads at a chosen moment, then
 * check that a stop or a failed decode rolls state back.
 */
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QApplication>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

#include "batch/BatchHint.h"
#include "batch/BatchStatus.h"
#include "batch/CMarginDlg.h"
#include "batch/CTolvaneDoc.h"
#include "batch/CTolvaneView.h"
#include "batch/ColorButton.h"
#include "batch/FilterPage.h"
#include "batch/HomePage.h"
#include "batch/ObjectPage.h"
#include "batch/filters/BrightnessFilter.h"
#include "batch/filters/Filter.h"
#include "batch/filters/FrameFilter.h"
#include "batch/filters/MarginFilter.h"
#include "batch/filters/ScaleFilter.h"
#include "batch/overlays/PhotoCopyLoader.h"
#include "batch/overlays/PhotoObject.h"
#include "batch/overlays/TextObject.h"
#include "batch/support/BatchUiFixtures.h"
#include "batch/support/FilterFixtures.h"
#include "framework/AfxMessageBox.h"
#include "framework/CView.h"
#include "framework/FileDialog.h"
#include "framework/ImageLibraryStop.h"
#include "support/RecordingView.h"
#include "support/ScopedHook.h"
#include "support/Wait.h"
#include "support/Files.h"
#include "support/HostileFiles.h"
#include "support/ScopedHook.h"
#include "support/Pixels.h"
#include "support/Wait.h"

using namespace batchui;

namespace {

// Builds frame picture bytes as the "BIF1" tag followed by the picture encoded as PNG; WriteFrames
// stores these as the .bif file beside each definition.
QByteArray Bif(const Magick::Image& picture)
{
    return QByteArray("BIF1") + support::Encode(picture, "PNG");
}

// The frame folder of the current directory: two readable definitions
// around an unreadable one, in name order.
void WriteFrames(const QTemporaryDir& dir)
{
    QDir(dir.path()).mkdir("frame");
    // The 40x100 red picture is what the Alpha thumbnail is later expected to show red at its
    // corner.
    support::WriteIn(dir, "frame/a.bif", Bif(support::SolidPicture(40, 100, "red")));
    support::WriteIn(dir, "frame/a.psi",
                     "title=Alpha\nframe_file=a.png\nframe_type=opaque\nframe_corner=10\nframe_blank=4\n");
    // b.psi is made a directory, so the loader has to skip a matching name that is not a file; the
    // list ends with three entries, not four.
    QDir(dir.filePath("frame/b.psi")).mkpath("."); // a folder: not a definition
    support::WriteIn(dir, "frame/c.bif", Bif(support::SolidPicture(80, 80, "blue")));
    support::WriteIn(dir, "frame/c.psi",
                     "title=Gamma\nframe_file=c.png\nframe_type=opaque\nframe_corner=10\nframe_blank=4\n");
    // other.psi lies outside frame/, so the combo never lists it; the refresh cases parse it
    // directly to put in force a definition the list cannot select.
    support::WriteIn(dir, "other.psi", "title=Other\nframe_file=frame/c.png\n"); // not in the list
}

// Runs each test with the temporary directory as the current directory, since frame definitions
// are resolved relative to it, and restores the previous one in TearDown.
class PagesTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        previous = QDir::currentPath();
        ASSERT_TRUE(QDir::setCurrent(dir.path()));
        WriteFrames(dir);
        // A fresh document is marked unmodified, so any later IsModified() comes from the test's
        // own page action.
        doc.OnNewDocument();
        doc.SetModifiedFlag(false);
        // Attaching the recording view lets Hints() list exactly the update hints the document
        // sends.
        log.SetDocument(&doc);
    }
    void TearDown() override { QDir::setCurrent(previous); }

    // Looks up a filter by name and casts it to its concrete type; a type mismatch throws
    // std::bad_cast and fails the test.
    template <typename F> F& FilterOf(const char* name) { return dynamic_cast<F&>(*doc.FindFilter(name)); }

    QTemporaryDir dir;
    QString previous;
    // The test reads status-bar messages from frame.status; an empty last entry means an earlier
    // fault was cleared.
    FakeFrame frame;
    CTolvaneDoc doc;
    support::RecordingView log;
};

// Adds a created HomePage, waits up to 20 s for its loader to finish, then clears the recorded
// calls so each test sees only its own hints.
class HomePageTest : public PagesTest
{
protected:
    void SetUp() override
    {
        PagesTest::SetUp();
        // The spy is made before Create, so a FramesLoaded emitted during Create is not missed.
        QSignalSpy loaded(&page, &HomePage::FramesLoaded);
        ASSERT_TRUE(page.Create(nullptr));
        ASSERT_TRUE(loaded.wait(20000));
        log.calls.clear();
    }
    HomePage page;
};

} // namespace

TEST_F(HomePageTest, FrameListEntriesImagesAndPathsAgree)
{
    ASSERT_TRUE(page.IsReady());
    QComboBox* list = page.FrameCombo();
    ASSERT_EQ(list->count(), 3);
    EXPECT_EQ(list->itemText(0), "No Frame");
    EXPECT_EQ(list->itemText(1), "Alpha");
    EXPECT_EQ(list->itemText(2), "Gamma");
    // FramePaths runs parallel to the combo entries: the sentinel "None" first, then the
    // definitions in name order, with the b.psi folder skipped.
    EXPECT_EQ(page.FramePaths(), (std::vector<QString>{"None", "frame/a.psi", "frame/c.psi"}));
    // Image k is frame k: red around a gray middle, blue around it, plain gray.
    const QImage none = list->itemIcon(0).pixmap(36, 39).toImage();
    const QImage alpha = list->itemIcon(1).pixmap(36, 39).toImage();
    const QImage gamma = list->itemIcon(2).pixmap(36, 39).toImage();
    // The No Frame icon must be exactly light gray (211, 211, 211); the frame icons are judged
    // only by the dominant channel of their colour at pixel (1, 1).
    EXPECT_EQ(QColor(none.pixel(1, 1)), QColor(211, 211, 211));
    EXPECT_GT(qRed(alpha.pixel(1, 1)), 200);
    EXPECT_GT(qBlue(gamma.pixel(1, 1)), 200);
    EXPECT_NE(page.cursor().shape(), Qt::WaitCursor); // the wait cursor has ended
}

TEST_F(HomePageTest, FrameChoiceAppliesTheDefinitionAndNamesIt)
{
    page.WidthEdit()->setText("321"); // typed, not yet applied: kept
    page.FrameCombo()->setCurrentIndex(2);
    // Index 2 is Gamma, backed by frame/c.psi; the name edit shows only the file name, c.psi.
    page.OnSelChangeFrame();
    auto& frameFilter = FilterOf<FrameFilter>("Frame");
    EXPECT_TRUE(frameFilter.m_bEnabled);
    EXPECT_EQ(frameFilter.title, "Gamma");
    EXPECT_EQ(page.FrameNameEdit()->text(), "c.psi");
    EXPECT_EQ(page.WidthEdit()->text(), "321");
    EXPECT_TRUE(doc.IsModified());
    // Exactly one refresh-preview hint and nothing else follows a frame choice.
    EXPECT_EQ(log.Hints(), std::vector<int>{BATCH_HINT_REFRESH_PREVIEW});

    // "No Frame" keeps the definition; the filter is off.
    page.FrameCombo()->setCurrentIndex(0);
    page.OnSelChangeFrame();
    EXPECT_FALSE(frameFilter.m_bEnabled);
    EXPECT_EQ(frameFilter.title, "Gamma");
    EXPECT_TRUE(page.FrameNameEdit()->text().isEmpty());

    // A definition that no longer reads: the old one stays in force and is named.
    page.FrameCombo()->setCurrentIndex(1);
    page.OnSelChangeFrame();
    // c.psi is deleted after the list was built, so Gamma is still offered but cannot be parsed;
    // Alpha, chosen just before, stays in force.
    QFile::remove(dir.filePath("frame/c.psi"));
    page.FrameCombo()->setCurrentIndex(2);
    page.OnSelChangeFrame();
    EXPECT_EQ(frameFilter.title, "Alpha");
    EXPECT_EQ(page.FrameNameEdit()->text(), "a.psi");
    // The message names the path relative to the current directory, as it appears in FramePaths.
    EXPECT_EQ(frame.status.last(), "Cannot read frame/c.psi.");
    // A later choice that reads clears the fault.
    page.FrameCombo()->setCurrentIndex(1);
    page.OnSelChangeFrame();
    // An empty status entry is how the page clears the earlier error.
    EXPECT_EQ(frame.status.last(), "");
}

namespace {

// One row of document state, paired with what the home page must show after Refresh.
struct RefreshCase
{
    const char* name;
    bool scaleOn;
    // 0 together with scaleOn stands for a custom size given by explicit width and height.
    int percent;
    int resizeEntry; // -1: none
    bool frameOn;
    const char* framePath; // "" none, else a definition to read
    // Expected frame combo index; -1 when the definition in force is not in the list.
    int frameEntry;
    const char* frameName;
};

// Lets gtest print a case by its name in failure output.
void PrintTo(const RefreshCase& c, std::ostream* os)
{
    *os << c.name;
}

class HomeRefreshTest : public HomePageTest, public ::testing::WithParamInterface<RefreshCase>
{
};

} // namespace

TEST_P(HomeRefreshTest, ShowsWhatIsInForce)
{
    const RefreshCase& c = GetParam();
    auto& scale = FilterOf<ScaleFilter>("Scale");
    scale.m_bEnabled = c.scaleOn;
    scale.m_nPercent = c.percent;
    // Width and height are set in every case, and the edits must show them whichever entry is
    // chosen; only the custom entry enables them.
    scale.m_nWidth = 640;
    scale.m_nHeight = 480;
    auto& frameFilter = FilterOf<FrameFilter>("Frame");
    // An empty framePath skips parsing and leaves the definition the fresh document has.
    if (*c.framePath) {
        ASSERT_TRUE(frameFilter.ParseFrameDefinition(c.framePath));
    }
    frameFilter.m_bEnabled = c.frameOn;

    // Refresh only copies the document into the controls, so the closing checks require no
    // modified flag and no hint.
    page.Refresh();
    EXPECT_EQ(page.ResizeCombo()->currentIndex(), c.resizeEntry);
    EXPECT_EQ(page.WidthEdit()->text(), "640");
    EXPECT_EQ(page.HeightEdit()->text(), "480");
    EXPECT_EQ(page.WidthEdit()->isEnabled(), c.resizeEntry == HomePage::kCustomEntry);
    EXPECT_EQ(page.FrameCombo()->currentIndex(), c.frameEntry);
    EXPECT_EQ(page.FrameNameEdit()->text(), QString::fromLatin1(c.frameName));
    EXPECT_FALSE(doc.IsModified());
    EXPECT_TRUE(log.Hints().empty());
}

// Worked cases: percent 0 is expected at entry 7, 25 at entry 1 and 200 at entry 6, while 37
// matches no entry and gives index -1. With scaling off, entry 0 shows whatever the percent. A
// disabled frame shows entry 0 and no name even with a.psi parsed. The enabled but unlisted
// other.psi gives -1 yet is still named.
INSTANTIATE_TEST_SUITE_P(
    Cases, HomeRefreshTest,
    ::testing::Values(RefreshCase{"custom", true, 0, 7, false, "", 0, ""},
                      RefreshCase{"quarter", true, 25, 1, true, "frame/c.psi", 2, "c.psi"},
                      RefreshCase{"unlisted_percent", true, 37, -1, false, "frame/a.psi", 0, ""},
                      RefreshCase{"scale_off", false, 50, 0, true, "", 0, ""},
                      RefreshCase{"unlisted_frame", true, 200, 6, true, "other.psi", -1, "other.psi"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(HomePageTest, CustomSizeAppliesOncePerPauseAndOnlyInRange)
{
    auto& scale = FilterOf<ScaleFilter>("Scale");
    page.ResizeCombo()->setCurrentIndex(HomePage::kCustomEntry);
    // Choosing the custom entry marks the document and enables the edits, but leaves scaling off
    // until a valid size is applied.
    page.OnSelChangeResize();
    EXPECT_TRUE(page.WidthEdit()->isEnabled());
    EXPECT_FALSE(scale.m_bEnabled); // nothing until a size is typed
    EXPECT_TRUE(doc.IsModified());

    log.calls.clear();
    QTest::keyClicks(page.WidthEdit(), "1"); // typed by the user: restarts the timer
    QTest::keyClicks(page.WidthEdit(), "23");
    // The test does not wait for the timer; calling OnTimer stands in for its expiry.
    EXPECT_TRUE(page.SizeTimer().isActive());
    page.HeightEdit()->setText("0");
    page.OnTimer(); // the pause: height 0 is no size
    EXPECT_FALSE(scale.m_bEnabled);
    EXPECT_TRUE(log.Hints().empty());
    ASSERT_FALSE(frame.status.isEmpty());
    // Both sides must lie from 1 to 16384.
    EXPECT_EQ(frame.status.last(), "The custom size needs a width and a height from 1 to 16384.");

    page.HeightEdit()->setText("45");
    page.OnTimer();
    EXPECT_EQ(frame.status.last(), "") << "the size in force clears the fault";
    EXPECT_TRUE(scale.m_bEnabled);
    // A custom size is stored as percent 0 with explicit sides: width 123 (the typed "1" then
    // "23") and height 45.
    EXPECT_EQ(scale.m_nPercent, 0);
    EXPECT_EQ(scale.m_nWidth, 123);
    EXPECT_EQ(scale.m_nHeight, 45);
    EXPECT_EQ(log.Hints(), std::vector<int>{BATCH_HINT_REFRESH_PREVIEW});

    // Letters: the framework's message, and the size in force stays.
    QStringList messages;
    // The hook records each message box text and answers OK, so no modal box blocks the test.
    ScopedMessageBoxHook hook([&](const QString& text, UINT) {
        messages << text;
        return IDOK;
    });
    page.WidthEdit()->setText("12a");
    page.OnTimer();
    EXPECT_EQ(messages, QStringList{"Enter an integer."});
    EXPECT_EQ(scale.m_nWidth, 123);

    // Another entry turns the edits off and keeps the custom size in the filter.
    page.ResizeCombo()->setCurrentIndex(0);
    // Entry 0 turns scaling off but leaves the last custom size stored in the filter.
    page.OnSelChangeResize();
    EXPECT_FALSE(page.WidthEdit()->isEnabled());
    EXPECT_FALSE(scale.m_bEnabled);
    EXPECT_EQ(scale.m_nWidth, 123);
}

// Every size the page takes, from the list or typed, is one a settings file
// keeps as it is; a typed side beyond it is refused and changes nothing.
TEST_F(HomePageTest, EverySizeThePageTakesSurvivesTheFile)
{
    auto& scale = FilterOf<ScaleFilter>("Scale");
    // Stores the live filter, loads the bytes into a fresh ScaleFilter, and requires load status 0
    // with the same percent and size.
    auto survives = [&] {
        ScaleFilter loaded("Scale");
        EXPECT_EQ(filterfixtures::LoadBytes(loaded, filterfixtures::StoreBytes(scale)), 0);
        EXPECT_EQ(loaded.m_nPercent, scale.m_nPercent);
        EXPECT_EQ(QSize(loaded.m_nWidth, loaded.m_nHeight), QSize(scale.m_nWidth, scale.m_nHeight));
    };
    // Entries from 1 up to the custom entry are the listed sizes; entry 0 is skipped because it
    // turns scaling off.
    for (int entry = 1; entry < HomePage::kCustomEntry; ++entry) {
        SCOPED_TRACE(page.ResizeCombo()->itemText(entry).toStdString());
        page.ResizeCombo()->setCurrentIndex(entry);
        page.OnSelChangeResize();
        ASSERT_TRUE(scale.m_bEnabled);
        survives();
    }
    page.ResizeCombo()->setCurrentIndex(HomePage::kCustomEntry);
    page.OnSelChangeResize();
    struct Case
    {
        const char* width;
        const char* height;
        bool taken;
    };
    // Boundaries: 1 and 16384 are taken; a width of 16385, a height of 20000 and -1 are refused.
    const Case cases[] = {{"1", "1", true},
                          {"16384", "16384", true},
                          {"16385", "100", false},
                          {"100", "20000", false},
                          {"-1", "100", false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.width << " x " << c.height);
        // Captured on each pass, so after 16384x16384 is taken, each of the three refusals is
        // compared against 16384x16384.
        const QSize before(scale.m_nWidth, scale.m_nHeight);
        frame.status.clear();
        page.WidthEdit()->setText(c.width);
        page.HeightEdit()->setText(c.height);
        page.OnTimer();
        const QSize typed(QString(c.width).toInt(), QString(c.height).toInt());
        EXPECT_EQ(QSize(scale.m_nWidth, scale.m_nHeight), c.taken ? typed : before);
        // Taken: no fault left in the status bar; refused: the reason.
        EXPECT_EQ(frame.status.isEmpty() || frame.status.last().isEmpty(), c.taken);
        // Also runs after a refusal, so the size left in force must still round-trip.
        survives();
    }
}

TEST_F(HomePageTest, MarginDialogKeepsFourDifferentMargins)
{
    auto& margin = FilterOf<MarginFilter>("Margin");
    // Four distinct sides: the dialog must open with m_bSameMargins false and hand back the
    // rectangle unchanged.
    margin.m_rectMargins = CRect(1, 2, 3, 4);
    margin.m_nRadius = 5;
    // Checking the box enables the filter, shows the Modify button and labels the current margins
    // and radius.
    page.MarginCheck()->click();
    EXPECT_TRUE(margin.m_bEnabled);
    EXPECT_TRUE(page.ModifyButton()->isVisibleTo(&page));
    EXPECT_EQ(page.MarginLabel()->text(), "Margin: L 1, T 2, R 3, B 4");
    EXPECT_EQ(page.RoundLabel()->text(), "Round: 5");

    // OK right away in the dialog, after a colour change.
    QTimer::singleShot(0, [] {
        auto* dlg = qobject_cast<CMarginDlg*>(QApplication::activeModalWidget());
        ASSERT_NE(dlg, nullptr);
        EXPECT_FALSE(dlg->m_bSameMargins);
        dlg->m_btnColor->SetColor(QColor(10, 20, 30));
        dlg->accept();
    });
    // Returns once the queued code has accepted the dialog.
    page.OnModifyMargin();
    EXPECT_EQ(margin.m_rectMargins, CRect(1, 2, 3, 4));
    // ScaleQuantumToChar brings the library's quantum back to the 0–255 range, so the 10 and 30
    // set on the button can be compared.
    EXPECT_EQ(ScaleQuantumToChar(margin.m_color.redQuantum()), 10);
    EXPECT_EQ(ScaleQuantumToChar(margin.m_color.blueQuantum()), 30);

    // Unchecking turns the filter off and hides Modify, but keeps the rectangle.
    page.MarginCheck()->click();
    EXPECT_FALSE(margin.m_bEnabled);
    EXPECT_FALSE(page.ModifyButton()->isVisibleTo(&page));
    EXPECT_EQ(margin.m_rectMargins, CRect(1, 2, 3, 4));
}

TEST(HomePageLoader, NoDefinitionsNoEntries)
{
    QTemporaryDir dir;
    const QString previous = QDir::currentPath();
    ASSERT_TRUE(QDir::setCurrent(dir.path()));
    // In an empty directory the loader returns no records at all, not even the "None" entry it
    // otherwise puts first.
    EXPECT_TRUE(HomePage::LoadFrameThumbnails().empty());
    QDir::setCurrent(previous);
}

// A page that goes while its loader builds a preview: the stop reaches the
// library work of the loader's thread, and the list is never finished.
TEST_F(PagesTest, HomePageGoingStopsThePreviewInProgress)
{
    // Both flags are written on the loader's thread and read here, so they are atomic.
    std::atomic<bool> entered{false}, sawStop{false};
    auto page = std::make_unique<HomePage>();
    // The hook runs on the loader's thread while a preview is built. It polls ImageLibraryStop for
    // up to 30 s and records whether the stop arrived.
    support::ScopedHook hook(&HomePage::SetFrameHookForTesting, [&](const QString&) {
        entered = true;
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        while (!ImageLibraryStop::Requested() && std::chrono::steady_clock::now() < deadline)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        if (ImageLibraryStop::Requested())
            sawStop = true;
    });
    QSignalSpy loaded(page.get(), &HomePage::FramesLoaded);
    ASSERT_TRUE(page->Create(nullptr));
    // Waits until the loader is parked inside the hook before the page goes.
    ASSERT_TRUE(support::WaitFor([&] { return entered.load(); }));
    page.reset();
    // Checked right after reset, so destroying the page must have raised the stop and let the hook
    // see it before reset returned.
    EXPECT_TRUE(sawStop);
    EXPECT_EQ(loaded.count(), 0);
}

// Under a raised stop the preview in progress is dropped, not listed gray.
TEST_F(PagesTest, StoppedLoaderKeepsNoHalfBuiltPreview)
{
    std::atomic<bool> stop{false};
    const ImageLibraryStop::Scope scope(stop);
    const std::vector<FrameListRecord> records =
        HomePage::LoadFrameThumbnails({}, [&](const QString& path) { stop = path.endsWith("c.psi"); });
    ASSERT_EQ(records.size(), 2u);
    EXPECT_EQ(records[0].path, "None");
    EXPECT_EQ(records[1].path, "frame/a.psi");
}

// Every level the filter page offers is one a settings file keeps as it is.
TEST_F(PagesTest, FilterPageLevelsSurviveTheFile)
{
    FilterPage page;
    ASSERT_TRUE(page.Create(nullptr));
    // Pairs a filter name with its combo and the slot that applies the combo's entry.
    struct Row
    {
        const char* filter;
        QComboBox* combo;
        void (FilterPage::*changed)();
    };
    const Row rows[] = {{"AutoContrast", page.AutoContrastCombo(), &FilterPage::OnSelChangeAutoContrast},
                        {"Sharpen", page.SharpenCombo(), &FilterPage::OnSelChangeSharpen},
                        {"Brightness", page.BrightnessCombo(), &FilterPage::OnSelChangeBrightness}};
    for (const Row& row : rows) {
        for (int entry = 0; entry < row.combo->count(); ++entry) {
            SCOPED_TRACE(testing::Message() << row.filter << " entry " << entry);
            row.combo->setCurrentIndex(entry);
            (page.*row.changed)();
            Filter& filter = *doc.FindFilter(row.filter);
            const QByteArray stored = filterfixtures::StoreBytes(filter);
            // A fresh instance by name must store back the very same bytes, which is stricter than
            // comparing fields.
            std::unique_ptr<Filter> loaded = CreateFilter(row.filter);
            ASSERT_EQ(filterfixtures::LoadBytes(*loaded, stored), 0);
            EXPECT_EQ(filterfixtures::StoreBytes(*loaded), stored);
        }
    }
}

TEST_F(PagesTest, FilterPageSwitchesAndExcludes)
{
    FilterPage page;
    ASSERT_TRUE(page.Create(nullptr));
    EXPECT_EQ(page.AutoContrastCombo()->count(), 2);
    EXPECT_EQ(page.SharpenCombo()->count(), 14);
    ASSERT_EQ(page.BrightnessCombo()->count(), 21);
    // Brightness entry index is level + 10: -10 at 0, a blank entry for level 0 at 10, +10 at 20,
    // and level 4 at entry 14.
    EXPECT_EQ(page.BrightnessCombo()->itemText(0), "-10");
    EXPECT_EQ(page.BrightnessCombo()->itemText(10), "");
    EXPECT_EQ(page.BrightnessCombo()->itemText(20), "+10");
    EXPECT_TRUE(page.ApplyCheck()->isChecked());

    auto& bright = FilterOf<BrightnessFilter>("Brightness");
    page.BrightnessCombo()->setCurrentIndex(0);
    page.OnSelChangeBrightness();
    EXPECT_TRUE(bright.m_bEnabled);
    EXPECT_EQ(bright.m_nLevel, -10);
    EXPECT_TRUE(doc.IsModified());

    page.SepiaCheck()->click();
    // Sepia and Grayscale exclude each other: checking Grayscale unchecks Sepia and turns its
    // filter off.
    page.GrayscaleCheck()->click();
    EXPECT_FALSE(page.SepiaCheck()->isChecked());
    EXPECT_FALSE(doc.FindFilter("Sepia")->m_bEnabled);
    EXPECT_TRUE(doc.FindFilter("Grayscale")->m_bEnabled);

    // Off and on again: exactly what the controls show comes back.
    page.ApplyCheck()->click();
    // With Apply off, each filter is disabled and the combos are greyed; turning it on again
    // enables exactly what the controls show.
    EXPECT_FALSE(doc.m_bApplyFilters);
    EXPECT_FALSE(bright.m_bEnabled);
    EXPECT_FALSE(page.BrightnessCombo()->isEnabled());
    page.ApplyCheck()->click();
    EXPECT_TRUE(bright.m_bEnabled);
    EXPECT_TRUE(doc.FindFilter("Grayscale")->m_bEnabled);
    EXPECT_FALSE(doc.FindFilter("Sepia")->m_bEnabled);

    // A refresh shows the document and marks nothing.
    doc.SetModifiedFlag(false);
    log.calls.clear();
    bright.m_nLevel = 4;
    doc.m_bApplyFilters = false;
    page.Refresh();
    EXPECT_EQ(page.BrightnessCombo()->currentIndex(), 14);
    EXPECT_FALSE(page.ApplyCheck()->isChecked());
    EXPECT_FALSE(bright.m_bEnabled); // the switch still rules the filters
    EXPECT_FALSE(doc.IsModified());
    EXPECT_TRUE(log.Hints().empty());
}

TEST_F(PagesTest, ObjectPageRowsFollowTheirOverlays)
{
    ObjectPage page;
    ASSERT_TRUE(page.Create(nullptr));
    // Rows number one above the object index: row 2 is m_objects[1] and row 6 is m_objects[5].
    auto& photo = dynamic_cast<PhotoObject&>(*doc.m_objects[1]);
    auto& text = dynamic_cast<TextObject&>(*doc.m_objects[5]);
    // While its overlay is off, a row's reset button is disabled but already carries its tooltip
    // and icon.
    EXPECT_FALSE(page.ResetButton(2)->isEnabled());
    EXPECT_EQ(page.ResetButton(2)->toolTip(), "Reset Anchor");
    EXPECT_FALSE(page.ResetButton(2)->icon().isNull());

    page.RowCheck(2)->click();
    EXPECT_TRUE(photo.m_bEnabled);
    EXPECT_TRUE(page.BrowseButton(2)->isEnabled());
    EXPECT_TRUE(page.RowEdit(2)->text().isEmpty());
    // Enabling a row sends only the object-shown hint; no picture is named yet.
    EXPECT_EQ(log.Hints(), std::vector<int>{BATCH_HINT_OBJECT_SHOWN});
    EXPECT_TRUE(doc.IsModified());

    // A picture chosen: read once, the row shows its name.
    doc.SetModifiedFlag(false);
    const QString path = WritePhoto(dir.path(), "logo.png", 40, 30);
    // The hook returns the path straight away, without showing a dialog.
    ScopedFileDialogHook pick([&](const FileDialogRequest&) { return FileDialogResult{path, 0}; });
    page.BrowseButton(2)->click();
    EXPECT_EQ(photo.m_strPath, path.toStdString());
    // The overlay rectangle takes the picture's 40-pixel width.
    EXPECT_EQ(photo.m_rect.Width(), 40);
    EXPECT_EQ(page.RowEdit(2)->text(), "logo.png");
    EXPECT_TRUE(doc.IsModified());

    // One that cannot be read: the row keeps naming the overlay's picture.
    doc.SetModifiedFlag(false);
    // LoadPhoto bypasses the dialog; a missing file leaves the overlay, the row and the flag as
    // they were.
    page.LoadPhoto(2, dir.filePath("missing.png"));
    EXPECT_EQ(page.RowEdit(2)->text(), "logo.png");
    EXPECT_EQ(frame.status.last(), QStringLiteral("Cannot read %1.").arg(dir.filePath("missing.png")));
    EXPECT_FALSE(doc.IsModified());

    // Reset Anchor marks the document only when it moved something.
    page.OnResetAnchor(2);
    // The anchor is already at the origin, so nothing moves and nothing is marked.
    EXPECT_FALSE(doc.IsModified());
    photo.m_ptAnchor = CPoint(7, 8);
    // The rectangle is moved with the anchor, so the reset has a real move to undo.
    photo.m_rect.OffsetRect(7, 8);
    page.OnResetAnchor(2);
    EXPECT_EQ(photo.m_ptAnchor, CPoint(0, 0));
    EXPECT_TRUE(doc.IsModified());

    // Text rows: breaks as blanks; hidden from the preview, the text stays.
    text.m_strText = "two\r\nlines";
    page.RowCheck(6)->click();
    EXPECT_EQ(page.RowEdit(6)->text(), "two lines");
    // Hiding unchecks the row and disables reset, but keeps the text shown.
    page.OnObjectHidden(&text);
    EXPECT_FALSE(page.RowCheck(6)->isChecked());
    EXPECT_FALSE(page.ResetButton(6)->isEnabled());
    EXPECT_EQ(page.RowEdit(6)->text(), "two lines");
    page.OnObjectHidden(doc.m_objects[8].get()); // no row: nothing
    page.RowCheck(6)->click();
    // On and then off again: a row that is off shows no text.
    page.RowCheck(6)->click();
    EXPECT_TRUE(page.RowEdit(6)->text().isEmpty());

    // Refresh: rows from the document, no flag, no hint.
    doc.SetModifiedFlag(false);
    log.calls.clear();
    text.m_bEnabled = false;
    photo.m_bEnabled = true;
    // Photo on and text off are copied into the rows: the photo's name is shown, and the text row
    // is disabled and empty.
    page.Refresh();
    EXPECT_TRUE(page.RowCheck(2)->isChecked());
    EXPECT_EQ(page.RowEdit(2)->text(), "logo.png");
    EXPECT_FALSE(page.RowEdit(6)->isEnabled());
    EXPECT_TRUE(page.RowEdit(6)->text().isEmpty());
    EXPECT_FALSE(doc.IsModified());
    EXPECT_TRUE(log.Hints().empty());
}

// A chosen picture whose data does not decode: the overlay, its row and the
// document's flag go back to before the choice, and "Cannot read" stays in
// the status bar past a preview build that was in progress.
TEST_F(PagesTest, ObjectPagePictureThatDoesNotDecodeIsTakenBack)
{
    CTolvaneView view;
    view.SetDocument(&doc);
    // A busy delay of 86,400,000 ms (one day) never elapses during the test.
    view.SetBusyDelay(24 * 3600 * 1000);
    view.resize(600, 400);
    view.show();
    // The 1600x1200 current picture gives the view a heavier preview build, used later as the
    // build in progress.
    doc.m_strCurrent = WritePhoto(dir.path(), "current.png", 1600, 1200);
    view.OnUpdate(nullptr, BATCH_HINT_REFRESH_PREVIEW, {});
    ASSERT_TRUE(WaitForPreview(view));
    ObjectPage page;
    ASSERT_TRUE(page.Create(nullptr));
    auto& photo = dynamic_cast<PhotoObject&>(*doc.m_objects[0]);
    page.RowCheck(1)->click();
    const QString logo = WritePhoto(dir.path(), "logo.png", 40, 30);
    page.LoadPhoto(1, logo);
    // Waits for the background decode of the logo copy, so the rollback baseline is settled.
    ASSERT_TRUE(support::WaitFor([&] { return !photo.IsDecodingCopy(); }));
    ASSERT_TRUE(WaitForPreview(view));
    doc.SetModifiedFlag(false);
    frame.status.clear();

    const QByteArray png = support::Encode(support::SolidPicture(300, 200, "red"), "PNG");
    const QString bad = dir.filePath("bad.png");
    // The file is cut 12 bytes past the start of the IDAT marker, so its header and size still
    // read but its image data does not decode.
    ASSERT_TRUE(support::WriteFile(bad, png.left(png.indexOf("IDAT") + 12)));
    // The bad picture's decode waits until a slower preview build has begun.
    std::mutex mutex;
    std::condition_variable changed;
    bool go = false;
    // Blocks only the bad file's decode, and only until go is set.
    const support::ScopedHook hook(&PhotoCopyLoader::Decoder::SetHookForTesting, [&](const QString& path) {
        if (path != bad)
            return;
        std::unique_lock<std::mutex> lock(mutex);
        // A guard against a hang of a faulty build, not a clock the test uses.
        changed.wait_for(lock, std::chrono::seconds(20), [&] { return go; });
    });
    // The picture is taken at once from its header; the decode failure surfaces later, on the
    // decoder thread.
    page.LoadPhoto(1, bad);
    EXPECT_EQ(photo.m_strPath, bad.toStdString()); // its header reads
    EXPECT_TRUE(doc.IsModified());
    EXPECT_EQ(page.RowEdit(1)->text(), "bad.png");
    ASSERT_TRUE(WaitForPreview(view));
    doc.FindFilter("Sharpen")->m_bEnabled = true;
    view.OnUpdate(nullptr, BATCH_HINT_REFRESH_PREVIEW, {});
    // Enabling Sharpen starts a new build, which is asserted to be in progress before the decode
    // is released.
    ASSERT_TRUE(view.IsBuilding());
    {
        const std::lock_guard<std::mutex> lock(mutex);
        // Go is set under the mutex, so the waiting predicate cannot miss it.
        go = true;
    }
    changed.notify_all();

    // The rollback is seen through the overlay's path returning to the logo.
    ASSERT_TRUE(support::WaitFor([&] { return photo.m_strPath == logo.toStdString(); }));
    ASSERT_TRUE(WaitForPreview(view));
    EXPECT_EQ(photo.m_rect.Width(), 40);
    EXPECT_EQ(photo.m_rect.Height(), 30);
    EXPECT_EQ(page.RowEdit(1)->text(), "logo.png");
    EXPECT_FALSE(doc.IsModified());
    ASSERT_FALSE(frame.status.isEmpty());
    EXPECT_EQ(frame.status.last(), QStringLiteral("Cannot read %1.").arg(bad));
    // The decoders must be idle before the test ends, because the hook refers to the mutex, the
    // condition variable and the flag, which are locals here.
    EXPECT_TRUE(support::WaitFor([&] { return photo.CopyDecodersIdle(); }));
}

// An overlay picture chosen from each hostile file: taken when it decodes
// (with only a warning too); otherwise "Cannot read" and the overlay and its
// row keep the picture they had. No hang on the FIFO, the limits holding.
TEST_F(PagesTest, ObjectPageHostilePicturesSayCannotRead)
{
    ObjectPage page;
    ASSERT_TRUE(page.Create(nullptr));
    auto& photo = dynamic_cast<PhotoObject&>(*doc.m_objects[0]);
    page.RowCheck(1)->click();
    const QString logo = WritePhoto(dir.path(), "logo.png", 40, 30);
    // Each file starts from the same state: the logo loaded, the flag cleared and the status
    // empty.
    for (const support::HostileFile& f : support::MakeHostileFiles(dir.filePath("hostile"))) {
        SCOPED_TRACE(f.name);
        page.LoadPhoto(1, logo);
        ASSERT_EQ(photo.m_strPath, logo.toStdString());
        doc.SetModifiedFlag(false);
        frame.status.clear();
        page.LoadPhoto(1, f.path);
        if (f.decodes) {
            EXPECT_EQ(photo.m_strPath, f.path.toStdString());
            // Files expected to decode are 64 pixels wide.
            EXPECT_EQ(photo.m_rect.Width(), 64);
            EXPECT_EQ(page.RowEdit(1)->text(), QFileInfo(f.path).fileName());
            EXPECT_TRUE(doc.IsModified());
            // A file taken, even with a warning, leaves no status message at all.
            EXPECT_TRUE(frame.status.isEmpty());
        } else {
            EXPECT_EQ(photo.m_strPath, logo.toStdString());
            EXPECT_EQ(photo.m_rect.Width(), 40);
            EXPECT_EQ(page.RowEdit(1)->text(), "logo.png");
            EXPECT_FALSE(doc.IsModified());
            // A refused file leaves exactly one message, naming its path.
            EXPECT_EQ(frame.status, QStringList{QStringLiteral("Cannot read %1.").arg(f.path)});
        }
    }
}
