#pragma once

#include <QFileIconProvider>
#include <QIcon>
#include <QString>

// The folder trees' icons and type names, without the per-entry lookups of
// Qt's own provider. The model asks for both on the user-interface thread
// for every entry of a watched folder each time that folder changes, files
// it filters out included; Qt's provider then asks the MIME database (which
// may open and read the file) and the icon theme. A folder such as home or
// /tmp that changes while a conversion runs stalled the interface for
// hundreds of milliseconds. Folders (other than a root) share the icon and
// type Qt gives a folder; files, which the trees never show, get a fixed
// file icon and "File". Safe from any thread once made.
class FolderIconProvider : public QFileIconProvider
{
public:
    FolderIconProvider();
    ~FolderIconProvider() override;

    using QFileIconProvider::icon;
    QIcon icon(const QFileInfo& info) const override;
    QString type(const QFileInfo& info) const override;

private:
    QIcon m_folderIcon;
    QString m_folderType;
    QIcon m_fileIcon;
};
