#include <QApplication>
#include <QBuffer>
#include <QContextMenuEvent>
#include <QDir>
#include <QMenu>
#include <QMimeData>
#include <QTemporaryDir>
#include <QTest>

#include <condition_variable>
#include <map>
#include <mutex>

#include <gtest/gtest.h>

#include "batch/BatchHint.h"
#include "batch/BatchStatus.h"
#include "batch/CTolvaneDoc.h"
#include "batch/CTolvaneView.h"
#include "batch/PreviewWorker.h"
#include "framework/CArchive.h"
#include "framework/CPrintInfo.h"
#include "batch/overlays/PhotoObject.h"
#include "batch/overlays/TextObject.h"
#include "common/PaneHint.h"
#include "common/PictureDragData.h"
#include "framework/MenuResource.h"
#include "batch/support/BatchUiFixtures.h"
#include "support/Files.h"
#include "support/HostileFiles.h"
#include "support/Pixels.h"
#include "support/ScopedHook.h"
#include "support/Wait.h"
#include "support/Screenshots.h"

using namespace batchui;

namespace {

class CTolvaneViewTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        ASSERT_TRUE(doc.OnNewDocument());
        doc.SetModifiedFlag(false);
        view.SetDocument(&doc);
        // Status texts are compared exactly: the busy text only where a test
        // asks for it.
        view.SetBusyDelay(24 * 3600 * 1000);
        view.show();
        view.resize(500, 400);
        ASSERT_TRUE(support::WaitForExposed(&view));
    }

    void Show(const QString& path)
    {
        doc.m_strCurrent = path;
        view.OnUpdate(nullptr, BATCH_HINT_REFRESH_PREVIEW, {});
        ASSERT_TRUE(WaitForPreview(view));
    }

    IObject& Object(int i) { return *doc.m_objects[static_cast<std::size_t>(i)]; }

    // A picture overlay of w x h at the anchor.
    void PlacePhoto(int i, int w, int h, CPoint anchor)
    {
        auto& photo = dynamic_cast<PhotoObject&>(Object(i));
        ASSERT_TRUE(
            photo.LoadImage(WritePhoto(dir.path(), QStringLiteral("o%1.png").arg(i), w, h).toStdString()));
        photo.m_ptAnchor = anchor;
        photo.m_bEnabled = true;
    }

    QMenu* ShownMenu() const
    {
        for (QMenu* menu : view.findChildren<QMenu*>()) {
            if (menu->isVisible())
                return menu;
        }
        return nullptr;
    }

    void CloseMenus()
    {
        for (QMenu* menu : view.findChildren<QMenu*>())
            menu->close();
        QApplication::processEvents();
    }

    QTemporaryDir dir;
    FakeFrame frame;
    CTolvaneDoc doc;
    CTolvaneView view;
};

} // namespace

TEST_F(CTolvaneViewTest, PictureCentredAndOverlaysAtTheirAnchors)
{
    Object(4).m_bEnabled = true;
    Object(4).m_ptAnchor = CPoint(20, 30);
    Show(WritePhoto(dir.path(), "p.png", 300, 200));
    ASSERT_TRUE(view.HasPreview());
    EXPECT_EQ(view.Preview().size(), QSize(300, 200));
    EXPECT_EQ(view.PictureOrigin(), CPoint(100, 100));
    EXPECT_EQ(Object(4).m_rect.TopLeft(), CPoint(120, 130));
    EXPECT_EQ(Object(8).m_rect.TopLeft(), CPoint(100, 100)); // placed too, though never drawn

    view.resize(700, 400);
    QApplication::processEvents();
    EXPECT_EQ(Object(4).m_rect.TopLeft(), CPoint(220, 130));

    // Ground around, picture inside (its dark block at the top-left corner).
    const QImage shot = view.grab().toImage();
    EXPECT_EQ(shot.pixel(50, 50), CTolvaneView::kGround);
    EXPECT_LT(qGray(shot.pixel(205, 105)), 40);
    EXPECT_GT(qGray(shot.pixel(400, 250)), 60);
}

