#include <QApplication>
#include <QDir>
#include <QDragEnterEvent>
#include <QFile>
#include <QMenu>
#include <QMimeData>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include "collage/CollageHint.h"
#include "framework/PlatformIds.h"
#include "collage/CollageResources.h"
#include "res/ResourceIds.h"
#include "collage/ImageSettingsDlg.h"
#include "collage/PhotoTracker.h"
#include "common/PictureDragData.h"
#include "framework/AfxMessageBox.h"
#include "framework/MenuResource.h"
#include "collage/support/CollageSetup.h"
#include "collage/support/FrameFixtures.h"
#include "support/ArchiveBytes.h"
#include "support/Files.h"
#include "support/HostileFiles.h"
#include "support/Pixels.h"
#include "support/Wait.h"
#include "collage/support/TrackerHost.h"

namespace {

using support::Pixel;
using support::PixelAt;

struct FitCase
{
    const char* name;
    int viewW, viewH;
    QRect canvas;
    double zoom;
};

class CanvasFit : public CollageSetup, public testing::WithParamInterface<FitCase>
{
};

// The view's size less 10 is the area the 1024 x 768 collage is fitted into; views too
// small for any canvas keep the fit of the 800 x 600 view the setup made.
TEST_P(CanvasFit, FitsAndCentres)
{
    const FitCase& c = GetParam();
    view->resize(c.viewW, c.viewH);
    view->FitCanvas();
    EXPECT_EQ(canvas().geometry(), c.canvas);
    EXPECT_DOUBLE_EQ(canvas().m_dZoom, c.zoom);
    EXPECT_EQ(canvas().m_hBackground.size(), c.canvas.size());
}

INSTANTIATE_TEST_SUITE_P(Cases, CanvasFit,
                         testing::Values(FitCase{"shrunk", 800, 600, QRect(7, 5, 786, 590), 786.0 / 1024},
                                         FitCase{"fits", 1210, 910, QRect(93, 71, 1024, 768), 1.0},
                                         FitCase{"ten_pixels", 10, 10, QRect(7, 5, 786, 590), 786.0 / 1024},
                                         FitCase{"one_column", 11, 1000, QRect(7, 5, 786, 590),
                                                 786.0 / 1024}),
                         [](const auto& info) { return std::string(info.param.name); });

class CanvasTest : public CollageSetup
{
protected:
    // Enter, move and drop at pt, as a drag from a thumbnail view arrives; waits for the
    // dropped photo's picture.
    bool Drop(QMimeData* data, QPoint pt)
    {
        QDragEnterEvent enter(pt, Qt::CopyAction | Qt::MoveAction, data, Qt::LeftButton, {});
        QApplication::sendEvent(&canvas(), &enter);
        QDragMoveEvent move(pt, Qt::CopyAction | Qt::MoveAction, data, Qt::LeftButton, {});
        QApplication::sendEvent(&canvas(), &move);
        EXPECT_EQ(move.dropAction(), Qt::CopyAction);
        QDropEvent drop(QPointF(pt), Qt::CopyAction | Qt::MoveAction, data, Qt::LeftButton, {});
        QApplication::sendEvent(&canvas(), &drop);
        EXPECT_TRUE(WaitForLoads());
        return drop.isAccepted();
    }
    // A collage of 1600 x 1200 shown at zoom 0.5.
    void HalfZoom()
    {
        doc.m_nWidth = 1600;
        doc.m_nHeight = 1200;
        canvas().FitToClient(800, 600);
        ASSERT_DOUBLE_EQ(canvas().m_dZoom, 0.5);
    }
};

TEST_F(CanvasTest, DropMakesAnItemCentredWhereItLands)
{
    HalfZoom();
    const QString photo = Photo("a.png", 400, 200);
    std::unique_ptr<QMimeData> data = PictureDragData::Make(photo);
    ASSERT_TRUE(Drop(data.get(), QPoint(300, 200)));
    ASSERT_EQ(doc.m_items.GetCount(), 1);
    const CollageItem& item = doc.m_items.GetAt(0);
    EXPECT_EQ(item.path, photo);
    EXPECT_EQ(item.x, 600);
    EXPECT_EQ(item.y, 400);
    EXPECT_EQ(item.width, 350); // sized by its tracker
    EXPECT_EQ(TrackerIds(), std::vector<int>{item.id});
    EXPECT_EQ(recorder.Codes().back(), std::make_pair(int(COLLAGE_HINT_ITEM_ADDED), item.id));
    EXPECT_TRUE(doc.IsModified());
}

TEST_F(CanvasTest, DropWithoutPicturePathIsRefused)
{
    QMimeData text;
    text.setText(dir.filePath("a.png"));
    EXPECT_FALSE(Drop(&text, QPoint(100, 100)));
    EXPECT_TRUE(doc.m_items.IsEmpty());
    EXPECT_TRUE(recorder.calls.empty());
}

TEST_F(CanvasTest, DroppedNonPictureStaysInTheDocumentUnshownAndUnexported)
{
    support::WriteFile(dir.filePath("notes.jpg"), "just some text");
    std::unique_ptr<QMimeData> data = PictureDragData::Make(dir.filePath("notes.jpg"));
    ASSERT_TRUE(Drop(data.get(), QPoint(100, 100)));
    EXPECT_EQ(doc.m_items.GetCount(), 1);
    EXPECT_TRUE(canvas().m_trackers.empty());
    const int id = doc.m_items.GetAt(0).id;
    // Outline drawing for an item without a tracker changes nothing.
    doc.UpdateAllViews(nullptr, COLLAGE_HINT_ITEM_ROTATING, id);
    doc.UpdateAllViews(nullptr, COLLAGE_HINT_ITEM_CHANGED, id);
    EXPECT_TRUE(canvas().m_trackers.empty());
    const Magick::Image out = canvas().Compose();
    EXPECT_EQ(PixelAt(out, 100, 100), (support::Pixel{0, 0, 0, 255}));
}

// A drop of each hostile file: always an item, a tracker only for a picture
// that decodes (with only a warning too); no hang on the FIFO, the bombs
// refused at their headers.
TEST_F(CanvasTest, HostileDropsAddItemsWithTrackersOnlyForPictures)
{
    for (const support::HostileFile& f : support::MakeHostileFiles(dir.filePath("hostile"))) {
        SCOPED_TRACE(f.name);
        const int count = doc.m_items.GetCount();
        std::unique_ptr<QMimeData> data = PictureDragData::Make(f.path);
        ASSERT_TRUE(Drop(data.get(), QPoint(100, 100)));
        ASSERT_EQ(doc.m_items.GetCount(), count + 1);
        const CollageItem& item = doc.m_items.GetAt(count);
        EXPECT_EQ(item.path, f.path);
        const std::shared_ptr<PhotoTracker> tracker = canvas().FindTracker(item.id);
        EXPECT_EQ(tracker != nullptr, f.decodes);
        // Sized by its tracker, or left without a size.
        EXPECT_EQ(item.width > 0, f.decodes);
    }
}

// A photo large enough to be read row by row whose data CRC libpng refuses
// and the library's reader accepts: a tracker, shown and exported.
TEST_F(CanvasTest, PngTheRowReaderRefusesGetsATrackerAndIsExported)
{
    HalfZoom();
    const QString photo =
        support::WriteIn(dir, "crc.png",
                         support::WithBadDataCrc(support::Encode(
                             support::SolidPicture(1600, 1200, Pixel{255, 0, 0, 255}), "PNG")));
    std::unique_ptr<QMimeData> data = PictureDragData::Make(photo);
    ASSERT_TRUE(Drop(data.get(), QPoint(300, 200)));
    ASSERT_EQ(doc.m_items.GetCount(), 1);
    const CollageItem& item = doc.m_items.GetAt(0);
    ASSERT_NE(canvas().FindTracker(item.id), nullptr);
    EXPECT_GT(item.width, 0);
    const QString out = dir.filePath("out.png");
    ASSERT_TRUE(canvas().Export(out));
    Magick::Image img;
    img.read(out.toStdString());
    EXPECT_EQ(PixelAt(img, item.x, item.y), (Pixel{255, 0, 0, 255}));
}

// A collage file whose items name the hostile files, as their pictures and
// as their frame definitions: it opens with every item, and only the
// pictures that decode get trackers and show.
TEST_F(CanvasTest, StoredHostileItemsOpenWithoutTrackers)
{
    const std::vector<support::HostileFile> files = support::MakeHostileFiles(dir.filePath("hostile"));
    QByteArray bytes = support::Int32(640) + support::Int32(480) + support::ArchiveString({});
    for (size_t i = 0; i < files.size(); ++i) {
        bytes += support::Int32(qint32(i) + 1) + support::ArchiveString(files[i].path) +
                 support::Int32s({qint32(40 + 40 * i), 100, 0, 0}) + support::Bytes({255}) +
                 support::Int32(30) + support::ArchiveString(files[i].path) + support::Bytes({1});
    }
    const QString path = dir.filePath("hostile.pic");
    ASSERT_TRUE(support::WriteFile(path, bytes));
    ASSERT_TRUE(doc.OnOpenDocument(path));
    ASSERT_EQ(doc.m_items.GetCount(), int(files.size()));
    std::vector<int> shown;
    for (size_t i = 0; i < files.size(); ++i) {
        SCOPED_TRACE(files[i].name);
        EXPECT_EQ(doc.m_items.GetAt(int(i)).path, files[i].path);
        if (files[i].decodes)
            shown.push_back(int(i) + 1);
    }
    EXPECT_EQ(TrackerIds(), shown);
    // Composing and exporting skips the items without a picture.
    EXPECT_NO_THROW(canvas().Compose());
    EXPECT_TRUE(canvas().Export(dir.filePath("out.png")));
}

// A background from each hostile four-byte-prefix file: black on the screen
// and in the export unless it decodes.
TEST_F(CanvasTest, HostileBackgroundsAreBlack)
{
    doc.m_nWidth = 320;
    doc.m_nHeight = 240;
    canvas().FitToClient(790, 590);
    for (const support::HostileFile& f : support::MakeHostileBifFiles(dir.filePath("hostile"))) {
        SCOPED_TRACE(f.name);
        doc.m_strBackground = f.path;
        doc.UpdateAllViews(nullptr, COLLAGE_HINT_BACKGROUND_CHANGED);
        ASSERT_TRUE(WaitForBackground());
        ASSERT_EQ(canvas().m_hBackground.size(), QSize(320, 240));
        const bool black = canvas().m_hBackground.pixel(160, 120) == qRgb(0, 0, 0);
        EXPECT_EQ(black, !f.decodes);
        const Magick::Image out = canvas().Compose();
        EXPECT_EQ(PixelAt(out, 160, 120) == (Pixel{0, 0, 0, 255}), !f.decodes);
    }
}

TEST_F(CanvasTest, SelectHintMovesTheSelectionAndDeselectsTheOldOne)
{
    const QString p = Photo("a.png", 200, 100);
    const int a = AddPhoto(p, 200, 200);
    const int b = AddPhoto(p, 600, 400);
    doc.UpdateAllViews(selection.get(), COLLAGE_HINT_SELECT_ITEM, a);
    EXPECT_EQ(canvas().m_nSelected, a);
    EXPECT_EQ(canvas().FindTracker(a)->m_nStyle, 18u);
    recorder.calls.clear();
    // The same item again: nothing changes, nothing is sent.
    doc.UpdateAllViews(selection.get(), COLLAGE_HINT_SELECT_ITEM, a);
    EXPECT_EQ(recorder.Codes().size(), 1u); // only the hint itself
    doc.UpdateAllViews(selection.get(), COLLAGE_HINT_SELECT_ITEM, b);
    EXPECT_EQ(canvas().m_nSelected, b);
    EXPECT_EQ(canvas().FindTracker(a)->m_nStyle, 0u);
    ASSERT_GE(recorder.calls.size(), 3u);
    EXPECT_EQ(recorder.calls[1].hint, COLLAGE_HINT_ITEM_DESELECTED);
    EXPECT_EQ(recorder.calls[1].object.toInt(), a);
    EXPECT_EQ(recorder.calls[1].sender, view.get());
}

TEST_F(CanvasTest, RemovalKeepsTheOthersAndClearsTheSelection)
{
    const QString p = Photo("a.png", 200, 100);
    const int a = AddPhoto(p, 200, 200);
    const int b = AddPhoto(p, 600, 400);
    doc.UpdateAllViews(selection.get(), COLLAGE_HINT_SELECT_ITEM, b);
    doc.m_items.RemoveAt(0);
    EXPECT_EQ(TrackerIds(), std::vector<int>{b});
    EXPECT_EQ(canvas().m_nSelected, -1);
    (void)a;
    doc.m_items.RemoveAll();
    doc.UpdateAllViews(nullptr, COLLAGE_HINT_ITEMS_CLEARED);
    EXPECT_TRUE(canvas().m_trackers.empty());
}

// A trackerless record between two photos: after every reorder the canvas takes the
// document's order, so screen, export and file agree.
TEST_F(CanvasTest, ReorderAroundATrackerlessItemFollowsTheList)
{
    const QString p = Photo("a.png", 200, 100);
    support::WriteFile(dir.filePath("gone.png"), "no picture");
    const int a = AddPhoto(p, 200, 200);
    const int x = AddPhoto(dir.filePath("gone.png"));
    const int b = AddPhoto(p, 300, 200);
    ASSERT_EQ(TrackerIds(), (std::vector<int>{a, b}));
    auto trackersInListOrder = [&] {
        std::vector<int> ids;
        for (int id : ListIds())
            if (canvas().FindTracker(id))
                ids.push_back(id);
        return ids;
    };
    doc.SetModifiedFlag(false);
    canvas().MoveUp(a);
    EXPECT_TRUE(doc.IsModified());
    EXPECT_EQ(ListIds(), (std::vector<int>{x, a, b}));
    EXPECT_EQ(TrackerIds(), trackersInListOrder());
    canvas().MoveUp(a);
    EXPECT_EQ(ListIds(), (std::vector<int>{x, b, a}));
    EXPECT_EQ(TrackerIds(), (std::vector<int>{b, a}));
    canvas().MoveDown(a);
    EXPECT_EQ(ListIds(), (std::vector<int>{x, a, b}));
    EXPECT_EQ(TrackerIds(), (std::vector<int>{a, b}));
    // a is the bottom photo on the canvas now: the record below it has no photo to pass.
    canvas().MoveDown(a);
    EXPECT_EQ(ListIds(), (std::vector<int>{x, a, b}));
    canvas().BringToTop(a);
    EXPECT_EQ(ListIds(), (std::vector<int>{x, b, a}));
    EXPECT_EQ(TrackerIds(), (std::vector<int>{b, a}));
    // The top photo cannot go up, the bottom one not down: nothing is sent.
    recorder.calls.clear();
    canvas().MoveUp(a);
    canvas().MoveDown(b);
    EXPECT_TRUE(recorder.calls.empty());
    EXPECT_EQ(ListIds(), (std::vector<int>{x, b, a}));
}

TEST_F(CanvasTest, PhotoMenuActsOnTheItemUnderIt)
{
    const QString p = Photo("a.png", 200, 100);
    const int a = AddPhoto(p, 200, 200);
    const int b = AddPhoto(p, 600, 400);
    // Zoom 786/1024: item a is around (153, 153) on the canvas.
    canvas().OnRButtonUp(CPoint(153, 153));
    auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
    ASSERT_TRUE(menu);
    QStringList texts;
    for (QAction* action : menu->actions())
        texts << (action->isSeparator() ? QStringLiteral("-") : action->text());
    EXPECT_EQ(texts, (QStringList{"Top Most", "Move Up", "Move Down", "-", "Delete"}));
    menu->actions().at(0)->trigger();
    menu->close();
    EXPECT_EQ(ListIds(), (std::vector<int>{b, a}));
    EXPECT_EQ(TrackerIds(), (std::vector<int>{b, a}));
    EXPECT_EQ(canvas().m_nContextItem, -1);
    // A right click beside every photo shows nothing.
    canvas().OnRButtonUp(CPoint(700, 20));
    EXPECT_EQ(QApplication::activePopupWidget(), nullptr);
}

TEST_F(CanvasTest, DeleteFromTheMenuRemovesTheSelectedPhoto)
{
    const QString p = Photo("a.png", 200, 100);
    const int a = AddPhoto(p, 200, 200);
    const int b = AddPhoto(p, 600, 400);
    // Nothing selected: nothing deleted.
    canvas().m_nContextItem = a;
    canvas().OnCommand(ID_PHOTO_DELETE);
    EXPECT_EQ(doc.m_items.GetCount(), 2);
    // b selected (in the selection view too), the menu opened over a: b goes.
    doc.UpdateAllViews(nullptr, COLLAGE_HINT_SELECT_ITEM, b);
    ASSERT_EQ(selection->SelectedRow(), 1);
    canvas().m_nContextItem = a;
    canvas().OnCommand(ID_PHOTO_DELETE);
    EXPECT_EQ(ListIds(), std::vector<int>{a});
    EXPECT_EQ(TrackerIds(), std::vector<int>{a});
    (void)b;
}

TEST_F(CanvasTest, RightClickNeverOpensTheEditMenu)
{
    // The application registers "Edit"; here the test does.
    RegisterMenuResource(
        IDR_POPUP_EDIT,
        {MenuItem::Popup(QStringLiteral("Edit"),
                         {MenuItem::Command(QStringLiteral("Cu&t\tCtrl+X"), ID_EDIT_CUT),
                          MenuItem::Command(QStringLiteral("&Copy\tCtrl+C"), ID_EDIT_COPY),
                          MenuItem::Command(QStringLiteral("&Paste\tCtrl+V"), ID_EDIT_PASTE)})});
    QContextMenuEvent mouse(QContextMenuEvent::Mouse, QPoint(50, 50), canvas().mapToGlobal(QPoint(50, 50)));
    QApplication::sendEvent(&canvas(), &mouse);
    QContextMenuEvent onView(QContextMenuEvent::Mouse, QPoint(2, 2), view->mapToGlobal(QPoint(2, 2)));
    QApplication::sendEvent(view.get(), &onView);
    EXPECT_EQ(QApplication::activePopupWidget(), nullptr);
    // The keyboard's request shows "Edit", its commands disabled.
    QContextMenuEvent key(QContextMenuEvent::Keyboard, QPoint(2, 2), view->mapToGlobal(QPoint(2, 2)));
    QApplication::sendEvent(view.get(), &key);
    auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
    ASSERT_TRUE(menu);
    ASSERT_EQ(menu->actions().size(), 3);
    for (QAction* action : menu->actions())
        EXPECT_FALSE(action->isEnabled()) << action->text().toStdString();
    menu->close();
}

TEST_F(CanvasTest, ExportComposesAtFullSizeWhateverTheZoom)
{
    doc.m_nWidth = 400;
    doc.m_nHeight = 300;
    doc.m_strBackground = WriteBackground("blue.bif", "#0000ff", 40, 30);
    canvas().FitToClient(100, 100); // zoom 0.25
    ASSERT_DOUBLE_EQ(canvas().m_dZoom, 0.25);
    Magick::Image red = support::SolidPicture(200, 100, support::Pixel{255, 0, 0, 255});
    red.write(dir.filePath("red.png").toStdString());
    const int id = AddPhoto(dir.filePath("red.png"), 200, 150, 100, 50);
    Item(id).whiteBorder = false;
    doc.UpdateAllViews(nullptr, COLLAGE_HINT_ITEM_CHANGED, id);
    doc.SetModifiedFlag(false);
    const QString out = dir.filePath("out.png");
    ASSERT_TRUE(canvas().Export(out));
    Magick::Image img;
    img.read(out.toStdString());
    ASSERT_EQ(img.columns(), 400u);
    ASSERT_EQ(img.rows(), 300u);
    EXPECT_EQ(PixelAt(img, 200, 150), (support::Pixel{255, 0, 0, 255}));
    EXPECT_EQ(PixelAt(img, 151, 126), (support::Pixel{255, 0, 0, 255}));
    EXPECT_EQ(PixelAt(img, 148, 150), (support::Pixel{0, 0, 255, 255}));
    EXPECT_EQ(PixelAt(img, 10, 10), (support::Pixel{0, 0, 255, 255}));
    EXPECT_FALSE(doc.IsModified());
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden).filter(".dravik").size(), 0);
}

