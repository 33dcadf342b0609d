/*
 * Tests the list model and the icon view that shows thumbnails from a ThumbnailList. Rows builds
 * sample rows: their text, an image index that alternates 0 and 1, an empty tooltip, a value equal
 * to the row number, and a drag flag that is off only for row 1. The model test checks signal
 * counts and row contents through InsertRows, SetRow, RemoveRow and RemoveAll. The view tests show
 * the widget, grab its viewport to read the painted colours, and call the exposed startDrag
 * directly to see which rows reach the drag handler.
 */
#include "common/ThumbnailListView.h"

#include <QSignalSpy>
#include <QTest>

#include "common/ThumbnailDelegate.h"
#include "common/ThumbnailList.h"
#include "common/ThumbnailListModel.h"
#include "support/Wait.h"

#include <gtest/gtest.h>

namespace {

// Exposes the drag start that a mouse drag would reach.
class DragProbe : public ThumbnailListView
{
public:
    using ThumbnailListView::startDrag;
};

std::vector<ThumbnailListModel::Row> Rows(int n)
{
    std::vector<ThumbnailListModel::Row> rows;
    for (int i = 0; i < n; ++i)
        rows.push_back({QString("row %1").arg(i), i % 2, {}, i, i != 1});
    return rows;
}

TEST(ThumbnailListModel, RowsGoInInOneStepAndKeepTheirFields)
{
    ThumbnailListModel model;
    QSignalSpy inserted(&model, &QAbstractItemModel::rowsInserted);
    model.InsertRows(0, Rows(5));
    // One signal for five rows: the batch goes in as a single insertion, not row by row.
    ASSERT_EQ(1, inserted.count());
    EXPECT_EQ(5, model.rowCount());
    EXPECT_EQ("row 3", model.index(3).data().toString());
    EXPECT_EQ(1, model.index(3).data(ThumbnailListModel::ImageRole).toInt());
    EXPECT_EQ(3, model.index(3).data(ThumbnailListModel::ValueRole).toInt());
    EXPECT_FALSE(model.flags(model.index(1)) & Qt::ItemIsDragEnabled);
    EXPECT_TRUE(model.flags(model.index(2)) & Qt::ItemIsDragEnabled);

    QSignalSpy changed(&model, &QAbstractItemModel::dataChanged);
    model.SetRow(2, {"done", 7, "tip", {}, true});
    // Row 9 lies past the five rows, so this call changes nothing and emits no signal; hence only
    // one dataChanged.
    model.SetRow(9, {"outside", 7, {}, {}, true});
    ASSERT_EQ(1, changed.count());
    EXPECT_EQ("tip", model.index(2).data(Qt::ToolTipRole).toString());
    // An empty tooltip gives an invalid variant, not an empty string.
    EXPECT_FALSE(model.index(3).data(Qt::ToolTipRole).isValid());

    model.RemoveRow(0);
    // Once row 0 is removed, the row set to "done" moves from index 2 to index 1.
    EXPECT_EQ("done", model.index(1).data().toString());
    model.RemoveAll();
    EXPECT_EQ(0, model.rowCount());
}

TEST(ThumbnailListView, IconViewWithStaticUniformCellsThatReflow)
{
    ThumbnailList list;
    ASSERT_TRUE(list.Create(64, 64));
    ThumbnailListView view;
    view.SetImageList(&list);
    view.Model()->InsertRows(0, Rows(12));
    EXPECT_EQ(QListView::IconMode, view.viewMode());
    EXPECT_EQ(QListView::Static, view.movement());
    EXPECT_TRUE(view.uniformItemSizes());
    // Dragging stays off until a drag handler is set.
    EXPECT_FALSE(view.dragEnabled());

    view.resize(260, 400);
    view.show();
    ASSERT_TRUE(support::WaitForExposed(&view));
    const QModelIndex fourth = view.Model()->index(3);
    // At 260 pixels wide, the fourth cell sits on a lower row than the first.
    const int narrowY = view.visualRect(fourth).y();
    view.resize(900, 400);
    // Wider: the fourth cell moves up into the first row (once the window has its new size).
    EXPECT_TRUE(support::WaitFor([&] { return view.visualRect(fourth).y() < narrowY; }));
    EXPECT_EQ(view.visualRect(view.Model()->index(0)).y(), view.visualRect(fourth).y());
}

TEST(ThumbnailListView, CellsAreDrawnFromTheImageList)
{
    ThumbnailList list;
    ASSERT_TRUE(list.Create(64, 64));
    list.SetImageCount(2);
    QImage red(64, 64, QImage::Format_RGB32);
    red.fill(QColor(200, 0, 0));
    ASSERT_TRUE(list.Replace(1, red));
    ThumbnailListView view;
    view.SetImageList(&list);
    view.Model()->AppendRow({"white", 0, {}, {}, true});
    view.Model()->AppendRow({"red", 1, {}, {}, true});
    view.resize(400, 200);
    view.show();
    ASSERT_TRUE(support::WaitForExposed(&view));
    const QImage shot = view.viewport()->grab().toImage();
    const QPoint white = view.visualRect(view.Model()->index(0)).center();
    const QPoint redAt = view.visualRect(view.Model()->index(1)).center();
    // The centre of a cell's picture lies above the text: sample there.
    const int pictureY = view.visualRect(view.Model()->index(0)).top() + 36;
    // Cell 0 shows image 0, which SetImageCount left white; cell 1 shows the red image put at
    // index 1.
    EXPECT_EQ(QColor(Qt::white), shot.pixelColor(white.x(), pictureY));
    EXPECT_EQ(QColor(200, 0, 0), shot.pixelColor(redAt.x(), pictureY));
}

TEST(ThumbnailListView, DragHandlerGetsOnlyDraggableRows)
{
    DragProbe view;
    view.Model()->InsertRows(0, Rows(3));
    std::vector<int> dragged;
    view.setCurrentIndex(view.Model()->index(2));
    view.startDrag(Qt::CopyAction); // no handler yet: nothing
    view.SetDragHandler([&](int row) { dragged.push_back(row); });
    EXPECT_TRUE(view.dragEnabled());
    EXPECT_EQ(QAbstractItemView::DragOnly, view.dragDropMode());
    // Row 2 is current and draggable, so this call is recorded. After row 1, which has no drag
    // flag, becomes current, the next call adds nothing.
    view.startDrag(Qt::CopyAction);
    view.setCurrentIndex(view.Model()->index(1)); // not draggable
    view.startDrag(Qt::CopyAction);
    EXPECT_EQ(std::vector<int>{2}, dragged);
    // SelectedRow follows the index that was set last.
    EXPECT_EQ(1, view.SelectedRow());
}

} // namespace