// A photo over the pixel budget is held smaller, yet laid out, centred and
// drawn at its own size with the overlays at their anchors.
TEST_F(CTolvaneViewTest, PictureOverTheBudgetKeepsItsLayout)
{
    const support::ScopedHook budget(&PreviewWorker::SetPixelBudgetForTesting, qint64(100) * 100);
    Object(4).m_bEnabled = true;
    Object(4).m_ptAnchor = CPoint(20, 30);
    Show(WritePhoto(dir.path(), "p.png", 300, 200));
    ASSERT_TRUE(view.HasPreview());
    EXPECT_LT(view.Preview().width(), 300);
    EXPECT_EQ(QSize(view.ImageWidth(), view.ImageHeight()), QSize(300, 200));
    EXPECT_EQ(view.PictureOrigin(), CPoint(100, 100));
    EXPECT_EQ(Object(4).m_rect.TopLeft(), CPoint(120, 130));

    // The dark block (a quarter of each side) enlarged to its place.
    const QImage shot = view.grab().toImage();
    EXPECT_EQ(shot.pixel(95, 95), CTolvaneView::kGround);
    EXPECT_LT(qGray(shot.pixel(110, 110)), 40);
    EXPECT_LT(qGray(shot.pixel(165, 140)), 40);
    EXPECT_GT(qGray(shot.pixel(200, 200)), 60);
    EXPECT_GT(qGray(shot.pixel(395, 295)), 60);
    EXPECT_EQ(shot.pixel(405, 305), CTolvaneView::kGround);
    EXPECT_EQ(view.ComposeShown().size(), view.Preview().size());
}

// A text overlay's pictures are built neither by the load nor by a paint of
// the window: they come from a worker and the view is repainted then. A
// loaded hidden one is drawn only once it is shown, and then looks exactly
// as it would had the file shown it from the start. A composition of the
// preview (a print) does not wait for the worker and is exact.
TEST_F(CTolvaneViewTest, TextLoadedHiddenLooksTheSameOnceShown)
{
    auto& text = static_cast<TextObject&>(Object(4));
    text.m_strText = "Later";
    text.m_nSize = 40;
    text.m_color = 0x0000FF;
    text.m_bShadow = true;
    text.m_nBlur = 2;
    text.m_ptAnchor = CPoint(10, 10);
    auto file = [&](bool shown) {
        text.m_bEnabled = shown;
        QBuffer buffer;
        buffer.open(QIODevice::WriteOnly);
        CArchive ar(&buffer, CArchive::store);
        doc.Serialize(ar);
        return buffer.data();
    };
    auto read = [&](const QByteArray& bytes) {
        QBuffer buffer;
        buffer.setData(bytes);
        buffer.open(QIODevice::ReadOnly);
        CArchive ar(&buffer, CArchive::load);
        doc.Serialize(ar);
    };
    // A paint of the window asks for the pictures and goes on without them;
    // the view is repainted when they come.
    auto paintAndSettle = [&] {
        view.repaint();
        EXPECT_TRUE(text.PicturesPending()) << "built by the window's paint";
        EXPECT_TRUE(support::WaitFor([&] { return !text.PicturesPending(); }));
        ASSERT_TRUE(WaitForPreview(view));
    };
    const QByteArray shownFile = file(true);
    const QByteArray hiddenFile = file(false);
    Show(WritePhoto(dir.path(), "p.png", 300, 200));
    const QImage plain = view.grab().toImage();

    read(shownFile);
    EXPECT_TRUE(text.PicturesPending()) << "built by the load";
    paintAndSettle();
    const QImage shown = view.grab().toImage();
    EXPECT_NE(shown, plain);
    const QImage composed = view.ComposeShown();
    text.UpdateRect(); // the pictures dropped
    EXPECT_EQ(view.ComposeShown(), composed) << "a print waits for nothing";

    read(hiddenFile);
    ASSERT_TRUE(WaitForPreview(view));
    EXPECT_EQ(text.m_imgText.columns(), 0u);
    EXPECT_EQ(text.m_imgShadow.columns(), 0u);
    EXPECT_EQ(view.grab().toImage(), plain);

    text.m_bEnabled = true;
    view.OnUpdate(nullptr, BATCH_HINT_OBJECT_SHOWN, ObjectHint(&text));
    paintAndSettle();
    EXPECT_EQ(view.grab().toImage(), shown);
    EXPECT_GT(text.m_imgText.columns(), 0u);
}

