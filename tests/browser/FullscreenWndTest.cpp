/*
 * Tests the full-screen picture window: its starting state, pan limits and mouse dragging, zoom
 * steps and which commands are enabled, stepping through the picture list with wrap-around,
 * unreadable and hostile files drawn black with their name, where the picture is painted at each
 * zoom, the right-click menu and Esc, and decoding off the user-interface thread. Many tests set
 * the window's fields directly (m_pictures, m_nCurrent, m_dZoom), then call LoadCurrent, Open or
 * UpdatePanLimits. They wait with Decoded or AllDecodesEnded before checking, because a decode's
 * result arrives later. FullscreenGate installs a decode hook that parks chosen decodes, so a test
 * can act while one is still running.
 */
#include "browser/FullscreenWnd.h"

#include <condition_variable>
#include <mutex>

#include <QApplication>
#include <QMenu>
#include <QTest>

#include "common/ImageHelpers.h"
#include "framework/ImageLibraryStop.h"
#include "framework/MenuResource.h"
#include "support/Files.h"
#include "support/HostileFiles.h"
#include "support/Pixels.h"
#include "support/Screenshots.h"
#include "res/ResourceIds.h"
#include "browser/support/BrowserFixtures.h"

#include <gtest/gtest.h>

using namespace browser_fixtures;

namespace {

// Holds the window's decodes of files whose path contains a marker until
// Open(), noting whether each saw its stop flag raised when it went on.
class FullscreenGate
{
public:
    // The state lives behind a shared_ptr that the hook lambda copies, so a decoding thread still
    // inside the hook keeps the mutex and counters alive even after the gate is destroyed.
    explicit FullscreenGate(QString marker) : m_state(std::make_shared<State>())
    {
        m_state->marker = std::move(marker);
        // The hook receives each decode's path and blocks the thread that calls it until Open();
        // only parked decodes change the counters.
        FullscreenWnd::Decoder::SetHookForTesting([state = m_state](const QString& path) {
            std::unique_lock<std::mutex> lock(state->mutex);
            // Paths without the marker pass straight through, so other pictures in the same test
            // decode normally.
            if (!path.contains(state->marker))
                return;
            // held counts decodes currently parked; tests poll Held() to know a decode has really
            // started before they step, press Esc or switch.
            ++state->held;
            // The predicate form copes with spurious wake-ups, and with Open() having run before
            // this wait, in which case it returns at once.
            state->cv.wait(lock, [&] { return state->open; });
            --state->held;
            // Sampled on the decoding thread after release: a decode replaced by a step or Esc
            // while it was parked is expected to see its stop flag raised, and stopped counts
            // those that did.
            if (ImageLibraryStop::Requested())
                ++state->stopped;
        });
    }
    // The hook is removed first so that no later decode is parked, then Open releases any decode
    // still waiting; without it that thread would never resume.
    ~FullscreenGate()
    {
        FullscreenWnd::Decoder::SetHookForTesting({});
        Open();
    }
    // notify_all wakes every parked decode; later ones pass the wait at once because open stays
    // true.
    void Open()
    {
        std::lock_guard<std::mutex> lock(m_state->mutex);
        m_state->open = true;
        m_state->cv.notify_all();
    }
    // Read under the mutex because the decoding threads change the counters.
    int Held()
    {
        std::lock_guard<std::mutex> lock(m_state->mutex);
        return m_state->held;
    }
    int Stopped()
    {
        std::lock_guard<std::mutex> lock(m_state->mutex);
        return m_state->stopped;
    }

private:
    // Shared by the gate and the hook; marker is written once, before the hook is installed.
    struct State
    {
        QString marker;
        std::mutex mutex;
        std::condition_variable cv;
        int held = 0;
        int stopped = 0;
        bool open = false;
    };
    std::shared_ptr<State> m_state;
};

// Scans the rectangle inclusively, top to bottom and left to right, and returns at the first pixel
// whose lightness exceeds 200 of 255; used to find the white file name drawn over black.
bool HasWhiteNear(const QImage& shot, const QRect& area)
{
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x)
            if (shot.pixelColor(x, y).lightness() > 200)
                return true;
    return false;
}

