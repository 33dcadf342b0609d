#pragma once

#include <QString>
#include <QStringList>

// The frame definition files: the regular files of the folder "frame" under
// the current directory whose extension is exactly "psi", as "frame/<name>",
// in name order. A missing folder gives an empty list.
QStringList FindFrameFiles();

// A relative path stored by the Windows build uses '\' as separator: when the
// path does not exist as stored, the same path with '/' is returned instead.
QString ResolveStoredPath(const QString& path);
