#pragma once

#include <functional>
#include <optional>
#include <vector>

#include <QString>
#include <QStringList>

class QFileDialog;
class QWidget;

// One entry of a file dialog's type list: the text shown as written, and the
// patterns Qt filters with ("All Files (*.*)" is shown as such with pattern "*").
struct FileDialogFilter
{
    QString text;
    QStringList patterns;
};

// What a file prompt asks for.
struct FileDialogRequest
{
    bool open = true; // an open dialog, else a save dialog
    QString title;    // the caption
    QString fileName; // the name or path the dialog starts with; a bare name
                      // or nothing starts in DialogStartFolder()
    std::vector<FileDialogFilter> filters;
    int selectedFilter = 0; // index into filters
    bool fileMustExist = false;
    QWidget* parent = nullptr;
};

struct FileDialogResult
{
    QString path;
    int filterIndex = 0; // the type the user had selected
};

// The file prompt: Qt's own file dialog (DontUseNativeDialog, no overwrite
// question of its own), or the hook while one is set. Nothing: cancelled.
// The chosen file's folder becomes the next dialogs' start folder.
std::optional<FileDialogResult> RunFileDialog(const FileDialogRequest& request);

// Replaces the dialog (tests); returns the hook it replaces.
using FileDialogHook = std::function<std::optional<FileDialogResult>(const FileDialogRequest&)>;
FileDialogHook SetFileDialogHook(FileDialogHook hook);

// Sets a hook for the lifetime of the object and restores the previous one.
class ScopedFileDialogHook
{
public:
    explicit ScopedFileDialogHook(FileDialogHook hook) : m_previous(SetFileDialogHook(std::move(hook))) {}
    ~ScopedFileDialogHook() { SetFileDialogHook(std::move(m_previous)); }
    ScopedFileDialogHook(const ScopedFileDialogHook&) = delete;
    ScopedFileDialogHook& operator=(const ScopedFileDialogHook&) = delete;

private:
    FileDialogHook m_previous;
};

// Builds the Qt dialog for a request without showing it (RunFileDialog shows
// it; tests look at it). The type list shows each filter's text while Qt
// filters by its patterns.
void SetUpFileDialog(QFileDialog& dialog, const FileDialogRequest& request);

// What a folder prompt asks for; it opens in DialogStartFolder().
struct FolderDialogRequest
{
    QString title;
    QString label; // the text above the folder list; empty keeps Qt's own
    QWidget* parent = nullptr;
};

// The folder prompt: Qt's own dialog showing folders only. The chosen folder,
// which becomes the next dialogs' start folder; nothing when cancelled.
std::optional<QString> RunFolderDialog(const FolderDialogRequest& request);

// Builds the folder dialog for a request without showing it (tests).
void SetUpFolderDialog(QFileDialog& dialog, const FolderDialogRequest& request);
