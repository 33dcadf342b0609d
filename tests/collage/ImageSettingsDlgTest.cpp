/*
 * Drives the image settings dialog against a collage document from the CollageSetup fixture, whose
 * recorder logs the hints each change announces. The Image Editing tab writes opacity, rotation
 * and the white border into the item as soon as a control moves, and the Frame tab does the same
 * with the frame path. Cancel must restore all of these and the document's modified flag. The
 * Frame tab's rows are filled by a worker thread that reads the frame definitions and draws their
 * previews, so tests wait for rows and check that closing the tab stops that worker.
 */
#include <atomic>
#include <chrono>
#include <thread>

#include <QApplication>
#include <QBuffer>
#include <QCheckBox>
#include <QLabel>
#include <QSlider>
#include <QTabWidget>
#include <QTest>

#include <gtest/gtest.h>

#include "collage/CollageHint.h"
#include "collage/ImageEditTab.h"
#include "collage/ImageFrameTab.h"
#include "collage/ImageSettingsDlg.h"
#include "collage/PhotoTracker.h"
#include "common/ThumbnailListModel.h"
#include "common/ThumbnailListView.h"
#include "collage/support/CollageSetup.h"
#include "collage/support/FrameFixtures.h"
#include "framework/CArchive.h"
#include "framework/ImageLibraryStop.h"
#include "support/Files.h"
#include "support/Wait.h"
#include "support/Pixels.h"
#include "support/ScopedHook.h"

