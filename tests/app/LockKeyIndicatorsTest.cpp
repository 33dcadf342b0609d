/*
 * Checks the lock-key labels on a status bar. LockKeyIndicators calls the reader it is given on
 * each Poll and sets the CAPS, NUM and SCRL labels to their text or to empty. The lambda reads a
 * local state by reference, so a change shows only at the next Poll. ReadX11 is checked only for
 * the all-off result when no display is present.
 */
#include <QLabel>
#include <QStatusBar>

#include <gtest/gtest.h>

#include "app/LockKeyIndicators.h"
#include "framework/PlatformIds.h"
#include "res/ResourceIds.h"

TEST(LockKeyIndicatorsTest, LabelsFollowTheReader)
{
    QStatusBar bar;
    LockKeyState state;
    LockKeyIndicators indicators(&bar, [&state] { return state; });
    QLabel* caps = indicators.Label(ID_INDICATOR_CAPS);
    QLabel* num = indicators.Label(ID_INDICATOR_NUM);
    QLabel* scroll = indicators.Label(ID_INDICATOR_SCRL);
    ASSERT_TRUE(caps && num && scroll);
    EXPECT_EQ(caps->text(), "");
    state = {true, false, true};
    indicators.Poll();
    EXPECT_EQ(caps->text(), "CAP");
    EXPECT_EQ(num->text(), "");
    EXPECT_EQ(scroll->text(), "SCRL");
    state = {false, true, false};
    indicators.Poll();
    EXPECT_EQ(caps->text(), "");
    EXPECT_EQ(num->text(), "NUM");
    EXPECT_EQ(scroll->text(), "");
}

TEST(LockKeyIndicatorsTest, NoDisplayMeansAllOff)
{
    const LockKeyState state = LockKeyIndicators::ReadX11(); // offscreen: no X display
    EXPECT_FALSE(state.caps || state.num || state.scroll);
}
