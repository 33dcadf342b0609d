/*
 * Tests the collage and batch thumbnail views: which files a folder scan lists and in what order,
 * the extension and path-join helpers, and the asynchronous load that shows placeholder rows
 * before thumbnails. They also cover switching or leaving a folder mid-load, destruction while
 * decodes are held, drag payloads, the double-click hand-over to each document, and the batch
 * view's full-screen list and row menu. Browser builds a splitter with a folder view and a
 * thumbnail view over one document; tests choose a folder through it and poll the list model until
 * its rows settle. DecodeGate parks the decodes of chosen paths and counts what they saw, so tests
 * can act while rows are still pending.
 */
#include "browser/ThumbnailView.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <condition_variable>
#include <mutex>
#include <set>

#include <QApplication>
#include <QContextMenuEvent>
#include <QDir>
#include <QElapsedTimer>
#include <QMenu>
#include <QTest>

#include "batch/BatchHint.h"
#include "batch/CTolvaneDoc.h"
#include "browser/BFolderView.h"
#include "browser/BThumbnailView.h"
#include "browser/BrowserSplitter.h"
#include "browser/FolderView.h"
#include "collage/CZarnovaDoc.h"
#include "collage/CollageHint.h"
#include "common/PaneHint.h"
#include "common/PictureDragData.h"
#include "common/ThumbnailList.h"
#include "common/ThumbnailListModel.h"
#include "common/ThumbnailListView.h"
#include "browser/support/BrowserFixtures.h"

#include <gtest/gtest.h>

using namespace browser_fixtures;

namespace {

// --- Which files each view lists -------------------------------------------

struct ScanCase
{
    // Whether the batch view's scan is used, and the names it must return, in order.
    const char* name;
    bool batch;
    QStringList expected;
};

void PrintTo(const ScanCase& c, std::ostream* os)
{
    *os << c.name;
}

class ScanFolderTest : public ::testing::TestWithParam<ScanCase>
{
protected:
    // Every file holds the single byte "x", so the scan decides by name and file type, not by
    // content.
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        const QString d = m_dir.path();
        for (const char* name : {"a.jpg", "b.JPG", "c.txt", "photo.png24", "archive.tar.bmp", ".h.jpg",
                                 "IMG_9.jpg", "IMG_10.jpg", "noext", "x.Tif"})
            WriteBytes(d, name, "x");
        // A folder whose name looks like a picture.
        ASSERT_TRUE(QDir(d).mkdir("x.jpg"));
        // A named pipe under a picture name; reading it would block, and it must not be listed.
        ASSERT_EQ(0, mkfifo(QFile::encodeName(d + "/p.jpg").constData(), 0600));
        // A symbolic link to a file that does not exist.
        ASSERT_EQ(0, symlink("gone.jpg", QFile::encodeName(d + "/dangling.jpg").constData()));
    }
    QTemporaryDir m_dir;
};

TEST_P(ScanFolderTest, ListsMatchingRegularFilesInSearchOrder)
{
    const ScanCase& c = GetParam();
    const QStringList files =
        c.batch ? BThumbnailView::ScanFolder(m_dir.path()) : ThumbnailView::ScanFolder(m_dir.path());
    QStringList expected;
    for (const QString& name : c.expected)
        expected.append(m_dir.path() + '/' + name);
    EXPECT_EQ(expected, files);
}

