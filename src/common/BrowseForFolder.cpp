#include "common/BrowseForFolder.h"

#include <QDir>
#include <QFileDialog>
#include <QStringList>

QString BrowseForFolder(QWidget* owner)
{
    const QString title = QStringLiteral("Please select an output directory for ");
    QFileDialog dialog(owner, title);
    dialog.setFileMode(QFileDialog::Directory);
    dialog.setOptions(QFileDialog::ShowDirsOnly | QFileDialog::DontUseNativeDialog);
    dialog.setLabelText(QFileDialog::LookIn, title);
    dialog.setDirectory(QDir::homePath());
    if (dialog.exec() != QDialog::Accepted)
        return QString();
    const QStringList chosen = dialog.selectedFiles();
    return chosen.isEmpty() ? QString() : chosen.first();
}