TEST_F(CTolvaneViewTest, ScrollingMovesOverlaysByWhatWasScrolled)
{
    Object(4).m_bEnabled = true;
    Object(4).m_ptAnchor = CPoint(20, 30);
    Show(WritePhoto(dir.path(), "big.png", 1000, 800));
    ASSERT_TRUE(view.HasVerticalBar());
    ASSERT_TRUE(view.HasHorizontalBar());
    EXPECT_EQ(Object(4).m_rect.TopLeft(), CPoint(20, 30));

    EXPECT_TRUE(view.OnScrollBy(CSize(0, 50)));
    EXPECT_EQ(Object(4).m_rect.TopLeft(), CPoint(20, -20));
    EXPECT_EQ(Object(4).m_ptAnchor, CPoint(20, 30));

    const int maxY = 800 - view.GetClientRect().Height();
    EXPECT_TRUE(view.OnScrollBy(CSize(0, 100000)));
    EXPECT_EQ(view.GetScrollPosition().y, maxY);
    EXPECT_EQ(Object(4).m_rect.TopLeft(), CPoint(20, 30 - maxY));
    EXPECT_EQ(Object(4).m_rectBounds.TopLeft(), CPoint(20, 30 - maxY));

    // A refresh puts them where they are.
    view.OnUpdate(nullptr, BATCH_HINT_REFRESH_PREVIEW, {});
    ASSERT_TRUE(WaitForPreview(view));
    EXPECT_EQ(Object(4).m_rect.TopLeft(), CPoint(20, 30 - maxY));
}

TEST_F(CTolvaneViewTest, ClickSelectsTheTopmostAndKeepsTheSelectionWhileItIsHit)
{
    Show(WritePhoto(dir.path(), "p.png", 300, 200));
    PlacePhoto(2, 100, 100, CPoint(0, 0));
    Object(5).m_bEnabled = true;
    Object(5).m_ptAnchor = CPoint(20, 20);
    view.PlaceObjects();
    const QPoint origin = view.PictureOrigin().toQPoint();
    const QPoint overlap = origin + QPoint(25, 25);

    Drag(view, overlap, overlap);
    CRect textRect;
    Object(5).GetTrueRect(&textRect);
    ASSERT_FALSE(textRect.PtInRect(CPoint(origin + QPoint(95, 95))))
        << textRect.right << "," << textRect.bottom;
    EXPECT_EQ(view.GetSelected(), &Object(5));
    EXPECT_EQ(Object(5).m_nStyle, CTolvaneView::kSelectedStyle);

    // Only the photo is here: the text loses the selection.
    Drag(view, origin + QPoint(95, 95), origin + QPoint(95, 95));
    EXPECT_EQ(view.GetSelected(), &Object(2));
    EXPECT_EQ(Object(5).m_nStyle, 0u);

    // With 2 selected the shared spot drags 2.
    Drag(view, overlap, overlap + QPoint(10, 10));
    EXPECT_EQ(view.GetSelected(), &Object(2));
    EXPECT_EQ(Object(2).m_ptAnchor, CPoint(10, 10));
    EXPECT_EQ(Object(5).m_ptAnchor, CPoint(20, 20));
}

TEST_F(CTolvaneViewTest, RightClickShowsTheObjectMenuOnlyWithASelection)
{
    Show(WritePhoto(dir.path(), "p.png", 300, 200));
    PlacePhoto(1, 80, 60, CPoint(0, 0));
    view.PlaceObjects();
    const QPoint inside = view.PictureOrigin().toQPoint() + QPoint(10, 10);

    QTest::mouseClick(&view, Qt::RightButton, {}, inside);
    EXPECT_EQ(ShownMenu(), nullptr);

    Drag(view, inside, inside);
    ASSERT_EQ(view.GetSelected(), &Object(1));
    // Anywhere, even beside the overlay.
    QTest::mouseClick(&view, Qt::RightButton, {}, QPoint(480, 380));
    QMenu* menu = ShownMenu();
    ASSERT_NE(menu, nullptr);
    ASSERT_EQ(menu->actions().size(), 2);
    EXPECT_EQ(menu->actions()[0]->text(), "Properties");
    EXPECT_EQ(menu->actions()[1]->text(), "Hide");
    EXPECT_TRUE(menu->actions()[1]->isEnabled());
    EXPECT_EQ(view.GetSelected(), &Object(1)); // not hit-tested

    doc.SetModifiedFlag(false);
    menu->actions()[1]->trigger();
    CloseMenus();
    EXPECT_FALSE(Object(1).m_bEnabled);
    EXPECT_EQ(view.GetSelected(), nullptr);
    EXPECT_TRUE(doc.IsModified());
    // A later click there selects nothing.
    Drag(view, inside, inside);
    EXPECT_EQ(view.GetSelected(), nullptr);

    // The keyboard's menu key: the full-screen menu, every item disabled.
    QContextMenuEvent key(QContextMenuEvent::Keyboard, QPoint(5, 5), view.mapToGlobal(QPoint(5, 5)));
    QApplication::sendEvent(&view, &key);
    menu = ShownMenu();
    ASSERT_NE(menu, nullptr);
    EXPECT_EQ(menu->actions().size(), 8);
    for (QAction* action : menu->actions()) {
        if (!action->isSeparator()) {
            EXPECT_FALSE(action->isEnabled()) << action->text().toStdString();
        }
    }
    CloseMenus();
}

