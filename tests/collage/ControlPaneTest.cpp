/*
 * Tests the collage control pane: its toolbar, its background list and the worker that makes the
 * background cells, the layout dialog's range checks, exporting through the save dialogs, and the
 * delete commands. CollageSetup supplies the document, temporary directory, hint recorder, canvas
 * and photo helpers, while Create builds the pane into a main window. Modal dialogs are driven by
 * OnModal, which must be called before the pane method that opens the dialog. Hooks stand in for
 * message boxes, file dialogs and the thumbnail decoder, so tests can watch and answer them
 * without user input.
 */
#include <atomic>
#include <chrono>
#include <thread>

#include <QApplication>
#include <QFileDialog>
#include <QFileInfo>
#include <QFileSystemModel>
#include <QLineEdit>
#include <QMainWindow>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include "collage/CDlgVennorSave.h"
#include "collage/CLayoutDlg.h"
#include "collage/CollageHint.h"
#include "collage/ControlPane.h"
#include "collage/ControlToolBar.h"
#include "collage/PhotoTracker.h"
#include "common/PictureWriter.h"
#include "common/ThumbnailListModel.h"
#include "common/ThumbnailListView.h"
#include "framework/AfxMessageBox.h"
#include "framework/CWinAppEx.h"
#include "framework/FileDialog.h"
#include "framework/ImageLibraryStop.h"
#include "res/ResourceIds.h"
#include "collage/support/CollageSetup.h"
#include "collage/support/FrameFixtures.h"
#include "support/Files.h"
#include "support/Pixels.h"
#include "support/ScopedHook.h"
#include "support/Wait.h"

namespace {

class ControlPaneTest : public CollageSetup
{
protected:
    void Create()
    {
        // The pane is given the document before Create, and every test uses the same creation
        // arguments.
        pane = std::make_unique<ControlPane>();
        pane->m_pDocument = &doc;
        ASSERT_TRUE(pane->Create("Control Panel", &frame, CRect(0, 0, 150, 100), true, ID_VIEW_CONTROL_PANEL,
                                 0x56004140));
    }
    // Runs `inDialog` on the next modal dialog of type D once it is up.
    template <typename D> void OnModal(std::function<void(D*)> inDialog)
    {
        // The zero timer fires once the dialog's own event loop is running. It polls until a
        // dialog of type D is the active modal widget and only then calls inDialog, so nothing
        // runs if no such dialog appears.
        QTimer::singleShot(0, [inDialog] {
            (void)support::WaitFor(
                [] { return qobject_cast<D*>(QApplication::activeModalWidget()) != nullptr; });
            if (auto* dlg = qobject_cast<D*>(QApplication::activeModalWidget()))
                inDialog(dlg);
        });
    }
    // Collects the path carried by each EXPORT hint, in the order the hints were recorded.
    std::vector<QString> ExportPaths() const
    {
        std::vector<QString> paths;
        for (const auto& u : recorder.calls)
            if (u.hint == COLLAGE_HINT_EXPORT)
                paths.push_back(u.object.toString());
        return paths;
    }

