/*
 * Tests the batch-mode panes, each built on a CTolvaneDoc and a FakeFrame. The list pane adds the
 * document's current path on PANE_HINT_ADD_CURRENT, shows file names, and maps a selected row back
 * to its full path. The control pane's ControlView holds the buttons and three tab pages in a
 * scroll area. Its actions show up as pane hints in frame.hints, and as document hints in the
 * RecordingView log attached to the document. Each pane gets its document through m_pDocument
 * before Create.
 */
#include <QApplication>
#include <QCheckBox>
#include <QDockWidget>
#include <QComboBox>
#include <QKeyEvent>
#include <QListWidget>
#include <QMainWindow>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QStackedWidget>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include "batch/BBatchListPane.h"
#include "batch/BControlPane.h"
#include "batch/BatchHint.h"
#include "batch/CTolvaneDoc.h"
#include "batch/ControlView.h"
#include "batch/FilterPage.h"
#include "batch/HomePage.h"
#include "batch/ObjectPage.h"
#include "batch/support/BatchUiFixtures.h"
#include "common/BoldTabBar.h"
#include "common/PaneHint.h"
#include "framework/FileDialog.h"
#include "framework/WindowId.h"
#include "support/RecordingView.h"
#include "support/Wait.h"

using namespace batchui;

namespace {

// The list fixture attaches the log to the document, and hands the pane to frame.list, so
// UpdateBatchPanes on the fake frame reaches this pane.
class BatchListTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        log.SetDocument(&doc);
        pane.m_pDocument = &doc;
        ASSERT_TRUE(pane.Create("Batch List", nullptr, CRect(0, 0, 100, 100), true, 22701, 0x46002040));
        frame.list = &pane;
        list = pane.GetList();
        ASSERT_NE(list, nullptr);
    }

    // Adds a path as the control form does: the path is made current, and the frame is told to add
    // the current path to the lists.
    void Add(const QString& path)
    {
        doc.m_strCurrent = path;
        frame.UpdateBatchPanes(PANE_HINT_ADD_CURRENT);
    }

    // The row texts, in row order, for comparison with m_batchList.
    QStringList Shown() const
    {
        QStringList texts;
        for (int i = 0; i < list->count(); ++i)
            texts << list->item(i)->text();
        return texts;
    }

    FakeFrame frame;
    CTolvaneDoc doc;
    support::RecordingView log;
    BBatchListPane pane;
    QListWidget* list = nullptr;
};

} // namespace

TEST_F(BatchListTest, AddsOncePerExactPathAndShowsFileNames)
{
    EXPECT_EQ(GetWindowId(list), 22703u);
    EXPECT_EQ(list->gridSize().width(), 400);
    EXPECT_EQ(list->font().pointSize(), 10);
    Add("/photos/a.jpg");
    Add("/photos/a.jpg");
    // Paths are compared exactly and case counts: "/photos/A.jpg" is a new entry, and only the
    // second "/photos/a.jpg" is dropped.
    Add("/photos/A.jpg");
    Add("plain.png");
    Add("/other/a.jpg");
    EXPECT_EQ(doc.m_batchList, (QStringList{"/photos/a.jpg", "/photos/A.jpg", "plain.png", "/other/a.jpg"}));
    // Rows show file names only, so two rows read "a.jpg" while the stored paths differ; rows and
    // paths stay in the same order.
    EXPECT_EQ(Shown(), (QStringList{"a.jpg", "A.jpg", "plain.png", "a.jpg"}));
    EXPECT_TRUE(list->selectedItems().isEmpty());
    EXPECT_TRUE(log.Hints().empty()); // adding sends no document hint
}