TEST_F(CTolvaneViewTest, DropTakesOnlyThePicturePayload)
{
    auto drop = [&](const QMimeData& data) {
        const QPoint at(100, 100);
        QDragEnterEvent enter(at, Qt::CopyAction, &data, Qt::LeftButton, {});
        QApplication::sendEvent(&view, &enter);
        EXPECT_TRUE(enter.isAccepted());
        QDragMoveEvent move(at, Qt::CopyAction, &data, Qt::LeftButton, {});
        QApplication::sendEvent(&view, &move);
        EXPECT_EQ(move.dropAction(), Qt::CopyAction);
        QDropEvent dropEvent(QPointF(at), Qt::CopyAction, &data, Qt::LeftButton, {});
        QApplication::sendEvent(&view, &dropEvent);
        return dropEvent.isAccepted();
    };

    QMimeData text;
    text.setText(QStringLiteral("/not/a/payload.png"));
    EXPECT_FALSE(drop(text));
    EXPECT_TRUE(doc.m_strCurrent.isEmpty());
    EXPECT_TRUE(frame.hints.empty());

    const QString path = WritePhoto(dir.path(), "dropped.png", 120, 90);
    std::unique_ptr<QMimeData> payload = PictureDragData::Make(path);
    EXPECT_TRUE(drop(*payload));
    EXPECT_EQ(doc.m_strCurrent, path);
    EXPECT_EQ(frame.hints, std::vector<int>{PANE_HINT_ADD_CURRENT});
    ASSERT_TRUE(WaitForPreview(view));
    EXPECT_EQ(view.Preview().size(), QSize(120, 90));
}

TEST_F(CTolvaneViewTest, OnlyTheNewestBuildIsShownAndAClearDropsOneInFlight)
{
    const QString big = WritePhoto(dir.path(), "big.png", 2400, 1800);
    const QString small = WritePhoto(dir.path(), "small.png", 200, 100);
    Object(0).m_bEnabled = true;

    // A clear while the big photo is being built: nothing shows afterwards.
    doc.m_strCurrent = big;
    view.OnUpdate(nullptr, BATCH_HINT_REFRESH_PREVIEW, {});
    view.OnUpdate(nullptr, BATCH_HINT_CLEAR_PREVIEW, {});
    ASSERT_TRUE(WaitForPreview(view));
    EXPECT_FALSE(view.HasPreview());

    // Two requests in a row: the second photo wins.
    doc.m_strCurrent = big;
    view.OnUpdate(nullptr, BATCH_HINT_REFRESH_PREVIEW, {});
    doc.m_strCurrent = small;
    view.OnUpdate(nullptr, BATCH_HINT_REFRESH_PREVIEW, {});
    ASSERT_TRUE(WaitForPreview(view));
    EXPECT_EQ(view.Preview().size(), QSize(200, 100));
}

