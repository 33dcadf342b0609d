/*
 * Paints a fixed 16 x 16 caption button: a translucent wash and frame while the mouse is over it
 * or it is held down, then one of three glyphs drawn at fixed pixel coordinates. The ink is the
 * colour set by SetColour, or the palette's button text while that colour is invalid. Both setters
 * repaint only when the value actually changes.
 */
#include "common/PaneCaptionButton.h"

#include <QPainter>
#include <QPainterPath>

PaneCaptionButton::PaneCaptionButton(Glyph glyph, QWidget* parent) : QAbstractButton(parent), m_glyph(glyph)
{
    // A click on the button leaves the keyboard focus where it was.
    setFocusPolicy(Qt::NoFocus);
    // Hover enter and leave then repaint the button, so the underMouse wash appears and goes.
    setAttribute(Qt::WA_Hover);
    // The glyph coordinates below assume exactly this 16 x 16 size.
    setFixedSize(sizeHint());
}

void PaneCaptionButton::SetGlyph(Glyph glyph)
{
    if (glyph == m_glyph)
        return;
    m_glyph = glyph;
    update();
}

void PaneCaptionButton::SetColour(const QColor& colour)
{
    if (colour == m_colour)
        return;
    m_colour = colour;
    update();
}

void PaneCaptionButton::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    const QColor ink = m_colour.isValid() ? m_colour : palette().color(QPalette::ButtonText);
    if (underMouse() || isDown()) {
        QColor wash = ink;
        wash.setAlpha(isDown() ? 70 : 40);
        // Shrunk by one pixel so the 1-pixel frame's right and bottom edges land on pixel 15,
        // inside the widget.
        p.fillRect(rect().adjusted(0, 0, -1, -1), wash);
        p.setPen(ink);
        p.drawRect(rect().adjusted(0, 0, -1, -1));
    }
    // Without antialiasing, the 1-pixel lines fall on whole pixels instead of blurring across two.
    p.setRenderHint(QPainter::Antialiasing, false);
    p.setPen(QPen(ink, 1));
    switch (m_glyph) {
    case Glyph::Float:
        // A small window: a frame with a heavy title line.
        p.drawRect(4, 4, 8, 7);
        p.fillRect(4, 4, 9, 2, ink);
        break;
    case Glyph::Pinned:
        // Upright pin: head, collar and needle.
        p.drawRect(6, 3, 4, 6);
        p.fillRect(9, 3, 1, 6, ink);
        p.drawLine(4, 9, 11, 9);
        p.drawLine(8, 10, 8, 13);
        break;
    case Glyph::Unpinned:
        // The pin on its side, needle to the left.
        p.drawRect(7, 6, 6, 4);
        p.fillRect(7, 9, 6, 1, ink);
        p.drawLine(7, 4, 7, 11);
        p.drawLine(3, 8, 6, 8);
        break;
    }
}