// The order is by name with case ignored and digits compared as characters: "b.JPG" comes before
// "IMG_10.jpg", and "IMG_10.jpg" before "IMG_9.jpg". Both leave out the dot file, c.txt, noext,
// the folder, the pipe and the dangling link; only the batch view lists photo.png24.
INSTANTIATE_TEST_SUITE_P(
    Views, ScanFolderTest,
    ::testing::Values(
        ScanCase{"collage", false, {"a.jpg", "archive.tar.bmp", "b.JPG", "IMG_10.jpg", "IMG_9.jpg", "x.Tif"}},
        ScanCase{"batch",
                 true,
                 {"a.jpg", "archive.tar.bmp", "b.JPG", "IMG_10.jpg", "IMG_9.jpg", "photo.png24", "x.Tif"}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(ThumbnailViewPaths, ExtensionLowersOnlyAToZAndRootJoinsWithOneSlash)
{
    // Only A to Z are lower-cased; É stays a capital below.
    EXPECT_EQ("jpg", ThumbnailView::ExtensionOf("/p/A.JPG"));
    EXPECT_EQ(QString::fromUtf8("jpÉg"), ThumbnailView::ExtensionOf(QString::fromUtf8("/p/a.JPÉG")));
    // With no dot, the whole path is returned.
    EXPECT_EQ("/p/noext", ThumbnailView::ExtensionOf("/p/noext"));
    // Only the part after the last dot counts.
    EXPECT_EQ("bmp", ThumbnailView::ExtensionOf("/p/archive.tar.bmp"));
    // Joining onto "/" gives one slash, not two.
    EXPECT_EQ("/x.jpg", ThumbnailView::JoinPath("/", "x.jpg"));
    EXPECT_EQ("/a/x.jpg", ThumbnailView::JoinPath("/a", "x.jpg"));
}

// --- Loads --------------------------------------------------------------------

// A pane's two rows on one document, as the pane builds them.
template <typename Doc, typename Folder, typename Thumbs> struct Browser
{
    Browser()
    {
        // The views are made with new and handed to the splitter; the pointers are then read back
        // from it and cast to the concrete types.
        splitter = new BrowserSplitter(nullptr, &doc, new Folder, new Thumbs);
        folder = static_cast<Folder*>(splitter->GetFolderView());
        thumbs = static_cast<Thumbs*>(splitter->GetThumbnailView());
        // The thumbnail view's initial update runs before the first folder is chosen.
        thumbs->OnInitialUpdate();
        splitter->resize(400, 600);
    }
    // Only the splitter is deleted here; doc, a member, is destroyed after this body, so it
    // outlives the views.
    ~Browser() { delete splitter; }
    ThumbnailListModel& Model() { return *thumbs->GetListCtrl()->Model(); }
    void Select(const QString& path) { SelectFolder(*folder, path); }
    // True only when the model has exactly rows rows and none still shows the loading text; a
    // wrong count is never settled, placeholders or not.
    bool AllSettled(int rows)
    {
        if (Model().Count() != rows)
            return false;
        for (int i = 0; i < rows; ++i) {
            if (Model().At(i).text == QLatin1String(ThumbnailView::kLoading))
                return false;
        }
        return true;
    }

    Doc doc;
    BrowserSplitter* splitter;
    Folder* folder;
    Thumbs* thumbs;
};

using CollageBrowser = Browser<CZarnovaDoc, FolderView, ThumbnailView>;
using BatchBrowser = Browser<CTolvaneDoc, BFolderView, BThumbnailView>;

class ThumbnailLoadTest : public ::testing::Test
{
protected:
    // Three files: a 200 by 100 JPEG, text under a .jpg name that cannot decode, and a 30 by 20
    // PNG.
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        const QString d = m_dir.path();
        WritePicture(d, "a.jpg", 200, 100, "red");
        WriteBytes(d, "bad.jpg", "not a picture at all");
        WritePicture(d, "c.png", 30, 20, "blue", "PNG");
    }
    QString Path(const char* name) const { return m_dir.path() + '/' + name; }
    QTemporaryDir m_dir;
};

TEST_F(ThumbnailLoadTest, PlaceholdersFirstThenThumbnailsAndAFailedRow)
{
    // With the gate closed, every decode in the folder is parked, so the rows stay placeholders.
    DecodeGate gate(m_dir.path());
    CollageBrowser b;
    b.Select(m_dir.path());
    ASSERT_TRUE(WaitFor([&] { return b.Model().Count() == 3; }));
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ("Loading...", b.Model().At(i).text) << i;
        // Image 0 is the gray placeholder cell that every pending row shows.
        EXPECT_EQ(0, b.Model().At(i).image) << i;
    }
    // A pending row already hands over its own file.
    EXPECT_EQ(Path("bad.jpg"), b.thumbs->GetRowPath(1));
    const QImage gray = b.thumbs->GetImageList()->GetImage(0);
    // The placeholder is gray 126 at the cell's centre.
    EXPECT_EQ(QColor(126, 126, 126), gray.pixelColor(32, 32));

    gate.Open();
    ASSERT_TRUE(WaitFor([&] { return b.AllSettled(3); }));
    EXPECT_EQ("a.jpg", b.Model().At(0).text);
    // The first decoded thumbnail becomes image 1 in the image list.
    EXPECT_EQ(1, b.Model().At(0).image);
    const QColor red = b.thumbs->GetImageList()->GetImage(1).pixelColor(32, 32);
    EXPECT_GT(red.red(), 240);
    EXPECT_LT(red.green(), 16);
    EXPECT_EQ("c.png", b.Model().At(2).text);

    // The failed row: its name over the gray cell, a tooltip, no hand-over.
    const ThumbnailListModel::Row& failed = b.Model().At(1);
    EXPECT_EQ("bad.jpg", failed.text);
    EXPECT_EQ(0, failed.image);
    EXPECT_EQ("This picture cannot be read.", b.Model().index(1).data(Qt::ToolTipRole).toString());
    EXPECT_TRUE(b.thumbs->GetRowPath(1).isEmpty());
    EXPECT_FALSE(b.Model().flags(b.Model().index(1)) & Qt::ItemIsDragEnabled);
    const int before = b.doc.m_items.GetCount();
    // A double-click on the failed row adds no item to the document.
    b.thumbs->OnDblClick(1);
    EXPECT_EQ(before, b.doc.m_items.GetCount());
}

TEST_F(ThumbnailLoadTest, SwitchMidLoadReturnsAtOnceAndNeverShowsTheFirstFolder)
{
    // More files than decoding threads, all held, so that some are pending.
    QTemporaryDir first;
    // Three more files than decoding threads, so at least three wait in the queue behind the
    // parked ones.
    const int n = ThumbnailView::DecodeThreadCount() + 3;
    for (int i = 0; i < n; ++i)
        WritePicture(first.path(), QString("f%1.jpg").arg(i, 2, 10, QChar('0')), 16, 16, "green");
    DecodeGate gate(first.path());
    CollageBrowser b;

    std::set<QString> shown;
    bool switched = false;
    // Once switched is set, each row insert or data change records every row's value, so any row
    // of the first folder appearing after the switch would be caught.
    auto note = [&] {
        if (!switched)
            return;
        for (int i = 0; i < b.Model().Count(); ++i)
            shown.insert(b.Model().At(i).value.toString());
    };
    QObject::connect(&b.Model(), &QAbstractItemModel::rowsInserted, note);
    QObject::connect(&b.Model(), &QAbstractItemModel::dataChanged, note);

    b.Select(first.path());
    // Waits until every thread holds a parked decode.
    ASSERT_TRUE(WaitFor([&] { return gate.Held() == std::min(n, ThumbnailView::DecodeThreadCount()); }));
    switched = true;
    b.Select(m_dir.path()); // returns while the first folder's decodes are held
    EXPECT_GT(gate.Held(), 0);
    // The new folder's three placeholders appear while all decoding threads are still busy with
    // the first folder.
    ASSERT_TRUE(WaitFor([&] { return b.Model().Count() == 3; })); // placeholders, though decoders are busy
    const int held = gate.Held();
    gate.Open();
    ASSERT_TRUE(WaitFor([&] { return b.AllSettled(3); }));
    // The held decodes went on with their stop flag raised, so the image
    // library ends them at once; their rows never came.
    ASSERT_TRUE(WaitFor([&] { return gate.DoneWith(first.path()) == held; }));
    EXPECT_EQ(held, gate.ReleasedStopped());
    EXPECT_EQ(held, gate.DoneStopped());
    // Waits until loading is over, so no late row can arrive after the check.
    ASSERT_TRUE(WaitUntilLoaderIdle(*b.thumbs));
    for (const QString& path : shown)
        EXPECT_FALSE(path.startsWith(first.path())) << path.toStdString();
    EXPECT_EQ("a.jpg", b.Model().At(0).text);
    // Files of the first folder not yet started were dropped.
    EXPECT_LE(gate.SeenWith(first.path()), ThumbnailView::DecodeThreadCount());
}

TEST_F(ThumbnailLoadTest, LeavingAFolderEndsAJpegDecodeInProgress)
{
    // Decoding this one to its end takes seconds, even reduced: the folder is
    // left while it runs, and the decode ends under its raised stop flag, short
    // of its end by its progress (how soon in time is the big-picture
    // benchmark's to say).
    QTemporaryDir big;
    // A 16384 by 8192 dense JPEG in a folder of its own; an empty path means it could not be
    // written.
    ASSERT_FALSE(WriteDenseJpeg(big.path(), "huge.jpg", 16384, 8192).isEmpty());
    ProgressLog progress;
    DecodeGate gate("huge.jpg", DecodeGate::Release::AtOnce);
    // The decode's progress reports are logged, so the test can see how far it read.
    gate.RecordProgress(&progress);
    CollageBrowser b;
    b.Select(big.path());
    // The folder is left only once the decode has started.
    ASSERT_TRUE(WaitFor([&] { return gate.SeenWith("huge.jpg") == 1; }));
    b.Select(m_dir.path());
    // A generous timeout for the decode to end under its stop flag.
    ASSERT_TRUE(WaitFor([&] { return gate.DoneWith("huge.jpg") == 1; }, 300000));
    EXPECT_EQ(1, gate.DoneStopped());
    // Ended by the stop, not run out: its read never reached the last row.
    long long lastRow = -1;
    unsigned long long rows = 0;
    for (const ProgressLog::Report& r : progress.Reports()) {
        // Reports whose text contains "Loading image" give the row reached as quantum and the
        // total rows as span; the highest row reached is kept.
        if (r.text.contains("Loading image")) {
            lastRow = std::max(lastRow, r.quantum);
            rows = r.span;
        }
    }
    ASSERT_GT(rows, 0u) << "the read reported no progress";
    // lastRow + 1 rows were read; fewer than the total means the read stopped before its end.
    EXPECT_LT(lastRow + 1, static_cast<long long>(rows)) << "the read went on to its last row";
    // The newly chosen folder still loads fully afterwards.
    ASSERT_TRUE(WaitFor([&] { return b.AllSettled(3); }));
}

TEST_F(ThumbnailLoadTest, ViewGoingAwayWaitsForHeldDecodes)
{
    // The held decodes go on only once the view's destruction has raised
    // their stop flag.
    // As many are held as the pool has threads (fewer than the files on a
    // machine of two cores); a file not yet started may still start, under
    // the raised flag, before the pending work is dropped.
    DecodeGate gate(m_dir.path(), DecodeGate::Release::OnStop);
    auto b = std::make_unique<CollageBrowser>();
    b->Select(m_dir.path());
    // With two threads, two of the three files are parked; with three or more, all three are.
    const int held = std::min(3, ThumbnailView::DecodeThreadCount());
    ASSERT_TRUE(WaitFor([&] { return gate.Held() == held; }));
    // Destroying the browser destroys the view, which must raise the stop flag and wait for the
    // parked decodes.
    b.reset(); // must not return before the held decodes end, nor crash after
    EXPECT_EQ(0, gate.Held());
    EXPECT_GE(gate.ReleasedStopped(), held);
    // Every decode that reached the gate, including one started late, was released under a raised
    // stop flag and ended.
    EXPECT_EQ(gate.SeenWith(m_dir.path()), gate.ReleasedStopped());
    EXPECT_EQ(gate.SeenWith(m_dir.path()), gate.DoneWith(m_dir.path()));
}

TEST_F(ThumbnailLoadTest, EmptyAndMissingFoldersGiveAnEmptyList)
{
    CollageBrowser b;
    b.Select(m_dir.path());
    ASSERT_TRUE(WaitFor([&] { return b.AllSettled(3); }));
    QTemporaryDir empty;
    b.Select(empty.path());
    // Emptied at once on the switch, not after the load.
    EXPECT_EQ(0, b.Model().Count()); // emptied at once
    ASSERT_TRUE(WaitUntilLoaderIdle(*b.thumbs));
    EXPECT_EQ(0, b.Model().Count());
}

TEST_F(ThumbnailLoadTest, InitialUpdateAfterNewKeepsTheListAndHintsWithoutSenderAreIgnored)
{
    CollageBrowser b;
    b.Select(m_dir.path());
    ASSERT_TRUE(WaitFor([&] { return b.AllSettled(3); }));
    const ThumbnailList* list = b.thumbs->GetImageList();
    // A new document, then the initial updates run again.
    b.doc.OnNewDocument();
    b.thumbs->OnInitialUpdate();
    b.folder->OnInitialUpdate();
    // A folder-selected hint with no sender, and a redraw hint from the folder view, leave the
    // list as it was.
    b.thumbs->OnUpdate(nullptr, COLLAGE_HINT_FOLDER_SELECTED, {});
    b.thumbs->OnUpdate(b.folder, COLLAGE_HINT_REDRAW, {});
    ASSERT_TRUE(WaitUntilLoaderIdle(*b.thumbs));
    EXPECT_EQ(3, b.Model().Count());
    EXPECT_EQ("a.jpg", b.Model().At(0).text);
    // The same image list object is kept, not replaced.
    EXPECT_EQ(list, b.thumbs->GetImageList());
    EXPECT_EQ(m_dir.path(), b.thumbs->GetFolder());
    EXPECT_EQ(m_dir.path(), b.folder->GetFolderPath());
}

TEST_F(ThumbnailLoadTest, DragPayloadIsTheRowsFullPath)
{
    DecodeGate gate(m_dir.path());
    CollageBrowser b;
    b.Select(m_dir.path());
    ASSERT_TRUE(WaitFor([&] { return b.Model().Count() == 3; }));
    // A pending row already yields a drag payload with its full path.
    auto pending = b.thumbs->MakeDragData(0);
    ASSERT_TRUE(pending);
    EXPECT_EQ(Path("a.jpg"), PictureDragData::Read(pending.get()).value_or(QString()));
    gate.Open();
    ASSERT_TRUE(WaitFor([&] { return b.AllSettled(3); }));
    auto loaded = b.thumbs->MakeDragData(2);
    ASSERT_TRUE(loaded);
    EXPECT_EQ(Path("c.png"), PictureDragData::Read(loaded.get()).value_or(QString()));
    EXPECT_FALSE(b.thumbs->MakeDragData(1)); // the failed row
    EXPECT_FALSE(b.thumbs->MakeDragData(7)); // beside the rows
}

// --- Hand-over ----------------------------------------------------------------

struct CentreCase
{
    // Canvas width and height, and the item position expected at its centre.
    const char* name;
    int width, height, x, y;
};

void PrintTo(const CentreCase& c, std::ostream* os)
{
    *os << c.name;
}

class CollageDoubleClickTest : public ::testing::TestWithParam<CentreCase>
{
};

TEST_P(CollageDoubleClickTest, AppendsAnItemAtTheCanvasCentre)
{
    QTemporaryDir dir;
    const QString path = WritePicture(dir.path(), "a.jpg", 20, 20);
    CollageBrowser b;
    // Items land at the integer half of each side, so 1023 by 767 gives (511, 383).
    b.doc.m_nWidth = GetParam().width;
    b.doc.m_nHeight = GetParam().height;
    // Records the hints the document sends to its views.
    RecordingView recorder;
    recorder.SetDocument(&b.doc);
    b.Select(dir.path());
    ASSERT_TRUE(WaitFor([&] { return b.AllSettled(1); }));
    // The global id counter before the hand-over; the new item must take this id and move the
    // counter on by one.
    const int nextId = g_nNextItemId;

    // A real double-click on the cell.
    QListView* list = b.thumbs->GetListCtrl();
    b.splitter->show();
    ASSERT_TRUE(support::WaitForExposed(b.splitter));
    // The centre of the only row's cell, in viewport coordinates.
    const QPoint cell = list->visualRect(b.Model().index(0)).center();
    // A double-click is a click and a second press.
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, cell);
    QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, cell);

    ASSERT_EQ(1, b.doc.m_items.GetCount());
    const CollageItem& item = b.doc.m_items.GetAt(0);
    EXPECT_EQ(nextId, item.id);
    EXPECT_EQ(nextId + 1, g_nNextItemId);
    EXPECT_EQ(path, item.path);
    EXPECT_EQ(GetParam().x, item.x);
    EXPECT_EQ(GetParam().y, item.y);
    // Width and height 0, opacity 255, no rotation, no frame and a white border are the values a
    // double-click gives the new item.
    EXPECT_EQ(0, item.width);
    EXPECT_EQ(0, item.height);
    EXPECT_EQ(255, item.opacity);
    EXPECT_EQ(0, item.rotation);
    EXPECT_TRUE(item.framePath.empty());
    EXPECT_TRUE(item.whiteBorder);
    ASSERT_FALSE(recorder.calls.empty());
    const RecordingView::Call& added = recorder.calls.back();
    // Sent with no sender view, carrying the new item's id.
    EXPECT_EQ(nullptr, added.sender);
    EXPECT_EQ(COLLAGE_HINT_ITEM_ADDED, added.hint);
    EXPECT_EQ(nextId, added.object.toInt());

    // Enter on the selected row, and a double-click beside the rows, do nothing.
    list->setFocus();
    QTest::keyClick(list, Qt::Key_Return);
    // A point near the viewport's far corner, beside the single cell.
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, QPoint(390, 380));
    QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, QPoint(390, 380));
    EXPECT_EQ(1, b.doc.m_items.GetCount());
}

