/*
 * Tests the batch conversion path from the save-format and progress dialogs through the
 * ControlView commands to ConversionThread, both driven from the form and on its own.
 * ConversionTest runs each test with one worker and with eight through SetWorkerCountForTesting.
 * Its TestControlView answers the format and folder dialogs from fields and records which of them
 * ran, and a message-box hook captures every message. File hooks set with SetFileHookForTesting
 * run on the worker threads with the file's list index, so a test can hold a file, order the files
 * or sample thread state. Tests wait until the run reports it has ended and process events before
 * asserting on the dialog and the messages. TearDown stops any run and clears the static hooks and
 * the worker count, so each test starts from the defaults.
 */
#include <atomic>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <latch>
#include <mutex>
#include <thread>
#include <vector>

#include <sched.h>
#include <sys/resource.h>

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QTemporaryDir>
#include <QTest>

#include <Magick++.h>

#include <gtest/gtest.h>

#include "batch/CDlgSaveFormat.h"
#include "batch/CProgressDlg.h"
#include "batch/CTolvaneDoc.h"
#include "batch/ConversionJob.h"
#include "batch/ConversionThread.h"
#include "batch/ControlView.h"
#include "batch/UpDownButton.h"
#include "batch/filters/ScaleFilter.h"
#include "batch/overlays/PhotoObject.h"
#include "batch/overlays/TextObject.h"
#include "batch/support/ConversionFixtures.h"
#include "batch/support/FilterFixtures.h"
#include "common/PictureWriter.h"
#include "common/StringHelpers.h"
#include "framework/AfxMessageBox.h"
#include "framework/CWinAppEx.h"
#include "framework/ImageLibraryLimits.h"
#include "framework/ImageLibraryStop.h"
#include "support/Files.h"
#include "support/Screenshots.h"
#include "support/Pixels.h"
#include "support/Wait.h"

using namespace conversionfixtures;
using namespace support;

namespace {

// A whole conversion may take minutes in a sanitizer build on a loaded machine.
constexpr int kConversionWaitMs = 300000;

} // namespace

// ---- Save-format dialog ----

TEST(CDlgSaveFormatTest, OpensOnJpgAndQuality99WithTheWritableFormatsSorted)
{
    CDlgSaveFormat dlg;
    dlg.show();
    // The candidate extensions in sorted order; the dialog must offer exactly those the library
    // has a writer for, in this same order.
    const char* sorted[] = {"bmp", "dcx", "dib", "dpx", "exr", "frx", "gif",  "j2c", "j2k",   "jp2",
                            "jpg", "jpt", "mng", "pcd", "pcx", "pdf", "pict", "png", "png24", "png32",
                            "psd", "sun", "svg", "tga", "tif", "ttf", "txt",  "wbm", "wbmp",  "webp"};
    // The 30 formats in their sorted order, less those this library cannot
    // write (asked of the library itself here, not through the dialog's
    // remembered answers).
    QStringList expected;
    for (const char* ext : sorted) {
        if (!WriterForExtension(ext).empty())
            expected << ext;
    }
    QStringList offered;
    for (int i = 0; i < dlg.m_cbFormat->count(); ++i)
        offered << dlg.m_cbFormat->itemText(i).left(5).trimmed();
    EXPECT_EQ(offered, expected);
    // Unlike the filtered list above, these two checks pin down which formats this build's library
    // writes: a library that gained or lost one of these writers fails here.
    for (const char* gone : {"ttf", "svg", "psd", "exr", "jp2", "j2k", "frx", "wbm"})
        EXPECT_FALSE(offered.contains(gone)) << gone;
    for (const char* kept : {"bmp", "gif", "jpg", "png", "png24", "png32", "pict", "tif", "webp"})
        EXPECT_TRUE(offered.contains(kept)) << kept;
    const int dpx = offered.indexOf("dpx");
    ASSERT_GE(dpx, 0);
    // The exact item text, including the two-space padding after "dpx" and the trailing space
    // after the description.
    EXPECT_EQ(dlg.m_cbFormat->itemText(dpx), "dpx  | SMPTE Digital Moving Picture Exchange 2.0 ");
    // Selected by its extension, wherever the writable formats put it.
    EXPECT_EQ(dlg.m_cbFormat->currentIndex(), offered.indexOf("jpg"));
    EXPECT_EQ(dlg.SelectedExtension(), "jpg");
    EXPECT_EQ(dlg.m_editQuality->text(), "99");
    EXPECT_TRUE(dlg.m_editQuality->isEnabled());
    EXPECT_TRUE(dlg.m_spinQuality->isEnabled());
    // The spin range limits only the arrows; a typed value is not clamped (see the 500 case in the
    // OK test).
    EXPECT_EQ(dlg.m_spinQuality->GetLower(), 1);
    EXPECT_EQ(dlg.m_spinQuality->GetUpper(), 100);
    EXPECT_EQ(dlg.windowTitle(), "Save");
    support::SaveScreenshot(dlg, "save-format");
}