// Each format keeps its own compression: a TIFF (or BMP) from the collage is lossless.
TEST_F(CanvasTest, ExportKeepsEachFormatsOwnCompression)
{
    doc.m_nWidth = 120;
    doc.m_nHeight = 90;
    Magick::Image source = support::CoordinatePicture(100, 80, 2);
    source.write(dir.filePath("coords.png").toStdString());
    const int id = AddPhoto(dir.filePath("coords.png"), 60, 45, 100, 80);
    Item(id).whiteBorder = false;
    doc.UpdateAllViews(nullptr, COLLAGE_HINT_ITEM_CHANGED, id);
    const Magick::Image composed = canvas().Compose();
    for (const char* name : {"out.tif", "out.tiff", "out.bmp"}) {
        SCOPED_TRACE(name);
        const QString out = dir.filePath(QString::fromLatin1(name));
        ASSERT_TRUE(canvas().Export(out));
        Magick::Image back;
        back.read(out.toStdString());
        EXPECT_NE(back.constImage()->compression, Magick::JPEGCompression);
        ASSERT_EQ(back.columns(), 120u);
        ASSERT_EQ(back.rows(), 90u);
        int differing = 0;
        for (int y = 0; y < 90; ++y)
            for (int x = 0; x < 120; ++x)
                differing += !(PixelAt(back, x, y) == PixelAt(composed, x, y));
        EXPECT_EQ(differing, 0);
    }
}

