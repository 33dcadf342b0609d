#include "browser/FolderIconProvider.h"

#include <atomic>
#include <functional>
#include <memory>
#include <utility>

#include <QDir>
#include <QFileInfo>
#include <QIconEngine>
#include <QPainter>

namespace {

std::atomic<int> g_builds{0};

// The icon `build` makes, made the first time anything but its size or
// emptiness is asked of it. Copies share what was built.
class DeferredIcon : public QIconEngine
{
public:
    struct Shared
    {
        std::function<QIcon()> build;
        QIcon icon;
        bool built = false;
    };

    explicit DeferredIcon(std::shared_ptr<Shared> shared) : m_shared(std::move(shared)) {}

    const QIcon& Icon() const
    {
        if (!m_shared->built) {
            m_shared->icon = m_shared->build();
            m_shared->built = true;
            ++g_builds;
        }
        return m_shared->icon;
    }

    void paint(QPainter* painter, const QRect& rect, QIcon::Mode mode, QIcon::State state) override
    {
        Icon().paint(painter, rect, Qt::AlignCenter, mode, state);
    }
    QPixmap pixmap(const QSize& size, QIcon::Mode mode, QIcon::State state) override
    {
        return Icon().pixmap(size, mode, state);
    }
    QPixmap scaledPixmap(const QSize& size, QIcon::Mode mode, QIcon::State state, qreal scale) override
    {
        return Icon().pixmap(size / scale, scale, mode, state);
    }
    // Asked while rows are laid out: the folder icons come in every small size.
    QSize actualSize(const QSize& size, QIcon::Mode mode, QIcon::State state) override
    {
        return m_shared->built ? Icon().actualSize(size, mode, state) : size;
    }
    QList<QSize> availableSizes(QIcon::Mode mode, QIcon::State state) override
    {
        return Icon().availableSizes(mode, state);
    }
    bool isNull() override { return false; }
    QString key() const override { return QStringLiteral("DeferredIcon"); }
    QIconEngine* clone() const override { return new DeferredIcon(m_shared); }

private:
    std::shared_ptr<Shared> m_shared;
};

QIcon Deferred(std::function<QIcon()> build)
{
    auto shared = std::make_shared<DeferredIcon::Shared>();
    shared->build = std::move(build);
    return QIcon(new DeferredIcon(std::move(shared)));
}

} // namespace

FolderIconProvider::FolderIconProvider()
    // Qt gives every folder the icon of its one MIME type; taken from a
    // folder that exists. Each build uses a provider of its own, so that an
    // icon copied out of the model never reaches back into this one.
    : m_folderIcon(Deferred([] { return QFileIconProvider().icon(QFileInfo(QDir::tempPath())); })),
      m_rootIcon(Deferred([] { return QFileIconProvider().icon(QFileInfo(QDir::rootPath())); })),
      m_fileIcon(Deferred([] { return QFileIconProvider().icon(QAbstractFileIconProvider::File); }))
{
    m_folderType = QFileIconProvider::type(QFileInfo(QDir::tempPath()));
}

FolderIconProvider::~FolderIconProvider() = default;

QIcon FolderIconProvider::icon(const QFileInfo& info) const
{
    if (info.isRoot())
        return m_rootIcon;
    return info.isDir() ? m_folderIcon : m_fileIcon;
}

QString FolderIconProvider::type(const QFileInfo& info) const
{
    if (info.isRoot())
        return QFileIconProvider::type(info);
    return info.isDir() ? m_folderType : QStringLiteral("File");
}

int FolderIconProvider::IconsBuilt()
{
    return g_builds.load();
}
