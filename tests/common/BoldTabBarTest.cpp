#include <gtest/gtest.h>

#include <QImage>

#include "common/BoldTabBar.h"

namespace {

// Dark pixels in the label area of tab i.
int InkIn(const QImage& img, const QRect& r)
{
    int ink = 0;
    for (int y = r.top() + 3; y < r.bottom() - 2; ++y) {
        for (int x = r.left() + 3; x < r.right() - 2; ++x) {
            if (qGray(img.pixel(x, y)) < 100)
                ++ink;
        }
    }
    return ink;
}

} // namespace

TEST(BoldTabBar, ActiveLabelIsBoldAndTabsKeepTheirPlaces)
{
    BoldTabBar bar;
    bar.addTab(QStringLiteral("Home"));
    bar.addTab(QStringLiteral("Filter"));
    bar.addTab(QStringLiteral("Object"));
    bar.resize(bar.sizeHint());
    EXPECT_TRUE(bar.ActiveFont().bold());
    EXPECT_FALSE(bar.font().bold());
    // Wide enough for the bold label.
    EXPECT_GE(bar.tabRect(1).width(), QFontMetrics(bar.ActiveFont()).horizontalAdvance("Filter"));

    const QList<QRect> before{bar.tabRect(0), bar.tabRect(1), bar.tabRect(2)};
    const QImage first = bar.grab().toImage();
    bar.setCurrentIndex(1);
    const QImage second = bar.grab().toImage();
    EXPECT_EQ((QList<QRect>{bar.tabRect(0), bar.tabRect(1), bar.tabRect(2)}), before);

    // The same label has more ink while active.
    EXPECT_GT(InkIn(second, before[1]), InkIn(first, before[1]));
    EXPECT_LT(InkIn(second, before[0]), InkIn(first, before[0]));
}
