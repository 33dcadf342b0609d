#include "app/InstalledData.h"

#include <QDir>
#include <QFileInfo>

QString DataFolderFromProgram()
{
    // From the install layout the build was configured with.
    return QStringLiteral(DRAVIK_DATA_FROM_PROGRAM);
}

QString InstalledDataFolder(const QString& programFolder)
{
    if (programFolder.isEmpty())
        return {};
    const QString folder = QDir::cleanPath(programFolder + QLatin1Char('/') + DataFolderFromProgram());
    return QFileInfo(folder).isDir() ? folder : QString();
}
