// The start-up benchmark's peer: the smallest Qt Widgets program with what
// the first window of DRAVIK Photo has (a main window with a menu bar, a
// status bar and a central widget), set up as the program sets up its
// application object, placed and sized as its first start places it, and
// reporting its first window the same way.

#include <algorithm>

#include <QAction>
#include <QApplication>
#include <QGuiApplication>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QScreen>
#include <QStatusBar>
#include <QWidget>

#include "app/FirstPaintReport.h"

#ifdef DRAVIK_PEER_WITH_IMAGE_LIBRARY
#include <Magick++.h>
#endif

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
#ifdef DRAVIK_PEER_WITH_IMAGE_LIBRARY
    // Built twice: once with only Qt, once also loading and starting the
    // image library, as the program does before its window.
    Magick::InitializeMagick(nullptr);
#endif
    QApplication::setApplicationName(QStringLiteral("DRAVIK Photo"));
    QApplication::setOrganizationName(QStringLiteral("DRAVIK Photo"));

    QMainWindow window;
    window.setWindowTitle(QStringLiteral("Untitled - DRAVIK Photo"));
    for (const char* title : {"&File", "&Edit", "&View", "&Help"}) {
        QMenu* menu = window.menuBar()->addMenu(QString::fromLatin1(title));
        menu->addAction(QStringLiteral("&New\tCtrl+N"));
        menu->addAction(QStringLiteral("&Open...\tCtrl+O"));
    }
    window.statusBar()->showMessage(QStringLiteral("Ready"));
    window.setCentralWidget(new QWidget);

    QScreen* screen = QGuiApplication::primaryScreen();
    const QRect available = screen ? screen->availableGeometry() : QRect(0, 0, 1280, 800);
    const QSize size(std::min(1200, available.width() * 92 / 100),
                     std::min(760, available.height() * 92 / 100));
    window.resize(size);
    window.move(available.center() - QPoint(size.width() / 2, size.height() / 2));

    FirstPaintReport::Install(&window);
    window.show();
    return QApplication::exec();
}
