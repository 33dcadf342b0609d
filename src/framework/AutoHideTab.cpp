/*
 * Sizes and paints one auto-hide tab as a flat button whose caption runs along its strip, and
 * reports the pointer entering and leaving through Hovered, which drives the manager's hover and
 * hide timers.
 */
#include "framework/AutoHideTab.h"

#include <algorithm>

#include <QEnterEvent>
#include <QPainter>

namespace {

constexpr int kAcross = 22; // the strip's thickness
constexpr int kPadding = 10;

} // namespace

AutoHideTab::AutoHideTab(const QString& text, Qt::Orientation orientation, QWidget* parent)
    : QAbstractButton(parent), m_orientation(orientation)
{
    setText(text);
    // The tab never takes the keyboard focus.
    setFocusPolicy(Qt::NoFocus);
    setAttribute(Qt::WA_Hover);
    setToolTip(text);
}

QSize AutoHideTab::sizeHint() const
{
    // Along the strip the size is the text width plus padding at both ends; across it, at least
    // kAcross, or the font height plus 8. A vertical tab swaps the two.
    const int along = fontMetrics().horizontalAdvance(text()) + 2 * kPadding;
    const int across = std::max(kAcross, fontMetrics().height() + 8);
    return m_orientation == Qt::Vertical ? QSize(across, along) : QSize(along, across);
}

void AutoHideTab::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    const QPalette& pal = palette();
    QRect r = rect().adjusted(0, 0, -1, -1);
    p.fillRect(r, m_hover || isDown() ? pal.color(QPalette::Midlight) : pal.color(QPalette::Button));
    p.setPen(pal.color(QPalette::Mid));
    p.drawRect(r);
    p.setPen(pal.color(isEnabled() ? QPalette::Active : QPalette::Disabled, QPalette::ButtonText));
    if (m_orientation == Qt::Vertical) {
        // Moving the origin to the right edge and rotating by 90 degrees draws the text top to
        // bottom; r becomes height by width in the rotated frame.
        p.translate(width(), 0);
        p.rotate(90);
        r = QRect(0, 0, height(), width());
    }
    p.drawText(r, Qt::AlignCenter, text());
}

void AutoHideTab::enterEvent(QEnterEvent* event)
{
    QAbstractButton::enterEvent(event);
    m_hover = true;
    update();
    emit Hovered(true);
}

void AutoHideTab::leaveEvent(QEvent* event)
{
    QAbstractButton::leaveEvent(event);
    m_hover = false;
    update();
    emit Hovered(false);
}
