#include "app/LookStyle.h"

#include <array>

#include <QApplication>
#include <QColor>
#include <QStyleFactory>

#include "res/ResourceIds.h"

namespace {

struct LookColours
{
    unsigned id;
    const char* base; // the Qt style underneath
    // palette
    const char* window;
    const char* windowText;
    const char* button;
    const char* highlight;
    const char* highlightedText;
    // style sheet
    const char* barTop;
    const char* barBottom;
    const char* barText;
    const char* menuBack;
    const char* menuSelect;
    const char* menuSelectBorder;
    const char* menuSelectText;
    const char* captionTop;
    const char* captionBottom;
    const char* captionText;
    const char* tabTop;
    const char* tabBottom;
    const char* tabSelected;
    const char* tabBorder;
    const char* tabText;
    const char* frameBorder;
    const char* tabSelectedText = nullptr; // tabText when null
};

// clang-format off
constexpr std::array<LookColours, 11> kLooks = {{
    // Windows 2000: classic grey face, navy selection and captions.
    {ID_VIEW_APPLOOK_WIN_2000, "Windows", "#d4d0c8", "#000000", "#d4d0c8", "#0a246a", "#ffffff",
     "#d4d0c8", "#d4d0c8", "#000000", "#ffffff", "#0a246a", "#0a246a", "#ffffff",
     "#0a246a", "#a6caf0", "#ffffff",
     "#d4d0c8", "#d4d0c8", "#e4e1db", "#808080", "#000000", "#808080"},
    // Office XP: flat bars, pale blue selection with a dark border.
    {ID_VIEW_APPLOOK_OFF_XP, "Fusion", "#f3f2ee", "#000000", "#ecebe6", "#b6bdd2", "#000000",
     "#f1efe9", "#dbd8d1", "#000000", "#fcfcf9", "#b6bdd2", "#0a246a", "#000000",
     "#dbd8d1", "#dbd8d1", "#000000",
     "#ecebe6", "#dbd8d1", "#fcfcf9", "#a19e94", "#000000", "#a19e94"},
    // Windows XP: Luna beige face, blue captions and selection.
    {ID_VIEW_APPLOOK_WIN_XP, "Fusion", "#ece9d8", "#000000", "#f4f3ee", "#316ac5", "#ffffff",
     "#f7f6ef", "#e3e0cd", "#000000", "#ffffff", "#316ac5", "#316ac5", "#ffffff",
     "#3a81f3", "#0054e3", "#ffffff",
     "#fcfcfe", "#e1e0d4", "#ffffff", "#919b9c", "#000000", "#7f9db9"},
    // Office 2003: blue gradient bars, orange selection.
    {ID_VIEW_APPLOOK_OFF_2003, "Fusion", "#e3effe", "#000000", "#dce9fb", "#ffd58a", "#000000",
     "#e3effe", "#9ebef5", "#000000", "#f6f6f6", "#ffeec2", "#000080", "#000000",
     "#7ba2e7", "#6375d6", "#ffffff",
     "#e3effe", "#b9d1f6", "#ffffff", "#6f93d3", "#000000", "#6f93d3"},
    // Visual Studio 2005: warm grey bars, blue-grey selection.
    {ID_VIEW_APPLOOK_VS_2005, "Fusion", "#eeede5", "#000000", "#f3f2ec", "#c1d2ee", "#000000",
     "#fcfcfa", "#e5e3d8", "#000000", "#fcfcf9", "#c1d2ee", "#316ac5", "#000000",
     "#d4d0c8", "#c4c0b5", "#000000",
     "#fcfcfa", "#e5e3d8", "#ffffff", "#aca899", "#000000", "#aca899"},
    // Visual Studio 2008: cool grey bars, blue captions.
    {ID_VIEW_APPLOOK_VS_2008, "Fusion", "#e9ecee", "#000000", "#f0f2f4", "#c1d2ee", "#000000",
     "#f6f8f9", "#d8dde3", "#000000", "#fbfcfd", "#c1d2ee", "#316ac5", "#000000",
     "#9eb9dd", "#6e8fc0", "#ffffff",
     "#f6f8f9", "#dde2e8", "#ffffff", "#9aa6b4", "#000000", "#9aa6b4"},
    // Office 2007 blue.
    {ID_VIEW_APPLOOK_OFF_2007_BLUE, "Fusion", "#bfdbff", "#15428b", "#dbe8f9", "#ffe08d", "#000000",
     "#dbe9fb", "#a0c2ee", "#15428b", "#fafcff", "#ffe39b", "#d9b362", "#000000",
     "#e3efff", "#99bbe8", "#15428b",
     "#e6f0fc", "#b3cff2", "#ffffff", "#6e9bd6", "#15428b", "#6e9bd6"},
    // Office 2007 black.
    {ID_VIEW_APPLOOK_OFF_2007_BLACK, "Fusion", "#535353", "#ffffff", "#6a6a6a", "#ffd87a", "#000000",
     "#5a5a5a", "#1f1f1f", "#ffffff", "#f5f5f5", "#ffd87a", "#c49a3b", "#000000",
     "#6d6d6d", "#3a3a3a", "#ffffff",
     "#707070", "#464646", "#eaeaea", "#1b1b1b", "#ffffff", "#2a2a2a", "#000000"},
    // Office 2007 silver.
    {ID_VIEW_APPLOOK_OFF_2007_SILVER, "Fusion", "#d0d4dd", "#3c4249", "#e6e8ed", "#ffe08d", "#000000",
     "#f3f4f7", "#b8bec9", "#3c4249", "#fbfbfc", "#ffe39b", "#d9b362", "#000000",
     "#f5f6f8", "#b4bac6", "#3c4249",
     "#f5f6f8", "#c9ced7", "#ffffff", "#8b929e", "#3c4249", "#8b929e"},
    // Office 2007 aqua.
    {ID_VIEW_APPLOOK_OFF_2007_AQUA, "Fusion", "#cfe1e6", "#1f4b5a", "#dbe9ed", "#ffe08d", "#000000",
     "#e0eef1", "#a7cad3", "#1f4b5a", "#f8fcfd", "#ffe39b", "#d9b362", "#000000",
     "#d7ebf0", "#93bfca", "#1f4b5a",
     "#e8f3f6", "#b6d5dd", "#ffffff", "#7fa9b4", "#1f4b5a", "#7fa9b4"},
    // Windows 7: light face, soft blue selection.
    {ID_VIEW_APPLOOK_WINDOWS_7, "Fusion", "#f0f0f0", "#000000", "#f5f5f5", "#3399ff", "#ffffff",
     "#fbfcfe", "#dfe9f5", "#000000", "#f5f5f5", "#d5e6f8", "#84acdd", "#000000",
     "#f4f8fc", "#d6e2f0", "#1e395b",
     "#fbfbfb", "#e6e6e6", "#ffffff", "#8e9aa8", "#000000", "#a0aab6"},
}};
// clang-format on

unsigned g_current = 0;
unsigned g_office2007Scheme = ID_VIEW_APPLOOK_OFF_2007_BLUE;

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
    return kLooks.back();
}

} // namespace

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
    QPalette pal(QColor(c.button), window);
    pal.setColor(QPalette::WindowText, QColor(c.windowText));
    pal.setColor(QPalette::Button, button);
    pal.setColor(QPalette::ButtonText,
                 QColor(m_lookId == ID_VIEW_APPLOOK_OFF_2007_BLACK ? "#ffffff" : "#000000"));
    pal.setColor(QPalette::Base, Qt::white);
    pal.setColor(QPalette::AlternateBase, window.lighter(106));
    pal.setColor(QPalette::Text, Qt::black);
    pal.setColor(QPalette::BrightText, Qt::white);
    pal.setColor(QPalette::Highlight, QColor(c.highlight));
    pal.setColor(QPalette::HighlightedText, QColor(c.highlightedText));
    pal.setColor(QPalette::ToolTipBase, QColor("#ffffe1"));
    pal.setColor(QPalette::ToolTipText, Qt::black);
    pal.setColor(QPalette::PlaceholderText, QColor("#808080"));
    pal.setColor(QPalette::Light, button.lighter(150));
    pal.setColor(QPalette::Midlight, button.lighter(115));
    pal.setColor(QPalette::Mid, button.darker(130));
    pal.setColor(QPalette::Dark, button.darker(160));
    pal.setColor(QPalette::Shadow, button.darker(300));
    pal.setColor(QPalette::Link, QColor("#0645ad"));
    pal.setColor(QPalette::LinkVisited, QColor("#551a8b"));
    for (QPalette::ColorRole role : {QPalette::WindowText, QPalette::ButtonText, QPalette::Text}) {
        pal.setColor(QPalette::Disabled, role, QColor("#8d8d8d"));
    }
    return pal;
}

