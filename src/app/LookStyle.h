#pragma once

#include <QColor>
#include <QPalette>
#include <QProxyStyle>
#include <QString>

#include "common/PaneCaption.h"

// One application look: a proxy over Fusion or Windows with the look's own
// palette and a small style sheet for menus, bars, tabs and pane captions.
class LookStyle : public QProxyStyle
{
    Q_OBJECT
public:
    // lookId is a command id 205..210 or 215..219; any other value is
    // the Office 2007 look in the colour scheme chosen last.
    explicit LookStyle(unsigned lookId);

    // The colours the look draws its bars, menus, mode tabs and pane captions with.
    struct Colours
    {
        QColor barTop, barBottom, barText;
        QColor menuBack, menuText, menuSelect, menuSelectText, menuDisabled;
        QColor tabTop, tabBottom, tabText, tabSelected, tabSelectedText, tabDisabled;
        PaneCaption::Colours caption;
    };
    static Colours ColoursFor(unsigned lookId);

    unsigned LookId() const { return m_lookId; }
    QPalette standardPalette() const override;
    // Radio items of menus get a bullet, check items a check mark.
    void drawPrimitive(PrimitiveElement element, const QStyleOption* option, QPainter* painter,
                       const QWidget* widget = nullptr) const override;
    // The palette of menus and of lists that pop up as menus.
    QPalette MenuPalette() const;
    QString StyleSheet() const;

    // Installs the look on the whole application at once (style, palette,
    // style sheet). Returns the look that is actually shown.
    static unsigned Apply(unsigned lookId);
    // The same without the style sheet, for a start-up before any window
    // exists: widgets made next are polished in the look's style at once.
    // The sheet follows once the windows it styles are made
    // (ApplyStyleSheet): a widget polished under a style sheet takes its
    // parent's font at that moment, and a page made before it is placed
    // would lose the font it sets for its controls.
    static unsigned ApplyStyle(unsigned lookId);
    // Sets the style sheet of the look shown now, unless it is set already.
    static void ApplyStyleSheet();
    // The look shown now (0 before the first Apply).
    static unsigned Current();
    // Whether Apply(lookId) would show the look shown now.
    static bool IsCurrent(unsigned lookId);
    // The Office 2007 colour scheme (215..218) that an unknown id falls back to.
    static unsigned Office2007Scheme();

private:
    unsigned m_lookId;
};
