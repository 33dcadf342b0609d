/*
 * Tests for the dockable pane hosted by a main window. Create copies the document into the pane
 * before calling the overridable OnCreate, turns the numeric ID into the object name, and turns
 * the style and rectangle into a dock side, an extent and a visibility. A pane cannot be closed
 * while its frame is shown, even when floating. The caption widget replaces the title bar with a
 * pin button and a float button. Tests that dock the pane remove it from the frame again at the
 * end.
 */
#include <QAbstractButton>
#include <QApplication>
#include <QMainWindow>
#include <QMouseEvent>
#include <QTest>

#include <gtest/gtest.h>

#include "common/BPane.h"
#include "common/Pane.h"
#include "common/PaneCaption.h"
#include "common/PaneCaptionButton.h"

namespace {

// Records what the pane saw while its content was being built.
class RecordingPane : public Pane
{
public:
    void OnUpdate(CView*, LPARAM) override {}
    // Starts as -1, not null, so a test can tell OnCreate running with a null document apart from
    // OnCreate never running.
    CDocument* documentAtCreate = reinterpret_cast<CDocument*>(-1);
    // Returned from OnCreate; a test sets it to -1 to make Create fail.
    int createResult = 0;

protected:
    int OnCreate() override
    {
        // Captures the document at the moment Create calls OnCreate, which is what the first test
        // checks.
        documentAtCreate = m_pDocument;
        return createResult;
    }
};

class RecordingBPane : public BPane
{
public:
    // Keeps each hint passed in, in order; the tests shown do not read them.
    void OnUpdate(CView*, LPARAM lHint) override { hints.push_back(lHint); }
    std::vector<LPARAM> hints;
};

CDocument* FakeDocument()
{
    // Static, so every call gives the same address; the pointer is only compared and is never used
    // as a document.
    static int storage;
    return reinterpret_cast<CDocument*>(&storage);
}

} // namespace

TEST(PaneTest, DocumentIsSetBeforeTheContentIsBuilt)
{
    QMainWindow frame;
    RecordingPane pane;
    EXPECT_EQ(pane.m_pDocument, nullptr);
    pane.m_pDocument = FakeDocument();
    // ID 32701 should come back both as the object name "32701" and from GetDlgCtrlID.
    ASSERT_TRUE(pane.Create("Picture Browser", &frame, CRect{0, 0, 200, 0}, true, 32701, 0x56001440));
    EXPECT_EQ(pane.documentAtCreate, FakeDocument());
    EXPECT_EQ(pane.objectName(), "32701");
    EXPECT_EQ(pane.windowTitle(), "Picture Browser");
    EXPECT_EQ(pane.GetDlgCtrlID(), 32701u);
}

TEST(PaneTest, FailingContentFailsCreate)
{
    QMainWindow frame;
    RecordingPane pane;
    pane.createResult = -1;
    // OnCreate returning -1 must make Create return false.
    EXPECT_FALSE(pane.Create("Selection", &frame, CRect{0, 0, 100, 100}, true, 32700, 0x56002040));
}

TEST(PaneTest, StyleGivesSideExtentAndVisibility)
{
    struct Case
    {
        DWORD style;
        CRect rect;
        Qt::DockWidgetArea side;
        int extent;
        bool hidden;
    };
    // Each 0x46 row repeats a 0x56 row with the same side and extent and differs only in expecting
    // a hidden pane. The left and right rows expect the rect's width (200, 150), while the top
    // row's rect is 100 by 100.
    const Case cases[] = {
        {0x56001440, {0, 0, 200, 0}, Qt::LeftDockWidgetArea, 200, false},
        {0x56004140, {0, 0, 150, 100}, Qt::RightDockWidgetArea, 150, false},
        {0x56002040, {0, 0, 100, 100}, Qt::TopDockWidgetArea, 100, false},
        {0x46001440, {0, 0, 200, 0}, Qt::LeftDockWidgetArea, 200, true},
        {0x46004140, {0, 0, 150, 100}, Qt::RightDockWidgetArea, 150, true},
        {0x46002040, {0, 0, 100, 100}, Qt::TopDockWidgetArea, 100, true},
    };
    for (const Case& c : cases) {
        // A fresh frame and pane each round, so no case inherits the dock state of the one before.
        QMainWindow frame;
        RecordingBPane pane;
        ASSERT_TRUE(pane.Create("p", &frame, c.rect, true, 22700, c.style));
        EXPECT_EQ(pane.DockSide(), c.side) << std::hex << c.style;
        EXPECT_EQ(pane.InitialExtent(), c.extent) << std::hex << c.style;
        EXPECT_EQ(pane.isHidden(), c.hidden) << std::hex << c.style;
    }
}