// A photo whose file has gone is exported from its screen copy, and the user is told once.
TEST_F(CanvasTest, PhotosExportedAtScreenSizeAreNamedOnce)
{
    std::vector<QString> messages;
    ScopedMessageBoxHook hook([&](const QString& text, UINT) {
        messages.push_back(text);
        return IDOK;
    });
    canvas().FitToClient(100, 100); // a small zoom: the screen copies are reduced
    const QString a = Photo("a.png", 800, 600), b = Photo("b.png", 600, 800), c = Photo("c.png", 640, 480);
    AddPhoto(a, 300, 300, 400, 300);
    AddPhoto(b, 600, 400, 300, 400);
    AddPhoto(c, 500, 500, 320, 240);
    AddPhoto(b, 200, 200, 150, 200); // the same file twice
    const QString out = dir.filePath("out.png");

    ASSERT_TRUE(canvas().Export(out));
    EXPECT_TRUE(messages.empty()) << "every file could be read";

    ASSERT_TRUE(QFile::remove(a));
    ASSERT_TRUE(canvas().Export(out));
    EXPECT_EQ(messages, std::vector<QString>{
                            QStringLiteral("1 photo was exported at screen size because its file could not be read: %1")
                                .arg(a)});
    // The photo is there all the same.
    Magick::Image img;
    img.read(out.toStdString());
    EXPECT_NE(PixelAt(img, 300, 300), (Pixel{0, 0, 0, 255}));

    messages.clear();
    ASSERT_TRUE(QFile::remove(b));
    ASSERT_TRUE(canvas().Export(out));
    EXPECT_EQ(messages,
              std::vector<QString>{
                  QStringLiteral("3 photos were exported at screen size because their files could not be read: %1, %2")
                      .arg(a, b)});
}

