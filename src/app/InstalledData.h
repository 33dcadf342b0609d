#pragma once

#include <QString>

// Frames and backgrounds are looked up under the working folder (collage
// files name them by relative paths). An installed program keeps them in
// its data folder, share/dravik-photo beside its bin/; this is that folder
// as seen from the program's own folder.
QString DataFolderFromProgram();

// The installed data folder of a program in `programFolder`, or empty when
// there is none (a program run from its build folder).
QString InstalledDataFolder(const QString& programFolder);
