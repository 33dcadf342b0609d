/*
 * Shows the held colour as a 40 by 14 swatch icon with a frame in the window text colour; SetColor
 * redraws it and emits colorChanged only when the colour differs, and a click offers Qt's own
 * colour dialog.
 */
#include "batch/ColorButton.h"

#include <QColorDialog>
#include <QPainter>
#include <QPixmap>

ColorButton::ColorButton(QWidget* parent) : QPushButton(parent)
{
    connect(this, &QPushButton::clicked, this, &ColorButton::OnClicked);
    UpdateSwatch();
}

void ColorButton::SetColor(const QColor& color)
{
    if (color == m_color)
        return;
    m_color = color;
    UpdateSwatch();
    emit colorChanged(m_color);
}

void ColorButton::OnClicked()
{
    const QColor chosen = QColorDialog::getColor(m_color, this, QString(), QColorDialog::DontUseNativeDialog);
    // A cancelled dialog gives an invalid colour, which leaves the current one and emits nothing.
    if (chosen.isValid())
        SetColor(chosen);
}

void ColorButton::UpdateSwatch()
{
    const QSize size(40, 14);
    QPixmap swatch(size);
    swatch.fill(m_color);
    QPainter painter(&swatch);
    painter.setPen(palette().color(QPalette::WindowText));
    painter.drawRect(0, 0, size.width() - 1, size.height() - 1);
    painter.end();
    setIcon(QIcon(swatch));
    setIconSize(size);
}