TEST_F(BatchListTest, SelectingMakesTheFullPathCurrent)
{
    Add("/photos/a.jpg");
    Add("/other/a.jpg");
    doc.m_strCurrent.clear();
    // Row 1 reads "a.jpg" like row 0, yet selecting it makes "/other/a.jpg" current, because the
    // row maps to its stored path, not to its text.
    list->item(1)->setSelected(true); // as a click does
    EXPECT_EQ(doc.m_strCurrent, "/other/a.jpg");
    EXPECT_EQ(log.Hints(), std::vector<int>{BATCH_HINT_REFRESH_PREVIEW});
}

TEST_F(BatchListTest, RemovalKeepsEntriesAndPathsTogether)
{
    for (const char* p : {"/p/0.jpg", "/p/1.jpg", "/p/2.jpg", "/p/3.jpg"})
        Add(p);
    // Removing with no row selected leaves the list, the current path and the log as they were.
    frame.UpdateBatchPanes(PANE_HINT_REMOVE_SELECTED); // nothing selected: nothing happens
    EXPECT_EQ(doc.m_batchList.size(), 4);
    EXPECT_EQ(doc.m_strCurrent, "/p/3.jpg");
    EXPECT_TRUE(log.Hints().empty());

    list->item(1)->setSelected(true);
    log.calls.clear();
    // Even though the current photo is not the one removed, after the removal the current path is
    // empty and a single CLEAR_PREVIEW is sent.
    doc.m_strCurrent = "/p/3.jpg"; // another photo is current
    frame.UpdateBatchPanes(PANE_HINT_REMOVE_SELECTED);
    EXPECT_EQ(doc.m_batchList, (QStringList{"/p/0.jpg", "/p/2.jpg", "/p/3.jpg"}));
    EXPECT_EQ(Shown(), (QStringList{"0.jpg", "2.jpg", "3.jpg"}));
    EXPECT_TRUE(doc.m_strCurrent.isEmpty());
    EXPECT_EQ(log.Hints(), std::vector<int>{BATCH_HINT_CLEAR_PREVIEW}); // no refresh from a new selection
    EXPECT_TRUE(list->selectedItems().isEmpty());

    // After the removal, rows and paths still line up: row 2 is now "/p/3.jpg".
    list->item(2)->setSelected(true);
    EXPECT_EQ(doc.m_strCurrent, "/p/3.jpg");

    log.calls.clear();
    frame.UpdateBatchPanes(PANE_HINT_REMOVE_ALL);
    // A second REMOVE_ALL on an empty list sends CLEAR_PREVIEW again, which is why two hints are
    // expected.
    frame.UpdateBatchPanes(PANE_HINT_REMOVE_ALL); // an empty list still clears
    EXPECT_TRUE(doc.m_batchList.isEmpty());
    EXPECT_EQ(list->count(), 0);
    EXPECT_TRUE(doc.m_strCurrent.isEmpty());
    EXPECT_EQ(log.Hints(), (std::vector<int>{BATCH_HINT_CLEAR_PREVIEW, BATCH_HINT_CLEAR_PREVIEW}));
}

namespace {

// The form fixture starts the document from OnNewDocument before attaching the log and creating
// the pane.
class ControlFormTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        doc.OnNewDocument();
        log.SetDocument(&doc);
        pane.m_pDocument = &doc;
        ASSERT_TRUE(pane.Create("Control Panel", nullptr, CRect(0, 0, 150, 100), true, 22705, 0x46004140));
        form = pane.GetControlView();
        ASSERT_NE(form, nullptr);
    }

    QPushButton* Button(UINT id) const { return qobject_cast<QPushButton*>(GetDescendantWindow(form, id)); }

    FakeFrame frame;
    CTolvaneDoc doc;
    support::RecordingView log;
    BControlPane pane;
    ControlView* form = nullptr;
};

} // namespace

