/*
 * Supplies the program's text and menu resources from code. LoadAppString maps a resource id to
 * fixed text. RegisterAppResources registers the compiled-in Qt resource file and the menu trees
 * that other code later fetches by id. For example, CMainFrame::CreateMenuBar looks up
 * IDR_MAINFRAME with FindMenuResource and gives up when it is not found, so registration has to
 * come before the frame is created.
 */
#include "app/AppResources.h"

#include "framework/MenuResource.h"
#include "framework/PlatformIds.h"
#include "res/ResourceIds.h"

// The text comes from a fixed switch of literals, so the result never depends on files or settings
// read at run time.
QString LoadAppString(UINT id)
{
    // An id without a case falls to the default and gets a default-constructed QString; callers
    // get no other sign that the id is unknown.
    switch (id) {
    case IDP_OLE_INIT_FAILED:
        return QStringLiteral(
            "OLE initialization failed.  Make sure that the OLE libraries are the correct version.");
    // The fields are separated by newlines and include a file filter and the extension ".pic",
    // which is what CMainFrame passes to FindDocument and FindDocTemplate for the collage mode.
    case IDR_MAINFRAME:
        return QStringLiteral(
            "DRAVIK Photo\n\nDRAVIK Photo\nPIC (*.pic)\n.pic\nZarnova.Document\nZarnova.Document");
    // The same layout for the batch document type, whose extension ".tqx" is what the batch mode
    // looks up.
    case IDR_TOLVANE_TYPE:
        return QStringLiteral(
            "Tolvane\n\nTolvane\nTolvane Files (*.tqx)\n.tqx\nTolvane.Document\nTolvane.Document");
    // IDS_EDIT_MENU gives the same text as the title of the single popup registered under
    // IDR_POPUP_EDIT below.
    case IDS_TOOLBAR_CUSTOMIZE:
        return QStringLiteral("Customize...");
    case IDS_EDIT_MENU:
        return QStringLiteral("Edit");
    case AFX_IDS_APP_TITLE:
        return QStringLiteral("DRAVIK Photo");
    case AFX_IDS_OPENFILE:
        return QStringLiteral("Open");
    default:
        return {};
    }
}

void RegisterAppResources()
{
    // Resources of a static library are not registered by themselves.
    Q_INIT_RESOURCE(dravik);
    using M = MenuItem;
    // Each top-level Popup becomes one menu of the frame's menu bar, in this order. The text after
    // a tab only names a shortcut; the keys themselves are bound in
    // CMainFrame::CreateAccelerators. CMainFrame handles the look commands as the id range
    // ID_VIEW_APPLOOK_FIRST to ID_VIEW_APPLOOK_LAST, sending each to OnApplicationLook and marking
    // the current one as a radio choice.
    RegisterMenuResource(
        IDR_MAINFRAME,
        {
            M::Popup(QStringLiteral("&File"),
                     {
                         M::Command(QStringLiteral("&New\tCtrl+N"), ID_FILE_NEW),
                         M::Command(QStringLiteral("&Open...\tCtrl+O"), ID_FILE_OPEN),
                         M::Separator(),
                         M::Command(QStringLiteral("&Save\tCtrl+S"), ID_FILE_SAVE),
                         M::Command(QStringLiteral("Save &As..."), ID_FILE_SAVE_AS),
                         M::Separator(),
                         M::Command(QStringLiteral("E&xit"), ID_APP_EXIT),
                     }),
            M::Popup(
                QStringLiteral("&View"),
                {
                    M::Command(QStringLiteral("&Status Bar"), ID_VIEW_STATUS_BAR),
                    M::Popup(
                        QStringLiteral("&Application Look"),
                        {
                            M::Command(QStringLiteral("Windows &2000"), ID_VIEW_APPLOOK_WIN_2000),
                            M::Command(QStringLiteral("Office &XP"), ID_VIEW_APPLOOK_OFF_XP),
                            M::Command(QStringLiteral("&Windows XP"), ID_VIEW_APPLOOK_WIN_XP),
                            M::Command(QStringLiteral("Office 200&3"), ID_VIEW_APPLOOK_OFF_2003),
                            M::Command(QStringLiteral("Visual Studio 200&5"), ID_VIEW_APPLOOK_VS_2005),
                            M::Command(QStringLiteral("Visual Studio 200&8"), ID_VIEW_APPLOOK_VS_2008),
                            M::Popup(
                                QStringLiteral("Office 200&7"),
                                {
                                    M::Command(QStringLiteral("&Blue Style"), ID_VIEW_APPLOOK_OFF_2007_BLUE),
                                    M::Command(QStringLiteral("B&lack Style"),
                                               ID_VIEW_APPLOOK_OFF_2007_BLACK),
                                    M::Command(QStringLiteral("&Silver Style"),
                                               ID_VIEW_APPLOOK_OFF_2007_SILVER),
                                    M::Command(QStringLiteral("&Aqua Style"), ID_VIEW_APPLOOK_OFF_2007_AQUA),
                                }),
                        }),
                }),
            M::Popup(QStringLiteral("&Help"),
                     {
                         M::Command(QStringLiteral("&About DRAVIK Photo..."), ID_APP_ABOUT),
                     }),
        });
    // A resource made of one popup holding cut, copy and paste; CreateMenuBar does not use it,
    // since that only reads IDR_MAINFRAME.
    RegisterMenuResource(IDR_POPUP_EDIT,
                         {
                             M::Popup(QStringLiteral("Edit"),
                                      {
                                          M::Command(QStringLiteral("Cu&t\tCtrl+X"), ID_EDIT_CUT),
                                          M::Command(QStringLiteral("&Copy\tCtrl+C"), ID_EDIT_COPY),
                                          M::Command(QStringLiteral("&Paste\tCtrl+V"), ID_EDIT_PASTE),
                                      }),
                         });
}
