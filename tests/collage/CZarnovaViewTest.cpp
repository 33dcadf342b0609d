/*
 * Tests the collage view through a fixture that supplies a document, a view, its canvas, a
 * selection view and a recorder of update hints. Each test calls the view's handlers directly:
 * painting, a mouse release, a repeated initial update, resizes, print and the print command. It
 * then checks pixels, canvas geometry, trackers, the selection and the recorded hints. The fixture
 * leaves the canvas at (7, 5), 786 x 590 in an 800 x 600 view, and several expected coordinates
 * rest on that. The last test runs the whole path: drops, a dialog edit, save, reopen, export and
 * print to PDF.
 */
#include <QApplication>
#include <QDragEnterEvent>
#include <QFile>
#include <QFileInfo>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>
#include <QPrinter>
#include <QRegularExpression>
#include <QSlider>
#include <QTest>

#include <gtest/gtest.h>

#include "collage/CollageHint.h"
#include "framework/PlatformIds.h"
#include "collage/ImageEditTab.h"
#include "collage/ImageSettingsDlg.h"
#include "collage/PhotoTracker.h"
#include "common/PictureDragData.h"
#include "framework/CPrintInfo.h"
#include "collage/support/CollageSetup.h"
#include "collage/support/FrameFixtures.h"
#include "res/ResourceIds.h"
#include "support/Files.h"
#include "support/Pixels.h"
#include "support/ScopedHook.h"
#include "support/Wait.h"

