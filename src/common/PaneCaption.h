#pragma once

#include <QColor>
#include <QWidget>

class PaneCaptionButton;

// The caption bar of a docking pane: its title, drawn in the look's active
// colours while the pane holds the keyboard focus, and the pin and float
// buttons. Mouse presses on the title itself go on to the pane, which drags
// and docks as usual.
class PaneCaption : public QWidget
{
    Q_OBJECT
public:
    // Caption colours of the current look; invalid colours take the palette's
    // (button face inactive, highlight active).
    struct Colours
    {
        QColor top, bottom, text;
        QColor activeTop, activeBottom, activeText;
        QColor border;
    };
    static void SetColours(const Colours& colours);

    explicit PaneCaption(QWidget* parent = nullptr);

    void SetActive(bool active);
    bool IsActive() const { return m_active; }
    // The colours drawn now (after the palette fallback).
    QColor Background() const; // the top of the gradient
    QColor BackgroundBottom() const;
    QColor TextColour() const;

    PaneCaptionButton* PinButton() const { return m_pin; }
    PaneCaptionButton* FloatButton() const { return m_float; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void UpdateButtonColours();

    bool m_active = false;
    PaneCaptionButton* m_pin;   // Qt child
    PaneCaptionButton* m_float; // Qt child
};