TEST(CDlgSaveFormatTest, QualityControlsOnlyForJpgAndPng)
{
    CDlgSaveFormat dlg;
    dlg.show();
    struct Case
    {
        const char* ext;
        bool enabled;
    };
    const Case cases[] = {{"png24", false}, {"png", true},   {"png32", false}, {"bmp", false},
                          {"jpg", true},    {"pict", false}, {"tif", false}};
    for (const Case& c : cases) {
        // The extension is padded to five characters and followed by the bar, so "png" becomes
        // "png  |" and cannot match "png24" or "png32".
        const int index =
            dlg.m_cbFormat->findText(QString(c.ext).leftJustified(5, ' ') + "|", Qt::MatchStartsWith);
        ASSERT_GE(index, 0) << c.ext;
        dlg.m_cbFormat->setCurrentIndex(index);
        // setCurrentIndex alone does not emit activated; emitting it stands in for the user's
        // choice, which is what re-runs the quality enabling.
        emit dlg.m_cbFormat->activated(index);
        EXPECT_EQ(dlg.m_editQuality->isEnabled(), c.enabled) << c.ext;
        EXPECT_EQ(dlg.m_spinQuality->isEnabled(), c.enabled) << c.ext;
    }
    // The keyboard on the closed list is a user's choice too: mng follows jpg
    // (no JPEG-2000 writer here).
    const int jpg = dlg.m_cbFormat->findText("jpg  |", Qt::MatchStartsWith);
    dlg.m_cbFormat->setCurrentIndex(jpg);
    emit dlg.m_cbFormat->activated(jpg);
    dlg.m_cbFormat->setFocus();
    QTest::keyClick(dlg.m_cbFormat, Qt::Key_Down);
    EXPECT_EQ(dlg.SelectedExtension(), "mng");
    // The key path also re-runs the quality enabling: after jpg it was enabled, and for mng it is
    // off again.
    EXPECT_FALSE(dlg.m_editQuality->isEnabled());
}

TEST(CDlgSaveFormatTest, OkTakesTheTrimmedExtensionAndTheTypedQuality)
{
    QStringList messages;
    // The hook stands in for the modal message box, keeps the text and answers IDOK, so accept()
    // returns without a modal loop.
    ScopedMessageBoxHook hook([&](const QString& text, UINT) {
        messages << text;
        return IDOK;
    });
    struct Case
    {
        const char* ext;
        const char* quality;
        bool accepted;
        int expectedQuality;
        const char* message;
    };
    const Case cases[] = {
        {"pict", "99", true, 99, nullptr},
        {"png24", "40", true, 40, nullptr}, // disabled, still read
        {"jpg", "500", true, 500, nullptr}, // outside 1..100, taken as typed
        {"jpg", "abc", false, 0, "Enter an integer."},
    };
    for (const Case& c : cases) {
        messages.clear();
        CDlgSaveFormat dlg;
        dlg.show();
        const int index =
            dlg.m_cbFormat->findText(QString(c.ext).leftJustified(5, ' ') + "|", Qt::MatchStartsWith);
        dlg.m_cbFormat->setCurrentIndex(index);
        emit dlg.m_cbFormat->activated(index);
        dlg.m_editQuality->setText(c.quality);
        // accept() reads the quality field as an integer; when that fails it shows a message and
        // leaves the dialog open, which is why visibility tells acceptance from refusal below.
        dlg.accept();
        EXPECT_EQ(dlg.isVisible(), !c.accepted) << c.ext << c.quality;
        if (c.accepted) {
            EXPECT_EQ(dlg.result(), QDialog::Accepted);
            // The stored extension carries no padding, for example "pict" rather than "pict ".
            EXPECT_EQ(dlg.m_strExt, c.ext);
            EXPECT_EQ(dlg.m_nQuality, c.expectedQuality);
            EXPECT_TRUE(messages.isEmpty());
        } else {
            // Exactly one message is shown for the refused case.
            EXPECT_EQ(messages, QStringList{c.message}) << c.ext << c.quality;
        }
    }
}

// ---- Progress dialog ----

TEST(CProgressDlgTest, ShowsOnRestartCountsAndClosesOnlyOnDone)
{
    CProgressDlg dlg;
    // Neither a close button nor a system menu is offered, so the user cannot dismiss the dialog
    // from its frame.
    EXPECT_FALSE(dlg.windowFlags() & Qt::WindowCloseButtonHint);
    EXPECT_FALSE(dlg.windowFlags() & Qt::WindowSystemMenuHint);
    // Create builds the window without showing it; only the first update with 1 as its first
    // argument shows it.
    ASSERT_TRUE(dlg.Create());
    EXPECT_TRUE(dlg.IsWindow());
    EXPECT_FALSE(dlg.isVisible());
    // The status and count labels are found by their object names.
    auto* status = dlg.findChild<QLabel*>("21063");
    auto* count = dlg.findChild<QLabel*>("21064");
    ASSERT_TRUE(status && count);
    EXPECT_TRUE(status->text().isEmpty());

    dlg.m_nTotal = 70000;
    dlg.m_nDone = 0;
    // With 1 as the first argument the update shows the dialog and sets the bar's range from
    // m_nTotal: 70000 here, with the value 0.
    dlg.OnProgressUpdate(1, 0);
    EXPECT_TRUE(dlg.isVisible());
    EXPECT_EQ(dlg.m_progress->maximum(), 70000);
    EXPECT_EQ(dlg.m_progress->value(), 0);
    // The count reads as done/total, taken from m_nDone and m_nTotal.
    EXPECT_EQ(count->text(), "0/70000");

    dlg.m_strStatus = "Converting /photos/IMG_0001.JPG";
    dlg.m_nDone = 12;
    // With 0 the update only copies the status, count and bar value from the members; the dialog
    // stays shown.
    dlg.OnProgressUpdate(0, 0);
    EXPECT_EQ(status->text(), "Converting /photos/IMG_0001.JPG");
    EXPECT_EQ(count->text(), "12/70000");
    EXPECT_EQ(dlg.m_progress->value(), 12);
    support::SaveScreenshot(dlg, "progress");

    // Neither Escape, Enter nor the window manager's close ends it.
    dlg.activateWindow();
    QTest::keyClick(&dlg, Qt::Key_Escape);
    QTest::keyClick(&dlg, Qt::Key_Return);
    dlg.close();
    // The dialog is still visible after all three attempts to close it.
    EXPECT_TRUE(dlg.isVisible());

    dlg.m_nDone = 70000;
    dlg.OnProgressUpdate(0, 0);
    EXPECT_EQ(count->text(), "70000/70000");
    // Done hides the dialog and destroys its window, so IsWindow turns false.
    dlg.OnProgressDone(0, 0);
    EXPECT_FALSE(dlg.isVisible());
    EXPECT_FALSE(dlg.IsWindow());
    EXPECT_EQ(dlg.m_strCount, "70000/70000"); // the member keeps its last values
}

