/*
 * Turns a look's command id into a Qt style, palettes and a style sheet. Two tables hold each
 * look's colours as hex strings, searched by id; Resolve maps an id missing from them to the last
 * Office 2007 scheme shown. ApplyStyle builds a LookStyle, installs it with its window and menu
 * palettes, hands caption colours to PaneCaption and remembers the id and the sheet in file-level
 * state; ApplyStyleSheet installs that stored sheet separately, and Apply does both after clearing
 * the old sheet. ColoursFor gives the same colours as QColor values for code that paints them
 * itself.
 */
#include "app/LookStyle.h"

#include <algorithm>
#include <array>
#include <utility>

#include <QApplication>
#include <QColor>
#include <QPainter>
#include <QStyleOption>
#include <QStyleFactory>

#include "common/PaneCaption.h"
#include "res/ResourceIds.h"

namespace {

// One row per look: palette colours first, then the colours substituted for the style sheet's @
// names, all hex strings read by QColor or pasted into the sheet.
struct LookColours
{
    // Look command id; rows are found by searching for it, not by index.
    unsigned id;
    // Passed by name to QStyleFactory::create as the LookStyle proxy's base.
    const char* base; // the Qt style underneath
    // palette
    const char* window;
    const char* windowText;
    // Button face: the palette's Button role and the base for its Light, Midlight, Mid, Dark and
    // Shadow shades.
    const char* button;
    const char* highlight;
    const char* highlightedText;
    // style sheet
    const char* barTop;
    // barTop to barBottom is the vertical gradient of the menu bar, rebar and status bar; barText
    // colours their text.
    const char* barBottom;
    const char* barText;
    // Shared by the sheet and MenuPalette, so menus look alike whether the sheet or the palette
    // draws them.
    const char* menuBack;
    const char* menuSelect;
    const char* menuSelectBorder;
    const char* menuSelectText;
    // Caption colours never enter the sheet; ColoursFor passes them to the pane captions.
    const char* captionTop;
    const char* captionBottom;
    const char* captionText;
    // Tab colours reach only the mode tab strip, the QTabBar named modeTab.
    const char* tabTop;
    const char* tabBottom;
    const char* tabSelected;
    const char* tabBorder;
    const char* tabText;
    // Border of menus, bars, menu separators and lock-key labels, and the pane caption border.
    const char* frameBorder;
    // Only the Office 2007 black row gives it; the other rows leave it null.
    const char* tabSelectedText = nullptr; // tabText when null
};

// clang-format off
constexpr std::array<LookColours, 11> kLooks = {{
    // Windows 2000: classic grey face, navy selection and captions.
    {ID_VIEW_APPLOOK_WIN_2000, "Windows", "#d4d0c8", "#000000", "#d4d0c8", "#0a246a", "#ffffff",
     "#d4d0c8", "#d4d0c8", "#000000", "#ffffff", "#0a246a", "#0a246a", "#ffffff",
     "#d4d0c8", "#c0bdb5", "#000000",
     "#d4d0c8", "#d4d0c8", "#e4e1db", "#808080", "#000000", "#808080"},
    // Office XP: flat bars, pale blue selection with a dark border.
    {ID_VIEW_APPLOOK_OFF_XP, "Fusion", "#f3f2ee", "#000000", "#ecebe6", "#b6bdd2", "#000000",
     "#f1efe9", "#dbd8d1", "#000000", "#fcfcf9", "#b6bdd2", "#0a246a", "#000000",
     "#e4e2dc", "#d3d0c8", "#000000",
     "#ecebe6", "#dbd8d1", "#fcfcf9", "#a19e94", "#000000", "#a19e94"},
    // Windows XP: Luna beige face, blue captions and selection.
    {ID_VIEW_APPLOOK_WIN_XP, "Fusion", "#ece9d8", "#000000", "#f4f3ee", "#316ac5", "#ffffff",
     "#f7f6ef", "#e3e0cd", "#000000", "#ffffff", "#316ac5", "#316ac5", "#ffffff",
     "#f4f3ee", "#d8d4c3", "#000000",
     "#fcfcfe", "#e1e0d4", "#ffffff", "#919b9c", "#000000", "#7f9db9"},
    // Office 2003: blue gradient bars, orange selection.
    {ID_VIEW_APPLOOK_OFF_2003, "Fusion", "#e3effe", "#000000", "#dce9fb", "#ffd58a", "#000000",
     "#e3effe", "#9ebef5", "#000000", "#f6f6f6", "#ffeec2", "#000080", "#000000",
     "#d6e5fc", "#a9c6f3", "#000000",
     "#e3effe", "#b9d1f6", "#ffffff", "#6f93d3", "#000000", "#6f93d3"},
    // Visual Studio 2005: warm grey bars, blue-grey selection.
    {ID_VIEW_APPLOOK_VS_2005, "Fusion", "#eeede5", "#000000", "#f3f2ec", "#c1d2ee", "#000000",
     "#fcfcfa", "#e5e3d8", "#000000", "#fcfcf9", "#c1d2ee", "#316ac5", "#000000",
     "#e4e2d8", "#cfccbf", "#000000",
     "#fcfcfa", "#e5e3d8", "#ffffff", "#aca899", "#000000", "#aca899"},
    // Visual Studio 2008: cool grey bars, blue captions.
    {ID_VIEW_APPLOOK_VS_2008, "Fusion", "#e9ecee", "#000000", "#f0f2f4", "#c1d2ee", "#000000",
     "#f6f8f9", "#d8dde3", "#000000", "#fbfcfd", "#c1d2ee", "#316ac5", "#000000",
     "#e3e8ef", "#cfd7e2", "#000000",
     "#f6f8f9", "#dde2e8", "#ffffff", "#9aa6b4", "#000000", "#9aa6b4"},
    // Office 2007 blue.
    {ID_VIEW_APPLOOK_OFF_2007_BLUE, "Fusion", "#bfdbff", "#15428b", "#dbe8f9", "#ffe08d", "#000000",
     "#dbe9fb", "#a0c2ee", "#15428b", "#fafcff", "#ffe39b", "#d9b362", "#000000",
     "#e3efff", "#c2d9f7", "#15428b",
     "#e6f0fc", "#b3cff2", "#ffffff", "#6e9bd6", "#15428b", "#6e9bd6"},
    // Office 2007 black.
    {ID_VIEW_APPLOOK_OFF_2007_BLACK, "Fusion", "#535353", "#ffffff", "#6a6a6a", "#ffd87a", "#000000",
     "#5a5a5a", "#1f1f1f", "#ffffff", "#f5f5f5", "#ffd87a", "#c49a3b", "#000000",
     "#6d6d6d", "#3a3a3a", "#ffffff",
     "#707070", "#464646", "#eaeaea", "#1b1b1b", "#ffffff", "#2a2a2a", "#000000"},
    // Office 2007 silver.
    {ID_VIEW_APPLOOK_OFF_2007_SILVER, "Fusion", "#d0d4dd", "#3c4249", "#e6e8ed", "#ffe08d", "#000000",
     "#f3f4f7", "#b8bec9", "#3c4249", "#fbfbfc", "#ffe39b", "#d9b362", "#000000",
     "#f5f6f8", "#c6cbd4", "#3c4249",
     "#f5f6f8", "#c9ced7", "#ffffff", "#8b929e", "#3c4249", "#8b929e"},
    // Office 2007 aqua.
    {ID_VIEW_APPLOOK_OFF_2007_AQUA, "Fusion", "#cfe1e6", "#1f4b5a", "#dbe9ed", "#ffe08d", "#000000",
     "#e0eef1", "#a7cad3", "#1f4b5a", "#f8fcfd", "#ffe39b", "#d9b362", "#000000",
     "#e2f0f3", "#a9d0d9", "#1f4b5a",
     "#e8f3f6", "#b6d5dd", "#ffffff", "#7fa9b4", "#1f4b5a", "#7fa9b4"},
    // Windows 7: light face, soft blue selection.
    {ID_VIEW_APPLOOK_WINDOWS_7, "Fusion", "#f0f0f0", "#000000", "#f5f5f5", "#1f6fd1", "#ffffff",
     "#fbfcfe", "#dfe9f5", "#000000", "#f5f5f5", "#d5e6f8", "#84acdd", "#000000",
     "#f4f8fc", "#d6e2f0", "#1e395b",
     "#fbfbfb", "#e6e6e6", "#ffffff", "#8e9aa8", "#000000", "#a0aab6"},
}};

// Active pane captions, links and disabled text on the look's faces.
struct LookExtras
{
    // Searched by id like kLooks; an id with no row falls back to the last row.
    unsigned id;
    // Gradient and text of the active pane caption, passed on through ColoursFor.
    const char* activeTop;
    const char* activeBottom;
    const char* activeText;
    // Fill the palette's Link and LinkVisited roles.
    const char* link;
    const char* linkVisited;
    // Also the disabled mode tab's text through the sheet's @disabled name.
    const char* disabled; // disabled text on the window and button faces
};

constexpr std::array<LookExtras, 11> kExtras = {{
    {ID_VIEW_APPLOOK_WIN_2000, "#0a246a", "#3a6ea5", "#ffffff", "#0645ad", "#551a8b", "#6d6d6d"},
    {ID_VIEW_APPLOOK_OFF_XP, "#316ac5", "#24509a", "#ffffff", "#0645ad", "#551a8b", "#6d6d6d"},
    {ID_VIEW_APPLOOK_WIN_XP, "#2b6fd9", "#0054e3", "#ffffff", "#0645ad", "#551a8b", "#6d6d6d"},
    {ID_VIEW_APPLOOK_OFF_2003, "#ffe2a6", "#ffbd69", "#000000", "#0645ad", "#551a8b", "#6d6d6d"},
    {ID_VIEW_APPLOOK_VS_2005, "#3d6cc0", "#2a4f99", "#ffffff", "#0645ad", "#551a8b", "#6d6d6d"},
    {ID_VIEW_APPLOOK_VS_2008, "#3b5a88", "#2d4770", "#ffffff", "#0645ad", "#551a8b", "#6d6d6d"},
    {ID_VIEW_APPLOOK_OFF_2007_BLUE, "#ffe7a8", "#ffcf6b", "#15428b", "#0645ad", "#551a8b", "#5c5c5c"},
    {ID_VIEW_APPLOOK_OFF_2007_BLACK, "#ffdf8a", "#f2b640", "#000000", "#9fd0ff", "#e0c4ff", "#d0d0d0"},
    {ID_VIEW_APPLOOK_OFF_2007_SILVER, "#ffe7a8", "#ffcf6b", "#000000", "#0645ad", "#551a8b", "#5c5c5c"},
    {ID_VIEW_APPLOOK_OFF_2007_AQUA, "#ffe7a8", "#ffcf6b", "#000000", "#0645ad", "#551a8b", "#5c5c5c"},
    {ID_VIEW_APPLOOK_WINDOWS_7, "#2f6fc4", "#1f56a3", "#ffffff", "#0645ad", "#551a8b", "#6d6d6d"},
}};
// clang-format on

// Disabled menu items: every look's menus are light.
constexpr const char* kMenuDisabled = "#6d6d6d";
// Disabled text on white list and edit fields.
constexpr const char* kBaseDisabled = "#6d6d6d";

// Id of the look last applied, 0 before the first ApplyStyle; IsCurrent answers false while it is
// 0.
unsigned g_current = 0;
QString g_sheet; // the style sheet of g_current
// Fallback for ids missing from kLooks; each applied Office 2007 look replaces it, so an unknown
// id shows the last one used.
unsigned g_office2007Scheme = ID_VIEW_APPLOOK_OFF_2007_BLUE;

// Keeps an id that kLooks lists and maps any other to g_office2007Scheme; with silver last
// applied, for example, an unlisted id resolves to silver.
unsigned Resolve(unsigned lookId)
{
    for (const LookColours& look : kLooks)
        if (look.id == lookId)
            return lookId;
    return g_office2007Scheme;
}

const LookColours& ColoursOf(unsigned resolvedId)
{
    for (const LookColours& look : kLooks)
        if (look.id == resolvedId)
            return look;
    // Reached only for ids Resolve did not produce, since Resolve returns listed ids.
    return kLooks.back();
}

const LookExtras& ExtrasOf(unsigned resolvedId)
{
    for (const LookExtras& look : kExtras)
        if (look.id == resolvedId)
            return look;
    // Likewise a fallback; it gives the last row for an id missing from kExtras.
    return kExtras.back();
}

} // namespace