    QMainWindow frame;
    std::unique_ptr<ControlPane> pane;
};

TEST_F(ControlPaneTest, ToolbarHasItsFourCommands)
{
    Create();
    const UINT ids[] = {ID_COLLAGE_LAYOUT, ID_COLLAGE_SAVE, ID_COLLAGE_DELETE, ID_COLLAGE_DELETE_ALL};
    const char* tips[] = {"Layout", "Save", "Delete", "Delete All"};
    // Each command has an action whose tooltip and status tip are both its name and whose icon is
    // 24 by 24. After an update pass, every action on the toolbar is enabled.
    for (int i = 0; i < 4; ++i) {
        QAction* action = pane->m_wndToolBar->CommandAction(ids[i]);
        ASSERT_TRUE(action) << tips[i];
        EXPECT_EQ(action->toolTip(), tips[i]);
        EXPECT_EQ(action->statusTip(), tips[i]);
        EXPECT_EQ(action->icon().actualSize(QSize(24, 24)), QSize(24, 24));
    }
    pane->m_wndToolBar->OnUpdateCmdUI();
    for (QAction* action : pane->m_wndToolBar->actions())
        EXPECT_TRUE(action->isEnabled());
}

TEST_F(ControlPaneTest, BackgroundsAreTheBifFilesEachWithItsRow)
{
    // b.BIF (upper-case extension) and c.txt are left out, while d.bif is listed even though it is
    // not a picture. The rows come out as a, d, e.
    WriteBackground("a.bif", "#00ff00");
    WriteBackground("b.BIF", "#ff0000");
    support::WriteFile(dir.filePath("background/c.txt"), "text");
    support::WriteFile(dir.filePath("background/d.bif"), "BIF0 not a picture");
    WriteBackground("e.bif", "#0000ff");
    Create();
    EXPECT_EQ(pane->m_backgrounds, (QStringList{"background/a.bif", "background/d.bif", "background/e.bif"}));
    EXPECT_EQ(pane->m_wndList->Model()->Count(), 3);
    ASSERT_TRUE(support::WaitFor([&] { return !pane->IsLoadingBackgrounds(); }));
    // The unreadable one has a blank cell; its row still stands for it.
    EXPECT_EQ(pane->m_imageList.GetImage(1).pixel(32, 32), qRgb(255, 255, 255));
    EXPECT_EQ(pane->m_imageList.GetImage(2).pixel(32, 32), qRgb(0, 0, 255));
    pane->OnBackgroundClick(1);
    EXPECT_EQ(doc.m_strBackground, "background/d.bif");
    EXPECT_TRUE(doc.IsModified());
    EXPECT_EQ(recorder.Codes().back().first, COLLAGE_HINT_BACKGROUND_CHANGED);
    ASSERT_TRUE(WaitForBackground());
    // Choosing the unreadable d.bif is expected to leave the canvas background black.
    EXPECT_EQ(canvas().m_hBackground.pixel(10, 10), qRgb(0, 0, 0));
    pane->OnBackgroundClick(2);
    EXPECT_EQ(doc.m_strBackground, "background/e.bif");
    ASSERT_TRUE(WaitForBackground());
    EXPECT_EQ(canvas().m_hBackground.pixel(10, 10), qRgb(0, 0, 255));
    // The same background again changes nothing in the file.
    doc.SetModifiedFlag(false);
    pane->OnBackgroundClick(2);
    EXPECT_FALSE(doc.IsModified());
}

// The pane is made while the program starts: its rows are there at once,
// each cell is made by a worker and shown when it is ready.
TEST_F(ControlPaneTest, BackgroundCellsAreMadeOffTheUserInterfaceThread)
{
    WriteBackground("a.bif", "#0000ff");
    WriteBackground("b.bif", "#ff0000");
    std::atomic<bool> created{false};
    std::atomic<bool> decodedBeforeCreated{false};
    std::atomic<bool> onUiThread{false};
    const std::thread::id ui = std::this_thread::get_id();
    pane = std::make_unique<ControlPane>();
    pane->m_pDocument = &doc;
    // The hook runs for each cell in place of decoding. It records whether it ever runs on the
    // user interface thread, then waits up to 5 seconds for created.
    support::ScopedHook hook(&ControlPane::SetThumbnailHookForTesting, [&](const QString&) {
        onUiThread = onUiThread || std::this_thread::get_id() == ui;
        // Made inside the pane's creation, the cell would come before it returns.
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
        while (!created && std::chrono::steady_clock::now() < deadline)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        decodedBeforeCreated = decodedBeforeCreated || !created;
    });
    ASSERT_TRUE(pane->Create("Control Panel", &frame, CRect(0, 0, 150, 100), true, ID_VIEW_CONTROL_PANEL,
                             0x56004140));
    // Set only after Create returns, which releases any worker waiting in the hook.
    created = true;
    EXPECT_EQ(pane->m_wndList->Model()->Count(), 2);
    ASSERT_TRUE(support::WaitFor([&] { return !pane->IsLoadingBackgrounds(); }));
    EXPECT_FALSE(onUiThread);
    EXPECT_FALSE(decodedBeforeCreated);
    EXPECT_EQ(pane->m_imageList.GetImage(0).pixel(32, 32), qRgb(0, 0, 255));
    EXPECT_EQ(pane->m_imageList.GetImage(1).pixel(32, 32), qRgb(255, 0, 0));
    pane->OnBackgroundClick(1);
    EXPECT_EQ(doc.m_strBackground, "background/b.bif");
}

// A pane that goes mid-picture ends that picture in the image library and
// waits for its worker.
TEST_F(ControlPaneTest, PaneThatGoesStopsItsBackgroundWorker)
{
    WriteBackground("a.bif", "#0000ff");
    WriteBackground("b.bif", "#ff0000");
    std::atomic<bool> entered{false};
    std::atomic<bool> sawStop{false};
    std::atomic<int> calls{0};
    pane = std::make_unique<ControlPane>();
    pane->m_pDocument = &doc;
    // The hook holds the first cell until a stop is requested from the image library, or until 30
    // seconds pass.
    support::ScopedHook hook(&ControlPane::SetThumbnailHookForTesting, [&](const QString&) {
        ++calls;
        entered = true;
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        while (!ImageLibraryStop::Requested() && std::chrono::steady_clock::now() < deadline)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        sawStop = ImageLibraryStop::Requested();
    });
    ASSERT_TRUE(pane->Create("Control Panel", &frame, CRect(0, 0, 150, 100), true, ID_VIEW_CONTROL_PANEL,
                             0x56004140));
    ASSERT_TRUE(support::WaitFor([&] { return entered.load(); }));
    // Destroying the pane while the worker sits in the hook is expected to request the stop and
    // wait for the worker. That is why sawStop must be true and only one cell was begun.
    pane.reset();
    EXPECT_TRUE(sawStop);
    EXPECT_EQ(calls.load(), 1);        // the second picture was never started
    QCoreApplication::processEvents(); // nothing is delivered to the pane that went
}

TEST_F(ControlPaneTest, LayoutChecksTheRangeAndResizes)
{
    Create();
    std::vector<QString> messages;
    ScopedMessageBoxHook hook([&](const QString& text, UINT) {
        messages.push_back(text);
        return IDOK;
    });
    bool stayedOpen = false;
    // A width of 99 is refused with a message and the dialog stays open. The second accept, with
    // 4096 by 100, is taken.
    OnModal<CLayoutDlg>([&](CLayoutDlg* dlg) {
        dlg->m_wndWidth->setText("99");
        dlg->accept();
        stayedOpen = dlg->isVisible();
        dlg->m_wndWidth->setText("4096");
        dlg->m_wndHeight->setText("100");
        dlg->accept();
    });
    pane->OnLayout();
    EXPECT_TRUE(stayedOpen);
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0], "Enter an integer between 100 and 4096.");
    EXPECT_EQ(doc.m_nWidth, 4096);
    EXPECT_EQ(doc.m_nHeight, 100);
    EXPECT_TRUE(doc.IsModified());
    EXPECT_EQ(recorder.Codes().back().first, COLLAGE_HINT_CANVAS_RESIZED);
    // The canvas zoom is expected to be 790/4096, about 0.193, after the resize.
    EXPECT_DOUBLE_EQ(canvas().m_dZoom, 790.0 / 4096);
    // OK without a change, and Cancel, leave the collage unmodified.
    doc.SetModifiedFlag(false);
    OnModal<CLayoutDlg>([](CLayoutDlg* dlg) { dlg->accept(); });
    pane->OnLayout();
    OnModal<CLayoutDlg>([](CLayoutDlg* dlg) {
        dlg->m_wndWidth->setText("500");
        dlg->reject();
    });
    pane->OnLayout();
    EXPECT_FALSE(doc.IsModified());
    EXPECT_EQ(doc.m_nWidth, 4096);
}

