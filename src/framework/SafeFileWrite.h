#pragma once

#include <cstddef>
#include <functional>
#include <string>

#include <QByteArray>
#include <QString>

// Replaces the file at `target` with exactly these bytes: they go to a new
// file in the target's own folder (so the rename stays on one file system),
// which is then renamed over the target. On any failure the old file is left
// as it was and no temporary file stays behind. A regular file that is
// replaced keeps its permissions; a new one gets the usual ones (0666 less
// the umask). Any thread.
//
// The temporary file is hidden and named as this program's own for this
// target: ".dravik-" HASH "-" PID "-" RANDOM, then `suffix` (so that a folder
// watcher sees no half-written picture of the target's type). HASH stands
// for the target's file name, PID for the writing process. A process killed
// between writing and renaming leaves it behind; the next Document write of
// the same target removes each such file whose process is gone: a regular
// file of this user with exactly that name, and nothing else.
// A picture of a conversion is written Plain: the folder then holds many
// targets, and is not searched at every file.
enum class SafeWriteMode
{
    Plain,
    // A user's file (a document, an export): the stale temporaries of this
    // target are removed first, and the data is synced to the disk before
    // the rename (a power cut leaves the old file or the new one).
    Document,
};

bool WriteFileSafely(const std::string& target, const void* data, size_t size, const std::string& suffix = {},
                     SafeWriteMode mode = SafeWriteMode::Plain);

// As above, for a wide path (in the local 8-bit encoding) and a byte array.
bool WriteFileSafely(const QString& target, const QByteArray& bytes, const QString& suffix = {},
                     SafeWriteMode mode = SafeWriteMode::Plain);

namespace SafeFileWrite {

// The start of the temporary names for a target of this file name
// (".dravik-" HASH "-"), the same in every run.
std::string TemporaryPrefix(const std::string& fileName);

// Test seam: called with the temporary's path when it is complete, right
// before the rename. Set it before any write starts; returns the previous one.
using BeforeRenameHook = std::function<void(const std::string& temporary)>;
BeforeRenameHook SetBeforeRenameHook(BeforeRenameHook hook);

} // namespace SafeFileWrite
