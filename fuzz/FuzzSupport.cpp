#include "FuzzSupport.h"

#include <cstdlib>
#include <memory>

#include <QDir>
#include <QGuiApplication>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <Magick++.h>

#include "framework/ImageLibraryLimits.h"

void InitFuzzProcess()
{
    static bool done = false;
    if (done)
        return;
    done = true;
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QStandardPaths::setTestModeEnabled(true);
    static int argc = 1;
    static char name[] = "fuzz";
    static char* argv[] = {name, nullptr};
    // Lives for the whole process: the fuzzer never returns from its loop.
    static auto* app = new QGuiApplication(argc, argv);
    static_cast<void>(app);
    Magick::InitializeMagick(nullptr);
    ImageLibraryLimits::Apply();
    static auto* dir = new QTemporaryDir();
    QDir::setCurrent(dir->path());
}
