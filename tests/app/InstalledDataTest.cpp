#include "app/InstalledData.h"

#include <QDir>
#include <QTemporaryDir>

#include <gtest/gtest.h>

// An installed layout (prefix/bin beside prefix/share/dravik-photo) names its
// data folder; a program folder without one (the build folder) names none.
TEST(InstalledDataTest, FoundBesideTheProgramOnlyWhenInstalled)
{
    QTemporaryDir prefix;
    ASSERT_TRUE(prefix.isValid());
    const QString bin = prefix.filePath("bin");
    ASSERT_TRUE(QDir().mkpath(bin));
    EXPECT_EQ(InstalledDataFolder(bin), QString());
    EXPECT_EQ(InstalledDataFolder(QString()), QString());

    EXPECT_EQ(DataFolderFromProgram(), "../share/dravik-photo"); // the default layout
    const QString data = QDir::cleanPath(bin + "/" + DataFolderFromProgram());
    ASSERT_TRUE(QDir().mkpath(data));
    EXPECT_EQ(InstalledDataFolder(bin), data);
    EXPECT_EQ(InstalledDataFolder(bin + "/"), data);
}
