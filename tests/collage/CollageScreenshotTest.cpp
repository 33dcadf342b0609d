// The collage editor's windows on the sample frames and backgrounds. With
// DRAVIK_SCREENSHOT_DIR set, each is saved there as a picture to be looked at (the
// exported file and the printed page too).

#include <QApplication>
#include <QDir>
#include <QMainWindow>
#include <QMenu>
#include <QPainter>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include "collage/BatchListPane.h"
#include "collage/CLayoutDlg.h"
#include "collage/CZarnovaDoc.h"
#include "collage/CZarnovaView.h"
#include "collage/Canvas.h"
#include "collage/CollageHint.h"
#include "collage/CollageResources.h"
#include "collage/ControlPane.h"
#include "collage/FrameFiles.h"
#include "collage/ImageFrameTab.h"
#include "collage/ImageSettingsDlg.h"
#include "collage/PhotoTracker.h"
#include "collage/SelectionView.h"
#include "common/ThumbnailListModel.h"
#include "common/ThumbnailListView.h"
#include "framework/CPrintInfo.h"
#include "res/ResourceIds.h"
#include "collage/support/TrackerHost.h"
#include "support/Files.h"
#include "support/Pixels.h"
#include "support/Screenshots.h"
#include "support/Wait.h"

namespace {

// Every capture in this file is routed through this one function to the shared screenshot helper.
void Save(const QImage& img, const QString& name)
{
    support::SaveScreenshot(img, name);
}

class CollageScreens : public testing::Test
{
protected:
    // The current directory is switched to the sample data, so relative paths such as the
    // background and the frame files resolve. TearDown restores the previous directory.
    void SetUp() override
    {
        RegisterCollageResources();
        previous = QDir::currentPath();
        ASSERT_TRUE(QDir::setCurrent(support::SampleDataDir()));
        const QStringList frames = FindFrameFiles();
        // At least three frames are needed, because the specs use frame indices 0 to 2.
        ASSERT_GE(frames.size(), 3);
        // Spec holds the photo's pixel size, its position, its rotation in degrees, its opacity
        // from 0 to 255, and an index into frames, where -1 means no frame.
        struct Spec
        {
            int w, h, x, y, rotation, opacity, frame;
        };
        const Spec specs[] = {{700, 460, 260, 230, -8, 255, 0},
                              {600, 400, 760, 280, 12, 200, 1},
                              {520, 380, 420, 560, 4, 255, -1},
                              {560, 420, 780, 580, -15, 160, 2}};
        doc.m_strBackground = QStringLiteral("background/linen.bif");
        // The view is given the document and initialised before any item exists. It learns of each
        // item through the hints sent below.
        view.SetDocument(&doc);
        view.resize(1000, 700);
        view.OnInitialUpdate();
        selection.SetDocument(&doc);
        selection.resize(900, 120);
        int n = 0;
        for (const Spec& s : specs) {
            // Synthetic photos named photo0.png to photo3.png are written into the temporary
            // directory.
            const QString photo = dir.filePath(QStringLiteral("photo%1.png").arg(n++));
            support::PhotoLike(s.w, s.h).write(photo.toStdString());
            CollageItem item;
            item.path = photo;
            item.x = s.x;
            item.y = s.y;
            item.rotation = s.rotation;
            item.opacity = static_cast<unsigned char>(s.opacity);
            if (s.frame >= 0)
                item.framePath = frames[s.frame].toStdString();
            doc.m_items.Add(item);
            // Add broadcasts nothing, so each item is announced explicitly with ITEM_ADDED and its
            // id. One tracker per item is expected later.
            doc.UpdateAllViews(nullptr, COLLAGE_HINT_ITEM_ADDED, item.id);
            ids.push_back(item.id);
        }
        doc.UpdateAllViews(nullptr, COLLAGE_HINT_BACKGROUND_CHANGED);
        // Selecting the second photo is what later gives the yellow rotation handle and selection
        // row 1.
        doc.UpdateAllViews(nullptr, COLLAGE_HINT_SELECT_ITEM, ids[1]);
    }
    void TearDown() override { QDir::setCurrent(previous); }