// The layout dialog takes only canvas sides a collage file keeps as they
// are: each taken size, stored and opened again, comes back unchanged.
TEST_F(ControlPaneTest, LayoutTakesOnlySizesAFileKeeps)
{
    Create();
    std::vector<QString> messages;
    ScopedMessageBoxHook hook([&](const QString& text, UINT) {
        messages.push_back(text);
        return IDOK;
    });
    struct Case
    {
        const char* width;
        const char* height;
        bool taken;
    };
    // Both limits, 100 and 4096, are taken on either side. Values of 4097, 65536 and -1 are
    // refused with a message and leave the size unchanged.
    const Case cases[] = {{"100", "4096", true},
                          {"4096", "100", true},
                          {"4097", "768", false},
                          {"1024", "65536", false},
                          {"-1", "768", false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.width << " x " << c.height);
        messages.clear();
        const QSize before(doc.m_nWidth, doc.m_nHeight);
        OnModal<CLayoutDlg>([&](CLayoutDlg* dlg) {
            dlg->m_wndWidth->setText(c.width);
            dlg->m_wndHeight->setText(c.height);
            dlg->accept();
            // After a refused accept the dialog is still up, so it is cancelled to let OnLayout
            // return.
            if (dlg->isVisible())
                dlg->reject();
        });
        pane->OnLayout();
        EXPECT_EQ(messages.empty(), c.taken);
        const QSize typed(QString(c.width).toInt(), QString(c.height).toInt());
        ASSERT_EQ(QSize(doc.m_nWidth, doc.m_nHeight), c.taken ? typed : before);
        const QString path = dir.filePath("layout.pic");
        ASSERT_TRUE(doc.OnSaveDocument(path));
        // The sides are overwritten with 500 before opening, so only the file can restore the
        // expected size.
        doc.m_nWidth = doc.m_nHeight = 500;
        ASSERT_TRUE(doc.OnOpenDocument(path));
        EXPECT_EQ(QSize(doc.m_nWidth, doc.m_nHeight), c.taken ? typed : before);
    }
}

