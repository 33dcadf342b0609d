#pragma once

#include <QAbstractButton>

// The tab of one auto-hidden pane on a side strip: the pane's caption, drawn
// along the strip (top to bottom on the left and right sides).
class AutoHideTab : public QAbstractButton
{
    Q_OBJECT
public:
    AutoHideTab(const QString& text, Qt::Orientation orientation, QWidget* parent = nullptr);

    Qt::Orientation Orientation() const { return m_orientation; }
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

signals:
    // The pointer came onto the tab or left it.
    void Hovered(bool inside);

protected:
    void paintEvent(QPaintEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    Qt::Orientation m_orientation;
    bool m_hover = false;
};