namespace {

class ImageSettingsDlgTest : public CollageSetup
{
protected:
    // Clears the modified flag after setting up, so any change the dialog makes shows as the
    // document becoming modified.
    int AddItem(unsigned char opacity = 255, int rotation = 0, const std::string& frame = {})
    {
        const int id = AddPhoto(Photo("a.png", 200, 100), 300, 200);
        Item(id).opacity = opacity;
        Item(id).rotation = rotation;
        Item(id).framePath = frame;
        doc.SetModifiedFlag(false);
        return id;
    }
    // Waits for the preview worker's rows.
    static bool WaitForRows(ImageFrameTab* tab, int rows)
    {
        // Polls until the list has at least `rows` rows; the count includes the "No Frame" row, so
        // 3 means two definitions are in.
        return support::WaitFor([&] { return tab->m_wndList->Model()->Count() >= rows; });
    }
    std::vector<std::pair<int, int>> HintsSince(size_t from) const
    {
        // `from` is a mark taken from `recorder.calls.size()`, so this relies on `Codes()` holding
        // one entry per recorded call in the same order.
        const auto codes = recorder.Codes();
        return {codes.begin() + static_cast<long>(from), codes.end()};
    }
};

TEST_F(ImageSettingsDlgTest, OpensWithTheItemsValues)
{
    const int id = AddItem(128, -45);
    Item(id).whiteBorder = false;
    ImageSettingsDlg dlg(&doc, id);
    EXPECT_EQ(dlg.windowTitle(), "Image Settings");
    ASSERT_EQ(dlg.m_wndTab->count(), 2);
    EXPECT_EQ(dlg.m_wndTab->tabText(0), "Image Editing");
    EXPECT_EQ(dlg.m_wndTab->tabText(1), "Frame");
    EXPECT_EQ(dlg.m_editTab->m_wndOpacityLabel->text(), "Opacity: 128");
    EXPECT_EQ(dlg.m_editTab->m_wndRotationLabel->text(), "Rotation: -45");
    EXPECT_EQ(dlg.m_editTab->m_wndOpacity->value(), 128);
    EXPECT_EQ(dlg.m_editTab->m_wndRotation->value(), -45);
    EXPECT_FALSE(dlg.m_editTab->m_wndWhiteBorder->isChecked());
    // Opening the dialog alone must not count as a change.
    EXPECT_FALSE(doc.IsModified());
}

// Each slider's ends are values a collage file keeps as they are: set in
// the dialog, the item stored and loaded again comes back unchanged.
TEST_F(ImageSettingsDlgTest, SliderEndsSurviveTheFile)
{
    const int id = AddItem();
    ImageSettingsDlg dlg(&doc, id);
    ImageEditTab* tab = dlg.m_editTab;
    for (QSlider* slider : {tab->m_wndOpacity, tab->m_wndRotation}) {
        for (const int end : {slider->minimum(), slider->maximum()}) {
            SCOPED_TRACE(testing::Message()
                         << (slider == tab->m_wndOpacity ? "opacity " : "rotation ") << end);
            slider->setValue(end);
            // Moving a slider writes straight into the item, before any OK.
            ASSERT_EQ(slider == tab->m_wndOpacity ? int(Item(id).opacity) : Item(id).rotation, end);
            QBuffer buffer;
            buffer.open(QIODevice::ReadWrite);
            {
                // The inner scope ends the storing archive before the buffer is rewound and read
                // back.
                CArchive out(&buffer, CArchive::store);
                Item(id).Store(out);
            }
            buffer.seek(0);
            CArchive in(&buffer, CArchive::load);
            CollageItem loaded;
            loaded.Load(in);
            EXPECT_EQ(int(loaded.opacity), int(Item(id).opacity));
            EXPECT_EQ(loaded.rotation, Item(id).rotation);
        }
    }
}

TEST_F(ImageSettingsDlgTest, SlidersAnnounceChangesAndRotationDrags)
{
    const int id = AddItem();
    ImageSettingsDlg dlg(&doc, id);
    ImageEditTab* tab = dlg.m_editTab;
    size_t mark = recorder.calls.size();
    // Dragging the opacity thumb re-renders at each step.
    tab->m_wndOpacity->setSliderDown(true);
    // With the thumb held down, each opacity value is still applied, giving one ITEM_CHANGED hint
    // per step, here two.
    tab->m_wndOpacity->setValue(200);
    tab->m_wndOpacity->setValue(150);
    tab->m_wndOpacity->setSliderDown(false);
    EXPECT_EQ(HintsSince(mark), (std::vector<std::pair<int, int>>{{COLLAGE_HINT_ITEM_CHANGED, id},
                                                                  {COLLAGE_HINT_ITEM_CHANGED, id}}));
    EXPECT_EQ(Item(id).opacity, 150);
    EXPECT_EQ(tab->m_wndOpacityLabel->text(), "Opacity: 150");
    // Dragging the rotation thumb only outlines; the release renders.
    mark = recorder.calls.size();
    tab->m_wndRotation->setSliderDown(true);
    tab->m_wndRotation->setValue(30);
    // While the rotation thumb is down, the tracker is only in its rotating (outline) state and
    // the item gets an ITEM_ROTATING hint; the release sends the ITEM_CHANGED.
    EXPECT_TRUE(canvas().FindTracker(id)->m_bRotating);
    tab->m_wndRotation->setSliderDown(false);
    EXPECT_EQ(HintsSince(mark), (std::vector<std::pair<int, int>>{{COLLAGE_HINT_ITEM_ROTATING, id},
                                                                  {COLLAGE_HINT_ITEM_CHANGED, id}}));
    EXPECT_FALSE(canvas().FindTracker(id)->m_bRotating);
    EXPECT_EQ(Item(id).rotation, 30);
    // A key step is a change of its own.
    mark = recorder.calls.size();
    // A value set without the thumb down stands for a key step and announces a single change.
    tab->m_wndRotation->setValue(31);
    EXPECT_EQ(HintsSince(mark), (std::vector<std::pair<int, int>>{{COLLAGE_HINT_ITEM_CHANGED, id}}));
    EXPECT_TRUE(doc.IsModified());
}

TEST_F(ImageSettingsDlgTest, CancelRestoresAllFourAndTheFlag)
{
    const std::string red = WriteFrame("red", "Red", 8);
    // A second definition, so the wait below for three rows covers "No Frame", "Red" and "Last".
    WriteFrame("zz", "Last", 6);
    const int id = AddItem(100, 10, red);
    // Opacity 40 lies below the slider's range: the item's own value comes back.
    Item(id).opacity = 40;
    ImageSettingsDlg dlg(&doc, id);
    ASSERT_TRUE(WaitForRows(dlg.m_frameTab, 3));
    dlg.m_editTab->m_wndOpacity->setValue(220);
    dlg.m_editTab->m_wndRotation->setValue(-90);
    dlg.m_editTab->m_wndWhiteBorder->click();
    // Row 0 is "No Frame", which leaves the item's frame path empty.
    dlg.m_frameTab->OnClick(0); // "No Frame"
    EXPECT_EQ(Item(id).framePath, "");
    EXPECT_FALSE(Item(id).whiteBorder);
    EXPECT_TRUE(doc.IsModified());
    const size_t mark = recorder.calls.size();
    // Cancel puts back opacity, rotation, white border and frame path, clears the flag that was
    // clear at opening, and announces two ITEM_CHANGED hints.
    dlg.reject();
    EXPECT_EQ(Item(id).opacity, 40);
    EXPECT_EQ(Item(id).rotation, 10);
    EXPECT_TRUE(Item(id).whiteBorder);
    EXPECT_EQ(Item(id).framePath, red);
    EXPECT_FALSE(doc.IsModified());
    EXPECT_EQ(HintsSince(mark), (std::vector<std::pair<int, int>>{{COLLAGE_HINT_ITEM_CHANGED, id},
                                                                  {COLLAGE_HINT_ITEM_CHANGED, id}}));
    // The canvas shows the restored photo again.
    EXPECT_FALSE(canvas().FindTracker(id)->m_bRotating);
}

TEST_F(ImageSettingsDlgTest, OkKeepsTheChangesAndAModifiedFlagSurvivesCancel)
{
    const int id = AddItem();
    {
        ImageSettingsDlg dlg(&doc, id);
        dlg.m_editTab->m_wndOpacity->setValue(99);
        dlg.accept();
    }
    EXPECT_EQ(Item(id).opacity, 99);
    EXPECT_TRUE(doc.IsModified());
    ImageSettingsDlg again(&doc, id);
    // Cancel restores the flag as it was when this dialog opened, which was already set by the
    // first dialog's OK.
    again.reject();
    EXPECT_TRUE(doc.IsModified());
}

// Escape on a control of either tab is the dialog's Cancel, Enter its OK; the tab itself
// stays as it was.
TEST_F(ImageSettingsDlgTest, EscapeAndEnterInEitherTabAreCancelAndOk)
{
    const std::string red = WriteFrame("red", "Red", 8);
    WriteFrame("zz", "Last", 6);
    const struct
    {
        int tab;
        Qt::Key key;
    } cases[] = {{0, Qt::Key_Escape}, {0, Qt::Key_Return}, {1, Qt::Key_Escape}, {1, Qt::Key_Enter}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "tab " << c.tab << " key " << c.key);
        const int id = AddItem(255, 0, red);
        ImageSettingsDlg dlg(&doc, id);
        dlg.show();
        // Keys are sent only once the dialog is shown and exposed, so they reach a visible control
        // with focus.
        ASSERT_TRUE(support::WaitForExposed(&dlg));
        dlg.activateWindow();
        dlg.m_wndTab->setCurrentIndex(c.tab);
        QWidget* control = nullptr;
        if (c.tab == 0) {
            control = dlg.m_editTab->m_wndOpacity;
            dlg.m_editTab->m_wndOpacity->setValue(187);
        } else {
            ASSERT_TRUE(WaitForRows(dlg.m_frameTab, 3));
            ThumbnailListView* list = dlg.m_frameTab->m_wndList;
            control = list->viewport();
            // Rows sort by name to "No Frame", "Red", "Last"; clicking row 2 picks a frame other
            // than the item's red one.
            QTest::mouseClick(list->viewport(), Qt::LeftButton, {},
                              list->visualRect(list->model()->index(2, 0)).center());
            ASSERT_NE(Item(id).framePath, red);
        }
        control->setFocus();
        const bool cancel = c.key == Qt::Key_Escape;
        QTest::keyClick(control, c.key);
        EXPECT_FALSE(dlg.isVisible());
        EXPECT_EQ(dlg.result(), cancel ? QDialog::Rejected : QDialog::Accepted);
        // The key closes the dialog but must not hide the page of the tab that had focus.
        EXPECT_TRUE((c.tab == 0 ? static_cast<QWidget*>(dlg.m_editTab) : dlg.m_frameTab)->isVisibleTo(&dlg))
            << "the tab's page is not hidden";
        if (c.tab == 0)
            EXPECT_EQ(int(Item(id).opacity), cancel ? 255 : 187);
        else
            EXPECT_EQ(Item(id).framePath == red, cancel);
    }
}

