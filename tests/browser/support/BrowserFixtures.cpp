#include "browser/support/BrowserFixtures.h"

#include <QFileSystemModel>
#include <QTreeView>

#include <Magick++.h>

#include "browser/FolderView.h"
#include "support/Files.h"

namespace browser_fixtures {

QString WritePicture(const QString& folder, const QString& name, int width, int height, const char* colour,
                     const char* format)
{
    const Magick::Image image{Magick::Geometry(unsigned(width), unsigned(height)), Magick::Color(colour)};
    return WriteBytes(folder, name, support::Encode(image, format));
}

QString WriteBytes(const QString& folder, const QString& name, const QByteArray& bytes)
{
    const QString path = folder + '/' + name;
    return support::WriteFile(path, bytes) ? path : QString();
}

void SelectFolder(FolderView& view, const QString& folder)
{
    view.GetTree()->setCurrentIndex(view.GetModel()->index(folder));
}

} // namespace browser_fixtures