TEST_F(CanvasTest, BackgroundStoredWithBackslashIsFound)
{
    WriteBackground("green.bif", "#00ff00");
    doc.m_strBackground = QStringLiteral("background\\green.bif");
    doc.UpdateAllViews(nullptr, COLLAGE_HINT_BACKGROUND_CHANGED);
    ASSERT_TRUE(WaitForBackground());
    EXPECT_EQ(canvas().m_hBackground.pixel(20, 20), qRgb(0, 255, 0));
    // A background that cannot be read is black.
    doc.m_strBackground = QStringLiteral("background/missing.bif");
    doc.UpdateAllViews(nullptr, COLLAGE_HINT_BACKGROUND_CHANGED);
    ASSERT_TRUE(WaitForBackground());
    EXPECT_EQ(canvas().m_hBackground.pixel(20, 20), qRgb(0, 0, 0));
}

// The screen keeps a copy of the background decoded near the canvas's size, the export
// reads the whole picture; a background replaced by none is released and shows black.
TEST_F(CanvasTest, BackgroundCopyIsSmallAndGoesWithTheBackground)
{
    QDir(dir.path()).mkpath(QStringLiteral("background"));
    Magick::Image big(Magick::Geometry(2400, 1800), Magick::Color("#0000ff"));
    support::WriteFile(dir.filePath("background/big.bif"), QByteArray("BIF1") + support::Encode(big, "JPEG"));
    doc.m_strBackground = QStringLiteral("background/big.bif");
    doc.UpdateAllViews(nullptr, COLLAGE_HINT_BACKGROUND_CHANGED);
    ASSERT_TRUE(WaitForBackground());
    ASSERT_EQ(canvas().size(), QSize(786, 590));
    const Magick::Image& copy = canvas().BackgroundPicture();
    ASSERT_TRUE(copy.isValid());
    EXPECT_LT(copy.columns(), 2400u / 2 + 1);
    EXPECT_GE(copy.columns(), 786u);
    EXPECT_GE(copy.rows(), 590u);
    EXPECT_GT(qBlue(canvas().m_hBackground.pixel(100, 100)), 250);

    // The export still composes from the full picture.
    doc.m_nWidth = 2400;
    doc.m_nHeight = 1800;
    const Magick::Image composed = canvas().Compose();
    EXPECT_EQ(composed.columns(), 2400u);
    EXPECT_GT(PixelAt(composed, 2000, 1500).b, 250);

    doc.m_strBackground.clear();
    doc.UpdateAllViews(nullptr, COLLAGE_HINT_BACKGROUND_CHANGED);
    ASSERT_TRUE(WaitForBackground());
    EXPECT_FALSE(canvas().BackgroundPicture().isValid());
    EXPECT_EQ(canvas().m_hBackground.pixel(100, 100), qRgb(0, 0, 0));
}