// ---- The commands and the worker ----

namespace {

// Each override records its name in calls and returns the answer held in the matching field, so a
// test chooses the format, the folder or a cancel without a modal dialog.
class TestControlView : public ControlView
{
public:
    // The format dialog's answer; an empty optional stands for a cancelled dialog.
    std::optional<SaveFormat> format = SaveFormat{"png", 90};
    // The older folder browser's answer; an empty string is what its cancel gives, and that
    // empties the output folder.
    QString browsed;
    // The folder picker's answer; an empty optional stands for a cancelled picker, which leaves
    // the output folder unchanged.
    std::optional<QString> picked;
    QStringList calls;

protected:
    std::optional<SaveFormat> RunSaveFormatDialog() override
    {
        calls << "format";
        return format;
    }
    QString RunBrowseForFolder() override
    {
        calls << "browse";
        return browsed;
    }
    std::optional<QString> RunFolderPicker() override
    {
        calls << "picker";
        return picked;
    }
};

// Every test of a run passes with one worker and with eight.
class ConversionTest : public ::testing::TestWithParam<int>
{
protected:
    void SetUp() override
    {
        ConversionThread::SetWorkerCountForTesting(GetParam());
        ASSERT_TRUE(m_in.isValid());
        ASSERT_TRUE(m_out.isValid());
        // Major version 10 makes the view use the folder picker; version 5 makes it use the older
        // browser (see the folder-choice test).
        m_app.m_osVersion.dwMajorVersion = 10;
        // A new document brings the default filters and overlay objects, which the tests reach by
        // index or by name.
        m_doc.OnNewDocument();
        m_view.SetDocument(&m_doc);
        // The picker answers with the output temporary folder, so each run writes where the test
        // can list the results.
        m_view.picked = m_out.path();
    }
    void TearDown() override
    {
        // A run still going is stopped before the document is detached, so no run outlives the
        // fixture.
        m_view.StopConversion();
        m_view.SetDocument(nullptr);
        // The file hook and the worker count are static, so they are reset here, 0 restoring the
        // default count; without this they would reach the next test.
        ConversionThread::SetFileHookForTesting(nullptr);
        ConversionThread::SetWorkerCountForTesting(0);
    }

    // Writes a solid picture of the given size (40 x 30 by default) into the input folder and
    // returns its path.
    QString Picture(const QString& name, int w = 40, int h = 30)
    {
        const QString path = m_in.filePath(name);
        WritePicture(SolidPicture(w, h, "#4080c0"), path);
        return path;
    }
    bool WaitUntilDone()
    {
        // Polls until the view no longer reports a run, for up to kConversionWaitMs; false on
        // timeout lets the caller's ASSERT end the test.
        return support::WaitFor([this] { return !m_view.IsConverting(); }, kConversionWaitMs);
    }

    // Its m_osVersion is what the view reads to choose the folder dialog.
    CWinAppEx m_app;
    QTemporaryDir m_in;
    QTemporaryDir m_out;
    CTolvaneDoc m_doc;
    TestControlView m_view;
    QStringList m_messages;
    bool m_progressVisibleAtMessage = false;
    ScopedMessageBoxHook m_hook{[this](const QString& text, UINT) {
        m_messages << text;
        // The hook also records whether the progress dialog was still shown at the moment of the
        // message, so tests can check that the summary comes only after the dialog has closed.
        m_progressVisibleAtMessage = m_view.m_dlgProgress.isVisible();
        return IDOK;
    }};
};

} // namespace