class FullscreenWndTest : public ::testing::Test
{
protected:
    // The fixed 1024 by 768 size gives the centre (512, 384) and the pan and placement numbers the
    // tests below compute.
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        m_wnd.resize(1024, 768);
    }
    // Writes a PNG of one solid colour into the test's temporary folder and returns its path.
    QString Picture(const char* name, int w, int h, const char* colour = "red")
    {
        return WritePicture(m_dir.path(), name, w, h, colour, "PNG");
    }
    // Makes path the only picture and loads it, failing the test if its decode never arrives.
    void Show(const QString& path)
    {
        m_wnd.m_pictures = {path};
        m_wnd.m_nCurrent = 0;
        m_wnd.LoadCurrent();
        ASSERT_TRUE(Decoded());
    }
    // Waits until the shown picture's decode has arrived.
    bool Decoded()
    {
        return WaitFor([&] { return !m_wnd.IsDecoding(); });
    }
    // Waits until no decode runs, stale ones included, and their posted
    // results are delivered: nothing more arrives after this.
    bool AllDecodesEnded()
    {
        // DecodersIdle only says no decode thread is running; a result one posted may still sit in
        // the event queue.
        if (!WaitFor([&] { return m_wnd.DecodersIdle(); }))
            return false;
        // Delivering posted events here makes any late result from a replaced decode reach the
        // window now, so a later check cannot miss it.
        QCoreApplication::sendPostedEvents();
        return true;
    }
    bool Enabled(UINT id) { return m_wnd.IsCommandEnabled(id); }

    // Declared before m_wnd, so the window is destroyed first, before the temporary folder and its
    // pictures are removed.
    QTemporaryDir m_dir;
    FullscreenWnd m_wnd;
};

TEST_F(FullscreenWndTest, StartsWithoutAPicture)
{
    // A window of its own, so none of the fixture's setup shows in its starting values.
    FullscreenWnd fresh;
    EXPECT_TRUE(fresh.m_pictures.isEmpty());
    EXPECT_EQ(0, fresh.m_nCurrent);
    EXPECT_EQ(0u, fresh.m_image.columns());
    EXPECT_EQ(1.0, fresh.m_dZoom);
    EXPECT_EQ(0, fresh.m_nMaxPanX + fresh.m_nMaxPanY + fresh.m_nPanX + fresh.m_nPanY);
    EXPECT_FALSE(fresh.m_bDragging);
    EXPECT_EQ(QPoint(0, 0), fresh.m_ptLast);
    EXPECT_TRUE(fresh.windowFlags() & Qt::FramelessWindowHint);
}

TEST_F(FullscreenWndTest, PanLimitsAndDraggingStopAtThem)
{
    // 800 by 600 at zoom 2.0 is 1600 by 1200; each limit is half the overhang against the 1024 by
    // 768 window: (1600 - 1024) / 2 = 288 and (1200 - 768) / 2 = 216.
    Show(Picture("p.png", 800, 600));
    m_wnd.m_dZoom = 2.0;
    m_wnd.UpdatePanLimits();
    EXPECT_EQ(288, m_wnd.m_nMaxPanX);
    EXPECT_EQ(216, m_wnd.m_nMaxPanY);
    // The size-all cursor appears once there is room to pan.
    EXPECT_EQ(Qt::SizeAllCursor, m_wnd.cursor().shape());

    m_wnd.show();
    ASSERT_TRUE(support::WaitForExposed(&m_wnd));
    QTest::mousePress(&m_wnd, Qt::LeftButton, {}, QPoint(10, 10));
    // A 1000-pixel drag to the right asks for a pan of 1000 and is clamped to the limit 288; the
    // vertical pan stays 0 because the mouse stayed on y = 10.
    QTest::mouseMove(&m_wnd, QPoint(1010, 10));
    EXPECT_EQ(288, m_wnd.m_nPanX);
    EXPECT_EQ(0, m_wnd.m_nPanY);
    QTest::mouseMove(&m_wnd, QPoint(10, 10)); // back by 1000: to the other limit
    // The pan moves by the step from the previous mouse position, not from the press: 288 - 1000 =
    // -712, clamped to -288; measured from the press point it would be back at 0.
    EXPECT_EQ(-288, m_wnd.m_nPanX);
    QTest::mouseRelease(&m_wnd, Qt::LeftButton, {}, QPoint(10, 10));
    EXPECT_FALSE(m_wnd.m_bDragging);
    QTest::mouseMove(&m_wnd, QPoint(500, 500)); // not dragging: nothing moves
    EXPECT_EQ(-288, m_wnd.m_nPanX);

    // Back at 1.0 the picture fits: limits 0 and the pan clamped to them.
    m_wnd.OnOriginalSize();
    EXPECT_EQ(0, m_wnd.m_nMaxPanX);
    EXPECT_EQ(0, m_wnd.m_nPanX);
    EXPECT_NE(Qt::SizeAllCursor, m_wnd.cursor().shape());
}