// A collage file whose read stops after its background (a damaged file): the items are
// cleared, and the canvas shows the background the document now names, not the old one.
TEST_F(CanvasTest, ClearedItemsShowTheDocumentsBackground)
{
    doc.m_strBackground = WriteBackground("blue.bif", "#0000ff");
    doc.UpdateAllViews(nullptr, COLLAGE_HINT_BACKGROUND_CHANGED);
    ASSERT_TRUE(WaitForBackground());
    ASSERT_EQ(canvas().m_hBackground.pixel(20, 20), qRgb(0, 0, 255));
    doc.m_strBackground.clear();
    doc.UpdateAllViews(nullptr, COLLAGE_HINT_ITEMS_CLEARED);
    ASSERT_TRUE(WaitForBackground());
    EXPECT_EQ(canvas().m_hBackground.pixel(20, 20), qRgb(0, 0, 0));
    EXPECT_FALSE(canvas().BackgroundPicture().isValid());
}

TEST_F(CanvasTest, ExportWritesExactlyTheNameGiven)
{
    ASSERT_TRUE(QDir(dir.path()).mkpath("x%d[1]"));
    const QString out = dir.filePath("x%d[1]/png:x.jpg");
    ASSERT_TRUE(canvas().Export(out));
    QFile file(out);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_TRUE(file.read(2).startsWith("\xFF\xD8")); // a JPEG, whatever "png:" might say
    EXPECT_EQ(QDir(dir.filePath("x%d[1]")).entryList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot),
              QStringList{"png:x.jpg"});
}

