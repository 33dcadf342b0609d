#include <QApplication>
#include <QStandardPaths>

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
    Magick::InitializeMagick(nullptr);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
