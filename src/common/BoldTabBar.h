#pragma once

#include <QTabBar>

// A tab strip whose active tab's label is drawn bold. Every tab is measured
// with the bold font, so choosing a tab never reflows the strip (a style
// sheet would widen the tabs and move them on each change).
class BoldTabBar : public QTabBar
{
    Q_OBJECT

public:
    explicit BoldTabBar(QWidget* parent = nullptr);

    // The font of the active label (the bar's font, bold).
    QFont ActiveFont() const;

protected:
    QSize tabSizeHint(int index) const override;
    QSize minimumTabSizeHint(int index) const override;
    void paintEvent(QPaintEvent* event) override;
};