TEST_F(FullscreenWndTest, SmallPictureDoesNotMove)
{
    // 100 by 80 fits at zoom 1.0, so both limits are 0 and a drag changes nothing.
    Show(Picture("s.png", 100, 80));
    m_wnd.show();
    ASSERT_TRUE(support::WaitForExposed(&m_wnd));
    QTest::mousePress(&m_wnd, Qt::LeftButton, {}, QPoint(10, 10));
    QTest::mouseMove(&m_wnd, QPoint(300, 300));
    QTest::mouseRelease(&m_wnd, Qt::LeftButton, {}, QPoint(300, 300));
    EXPECT_EQ(0, m_wnd.m_nPanX);
    EXPECT_EQ(0, m_wnd.m_nPanY);
    // Centred: (1024 - 100) / 2 = 462 and (768 - 80) / 2 = 344.
    EXPECT_EQ(QRect(462, 344, 100, 80), m_wnd.SetupMapping());
}

TEST_F(FullscreenWndTest, ZoomStepsAndTheirMenuStates)
{
    // Starting from 1.0, nine steps stay short of the 2.0 cap, so Zoom In is still offered.
    for (int i = 0; i < 9; ++i)
        m_wnd.OnZoomIn();
    EXPECT_LT(m_wnd.m_dZoom, 2.0);
    EXPECT_TRUE(Enabled(ID_FULLSCREEN_ZOOM_IN));
    m_wnd.OnZoomIn(); // a hair above 2.0: capped
    // An exact comparison: the tenth sum is clamped to 2.0 rather than kept.
    EXPECT_EQ(2.0, m_wnd.m_dZoom);
    EXPECT_FALSE(Enabled(ID_FULLSCREEN_ZOOM_IN));
    EXPECT_TRUE(Enabled(ID_FULLSCREEN_ZOOM_OUT));

    m_wnd.OnOriginalSize();
    EXPECT_EQ(1.0, m_wnd.m_dZoom);
    // Nine steps down from 1.0 stay above the 0.1 floor.
    for (int i = 0; i < 9; ++i)
        m_wnd.OnZoomOut();
    EXPECT_GT(m_wnd.m_dZoom, 0.1); // plain additions leave a hair above 0.1
    EXPECT_TRUE(Enabled(ID_FULLSCREEN_ZOOM_OUT));
    m_wnd.OnZoomOut();
    EXPECT_EQ(0.1, m_wnd.m_dZoom);
    EXPECT_FALSE(Enabled(ID_FULLSCREEN_ZOOM_OUT));
    EXPECT_TRUE(Enabled(ID_FULLSCREEN_ZOOM_IN));
    // Next Photo and Exit stay enabled with the zoom at a limit, and here even with an empty
    // picture list.
    EXPECT_TRUE(Enabled(ID_FULLSCREEN_NEXT_PHOTO));
    EXPECT_TRUE(Enabled(ID_FULLSCREEN_EXIT));
}

// One stepping case: how many pictures, the index shown before, the direction, and the index
// expected after.
struct StepCase
{
    const char* name;
    int pictures;
    int from;
    bool next;
    int to;
};

// Lets gtest print a case by its name.
void PrintTo(const StepCase& c, std::ostream* os)
{
    *os << c.name;
}

class FullscreenStepTest : public FullscreenWndTest, public ::testing::WithParamInterface<StepCase>
{
};

TEST_P(FullscreenStepTest, StepsWrapAround)
{
    const StepCase& c = GetParam();
    for (int i = 0; i < c.pictures; ++i)
        m_wnd.m_pictures.append(Picture(qPrintable(QString("p%1.png").arg(i)), 10 + i, 10));
    m_wnd.m_nCurrent = c.from;
    c.next ? m_wnd.OnNextPhoto() : m_wnd.OnPreviousPhoto();
    ASSERT_TRUE(Decoded());
    EXPECT_EQ(c.to, m_wnd.m_nCurrent);
    // With no pictures there is nothing decoded to check; the index stays 0.
    if (c.pictures > 0) {
        EXPECT_EQ(unsigned(10 + c.to), m_wnd.m_image.columns());
    }
}

