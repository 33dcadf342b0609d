/*
 * Keeps context menus as item lists under unique names, which can also be found by resource id,
 * and builds QMenus from them through FillMenu for a command target. Lookups by id fall back to
 * the menu resource when nothing was registered under that id. Show creates a menu owned by the
 * owner widget that deletes itself when closed, picks the command target from the widget's
 * ancestry, and pops it up without blocking. The free ShowPopupMenu uses the application's
 * manager, or a temporary one when there is none.
 */
#include "framework/CContextMenuManager.h"

#include <QMenu>

#include "framework/CFrameWnd.h"
#include "framework/CWinAppEx.h"

CContextMenuManager::CContextMenuManager() = default;
CContextMenuManager::~CContextMenuManager() = default;

// Only the first popup of the resource is registered. An unknown id, or a resource without a
// popup, returns false and registers nothing.
bool CContextMenuManager::AddMenu(const QString& name, UINT uiMenuResId)
{
    const MenuItems* menu = FindMenuResource(uiMenuResId);
    if (!menu)
        return false;
    for (const MenuItem& item : *menu) {
        if (item.IsPopup())
            return AddMenu(name, item.items, uiMenuResId);
    }
    return false;
}

bool CContextMenuManager::AddMenu(const QString& name, MenuItems items, UINT uiMenuResId)
{
    // An existing name is replaced in place, with its id and items, so names stay unique and
    // GetMenuNames keeps the order of first registration.
    for (Entry& e : m_menus) {
        if (e.name == name) {
            e.resId = uiMenuResId;
            e.items = std::move(items);
            return true;
        }
    }
    m_menus.push_back({name, uiMenuResId, std::move(items)});
    return true;
}

QStringList CContextMenuManager::GetMenuNames() const
{
    QStringList names;
    for (const Entry& e : m_menus)
        names << e.name;
    return names;
}

const CContextMenuManager::Entry* CContextMenuManager::Find(const QString& name) const
{
    for (const Entry& e : m_menus) {
        if (e.name == name)
            return &e;
    }
    return nullptr;
}

const CContextMenuManager::Entry* CContextMenuManager::Find(UINT resId) const
{
    // Id 0 never matches, so an entry stored with id 0 can only be found by name.
    if (resId == 0)
        return nullptr;
    // When several names share an id, the first one registered wins.
    for (const Entry& e : m_menus) {
        if (e.resId == resId)
            return &e;
    }
    return nullptr;
}

const MenuItems* CContextMenuManager::GetMenuByName(const QString& name, UINT* puiOrigResID) const
{
    const Entry* e = Find(name);
    if (puiOrigResID)
        *puiOrigResID = e ? e->resId : 0;
    return e ? &e->items : nullptr;
}

const MenuItems* CContextMenuManager::GetMenuById(UINT uiMenuResId) const
{
    const Entry* e = Find(uiMenuResId);
    return e ? &e->items : nullptr;
}

// The result may point into the caller's scratch, so it is valid only while that scratch lives.
// Both callers keep it on their stack until they are done.
const CContextMenuManager::Entry* CContextMenuManager::FindOrResource(UINT resId, Entry& scratch) const
{
    if (const Entry* e = Find(resId))
        return e;
    const MenuItems* menu = FindMenuResource(resId);
    if (!menu)
        return nullptr;
    for (const MenuItem& item : *menu) {
        if (item.IsPopup()) {
            scratch = {QString(), resId, item.items};
            return &scratch;
        }
    }
    return nullptr;
}

std::unique_ptr<QMenu> CContextMenuManager::CreatePopupMenu(UINT uiMenuResId, CCmdTarget* pTarget,
                                                            QWidget* parent) const
{
    Entry scratch;
    const Entry* e = FindOrResource(uiMenuResId, scratch);
    if (!e)
        return nullptr;
    // The caller owns the returned menu. Null means neither a registered entry nor a resource
    // popup was found.
    auto menu = std::make_unique<QMenu>(parent);
    FillMenu(menu.get(), e->items, pTarget);
    return menu;
}

std::unique_ptr<QMenu> CContextMenuManager::CreatePopupMenu(const QString& name, CCmdTarget* pTarget,
                                                            QWidget* parent) const
{
    const Entry* e = Find(name);
    if (!e)
        return nullptr;
    auto menu = std::make_unique<QMenu>(parent);
    FillMenu(menu.get(), e->items, pTarget);
    return menu;
}

CCmdTarget* CContextMenuManager::CommandTargetFor(QWidget* pWndOwner)
{
    // The owner itself if it is a command target. Otherwise the nearest CFrameWnd at or above it.
    // Otherwise the main window, which becomes null when it is not a CCmdTarget.
    if (auto* target = dynamic_cast<CCmdTarget*>(pWndOwner))
        return target;
    for (QWidget* w = pWndOwner; w; w = w->parentWidget()) {
        if (auto* frame = qobject_cast<CFrameWnd*>(w))
            return frame;
    }
    return dynamic_cast<CCmdTarget*>(AfxGetMainWnd());
}

QMenu* CContextMenuManager::Show(const Entry* entry, int x, int y, QWidget* pWndOwner, bool bRightAlign)
{
    if (!entry)
        return nullptr;
    // Parented to the owner, so that the menu (and the target pointer inside
    // it) never outlives the window whose commands it sends.
    auto* menu = new QMenu(pWndOwner);
    // The menu frees itself when closed, so the returned pointer must not be used after that.
    menu->setAttribute(Qt::WA_DeleteOnClose);
    FillMenu(menu, entry->items, CommandTargetFor(pWndOwner));
    QPoint at(x, y);
    // Right alignment puts x at the menu's right edge. With x = 500 and a width of 180, the left
    // edge lands at 320.
    if (bRightAlign)
        at.rx() -= menu->sizeHint().width();
    // popup returns at once, so the menu is still open when it is returned.
    menu->popup(at);
    return menu;
}

// The unnamed bool argument is ignored. The result only says whether a menu was found and shown.
bool CContextMenuManager::ShowPopupMenu(UINT uiMenuResId, int x, int y, QWidget* pWndOwner, bool,
                                        bool bRightAlign)
{
    return ShowPopupMenuAt(uiMenuResId, QPoint(x, y), pWndOwner, bRightAlign) != nullptr;
}

QMenu* CContextMenuManager::ShowPopupMenuAt(UINT uiMenuResId, QPoint screenPos, QWidget* pWndOwner,
                                            bool bRightAlign)
{
    Entry scratch;
    // Show finishes with the entry before it returns, while scratch is still alive.
    return Show(FindOrResource(uiMenuResId, scratch), screenPos.x(), screenPos.y(), pWndOwner, bRightAlign);
}

bool CContextMenuManager::ShowPopupMenu(const QString& name, int x, int y, QWidget* pWndOwner, bool,
                                        bool bRightAlign)
{
    return Show(Find(name), x, y, pWndOwner, bRightAlign) != nullptr;
}

// Without an application or manager, a temporary manager is used. It has no registered names, so
// only resource menus are found through it.
QMenu* ShowPopupMenu(UINT uiMenuResId, QPoint screenPos, QWidget* pWndOwner)
{
    CWinAppEx* app = AfxGetApp();
    if (CContextMenuManager* manager = app ? app->GetContextMenuManager() : nullptr)
        return manager->ShowPopupMenuAt(uiMenuResId, screenPos, pWndOwner);
    CContextMenuManager local;
    return local.ShowPopupMenuAt(uiMenuResId, screenPos, pWndOwner);
}
