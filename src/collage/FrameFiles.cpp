#include "collage/FrameFiles.h"

#include <algorithm>

#include <QDir>
#include <QFileInfo>

namespace {

// The order of a search on the Windows file system: upper-cased names
// compared by code unit.
bool NameOrder(const QString& a, const QString& b)
{
    const int folded = QString::compare(a.toUpper(), b.toUpper(), Qt::CaseSensitive);
    return folded != 0 ? folded < 0 : QString::compare(a, b, Qt::CaseSensitive) < 0;
}

} // namespace

QStringList FindFrameFiles()
{
    const QString folder = QStringLiteral("frame");
    QStringList names;
    // Without QDir::System, FIFOs, sockets and devices are left out: a reader
    // would block on them.
    const QFileInfoList entries = QDir(folder).entryInfoList(QDir::Files | QDir::Hidden, QDir::Unsorted);
    for (const QFileInfo& entry : entries) {
        if (!entry.isFile())
            continue;
        const QString candidate = folder + '/' + entry.fileName();
        const qsizetype dot = candidate.lastIndexOf('.');
        const QString extension = dot < 0 ? candidate : candidate.mid(dot + 1);
        if (extension == QLatin1String("psi"))
            names.append(entry.fileName());
    }
    std::sort(names.begin(), names.end(), NameOrder);
    QStringList paths;
    for (const QString& name : names)
        paths.append(folder + '/' + name);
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