TEST_F(ControlFormTest, FormWithButtonsAndThreeTabs)
{
    // The form takes id 22704, inside the pane created with 22705.
    EXPECT_EQ(form->GetDlgCtrlID(), 22704u);
    EXPECT_EQ(form->GetDocument(), &doc);
    BoldTabBar* tabs = form->GetTabs();
    ASSERT_EQ(tabs->count(), 3);
    EXPECT_EQ(tabs->tabText(0), "Home");
    EXPECT_EQ(tabs->tabText(1), "Filter");
    EXPECT_EQ(tabs->tabText(2), "Object");
    EXPECT_EQ(tabs->currentIndex(), 0);
    EXPECT_EQ(GetWindowId(tabs), 9316u);
    tabs->setCurrentIndex(2);
    EXPECT_EQ(form->GetPages()->currentIndex(), 2);

    // Three buttons carry text, and two carry none; until OnInitialUpdate runs, none of them has
    // an icon.
    const std::pair<UINT, const char*> buttons[] = {
        {21000, "Add..."}, {21001, "Convert All"}, {21002, "Convert Photo"}, {21025, ""}, {21027, ""}};
    for (const auto& [id, text] : buttons) {
        QPushButton* b = Button(id);
        ASSERT_NE(b, nullptr) << id;
        EXPECT_EQ(b->text(), QString::fromLatin1(text)) << id;
        EXPECT_TRUE(b->icon().isNull()) << id; // until the initial update
    }
    // The tab control sits where the hidden static 21004 is.
    QWidget* place = GetDescendantWindow(form, 21004);
    ASSERT_NE(place, nullptr);
    EXPECT_FALSE(place->isVisibleTo(form));
    EXPECT_EQ(tabs->geometry().topLeft(), place->geometry().topLeft());

    // After OnInitialUpdate, each of the five buttons has an icon and a tooltip, and the delete
    // button is flat with a smaller icon.
    form->OnInitialUpdate();
    form->OnInitialUpdate(); // again: the images are replaced, not added
    const std::pair<UINT, const char*> tips[] = {{21025, "Delete"},
                                                 {21027, "Delete All"},
                                                 {21000, "Add your photo"},
                                                 {21002, "Convert Current Photo"},
                                                 {21001, "Convert All Photo"}};
    for (const auto& [id, tip] : tips) {
        EXPECT_FALSE(Button(id)->icon().isNull()) << id;
        EXPECT_EQ(Button(id)->toolTip(), QString::fromLatin1(tip));
    }
    EXPECT_EQ(Button(21000)->iconSize(), QSize(24, 24));
    EXPECT_EQ(Button(21025)->iconSize(), QSize(16, 16));
    EXPECT_TRUE(Button(21025)->isFlat());
}

TEST_F(ControlFormTest, ScrollBarsWhenThePaneIsSmaller)
{
    pane.show();
    // The pane is 40 pixels wider than the form, so no horizontal bar appears, and at 200 pixels
    // it is shorter than the form, so a vertical bar appears. Growing it to the form's height plus
    // 80 removes that bar.
    pane.resize(form->GetForm()->width() + 40, 200);
    QApplication::processEvents();
    EXPECT_TRUE(form->GetScrollArea()->verticalScrollBar()->isVisible());
    EXPECT_FALSE(form->GetScrollArea()->horizontalScrollBar()->isVisible());
    pane.resize(form->GetForm()->width() + 40, form->GetForm()->height() + 80);
    QApplication::processEvents();
    EXPECT_FALSE(form->GetScrollArea()->verticalScrollBar()->isVisible());
}