// The base style is chosen from the resolved row; m_lookId stores the resolved id, never the raw
// one.
LookStyle::LookStyle(unsigned lookId)
    : QProxyStyle(QStyleFactory::create(QString::fromLatin1(ColoursOf(Resolve(lookId)).base))),
      m_lookId(Resolve(lookId))
{
}

QPalette LookStyle::standardPalette() const
{
    const LookColours& c = ColoursOf(m_lookId);
    const QColor window(c.window);
    const QColor button(c.button);
    // The two-colour constructor derives every role from button and window; the lines below then
    // override most of them.
    QPalette pal(QColor(c.button), window);
    pal.setColor(QPalette::WindowText, QColor(c.windowText));
    pal.setColor(QPalette::Button, button);
    pal.setColor(QPalette::ButtonText,
                 QColor(m_lookId == ID_VIEW_APPLOOK_OFF_2007_BLACK ? "#ffffff" : "#000000"));
    pal.setColor(QPalette::Base, Qt::white);
    // Alternate rows of the white lists: a light tint, also in the dark look.
    pal.setColor(QPalette::AlternateBase, window.lightness() < 128 ? QColor("#efefef") : window.lighter(106));
    pal.setColor(QPalette::Text, Qt::black);
    pal.setColor(QPalette::BrightText, Qt::white);
    pal.setColor(QPalette::Highlight, QColor(c.highlight));
    pal.setColor(QPalette::HighlightedText, QColor(c.highlightedText));
    pal.setColor(QPalette::ToolTipBase, QColor("#ffffe1"));
    pal.setColor(QPalette::ToolTipText, Qt::black);
    // Bevel shades scale the button colour: lighter(150) is half again as bright, darker(300) a
    // third of its brightness.
    pal.setColor(QPalette::Light, button.lighter(150));
    pal.setColor(QPalette::Midlight, button.lighter(115));
    pal.setColor(QPalette::Mid, button.darker(130));
    pal.setColor(QPalette::Dark, button.darker(160));
    pal.setColor(QPalette::Shadow, button.darker(300));
    const LookExtras& x = ExtrasOf(m_lookId);
    pal.setColor(QPalette::Link, QColor(x.link));
    pal.setColor(QPalette::LinkVisited, QColor(x.linkVisited));
    pal.setColor(QPalette::PlaceholderText, QColor(kBaseDisabled));
    // Disabled text follows the look on window and button faces but uses the fixed kBaseDisabled
    // on the white Base.
    for (QPalette::ColorRole role : {QPalette::WindowText, QPalette::ButtonText})
        pal.setColor(QPalette::Disabled, role, QColor(x.disabled));
    pal.setColor(QPalette::Disabled, QPalette::Text, QColor(kBaseDisabled));
    return pal;
}