TEST_F(CTolvaneViewTest, WithoutAPreviewNothingActsOnOverlays)
{
    Show(WritePhoto(dir.path(), "p.png", 300, 200));
    PlacePhoto(0, 80, 60, CPoint(0, 0));
    view.PlaceObjects();
    const QPoint inside = view.PictureOrigin().toQPoint() + QPoint(10, 10);
    Drag(view, inside, inside);
    ASSERT_EQ(view.GetSelected(), &Object(0));

    view.OnUpdate(nullptr, BATCH_HINT_CLEAR_PREVIEW, {});
    EXPECT_EQ(view.GetSelected(), nullptr);
    Drag(view, inside, inside + QPoint(10, 10));
    EXPECT_EQ(view.GetSelected(), nullptr);
    EXPECT_EQ(Object(0).m_ptAnchor, CPoint(0, 0));
    view.OnObjectHide();
    EXPECT_TRUE(Object(0).m_bEnabled);
    QTest::mouseClick(&view, Qt::RightButton, {}, inside);
    EXPECT_EQ(ShownMenu(), nullptr);
}

TEST_F(CTolvaneViewTest, UnreadablePhotoKeepsThePreviewAndSaysSo)
{
    Show(WritePhoto(dir.path(), "p.png", 300, 200));
    const QString broken = dir.filePath("broken.jpg");
    QFile file(broken);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("not a picture");
    file.close();
    Show(broken);
    EXPECT_EQ(view.Preview().size(), QSize(300, 200));
    ASSERT_FALSE(frame.status.isEmpty());
    EXPECT_EQ(frame.status.last(), QStringLiteral("Cannot read %1.").arg(broken));
    // A later preview that builds clears the fault, once.
    Show(WritePhoto(dir.path(), "q.png", 200, 100));
    EXPECT_EQ(frame.status.last(), "");
    const qsizetype told = frame.status.size();
    Show(WritePhoto(dir.path(), "r.png", 100, 100));
    EXPECT_EQ(frame.status.size(), told);
}

// The preview of each hostile file: shown when it decodes (with only a
// warning too); otherwise the previous preview stays and the status bar says
// "Cannot read". No hang on the FIFO, the bombs refused at their headers.
TEST_F(CTolvaneViewTest, HostilePhotosKeepThePreviewAndSaySo)
{
    const QString good = WritePhoto(dir.path(), "p.png", 300, 200);
    for (const support::HostileFile& f : support::MakeHostileFiles(dir.filePath("hostile"))) {
        SCOPED_TRACE(f.name);
        Show(good);
        ASSERT_EQ(view.Preview().size(), QSize(300, 200));
        frame.status.clear();
        Show(f.path);
        if (f.decodes) {
            EXPECT_EQ(view.Preview().size(), QSize(64, 48));
            EXPECT_TRUE(frame.status.isEmpty()) << frame.status.join('|').toStdString();
        } else {
            EXPECT_EQ(view.Preview().size(), QSize(300, 200));
            EXPECT_EQ(frame.status, QStringList{QStringLiteral("Cannot read %1.").arg(f.path)});
        }
        if (f.kind == support::Hostile::JpegBomb)
            support::SaveScreenshot(view, "batch-preview-after-bomb");
    }
}

TEST_F(CTolvaneViewTest, ModifiedOnlyByADragThatMovedSomething)
{
    Show(WritePhoto(dir.path(), "p.png", 300, 200));
    EXPECT_FALSE(doc.IsModified()); // a refresh marks nothing
    PlacePhoto(3, 80, 60, CPoint(0, 0));
    view.PlaceObjects();
    const QPoint inside = view.PictureOrigin().toQPoint() + QPoint(10, 10);

    Drag(view, inside, inside); // a click: selected, not moved
    EXPECT_EQ(view.GetSelected(), &Object(3));
    EXPECT_FALSE(doc.IsModified());

    Drag(view, inside, inside + QPoint(30, 20), true); // cancelled with Escape
    EXPECT_EQ(Object(3).m_ptAnchor, CPoint(0, 0));
    EXPECT_FALSE(doc.IsModified());

    Drag(view, inside, inside + QPoint(30, 20));
    EXPECT_EQ(Object(3).m_ptAnchor, CPoint(30, 20));
    EXPECT_TRUE(doc.IsModified());
}

