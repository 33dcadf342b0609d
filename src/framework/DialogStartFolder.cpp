/*
 * Keeps one remembered folder in a static string; DialogStartFolder prefers it, then Pictures,
 * then home, and the other two functions set or clear it.
 */
#include "framework/DialogStartFolder.h"

#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

namespace {

QString& LastFolder()
{
    static QString folder;
    return folder;
}

} // namespace

QString DialogStartFolder()
{
    const QString& last = LastFolder();
    if (!last.isEmpty() && QFileInfo(last).isDir())
        return last;
    const QString pictures = QStandardPaths::writableLocation(QStandardPaths::PicturesLocation);
    if (!pictures.isEmpty() && QFileInfo(pictures).isDir())
        return QDir::cleanPath(pictures);
    return QDir::homePath();
}

void RememberDialogFolder(const QString& folder)
{
    // An empty name keeps the earlier choice; a relative one is resolved against the working
    // folder now.
    if (!folder.isEmpty())
        LastFolder() = QDir::cleanPath(QFileInfo(folder).absoluteFilePath());
}

void ForgetDialogFolder()
{
    LastFolder().clear();
}
