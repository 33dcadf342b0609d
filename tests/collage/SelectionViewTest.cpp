#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>

#include <QFile>

#include <gtest/gtest.h>

#include "collage/CollageHint.h"
#include "collage/PhotoTracker.h"
#include "common/ThumbnailListModel.h"
#include "common/ThumbnailListView.h"
#include "framework/DecodeBatch.h"
#include "support/ScopedHook.h"
#include "collage/support/CollageSetup.h"
#include "collage/support/FrameFixtures.h"
#include "support/Files.h"
#include "support/Pixels.h"

namespace {

class SelectionViewTest : public CollageSetup
{
protected:
    // A one-colour photo; its cell's centre shows the colour.
    QString Solid(const QString& name, const support::Pixel& c)
    {
        const QString path = dir.filePath(name);
        support::SolidPicture(120, 80, c).write(path.toStdString());
        return path;
    }
    QRgb CellCentre(int row) const { return selection->m_imageList.GetImage(row).pixel(48, 48); }
};

const QRgb kRed = qRgb(255, 0, 0), kGreen = qRgb(0, 255, 0), kBlue = qRgb(0, 0, 255);

TEST_F(SelectionViewTest, RowsFollowTheOrderAndClicksSelectOnTheCanvas)
{
    const int a = AddPhoto(Solid("a.png", {255, 0, 0, 255}), 200, 200);
    const int b = AddPhoto(Solid("b.png", {0, 255, 0, 255}), 400, 300);
    const int c = AddPhoto(Solid("c.png", {0, 0, 255, 255}), 600, 400);
    ASSERT_EQ(selection->RowCount(), 3);
    EXPECT_EQ(CellCentre(0), kRed);
    canvas().BringToTop(a);
    ASSERT_EQ(selection->RowCount(), 3);
    EXPECT_EQ(CellCentre(0), kGreen);
    EXPECT_EQ(CellCentre(1), kBlue);
    EXPECT_EQ(CellCentre(2), kRed);
    EXPECT_EQ(selection->SelectedRow(), -1);
    recorder.calls.clear();
    selection->OnClick(0);
    EXPECT_EQ(canvas().m_nSelected, b);
    ASSERT_FALSE(recorder.calls.empty());
    EXPECT_EQ(recorder.calls[0].sender, selection.get());
    // Selected on the canvas: highlighted here; deselected: cleared.
    canvas().OnMouseDown(
        CPoint(static_cast<int>(600 * canvas().m_dZoom), static_cast<int>(400 * canvas().m_dZoom)));
    EXPECT_EQ(canvas().m_nSelected, c);
    EXPECT_EQ(selection->SelectedRow(), 1);
    canvas().OnMouseDown(CPoint(5, 5));
    EXPECT_EQ(selection->SelectedRow(), -1);
    // A click beside the rows sends nothing.
    recorder.calls.clear();
    selection->OnClick(-1);
    EXPECT_TRUE(recorder.calls.empty());
}

TEST_F(SelectionViewTest, ReorderKeepsCellsOfPhotosWhoseFilesAreGone)
{
    const QString ap = Solid("a.png", {255, 0, 0, 255});
    const int a = AddPhoto(ap, 200, 200);
    AddPhoto(Solid("b.png", {0, 255, 0, 255}), 400, 300);
    ASSERT_TRUE(QFile::remove(ap));
    canvas().MoveUp(a);
    EXPECT_EQ(CellCentre(0), kGreen);
    EXPECT_EQ(CellCentre(1), kRed);
}

// A photo the canvas holds decoded gets its cell from that copy, not from a second decode:
// with the file gone, a second record of it still shows the picture.
TEST_F(SelectionViewTest, CellComesFromTheCanvasCopyOfThePhoto)
{
    const QString ap = Solid("a.png", {255, 0, 0, 255});
    AddPhoto(ap, 200, 200);
    ASSERT_TRUE(QFile::remove(ap));
    AddPhoto(ap, 400, 300);
    ASSERT_EQ(selection->RowCount(), 2);
    EXPECT_EQ(CellCentre(1), kRed);
}

// While the canvas decodes a photo, its cell waits for that picture (a rebuild too) instead
// of decoding the photo a second time on the window thread.
TEST_F(SelectionViewTest, CellOfAPhotoOnItsWayIsMadeWhenItsPictureArrives)
{
    // As in the main window, this view hears of a record before the canvas makes its tracker.
    doc.RemoveView(view.get());
    doc.AddView(view.get());
    const int a = AddPhoto(Solid("a.png", {0, 255, 0, 255}), 400, 300);
    std::mutex mutex;
    std::condition_variable changed;
    bool open = false;
    const support::ScopedHook guard(&DecodeBatch::SetWorkerHookForTesting, [&] {
        std::unique_lock<std::mutex> lock(mutex);
        changed.wait_for(lock, std::chrono::seconds(10), [&] { return open; });
    });
    CollageItem item;
    item.path = Solid("b.png", {255, 0, 0, 255});
    doc.m_items.Add(item);
    doc.UpdateAllViews(nullptr, COLLAGE_HINT_ITEM_ADDED, item.id);
    ASSERT_EQ(selection->RowCount(), 2);
    EXPECT_NE(CellCentre(1), kRed);
    canvas().BringToTop(a); // rebuilds the rows
    EXPECT_NE(CellCentre(0), kRed);
    EXPECT_EQ(CellCentre(1), kGreen);
    {
        const std::lock_guard<std::mutex> lock(mutex);
        open = true;
    }
    changed.notify_all();
    ASSERT_TRUE(WaitForLoads());
    EXPECT_EQ(CellCentre(0), kRed);
    EXPECT_EQ(CellCentre(1), kGreen);
}

// A photo shown too small on the canvas for its copy to serve: the cell is read from the file
// by a worker, not on the window thread.
TEST_F(SelectionViewTest, CellOfAPhotoShownSmallIsReadByAWorker)
{
    std::atomic<int> pieces{0};
    const support::ScopedHook guard(&DecodeBatch::SetWorkerHookForTesting, [&pieces] { ++pieces; });
    AddPhoto(Solid("a.png", {255, 0, 0, 255}), 200, 200, 60, 40);
    ASSERT_FALSE(PhotoTracker::FindDecoded(dir.filePath("a.png"), QSize(192, 192)));
    EXPECT_EQ(CellCentre(0), kRed);
    EXPECT_EQ(pieces, 2) << "the tracker's load and the cell's read";
}

TEST_F(SelectionViewTest, DeleteRemovesExactlyTheSelectedRecord)
{
    const int a = AddPhoto(Solid("a.png", {255, 0, 0, 255}), 200, 200);
    support::WriteFile(dir.filePath("bad.png"), "not a picture");
    const int bad = AddPhoto(dir.filePath("bad.png"));
    const int c = AddPhoto(Solid("c.png", {0, 0, 255, 255}), 600, 400);
    ASSERT_EQ(selection->RowCount(), 3);
    EXPECT_EQ(CellCentre(1), qRgb(255, 255, 255)); // no picture, blank cell
    selection->OnClick(1);
    selection->m_wndList->setCurrentIndex(selection->m_wndList->Model()->index(1));
    doc.UpdateAllViews(nullptr, COLLAGE_HINT_DELETE_SELECTED);
    EXPECT_EQ(ListIds(), (std::vector<int>{a, c}));
    EXPECT_EQ(TrackerIds(), (std::vector<int>{a, c}));
    ASSERT_EQ(selection->RowCount(), 2);
    EXPECT_EQ(CellCentre(0), kRed);
    EXPECT_EQ(CellCentre(1), kBlue);
    EXPECT_EQ(selection->SelectedRow(), -1);
    (void)bad;
    // Nothing selected: Delete does nothing.
    doc.UpdateAllViews(nullptr, COLLAGE_HINT_DELETE_SELECTED);
    EXPECT_EQ(doc.m_items.GetCount(), 2);
}

TEST_F(SelectionViewTest, ChangedItemKeepsItsCell)
{
    const int a = AddPhoto(Solid("a.png", {255, 0, 0, 255}), 200, 200);
    Item(a).opacity = 80;
    doc.UpdateAllViews(nullptr, COLLAGE_HINT_ITEM_CHANGED, a);
    EXPECT_EQ(CellCentre(0), kRed);
    doc.m_items.RemoveAll();
    doc.UpdateAllViews(nullptr, COLLAGE_HINT_ITEMS_CLEARED);
    EXPECT_EQ(selection->RowCount(), 0);
}

} // namespace
