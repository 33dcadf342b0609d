/*
 * Fixture for collage tests. Before each test it builds a document with its main view, its
 * selection view and a recording view, inside a temporary folder made the current directory.
 * Helpers write photos, frame definitions and backgrounds into that folder. They also append items
 * and announce them with the item-added hint, then wait until the canvas's trackers and the
 * selection's cells have finished loading. Teardown releases the views and restores the previous
 * current directory.
 */
#include "collage/support/CollageSetup.h"

#include <QFile>

#include "collage/CollageHint.h"
#include "collage/CollageResources.h"
#include "collage/PhotoTracker.h"
#include "collage/support/FrameFixtures.h"
#include "support/Files.h"
#include "support/Pixels.h"
#include "support/Wait.h"
#include "collage/support/TrackerHost.h"

CollageSetup::CollageSetup()
{
    RegisterCollageResources();
    oldCurrent = QDir::currentPath();
    // Frame and background paths returned by the helpers are relative, and they resolve against
    // this folder.
    QDir::setCurrent(dir.path());
    view = std::make_unique<CZarnovaView>();
    view->SetDocument(&doc);
    view->resize(800, 600);
    // Each view is attached to the document and sized before its initial update.
    view->OnInitialUpdate();
    selection = std::make_unique<SelectionView>();
    selection->SetDocument(&doc);
    selection->resize(400, 120);
    selection->OnInitialUpdate();
    recorder.SetDocument(&doc);
}

CollageSetup::~CollageSetup()
{
    // The views go first, while the document they show still exists. The old current directory is
    // restored before the temporary folder member is removed.
    selection.reset();
    view.reset();
    QDir::setCurrent(oldCurrent);
}

QString CollageSetup::Photo(const QString& name, int width, int height)
{
    Magick::Image img = support::PhotoLike(width, height);
    const QString path = dir.filePath(name);
    img.write(path.toStdString());
    return path;
}

int CollageSetup::AddPhoto(const QString& path, int x, int y, int width, int height)
{
    CollageItem item;
    item.path = path;
    item.x = x;
    item.y = y;
    item.width = width;
    item.height = height;
    doc.m_items.Add(item);
    // Announced to every view, as a drop does. The wait's result is ignored here, and the item's
    // id is returned.
    doc.UpdateAllViews(nullptr, COLLAGE_HINT_ITEM_ADDED, item.id);
    WaitForLoads();
    return item.id;
}

CollageItem& CollageSetup::Item(int id)
{
    CollageItem* item = doc.m_items.Find(id);
    if (!item)
        throw std::runtime_error("no item");
    return *item;
}

std::vector<int> CollageSetup::ListIds() const
{
    std::vector<int> ids;
    for (const CollageItem& item : doc.m_items)
        ids.push_back(item.id);
    return ids;
}

bool CollageSetup::WaitForLoads()
{
    // True only once the canvas has no loads pending and the selection view has no cells on their
    // way.
    return support::WaitFor([this] { return canvas().LoadsPending() == 0 && !selection->CellsPending(); });
}

bool CollageSetup::WaitForBackground()
{
    return support::WaitFor([this] { return !canvas().BackgroundPending(); });
}

std::vector<int> CollageSetup::TrackerIds()
{
    // Waits first, so that trackers whose pictures were still loading are listed too.
    WaitForLoads();
    std::vector<int> ids;
    for (const auto& t : view->GetCanvas()->m_trackers)
        ids.push_back(t->m_nItemId);
    return ids;
}

std::string CollageSetup::WriteFrame(const QString& name, const QString& title, int side)
{
    QDir(dir.path()).mkpath(QStringLiteral("frame"));
    const int size = 3 * side;
    // The frame picture is a solid square three times the side, written as a four-byte-prefix file
    // under frame/.
    fixture::WriteBif(dir.filePath(QStringLiteral("frame/%1.bif").arg(name)),
                      support::SolidPicture(size, size, support::Pixel{200, 40, 40, 255}));
    const QString text =
        QStringLiteral("title=%1\nframe_file=%2.png\nframe_type=opaque\n"
                       "frame_corner=%3 %3 %3 %3\nframe_blank=%3 %3 %3 %3\nframe_border=tile\n")
            .arg(title, name)
            .arg(side);
    support::WriteFile(dir.filePath(QStringLiteral("frame/%1.psi").arg(name)), text.toLatin1());
    // A relative path, found because the temporary folder is the current directory.
    return QStringLiteral("frame/%1.psi").arg(name).toStdString();
}

QString CollageSetup::WriteBackground(const QString& name, const char* colour, int width, int height)
{
    QDir(dir.path()).mkpath(QStringLiteral("background"));
    Magick::Image img(Magick::Geometry(width, height), Magick::Color(colour));
    fixture::WriteBif(dir.filePath(QStringLiteral("background/") + name), img);
    // Returned relative to the temporary folder, like the frame paths.
    return QStringLiteral("background/") + name;
}
