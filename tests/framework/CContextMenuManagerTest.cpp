/*
 * Checks CContextMenuManager: menus registered as resources or added by name and id, popup QMenus
 * built from their items, and commands routed to a view, its document or the frame around a plain
 * widget. CommandView and PasteDoc register command handlers and log them, so the tests can check
 * which target a triggered action reaches and how update handlers set enabled and checked states.
 * The last tests cover the application owning a manager and the free ShowPopupMenu falling back to
 * registered resources when no manager has the menu.
 */
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QMenu>

#include "framework/CContextMenuManager.h"
#include "framework/CFrameWnd.h"
#include "framework/CWinAppEx.h"
#include "framework/support/FrameworkTestSupport.h"

using namespace fwtest;

namespace {

// Command ids shared by the menus and the command handlers below; a handler fires only for the id
// it was added under.
constexpr UINT kCut = 57635, kCopy = 57634, kPaste = 57637, kNext = 22780, kHide = 22781, kDeep = 22790;

// A view that handles some commands and logs them.
class CommandView : public CView
{
public:
    CommandView()
    {
        AddCommand(kCopy, [this] { log.push_back(kCopy); });
        AddCommand(kNext, [this] { log.push_back(kNext); });
        AddCommand(kDeep, [this] { log.push_back(kDeep); });
        // The update handler decides the Hide item's state each time it is asked: enabled only
        // while hideEnabled is set, and always checked.
        AddUpdateCommandUI(kHide, [this](CCmdUI* ui) {
            ui->Enable(hideEnabled);
            ui->SetCheck(1);
        });
        AddCommand(kHide, [this] { log.push_back(kHide); });
    }
    std::vector<UINT> log;
    bool hideEnabled = false;
};

// The document handles Paste: the view routes on to it.
class PasteDoc : public CDocument
{
public:
    PasteDoc()
    {
        // Counts pastes, so a test can see that a command the view does not handle reaches the
        // view's document.
        AddCommand(kPaste, [this] { ++pastes; });
    }
    int pastes = 0;
};

MenuItems EditMenu()
{
    // One top-level popup whose three commands become the registered menu's items; the labels keep
    // their accelerator markers and tab-separated shortcut text.
    return {MenuItem::Popup("Edit", {MenuItem::Command("Cu&t\tCtrl+X", kCut),
                                     MenuItem::Command("&Copy\tCtrl+C", kCopy),
                                     MenuItem::Command("&Paste\tCtrl+V", kPaste)})};
}

} // namespace

TEST(CContextMenuManager, RegisteredByResourceAndName)
{
    RegisterMenuResource(119, EditMenu());
    CContextMenuManager manager;
    // No resource is registered under 4711, so adding it fails and no name is recorded.
    EXPECT_FALSE(manager.AddMenu("Nothing", 4711));
    EXPECT_TRUE(manager.AddMenu("Edit", 119));
    EXPECT_EQ(manager.GetMenuNames(), QStringList{"Edit"});
    UINT id = 0;
    const MenuItems* items = manager.GetMenuByName("Edit", &id);
    ASSERT_NE(items, nullptr);
    EXPECT_EQ(id, 119u);
    // The menu holds the popup's three commands, not the single popup entry that wraps them in the
    // resource.
    ASSERT_EQ(items->size(), 3u);
    EXPECT_EQ((*items)[0].text, "Cu&t\tCtrl+X");
    EXPECT_EQ((*items)[2].id, kPaste);
    // Lookup by id and lookup by name return the same stored item list.
    EXPECT_EQ(manager.GetMenuById(119), items);
    EXPECT_EQ(manager.GetMenuByName("Other"), nullptr);
}

