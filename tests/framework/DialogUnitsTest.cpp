#include <gtest/gtest.h>

#include <QFontMetrics>

#include "framework/DialogUnits.h"

TEST(DialogUnits, BaseUnitsOfTheDialogFont)
{
    const DialogUnits du;
    const QFontMetrics fm(DialogUnits::DialogFont());
    EXPECT_EQ(du.BaseY(), fm.height());
    // The letters' average, close to the font's own average width.
    EXPECT_NEAR(du.BaseX(), fm.averageCharWidth(), 1);
    EXPECT_EQ(DialogUnits::DialogFont().pointSize(), 8);
}

TEST(DialogUnits, EdgesAreMappedSoNeighboursTouch)
{
    QFont big = DialogUnits::DialogFont();
    big.setPointSize(20);
    const DialogUnits du(big);
    EXPECT_EQ(du.X(4), du.BaseX());
    EXPECT_EQ(du.Y(8), du.BaseY());
    EXPECT_EQ(du.X(0), 0);
    // Two controls side by side in units: 7,2 105x16 and 112,2 ...
    const QRect a = du.Rect(7, 2, 105, 16);
    const QRect b = du.Rect(112, 2, 10, 16);
    EXPECT_EQ(a.right() + 1, b.left());
    EXPECT_EQ(a.left(), du.X(7));
    EXPECT_EQ(a.bottom() + 1, du.Y(18));
    EXPECT_EQ(du.Size(150, 429), QSize(du.X(150), du.Y(429)));
}