QString LookStyle::StyleSheet() const
{
    const LookColours& c = ColoursOf(m_lookId);
    const bool classic = m_lookId == ID_VIEW_APPLOOK_WIN_2000;
    QString sheet = QStringLiteral(
        "QMenuBar { background: qlineargradient(x1:0, y1:0, x2:0, y2:1, stop:0 %1, stop:1 %2); color: %3;"
        " border-bottom: 1px solid %20; }"
        "QMenuBar::item { background: transparent; padding: 3px 8px; margin: 1px 0px; }"
        "QMenuBar::item:selected, QMenuBar::item:pressed { background: %5; color: %7;"
        " border: 1px solid %6; padding: 2px 7px; }"
        "QMenu { background: %4; color: #000000; border: 1px solid %20; padding: 2px; }"
        "QMenu::item { padding: 4px 28px 4px 26px; background: transparent; }"
        "QMenu::item:selected { background: %5; color: %7; border: 1px solid %6; padding: 3px 27px 3px 25px; "
        "}"
        "QMenu::item:disabled { color: #8d8d8d; }"
        "QMenu::separator { height: 1px; background: %20; margin: 3px 6px 3px 26px; }"
        "QMenu::indicator { width: 14px; height: 14px; left: 6px; }"
        "QToolBar#rebar { background: qlineargradient(x1:0, y1:0, x2:0, y2:1, stop:0 %1, stop:1 %2);"
        " border: none; border-bottom: 1px solid %20; spacing: 0px; padding: 3px 4px 0px 4px; }"
        "QStatusBar { background: qlineargradient(x1:0, y1:0, x2:0, y2:1, stop:0 %1, stop:1 %2); color: %3;"
        " border-top: 1px solid %20; }"
        "QStatusBar QLabel { color: %3; }"
        "QStatusBar::item { border: none; }"
        "QLabel#lockIndicator { border: 1px solid %20; border-radius: 2px; padding: 0px 4px; margin: 2px "
        "1px; }"
        "QDockWidget { color: %10; }"
        "QDockWidget::title { background: qlineargradient(x1:0, y1:0, x2:0, y2:1, stop:0 %8, stop:1 %9);"
        " border: 1px solid %20; padding: 4px 6px; text-align: left; }"
        "QMainWindow::separator { background: %2; width: 4px; height: 4px; }"
        "QTabBar#modeTab { font-family: Tahoma; font-size: 10pt; }"
        "QTabBar#modeTab::tab { color: %15; background: qlineargradient(x1:0, y1:0, x2:0, y2:1,"
        " stop:0 %11, stop:1 %12); border: 1px solid %14; border-bottom: none; padding: 3px 16px 4px 16px;"
        " margin-right: 2px; margin-top: 3px; border-top-left-radius: %16px; border-top-right-radius: %16px; "
        "}"
        "QTabBar#modeTab::tab:selected { background: %13; color: %17; margin-top: 0px; padding: 5px 16px 5px "
        "16px; }"
        "QTabBar#modeTab::tab:!selected:hover { background: %11; }"
        "QTabBar#modeTab::tab:disabled { color: #8d8d8d; }");
    sheet = sheet
                .arg(c.barTop, c.barBottom, c.barText, c.menuBack, c.menuSelect, c.menuSelectBorder,
                     c.menuSelectText, c.captionTop, c.captionBottom)
                .arg(c.captionText, c.tabTop, c.tabBottom, c.tabSelected, c.tabBorder, c.tabText,
                     QString::number(classic ? 0 : 3));
    sheet.replace(QLatin1String("%20"), QLatin1String(c.frameBorder));
    sheet.replace(QLatin1String("%17"), QLatin1String(c.tabSelectedText ? c.tabSelectedText : c.tabText));
    return sheet;
}

unsigned LookStyle::Apply(unsigned lookId)
{
    auto* style = new LookStyle(lookId); // the application takes ownership
    const unsigned shown = style->LookId();
    if (shown >= ID_VIEW_APPLOOK_OFF_2007_BLUE && shown <= ID_VIEW_APPLOOK_OFF_2007_AQUA)
        g_office2007Scheme = shown;
    const QPalette palette = style->standardPalette();
    const QString sheet = style->StyleSheet();
    qApp->setStyleSheet(QString());
    QApplication::setStyle(style);
    QApplication::setPalette(palette);
    qApp->setStyleSheet(sheet);
    g_current = shown;
    return shown;
}

unsigned LookStyle::Current()
{
    return g_current;
}

unsigned LookStyle::Office2007Scheme()
{
    return g_office2007Scheme;
}
