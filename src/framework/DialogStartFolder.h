#pragma once

#include <QString>

// Where a file or folder dialog given no folder opens. Started from its
// launcher the program's working folder is its installed data folder, which
// the user cannot write; the dialogs start in the user's Pictures folder (home
// when there is none) until a file or folder has been chosen in this run, and
// then in the folder of the last choice (while it still exists).
// User-interface thread only.
QString DialogStartFolder();

// Records the folder of a choice made in a dialog.
void RememberDialogFolder(const QString& folder);

// Back to "nothing chosen yet" (tests).
void ForgetDialogFolder();