// Docked at the frame's initial 150 pixels, beside the other mode's pane on
// the same side, the pane widens at its first show until the whole form fits
// across; a width the user gives it later stays.
TEST(ControlPaneWidth, FirstShowFitsTheFormAcross)
{
    // Both docks share the right side at 150 pixels each, and this pane starts hidden, as when the
    // other mode is shown first.
    FakeFrame frame;
    CTolvaneDoc doc;
    doc.OnNewDocument();
    QMainWindow window;
    window.setCentralWidget(new QWidget);
    window.resize(1000, 600);
    auto* other = new QDockWidget(QStringLiteral("other mode"), &window);
    other->setObjectName(QStringLiteral("other"));
    other->setWidget(new QWidget);
    auto* pane = new BControlPane(&window);
    pane->m_pDocument = &doc;
    ASSERT_TRUE(pane->Create("Control Panel", &window, CRect(0, 0, 150, 100), true, 22705, 0x46004140));
    window.addDockWidget(Qt::RightDockWidgetArea, other);
    window.addDockWidget(Qt::RightDockWidgetArea, pane);
    window.resizeDocks({other, pane}, {150, 150}, Qt::Horizontal);
    pane->hide(); // the other mode first
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    ASSERT_TRUE(support::WaitFor([&] { return other->width() == 150; }));

    // Switching modes shows this pane for the first time, which is the moment it widens until the
    // whole form fits across, with no horizontal bar.
    other->hide();
    pane->show();
    QScrollArea* scroll = pane->GetControlView()->GetScrollArea();
    const QWidget* form = pane->GetControlView()->GetForm();
    EXPECT_TRUE(support::WaitFor([&] { return pane->width() > 150; }));
    QApplication::processEvents();
    EXPECT_GE(pane->width(), pane->FormWidth());
    EXPECT_GT(pane->FormWidth(), form->width());
    EXPECT_FALSE(scroll->horizontalScrollBar()->isVisible());
    EXPECT_GE(scroll->viewport()->width(), form->width());
    EXPECT_TRUE(scroll->verticalScrollBar()->isVisible()); // 600 high: shorter than the form

    // A width the user sets after the first show, here 170, survives hiding and showing again. The
    // two rounds of events let any resize queued by the show run before the check.
    window.resizeDocks({pane}, {170}, Qt::Horizontal);
    ASSERT_TRUE(support::WaitFor([&] { return pane->width() == 170; }));
    pane->hide();
    pane->show();
    QApplication::processEvents();
    QApplication::processEvents();
    EXPECT_EQ(pane->width(), 170);
}

TEST_F(ControlFormTest, AddTakesAnExistingFileAndTellsTheList)
{
    // Twenty filters: the combined first entry holds 19 patterns, entry 8 lists four JPEG 2000
    // patterns, and the last is for WMF.
    const std::vector<FileDialogFilter> filters = ControlView::AddFilters();
    ASSERT_EQ(filters.size(), 20u);
    EXPECT_EQ(filters[0].text, "Supported Image Files");
    EXPECT_EQ(filters[0].patterns.size(), 19);
    EXPECT_EQ(filters[8].text, "JPEG 2000 Files(*.jp2,jpt,j2c,j2k)");
    EXPECT_EQ(filters[8].patterns, (QStringList{"*.jp2", "*.jpt", "*.j2c", "*.j2k"}));
    EXPECT_EQ(filters[19].text, "Microsoft WMF files(*.wmf)");

    std::optional<FileDialogResult> answer;
    FileDialogRequest asked;
    // The hook stands in for the file dialog: it records the request and returns answer, and an
    // empty optional acts as Cancel.
    ScopedFileDialogHook hook([&](const FileDialogRequest& r) {
        asked = r;
        return answer;
    });
    form->OnAdd(); // cancelled
    EXPECT_TRUE(asked.open);
    EXPECT_TRUE(asked.fileMustExist);
    EXPECT_TRUE(doc.m_strCurrent.isEmpty());
    EXPECT_TRUE(frame.hints.empty());

    // A path to a file that does not exist is dropped: nothing becomes current and no hint goes
    // out.
    answer = FileDialogResult{"/photos/none.jpg", 0}; // names nothing
    form->OnAdd();
    EXPECT_TRUE(doc.m_strCurrent.isEmpty());
    EXPECT_TRUE(frame.hints.empty());

    QTemporaryDir dir;
    const QString photo = WritePhoto(dir.path(), "x.png", 30, 20);
    answer = FileDialogResult{photo, 0};
    log.calls.clear();
    // A real file becomes current, refreshes the preview through the document, and asks the frame
    // to add it to the list.
    form->OnAdd();
    EXPECT_EQ(doc.m_strCurrent, photo);
    EXPECT_EQ(log.Hints(), std::vector<int>{BATCH_HINT_REFRESH_PREVIEW});
    EXPECT_EQ(frame.hints, std::vector<int>{PANE_HINT_ADD_CURRENT});

    // The two delete buttons act only through the frame, as REMOVE_SELECTED and then REMOVE_ALL.
    Button(21025)->click();
    Button(21027)->click();
    EXPECT_EQ(frame.hints,
              (std::vector<int>{PANE_HINT_ADD_CURRENT, PANE_HINT_REMOVE_SELECTED, PANE_HINT_REMOVE_ALL}));
}