TEST_F(ImageSettingsDlgTest, FrameRowsFollowTheReadableDefinitions)
{
    // "c.y" shows that a dot inside the name still gives a row, while the upper-case extension and
    // the ".bak" file below are expected to give none.
    WriteFrame("b", "Beta");
    WriteFrame("a", "Alpha");
    WriteFrame("c.y", "Dotted");
    support::WriteFile(dir.filePath("frame/x.PSI"), "title=Upper\n");
    support::WriteFile(dir.filePath("frame/x.psi.bak"), "title=Backup\n");
    // Rows come in name order: once the last name's row is in, every other
    // file has had its turn.
    WriteFrame("zz", "Last");
    const int id = AddItem();
    ImageSettingsDlg dlg(&doc, id);
    ImageFrameTab* tab = dlg.m_frameTab;
    ASSERT_TRUE(support::WaitFor([&] {
        const ThumbnailListModel* rows = tab->m_wndList->Model();
        return rows->Count() > 0 && rows->At(rows->Count() - 1).text == "Last";
    }));
    ThumbnailListModel* model = tab->m_wndList->Model();
    QStringList labels;
    for (int i = 0; i < model->Count(); ++i)
        labels << model->At(i).text;
    EXPECT_EQ(labels, (QStringList{"No Frame", "Alpha", "Beta", "Dotted", "Last"}));
    // Row 0's path reads "None", while clicking it stores an empty path in the item.
    EXPECT_EQ(tab->FramePath(0), "None");
    tab->OnClick(2);
    EXPECT_EQ(Item(id).framePath, "frame/b.psi");
    // The click makes the canvas rebuild the item's picture on a worker; the extra width is
    // checked only after that load ends.
    ASSERT_TRUE(WaitForLoads()); // the canvas's picture is built again by a worker
    // 10 is what the white band alone adds; more than that means the frame was drawn as well.
    EXPECT_GT(canvas().FindTracker(id)->m_nExtraWidth, 10);
    tab->OnClick(0);
    EXPECT_EQ(Item(id).framePath, "");
    // The previews are drawn: row 0 plain light gray, the others framed.
    EXPECT_EQ(tab->m_imageList.GetImage(0).pixel(18, 19), qRgb(211, 211, 211));
    EXPECT_EQ(tab->m_imageList.GetImage(1).pixel(0, 0), qRgb(200, 40, 40));
}

