#pragma once

#include <atomic>

#include <QString>
#include <QStringList>

// The files of one folder as a search on the Windows file system returns
// them: regular files only (links followed; FIFOs, sockets, devices and
// dangling links left out, since a reader would block on them or fail), in
// the order of upper-cased names compared by code unit. Any thread.
class FolderListing
{
public:
    enum class DotNames
    {
        Keep,
        Skip // names starting with "." are left out
    };

    // The file names (not paths) of `folder`. A missing or unreadable folder
    // gives an empty list. `stop`, when given, is read between entries; once
    // set the listing ends early with what it has.
    static QStringList FileNames(const QString& folder, DotNames dotNames = DotNames::Keep,
                                 const std::atomic<bool>* stop = nullptr);

    // The search order: upper-cased names by code unit, then the names as
    // they are, so that the order is total.
    static bool NameLess(const QString& a, const QString& b);
};