TEST_F(CTolvaneViewTest, PrintedAsOnA96DpiScreenCentredOnThePage)
{
    Object(4).m_bEnabled = true;
    Show(WritePhoto(dir.path(), "p.png", 300, 200));
    const QImage shown = view.ComposeShown();
    ASSERT_EQ(shown.size(), QSize(300, 200));
    // The text overlay at anchor (0, 0) is in the picture's own corner.
    const QImage plain = view.Preview().convertToFormat(shown.format());
    EXPECT_NE(shown.copy(0, 0, 60, 40), plain.copy(0, 0, 60, 40));
    EXPECT_EQ(shown.copy(150, 100, 150, 100), plain.copy(150, 100, 150, 100));

    QImage page(2000, 2000, QImage::Format_RGB32);
    page.fill(Qt::white);
    page.setDotsPerMeterX(qRound(192 / 0.0254)); // 192 dpi: twice the screen's size
    page.setDotsPerMeterY(qRound(192 / 0.0254));
    QPainter painter(&page);
    CPrintInfo info;
    info.m_rectDraw = CRect(0, 0, 2000, 2000);
    view.OnPrint(&painter, &info);
    painter.end();
    // 600 x 400 in the middle: (700, 800) .. (1300, 1200).
    EXPECT_EQ(page.pixel(690, 1000), qRgb(255, 255, 255));
    EXPECT_NE(page.pixel(720, 1000), qRgb(255, 255, 255));
    EXPECT_NE(page.pixel(1290, 1190), qRgb(255, 255, 255));
    EXPECT_EQ(page.pixel(1310, 1000), qRgb(255, 255, 255));
}

TEST(CTolvaneViewInWindow, OverlaysDrawAtTheirRectanglesInAChildView)
{
    // A view below a bar in its window, as the main frame holds it.
    QTemporaryDir dir;
    FakeFrame frame;
    CTolvaneDoc doc;
    doc.OnNewDocument();
    QWidget window;
    window.resize(500, 500);
    auto* view = new CTolvaneView(&window);
    view->setGeometry(0, 100, 500, 400);
    view->SetDocument(&doc);
    window.show();
    ASSERT_TRUE(support::WaitForExposed(&window));
    auto& photo = dynamic_cast<PhotoObject&>(*doc.m_objects[0]);
    const QString red = dir.filePath("red.png");
    support::SolidPicture(50, 40, "red").write(red.toStdString());
    ASSERT_TRUE(photo.LoadImage(red.toStdString()));
    photo.m_ptAnchor = CPoint(10, 20);
    photo.m_bEnabled = true;
    doc.m_strCurrent = WritePhoto(dir.path(), "p.png", 300, 200);
    view->OnUpdate(nullptr, BATCH_HINT_REFRESH_PREVIEW, {});
    ASSERT_TRUE(WaitForPreview(*view));
    window.grab(); // the first paint asks for the overlay's copy
    ASSERT_TRUE(support::WaitFor([&] { return !photo.IsDecodingCopy(); }));
    const QImage shot = window.grab().toImage();
    const QPoint at = QPoint(0, 100) + view->PictureOrigin().toQPoint() + QPoint(10, 20);
    EXPECT_EQ(QColor(shot.pixel(at + QPoint(25, 20))), QColor(Qt::red));
    EXPECT_NE(QColor(shot.pixel(at + QPoint(25, -100 + 20))), QColor(Qt::red));
    view->SetDocument(nullptr);
}

namespace {

// Holds the worker's build of one chosen photo until opened.
struct BuildGate
{
    QString path;
    std::mutex mutex;
    std::condition_variable changed;
    bool entered = false;
    bool open = false;

    void Hold(const QString& built)
    {
        if (built != path)
            return;
        std::unique_lock<std::mutex> lock(mutex);
        entered = true;
        changed.notify_all();
        changed.wait(lock, [this] { return open; });
    }
    bool Entered()
    {
        const std::lock_guard<std::mutex> lock(mutex);
        return entered;
    }
    void Open()
    {
        {
            const std::lock_guard<std::mutex> lock(mutex);
            open = true;
        }
        changed.notify_all();
    }
};

struct BurstCase
{
    const char* name;
    std::vector<const char*> burst; // requested in this order; the first one's build is held
    const char* shown;              // what the preview shows at the end
    const char* message;            // the last status text, null for none
};

class CTolvaneViewBurst : public CTolvaneViewTest, public testing::WithParamInterface<BurstCase>
{
};

} // namespace

