#pragma once

#include <QAbstractButton>
#include <QColor>

// A glyph button of a pane caption (float, pin). The glyph takes the
// caption's text colour, so it reads on every look's caption.
class PaneCaptionButton : public QAbstractButton
{
    Q_OBJECT
public:
    enum class Glyph
    {
        Float,    // undock the pane
        Pinned,   // docked: a click auto-hides it
        Unpinned, // auto-hidden: a click docks it again
    };

    PaneCaptionButton(Glyph glyph, QWidget* parent = nullptr);

    Glyph GetGlyph() const { return m_glyph; }
    void SetGlyph(Glyph glyph);
    void SetColour(const QColor& colour);
    QSize sizeHint() const override { return {16, 16}; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    Glyph m_glyph;
    QColor m_colour;
};
