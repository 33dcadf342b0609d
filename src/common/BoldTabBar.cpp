/*
 * Draws a tab strip whose current tab has a bold label without ever changing tab widths. Each
 * tab's size hint adds the extra width its text needs in bold, and the minimum hint is the same,
 * so switching tabs never reflows the strip. Painting draws the base line first, then every
 * inactive tab, then the current tab last.
 */
#include "common/BoldTabBar.h"

#include <QStyleOptionTab>
#include <QStylePainter>

BoldTabBar::BoldTabBar(QWidget* parent) : QTabBar(parent)
{
    setExpanding(false);
    setDrawBase(true);
}

QFont BoldTabBar::ActiveFont() const
{
    QFont bold = font();
    bold.setBold(true);
    return bold;
}

QSize BoldTabBar::tabSizeHint(int index) const
{
    const QSize plain = QTabBar::tabSizeHint(index);
    const QString text = tabText(index);
    const int extra =
        QFontMetrics(ActiveFont()).horizontalAdvance(text) - fontMetrics().horizontalAdvance(text);
    // The extra width is the bold advance minus the plain one: a label 54 px wide plain and 60 px
    // bold adds 6 px. It is clamped at 0, so the hint never falls below Qt's own.
    return {plain.width() + std::max(0, extra), plain.height()};
}

QSize BoldTabBar::minimumTabSizeHint(int index) const
{
    // Equal to the full hint, so a crowded strip cannot squeeze a tab below the width its bold
    // label needs.
    return tabSizeHint(index);
}

void BoldTabBar::paintEvent(QPaintEvent*)
{
    QStylePainter p(this);
    if (drawBase()) {
        QStyleOptionTabBarBase base;
        base.initFrom(this);
        base.shape = shape();
        base.documentMode = documentMode();
        base.rect = rect();
        if (shape() == QTabBar::RoundedNorth || shape() == QTabBar::TriangularNorth) {
            const int overlap = style()->pixelMetric(QStyle::PM_TabBarBaseOverlap, nullptr, this);
            // For tabs on the top edge, the base is only the overlap strip along the bottom, where
            // the tabs meet the page below.
            base.rect = QRect(0, height() - overlap, width(), overlap);
        }
        if (currentIndex() >= 0)
            base.selectedTabRect = tabRect(currentIndex());
        p.drawPrimitive(QStyle::PE_FrameTabBarBase, base);
    }
    // The active tab last, so that its shape overlaps its neighbours.
    auto drawTab = [&](int i) {
        QStyleOptionTab opt;
        initStyleOption(&opt, i);
        p.drawControl(QStyle::CE_TabBarTabShape, opt);
        // The font changes only for the label; the tab's shape is drawn the same way for every
        // tab.
        p.setFont(i == currentIndex() ? ActiveFont() : font());
        p.drawControl(QStyle::CE_TabBarTabLabel, opt);
    };
    for (int i = 0; i < count(); ++i) {
        if (i != currentIndex())
            drawTab(i);
    }
    if (currentIndex() >= 0)
        drawTab(currentIndex());
}
