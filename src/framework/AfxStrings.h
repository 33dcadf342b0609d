/*
 * Collects the framework's fixed texts as shared inline constants, several of them with a %1 slot
 * for a file name, which Format1 fills.
 */
#pragma once

#include <QString>

// The platform's own texts that the program shows (its default string table).
namespace AfxStrings {

inline const QString kUntitled = QStringLiteral("Untitled");
inline const QString kOpenFileTitle = QStringLiteral("Open");
inline const QString kSaveFileTitle = QStringLiteral("Save As");
inline const QString kAllFilter = QStringLiteral("All Files (*.*)");
inline const QString kFailedToOpenDoc = QStringLiteral("Failed to open document.");
inline const QString kFailedToSaveDoc = QStringLiteral("Failed to save document.");
inline const QString kInvalidFormat = QStringLiteral("Unexpected file format.");
// The \n breaks spread this message over three lines.
inline const QString kInvalidPath =
    QStringLiteral("%1\nCannot find this file.\nVerify that the correct path and file name are given.");
inline const QString kAccessWrite =
    QStringLiteral("Unable to write to %1, it is read-only or opened by someone else.");
inline const QString kAskToSave = QStringLiteral("Save changes to %1?");
inline const QString kFailedToCreateDoc = QStringLiteral("Failed to create empty document.");
inline const QString kFailedToStartPrint = QStringLiteral("Could not start print job.");
inline const QString kFileExists = QStringLiteral("%1 already exists.\nDo you want to replace it?");
inline const QString kFileNotFound =
    QStringLiteral("%1\nFile not found.\nCheck the file name and try again.");
inline const QString kNotRegularFile = QStringLiteral("%1 is not a regular file.");

// "%1" replaced by one argument, as the platform's AfxFormatString1.
inline QString Format1(const QString& format, const QString& arg1)
{
    // Every %1 is replaced, and text inserted from `arg1` is not searched again, so a file name
    // that itself contains %1 comes through unchanged; a format without %1 is returned as it is.
    QString out = format;
    return out.replace(QStringLiteral("%1"), arg1);
}

} // namespace AfxStrings
