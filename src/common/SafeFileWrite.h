#pragma once

#include <cstddef>
#include <string>

#include <QByteArray>
#include <QString>

// Replaces the file at `target` with exactly these bytes: they go to a new
// file in the target's own folder (so the rename stays on one file system),
// which is then renamed over the target. On any failure the old file is left
// as it was and no temporary file stays behind. The temporary file is hidden
// (a leading dot) and ends in `suffix`, so that a folder watcher sees no
// half-written picture of the target's type. Created with the usual
// permissions (0666 less the umask). Any thread.
bool WriteFileSafely(const std::string& target, const void* data, size_t size,
                     const std::string& suffix = {});

// As above, for a wide path (narrowed with WideToAnsi) and a byte array.
bool WriteFileSafely(const QString& target, const QByteArray& bytes, const QString& suffix = {});
