/*
 * Screenshot tests for the picture browser. The first test fills a folder with generated JPEGs,
 * optional system PNGs and one unreadable file. It opens the collage and batch selection panes on
 * that folder and holds one photo's decoding to capture both panes mid-load, then again once every
 * row has finished. The second test opens a large picture full screen, zooms and pans it, and
 * captures the window and its right-click menu.
 */
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QMenu>
#include <QMainWindow>
#include <QTest>

#include <Magick++.h>

#include "batch/CTolvaneDoc.h"
#include "browser/BPictureSelectionPane.h"
#include "browser/BThumbnailView.h"
#include "browser/BrowserSplitter.h"
#include "browser/FolderView.h"
#include "browser/PictureSelectionPane.h"
#include "browser/support/BrowserFixtures.h"
#include "collage/CZarnovaDoc.h"
#include "common/ThumbnailListModel.h"
#include "common/ThumbnailListView.h"
#include "support/Files.h"
#include "support/Screenshots.h"

#include <gtest/gtest.h>

using namespace browser_fixtures;

namespace {

// Photo-like pictures, a few of the system's own PNGs and an unreadable file.
QStringList MakeFolder(const QString& folder)
{
    // Only the four JPEG names are returned; the copied PNGs and the unreadable file are left out.
    QStringList names;
    const char* plasma[] = {"plasma:fractal", "plasma:red-yellow", "plasma:blue-green",
                            "plasma:purple-orange"};
    for (int i = 0; i < 4; ++i) {
        Magick::Image photo;
        photo.size(Magick::Geometry(320, 240));
        // The size must be set before reading a plasma picture, which makes each one 320 x 240.
        photo.read(plasma[i]);
        // Gives IMG_100.JPG to IMG_103.JPG, with upper-case extensions.
        const QString name = QString("IMG_%1.JPG").arg(100 + i);
        WriteBytes(folder, name, support::Encode(photo, "JPEG"));
        names.append(name);
    }
    for (const char* system : {"/usr/share/icons/Adwaita/512x512/places/folder-pictures.png",
                               "/usr/share/doc/libgraphicsmagick++1-dev/www/Magick++/Image.png"}) {
        // The PNGs are copied only where they exist, so the file count varies and callers count
        // the folder afterwards.
        if (QFile::exists(system))
            QFile::copy(system, folder + '/' + QFileInfo(system).fileName());
    }
    // This file is the one row expected to end as a failure.
    WriteBytes(folder, "damaged.jpg", "this is not a picture");
    return names;
}

// Every row but those of `held` (a path's ending) has its picture or its failure.
bool LoadedBut(const ThumbnailListModel& model, const QString& held)
{
    for (int i = 0; i < model.Count(); ++i) {
        // An empty `held` exempts no row. A row's value holds its file path.
        const bool isHeld = !held.isEmpty() && model.At(i).value.toString().endsWith(held);
        if (!isHeld && model.At(i).text == "Loading...")
            return false;
    }
    return true;
}

template <typename Pane, typename Doc> struct PaneWindow
{
    PaneWindow()
    {
        window.setWindowTitle("DRAVIK Photo");
        // The pane gets its document before Create is called.
        pane.m_pDocument = &doc;
        window.resize(420, 640);
        EXPECT_TRUE(pane.Create("Picture Browser", &window, CRect(0, 0, 200, 0), true, 32701, 0x10000000));
        window.addDockWidget(Qt::LeftDockWidgetArea, &pane);
        window.setCentralWidget(new QWidget);
        window.resizeDocks({&pane}, {250}, Qt::Horizontal);
        window.show();
        EXPECT_TRUE(support::WaitForExposed(&window));
    }
    BrowserSplitter& Splitter() { return *static_cast<BrowserSplitter*>(pane.m_wndSplitter); }
    ThumbnailListModel& Model() { return *Splitter().GetThumbnailView()->GetListCtrl()->Model(); }

    // Members are built in the order doc, window, pane and destroyed in reverse, so the pane goes
    // before the window and document it uses.
    Doc doc;
    QMainWindow window;
    Pane pane;
};

TEST(BrowserScreenshots, BothPanesLoadingAndLoadedWithAFailedRow)
{
    QTemporaryDir dir;
    const QStringList jpegs = MakeFolder(dir.path());
    // The count is taken after MakeFolder because it includes however many PNGs were copied: 5
    // plus 0 to 2.
    const int files = int(QDir(dir.path()).entryList(QDir::Files).size());

    PaneWindow<PictureSelectionPane, CZarnovaDoc> collage;
    PaneWindow<BPictureSelectionPane, CTolvaneDoc> batch;
    {
        // Two of the photos held: their rows stay "Loading..." for the first picture.
        DecodeGate gate(jpegs[1]);
        SelectFolder(*collage.Splitter().GetFolderView(), dir.path());
        SelectFolder(*batch.Splitter().GetFolderView(), dir.path());
        ASSERT_TRUE(WaitFor([&] { return gate.Held() == 2; }));
        // The batch count is checked here; the collage count is only checked once loading is done.
        ASSERT_TRUE(WaitFor([&] { return batch.Model().Count() == files; }));
        ASSERT_TRUE(WaitFor([&] { return LoadedBut(batch.Model(), jpegs[1]) && LoadedBut(collage.Model(), jpegs[1]); }));
        // The held photo's batch row must still show "Loading..." when the screenshots are taken.
        for (int i = 0; i < batch.Model().Count(); ++i) {
            if (batch.Model().At(i).value.toString().endsWith(jpegs[1])) {
                EXPECT_EQ("Loading...", batch.Model().At(i).text);
            }
        }
        support::SaveScreenshot(collage.window, "browser-collage-loading");
        support::SaveScreenshot(batch.window, "browser-batch-loading");
    }
    // The collage view lists upper-case JPG names too; the batch one the same files.
    ASSERT_TRUE(WaitFor([&] {
        // With the gate gone, every row of both panes must finish.
        return collage.Model().Count() == files && LoadedBut(batch.Model(), {}) && LoadedBut(collage.Model(), {});
    }));
    support::SaveScreenshot(collage.window, "browser-collage-loaded");
    support::SaveScreenshot(batch.window, "browser-batch-loaded");
    int failed = 0;
    for (int i = 0; i < batch.Model().Count(); ++i)
        failed += batch.Model().At(i).toolTip.isEmpty() ? 0 : 1;
    EXPECT_EQ(1, failed);
}

TEST(BrowserScreenshots, FullScreenAtOneAndTwoAndItsMenu)
{
    QTemporaryDir dir;
    Magick::Image photo;
    photo.size(Magick::Geometry(400, 300));
    photo.read("plasma:fractal");
    // Enlarged to 1600 x 1200, bigger than the 1280 x 800 window.
    photo.resize(Magick::Geometry(1600, 1200));
    const QString path = WriteBytes(dir.path(), "IMG_2040.JPG", support::Encode(photo, "JPEG"));
    FullscreenWnd wnd;
    wnd.m_pictures = {path};
    // Opens the first picture of m_pictures.
    wnd.Open(0);
    wnd.resize(1280, 800);
    ASSERT_TRUE(support::WaitForExposed(&wnd));
    // The first screenshot waits until decoding has finished.
    ASSERT_TRUE(WaitFor([&] { return !wnd.IsDecoding(); }));
    EXPECT_GT(wnd.m_image.columns(), 0u); // a copy at about the screen's size
    support::SaveScreenshot(wnd, "fullscreen-zoom-1.0");
    // The second screenshot is saved under the name for zoom 2.0.
    for (int i = 0; i < 10; ++i)
        wnd.OnZoomIn();
    wnd.m_nPanX = 300;
    wnd.UpdatePanLimits();
    // At this zoom a pan of 300 stays within the limits that UpdatePanLimits sets.
    EXPECT_EQ(300, wnd.m_nPanX);
    support::SaveScreenshot(wnd, "fullscreen-zoom-2.0");
    // A right click opens the window's menu, which is checked and captured next.
    QTest::mouseClick(&wnd, Qt::RightButton, {}, QPoint(100, 100));
    ASSERT_TRUE(wnd.GetMenu());
    ASSERT_TRUE(support::WaitForExposed(wnd.GetMenu()));
    support::SaveScreenshot(*wnd.GetMenu(), "fullscreen-menu");
    // The menu is closed before the window exits.
    wnd.GetMenu()->close();
    wnd.OnExit();
}

} // namespace