void LookStyle::drawPrimitive(PrimitiveElement element, const QStyleOption* option, QPainter* painter,
                              const QWidget* widget) const
{
    // Only the bullet of exclusive menu items is redrawn; check marks of ordinary items and every
    // other primitive go to the base style.
    if (element == PE_IndicatorMenuCheckMark) {
        const auto* item = qstyleoption_cast<const QStyleOptionMenuItem*>(option);
        if (item && item->checkType == QStyleOptionMenuItem::Exclusive) {
            // An unchecked radio item draws nothing at all.
            if (!item->checked)
                return;
            // The bullet of a radio item, in the item's text colour.
            const QRectF box = option->rect;
            // Radius is a fifth of the box's shorter side, at least 2.5: a 14-pixel box gives 2.8,
            // a 10-pixel box 2.5.
            const qreal radius = std::max<qreal>(2.5, std::min(box.width(), box.height()) / 5.0);
            // save and restore keep the antialiasing, pen and brush changes from leaking into the
            // rest of the item.
            painter->save();
            painter->setRenderHint(QPainter::Antialiasing, true);
            painter->setPen(Qt::NoPen);
            painter->setBrush(option->palette.color(QPalette::Text));
            painter->drawEllipse(box.center(), radius, radius);
            painter->restore();
            return;
        }
    }
    QProxyStyle::drawPrimitive(element, option, painter, widget);
}