TEST_F(ControlPaneTest, SaveAsksForAPathAndExportsThere)
{
    Create();
    AddPhoto(Photo("a.png", 200, 100));
    doc.SetModifiedFlag(false);
    std::optional<FileDialogResult> answer;
    FileDialogRequest asked;
    ScopedFileDialogHook hook([&](const FileDialogRequest& r) {
        asked = r;
        return answer;
    });
    // The empty answer acts as Cancel. asked.open being false shows that a save dialog, not an
    // open dialog, was requested.
    pane->OnSave(); // cancelled
    EXPECT_TRUE(ExportPaths().empty());
    EXPECT_FALSE(asked.open);
    // The 21 types in their order, less those this library cannot write.
    const char* const types[][2] = {
        {"JPG Files (*.jpg)", "jpg"},
        {"BMP Files (*.bmp)", "bmp"},
        {"GIF Files (*.gif)", "gif"},
        {"PDF Files (*.pdf)", "pdf"},
        {"PNG Files (*.png)", "png"},
        {"TIF Files (*.tif)", "tif"},
        {"High dynamic-range (HDR) files (*.exr)", "exr"},
        {"FlashPix Format(*.frx)", "frx"},
        {"JPEG 2000 Files(*.jp2,jpt,j2c,j2k)", "jp2"},
        {"Adobe Photoshop bitmap file(*.psd)", "psd"},
        {"Photo CD(*.pcd)", "pcd"},
        {"ZSoft IBM PC Paintbrush files(*.pcx)", "pcx"},
        {"Apple Macintosh QuickDraw/PICT file(*.pict)", "pict"},
        {"SUN Rasterfile(*.sun)", "sun"},
        {"Scalable Vector Graphic(*.svg)", "svg"},
        {"Truevision Targa image(*.tga)", "tga"},
        {"TrueType font file(*.ttf)", "ttf"},
        {"Wireless bitmap(*.wbmp)", "wbmp"},
        {"X Windows system bitmap, black and white(*.wbm)", "wbm"},
        {"Weppy image format(*.webp)", "webp"},
        {"Microsoft WMF files(*.wmf)", "wmf"},
    };
    QStringList expected;
    // The offered filters are the listed types, in the listed order, for which WriterForExtension
    // finds a writer.
    for (const auto& type : types) {
        if (!WriterForExtension(type[1]).empty())
            expected << type[0];
    }
    QStringList offered;
    for (const FileDialogFilter& filter : asked.filters)
        offered << filter.text;
    EXPECT_EQ(offered, expected);
    // These five types are expected never to be offered.
    for (const char* gone :
         {"TrueType font file(*.ttf)", "Scalable Vector Graphic(*.svg)", "Microsoft WMF files(*.wmf)",
          "Adobe Photoshop bitmap file(*.psd)", "JPEG 2000 Files(*.jp2,jpt,j2c,j2k)"})
        EXPECT_FALSE(offered.contains(gone)) << gone;
    ASSERT_GE(offered.size(), 6);
    EXPECT_EQ(offered.mid(0, 6),
              (QStringList{"JPG Files (*.jpg)", "BMP Files (*.bmp)", "GIF Files (*.gif)", "PDF Files (*.pdf)",
                           "PNG Files (*.png)", "TIF Files (*.tif)"}));
    EXPECT_EQ(asked.filters[4].patterns, (QStringList{"*.png", "*.png24", "*.png32"}));
    // A typed name without extension gets the selected type's first.
    support::WriteFile(dir.filePath("out.png"), "older");
    // Filter index 4 is the PNG filter, whose first pattern supplies the .png extension.
    answer = FileDialogResult{dir.filePath("out"), 4};
    pane->OnSave();
    EXPECT_EQ(ExportPaths(), std::vector<QString>{dir.filePath("out.png")});
    Magick::Image written;
    written.read(dir.filePath("out.png").toStdString());
    // The older file is replaced by the 1024-pixel-wide export, and the modified flag stays clear.
    EXPECT_EQ(written.columns(), 1024u); // replaced without a question
    EXPECT_FALSE(doc.IsModified());
}