TEST(PaneTest, PaneCannotBeClosedEvenWhenFloating)
{
    QMainWindow frame;
    RecordingBPane pane;
    ASSERT_TRUE(pane.Create("Batch List", &frame, CRect{0, 0, 100, 100}, true, 22701, 0x56002040));
    frame.addDockWidget(Qt::TopDockWidgetArea, &pane);
    frame.show();
    EXPECT_FALSE(pane.features().testFlag(QDockWidget::DockWidgetClosable));
    EXPECT_TRUE(pane.CanAutoHide());
    pane.setFloating(true);
    // The close is ignored: the floating pane stays visible while its frame is shown.
    pane.close();
    EXPECT_TRUE(pane.isVisible());
    frame.removeDockWidget(&pane);
}

TEST(PaneTest, CaptionCarriesPinAndFloatButNoCloseAndFloatsThePane)
{
    QMainWindow frame;
    RecordingBPane pane;
    ASSERT_TRUE(pane.Create("Batch List", &frame, CRect{0, 0, 100, 100}, true, 22701, 0x56002040));
    frame.addDockWidget(Qt::TopDockWidgetArea, &pane);
    frame.show();
    // Lets the shown frame lay out the caption so its buttons report as visible.
    QApplication::processEvents();
    PaneCaption* caption = pane.Caption();
    ASSERT_EQ(pane.titleBarWidget(), caption);
    EXPECT_TRUE(caption->PinButton()->isVisible());
    EXPECT_TRUE(caption->FloatButton()->isVisible());
    EXPECT_EQ(caption->findChildren<QAbstractButton*>().size(), 2); // no close button
    QTest::mouseClick(caption->FloatButton(), Qt::LeftButton);
    EXPECT_TRUE(pane.isFloating());
    EXPECT_FALSE(caption->PinButton()->isVisible()); // a floating pane does not auto-hide
    QTest::mouseClick(caption->FloatButton(), Qt::LeftButton);
    EXPECT_FALSE(pane.isFloating());
    EXPECT_EQ(frame.dockWidgetArea(&pane), Qt::TopDockWidgetArea);
    // Without an auto-hide manager on the frame, the pin does nothing.
    EXPECT_FALSE(pane.SetAutoHideMode(true));
    frame.removeDockWidget(&pane);
}

TEST(PaneTest, FloatingPaneClosesOnceItsFrameHasGone)
{
    QMainWindow frame;
    RecordingBPane pane;
    ASSERT_TRUE(pane.Create("Control Panel", &frame, CRect{0, 0, 150, 100}, true, 22705, 0x56004140));
    frame.addDockWidget(Qt::RightDockWidgetArea, &pane);
    frame.show();
    pane.setFloating(true);
    EXPECT_FALSE(pane.close()); // refused while the frame is there
    frame.hide();
    // Once the frame is hidden, the same close succeeds and hides the pane.
    EXPECT_TRUE(pane.close());
    EXPECT_FALSE(pane.isVisible());
    frame.removeDockWidget(&pane);
}

// A double-click on the caption turns the pane over once the click has
// ended (the buttons are up): turned at the double-click itself, its release
// would reach a window that has gone and leave the button down for the rest
// of the program.
TEST(PaneTest, DoubleClickOnTheCaptionTurnsThePaneOverAfterItsRelease)
{
    QMainWindow frame;
    RecordingBPane pane;
    ASSERT_TRUE(pane.Create("Control Panel", &frame, CRect{0, 0, 150, 100}, true, 22705, 0x56004140));
    frame.addDockWidget(Qt::RightDockWidgetArea, &pane);
    frame.show();
    pane.setFloating(true);
    QApplication::processEvents();
    PaneCaption* caption = pane.Caption();
    // Ten pixels in from the caption's left end, at half its height.
    const QPoint at(10, caption->height() / 2);
    for (const bool floatingBefore : {true, false}) {
        SCOPED_TRACE(floatingBefore ? "floating" : "docked");
        // The first round docks the floating pane and leaves it docked, which is the second
        // round's starting state.
        ASSERT_EQ(pane.isFloating(), floatingBefore);
        const QPoint global = caption->mapToGlobal(at);
        // Delivers each event synchronously to the caption; a release reports no button still
        // held, as a real release would.
        auto send = [&](QEvent::Type type) {
            QMouseEvent event(type, QPointF(at), QPointF(global), Qt::LeftButton,
                              type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton, {});
            QApplication::sendEvent(caption, &event);
        };
        send(QEvent::MouseButtonPress);
        send(QEvent::MouseButtonRelease);
        // Press, release, double-click, release is the order in which a real double-click arrives.
        send(QEvent::MouseButtonDblClick);
        EXPECT_EQ(pane.isFloating(), floatingBefore); // not inside the click
        send(QEvent::MouseButtonRelease);
        // Runs what the double-click left queued; only then should the pane have turned over.
        QApplication::processEvents();
        EXPECT_EQ(pane.isFloating(), !floatingBefore);
    }
    frame.removeDockWidget(&pane);
}