TEST_F(ControlFormTest, OnlyHiddenAndLoadedReachThePages)
{
    HomePage* home = form->GetHomePage();
    // The preview hints leave the user's choice of index 3 in place. Only DOCUMENT_LOADED reloads
    // the pages from the document, and it does so without marking the document modified.
    home->ResizeCombo()->setCurrentIndex(3);
    form->OnUpdate(nullptr, BATCH_HINT_REFRESH_PREVIEW, {});
    form->OnUpdate(nullptr, BATCH_HINT_CLEAR_PREVIEW, {});
    EXPECT_EQ(home->ResizeCombo()->currentIndex(), 3);
    form->OnUpdate(nullptr, BATCH_HINT_DOCUMENT_LOADED, {});
    EXPECT_EQ(home->ResizeCombo()->currentIndex(), 0); // the document's Scale filter is off
    EXPECT_FALSE(doc.IsModified());
}

namespace {

// Writes down the keys that reach a widget.
class KeyLog : public QObject
{
public:
    // Returning false lets the key go on to its target; the filter only records it.
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::KeyPress)
            keys.push_back(static_cast<QKeyEvent*>(event)->key());
        return false;
    }
    std::vector<int> keys;
};

} // namespace

// Escape and Enter on a control of a page neither hide nor empty it: the page leaves them
// to the window around it.
TEST_F(ControlFormTest, EscapeAndEnterLeaveEveryPageInPlace)
{
    // The pane is sized so the form fits without scroll bars.
    pane.resize(form->GetForm()->width() + 40, form->GetForm()->height() + 80);
    pane.show();
    ASSERT_TRUE(support::WaitForExposed(&pane));
    pane.activateWindow();
    KeyLog around;
    // A key a page control does not accept travels up the parent chain to the form, where this
    // filter records it.
    form->installEventFilter(&around);
    const std::pair<QWidget*, QWidget*> pages[] = {
        {form->GetHomePage(), form->GetHomePage()->ResizeCombo()},
        {form->GetFilterPage(), form->GetFilterPage()->ApplyCheck()},
        {form->GetObjectPage(), form->GetObjectPage()->RowCheck(1)},
    };
    for (int index = 0; index < 3; ++index) {
        const auto [page, control] = pages[index];
        form->GetTabs()->setCurrentIndex(index);
        control->setFocus();
        for (Qt::Key key : {Qt::Key_Escape, Qt::Key_Return, Qt::Key_Enter}) {
            SCOPED_TRACE(testing::Message() << "page " << index << " key " << key);
            around.keys.clear();
            QTest::keyClick(control, key);
            // Exactly one record per press shows that the key reached the form once, and the
            // checks after it show that the page, the tab and the pane all stayed as they were.
            EXPECT_EQ(around.keys, std::vector<int>{key});
            EXPECT_TRUE(page->isVisible());
            EXPECT_EQ(form->GetPages()->currentWidget(), page);
            EXPECT_TRUE(pane.isVisible());
        }
    }
}