TEST_F(CanvasTest, FailedExportSaysWhyAndLeavesNothingBehind)
{
    std::vector<QString> messages;
    ScopedMessageBoxHook hook([&](const QString& text, UINT) {
        messages.push_back(text);
        return IDOK;
    });
    // Types the library cannot write, a name without extension, and a target the rename
    // cannot replace (a folder of that name).
    const char* names[] = {"a.exr", "a.frx", "a.jp2", "a.jpt", "a.j2c",       "a.j2k",     "a.psd",
                           "a.svg", "a.ttf", "a.wbm", "a.wmf", "noextension", "folder.png"};
    ASSERT_TRUE(QDir(dir.path()).mkpath("folder.png"));
    support::WriteFile(dir.filePath("a.svg"), "older file");
    for (const char* name : names) {
        messages.clear();
        const QString path = dir.filePath(QString::fromLatin1(name));
        EXPECT_FALSE(canvas().Export(path)) << name;
        ASSERT_EQ(messages.size(), 1u) << name;
        EXPECT_TRUE(messages[0].startsWith(QStringLiteral("The collage could not be saved to %1.").arg(path)))
            << messages[0].toStdString();
    }
    QFile older(dir.filePath("a.svg"));
    ASSERT_TRUE(older.open(QIODevice::ReadOnly));
    EXPECT_EQ(older.readAll(), "older file");
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot),
              QStringList{"a.svg"});
}