namespace {

class CZarnovaViewTest : public CollageSetup
{
protected:
    // A 400 x 300 collage with a red 200 x 100 photo (no border) in its middle.
    void RedInTheMiddle()
    {
        doc.m_nWidth = 400;
        doc.m_nHeight = 300;
        // The resize hint makes the views refit to the new collage size before the photo is added.
        doc.UpdateAllViews(nullptr, COLLAGE_HINT_CANVAS_RESIZED);
        support::SolidPicture(200, 100, support::Pixel{255, 0, 0, 255})
            .write(dir.filePath("red.png").toStdString());
        // The photo is centred at (200, 150), so it spans 100..300 by 100..200 in collage
        // coordinates.
        const int id = AddPhoto(dir.filePath("red.png"), 200, 150, 200, 100);
        // Without the white border the photo's edge pixels are red, so the print checks near its
        // corner hold.
        Item(id).whiteBorder = false;
        doc.UpdateAllViews(nullptr, COLLAGE_HINT_ITEM_CHANGED, id);
        // Clearing the flag lets the print tests prove that printing leaves the document
        // unmodified.
        doc.SetModifiedFlag(false);
    }
};

TEST_F(CZarnovaViewTest, GroundAndShadowAroundTheCanvas)
{
    // Depth 32 takes the shaded-shadow path; depth 8 below takes the dotted one.
    view->m_nScreenDepth = 32;
    QImage img(view->size(), QImage::Format_RGB32);
    {
        QPainter p(&img);
        view->OnEraseBkgnd(&p);
        view->OnDraw(&p);
    }
    const QRect c = canvas().geometry(); // (7, 5) 786 x 590
    const int cr = c.x() + c.width(), cb = c.y() + c.height();
    // The shade is darkest (95) at the canvas's bottom-right corner and reaches the ground grey
    // (190) four pixels out.
    EXPECT_EQ(img.pixel(cr, cb), qRgb(95, 95, 95));
    EXPECT_EQ(img.pixel(cr + 4, cb + 4), qRgb(190, 190, 190));
    EXPECT_EQ(img.pixel(c.x() + 9, cb + 2), qRgb(133, 133, 133));
    EXPECT_EQ(img.pixel(cr + 3, c.y() + 8), qRgb(152, 152, 152));
    EXPECT_EQ(img.pixel(c.x() + 3, cb + 1), qRgb(190, 190, 190));
    EXPECT_EQ(img.pixel(cr + 1, c.y() + 2), qRgb(190, 190, 190));
    // On a palette screen the dots lie below and right of the canvas.
    view->m_nScreenDepth = 8;
    // The image is filled with the ground grey instead of erased, so any black pixel found below
    // comes from OnDraw alone.
    img.fill(qRgb(190, 190, 190));
    {
        QPainter p(&img);
        view->OnDraw(&p);
    }
    int dark = 0;
    // Scans the two rows under the canvas from x + 2 to the right edge + 3 and counts columns
    // black in either row.
    for (int x = c.x() + 2; x <= cr + 3; ++x)
        dark += img.pixel(x, cb + 1) == qRgb(0, 0, 0) || img.pixel(x, cb + 2) == qRgb(0, 0, 0);
    EXPECT_GT(dark, 0);
    EXPECT_EQ(img.pixel(cr + 4, cb + 1), qRgb(190, 190, 190));
}

TEST_F(CZarnovaViewTest, ReleaseOnTheMarginDeselects)
{
    const int id = AddPhoto(Photo("a.png", 200, 100));
    doc.UpdateAllViews(selection.get(), COLLAGE_HINT_SELECT_ITEM, id);
    ASSERT_EQ(canvas().m_nSelected, id);
    // (2, 2) lies in the view's margin, left of and above the canvas at (7, 5), so the release
    // hits no photo.
    QMouseEvent release(QEvent::MouseButtonRelease, QPointF(2, 2), view->mapToGlobal(QPointF(2, 2)),
                        Qt::LeftButton, Qt::NoButton, {});
    QApplication::sendEvent(view.get(), &release);
    EXPECT_EQ(canvas().m_nSelected, -1);
    // The deselection hint carries the id of the photo that was selected.
    EXPECT_EQ(recorder.Codes().back(), std::make_pair(int(COLLAGE_HINT_ITEM_DESELECTED), id));
}

TEST_F(CZarnovaViewTest, InitialUpdateAgainKeepsEverything)
{
    const int id = AddPhoto(Photo("a.png", 200, 100));
    doc.UpdateAllViews(selection.get(), COLLAGE_HINT_SELECT_ITEM, id);
    const QRect before = canvas().geometry();
    // Both views get a second initial update; none of them may rebuild the canvas, trackers,
    // selection or rows.
    view->OnInitialUpdate();
    selection->OnInitialUpdate();
    EXPECT_EQ(canvas().geometry(), before);
    EXPECT_EQ(TrackerIds(), std::vector<int>{id});
    EXPECT_EQ(canvas().m_nSelected, id);
    EXPECT_EQ(selection->RowCount(), 1);
}

// Resizes of one event-loop turn are served by one refit at the last size; a refit at the
// same zoom keeps every photo's picture, a new zoom rebuilds it.
TEST_F(CZarnovaViewTest, ResizesRefitOnceAndRenderOnlyOnANewZoom)
{
    const int id = AddPhoto(Photo("a.png", 200, 100));
    view->show();
    ASSERT_TRUE(support::WaitForExposed(view.get()));
    QCoreApplication::processEvents();
    const QRect before = canvas().geometry();
    // The bitmap's cache key changes only when the picture is rebuilt, so equal keys mean the
    // picture was kept.
    const qint64 picture = canvas().FindTracker(id)->Bitmap().cacheKey();
    view->resize(500, 400);
    // 1210 - 10 by 910 - 10 holds 1024 x 768 at zoom 1, centred at ((1210 - 1024) / 2, (910 - 768)
    // / 2) = (93, 71).
    view->resize(1210, 910);
    // Both resizes are still pending: the refit waits for the event loop.
    EXPECT_EQ(canvas().geometry(), before);
    QCoreApplication::processEvents();
    EXPECT_EQ(canvas().geometry(), QRect(93, 71, 1024, 768));
    const qint64 atFullZoom = canvas().FindTracker(id)->Bitmap().cacheKey();
    EXPECT_NE(atFullZoom, picture);
    // A refit at the same size keeps zoom 1, so the photo's picture is not rebuilt.
    view->FitCanvas();
    EXPECT_EQ(canvas().FindTracker(id)->Bitmap().cacheKey(), atFullZoom);
}

TEST_F(CZarnovaViewTest, PrintDrawsTheComposedCollageFittedAndCentred)
{
    RedInTheMiddle();
    QImage page(800, 800, QImage::Format_RGB32);
    page.fill(Qt::white);
    CPrintInfo info;
    info.m_rectDraw = CRect(0, 0, 800, 800);
    {
        QPainter p(&page);
        // The scale is min(800 / 400, 800 / 300) = 2, giving 800 x 600, centred vertically with
        // 100 white rows above and below.
        view->OnPrint(&p, &info);
    }
    // 400 x 300 scaled by 2 to 800 x 600, from y = 100: the photo covers 200..600 x 300..500.
    EXPECT_EQ(page.pixel(400, 400), qRgb(255, 0, 0));
    EXPECT_EQ(page.pixel(210, 310), qRgb(255, 0, 0));
    // Inside the collage but left of the photo: the collage has no background, so this is black.
    EXPECT_EQ(page.pixel(100, 400), qRgb(0, 0, 0));
    EXPECT_EQ(page.pixel(400, 250), qRgb(0, 0, 0));
    EXPECT_EQ(page.pixel(400, 50), qRgb(255, 255, 255));
    EXPECT_EQ(page.pixel(400, 750), qRgb(255, 255, 255));
    EXPECT_FALSE(doc.IsModified());
}

TEST_F(CZarnovaViewTest, PrintToPdfMakesOnePage)
{
    RedInTheMiddle();
    const QString pdf = dir.filePath("out.pdf");
    // The hook takes the place of the print dialog: it sends the output to a PDF file and returns
    // true as if the user confirmed.
    support::ScopedHook hook(&CView::SetPrintDialogHook, [&](QPrinter& printer, CPrintInfo&) {
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(pdf);
        return true;
    });
    view->OnCommand(ID_FILE_PRINT);
    QFile file(pdf);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray bytes = file.readAll();
    EXPECT_TRUE(bytes.startsWith("%PDF"));
    // "[^s]" keeps "/Pages" out of the count, so only page objects are counted.
    EXPECT_EQ(QString::fromLatin1(bytes).count(QRegularExpression(QStringLiteral("/Type\\s*/Page[^s]"))), 1);
    EXPECT_FALSE(doc.IsModified());
}

} // namespace

