#include "BrowserFixtures.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QFileSystemModel>
#include <QThread>
#include <QTreeView>

#include <Magick++.h>

#include "browser/FolderView.h"

namespace browser_fixtures {

QString WritePicture(const QString& folder, const QString& name, int width, int height, const char* colour,
                     const char* format)
{
    Magick::Image image{Magick::Geometry(unsigned(width), unsigned(height)), Magick::Color(colour)};
    image.depth(8);
    image.magick(format);
    Magick::Blob blob;
    image.write(&blob);
    return WriteBytes(folder, name,
                      QByteArray(static_cast<const char*>(blob.data()), qsizetype(blob.length())));
}

QString WriteBytes(const QString& folder, const QString& name, const QByteArray& bytes)
{
    const QString path = folder + '/' + name;
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return {};
    file.write(bytes);
    return path;
}

bool WaitFor(const std::function<bool()>& done, int ms)
{
    QElapsedTimer timer;
    timer.start();
    while (!done()) {
        if (timer.elapsed() > ms)
            return done();
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        QThread::msleep(1);
    }
    return true;
}

void SelectFolder(FolderView& view, const QString& folder)
{
    view.GetTree()->setCurrentIndex(view.GetModel()->index(folder));
}

} // namespace browser_fixtures
