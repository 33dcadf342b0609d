#pragma once

#include <QFont>
#include <QPoint>
#include <QRect>
#include <QSize>

// Converts the dialog units that the program's dialog and form layouts are
// given in into pixels: a horizontal unit is a quarter of the dialog font's
// average character width, a vertical unit an eighth of its height. The
// dialog font ("MS Shell Dlg" 8) is 8-point Liberation Sans here.
class DialogUnits
{
public:
    // The dialog font at 8 points.
    static QFont DialogFont();

    // Base units of the dialog font on the screen.
    DialogUnits();
    explicit DialogUnits(const QFont& font);

    // Pixels per four horizontal and per eight vertical units.
    int BaseX() const { return m_baseX; }
    int BaseY() const { return m_baseY; }

    // Rounded to the nearest pixel, as the platform maps a dialog rectangle.
    int X(int units) const;
    int Y(int units) const;
    QPoint Point(int x, int y) const { return QPoint(X(x), Y(y)); }
    QSize Size(int cx, int cy) const { return QSize(X(cx), Y(cy)); }
    // A control's rectangle: its edges are mapped, so that neighbours that
    // touch in units still touch in pixels.
    QRect Rect(int x, int y, int cx, int cy) const;

private:
    int m_baseX = 0;
    int m_baseY = 0;
};
