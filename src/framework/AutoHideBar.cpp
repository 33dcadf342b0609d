/*
 * Provides the strip of tabs along one main-window side for hidden dock panes. Each tab is added
 * as a toolbar widget, and its action is kept in m_actions, because a widget in a QToolBar is
 * shown or hidden through its action. The strip itself is shown only while at least one tab is
 * shown.
 */
#include "framework/AutoHideBar.h"

#include <QAction>

#include "framework/AutoHideTab.h"

namespace {

Qt::ToolBarArea ToolBarAreaOf(Qt::DockWidgetArea side)
{
    switch (side) {
    case Qt::LeftDockWidgetArea:
        return Qt::LeftToolBarArea;
    case Qt::RightDockWidgetArea:
        return Qt::RightToolBarArea;
    case Qt::BottomDockWidgetArea:
        return Qt::BottomToolBarArea;
    default:
        return Qt::TopToolBarArea;
    }
}

QString SideName(Qt::DockWidgetArea side)
{
    switch (side) {
    case Qt::LeftDockWidgetArea:
        return QStringLiteral("Left");
    case Qt::RightDockWidgetArea:
        return QStringLiteral("Right");
    case Qt::BottomDockWidgetArea:
        return QStringLiteral("Bottom");
    default:
        return QStringLiteral("Top");
    }
}

} // namespace

AutoHideBar::AutoHideBar(Qt::DockWidgetArea side, QWidget* parent) : QToolBar(parent), m_side(side)
{
    // Named, so that the saved bar layout can tell the strips apart.
    setObjectName(QStringLiteral("autoHideBar") + SideName(side));
    setMovable(false);
    setFloatable(false);
    setAllowedAreas(ToolBarAreaOf(side));
    setOrientation(side == Qt::LeftDockWidgetArea || side == Qt::RightDockWidgetArea ? Qt::Vertical
                                                                                     : Qt::Horizontal);
    // With no context menu and a hidden, disabled view action, the user cannot hide or show the
    // strip by hand.
    setContextMenuPolicy(Qt::PreventContextMenu);
    toggleViewAction()->setEnabled(false);
    toggleViewAction()->setVisible(false);
    setContentsMargins(0, 0, 0, 0);
    // The strip starts empty, so it stays hidden until a tab is shown.
    hide();
}

AutoHideTab* AutoHideBar::AddTab(const QString& text)
{
    auto* tab = new AutoHideTab(text, orientation(), this);
    m_actions[tab] = addWidget(tab);
    UpdateVisibility();
    return tab;
}

void AutoHideBar::RemoveTab(AutoHideTab* tab)
{
    const auto it = m_actions.find(tab);
    if (it == m_actions.end())
        return;
    QAction* action = it->second;
    m_actions.erase(it);
    removeAction(action);
    delete action; // the widget action owns the tab and deletes it
    UpdateVisibility();
}

void AutoHideBar::SetTabShown(AutoHideTab* tab, bool shown)
{
    const auto it = m_actions.find(tab);
    if (it == m_actions.end())
        return;
    // Hiding the action, not the tab widget, is what takes the tab out of the toolbar's layout.
    it->second->setVisible(shown);
    UpdateVisibility();
}

int AutoHideBar::ShownTabCount() const
{
    int count = 0;
    for (const auto& [tab, action] : m_actions)
        count += action->isVisible() ? 1 : 0;
    return count;
}

void AutoHideBar::UpdateVisibility()
{
    const bool shown = ShownTabCount() > 0;
    // setVisible runs only on a change; isHidden also reports the explicit hide from the
    // constructor.
    if (shown != !isHidden())
        setVisible(shown);
}