// Covers wrapping both ways, a plain step, a one-picture list that steps to itself, and an empty
// list.
INSTANTIATE_TEST_SUITE_P(Lists, FullscreenStepTest,
                         ::testing::Values(StepCase{"nextFromLast", 3, 2, true, 0},
                                           StepCase{"previousFromFirst", 3, 0, false, 2},
                                           StepCase{"nextInside", 3, 0, true, 1},
                                           StepCase{"nextOfOne", 1, 0, true, 0},
                                           StepCase{"emptyList", 0, 0, true, 0}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(FullscreenWndTest, InsertBeforeTheShownPictureKeepsItShown)
{
    m_wnd.m_pictures = {"/a.png", "/c.png"};
    m_wnd.m_nCurrent = 1;
    // Inserting at index 0, before the shown picture at 1, moves the current index to 2, so
    // "/c.png" stays shown.
    m_wnd.InsertPicture(0, "/0.png");
    EXPECT_EQ(2, m_wnd.m_nCurrent);
    // Index 3 is after the shown picture, so the index stays 2.
    m_wnd.InsertPicture(3, "/d.png");
    EXPECT_EQ(2, m_wnd.m_nCurrent);
    EXPECT_EQ((QStringList{"/0.png", "/a.png", "/c.png", "/d.png"}), m_wnd.m_pictures);
}

// One unreadable picture: either bytes written to a file named path in the temporary folder, or a
// path used as it stands.
struct UnreadableCase
{
    const char* name;
    QByteArray bytes; // empty: the path is used as it stands
    const char* path;
};

void PrintTo(const UnreadableCase& c, std::ostream* os)
{
    *os << c.name;
}

class FullscreenUnreadableTest : public FullscreenWndTest,
                                 public ::testing::WithParamInterface<UnreadableCase>
{
};

TEST_P(FullscreenUnreadableTest, ShowsBlackWithTheNameAndNoLimits)
{
    const UnreadableCase& c = GetParam();
    // A 1200 by 900 picture at zoom 1.0 leaves room to pan, (1200 - 1024) / 2 = 88, so the test
    // can see the unreadable one reset the limits.
    Show(Picture("big.png", 1200, 900));
    m_wnd.m_dZoom = 1.0;
    m_wnd.UpdatePanLimits();
    ASSERT_GT(m_wnd.m_nMaxPanX, 0);
    const QString path =
        c.bytes.isEmpty() ? QString::fromLatin1(c.path) : WriteBytes(m_dir.path(), c.path, c.bytes);
    m_wnd.m_pictures.append(path);
    // The unreadable path is index 1, so stepping to it replaces the big picture.
    m_wnd.OnNextPhoto();
    ASSERT_TRUE(Decoded());
    EXPECT_EQ(0u, m_wnd.m_image.columns());
    EXPECT_EQ(0, m_wnd.m_nMaxPanX);
    EXPECT_EQ(0, m_wnd.m_nMaxPanY);

    const QImage shot = m_wnd.grab().toImage();
    EXPECT_EQ(QColor(Qt::black), shot.pixelColor(512, 384));
    // The name is drawn in white at the bottom centre.
    bool white = false;
    // The same bottom-centre area HasWhiteNear scans: rows 700 to 767, columns 400 to 623.
    for (int y = 700; y < 768 && !white; ++y)
        for (int x = 400; x < 624 && !white; ++x)
            white = shot.pixelColor(x, y).lightness() > 200;
    EXPECT_TRUE(white);
}

// Text under a .jpg name, a name the image library would read as a solid-colour pseudo-image, a
// missing file, and a folder; none may be shown.
INSTANTIATE_TEST_SUITE_P(Files, FullscreenUnreadableTest,
                         ::testing::Values(UnreadableCase{"garbage", "not a picture", "bad.jpg"},
                                           UnreadableCase{"instruction", {}, "xc:red"},
                                           UnreadableCase{"missing", {}, "/nonexistent/x.jpg"},
                                           UnreadableCase{"folder", {}, "/tmp"}),
                         [](const auto& info) { return std::string(info.param.name); });

// Each hostile file in the full-screen window: shown when it decodes (with
// only a warning too), otherwise black with the name and no panning. No hang
// on the FIFO, the bombs refused at their headers.
TEST_F(FullscreenWndTest, HostileFilesShowBlackWithTheName)
{
    // Each file gets a fresh start: Show replaces the list with the big picture alone, so the
    // hostile file is always index 1 and the pan limits start above 0.
    for (const support::HostileFile& f : support::MakeHostileFiles(m_dir.filePath("hostile"))) {
        SCOPED_TRACE(f.name);
        Show(Picture("big.png", 1200, 900));
        ASSERT_GT(m_wnd.m_nMaxPanX, 0);
        m_wnd.m_pictures.append(f.path);
        m_wnd.OnNextPhoto();
        ASSERT_TRUE(Decoded());
        ASSERT_EQ(m_wnd.m_nCurrent, 1);
        // A hostile file that decodes is expected at 64 columns; one that does not leaves no
        // image.
        EXPECT_EQ(m_wnd.m_image.columns(), f.decodes ? 64u : 0u);
        // The limits are 0 either way: a 64-column picture fits the window as well.
        EXPECT_EQ(m_wnd.m_nMaxPanX, 0);
        EXPECT_EQ(m_wnd.m_nMaxPanY, 0);
        const QImage shot = m_wnd.grab().toImage();
        if (f.kind == support::Hostile::Fifo)
            support::SaveScreenshot(shot, "fullscreen-hostile-fifo");
        // The middle is the picture or black; the name is white at the bottom centre.
        EXPECT_EQ(shot.pixelColor(512, 384) == QColor(Qt::black), !f.decodes);
        bool white = false;
        for (int y = 700; y < 768 && !white; ++y)
            for (int x = 400; x < 624 && !white; ++x)
                white = shot.pixelColor(x, y).lightness() > 200;
        EXPECT_TRUE(white);
    }
}

TEST_F(FullscreenWndTest, PictureWithAWarningIsShown)
{
    // A 300 by 200 blue JPEG, encoded into memory.
    Magick::Image photo{Magick::Geometry(300, 200), Magick::Color("blue")};
    photo.magick("JPEG");
    Magick::Blob blob;
    photo.write(&blob);
    QByteArray bytes(static_cast<const char*>(blob.data()), qsizetype(blob.length()));
    // A JPEG's end marker is its last 2 bytes.
    bytes.chop(2); // no end marker: decodes with a warning
    Show(WriteBytes(m_dir.path(), "cut.jpg", bytes));
    // Shown despite the warning, at its full width.
    EXPECT_EQ(300u, m_wnd.m_image.columns());
}

TEST_F(FullscreenWndTest, PaintCentresScalesAndPansThePictureOnBlack)
{
    Show(Picture("p.png", 400, 300, "red"));
    // 400 by 300 centred: (1024 - 400) / 2 = 312 and (768 - 300) / 2 = 234; x = 320 falls inside
    // it, x = 300 left of it.
    EXPECT_EQ(QRect(312, 234, 400, 300), m_wnd.SetupMapping());
    QImage shot = m_wnd.grab().toImage();
    EXPECT_EQ(QColor(Qt::red), shot.pixelColor(320, 240));
    EXPECT_EQ(QColor(Qt::black), shot.pixelColor(300, 240));

    m_wnd.m_dZoom = 2.0;
    m_wnd.UpdatePanLimits();
    // Zoom 2.0 gives 800 by 600 at (1024 - 800) / 2 = 112 and (768 - 600) / 2 = 84; the mapping
    // follows m_dZoom once the limits are redone.
    EXPECT_EQ(QRect(112, 84, 800, 600), m_wnd.SetupMapping());
    shot = m_wnd.grab().toImage();
    EXPECT_EQ(QColor(Qt::red), shot.pixelColor(120, 90));
    EXPECT_EQ(QColor(Qt::black), shot.pixelColor(100, 90));

    m_wnd.m_dZoom = 0.5;
    m_wnd.UpdatePanLimits();
    // Zoom 0.5 gives 200 by 150 at (1024 - 200) / 2 = 412 and (768 - 150) / 2 = 309.
    EXPECT_EQ(QRect(412, 309, 200, 150), m_wnd.SetupMapping());
    shot = m_wnd.grab().toImage();
    EXPECT_EQ(QColor(Qt::red), shot.pixelColor(420, 320));
    EXPECT_EQ(QColor(Qt::black), shot.pixelColor(405, 320));
}

// At zoom 1 a picture smaller than the window shows its own 8-bit values,
// pixel for pixel, as the library gives them.
TEST_F(FullscreenWndTest, PictureShowsItsOwnPixels)
{
    const Magick::Image photo = support::PhotoLike(400, 300);
    Show(WriteBytes(m_dir.path(), "photo.png", support::Encode(photo, "PNG")));
    // The expected pixels come from the same conversion of the decoded image, so this checks
    // drawing at 1:1, not decoding.
    const QImage expected = ImageToHBitmap(m_wnd.m_image, false);
    ASSERT_EQ(expected.size(), QSize(400, 300));
    const QImage shot = m_wnd.grab().toImage();
    const QPoint origin = m_wnd.SetupMapping().topLeft();
    // Every 7th row and 5th column is sampled; ASSERT stops at the first mismatch and reports its
    // coordinates.
    for (int y = 0; y < 300; y += 7)
        for (int x = 0; x < 400; x += 5)
            ASSERT_EQ(
                qRgb(qRed(expected.pixel(x, y)), qGreen(expected.pixel(x, y)), qBlue(expected.pixel(x, y))),
                shot.pixel(origin + QPoint(x, y)) | 0xFF000000u)
                << x << "," << y;
}

TEST_F(FullscreenWndTest, TransparentPicturesAreFlattenedOnBlack)
{
    // Red with an opacity channel, then fully transparent white: red, then black.
    Magick::Image red{Magick::Geometry(100, 100), Magick::Color("red")};
    // matte(true) gives the image an opacity channel.
    red.matte(true);
    Show(WriteBytes(m_dir.path(), "red.png", support::Encode(red, "PNG")));
    EXPECT_EQ(QColor(Qt::red), m_wnd.grab().toImage().pixelColor(512, 384));
    Magick::Image clear{Magick::Geometry(100, 100), Magick::Color(MaxRGB, MaxRGB, MaxRGB, MaxRGB)};
    clear.matte(true);
    Show(WriteBytes(m_dir.path(), "clear.png", support::Encode(clear, "PNG")));
    // Still decoded at 100 columns, so the black below comes from flattening, not from a failed
    // read.
    ASSERT_EQ(100u, m_wnd.m_image.columns());
    EXPECT_EQ(QColor(Qt::black), m_wnd.grab().toImage().pixelColor(512, 384));
    // Opaque white shows white.
    Show(Picture("white.png", 100, 100, "white"));
    EXPECT_EQ(QColor(Qt::white), m_wnd.grab().toImage().pixelColor(512, 384));
}

TEST_F(FullscreenWndTest, RightClickOffersTheFullscreenMenu)
{
    m_wnd.show();
    ASSERT_TRUE(support::WaitForExposed(&m_wnd));
    // At the 2.0 cap, so the menu must show Zoom In disabled and Zoom Out enabled.
    m_wnd.m_dZoom = 2.0;
    QTest::mouseClick(&m_wnd, Qt::RightButton, {}, QPoint(40, 50));
    // GetMenu returns the menu the right-click opened.
    QMenu* menu = m_wnd.GetMenu();
    ASSERT_TRUE(menu);
    QStringList texts;
    for (QAction* action : menu->actions())
        texts.append(action->isSeparator() ? QString("-") : action->text());
    EXPECT_EQ((QStringList{"Next Photo", "Previous Photo", "-", "Zoom In", "Zoom Out", "Original Size", "-",
                           "Exit"}),
              texts);
    EXPECT_FALSE(FindCommandAction(menu, ID_FULLSCREEN_ZOOM_IN)->isEnabled());
    EXPECT_TRUE(FindCommandAction(menu, ID_FULLSCREEN_ZOOM_OUT)->isEnabled());
    FindCommandAction(menu, ID_FULLSCREEN_ORIGINAL_SIZE)->trigger();
    EXPECT_EQ(1.0, m_wnd.m_dZoom);
    menu->close();
    FindCommandAction(menu, ID_FULLSCREEN_EXIT)->trigger();
    EXPECT_FALSE(m_wnd.isVisible());
}

TEST_F(FullscreenWndTest, EscReleasedHidesUnlessItsPressWentElsewhere)
{
    m_wnd.show();
    ASSERT_TRUE(support::WaitForExposed(&m_wnd));
    // A release with no press seen first is ignored.
    QTest::keyRelease(&m_wnd, Qt::Key_Escape); // the press closed a menu
    EXPECT_TRUE(m_wnd.isVisible());
    QTest::keyPress(&m_wnd, Qt::Key_Escape);
    EXPECT_TRUE(m_wnd.isVisible());
    // Only a press followed by its release hides the window.
    QTest::keyRelease(&m_wnd, Qt::Key_Escape);
    EXPECT_FALSE(m_wnd.isVisible());
}

TEST_F(FullscreenWndTest, OpenShowsThatPictureAtOriginalSizeOverTheScreen)
{
    m_wnd.m_pictures = {Picture("a.png", 20, 20), Picture("b.png", 30, 30)};
    // Zoom and pan are set away from their defaults so that Open can be seen to reset them.
    m_wnd.m_dZoom = 0.5;
    m_wnd.m_nPanX = 7;
    m_wnd.Open(1);
    EXPECT_TRUE(m_wnd.isVisible());
    ASSERT_TRUE(Decoded());
    EXPECT_EQ(1, m_wnd.m_nCurrent);
    EXPECT_EQ(30u, m_wnd.m_image.columns());
    EXPECT_EQ(1.0, m_wnd.m_dZoom);
    EXPECT_EQ(0, m_wnd.m_nPanX);
    // Open covers the whole primary screen.
    EXPECT_EQ(QGuiApplication::primaryScreen()->geometry(), m_wnd.geometry());
    // Hides the window again before the test ends.
    m_wnd.OnExit();
}

// --- Decoding off the user-interface thread ---------------------------------------

TEST_F(FullscreenWndTest, OpensAtOnceBlackWithTheNameThenShowsThePicture)
{
    // Only decodes of paths containing "slow" are parked.
    FullscreenGate gate("slow");
    m_wnd.m_pictures = {Picture("slow.png", 400, 300, "red")};
    m_wnd.Open(0);
    ASSERT_TRUE(WaitFor([&] { return gate.Held() == 1; }));
    EXPECT_TRUE(m_wnd.isVisible());
    // The decode is parked, yet the window is already shown.
    EXPECT_TRUE(m_wnd.IsDecoding());
    // Open gave the window the screen's size; back to 1024 by 768 so that (512, 384) is the centre
    // and the name area matches.
    m_wnd.resize(1024, 768);
    QImage shot = m_wnd.grab().toImage();
    EXPECT_EQ(QColor(Qt::black), shot.pixelColor(512, 384));
    EXPECT_TRUE(HasWhiteNear(shot, QRect(400, 700, 224, 68)));

    gate.Open();
    ASSERT_TRUE(Decoded());
    shot = m_wnd.grab().toImage();
    EXPECT_EQ(QColor(Qt::red), shot.pixelColor(512, 384));
    // Nothing replaced this decode, so it went on without its stop flag.
    EXPECT_EQ(0, gate.Stopped());
    m_wnd.OnExit();
}

TEST_F(FullscreenWndTest, AStepDuringADecodeShowsOnlyTheNewPicture)
{
    FullscreenGate gate("first");
    m_wnd.m_pictures = {Picture("first.png", 400, 300, "red"), Picture("second.png", 200, 100, "blue")};
    m_wnd.m_nCurrent = 0;
    m_wnd.LoadCurrent();
    // The first picture's decode is parked before the step.
    ASSERT_TRUE(WaitFor([&] { return gate.Held() == 1; }));
    // second.png does not contain "first", so its decode runs unparked and its result is shown.
    m_wnd.OnNextPhoto();
    ASSERT_TRUE(Decoded());
    EXPECT_EQ(200u, m_wnd.m_image.columns());

    // The first decode goes on with its stop flag raised; nothing of it shows.
    gate.Open();
    // Waits for the released first decode and delivers what it posted, so the checks below would
    // see it if it were applied.
    ASSERT_TRUE(AllDecodesEnded());
    EXPECT_EQ(1, gate.Stopped());
    EXPECT_EQ(1, m_wnd.m_nCurrent);
    EXPECT_EQ(200u, m_wnd.m_image.columns());
    EXPECT_EQ(QColor(Qt::blue), m_wnd.grab().toImage().pixelColor(512, 384));
}

TEST_F(FullscreenWndTest, EscStopsTheDecodeAndLetsThePictureGo)
{
    // Neither is parked yet: the gate is built only after the first picture is shown.
    m_wnd.m_pictures = {Picture("shown.png", 400, 300, "red"), Picture("held.png", 200, 100, "blue")};
    m_wnd.Open(0);
    ASSERT_TRUE(Decoded());
    ASSERT_EQ(400u, m_wnd.m_image.columns());
    m_wnd.resize(1024, 768);

    // Esc while the next picture decodes.
    FullscreenGate gate("held");
    m_wnd.OnNextPhoto();
    ASSERT_TRUE(WaitFor([&] { return gate.Held() == 1; }));
    QTest::keyPress(&m_wnd, Qt::Key_Escape);
    QTest::keyRelease(&m_wnd, Qt::Key_Escape);
    // Esc hides the window and stops waiting for the decode at once, while the parked decode has
    // not yet resumed.
    EXPECT_FALSE(m_wnd.isVisible());
    EXPECT_FALSE(m_wnd.IsDecoding());
    gate.Open();
    ASSERT_TRUE(AllDecodesEnded());
    // The parked decode resumed with its stop flag raised.
    EXPECT_EQ(1, gate.Stopped());
    // Hiding lets go of the image: nothing is kept and the window paints black.
    EXPECT_EQ(0u, m_wnd.m_image.columns());
    EXPECT_EQ(QColor(Qt::black), m_wnd.grab().toImage().pixelColor(512, 384));

    // Esc on a shown picture lets it go too.
    m_wnd.Open(0);
    ASSERT_TRUE(Decoded());
    ASSERT_EQ(400u, m_wnd.m_image.columns());
    // OnExit also lets go of a picture that was fully shown.
    m_wnd.OnExit();
    EXPECT_EQ(0u, m_wnd.m_image.columns());
}

// One large picture: its case name, the format WritePicture encodes it in, and its full size.
struct ScreenCopyCase
{
    const char* name;
    const char* format;
    int width, height;
};

void PrintTo(const ScreenCopyCase& c, std::ostream* os)
{
    *os << c.name;
}

class FullscreenScreenCopyTest : public FullscreenWndTest,
                                 public ::testing::WithParamInterface<ScreenCopyCase>
{
};

// A picture larger than the window is kept at about the window's size; zoom
// and pan still work on its full size.
TEST_P(FullscreenScreenCopyTest, KeepsAWindowSizedCopyAndPansOverTheFullSize)
{
    const ScreenCopyCase& c = GetParam();
    Show(WritePicture(m_dir.path(), "big.img", c.width, c.height, "green", c.format));
    // The size of the copy kept, not of the file.
    const unsigned w = m_wnd.m_image.columns();
    const unsigned h = m_wnd.m_image.rows();
    // The copy covers the window at least: neither side below 1024 by 768.
    EXPECT_TRUE(w >= 1024 && h >= 768) << w << "x" << h;
    // And it is at most 5/4 of the window along at least one side: a width up to 1280 or a height
    // up to 960.
    EXPECT_TRUE(4 * w <= 5 * 1024 || 4 * h <= 5 * 768) << w << "x" << h;
    // The limits come from the full size: for 3000 by 2000, (3000 - 1024) / 2 = 988 and (2000 -
    // 768) / 2 = 616.
    EXPECT_EQ((c.width - 1024) / 2, m_wnd.m_nMaxPanX);
    EXPECT_EQ((c.height - 768) / 2, m_wnd.m_nMaxPanY);
    // The mapping is the full size centred: for 3000 by 2000, the rectangle starts at (-988,
    // -616).
    EXPECT_EQ(QRect(512 - c.width / 2, 384 - c.height / 2, c.width, c.height), m_wnd.SetupMapping());
    const QImage shot = m_wnd.grab().toImage();
    // The centre and a corner: the picture overflows the window, so both fall inside it.
    for (const QPoint& at : {QPoint(512, 384), QPoint(2, 2)}) {
        const QColor colour = shot.pixelColor(at); // JPEG: a step off
        // "green" is (0, 128, 0); the summed channel distance may reach 6 to allow for JPEG loss.
        EXPECT_LE(std::abs(colour.red()) + std::abs(colour.green() - 128) + std::abs(colour.blue()), 6)
            << colour.name().toStdString();
    }
}

// A wide PNG, a wide JPEG, and a tall JPEG whose width 1100 only just exceeds the window: its X
// limit is (1100 - 1024) / 2 = 38.
INSTANTIATE_TEST_SUITE_P(Formats, FullscreenScreenCopyTest,
                         ::testing::Values(ScreenCopyCase{"png", "PNG", 3000, 2000},
                                           ScreenCopyCase{"jpeg", "JPEG", 4000, 3000},
                                           ScreenCopyCase{"tallJpeg", "JPEG", 1100, 6000}),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
