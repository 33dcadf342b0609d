// The saved auto-hide state of the workspace, read from the settings as the
// main window reads it while it is made; then the window shows and every
// pane the state pinned off slides in and is pinned back, which docks it at
// the place the state gave.
#include <QCoreApplication>
#include <QDockWidget>
#include <QEvent>
#include <QMainWindow>

#include "FuzzSupport.h"
#include "framework/AutoHideManager.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    InitFuzzProcess(FuzzApp::Widgets);
    AutoHideManager::SetTiming({0, 0, 0});
    // A window of its own for each input, so that each runs alone.
    std::unique_ptr<QMainWindow> window = MakeWorkspaceWindow();
    AutoHideManager* manager = AutoHideManager::Of(window.get());
    manager->RestoreState(FuzzBytes(data, size));
    manager->UpdateBars();
    window->show();
    for (QDockWidget* pane : window->findChildren<QDockWidget*>(QString(), Qt::FindDirectChildrenOnly)) {
        if (!manager->IsAutoHidden(pane))
            continue;
        manager->SlideIn(pane);
        manager->SlideOut(false);
        manager->SetAutoHide(pane, false);
    }
    window.reset();
    // No event loop runs here: what the window left for later goes now.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    return 0;
}