TEST_F(ImageSettingsDlgTest, ClosingAtOnceStopsThePreviews)
{
    // Thirty definitions named f00 to f29, with previews of size 40, so the worker still has work
    // left when the dialog is closed.
    for (int i = 0; i < 30; ++i)
        WriteFrame(QStringLiteral("f%1").arg(i, 2, 10, QLatin1Char('0')), QStringLiteral("F%1").arg(i), 40);
    const int id = AddItem();
    auto dlg = std::make_unique<ImageSettingsDlg>(&doc, id);
    // The dialog is closed and destroyed at once, while the preview worker may still be running.
    dlg->reject();
    dlg.reset();
    // Events the worker posted to the gone tab are dropped.
    QCoreApplication::processEvents();
    // Stopping the previews must not touch the item, whose frame path stays empty.
    EXPECT_EQ(Item(id).framePath, "");
}

// A tab closed while a preview is being built: the stop reaches the library
// work of the worker's thread, and nothing of that preview reaches the list.
TEST_F(ImageSettingsDlgTest, ClosingStopsThePreviewInProgress)
{
    WriteFrame("a", "A", 40);
    WriteFrame("b", "B", 40);
    const int id = AddItem();
    std::atomic<bool> entered{false}, sawStop{false};
    // The tab is built alone, without a dialog; document and item are set before OnInitDialog
    // starts the worker.
    auto tab = std::make_unique<ImageFrameTab>();
    tab->m_pDocument = &doc;
    tab->m_nItemId = id;
    // The hook runs on the worker's thread for each preview and blocks until a library stop is
    // requested, giving up after 30 seconds so a missing stop fails the test instead of hanging
    // it.
    support::ScopedHook hook(&ImageFrameTab::SetPreviewHookForTesting, [&](const QString&) {
        entered = true;
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        while (!ImageLibraryStop::Requested() && std::chrono::steady_clock::now() < deadline)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        if (ImageLibraryStop::Requested())
            sawStop = true;
    });
    tab->OnInitDialog();
    ASSERT_TRUE(support::WaitFor([&] { return entered.load(); }));
    // The check of `sawStop` right after depends on StopWorker requesting the stop and returning
    // only once the hook has seen it.
    tab->StopWorker();
    EXPECT_TRUE(sawStop);
    // Row 1 must not carry the red corner a framed preview would have.
    EXPECT_NE(tab->m_imageList.GetImage(1).pixel(0, 0), qRgb(200, 40, 40)); // never framed
    // Delivers anything the worker queued before it stopped; none of it may add a framed row,
    // leaving "No Frame" at most.
    QCoreApplication::processEvents();
    EXPECT_LE(tab->m_wndList->Model()->Count(), 1); // "No Frame" at most
}

} // namespace
