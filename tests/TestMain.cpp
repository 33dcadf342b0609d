#include <QApplication>
#include <QSettings>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <Magick++.h>

#include <gtest/gtest.h>

#include "framework/GuardedApplication.h"
#include "framework/ImageLibraryLimits.h"
#include "framework/PixelMemory.h"

int main(int argc, char** argv)
{
    // The program's own memory settings, before any thread starts.
    PixelMemory::ApplyProcessPolicy();
    // Widget tests run without a display; discovery runs this main too.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QStandardPaths::setTestModeEnabled(true);
    // The program's own application object, so that handlers that throw
    // behave in tests as in the program.
    GuardedApplication app(argc, argv);
    QApplication::setOrganizationName("DRAVIK Photo");
    QApplication::setApplicationName("DRAVIK Photo");
    // ctest runs test processes in parallel: each gets its own settings
    // folder, so that no two of them race on one settings file.
    QTemporaryDir settingsDir;
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, settingsDir.path());
    QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, settingsDir.path());
    Magick::InitializeMagick(nullptr);
    ImageLibraryLimits::Apply();
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