QPalette LookStyle::MenuPalette() const
{
    // Menus are light in every look; list popups drawn as menus (a combo
    // box's list) take this palette too.
    const LookColours& c = ColoursOf(m_lookId);
    // Starts from the window palette so roles not overridden here, such as links and bevel shades,
    // match it.
    QPalette pal = standardPalette();
    pal.setColor(QPalette::Window, QColor(c.menuBack));
    pal.setColor(QPalette::Base, QColor(c.menuBack));
    for (QPalette::ColorRole role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText})
        pal.setColor(role, Qt::black);
    pal.setColor(QPalette::Highlight, QColor(c.menuSelect));
    pal.setColor(QPalette::HighlightedText, QColor(c.menuSelectText));
    // Disabled menu text is kMenuDisabled, the same value the sheet substitutes for @menuDisabled.
    for (QPalette::ColorRole role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText})
        pal.setColor(QPalette::Disabled, role, QColor(kMenuDisabled));
    return pal;
}

QString LookStyle::StyleSheet() const
{
    const LookColours& c = ColoursOf(m_lookId);
    const LookExtras& x = ExtrasOf(m_lookId);
    // The Windows 2000 look gets square tab corners: @radius becomes 0 instead of 3.
    const bool classic = m_lookId == ID_VIEW_APPLOOK_WIN_2000;
    // Colours appear as @ names and are substituted below; @radiuspx turns into 3px or 0px once
    // @radius is replaced.
    QString sheet = QStringLiteral(
        "QMenuBar { background: qlineargradient(x1:0, y1:0, x2:0, y2:1, stop:0 @barTop, stop:1 @barBottom);"
        " color: @barText; border-bottom: 1px solid @frameBorder; }"
        "QMenuBar::item { background: transparent; padding: 3px 8px; margin: 1px 0px; }"
        "QMenuBar::item:selected, QMenuBar::item:pressed { background: @menuSelect; color: @menuSelectText;"
        " border: 1px solid @menuSelectBorder; padding: 2px 7px; }"
        "QMenu { background: @menuBack; color: #000000; border: 1px solid @frameBorder; padding: 2px; }"
        "QMenu::item { padding: 4px 28px 4px 26px; background: transparent; }"
        "QMenu::item:selected { background: @menuSelect; color: @menuSelectText; border: 1px solid"
        " @menuSelectBorder; padding: 3px 27px 3px 25px; }"
        "QMenu::item:disabled { color: @menuDisabled; }"
        "QMenu::separator { height: 1px; background: @frameBorder; margin: 3px 6px 3px 26px; }"
        "QMenu::indicator { width: 14px; height: 14px; left: 6px; }"
        "QToolBar#rebar { background: qlineargradient(x1:0, y1:0, x2:0, y2:1, stop:0 @barTop, stop:1 "
        "@barBottom);"
        " border: none; border-bottom: 1px solid @frameBorder; spacing: 0px; padding: 3px 4px 0px 4px; }"
        "QStatusBar { background: qlineargradient(x1:0, y1:0, x2:0, y2:1, stop:0 @barTop, stop:1 @barBottom);"
        " color: @barText; border-top: 1px solid @frameBorder; }"
        "QStatusBar QLabel { color: @barText; }"
        "QStatusBar::item { border: none; }"
        "QLabel#lockIndicator { border: 1px solid @frameBorder; border-radius: 2px; padding: 0px 4px;"
        " margin: 2px 1px; }"
        "QMainWindow::separator { background: @barBottom; width: 4px; height: 4px; }"
        "QTabBar#modeTab { font-family: Tahoma; font-size: 10pt; }"
        "QTabBar#modeTab::tab { color: @tabText; background: qlineargradient(x1:0, y1:0, x2:0, y2:1,"
        " stop:0 @tabTop, stop:1 @tabBottom); border: 1px solid @tabBorder; border-bottom: none;"
        " padding: 3px 16px 4px 16px; margin-right: 2px; margin-top: 3px; border-top-left-radius: @radiuspx;"
        " border-top-right-radius: @radiuspx; }"
        "QTabBar#modeTab::tab:selected { background: @tabSelected; color: @tabSelectedText; margin-top: 0px;"
        " padding: 5px 16px 5px 16px; }"
        "QTabBar#modeTab::tab:!selected:hover { background: @tabTop; }"
        "QTabBar#modeTab::tab:disabled { color: @disabled; }");
    // Longest names first, so that no name replaces the start of another.
    const std::pair<const char*, QString> tokens[] = {
        {"@menuSelectBorder", QLatin1String(c.menuSelectBorder)},
        {"@menuSelectText", QLatin1String(c.menuSelectText)},
        {"@tabSelectedText", QLatin1String(c.tabSelectedText ? c.tabSelectedText : c.tabText)},
        {"@menuDisabled", QLatin1String(kMenuDisabled)},
        {"@frameBorder", QLatin1String(c.frameBorder)},
        {"@tabSelected", QLatin1String(c.tabSelected)},
        {"@menuSelect", QLatin1String(c.menuSelect)},
        {"@barBottom", QLatin1String(c.barBottom)},
        {"@tabBottom", QLatin1String(c.tabBottom)},
        {"@tabBorder", QLatin1String(c.tabBorder)},
        {"@menuBack", QLatin1String(c.menuBack)},
        {"@disabled", QLatin1String(x.disabled)},
        {"@barText", QLatin1String(c.barText)},
        {"@tabText", QLatin1String(c.tabText)},
        {"@barTop", QLatin1String(c.barTop)},
        {"@tabTop", QLatin1String(c.tabTop)},
        {"@radius", QString::number(classic ? 0 : 3)},
    };
    // Each name is replaced everywhere it occurs; were @menuSelect first, it would rewrite the
    // start of @menuSelectBorder and leave a colour followed by Border.
    for (const auto& [name, value] : tokens)
        sheet.replace(QLatin1String(name), value);
    return sheet;
}

