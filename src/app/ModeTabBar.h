#pragma once

#include <QTabBar>

// The frame's mode tab strip: exactly as high as its first tab plus 4 pixels,
// recomputed whenever the style or the font changes.
class ModeTabBar : public QTabBar
{
    Q_OBJECT
public:
    explicit ModeTabBar(QWidget* parent = nullptr);

    int StripHeight() const;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    bool event(QEvent* event) override;
    void tabLayoutChange() override;
    void tabInserted(int index) override;
    void tabRemoved(int index) override;

private:
    void UpdateHeight();
};