class CanvasMouse : public testing::Test
{
protected:
    void SetUp() override
    {
        RegisterCollageResources();
        Magick::Image photo = support::PhotoLike(400, 200);
        photo.write(dir.filePath("photo.png").toStdString());
        other.resize(50, 50);
        other.show();
        ASSERT_TRUE(support::WaitForExposed(&other));
        host.resize(800, 600);
        host.show();
        ASSERT_TRUE(support::WaitForExposed(&host));
        host.activateWindow();
        ASSERT_TRUE(support::WaitForActive(&host));
        recorder.SetDocument(&doc);
    }
    int Add(int x, int y)
    {
        CollageItem item;
        item.path = dir.filePath("photo.png");
        item.x = x;
        item.y = y;
        item.width = 200;
        item.height = 100;
        doc.m_items.Add(item);
        EXPECT_TRUE(host.AddTracker(item.id));
        return item.id;
    }

    QTemporaryDir dir;
    CZarnovaDoc doc;
    TrackerHost host{&doc};
    QWidget other;
    support::RecordingView recorder;
};

// A press just above the selected photo's top edge, between its corner handles, misses it:
// it is deselected and the photo below the point is selected and dragged in the same press.
TEST_F(CanvasMouse, PressBetweenHandlesPassesToThePhotoBelow)
{
    const int below = Add(400, 200);    // 210 x 110 with its border: top at 145
    const int selected = Add(400, 300); // top at 245
    host.Select(host.FindTracker(selected).get());
    recorder.calls.clear();
    const QPoint press(340, 241); // 4 above the top edge, away from every handle
    ASSERT_EQ(host.FindTracker(selected)->HitTest(CPoint(press)), CRectTracker::hitNothing);
    support::PressAndRun(host, press,
                         {support::MoveTo(host, QPoint(420, 251)), support::ReleaseAt(host, QPoint(420, 251))});
    EXPECT_EQ(host.m_nSelected, below);
    const auto codes = recorder.Codes();
    ASSERT_EQ(codes.size(), 2u);
    EXPECT_EQ(codes[0], std::make_pair(int(COLLAGE_HINT_ITEM_DESELECTED), selected));
    EXPECT_EQ(codes[1], std::make_pair(int(COLLAGE_HINT_SELECT_ITEM), below));
    EXPECT_EQ(doc.m_items.Find(below)->x, 480);
    EXPECT_EQ(doc.m_items.Find(below)->y, 210);
}

TEST_F(CanvasMouse, DoubleClickOpensTheSettingsWithoutASecondPress)
{
    const int id = Add(400, 300);
    host.Select(host.FindTracker(id).get());
    bool opened = false;
    // Runs in the first event loop after the double-click: the dialog's own.
    QTimer::singleShot(0, &host, [&] {
        if (auto* dlg = qobject_cast<ImageSettingsDlg*>(QApplication::activeModalWidget())) {
            opened = true;
            dlg->reject();
        }
    });
    QMouseEvent dbl(QEvent::MouseButtonDblClick, QPointF(400, 300), host.mapToGlobal(QPointF(400, 300)),
                    Qt::LeftButton, Qt::LeftButton, {});
    QApplication::sendEvent(&host, &dbl);
    EXPECT_TRUE(opened);
    EXPECT_EQ(host.Presses(), 0);
}

} // namespace