TEST_P(ConversionTest, ConvertAllWritesEveryFileAndReportsTheFailuresOnceAfterClosing)
{
    // A file with a picture's extension but text content, so it fails with "not a picture".
    QFile notes(m_in.filePath("notes.jpg"));
    ASSERT_TRUE(notes.open(QIODevice::WriteOnly));
    notes.write("text");
    notes.close();
    m_doc.m_batchList = QStringList{Picture("a.jpg"), notes.fileName(), Picture("b.tif")};
    // A text overlay, drawn on the worker thread from the run's own copy.
    auto& text = static_cast<TextObject&>(*m_doc.m_objects[4]);
    text.m_bEnabled = true;
    // A colour with only its low byte set; the red count below relies on the text being drawn in
    // red.
    text.m_color = 0x0000FF;
    text.m_ptAnchor = CPoint(0, 0);
    m_view.OnConvertAll();
    text.m_strText.clear(); // after the start: does not reach the run
    // The view stores the extension from the format answer "png" with a leading dot, along with
    // its quality.
    EXPECT_EQ(m_doc.m_strExt, ".png");
    EXPECT_EQ(m_doc.m_nQuality, 90);
    EXPECT_EQ(m_view.m_strOutputFolder, m_out.path());
    EXPECT_FALSE(m_view.m_bCurrentOnly);
    ASSERT_TRUE(WaitUntilDone());
    // Processing events lets this thread take the run's last records, close the dialog and show
    // the summary.
    QCoreApplication::processEvents();

    // Only the two pictures produce outputs, named from their base names with the chosen
    // extension.
    EXPECT_EQ(FolderEntries(m_out.path()), (QStringList{"a.png", "b.png"}));
    int red = 0;
    const Magick::Image a = ReadBack(m_out.filePath("a.png"));
    for (int y = 0; y < 30; ++y)
        for (int x = 0; x < 40; ++x)
            red += PixelAt(a, x, y).r > 200 && PixelAt(a, x, y).b < 100;
    // More than ten red pixels show the overlay text was drawn, even though its string was cleared
    // after the start: the run works on the copy taken when it started.
    EXPECT_GT(red, 10);
    // One message: the count line, a blank line, then path and reason for each failure.
    EXPECT_EQ(m_messages,
              QStringList{"1 of 3 files could not be converted.\n\n" + notes.fileName() + ": not a picture"});
    EXPECT_FALSE(m_progressVisibleAtMessage);
    EXPECT_FALSE(m_view.m_dlgProgress.isVisible());
    EXPECT_EQ(m_view.m_dlgProgress.m_strCount, "3/3");
    // The status keeps the last list entry's name once the run is done.
    EXPECT_EQ(m_view.m_dlgProgress.m_strStatus, "Converting " + m_doc.m_batchList.last());
    EXPECT_EQ(m_view.m_dlgProgress.m_progress->value(), 3);
}

TEST_P(ConversionTest, OverlayPictureGoneAtTheStartFailsEveryFileWithItsReason)
{
    const QString overlay = Picture("stamp.png", 10, 10);
    auto& photo = static_cast<PhotoObject&>(*m_doc.m_objects[0]);
    // Loading succeeds because the overlay file still exists at this point.
    ASSERT_TRUE(photo.LoadImage(WideToAnsi(overlay)));
    photo.m_bEnabled = true;
    m_doc.m_batchList = QStringList{Picture("a.jpg"), Picture("b.jpg"), Picture("c.tif")};
    ASSERT_TRUE(QFile::remove(overlay)); // after choosing, before Convert All
    m_view.OnConvertAll();
    ASSERT_TRUE(WaitUntilDone());
    QCoreApplication::processEvents();

    // Nothing is written without the overlay, so the output folder stays empty.
    EXPECT_TRUE(FolderEntries(m_out.path()).isEmpty());
    QString expected = "3 of 3 files could not be converted.\n";
    for (const QString& path : m_doc.m_batchList)
        expected += "\n" + path + ": the overlay picture " + overlay + " cannot be read";
    EXPECT_EQ(m_messages, QStringList{expected});
    EXPECT_EQ(m_view.m_dlgProgress.m_strCount, "3/3");
}

TEST_P(ConversionTest, EmptyRunsShowTheDialogCloseItAndReportNothing)
{
    // Convert All with an empty list.
    m_view.OnConvertAll();
    ASSERT_TRUE(WaitUntilDone());
    // Even an empty list opens and closes the progress dialog, which ends at 0/0.
    EXPECT_EQ(m_view.m_dlgProgress.m_strCount, "0/0");
    EXPECT_FALSE(m_view.m_dlgProgress.isVisible());

    // Convert Photo with no current photo: counted, not a failure.
    m_view.OnConvertPhoto();
    EXPECT_TRUE(m_view.m_bCurrentOnly);
    ASSERT_TRUE(WaitUntilDone());
    QCoreApplication::processEvents();
    // The status is "Converting " followed by an empty current path.
    EXPECT_EQ(m_view.m_dlgProgress.m_strStatus, "Converting ");
    // The missing current photo still counts as one file done: 1/1, no failure, no output.
    EXPECT_EQ(m_view.m_dlgProgress.m_strCount, "1/1");
    EXPECT_FALSE(m_view.m_dlgProgress.isVisible());
    EXPECT_TRUE(m_messages.isEmpty());
    EXPECT_TRUE(FolderEntries(m_out.path()).isEmpty());
}

TEST_P(ConversionTest, ConvertPhotoConvertsTheCurrentPhotoAlone)
{
    m_doc.m_strCurrent = Picture("current.bmp");
    m_doc.m_batchList = QStringList{Picture("other.png")};
    m_view.format = ControlView::SaveFormat{"jpg", 80};
    m_view.OnConvertPhoto();
    ASSERT_TRUE(WaitUntilDone());
    QCoreApplication::processEvents();
    // Only the current photo is converted, the batch list being ignored; current.bmp becomes
    // current.jpg from the "jpg" answer.
    EXPECT_EQ(FolderEntries(m_out.path()), QStringList{"current.jpg"});
    EXPECT_EQ(m_view.m_dlgProgress.m_strStatus, "Converting " + m_doc.m_strCurrent);
    EXPECT_TRUE(m_messages.isEmpty());
}

