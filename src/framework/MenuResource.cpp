/*
 * Builds Qt menus from numbered MenuItems lists kept in a process-wide registry and links each
 * command action back to a CCmdTarget. FillMenu walks the items recursively, stores each command's
 * id on its action as a dynamic property, and connects the action's trigger to target->OnCommand.
 * Before each menu shows, UpdateMenuCommands sends every id-carrying action through
 * target->OnCmdMsg with a CActionCmdUI, which copies enable, check, radio and text changes onto
 * the action.
 */
#include "framework/MenuResource.h"

#include <map>

#include <QAction>
#include <QActionGroup>
#include <QMenu>

namespace {

constexpr const char* kCommandIdProperty = "dravikCommandId";
constexpr const char* kRadioGroupName = "radioGroup";

// The exclusive group of the outermost menu that holds the action.
QActionGroup* RadioGroupFor(QAction* action)
{
    // An action whose parent is not a QMenu gets no group, so SetRadio leaves it ungrouped.
    auto* menu = qobject_cast<QMenu*>(action->parent());
    if (!menu)
        return nullptr;
    // A popup made by addMenu is a child of its menu, so this climbs to the top-level menu and
    // radio items anywhere under it share one group.
    while (auto* outer = qobject_cast<QMenu*>(menu->parent()))
        menu = outer;
    // Found by object name, so each outermost menu gets one group, made by its first radio item.
    auto* group = menu->findChild<QActionGroup*>(QLatin1String(kRadioGroupName), Qt::FindDirectChildrenOnly);
    if (!group) {
        group = new QActionGroup(menu); // owned by the menu
        group->setObjectName(QLatin1String(kRadioGroupName));
        group->setExclusionPolicy(QActionGroup::ExclusionPolicy::Exclusive);
    }
    return group;
}

std::map<UINT, MenuItems>& Resources()
{
    // Built on first use, so it exists whenever a register or find call runs.
    static std::map<UINT, MenuItems> resources;
    return resources;
}

} // namespace

void RegisterMenuResource(UINT id, MenuItems menu)
{
    Resources()[id] = std::move(menu);
}

const MenuItems* FindMenuResource(UINT id)
{
    auto it = Resources().find(id);
    // Points into the map; registering the same id again replaces what it points at.
    return it == Resources().end() ? nullptr : &it->second;
}

UINT GetActionCommandId(const QAction* action)
{
    const QVariant v = action ? action->property(kCommandIdProperty) : QVariant();
    // Actions without the property (separators, popups, actions not made here) give 0, the id
    // separators and popups carry, so 0 never names a command.
    return v.isValid() ? v.value<UINT>() : 0;
}

QAction* FindCommandAction(const QMenu* menu, UINT id)
{
    if (!menu)
        return nullptr;
    for (QAction* action : menu->actions()) {
        if (GetActionCommandId(action) == id)
            return action;
        // Depth first: the first match in menu order wins, with a popup searched where it appears.
        if (QAction* found = FindCommandAction(action->menu(), id))
            return found;
    }
    return nullptr;
}

void CActionCmdUI::Enable(bool bOn)
{
    CCmdUI::Enable(bOn);
    m_action->setEnabled(bOn);
}

void CActionCmdUI::SetCheck(int nCheck)
{
    CCmdUI::SetCheck(nCheck);
    // Made checkable first, as Qt ignores setChecked on an action that is not checkable.
    m_action->setCheckable(true);
    m_action->setChecked(nCheck != 0);
}

void CActionCmdUI::SetRadio(bool bOn)
{
    // The group is joined only once; later calls find the action already grouped.
    if (!m_action->actionGroup()) {
        if (QActionGroup* group = RadioGroupFor(m_action))
            group->addAction(m_action);
    }
    CCmdUI::SetRadio(bOn);
}

void CActionCmdUI::SetText(const QString& text)
{
    CCmdUI::SetText(text);
    m_action->setText(text);
}

void UpdateMenuCommands(QMenu* menu, CCmdTarget* target)
{
    if (!menu || !target)
        return;
    for (QAction* action : menu->actions()) {
        const UINT id = GetActionCommandId(action);
        // Only this menu's own actions are updated; each popup updates its own through its own
        // aboutToShow connection.
        if (id == 0)
            continue;
        CActionCmdUI ui(action, id);
        // A handler that leaves the enabled state alone leaves the action enabled.
        if (!target->OnCmdMsg(id, &ui))
            action->setEnabled(false); // no handler anywhere on the route
        else if (!ui.m_bEnableChanged)
            action->setEnabled(true);
    }
}

void FillMenu(QMenu* menu, const MenuItems& items, CCmdTarget* target)
{
    for (const MenuItem& item : items) {
        if (item.IsSeparator()) {
            menu->addSeparator();
        } else if (item.IsPopup()) {
            QMenu* sub = menu->addMenu(item.text); // owned by `menu`
            FillMenu(sub, item.items, target);
        } else {
            QAction* action = menu->addAction(item.text);
            action->setProperty(kCommandIdProperty, QVariant::fromValue(item.id));
            const UINT id = item.id;
            // The connection's context is the menu, so it goes with the menu; the target is held
            // as a raw pointer.
            QObject::connect(action, &QAction::triggered, menu, [target, id] {
                if (target)
                    target->OnCommand(id);
            });
        }
    }
    QObject::connect(menu, &QMenu::aboutToShow, menu, [menu, target] { UpdateMenuCommands(menu, target); });
    UpdateMenuCommands(menu, target);
}
