#pragma once

#include <QString>

class QWidget;

// Asks for an output folder with the older folder dialog. The chosen folder's
// path, or "" when the user cancels. User-interface thread only.
QString BrowseForFolder(QWidget* owner);
