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
// type Qt gives a folder; a root gets Qt's icon for it; files, which the
// trees never show, get a fixed file icon and "File".
//
// The three icons are fixed and cheap to make: each is the icon Qt's
// provider gives, built the first time it is drawn (building it reads
// picture files, and the first read of the process loads every picture
// format plug-in, which cost the first window tens of milliseconds).
// Making the provider and handing out its icons is safe from any thread;
// drawing them, as any icon, only on the user-interface thread.
class FolderIconProvider : public QFileIconProvider
{
public:
    FolderIconProvider();
    ~FolderIconProvider() override;

    using QFileIconProvider::icon;
    QIcon icon(const QFileInfo& info) const override;
    QString type(const QFileInfo& info) const override;

    // How many icons all providers of the process have built so far (tests).
    static int IconsBuilt();

private:
    QString m_folderType;
    QIcon m_folderIcon;
    QIcon m_rootIcon;
    QIcon m_fileIcon;
};
