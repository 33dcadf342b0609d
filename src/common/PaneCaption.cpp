/*
 * Draws a dock pane's caption bar: a vertical gradient inside a one-pixel border, with the parent
 * widget's window title elided before the pin and float buttons. Colours come from one set shared
 * by all captions and replaced through SetColours; any invalid colour falls back to a palette
 * role, chosen separately for the active and inactive state. The buttons' glyph colour follows the
 * text colour and is refreshed when the set, the active state, the palette or the style changes.
 */
#include "common/PaneCaption.h"

#include <algorithm>

#include <QApplication>
#include <QEvent>
#include <QHBoxLayout>
#include <QLinearGradient>
#include <QPainter>

#include "common/PaneCaptionButton.h"

namespace {

// The one set shared by every caption, created on first use.
PaneCaption::Colours& Current()
{
    static PaneCaption::Colours colours;
    return colours;
}

QColor Or(const QColor& colour, const QColor& fallback)
{
    return colour.isValid() ? colour : fallback;
}

} // namespace

// Walks every application widget so that captions already on screen recolour and repaint at once.
void PaneCaption::SetColours(const Colours& colours)
{
    Current() = colours;
    for (QWidget* w : QApplication::allWidgets()) {
        if (auto* caption = qobject_cast<PaneCaption*>(w)) {
            caption->UpdateButtonColours();
            caption->update();
        }
    }
}

PaneCaption::PaneCaption(QWidget* parent)
    : QWidget(parent), m_pin(new PaneCaptionButton(PaneCaptionButton::Glyph::Pinned, this)),
      m_float(new PaneCaptionButton(PaneCaptionButton::Glyph::Float, this))
{
    setObjectName(QStringLiteral("paneCaption"));
    m_pin->setObjectName(QStringLiteral("pinButton"));
    m_pin->setToolTip(QStringLiteral("Auto Hide"));
    m_float->setObjectName(QStringLiteral("floatButton"));
    m_float->setToolTip(QStringLiteral("Float"));
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(6, 2, 3, 2);
    row->setSpacing(1);
    row->addStretch(1);
    row->addWidget(m_pin);
    row->addWidget(m_float);
    UpdateButtonColours();
}

QColor PaneCaption::Background() const
{
    const Colours& c = Current();
    return m_active ? Or(c.activeTop, palette().color(QPalette::Highlight))
                    : Or(c.top, palette().color(QPalette::Button));
}

// An unset bottom stop falls back to the top colour, giving a flat fill.
QColor PaneCaption::BackgroundBottom() const
{
    const Colours& c = Current();
    return m_active ? Or(c.activeBottom, Background()) : Or(c.bottom, Background());
}

QColor PaneCaption::TextColour() const
{
    const Colours& c = Current();
    return m_active ? Or(c.activeText, palette().color(QPalette::HighlightedText))
                    : Or(c.text, palette().color(QPalette::ButtonText));
}

// No change returns early, sparing a recolour of the buttons and a repaint.
void PaneCaption::SetActive(bool active)
{
    if (active == m_active)
        return;
    m_active = active;
    UpdateButtonColours();
    update();
}

void PaneCaption::UpdateButtonColours()
{
    const QColor ink = TextColour();
    m_pin->SetColour(ink);
    m_float->SetColour(ink);
}

// Width is the title's advance plus 60 pixels for margins and both buttons; height is the font
// height plus 8, never under 20, so a 15-pixel font gives 23.
QSize PaneCaption::sizeHint() const
{
    const int height = std::max(20, fontMetrics().height() + 8);
    return {fontMetrics().horizontalAdvance(parentWidget() ? parentWidget()->windowTitle() : QString()) + 60,
            height};
}

// The caption may shrink to 40 pixels wide but keeps its full height.
QSize PaneCaption::minimumSizeHint() const
{
    return {40, sizeHint().height()};
}

// A palette or style change can alter the fallback text colour the buttons use.
void PaneCaption::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    if (event->type() == QEvent::PaletteChange || event->type() == QEvent::StyleChange)
        UpdateButtonColours();
}

void PaneCaption::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    const QRect r = rect();
    QLinearGradient fill(r.topLeft(), r.bottomLeft());
    fill.setColorAt(0, Background());
    fill.setColorAt(1, BackgroundBottom());
    p.fillRect(r, fill);
    p.setPen(Or(Current().border, palette().color(QPalette::Mid)));
    // Shrunk by one pixel so the outline falls inside the widget.
    p.drawRect(r.adjusted(0, 0, -1, -1));

    // The title up to the first visible button.
    int right = r.right() - 4;
    // Hidden buttons are skipped; each visible one pulls the limit to 4 pixels left of its edge.
    for (const QWidget* button : {static_cast<const QWidget*>(m_pin), static_cast<const QWidget*>(m_float)}) {
        if (!button->isHidden())
            right = std::min(right, button->geometry().left() - 4);
    }
    // Clamped at zero when the buttons reach the title's left margin.
    const QRect textRect(r.left() + 6, r.top(), std::max(0, right - r.left() - 6), r.height());
    const QString title = parentWidget() ? parentWidget()->windowTitle() : QString();
    p.setPen(TextColour());
    p.drawText(textRect, Qt::AlignLeft | Qt::AlignVCenter,
               fontMetrics().elidedText(title, Qt::ElideRight, textRect.width()));
}
