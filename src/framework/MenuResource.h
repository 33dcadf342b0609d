#pragma once

#include <vector>

#include <QString>

#include "framework/CCmdTarget.h"
#include "framework/WinTypes.h"

class QAction;
class QMenu;
class QWidget;

// One entry of a menu: a command (text and id), a separator, or a popup with
// items of its own. Texts may carry '&' mnemonics and a "\t" shortcut text.
struct MenuItem
{
    QString text;
    UINT id = 0;
    std::vector<MenuItem> items; // a popup's entries

    static MenuItem Command(const QString& text, UINT id) { return {text, id, {}}; }
    static MenuItem Separator() { return {}; }
    static MenuItem Popup(const QString& text, std::vector<MenuItem> items)
    {
        return {text, 0, std::move(items)};
    }

    bool IsSeparator() const { return id == 0 && text.isEmpty() && items.empty(); }
    bool IsPopup() const { return id == 0 && !IsSeparator(); }
};

using MenuItems = std::vector<MenuItem>;

// Menu resources by number, in place of the resource script: a menu is a list
// of top-level popups (a menu bar's menus; a popup-menu resource usually has
// one). Registering a number again replaces it.
void RegisterMenuResource(UINT id, MenuItems menu);
// The registered menu, or null.
const MenuItems* FindMenuResource(UINT id);

// Fills `menu` with the items. Each command's action sends its id to
// target->OnCommand when triggered; before the menu (or a popup of it) shows,
// each action's state comes from target->OnCmdMsg with a CCmdUI, so that a
// command nobody handles is disabled. The target must outlive the menu.
void FillMenu(QMenu* menu, const MenuItems& items, CCmdTarget* target);
// Updates the states of the menu's own command actions now (FillMenu does it
// once at once, and again each time the menu is about to show).
void UpdateMenuCommands(QMenu* menu, CCmdTarget* target);

// The command id of an action made by FillMenu (0 for others).
UINT GetActionCommandId(const QAction* action);
// The action of command id in the menu or its popups, or null.
QAction* FindCommandAction(const QMenu* menu, UINT id);

// A CCmdUI that writes into a QAction.
class CActionCmdUI : public CCmdUI
{
public:
    CActionCmdUI(QAction* action, UINT nID) : CCmdUI(nID), m_action(action) {}
    void Enable(bool bOn = true) override;
    void SetCheck(int nCheck = 1) override;
    // Radio items of one menu-bar menu (its popups included) form one
    // exclusive group, drawn with a radio bullet.
    void SetRadio(bool bOn = true) override;
    void SetText(const QString& text) override;

private:
    QAction* m_action;
};