TEST_P(ConversionTest, FolderChoiceByMajorVersionAndCancels)
{
    m_doc.m_batchList = QStringList{Picture("a.jpg")};
    m_view.m_strOutputFolder = "/previous";

    // Cancelled format: nothing changes, nothing runs.
    m_view.format.reset();
    m_view.OnConvertAll();
    EXPECT_EQ(m_view.calls, QStringList{"format"});
    // A cancelled format dialog leaves the document's extension as the new document had it, and no
    // folder dialog runs.
    EXPECT_TRUE(m_doc.m_strExt.isEmpty());
    EXPECT_FALSE(m_view.IsConverting());

    // A cancelled picker keeps the folder, but the format is already set.
    m_view.calls.clear();
    m_view.format = ControlView::SaveFormat{"tif", 50};
    m_view.picked.reset();
    m_view.OnConvertAll();
    // The format dialog runs before the folder dialog.
    EXPECT_EQ(m_view.calls, (QStringList{"format", "picker"}));
    EXPECT_EQ(m_view.m_strOutputFolder, "/previous");
    // The extension and quality are stored as soon as the format is answered, so a later folder
    // cancel leaves them changed.
    EXPECT_EQ(m_doc.m_strExt, ".tif");
    EXPECT_EQ(m_doc.m_nQuality, 50);
    EXPECT_FALSE(m_view.IsConverting());

    // Major version 5: the older browser, whose cancel empties the folder.
    m_app.m_osVersion.dwMajorVersion = 5;
    m_view.calls.clear();
    m_view.OnConvertAll();
    EXPECT_EQ(m_view.calls, (QStringList{"format", "browse"}));
    // The browser's empty answer replaces the previous folder, and no run starts without a folder.
    EXPECT_TRUE(m_view.m_strOutputFolder.isEmpty());
    EXPECT_FALSE(m_view.IsConverting());

    m_view.calls.clear();
    m_view.browsed = m_out.path();
    m_view.OnConvertAll();
    // The browser's path is taken as the output folder, and the run writes a.tif there with the
    // format kept from before.
    EXPECT_EQ(m_view.m_strOutputFolder, m_out.path());
    ASSERT_TRUE(WaitUntilDone());
    EXPECT_EQ(FolderEntries(m_out.path()), QStringList{"a.tif"});
}

TEST_P(ConversionTest, SecondStartIsRefusedAndEditsDoNotReachTheRun)
{
    auto& scale = static_cast<ScaleFilter&>(*m_doc.FindFilter("Scale"));
    scale.m_bEnabled = true;
    // At 50 percent the 40-column source becomes 20 columns, the width checked at the end.
    scale.m_nPercent = 50;
    m_doc.m_batchList = QStringList{Picture("a.png", 40, 30), Picture("b.png", 40, 30)};
    m_view.OnConvertAll();
    // The worker waits for this thread's first hand-over, so it is still running.
    ASSERT_TRUE(m_view.IsConverting());
    // These edits come after the start; the run keeps its copy of the filters, the list and the
    // extension.
    scale.m_nPercent = 200;
    m_doc.m_batchList.clear();
    m_doc.m_strExt = ".bmp";
    m_view.calls.clear();
    m_view.OnConvertPhoto();
    // The second command is refused with a message before its format or folder dialog could run.
    EXPECT_EQ(m_messages, QStringList{"A conversion is already running."});
    EXPECT_TRUE(m_view.calls.isEmpty()); // refused before any dialog
    ASSERT_TRUE(WaitUntilDone());
    EXPECT_EQ(FolderEntries(m_out.path()), (QStringList{"a.png", "b.png"}));
    // Twenty columns prove the 50 percent of the start was used, not the later 200 (which would
    // give 80), and both outputs are PNG even though the extension was changed to bmp.
    EXPECT_EQ(ReadBack(m_out.filePath("a.png")).columns(), 20u);
}

// The first file finishes last; the dialog still counts in list order and
// names the first file not yet finished.
TEST_P(ConversionTest, ProgressFollowsTheListWhateverFinishesFirst)
{
    m_doc.m_batchList = QStringList{Picture("a.png"), Picture("b.png"), Picture("c.png")};
    const QString out = m_out.path();
    const bool parallel = GetParam() > 1;
    // With several workers, file 0 waits until b.png and c.png exist (at most 10 seconds), so it
    // finishes last; with one worker that wait would only run out its bound, so it returns at
    // once.
    ConversionThread::SetFileHookForTesting([&](int index) {
        if (index != 0 || !parallel)
            return;
        QElapsedTimer timer;
        timer.start();
        while (!(QFileInfo::exists(out + "/b.png") && QFileInfo::exists(out + "/c.png")) &&
               timer.elapsed() < 10000)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
    });
    QStringList shown;
    // Records every refresh of the dialog as "status | count" in the order they arrive.
    QObject::connect(&m_view.m_dlgProgress, &CProgressDlg::Updated,
                     [&](const QString& status, const QString& count) { shown << status + " | " + count; });
    m_view.OnConvertAll();
    ASSERT_TRUE(WaitUntilDone());
    const QStringList& list = m_doc.m_batchList;
    // One blank-status refresh at 0/3, then for each file in list order its name and then its
    // count step; the count passes file 0 only once that file is done, although b and c finished
    // before it.
    EXPECT_EQ(shown,
              (QStringList{" | 0/3", "Converting " + list[0] + " | 0/3", "Converting " + list[0] + " | 1/3",
                           "Converting " + list[1] + " | 1/3", "Converting " + list[1] + " | 2/3",
                           "Converting " + list[2] + " | 2/3", "Converting " + list[2] + " | 3/3"}));
    EXPECT_EQ(FolderEntries(out), (QStringList{"a.png", "b.png", "c.png"}));
}

