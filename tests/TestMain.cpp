#include <QApplication>
#include <QSettings>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <Magick++.h>

#include <gtest/gtest.h>

int main(int argc, char** argv)
{
    // Widget tests run without a display; discovery runs this main too.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QStandardPaths::setTestModeEnabled(true);
    QApplication app(argc, argv);
    QApplication::setOrganizationName("DRAVIK Photo");
    QApplication::setApplicationName("DRAVIK Photo");
    // ctest runs test processes in parallel: each gets its own settings
    // folder, so that no two of them race on one settings file.
    QTemporaryDir settingsDir;
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, settingsDir.path());
    QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, settingsDir.path());
    Magick::InitializeMagick(nullptr);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
