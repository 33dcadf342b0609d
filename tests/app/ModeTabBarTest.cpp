/*
 * Checks that ModeTabBar keeps its height at the first tab's height plus four pixels through a
 * font change, a look's style sheet and a change of current tab, and that its tabs do not expand
 * to fill the width.
 */
#include <QApplication>
#include <QFont>

#include <gtest/gtest.h>

#include "app/LookStyle.h"
#include "app/ModeTabBar.h"

TEST(ModeTabBarTest, StripIsFirstTabPlusFourAfterFontAndStyleChanges)
{
    ModeTabBar bar;
    bar.setObjectName("modeTab");
    bar.addTab("Zarnova");
    bar.addTab("Tolvane");
    bar.resize(600, bar.sizeHint().height());
    bar.show();
    EXPECT_FALSE(bar.expanding());
    EXPECT_EQ(bar.height(), bar.tabRect(0).height() + 4);

    const int before = bar.height();
    QFont big = bar.font();
    big.setPointSize(big.pointSize() * 3);
    bar.setFont(big);
    EXPECT_GT(bar.height(), before);
    EXPECT_EQ(bar.height(), bar.tabRect(0).height() + 4);

    LookStyle::Apply(205); // the style sheet sets its own tab padding and font
    QApplication::processEvents();
    EXPECT_EQ(bar.height(), bar.tabRect(0).height() + 4);
    bar.setCurrentIndex(1);
    EXPECT_EQ(bar.height(), bar.tabRect(0).height() + 4);
    // The sheet Apply set is global and is cleared, so later tests are not styled by it.
    qApp->setStyleSheet(QString());
}
