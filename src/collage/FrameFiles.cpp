/*
 * Finds the frame definition files and turns a stored backslash path into a slash path when the
 * stored form is missing.
 */
#include "collage/FrameFiles.h"

#include <QFileInfo>

#include "common/FolderListing.h"

QStringList FindFrameFiles()
{
    const QString folder = QStringLiteral("frame");
    QStringList paths;
    for (const QString& name : FolderListing::FileNames(folder)) {
        const QString candidate = folder + '/' + name;
        const qsizetype dot = candidate.lastIndexOf('.');
        // Without a dot the whole path, which starts with "frame/", is compared, so it never
        // matches.
        const QString extension = dot < 0 ? candidate : candidate.mid(dot + 1);
        if (extension == QLatin1String("psi"))
            paths.append(candidate);
    }
    return paths;
}

QString ResolveStoredPath(const QString& path)
{
    if (!path.contains('\\') || QFileInfo::exists(path))
        return path;
    QString slashed = path;
    slashed.replace('\\', '/');
    return slashed;
}