// Two entries with one output name: the later entry's file is the one left,
// also when the earlier one finishes last; a later entry that fails leaves
// the earlier one's.
TEST_P(ConversionTest, LaterEntryOfOneOutputNameWins)
{
    // A second folder, so that two sources share the name a.png and one output path.
    QTemporaryDir other;
    ASSERT_TRUE(other.isValid());
    // The earlier entry is 300 columns wide and the later one 10, so the survivor's width shows
    // whose output was kept.
    const QString big = Picture("a.png", 300, 300);
    const QString small = other.filePath("a.png");
    WritePicture(SolidPicture(10, 10, "#c08040"), small);
    const QString garbage = other.filePath("b.png");
    QFile text(garbage);
    ASSERT_TRUE(text.open(QIODevice::WriteOnly));
    text.write("not a picture");
    text.close();
    const QString earlierB = Picture("b.png", 30, 20);
    const QString out = m_out.path();
    const bool parallel = GetParam() > 1;
    // The earlier entry waits until the later one has written (two workers).
    ConversionThread::SetWorkerCountForTesting(parallel ? 2 : 1);
    // Entry 0 waits until entry 1 has written a.png, then writes its own afterwards; the 10-column
    // result below shows the run still leaves the later entry's output.
    ConversionThread::SetFileHookForTesting([&](int index) {
        if (index != 0 || !parallel)
            return;
        QElapsedTimer timer;
        timer.start();
        while (!QFileInfo::exists(out + "/a.png") && timer.elapsed() < 10000)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
    });
    m_doc.m_batchList = QStringList{big, small};
    m_view.OnConvertAll();
    ASSERT_TRUE(WaitUntilDone());
    EXPECT_EQ(ReadBack(m_out.filePath("a.png")).columns(), 10u);

    ConversionThread::SetFileHookForTesting(nullptr);
    // The later entry fails to decode, so the earlier entry's 30-column b.png must remain.
    m_doc.m_batchList = QStringList{earlierB, garbage};
    m_view.OnConvertAll();
    ASSERT_TRUE(WaitUntilDone());
    EXPECT_EQ(ReadBack(m_out.filePath("b.png")).columns(), 30u);
    EXPECT_EQ(FolderEntries(out), (QStringList{"a.png", "b.png"}));
}

// The form goes (the main window closes) while the first file is in
// progress: that file is abandoned through the image library, nothing of it
// is written, and the destruction does not wait for it to finish.
TEST_P(ConversionTest, ClosingAbandonsTheFileInProgress)
{
    // The view lives on the heap so it can be destroyed in the middle of the run.
    auto view = std::make_unique<TestControlView>();
    view->SetDocument(&m_doc);
    view->picked = m_out.path();
    m_doc.m_batchList = QStringList{Picture("a.png", 600, 400)};
    // Counted down once the worker is inside its file, so the destruction happens while that file
    // is in progress.
    std::latch reached(1);
    // The hook holds the worker until the image library's stop is requested, so the file can only
    // end early if destroying the view raises that stop.
    ConversionThread::SetFileHookForTesting([&](int) {
        reached.count_down();
        // Held until the stop is raised (or a long safety bound).
        QElapsedTimer timer;
        timer.start();
        while (!ImageLibraryStop::Requested() && timer.elapsed() < 10000)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
    });
    view->OnConvertAll();
    ASSERT_TRUE(support::WaitFor([&] { return reached.try_wait(); }, kConversionWaitMs));
    view->SetDocument(nullptr);
    view.reset();
    EXPECT_TRUE(FolderEntries(m_out.path()).isEmpty()); // no file, no temporary file
    // Several rounds of events give any late record or message from the abandoned run the chance
    // to arrive.
    for (int i = 0; i < 5; ++i)
        QCoreApplication::processEvents();
    EXPECT_TRUE(m_messages.isEmpty());
}

// Files are converted below the priority of the user-interface thread, so
// that a loaded machine does not keep it from its events behind them.
TEST_P(ConversionTest, FilesAreConvertedBelowTheInterfacePriority)
{
    m_doc.m_batchList = QStringList{Picture("a.png"), Picture("b.png"), Picture("c.png")};
    // getpriority can legitimately return -1, so errno is cleared before the call and checked
    // after it.
    errno = 0;
    // On Linux this reads the calling thread's nice value, which lets the hook below compare the
    // worker threads with this one.
    const int own = getpriority(PRIO_PROCESS, 0);
    ASSERT_EQ(errno, 0);
    std::mutex mutex;
    std::vector<int> niceness;
    // The hook runs on each worker thread for each file, so the samples are taken under the mutex.
    ConversionThread::SetFileHookForTesting([&](int) {
        const std::lock_guard<std::mutex> lock(mutex);
        niceness.push_back(getpriority(PRIO_PROCESS, 0));
    });
    m_view.OnConvertAll();
    ASSERT_TRUE(WaitUntilDone());
    EXPECT_EQ(getpriority(PRIO_PROCESS, 0), own); // the interface thread keeps its own
    const std::lock_guard<std::mutex> lock(mutex);
    ASSERT_EQ(niceness.size(), 3u);
    for (const int nice : niceness)
        EXPECT_GT(nice, own);
}

INSTANTIATE_TEST_SUITE_P(Workers, ConversionTest, ::testing::Values(1, 8),
                         [](const ::testing::TestParamInfo<int>& info) {
                             // Names the two instances OneWorker and EightWorkers in the test
                             // output.
                             return info.param == 1 ? std::string("OneWorker") : std::string("EightWorkers");
                         });

