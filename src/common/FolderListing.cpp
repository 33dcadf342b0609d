/*
 * Lists the regular files of a folder, hidden ones included unless dot names are skipped, checking
 * the optional stop flag before each entry. The names are sorted case-insensitively, with a
 * case-sensitive tie-break.
 */
#include "common/FolderListing.h"

#include <algorithm>

#include <QDirIterator>
#include <QFileInfo>

QStringList FolderListing::FileNames(const QString& folder, DotNames dotNames, const std::atomic<bool>* stop)
{
    QStringList names;
    if (folder.isEmpty())
        return names;
    // Without QDir::System, FIFOs, sockets, devices and dangling links are not
    // returned; isFile() follows a link to its target.
    QDirIterator it(folder, QDir::Files | QDir::Hidden);
    while (it.hasNext()) {
        // A stop keeps the names found so far, and they are still sorted.
        if (stop && stop->load())
            break;
        it.next();
        const QFileInfo entry = it.fileInfo();
        const QString name = entry.fileName();
        if (dotNames == DotNames::Skip && name.startsWith(QLatin1Char('.')))
            continue;
        if (!entry.isFile())
            continue;
        names.append(name);
    }
    std::sort(names.begin(), names.end(), NameLess);
    return names;
}

bool FolderListing::NameLess(const QString& a, const QString& b)
{
    const int folded = QString::compare(a.toUpper(), b.toUpper(), Qt::CaseSensitive);
    // For example, "a.jpg" and "A.jpg" fold equal, so the case-sensitive compare decides, and
    // "A.jpg" comes first because uppercase code units are lower.
    return folded != 0 ? folded < 0 : QString::compare(a, b, Qt::CaseSensitive) < 0;
}
