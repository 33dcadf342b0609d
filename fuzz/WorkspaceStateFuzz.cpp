// The saved auto-hide state of the workspace, read from the settings as the
// main window reads it; then every pane the state pinned off slides in and
// is pinned back, which docks it at the place the state gave.
#include <QCoreApplication>
#include <QDockWidget>
#include <QEvent>
#include <QMainWindow>

#include "FuzzSupport.h"
#include "framework/AutoHideManager.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    InitFuzzProcess(FuzzApp::Widgets);
    // One shown window for the whole run (making and showing one costs a
    // tenth of a second); each input starts from its first dock layout.
    static QMainWindow* window = [] {
        AutoHideManager::SetTiming({0, 0, 0});
        QMainWindow* made = MakeWorkspaceWindow().release(); // lives as long as the process
        made->show();
        return made;
    }();
    static const QByteArray layout = window->saveState();
    AutoHideManager* manager = AutoHideManager::Of(window);
    manager->RestoreState(FuzzBytes(data, size));
    manager->UpdateBars();
    for (QDockWidget* pane : window->findChildren<QDockWidget*>(QString(), Qt::FindDirectChildrenOnly)) {
        if (!manager->IsAutoHidden(pane))
            continue;
        manager->SlideIn(pane);
        manager->SlideOut(false);
        manager->SetAutoHide(pane, false);
    }
    window->restoreState(layout);
    // No event loop runs here: the tabs the pin-backs removed go now, or
    // every input would look like a leak.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    return 0;
}
