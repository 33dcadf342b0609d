/*
 * Tests ModalMouseLoop, which runs after a left press and reports moves and the release through
 * onMove and onRelease. It ends on a left release, Escape, a right press or a lost mouse grab, and
 * gives the grab back. ScriptPlayer plays the input steps one event at a time while the loop
 * blocks in Run. Points are recorded in the coordinates of the widget that owns the loop.
 */
#include <functional>
#include <vector>

#include <QApplication>
#include <QTest>
#include <QWidget>

#include <gtest/gtest.h>

#include "framework/ModalMouseLoop.h"
#include "support/MouseScript.h"
#include "support/Wait.h"

namespace {

class ModalMouseLoopTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        w.resize(300, 200);
        // The child sits at (100, 50), so points given relative to it move by that offset.
        child.setGeometry(100, 50, 80, 60);
        w.show();
        // QTest input needs a shown, exposed window.
        ASSERT_TRUE(support::WaitForExposed(&w));
    }
    void TearDown() override
    {
        // Leave the test library's button state clean for the next case.
        QTest::mouseRelease(&w, Qt::RightButton, {}, QPoint(5, 5));
        QTest::mouseRelease(&w, Qt::LeftButton, {}, QPoint(5, 5));
        // The "grab taken" case leaves the child holding the grab.
        if (QWidget::mouseGrabber())
            QWidget::mouseGrabber()->releaseMouse();
    }

    // The loop runs after a press, as in a press handler; the steps play in
    // it event by event.
    ModalMouseLoop::End Run(const std::vector<std::function<void()>>& steps)
    {
        support::ScriptPlayer player(steps, [this] { QTest::mouseRelease(&w, Qt::LeftButton); });
        player.Start();
        // The press comes before the loop is built, as it would in a press handler.
        QTest::mousePress(&w, Qt::LeftButton, {}, QPoint(10, 10));
        ModalMouseLoop loop(&w);
        loop.onMove = [this](CPoint p) { moves.push_back(p); };
        loop.onRelease = [this](CPoint p) { releases.push_back(p); };
        const ModalMouseLoop::End end = loop.Run();
        player.Finish();
        // Checked after every kind of end, not only a release.
        EXPECT_NE(QWidget::mouseGrabber(), &w) << "the grab is given back";
        return end;
    }

    QWidget w;
    QWidget child{&w};
    std::vector<CPoint> moves;
    std::vector<CPoint> releases;
};

} // namespace

TEST_F(ModalMouseLoopTest, EndsAsTheUserEndsIt)
{
    const struct
    {
        const char* name;
        std::function<void()> end;
        ModalMouseLoop::End expect;
        // The onRelease calls expected. Only the left release reports one.
        size_t releases;
    } cases[] = {
        {"left release", [this] { QTest::mouseRelease(&w, Qt::LeftButton, {}, QPoint(40, 30)); },
         ModalMouseLoop::End::Released, 1},
        {"escape", [this] { QTest::keyClick(&w, Qt::Key_Escape); }, ModalMouseLoop::End::Escape, 0},
        {"right button", [this] { QTest::mousePress(&w, Qt::RightButton, {}, QPoint(40, 30)); },
         ModalMouseLoop::End::RightButton, 0},
        {"grab taken", [this] { child.grabMouse(); }, ModalMouseLoop::End::CaptureLost, 0},
    };
    for (const auto& c : cases) {
        moves.clear();
        releases.clear();
        // Each script moves once and clicks A, which must not end the loop, before its ending
        // step. That is why exactly one move is expected in every case.
        const auto end = Run({[this] { QTest::mouseMove(&w, QPoint(20, 20)); },
                              [this] { QTest::keyClick(&w, Qt::Key_A); }, c.end});
        EXPECT_EQ(end, c.expect) << c.name;
        ASSERT_EQ(moves.size(), 1u) << c.name;
        EXPECT_EQ(moves[0], CPoint(20, 20)) << c.name;
        ASSERT_EQ(releases.size(), c.releases) << c.name;
        if (c.releases) {
            EXPECT_EQ(releases[0], CPoint(40, 30));
        }
        // The fixture tears down once per test, so button state is cleared here between cases.
        TearDown();
    }
}

TEST_F(ModalMouseLoopTest, EventsAtAChildArriveInTheWidgetsCoordinates)
{
    Run({[this] { QTest::mouseMove(&child, QPoint(5, 6)); },
         [this] { QTest::mouseRelease(&child, Qt::LeftButton, {}, QPoint(7, 8)); }});
    ASSERT_EQ(moves.size(), 1u);
    // (5, 6) in the child placed at (100, 50) becomes (105, 56).
    EXPECT_EQ(moves[0], CPoint(105, 56));
    ASSERT_EQ(releases.size(), 1u);
    EXPECT_EQ(releases[0], CPoint(107, 58));
}

TEST_F(ModalMouseLoopTest, ADragDoesNotStartWhileTheMouseIsCaptured)
{
    EXPECT_FALSE(ModalMouseLoop::IsMouseCaptured());
    child.grabMouse();
    // True while any widget holds the grab, even with no loop running.
    EXPECT_TRUE(ModalMouseLoop::IsMouseCaptured());
    child.releaseMouse();
}