TEST(CContextMenuManager, CommandsGoToTheViewAndItsDocument)
{
    RegisterMenuResource(119, EditMenu());
    CContextMenuManager manager;
    ASSERT_TRUE(manager.AddMenu("Edit", 119));
    PasteDoc doc;
    CommandView view;
    // Linking the document lets commands the view has no handler for go on to the document.
    view.SetDocument(&doc);

    // The popup is built for the view as command target, and each item's enabled state comes from
    // whether the view or its document handles that id.
    std::unique_ptr<QMenu> menu = manager.CreatePopupMenu(119, &view);
    ASSERT_NE(menu, nullptr);
    ASSERT_EQ(menu->actions().size(), 3);
    QAction* cut = FindCommandAction(menu.get(), kCut);
    QAction* copy = FindCommandAction(menu.get(), kCopy);
    QAction* paste = FindCommandAction(menu.get(), kPaste);
    ASSERT_TRUE(cut && copy && paste);
    EXPECT_EQ(copy->text(), "&Copy\tCtrl+C");
    // Nobody handles Cut: disabled, as the platform shows it.
    EXPECT_FALSE(cut->isEnabled());
    EXPECT_TRUE(copy->isEnabled());
    EXPECT_TRUE(paste->isEnabled());

    // Copy is handled by the view itself; Paste is not, so it must reach the document.
    copy->trigger();
    EXPECT_EQ(view.log, std::vector<UINT>{kCopy});
    paste->trigger();
    EXPECT_EQ(doc.pastes, 1);
}

TEST(CContextMenuManager, SeparatorsPopupsAndUpdateHandlers)
{
    CContextMenuManager manager;
    // A menu given directly as items and an id, with no resource behind it.
    ASSERT_TRUE(manager.AddMenu("Object",
                                {MenuItem::Command("Properties", kNext), MenuItem::Separator(),
                                 MenuItem::Command("Hide", kHide),
                                 MenuItem::Popup("More", {MenuItem::Command("Deep", kDeep)})},
                                9333));
    CommandView view;
    std::unique_ptr<QMenu> menu = manager.CreatePopupMenu("Object", &view);
    // Four actions: Properties, the separator, Hide and the More submenu; the separator keeps its
    // place at index 1.
    ASSERT_EQ(menu->actions().size(), 4);
    EXPECT_TRUE(menu->actions()[1]->isSeparator());
    QAction* hide = FindCommandAction(menu.get(), kHide);
    EXPECT_FALSE(hide->isEnabled()); // its update handler says so
    EXPECT_TRUE(hide->isChecked());

    view.hideEnabled = true;
    // Emitting aboutToShow by hand stands in for opening the menu again, so Hide is re-enabled
    // without building a new menu.
    emit menu->aboutToShow(); // states are taken again each time the menu opens
    EXPECT_TRUE(hide->isEnabled());

    QMenu* more = menu->actions()[3]->menu();
    ASSERT_NE(more, nullptr);
    EXPECT_EQ(menu->actions()[3]->text(), "More");
    // A command in a submenu routes to the same view as the top-level items.
    FindCommandAction(more, kDeep)->trigger();
    EXPECT_EQ(view.log, std::vector<UINT>{kDeep});
}

TEST(CContextMenuManager, ShowPopupMenuAtAPointRoutesToTheOwner)
{
    CContextMenuManager manager;
    ASSERT_TRUE(manager.AddMenu("Object", {MenuItem::Command("Properties", kNext)}, 9333));
    CommandView view;
    view.resize(200, 200);
    view.show();
    // 1234 was never added, so nothing is shown and the call reports false.
    EXPECT_FALSE(manager.ShowPopupMenu(1234, 10, 10, &view));
    EXPECT_TRUE(manager.ShowPopupMenu(9333, 50, 60, &view, true));
    // The shown menu is found as the application's active popup; it is placed at the given point.
    auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
    ASSERT_NE(menu, nullptr);
    EXPECT_EQ(menu->pos(), QPoint(50, 60));
    FindCommandAction(menu, kNext)->trigger();
    menu->close();
    EXPECT_EQ(view.log, std::vector<UINT>{kNext});
    // Closing only schedules the menu's deletion; processing events runs it, after which no popup
    // is active.
    QApplication::processEvents(); // the menu deletes itself
    EXPECT_EQ(QApplication::activePopupWidget(), nullptr);
}