// A quick burst of photos: the preview ends on the newest one that can be
// read, never on one older than that nor on the photo shown before.
TEST_P(CTolvaneViewBurst, EndsOnTheNewestReadablePhoto)
{
    const BurstCase& c = GetParam();
    const std::map<QString, QSize> sizes = {
        {"a.png", {100, 80}}, {"b.png", {120, 90}}, {"c.png", {140, 100}}, {"d.png", {160, 110}}};
    for (const auto& [name, size] : sizes)
        WritePhoto(dir.path(), name, size.width(), size.height());
    support::WriteFile(dir.filePath("zero.jpg"), QByteArray());
    support::WriteFile(dir.filePath("junk.jpg"), "not a picture");
    ASSERT_TRUE(QDir(dir.path()).mkdir("other"));
    Show(WritePhoto(dir.filePath("other"), "before.png", 300, 200));

    BuildGate gate;
    gate.path = dir.filePath(c.burst.front());
    const support::ScopedHook hook(&PreviewWorker::Builder::SetHookForTesting,
                                   [&gate](const QString& path) { gate.Hold(path); });
    std::vector<QSize> shown;
    QObject::connect(&view, &CTolvaneView::PreviewSettled, &view, [&] { shown.push_back(view.Preview().size()); });
    frame.status.clear();
    for (std::size_t i = 0; i < c.burst.size(); ++i) {
        doc.m_strCurrent = dir.filePath(c.burst[i]);
        view.OnUpdate(nullptr, BATCH_HINT_REFRESH_PREVIEW, {});
        if (i == 0) {
            ASSERT_TRUE(support::WaitFor([&] { return gate.Entered(); }));
        }
    }
    gate.Open();
    ASSERT_TRUE(WaitForPreview(view));

    EXPECT_EQ(view.Preview().size(), sizes.at(c.shown));
    ASSERT_EQ(shown.size(), 1u); // settled once, at the end
    if (c.message)
        EXPECT_EQ(frame.status, QStringList{QStringLiteral("Cannot read %1.").arg(dir.filePath(c.message))});
    else
        EXPECT_TRUE(frame.status.isEmpty()) << frame.status.join('|').toStdString();
}

INSTANTIATE_TEST_SUITE_P(
    Cases, CTolvaneViewBurst,
    testing::Values(BurstCase{"ends_unreadable", {"a.png", "b.png", "c.png", "zero.jpg"}, "c.png", "zero.jpg"},
                    BurstCase{"two_unreadable_last",
                              {"a.png", "b.png", "junk.jpg", "zero.jpg"},
                              "b.png",
                              "zero.jpg"},
                    BurstCase{"held_one_is_the_last_readable", {"a.png", "zero.jpg"}, "a.png", "zero.jpg"},
                    BurstCase{"ends_readable", {"a.png", "zero.jpg", "d.png"}, "d.png", nullptr}),
    [](const auto& info) { return std::string(info.param.name); });

// A build that runs longer than the busy delay shows a busy cursor and a
// status text over the preview until it ends.
TEST_F(CTolvaneViewTest, LongBuildShowsItIsWorking)
{
    const QString photo = WritePhoto(dir.path(), "p.png", 300, 200);
    Show(photo);
    EXPECT_FALSE(view.IsBusyShown());
    EXPECT_TRUE(frame.status.isEmpty());

    BuildGate gate;
    gate.path = photo;
    const support::ScopedHook hook(&PreviewWorker::Builder::SetHookForTesting,
                                   [&gate](const QString& path) { gate.Hold(path); });
    view.SetBusyDelay(0);
    view.OnUpdate(nullptr, BATCH_HINT_REFRESH_PREVIEW, {});
    ASSERT_TRUE(support::WaitFor([&] { return view.IsBusyShown(); }));
    EXPECT_EQ(view.cursor().shape(), Qt::BusyCursor);
    // Moving over the preview keeps it.
    QTest::mouseMove(&view, QPoint(20, 20));
    EXPECT_EQ(view.cursor().shape(), Qt::BusyCursor);
    EXPECT_EQ(frame.status, QStringList{CTolvaneView::kBuildingText});

    gate.Open();
    ASSERT_TRUE(WaitForPreview(view));
    EXPECT_FALSE(view.IsBusyShown());
    EXPECT_NE(view.cursor().shape(), Qt::BusyCursor);
    EXPECT_EQ(frame.status, (QStringList{CTolvaneView::kBuildingText, QString()}));
}
