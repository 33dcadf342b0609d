/*
 * RunFileDialog defers to the test hook when one is set; otherwise it builds Qt's dialog with
 * SetUpFileDialog, runs it modally, takes the first selected file, remembers its folder and reads
 * the chosen type from the combo box. Filters reach Qt under generated names whose parentheses
 * carry the patterns, and the combo items are then relabelled with the request's texts, so a combo
 * index is also an index into request.filters. The folder prompt follows the same build-then-run
 * path without a hook.
 */
#include "framework/FileDialog.h"

#include <QComboBox>
#include <QFileDialog>
#include <QFileInfo>

#include "framework/DialogStartFolder.h"

namespace {

FileDialogHook& Hook()
{
    static FileDialogHook hook;
    return hook;
}

// Qt takes the patterns from the last parentheses of a filter; the combo box
// then gets the real text back.
QString QtFilter(const FileDialogFilter& filter, int index)
{
    // The index keeps filters with equal patterns apart.
    return QStringLiteral("F%1 (%2)").arg(index).arg(filter.patterns.join(QLatin1Char(' ')));
}

} // namespace

FileDialogHook SetFileDialogHook(FileDialogHook hook)
{
    // Moved out before the new hook is stored, so the caller gets back exactly the one that was in
    // place.
    FileDialogHook previous = std::move(Hook());
    Hook() = std::move(hook);
    return previous;
}

void SetUpFileDialog(QFileDialog& dialog, const FileDialogRequest& request)
{
    dialog.setOption(QFileDialog::DontUseNativeDialog, true);
    dialog.setOption(QFileDialog::DontConfirmOverwrite, true);
    dialog.setWindowTitle(request.title);
    dialog.setAcceptMode(request.open ? QFileDialog::AcceptOpen : QFileDialog::AcceptSave);
    // A save dialog is always AnyFile; an open dialog without fileMustExist also accepts a name
    // not yet on disk.
    dialog.setFileMode(request.open && request.fileMustExist ? QFileDialog::ExistingFile
                                                             : QFileDialog::AnyFile);

    QStringList qtFilters;
    for (std::size_t i = 0; i < request.filters.size(); ++i)
        qtFilters << QtFilter(request.filters[i], static_cast<int>(i));
    if (!qtFilters.isEmpty()) {
        dialog.setNameFilters(qtFilters);
        // An index out of range selects the first filter: selectedFilter 5 with three filters
        // selects "F0 (...)".
        const int selected = request.selectedFilter >= 0 && request.selectedFilter < qtFilters.size()
                                 ? request.selectedFilter
                                 : 0;
        dialog.selectNameFilter(qtFilters.at(selected));
        // Found by the object name of Qt's own dialog; when it is absent the generated "F<n>"
        // names stay visible.
        if (auto* combo = dialog.findChild<QComboBox*>(QStringLiteral("fileTypeCombo"))) {
            // Stops at the shorter of the combo's items and the request's filters.
            for (int i = 0; i < combo->count() && i < static_cast<int>(request.filters.size()); ++i)
                combo->setItemText(i, request.filters[static_cast<std::size_t>(i)].text);
        }
    }

    // A bare name (a new document's title) is not a path: resolving it
    // against the working folder would open among the program's own files.
    const QFileInfo info(request.fileName);
    if (request.fileName.isEmpty()) {
        dialog.setDirectory(DialogStartFolder());
    } else if (info.isRelative() && !request.fileName.contains(QLatin1Char('/'))) {
        dialog.setDirectory(DialogStartFolder());
        dialog.selectFile(request.fileName);
    } else if (info.isDir()) {
        dialog.setDirectory(info.absoluteFilePath());
    } else {
        // "/a/b.png" opens in /a with b.png selected, whether or not the file exists.
        dialog.setDirectory(info.absolutePath());
        dialog.selectFile(info.fileName());
    }
}

std::optional<FileDialogResult> RunFileDialog(const FileDialogRequest& request)
{
    if (Hook())
        return Hook()(request);

    QFileDialog dialog(request.parent);
    SetUpFileDialog(dialog, request);
    if (dialog.exec() != QDialog::Accepted)
        return std::nullopt;
    const QStringList files = dialog.selectedFiles();
    // Accepted with nothing selected counts as cancelled.
    if (files.isEmpty())
        return std::nullopt;
    FileDialogResult result;
    result.path = files.front();
    RememberDialogFolder(QFileInfo(result.path).absolutePath());
    int index = 0;
    if (auto* combo = dialog.findChild<QComboBox*>(QStringLiteral("fileTypeCombo")))
        index = combo->currentIndex();
    // currentIndex is -1 for an empty combo; that is reported as type 0.
    result.filterIndex = index < 0 ? 0 : index;
    return result;
}

void SetUpFolderDialog(QFileDialog& dialog, const FolderDialogRequest& request)
{
    dialog.setWindowTitle(request.title);
    dialog.setFileMode(QFileDialog::Directory);
    // setOptions replaces every option at once, unlike setOption in the file dialog.
    dialog.setOptions(QFileDialog::ShowDirsOnly | QFileDialog::DontUseNativeDialog);
    if (!request.label.isEmpty())
        dialog.setLabelText(QFileDialog::LookIn, request.label);
    dialog.setDirectory(DialogStartFolder());
}

std::optional<QString> RunFolderDialog(const FolderDialogRequest& request)
{
    QFileDialog dialog(request.parent);
    SetUpFolderDialog(dialog, request);
    if (dialog.exec() != QDialog::Accepted)
        return std::nullopt;
    const QStringList chosen = dialog.selectedFiles();
    if (chosen.isEmpty() || chosen.first().isEmpty())
        return std::nullopt;
    // The folder itself is remembered, where the file dialog remembers the chosen file's parent.
    RememberDialogFolder(chosen.first());
    return chosen.first();
}
