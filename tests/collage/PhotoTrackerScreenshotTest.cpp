// The sample frames and backgrounds on photo trackers. With DRAVIK_SCREENSHOT_DIR set, the
// hosts are also saved there as pictures to be looked at (the backgrounds' scene is drawn
// only then).

#include <set>

#include <QDir>
#include <QPainter>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include "collage/CZarnovaDoc.h"
#include "collage/FrameDefinition.h"
#include "collage/FrameFiles.h"
#include "collage/PhotoTracker.h"
#include "common/ImageHelpers.h"
#include "collage/support/TrackerHost.h"
#include "support/Files.h"
#include "support/Pixels.h"
#include "support/Screenshots.h"
#include "support/Wait.h"

namespace {

class SampleContent : public testing::Test
{
protected:
    // The working directory is switched to the sample data so that relative "frame/…" and
    // "background/…" paths resolve. TearDown restores it.
    void SetUp() override
    {
        previous = QDir::currentPath();
        ASSERT_TRUE(QDir::setCurrent(support::SampleDataDir()));
        photo = dir.filePath("photo.png");
        support::PhotoLike(600, 400).write(photo.toStdString());
    }
    void TearDown() override { QDir::setCurrent(previous); }

    // Adds only the document item and returns its id. Tests add a tracker for it themselves.
    int AddItem(int x, int y, int w, int h, const std::string& frame, int rotation = 0, int opacity = 255)
    {
        CollageItem item;
        item.path = photo;
        item.x = x;
        item.y = y;
        item.width = w;
        item.height = h;
        item.framePath = frame;
        item.rotation = rotation;
        item.opacity = static_cast<unsigned char>(opacity);
        doc.m_items.Add(item);
        return item.id;
    }
    // Lists the .bif files in the background folder, sorted by name, with paths relative to the
    // sample data directory.
    static QStringList Backgrounds()
    {
        QStringList list;
        for (const QString& name :
             QDir(QStringLiteral("background")).entryList({QStringLiteral("*.bif")}, QDir::Files, QDir::Name))
            list << QStringLiteral("background/") + name;
        return list;
    }
    static QImage Background(const QString& path, QSize size)
    {
        Magick::Image img;
        if (!LoadBifImage(img, path))
            return {};
        // An empty QImage is returned when the file does not load. The picture is stretched to
        // fill the size without keeping its aspect.
        return ImageToHBitmap(img, true).scaled(size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    }

    QString previous;
    QTemporaryDir dir;
    QString photo;
    CZarnovaDoc doc;
};

TEST_F(SampleContent, FramesCoverEveryTypeAndFrameAPhoto)
{
    const QStringList frames = FindFrameFiles();
    ASSERT_GE(frames.size(), 6);
    std::set<int> types;
    // Only opaque and transparent frames add here; these are the edge-and-corner kinds.
    std::set<std::pair<int, int>> borders; // (border, hasPartSizes) of the edge-and-corner frames
    TrackerHost host(&doc);
    host.resize(1040, 560);
    host.SetBackground(Background(QStringLiteral("background/linen.bif"), host.size()));
    std::vector<QString> titles;
    for (int i = 0; i < frames.size(); ++i) {
        FrameDefinition def;
        const std::string path = frames[i].toStdString();
        ASSERT_TRUE(ReadFrameDefinition(def, path)) << path;
        EXPECT_FALSE(def.title.empty()) << path;
        EXPECT_GT(def.imageWidth, 0) << path << " has no readable picture";
        types.insert(def.type);
        if (def.type == FRAME_TYPE_OPAQUE || def.type == FRAME_TYPE_TRANSPARENT)
            borders.insert({def.border, def.hasPartSizes});

        // The frames are laid out four to a row, at 260 x 270 spacing, each on a 180 x 135 photo.
        const int id = AddItem(130 + (i % 4) * 260, 140 + (i / 4) * 270, 180, 135, path);
        PhotoTracker* t = host.AddTracker(id);
        ASSERT_TRUE(t) << path;
        // The frame's blanks and the white border, nothing else, surround the photo.
        EXPECT_EQ(t->m_nExtraWidth, def.blank[FRAME_SIDE_LEFT] + def.blank[FRAME_SIDE_RIGHT] + 10) << path;
        EXPECT_EQ(t->m_nExtraHeight, def.blank[FRAME_SIDE_TOP] + def.blank[FRAME_SIDE_BOTTOM] + 10) << path;
        titles.push_back(QString::fromStdString(def.title));
    }
    // The samples must include all four frame types.
    EXPECT_EQ(types, (std::set<int>{FRAME_TYPE_OPAQUE, FRAME_TYPE_TRANSPARENT, FRAME_TYPE_TRANSPARENT_RESIZE,
                                    FRAME_TYPE_TRANSPARENT_TILE}));
    std::set<int> borderKinds, partKinds;
    for (auto [border, parts] : borders) {
        borderKinds.insert(border);
        partKinds.insert(parts);
    }
    // Both border modes must appear, and both with and without part sizes.
    EXPECT_EQ(borderKinds, (std::set<int>{FRAME_BORDER_TILE, FRAME_BORDER_STRETCH}));
    EXPECT_EQ(partKinds, (std::set<int>{0, 1}));

    // Each frame's title is written in a 20-pixel strip under its cell of the grid.
    host.overlay = [&](QPainter& p) {
        p.setPen(Qt::black);
        for (size_t i = 0; i < titles.size(); ++i)
            p.drawText(QRect(static_cast<int>(i % 4) * 260, 255 + static_cast<int>(i / 4) * 270, 260, 20),
                       Qt::AlignCenter, titles[i]);
    };
    host.show();
    ASSERT_TRUE(support::WaitForExposed(&host));
    support::SaveScreenshot(host, QStringLiteral("sample-frames"));
}

TEST_F(SampleContent, BackgroundsBehindFramedTurnedTranslucentPhotos)
{
    const QStringList backgrounds = Backgrounds();
    ASSERT_GE(backgrounds.size(), 6);
    std::vector<QImage> thumbs;
    for (const QString& path : backgrounds) {
        Magick::Image img;
        ASSERT_TRUE(LoadBifImage(img, path)) << path.toStdString();
        // Every background must load and be at least 800 pixels wide. Each is shrunk to a 140 x
        // 105 thumbnail for the overlay.
        EXPECT_GE(img.columns(), 800u);
        thumbs.push_back(Background(path, QSize(140, 105)));
    }
    // The scene below is drawn to be looked at; the tracker tests check its opacity.
    if (support::ScreenshotDir().isEmpty())
        return;

    TrackerHost host(&doc);
    host.resize(1100, 760);
    host.SetBackground(Background(QStringLiteral("background/planks.bif"), host.size()));
    struct Placed
    {
        int x, y, w, h;
        const char* frame;
        int rotation, opacity;
    };
    // Frame paths are relative to the sample data directory set in SetUp.
    const Placed photos[] = {{230, 340, 300, 200, "frame/oak.psi", -8, 255},
                             {560, 430, 260, 180, "frame/gilt.psi", 12, 210},
                             {870, 330, 240, 160, "frame/filmstrip.psi", -20, 230},
                             {360, 590, 220, 150, "frame/deckled.psi", 25, 190},
                             {800, 610, 200, 150, "frame/instant.psi", -4, 170}};
    PhotoTracker* last = nullptr;
    for (const Placed& p : photos) {
        last = host.AddTracker(AddItem(p.x, p.y, p.w, p.h, p.frame, p.rotation, p.opacity));
        ASSERT_TRUE(last) << p.frame;
    }
    host.Select(last);
    // Translucent: the background shows through the middle of the last photo.
    Magick::Image built;
    // This checks the last photo's built picture, not the screen. At its centre, 255 minus the
    // stored alpha quantum in 8 bits must be within 1 of the item's opacity 170.
    ASSERT_TRUE(last->BuildImage(200, 150, built));
    EXPECT_NEAR(
        255 - ScaleQuantumToChar(built.pixelColor(built.columns() / 2, built.rows() / 2).alphaQuantum()), 170,
        1);

    // The thumbnails run along the top at a 155-pixel pitch, each with a white outline and its
    // file's base name underneath.
    host.overlay = [&](QPainter& p) {
        for (size_t i = 0; i < thumbs.size(); ++i) {
            const QPoint at(10 + static_cast<int>(i) * 155, 10);
            p.drawImage(at, thumbs[i]);
            p.setPen(QPen(Qt::white, 2));
            p.setBrush(Qt::NoBrush);
            p.drawRect(QRect(at, thumbs[i].size()));
            p.drawText(QRect(at.x(), at.y() + 108, 140, 18), Qt::AlignCenter,
                       QFileInfo(backgrounds[static_cast<int>(i)]).baseName());
        }
    };
    host.show();
    ASSERT_TRUE(support::WaitForExposed(&host));
    support::SaveScreenshot(host, QStringLiteral("sample-backgrounds"));
}

} // namespace
