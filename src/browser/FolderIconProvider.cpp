#include "browser/FolderIconProvider.h"

#include <QDir>
#include <QFileInfo>

FolderIconProvider::FolderIconProvider()
{
    // Qt gives every folder the icon and name of its one MIME type; taken
    // once from a folder that exists.
    const QFileInfo folder(QDir::tempPath());
    m_folderIcon = QFileIconProvider::icon(folder);
    m_folderType = QFileIconProvider::type(folder);
    m_fileIcon = QFileIconProvider::icon(QAbstractFileIconProvider::File);
}

FolderIconProvider::~FolderIconProvider() = default;

QIcon FolderIconProvider::icon(const QFileInfo& info) const
{
    if (info.isRoot())
        return QFileIconProvider::icon(info);
    return info.isDir() ? m_folderIcon : m_fileIcon;
}

QString FolderIconProvider::type(const QFileInfo& info) const
{
    if (info.isRoot())
        return QFileIconProvider::type(info);
    return info.isDir() ? m_folderType : QStringLiteral("File");
}