// Same colours as QColor values for code that paints them itself; menu text is black here as in
// MenuPalette, and caption colours go to PaneCaption.
LookStyle::Colours LookStyle::ColoursFor(unsigned lookId)
{
    const unsigned id = Resolve(lookId);
    const LookColours& c = ColoursOf(id);
    const LookExtras& x = ExtrasOf(id);
    Colours out;
    out.barTop = QColor(c.barTop);
    out.barBottom = QColor(c.barBottom);
    out.barText = QColor(c.barText);
    out.menuBack = QColor(c.menuBack);
    out.menuText = QColor("#000000");
    out.menuSelect = QColor(c.menuSelect);
    out.menuSelectText = QColor(c.menuSelectText);
    out.menuDisabled = QColor(kMenuDisabled);
    out.tabTop = QColor(c.tabTop);
    out.tabBottom = QColor(c.tabBottom);
    out.tabText = QColor(c.tabText);
    out.tabSelected = QColor(c.tabSelected);
    // Null tabSelectedText falls back to tabText, matching the sheet.
    out.tabSelectedText = QColor(c.tabSelectedText ? c.tabSelectedText : c.tabText);
    out.tabDisabled = QColor(x.disabled);
    out.caption.top = QColor(c.captionTop);
    out.caption.bottom = QColor(c.captionBottom);
    out.caption.text = QColor(c.captionText);
    out.caption.activeTop = QColor(x.activeTop);
    out.caption.activeBottom = QColor(x.activeBottom);
    out.caption.activeText = QColor(x.activeText);
    out.caption.border = QColor(c.frameBorder);
    return out;
}