INSTANTIATE_TEST_SUITE_P(Canvas, CollageDoubleClickTest,
                         ::testing::Values(CentreCase{"even", 1024, 768, 512, 384},
                                           CentreCase{"odd", 1023, 767, 511, 383}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(BatchDoubleClick, SetsTheCurrentPhotoAndAsksTheBatchListTwice)
{
    QTemporaryDir dir;
    const QString path = WritePicture(dir.path(), "b.JPG", 20, 20);
    RecordingFrameServices frame;
    BatchBrowser b;
    RecordingView recorder;
    recorder.SetDocument(&b.doc);
    b.Select(dir.path());
    ASSERT_TRUE(WaitFor([&] { return b.AllSettled(1); }));
    // Hints from the load are dropped, so only the double-clicks' hints are counted.
    recorder.calls.clear();

    b.thumbs->OnDblClick(0);
    b.thumbs->OnDblClick(0);
    // Index -1, beside the rows, changes nothing and sends no hint.
    b.thumbs->OnDblClick(-1);
    EXPECT_EQ(path, b.doc.m_strCurrent);
    // Each of the two double-clicks sends one refresh-preview hint from the thumbnail view and one
    // add-current hint to the frame.
    ASSERT_EQ(2u, recorder.calls.size());
    for (const RecordingView::Call& call : recorder.calls) {
        EXPECT_EQ(b.thumbs, call.sender);
        EXPECT_EQ(BATCH_HINT_REFRESH_PREVIEW, call.hint);
    }
    EXPECT_EQ((std::vector<int>{PANE_HINT_ADD_CURRENT, PANE_HINT_ADD_CURRENT}), frame.hints);
}

TEST(BatchDoubleClick, UnreadableThumbnailSaysSoAndHandsNothingOver)
{
    QTemporaryDir dir;
    const QString good = WritePicture(dir.path(), "b.JPG", 20, 20);
    // An empty file under a .jpg name fails to decode and becomes row 1.
    WriteBytes(dir.path(), "zero.jpg", "");
    RecordingFrameServices frame;
    BatchBrowser b;
    RecordingView recorder;
    recorder.SetDocument(&b.doc);
    b.Select(dir.path());
    ASSERT_TRUE(WaitFor([&] { return b.AllSettled(2); }));
    ASSERT_EQ("zero.jpg", b.Model().At(1).text);
    b.doc.m_strCurrent = good;
    recorder.calls.clear();
    frame.statusTexts.clear();

    // A double-click on the unreadable row only reports it in the status text.
    b.thumbs->OnDblClick(1);
    EXPECT_EQ(QStringList{"Cannot read " + dir.path() + "/zero.jpg."}, frame.statusTexts);
    EXPECT_EQ(good, b.doc.m_strCurrent);
    EXPECT_TRUE(recorder.calls.empty());
    EXPECT_TRUE(frame.hints.empty());
    // Beside the rows: still nothing, and nothing said.
    b.thumbs->OnDblClick(-1);
    // Row 2 is past the two rows.
    b.thumbs->OnDblClick(2);
    EXPECT_EQ(1, frame.statusTexts.size());
}

// --- The batch view's full-screen pictures --------------------------------------

TEST_F(ThumbnailLoadTest, FullScreenListHoldsTheLoadedPicturesInRowOrder)
{
    BatchBrowser b;
    b.Select(m_dir.path());
    ASSERT_TRUE(WaitFor([&] { return b.AllSettled(3); }));
    // bad.jpg failed, so the full-screen list has only a.jpg and c.png, in row order.
    EXPECT_EQ((QStringList{Path("a.jpg"), Path("c.png")}), b.thumbs->m_wndFullscreen.m_pictures);

    // Another folder empties it.
    QTemporaryDir other;
    b.Select(other.path());
    // Emptied at once when another folder is chosen, without waiting for its load.
    EXPECT_TRUE(b.thumbs->m_wndFullscreen.m_pictures.isEmpty());
}

TEST_F(ThumbnailLoadTest, ViewFullScreenIsOfferedOnLoadedRowsOnly)
{
    BatchBrowser b;
    b.splitter->show();
    ASSERT_TRUE(support::WaitForExposed(b.splitter));
    b.Select(m_dir.path());
    ASSERT_TRUE(WaitFor([&] { return b.AllSettled(3); }));
    QListView* list = b.thumbs->GetListCtrl();

    // Sends a context-menu event at the centre of the row's cell and returns the menu the view
    // built, or null when it built none.
    auto menuAt = [&](int row) {
        const QPoint at = list->visualRect(b.Model().index(row)).center();
        QContextMenuEvent event(QContextMenuEvent::Mouse, at, list->viewport()->mapToGlobal(at));
        QApplication::sendEvent(list->viewport(), &event);
        return b.thumbs->GetRowMenu();
    };
    EXPECT_FALSE(menuAt(1)); // the failed row
    QMenu* menu = menuAt(2);
    ASSERT_TRUE(menu);
    ASSERT_EQ(1, menu->actions().size());
    EXPECT_EQ("View Full Screen", menu->actions().first()->text());
    menu->actions().first()->trigger();
    menu->close();

    FullscreenWnd& full = b.thumbs->m_wndFullscreen;
    EXPECT_TRUE(full.isVisible());
    EXPECT_EQ(1, full.m_nCurrent); // c.png is the second loaded picture
    ASSERT_TRUE(WaitFor([&] { return !full.IsDecoding(); }));
    EXPECT_EQ(30u, full.m_image.columns());
    EXPECT_EQ(1.0, full.m_dZoom);
    // The full-screen window blocks the rest of the application while it is shown.
    EXPECT_EQ(Qt::ApplicationModal, full.windowModality());
    full.OnExit();
    EXPECT_FALSE(full.isVisible());
}

} // namespace
