#pragma once

#include <memory>
#include <vector>

#include <QPoint>
#include <QString>
#include <QStringList>

#include "framework/MenuResource.h"
#include "framework/WinTypes.h"

class CCmdTarget;
class QMenu;
class QWidget;

// Popup menus registered by name and shown at a screen point, their commands
// sent to the owner window's command route (a view: the view, then its
// document). Owned by the application (CWinAppEx::InitContextMenuManager).
class CContextMenuManager
{
public:
    CContextMenuManager();
    ~CContextMenuManager();

    // Registers the first popup of menu resource uiMenuResId under `name`;
    // false when there is no such resource or it has no popup.
    bool AddMenu(const QString& name, UINT uiMenuResId);
    // Registers the popup's items directly, optionally under a resource id.
    bool AddMenu(const QString& name, MenuItems items, UINT uiMenuResId = 0);

    QStringList GetMenuNames() const;
    // The items registered under the name (null if none); puiOrigResID gets its id.
    const MenuItems* GetMenuByName(const QString& name, UINT* puiOrigResID = nullptr) const;
    const MenuItems* GetMenuById(UINT uiMenuResId) const;

    // Builds the menu (not shown) with its commands sent to pTarget. The caller owns it.
    std::unique_ptr<QMenu> CreatePopupMenu(UINT uiMenuResId, CCmdTarget* pTarget,
                                           QWidget* parent = nullptr) const;
    std::unique_ptr<QMenu> CreatePopupMenu(const QString& name, CCmdTarget* pTarget,
                                           QWidget* parent = nullptr) const;

    // Shows the menu at screen point (x, y) without waiting (QMenu::popup);
    // it deletes itself when closed. Its commands go to pWndOwner when that
    // is a command target (a view), else to its frame or the main window.
    // bRightAlign puts the menu's right edge at x. False: no such menu. By
    // id, a menu not added here is the first popup of the menu resource.
    bool ShowPopupMenu(UINT uiMenuResId, int x, int y, QWidget* pWndOwner, bool bOwnMessage = false,
                       bool bRightAlign = false);
    bool ShowPopupMenu(const QString& name, int x, int y, QWidget* pWndOwner, bool bOwnMessage = false,
                       bool bRightAlign = false);

    // The target ShowPopupMenu sends an owner's commands to.
    static CCmdTarget* CommandTargetFor(QWidget* pWndOwner);

    // ShowPopupMenu by id, returning the shown menu (a child of the owner)
    // or null.
    QMenu* ShowPopupMenuAt(UINT uiMenuResId, QPoint screenPos, QWidget* pWndOwner, bool bRightAlign = false);

private:
    struct Entry
    {
        QString name;
        UINT resId = 0;
        MenuItems items;
    };

    const Entry* Find(const QString& name) const;
    const Entry* Find(UINT resId) const;
    // Find(resId), else the resource's first popup kept in `scratch`.
    const Entry* FindOrResource(UINT resId, Entry& scratch) const;
    QMenu* Show(const Entry* entry, int x, int y, QWidget* pWndOwner, bool bRightAlign);

    std::vector<Entry> m_menus;
};

// Shows popup menu uiMenuResId at a screen point, its commands sent to the
// owner's command route: through the application's context-menu manager
// when there is one, else (no application, as in tests) straight from the
// registered menu resource. Returns the shown menu, a child of the owner
// that deletes itself when closed, or null when there is no such menu.
QMenu* ShowPopupMenu(UINT uiMenuResId, QPoint screenPos, QWidget* pWndOwner);