unsigned LookStyle::Apply(unsigned lookId)
{
    // Clearing the sheet first installs the new style and palettes without the old look's rules
    // still applied; the new sheet follows.
    qApp->setStyleSheet(QString());
    const unsigned shown = ApplyStyle(lookId);
    ApplyStyleSheet();
    return shown;
}

unsigned LookStyle::ApplyStyle(unsigned lookId)
{
    auto* style = new LookStyle(lookId); // the application takes ownership
    // LookId is the resolved id, so an unlisted request reports the Office 2007 scheme it showed.
    const unsigned shown = style->LookId();
    // The range test takes every id from blue to aqua inclusive as an Office 2007 scheme for
    // Resolve's fallback.
    if (shown >= ID_VIEW_APPLOOK_OFF_2007_BLUE && shown <= ID_VIEW_APPLOOK_OFF_2007_AQUA)
        g_office2007Scheme = shown;
    const QPalette palette = style->standardPalette();
    const QPalette menuPalette = style->MenuPalette();
    // The sheet is only stored here; ApplyStyleSheet installs it, so start-up can set the style
    // before any window and the sheet later.
    g_sheet = style->StyleSheet();
    QApplication::setStyle(style);
    QApplication::setPalette(palette);
    // Menus and the combo-box popup container get the light menu palette by class name; all other
    // widgets take the window palette.
    QApplication::setPalette(menuPalette, "QMenu");
    QApplication::setPalette(menuPalette, "QComboBoxPrivateContainer");
    PaneCaption::SetColours(ColoursFor(shown).caption);
    g_current = shown;
    return shown;
}

void LookStyle::ApplyStyleSheet()
{
    // Setting a sheet re-polishes every widget, so an unchanged sheet is not set again.
    if (qApp->styleSheet() != g_sheet)
        qApp->setStyleSheet(g_sheet);
}

unsigned LookStyle::Current()
{
    // 0 until a look has been applied.
    return g_current;
}

bool LookStyle::IsCurrent(unsigned lookId)
{
    // The requested id is resolved first, so an unlisted id counts as current when the fallback
    // Office 2007 scheme is the one showing.
    return g_current != 0 && Resolve(lookId) == g_current;
}

unsigned LookStyle::Office2007Scheme()
{
    // Blue until an Office 2007 look is applied, then the last one applied.
    return g_office2007Scheme;
}
