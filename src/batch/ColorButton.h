#pragma once

#include <QColor>
#include <QPushButton>

// A push button showing a colour; a click lets the user pick another one.
class ColorButton : public QPushButton
{
    Q_OBJECT

public:
    explicit ColorButton(QWidget* parent = nullptr);

    void SetColor(const QColor& color);
    QColor GetColor() const { return m_color; }

signals:
    void colorChanged(const QColor& color);

private:
    void OnClicked();
    void UpdateSwatch();

    QColor m_color = Qt::black;
};