TEST(WorkerCountTest, CoresMemoryAndFilesBoundIt)
{
    constexpr long long MiB = 1LL << 20;
    struct Case
    {
        const char* name;
        int files;
        int cores;
        long long available;
        long long perFile;
        int expected;
    };
    // The expected count is the smallest of files, cores and available memory divided by per-file
    // memory, rounded down and at least 1: 1000 MiB / 300 MiB gives 3, 100 MiB gives 0 and thus 1,
    // 0 files gives 1, and an available amount of 0 lets memory set no bound.
    const Case cases[] = {
        {"one per core", 32, 8, 16000 * MiB, 300 * MiB, 8},
        {"memory for three", 32, 8, 1000 * MiB, 300 * MiB, 3},
        {"memory for none", 32, 8, 100 * MiB, 300 * MiB, 1},
        {"fewer files than cores", 3, 8, 16000 * MiB, 300 * MiB, 3},
        {"one core", 32, 1, 16000 * MiB, 300 * MiB, 1},
        {"memory unknown", 32, 8, 0, 300 * MiB, 8},
        {"no files", 0, 8, 16000 * MiB, 300 * MiB, 1},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ConversionThread::WorkerCount(c.files, c.cores, c.available, c.perFile), c.expected)
            << c.name;
}

TEST(FailureSummaryTest, ListsTheFirstTwentyAndCountsTheRest)
{
    // No failures give an empty summary, whatever the total.
    EXPECT_TRUE(ControlView::FailureSummary(5, {}).isEmpty());
    EXPECT_EQ(ControlView::FailureSummary(1, {"/p/photo.jpg: not a picture"}),
              "1 of 1 file could not be converted.\n\n/p/photo.jpg: not a picture");
    EXPECT_TRUE(ControlView::FailureSummary(2, {"/p/x.psd: this format cannot be written here"})
                    .startsWith("1 of 2 files could not be converted.\n"));
    QStringList failed;
    for (int i = 0; i < 25; ++i)
        failed << QString("/p/%1.jpg").arg(i);
    const QString text = ControlView::FailureSummary(30, failed);
    // Twenty-five failures out of 30: the header, a blank line, then the paths one per line.
    EXPECT_TRUE(text.startsWith("25 of 30 files could not be converted.\n\n/p/0.jpg\n/p/1.jpg\n"));
    // Only the first 20 paths are listed, then a line giving the count left out (25 - 20 = 5).
    EXPECT_TRUE(text.contains("/p/19.jpg\n... and 5 more."));
    EXPECT_FALSE(text.contains("/p/20.jpg"));
    // With exactly 20 failures there is no "more" line: two newlines after the header plus 19
    // between the 20 paths make 21.
    EXPECT_EQ(ControlView::FailureSummary(20, failed.mid(0, 20)).count('\n'), 21);
}

// ---- The conversion thread on its own ----

namespace {

// A run of ConversionThread with its dialog, outside the form.
class ConversionThreadTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_in.isValid());
        ASSERT_TRUE(m_out.isValid());
        // The dialog gets its window before a run is started with it.
        m_dialog.Create();
    }
    void TearDown() override
    {
        // Stop and then Join, so no thread of this fixture's run survives into the next test.
        m_thread.Stop();
        m_thread.Join();
        ConversionThread::SetFileHookForTesting(nullptr);
        ConversionThread::SetWorkerCountForTesting(0);
    }
    // A default job writing JPEG at quality 90 to the output folder, with files named p0.png,
    // p1.png and so on, each a solid 400 x 300 picture by default.
    std::unique_ptr<ConversionJob> Job(int files, int w = 400, int h = 300)
    {
        auto job = DefaultJob();
        job->m_strExt = ".jpg";
        job->m_nQuality = 90;
        job->m_strOutputFolder = m_out.path();
        for (int i = 0; i < files; ++i) {
            const QString path = m_in.filePath(QString("p%1.png").arg(i));
            WritePicture(SolidPicture(w, h, "#4080c0"), path);
            job->m_paths << path;
        }
        return job;
    }
    void Start(std::unique_ptr<ConversionJob> job)
    {
        // The job is handed over with the dialog and a receiver object, and the finish callback
        // counts the reports of a finished run.
        m_thread.Start(std::move(job), &m_dialog, &m_receiver, [this] { ++m_finished; });
    }

    QTemporaryDir m_in;
    QTemporaryDir m_out;
    CProgressDlg m_dialog;
    QObject m_receiver;
    ConversionThread m_thread;
    int m_finished = 0;
};

// Releases a held file thread once told to, or after a long safety bound
// (only reached when the code under test waits for the held thread).
class Gate
{
public:
    void Open()
    {
        // The flag is set under the lock before waking the waiters, so a thread that has not
        // reached Wait yet still sees it.
        const std::lock_guard<std::mutex> lock(m_mutex);
        m_open = true;
        m_changed.notify_all();
    }
    void Wait()
    {
        std::unique_lock<std::mutex> lock(m_mutex);
        // The predicate also makes Wait return at once after Open, and it returns after 10 seconds
        // if Open never comes.
        m_changed.wait_for(lock, std::chrono::seconds(10), [this] { return m_open; });
    }

private:
    std::mutex m_mutex;
    std::condition_variable m_changed;
    bool m_open = false;
};

} // namespace

