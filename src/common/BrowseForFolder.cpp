/*
 * Runs the folder dialog with one text as both titles and returns the chosen path, or empty on
 * cancel.
 */
#include "common/BrowseForFolder.h"

#include <optional>

#include "framework/FileDialog.h"

QString BrowseForFolder(QWidget* owner)
{
    const QString title = QStringLiteral("Please select an output directory for ");
    const std::optional<QString> chosen = RunFolderDialog({title, title, owner});
    return chosen.value_or(QString());
}
