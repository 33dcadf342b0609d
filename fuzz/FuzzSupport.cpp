/*
 * Sets up each fuzz process once and builds the docked test window that the auto-hide fuzzing
 * uses. InitFuzzProcess returns at once after its first call, so only the first caller's
 * application kind counts. The platform and test-mode paths are set before the application exists,
 * then the image library and its limits, and last the move into a fresh temporary folder.
 * MakeWorkspaceWindow puts five named panes in fixed places and attaches an AutoHideManager as the
 * window's child.
 */
#include "FuzzSupport.h"

#include <cstdlib>
#include <memory>

#include <QApplication>
#include <QDir>
#include <QDockWidget>
#include <QGuiApplication>
#include <QLabel>
#include <QMainWindow>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <Magick++.h>

#include "framework/AutoHideManager.h"
#include "framework/ImageLibraryLimits.h"

void InitFuzzProcess(FuzzApp kind)
{
    static bool done = false;
    if (done)
        return;
    done = true;
    // This has to be set before the application is constructed, because the platform is chosen
    // then.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QStandardPaths::setTestModeEnabled(true);
    // Static, because a Qt application keeps referring to argc and argv for as long as it lives.
    static int argc = 1;
    static char name[] = "fuzz";
    static char* argv[] = {name, nullptr};
    // Lives for the whole process: the fuzzer never returns from its loop.
    static QGuiApplication* app =
        kind == FuzzApp::Widgets ? new QApplication(argc, argv) : new QGuiApplication(argc, argv);
    static_cast<void>(app);
    Magick::InitializeMagick(nullptr);
    ImageLibraryLimits::Apply();
    // The temporary folder is never deleted, so the working folder stays valid for every later
    // input.
    static auto* dir = new QTemporaryDir();
    QDir::setCurrent(dir->path());
}

std::unique_ptr<QMainWindow> MakeWorkspaceWindow()
{
    auto window = std::make_unique<QMainWindow>();
    window->resize(800, 600);
    window->setCentralWidget(new QLabel(QStringLiteral("view")));
    auto dock = [&](const char* name, Qt::DockWidgetArea side) {
        auto* pane = new QDockWidget(QString::fromLatin1(name), window.get());
        pane->setObjectName(QString::fromLatin1(name));
        pane->setWidget(new QLabel(QString::fromLatin1(name)));
        window->addDockWidget(side, pane);
        return pane;
    };
    QDockWidget* photos = dock("photos", Qt::LeftDockWidgetArea);
    QDockWidget* folders = dock("folders", Qt::LeftDockWidgetArea);
    window->tabifyDockWidget(photos, folders);
    dock("list", Qt::RightDockWidgetArea);
    QDockWidget* preview = dock("preview", Qt::BottomDockWidgetArea);
    QDockWidget* log = dock("log", Qt::BottomDockWidgetArea);
    window->splitDockWidget(preview, log, Qt::Horizontal);
    new AutoHideManager(window.get(), Qt::AllDockWidgetAreas); // a child of the window
    return window;
}