namespace {

// A collage built by drops, edited in the dialog, saved, opened again, exported and printed.
TEST_F(CZarnovaViewTest, DropEditSaveOpenExportPrint)
{
    doc.m_strBackground = WriteBackground("blue.bif", "#0000ff", 40, 30);
    doc.UpdateAllViews(nullptr, COLLAGE_HINT_BACKGROUND_CHANGED);
    const QString photos[] = {Photo("a.png", 400, 300), Photo("b.jpg", 300, 400)};
    const QPoint at[] = {QPoint(200, 200), QPoint(500, 300)};
    for (int i = 0; i < 2; ++i) {
        std::unique_ptr<QMimeData> data = PictureDragData::Make(photos[i]);
        QDragEnterEvent enter(at[i], Qt::CopyAction, data.get(), Qt::LeftButton, {});
        // The enter event precedes the drop so that the canvas accepts the drag.
        QApplication::sendEvent(&canvas(), &enter);
        QDropEvent drop(QPointF(at[i]), Qt::CopyAction, data.get(), Qt::LeftButton, {});
        QApplication::sendEvent(&canvas(), &drop);
    }
    ASSERT_EQ(TrackerIds().size(), 2u);
    const int first = doc.m_items.GetAt(0).id;
    {
        ImageSettingsDlg dlg(&doc, first);
        dlg.m_editTab->m_wndOpacity->setValue(150);
        dlg.m_editTab->m_wndRotation->setValue(20);
        // Accepting writes opacity 150 and rotation 20 to the first item and marks the document
        // modified.
        dlg.accept();
    }
    ASSERT_TRUE(doc.IsModified());
    const QString pic = dir.filePath("collage.pic");
    ASSERT_TRUE(doc.OnSaveDocument(pic));
    EXPECT_FALSE(doc.IsModified());
    const std::vector<int> savedIds = ListIds();

    // Reopening must restore the same ids in the same order in the list, the trackers and the
    // selection rows.
    ASSERT_TRUE(doc.OnOpenDocument(pic));
    EXPECT_EQ(ListIds(), savedIds);
    EXPECT_EQ(TrackerIds(), savedIds);
    EXPECT_EQ(selection->RowCount(), 2);
    EXPECT_EQ(Item(first).opacity, 150);
    EXPECT_EQ(Item(first).rotation, 20);

    const QString out = dir.filePath("collage.png");
    ASSERT_TRUE(canvas().Export(out));
    Magick::Image written;
    written.read(out.toStdString());
    // The export is made at the collage's own width, not at the canvas's zoomed size.
    EXPECT_EQ(written.columns(), 1024u);
    // A point far from both drops shows the blue background.
    EXPECT_EQ(support::PixelAt(written, 1000, 10), (support::Pixel{0, 0, 255, 255}));

    const QString pdf = dir.filePath("collage.pdf");
    support::ScopedHook hook(&CView::SetPrintDialogHook, [&](QPrinter& printer, CPrintInfo&) {
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(pdf);
        return true;
    });
    view->OnCommand(ID_FILE_PRINT);
    EXPECT_TRUE(QFileInfo(pdf).size() > 0);
    EXPECT_FALSE(doc.IsModified());
}

} // namespace