TEST(CContextMenuManager, OwnerThatIsNoTargetRoutesThroughItsFrame)
{
    struct Frame : CFrameWnd
    {
        Frame()
        {
            AddCommand(kNext, [this] { ++hits; });
        }
        int hits = 0;
    } frame;
    // The child is a plain QWidget with no command handlers of its own.
    auto* child = new QWidget(frame.GetClientArea());
    // CommandTargetFor walks from a widget that is no command target up to the frame that contains
    // it.
    EXPECT_EQ(CContextMenuManager::CommandTargetFor(child), &frame);
    CContextMenuManager manager;
    ASSERT_TRUE(manager.AddMenu("Object", {MenuItem::Command("Properties", kNext)}));
    std::unique_ptr<QMenu> menu =
        manager.CreatePopupMenu("Object", CContextMenuManager::CommandTargetFor(child));
    FindCommandAction(menu.get(), kNext)->trigger();
    EXPECT_EQ(frame.hits, 1);
}

TEST(CContextMenuManager, ApplicationOwnsOne)
{
    CWinAppEx app;
    // An application has no manager until InitContextMenuManager creates one.
    EXPECT_EQ(app.GetContextMenuManager(), nullptr);
    EXPECT_TRUE(app.InitContextMenuManager());
    EXPECT_NE(app.GetContextMenuManager(), nullptr);
}

TEST(CContextMenuManager, MenuNotAddedComesFromTheResource)
{
    // As with EditMenu, the single top-level popup is unwrapped, so the shown menu has two
    // actions.
    RegisterMenuResource(4712, {MenuItem::Popup("Object", {MenuItem::Command("Properties", kNext),
                                                           MenuItem::Command("Hide", kHide)})});
    CommandView view;
    view.resize(200, 200);
    view.show();

    // A manager that never added it, and no manager at all (no application).
    CContextMenuManager manager;
    // ShowPopupMenuAt falls back to the resource for an id the manager never added, and the menu
    // is parented to the view.
    QMenu* shown = manager.ShowPopupMenuAt(4712, QPoint(30, 40), &view);
    ASSERT_NE(shown, nullptr);
    EXPECT_EQ(shown->parent(), &view);
    EXPECT_EQ(shown->actions().size(), 2);
    shown->close();
    QApplication::processEvents();

    // The free ShowPopupMenu is called with no application and so no manager; it must still build
    // the menu from the resource.
    ASSERT_EQ(AfxGetApp(), nullptr);
    QMenu* menu = ShowPopupMenu(4712, QPoint(30, 40), &view);
    ASSERT_NE(menu, nullptr);
    EXPECT_EQ(menu->pos(), QPoint(30, 40));
    FindCommandAction(menu, kNext)->trigger();
    EXPECT_FALSE(FindCommandAction(menu, kHide)->isEnabled()); // its update handler says so
    menu->close();
    EXPECT_EQ(view.log, std::vector<UINT>{kNext});
    // Nothing is registered under 4713, so the free function returns nullptr.
    EXPECT_EQ(ShowPopupMenu(4713, QPoint(0, 0), &view), nullptr);
    QApplication::processEvents();
}

TEST(CContextMenuManager, FreeShowUsesTheApplicationsManager)
{
    RegisterMenuResource(4714, {MenuItem::Popup("Resource", {MenuItem::Command("Copy", kCopy)})});
    CWinAppEx app;
    ASSERT_TRUE(app.InitContextMenuManager());
    // A name added under the id wins over the resource.
    ASSERT_TRUE(app.GetContextMenuManager()->AddMenu("Own", {MenuItem::Command("Properties", kNext)}, 4714));
    CommandView view;
    view.resize(100, 100);
    view.show();
    QMenu* menu = ShowPopupMenu(4714, QPoint(5, 5), &view);
    ASSERT_NE(menu, nullptr);
    ASSERT_EQ(menu->actions().size(), 1);
    // The one action is the added menu's Properties, not the resource's Copy.
    EXPECT_EQ(GetActionCommandId(menu->actions()[0]), kNext);
    menu->close();
    QApplication::processEvents();
}