    QString previous;
    QTemporaryDir dir;
    CZarnovaDoc doc;
    CZarnovaView view;
    SelectionView selection;
    std::vector<int> ids;
};

TEST_F(CollageScreens, ViewPanesDialogsExportAndPrint)
{
    Canvas& canvas = *view.GetCanvas();
    ASSERT_EQ(canvas.m_trackers.size(), 4u);
    view.show();
    ASSERT_TRUE(support::WaitForExposed(&view));
    const QImage shot = view.grab().toImage();
    Save(shot, "collage_view");
    // The shadow right of the canvas, the selected photo's yellow rotation handle.
    const QRect c = canvas.geometry();
    EXPECT_EQ(shot.pixel(c.right() + 1, c.center().y()), qRgb(95, 95, 95));
    const CRect handle = canvas.FindTracker(ids[1])->GetRotateHandleRect();
    // The handle rectangle is in canvas coordinates, so it is shifted by the canvas's top-left
    // corner to read the pixel from the view's grab.
    EXPECT_EQ(shot.pixel(c.topLeft() + handle.toQRect().center()), qRgb(255, 255, 0));

    // Releasing the right button over the first photo's centre should pop up its context menu. The
    // menu is captured and then closed so it does not stay active.
    canvas.OnRButtonUp(canvas.FindTracker(ids[0])->m_rect.CenterPoint());
    auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
    ASSERT_TRUE(menu);
    Save(menu->grab().toImage(), "collage_photo_menu");
    menu->close();

    {
        ImageSettingsDlg dlg(&doc, ids[1]);
        dlg.show();
        ASSERT_TRUE(support::WaitForExposed(&dlg));
        Save(dlg.grab().toImage(), "collage_settings_edit");
        // Tab 1 is the frame tab. Its list fills asynchronously, which is why the test waits for
        // the row count.
        dlg.m_wndTab->setCurrentIndex(1);
        // Every sample frame is readable: a row each, and "No Frame".
        const int rows = int(FindFrameFiles().size()) + 1;
        ASSERT_TRUE(support::WaitFor([&] { return dlg.m_frameTab->m_wndList->Model()->Count() == rows; }));
        Save(dlg.grab().toImage(), "collage_settings_frame");
        dlg.accept();
    }
    {
        // The layout dialog is seeded with the document's current canvas size.
        CLayoutDlg layout;
        layout.m_nWidth = doc.m_nWidth;
        layout.m_nHeight = doc.m_nHeight;
        layout.show();
        ASSERT_TRUE(support::WaitForExposed(&layout));
        Save(layout.grab().toImage(), "collage_layout");
    }
    {
        QMainWindow frame;
        ControlPane control;
        control.m_pDocument = &doc;
        // The arguments are the same as those used by ControlPaneTest::Create.
        ASSERT_TRUE(control.Create("Control Panel", &frame, CRect(0, 0, 150, 100), true,
                                   ID_VIEW_CONTROL_PANEL, 0x56004140));
        EXPECT_GE(control.m_backgrounds.size(), 3);
        frame.resize(260, 560);
        frame.show();
        ASSERT_TRUE(support::WaitForExposed(&frame));
        // The layouts the show posted, before the picture is taken.
        QCoreApplication::sendPostedEvents();
        Save(control.grab().toImage(), "collage_control_pane");
    }
    selection.show();
    ASSERT_TRUE(support::WaitForExposed(&selection));
    // Row 1 matches ids[1], which was selected in SetUp.
    EXPECT_EQ(selection.SelectedRow(), 1);
    Save(selection.grab().toImage(), "collage_selection_pane");

    // Without a screenshot directory, the export goes to the temporary directory and is discarded
    // with it.
    const QString out = support::ScreenshotDir().isEmpty()
                            ? dir.filePath("export.png")
                            : QDir(support::ScreenshotDir()).filePath("collage_export.png");
    ASSERT_TRUE(canvas.Export(out));
    QImage exported(out);
    // The exported picture is expected at 1024 by 768, independent of the 1000 by 700 view.
    EXPECT_EQ(exported.size(), QSize(1024, 768));

    // The page is white with a 25-pixel margin on each side. The test expects a point near the top
    // to stay white and a point in the middle to hold printed content.
    QImage page(850, 1100, QImage::Format_RGB32);
    page.fill(Qt::white);
    CPrintInfo info;
    info.m_rectDraw = CRect(25, 25, 825, 1075);
    {
        QPainter p(&page);
        view.OnPrint(&p, &info);
    }
    EXPECT_EQ(page.pixel(425, 100), qRgb(255, 255, 255));
    EXPECT_NE(page.pixel(425, 550), qRgb(255, 255, 255));
    Save(page, "collage_printed_page");
}

} // namespace