TEST_F(ControlPaneTest, OlderSystemAsksForFolderThenName)
{
    Create();
    CWinAppEx app;
    // A major system version of 5 switches the save to a folder browser followed by a name dialog.
    app.m_osVersion.dwMajorVersion = 5;
    // Cancelling the folder browser writes nothing.
    QTimer::singleShot(0, [] {
        (void)support::WaitFor(
            [] { return qobject_cast<QFileDialog*>(QApplication::activeModalWidget()) != nullptr; });
        if (QWidget* w = QApplication::activeModalWidget())
            qobject_cast<QDialog*>(w)->reject();
    });
    pane->OnSave();
    EXPECT_TRUE(ExportPaths().empty());
    // A folder, then Cancel on the name: nothing either; then OK on the name as typed.
    for (bool ok : {false, true}) {
        QTimer::singleShot(0, [this, ok] {
            (void)support::WaitFor(
                [] { return qobject_cast<QFileDialog*>(QApplication::activeModalWidget()) != nullptr; });
            auto* folder = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
            if (!folder)
                return;
            // The dialog's listing of the folder may still move its selection
            // and name field: the name is typed once the folder is listed.
            bool listed = false;
            QMetaObject::Connection watch;
            if (auto* files = folder->findChild<QFileSystemModel*>())
                watch = QObject::connect(files, &QFileSystemModel::directoryLoaded, [&](const QString& path) {
                    listed = listed || QFileInfo(path) == QFileInfo(dir.path());
                });
            folder->setDirectory(dir.path());
            (void)support::WaitFor([&] { return listed; }, 5000);
            QObject::disconnect(watch);
            if (auto* edit = folder->findChild<QLineEdit*>("fileNameEdit"))
                edit->setText(dir.path());
            // The name dialog's handler is queued before the folder is accepted, so it is already
            // waiting when that dialog opens.
            QTimer::singleShot(0, [ok] {
                (void)support::WaitFor([] {
                    return qobject_cast<CDlgVennorSave*>(QApplication::activeModalWidget()) != nullptr;
                });
                auto* name = qobject_cast<CDlgVennorSave*>(QApplication::activeModalWidget());
                if (!name)
                    return;
                // The name dialog is expected to suggest Untitled1.jpg, which is then replaced
                // with made.png.
                EXPECT_EQ(name->m_wndFileName->text(), "Untitled1.jpg");
                name->m_wndFileName->setText("made.png");
                ok ? name->accept() : name->reject();
            });
            QMetaObject::invokeMethod(folder, "accept");
            EXPECT_FALSE(folder->isVisible()) << folder->selectedFiles().join(",").toStdString();
        });
        pane->OnSave();
    }
    ASSERT_EQ(ExportPaths().size(), 1u);
    EXPECT_EQ(QFileInfo(ExportPaths()[0]).fileName(), "made.png");
    EXPECT_TRUE(QFileInfo::exists(dir.filePath("made.png")));
}

TEST_F(ControlPaneTest, DeleteAndDeleteAll)
{
    Create();
    const QString p = Photo("a.png", 200, 100);
    AddPhoto(p);
    const int b = AddPhoto(p, 500, 300);
    doc.SetModifiedFlag(false);
    // With no selected item, Delete changes neither the list nor the flag.
    pane->OnDelete(); // no row selected
    EXPECT_EQ(doc.m_items.GetCount(), 2);
    EXPECT_FALSE(doc.IsModified());
    // Selecting b through the hint is what makes it the target of the delete command.
    doc.UpdateAllViews(nullptr, COLLAGE_HINT_SELECT_ITEM, b);
    pane->OnCommand(ID_COLLAGE_DELETE);
    EXPECT_EQ(doc.m_items.GetCount(), 1);
    EXPECT_EQ(TrackerIds().size(), 1u);
    EXPECT_TRUE(doc.IsModified());
    // Delete All is expected to empty the items, the canvas trackers and the selection pane's
    // rows.
    pane->OnCommand(ID_COLLAGE_DELETE_ALL);
    EXPECT_TRUE(doc.m_items.IsEmpty());
    EXPECT_TRUE(canvas().m_trackers.empty());
    EXPECT_EQ(selection->RowCount(), 0);
}

} // namespace
