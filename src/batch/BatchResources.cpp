/*
 * Gives the batch mode its compiled-in resources, its pop-up menus and its icons. The resource
 * bundle is registered once per process. RegisterBatchMenus records the fullscreen and object
 * menus under their resource ids. LoadBatchIcon looks up an SVG icon named after a numeric id.
 */
#include "batch/BatchResources.h"

#include <QFile>

#include "framework/MenuResource.h"
#include "res/ResourceIds.h"

// Outside any namespace, as the resource initialiser must be.
static void InitBatchQrc()
{
    Q_INIT_RESOURCE(batch);
}

void InitBatchResources()
{
    // A function-local static runs the initialiser only once, with C++11 guaranteeing thread-safe
    // first use; later calls do nothing.
    static const bool once = [] {
        InitBatchQrc();
        return true;
    }();
    (void)once;
}

void RegisterBatchMenus()
{
    // Separators split the fullscreen menu into three groups: navigation, zoom, and exit.
    RegisterMenuResource(
        IDR_FULLSCREEN_MENU,
        {MenuItem::Popup(
            QStringLiteral("Fullscreen"),
            {
                MenuItem::Command(QStringLiteral("Next Photo"), ID_FULLSCREEN_NEXT_PHOTO),
                MenuItem::Command(QStringLiteral("Previous Photo"), ID_FULLSCREEN_PREVIOUS_PHOTO),
                MenuItem::Separator(),
                MenuItem::Command(QStringLiteral("Zoom In"), ID_FULLSCREEN_ZOOM_IN),
                MenuItem::Command(QStringLiteral("Zoom Out"), ID_FULLSCREEN_ZOOM_OUT),
                MenuItem::Command(QStringLiteral("Original Size"), ID_FULLSCREEN_ORIGINAL_SIZE),
                MenuItem::Separator(),
                MenuItem::Command(QStringLiteral("Exit"), ID_FULLSCREEN_EXIT),
            })});
    RegisterMenuResource(
        IDR_OBJECT_MENU,
        {MenuItem::Popup(QStringLiteral("Object"),
                         {
                             MenuItem::Command(QStringLiteral("Properties"), ID_OBJECT_PROPERTIES),
                             MenuItem::Command(QStringLiteral("Hide"), ID_OBJECT_HIDE),
                         })});
}

QIcon LoadBatchIcon(UINT id)
{
    // Registering here means callers need not call InitBatchResources before loading an icon.
    InitBatchResources();
    // For example, id 123 gives the path ":/batch/123.svg".
    const QString path = QStringLiteral(":/batch/%1.svg").arg(id);
    if (!QFile::exists(path))
        return {};
    return QIcon(path);
}