// Stop returns while a file thread is still held inside its file; the held
// file is then abandoned through the image library, nothing of it is
// written, every thread ends and the dialog says it is stopping until then.
TEST_F(ConversionThreadTest, StopReturnsAtOnceAndTheHeldFileIsAbandoned)
{
    // Each pass runs with one worker, then with four.
    for (const int workers : {1, 4}) {
        SCOPED_TRACE(workers);
        ConversionThread::SetWorkerCountForTesting(workers);
        std::latch reached(1);
        Gate gate;
        std::atomic<bool> stopReturned{false};
        std::atomic<bool> stopSeenByHeld{false};
        // Only file 0 is held: it signals it has been reached, waits at the gate, then notes
        // whether Stop had already returned and the library stop was raised.
        ConversionThread::SetFileHookForTesting([&](int index) {
            if (index != 0)
                return;
            reached.count_down();
            gate.Wait();
            stopSeenByHeld = stopReturned.load() && ImageLibraryStop::Requested();
        });
        // The dialog is created again for each pass; the previous pass's run ended by closing it.
        m_dialog.Create();
        // One file per worker (1 + 4 - 1 = 4 with four workers), large enough that the others take
        // a while.
        Start(Job(1 + workers - 1, 1200, 900));
        ASSERT_TRUE(support::WaitFor([&] { return reached.try_wait(); }, kConversionWaitMs));
        // Stop is called while file 0 is still held; it must return without waiting, because the
        // gate opens only after it.
        m_thread.Stop();
        stopReturned = true;
        gate.Open();
        // The run no longer counts as running right after Stop, while its threads may still exist.
        EXPECT_FALSE(m_thread.IsRunning());
        EXPECT_TRUE(m_dialog.IsStopping());
        EXPECT_EQ(m_dialog.findChild<QLabel*>("21063")->text(), "Stopping...");
        // The threads end once the gate has released the held file.
        ASSERT_TRUE(support::WaitFor([&] { return !m_thread.HasThreads(); }));
        // The held thread, once released, saw both the return of Stop and the library's stop
        // request.
        EXPECT_TRUE(stopSeenByHeld);
        EXPECT_FALSE(m_dialog.isVisible()); // closed by the run's end
        EXPECT_EQ(m_finished, 0);           // a stopped run reports nothing
        const QStringList written = FolderEntries(m_out.path());
        EXPECT_FALSE(written.contains("p0.jpg"));
        for (const QString& name : written) // whole files of the others, no temporary file
            EXPECT_EQ(ReadBack(m_out.filePath(name)).columns(), 1200u) << name.toStdString();
        // The outputs are removed so the next pass starts with an empty folder.
        for (const QString& name : written)
            QFile::remove(m_out.filePath(name));
    }
}

// The dialog changes only when the user-interface thread takes the records:
// a run that has ended on its threads has shown nothing yet.
TEST_F(ConversionThreadTest, ProgressArrivesAsRecords)
{
    ConversionThread::SetWorkerCountForTesting(2);
    QStringList shown;
    QObject::connect(&m_dialog, &CProgressDlg::Updated,
                     [&](const QString& status, const QString& count) { shown << status + " | " + count; });
    auto job = Job(2, 40, 30);
    const QStringList paths = job->m_paths;
    Start(std::move(job));
    // Join waits for the threads without handling events, so the records they left are not taken
    // yet.
    m_thread.Join(); // no event is handled meanwhile
    EXPECT_TRUE(shown.isEmpty());
    EXPECT_TRUE(m_dialog.m_strCount.isEmpty());
    EXPECT_FALSE(m_dialog.isVisible());
    EXPECT_TRUE(m_thread.IsRunning()); // until its end is taken
    // Waiting here lets this thread take the records and the end, which calls the finish callback
    // exactly once.
    ASSERT_TRUE(support::WaitFor([&] { return m_finished == 1; }));
    EXPECT_EQ(shown,
              (QStringList{" | 0/2", "Converting " + paths[0] + " | 0/2", "Converting " + paths[0] + " | 1/2",
                           "Converting " + paths[1] + " | 1/2", "Converting " + paths[1] + " | 2/2"}));
    EXPECT_FALSE(m_dialog.isVisible());
    EXPECT_FALSE(m_thread.HasThreads());
    EXPECT_EQ(m_thread.m_nTotal, 2);
    // The thread keeps the run's total and an empty failure list after its end.
    EXPECT_TRUE(m_thread.m_failed.isEmpty());
}

// The workers follow the CPUs the process may use: pinned to one, a run
// gets one file thread whose library work uses one thread.
TEST_F(ConversionThreadTest, OneUsableCpuGivesOneWorker)
{
    cpu_set_t saved;
    ASSERT_EQ(sched_getaffinity(0, sizeof(saved), &saved), 0);
    cpu_set_t one;
    CPU_ZERO(&one);
    // The mask keeps only the first CPU the process may use.
    for (int cpu = 0; cpu < CPU_SETSIZE; ++cpu) {
        if (CPU_ISSET(cpu, &saved)) {
            CPU_SET(cpu, &one);
            break;
        }
    }
    std::mutex mutex;
    std::vector<int> limits;
    // Each file records the image library's thread limit seen on its thread.
    ConversionThread::SetFileHookForTesting([&](int) {
        const std::lock_guard<std::mutex> lock(mutex);
        limits.push_back(ImageLibraryLimits::ThreadLimit());
    });
    ASSERT_EQ(sched_setaffinity(0, sizeof(one), &one), 0); // inherited by the run's threads
    Start(Job(4, 40, 30));
    // The mask is restored right after Start, since the run's threads took the single-CPU mask
    // when they were created.
    ASSERT_EQ(sched_setaffinity(0, sizeof(saved), &saved), 0);
    ASSERT_TRUE(support::WaitFor([&] { return m_finished == 1; }));
    EXPECT_EQ(m_thread.m_nWorkers, 1);
    const std::lock_guard<std::mutex> lock(mutex);
    // All four files ran with a library thread limit of 1.
    EXPECT_EQ(limits, (std::vector<int>{1, 1, 1, 1}));
}
