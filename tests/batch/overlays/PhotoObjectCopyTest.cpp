#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>
#include <vector>

#include <QColor>
#include <QFile>
#include <QImage>
#include <QPainter>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include "batch/overlays/PhotoCopyLoader.h"
#include "batch/overlays/PhotoObject.h"
#include "batch/support/BatchUiFixtures.h"
#include "common/DecodeBudget.h"
#include "framework/ImageLibraryStop.h"
#include "support/Files.h"
#include "support/HostileFiles.h"
#include "support/Pixels.h"
#include "support/ScopedHook.h"
#include "support/Wait.h"

namespace {

std::string WriteSolid(const QTemporaryDir& dir, const QString& name, int w, int h, const char* colour)
{
    const QString path = dir.filePath(name);
    Magick::Image image = support::SolidPicture(w, h, colour);
    image.depth(8);
    image.write(path.toStdString());
    return path.toStdString();
}

// Paints the overlay into a device of `device` size; the pixel at `at`.
QRgb Paint(const PhotoObject& photo, const QSize& device, QPoint at = QPoint(0, 0))
{
    QImage screen(device, QImage::Format_ARGB32_Premultiplied);
    screen.fill(Qt::white);
    QPainter painter(&screen);
    photo.Draw(&painter);
    painter.end();
    return screen.pixel(at);
}

// Pictures whose header reads but whose data does not decode.
struct Undecodable
{
    const char* what;
    QByteArray bytes;
};

std::vector<Undecodable> UndecodablePictures()
{
    Magick::Image red = support::SolidPicture(300, 200, "red");
    const QByteArray png = support::Encode(red, "PNG");
    // A JPEG cut before its scan, with more than a header read's worth of
    // comments in front of the scan, so that only decoding tells.
    const QByteArray jpeg = support::SmallJpeg();
    const qsizetype scan = jpeg.indexOf(QByteArray("\xFF\xDA", 2));
    QByteArray comments;
    const QByteArray comment(65000, 'c');
    for (int i = 0; i < 18; ++i)
        comments += QByteArray("\xFF\xFE", 2) + char((comment.size() + 2) >> 8) +
                    char((comment.size() + 2) & 0xFF) + comment;
    return {
        {"PNG cut in its data", png.left(png.indexOf("IDAT") + 12)},
        {"JPEG cut before its scan", jpeg.left(scan) + comments},
    };
}

} // namespace

// While another thread holds the whole decode budget (a conversion), choosing
// a picture and painting it return at once; the copy comes when room is free.
TEST(PhotoObjectCopy, TheUserInterfaceNeverWaitsForTheBudget)
{
    QTemporaryDir dir;
    const std::string red = WriteSolid(dir, "red.png", 600, 400, "red");
    DecodeBudget budget(std::int64_t(64) << 20);
    DecodeBudget::SetProcessBudgetForTesting(&budget);

    std::mutex mutex;
    std::condition_variable changed;
    bool holding = false;
    bool release = false;
    std::thread holder([&] {
        const DecodeBudget::Lease lease = budget.Acquire(budget.Total());
        std::unique_lock<std::mutex> lock(mutex);
        holding = true;
        changed.notify_all();
        // A guard against a hang of a faulty build, not a clock the test uses.
        changed.wait_for(lock, std::chrono::seconds(20), [&] { return release; });
        holding = false;
    });
    {
        std::unique_lock<std::mutex> lock(mutex);
        changed.wait(lock, [&] { return holding; });
    }

    PhotoObject photo;
    const bool loaded = photo.LoadImage(red);
    photo.m_rect = CRect(0, 0, 100, 80);
    EXPECT_EQ(Paint(photo, QSize(200, 200), QPoint(50, 40)), qRgb(255, 255, 255)); // not here yet
    {
        const std::lock_guard<std::mutex> lock(mutex);
        EXPECT_TRUE(holding) << "the user-interface thread waited for the budget";
    }
    EXPECT_TRUE(loaded);
    EXPECT_EQ(photo.m_rect.Width(), 100);
    EXPECT_TRUE(photo.IsDecodingCopy());
    EXPECT_TRUE(support::WaitFor([&] { return budget.Waiting() == 1; })); // the copy's decode waits

    {
        const std::lock_guard<std::mutex> lock(mutex);
        release = true;
    }
    changed.notify_all();
    holder.join();
    EXPECT_TRUE(support::WaitFor([&] { return !photo.IsDecodingCopy(); }));
    EXPECT_EQ(Paint(photo, QSize(200, 200), QPoint(50, 40)), qRgb(255, 0, 0));
    EXPECT_TRUE(support::WaitFor([&] { return photo.CopyDecodersIdle(); }));
    DecodeBudget::SetProcessBudgetForTesting(nullptr);
}

// The copy is decoded off the user-interface thread, no larger than the
// overlay is shown at: its rectangle, and never more than the device.
TEST(PhotoObjectCopy, CopyIsReducedToWhatIsShown)
{
    QTemporaryDir dir;
    const std::string big = WriteSolid(dir, "big.png", 2400, 1600, "blue");
    const std::thread::id ui = std::this_thread::get_id();
    // A choice's own decode and a paint's may overlap: the record is locked.
    std::mutex decodedMutex;
    std::thread::id decodedOn = ui;
    support::ScopedHook hook(&PhotoCopyLoader::Decoder::SetHookForTesting, [&](const QString&) {
        const std::lock_guard<std::mutex> lock(decodedMutex);
        decodedOn = std::this_thread::get_id();
    });
    struct Case
    {
        const char* what;
        CRect rect;
        QSize device;
        QSize atLeast;
        QSize below;
    } cases[] = {
        {"small rectangle", CRect(0, 0, 200, 100), QSize(800, 600), QSize(200, 100), QSize(600, 400)},
        {"the picture's own size on a small device", CRect(0, 0, 2400, 1600), QSize(300, 200),
         QSize(300, 200), QSize(800, 534)},
        {"stretched wide", CRect(0, 0, 700, 50), QSize(800, 600), QSize(700, 50), QSize(1201, 801)},
    };
    for (const Case& c : cases) {
        PhotoObject photo;
        ASSERT_TRUE(photo.LoadImage(big)) << c.what;
        photo.m_rect = c.rect;
        Paint(photo, c.device);
        ASSERT_TRUE(support::WaitFor([&] { return !photo.IsDecodingCopy(); })) << c.what;
        const QSize copy(int(photo.m_image.columns()), int(photo.m_image.rows()));
        EXPECT_GE(copy.width(), c.atLeast.width()) << c.what;
        EXPECT_GE(copy.height(), c.atLeast.height()) << c.what;
        EXPECT_LT(copy.width(), c.below.width()) << c.what;
        EXPECT_LT(copy.height(), c.below.height()) << c.what;
        {
            const std::lock_guard<std::mutex> lock(decodedMutex);
            EXPECT_NE(decodedOn, ui) << c.what;
        }
        EXPECT_EQ(QColor(Paint(photo, c.device, QPoint(10, 10))), QColor(Qt::blue)) << c.what;
        EXPECT_TRUE(support::WaitFor([&] { return photo.CopyDecodersIdle(); }));
    }

    // Grown past its copy, the overlay asks for a larger one.
    PhotoObject photo;
    ASSERT_TRUE(photo.LoadImage(big));
    photo.m_rect = CRect(0, 0, 100, 60);
    Paint(photo, QSize(800, 600));
    ASSERT_TRUE(support::WaitFor([&] { return !photo.IsDecodingCopy(); }));
    const unsigned before = photo.m_image.columns();
    photo.m_rect = CRect(0, 0, 700, 420);
    Paint(photo, QSize(800, 600));
    ASSERT_TRUE(support::WaitFor([&] { return !photo.IsDecodingCopy(); }));
    EXPECT_LT(before, 400u);
    EXPECT_GE(photo.m_image.columns(), 700u);
    EXPECT_TRUE(support::WaitFor([&] { return photo.CopyDecodersIdle(); }));
}

// A picture whose header reads but whose data is damaged: the overlay shows
// nothing, the status bar says it cannot be read, and it is not tried again
// on every paint.
TEST(PhotoObjectCopy, DamagedDataShowsNothingAndSaysCannotRead)
{
    QTemporaryDir dir;
    const std::string good = WriteSolid(dir, "d.png", 300, 200, "red");
    QFile file(QString::fromStdString(good));
    ASSERT_TRUE(file.open(QIODevice::ReadWrite));
    QByteArray bytes = file.readAll();
    const qsizetype data = bytes.indexOf("IDAT");
    ASSERT_GT(data, 0);
    for (qsizetype i = data + 4; i < bytes.size() - 12; ++i)
        bytes[i] = char(0x5A);
    file.seek(0);
    file.write(bytes);
    file.close();

    batchui::FakeFrame frame;
    PhotoObject photo;
    ASSERT_TRUE(photo.LoadImage(good));
    photo.m_rect = CRect(0, 0, 100, 80);
    Paint(photo, QSize(200, 200));
    ASSERT_TRUE(support::WaitFor([&] { return !photo.IsDecodingCopy(); }));
    EXPECT_EQ(frame.status, QStringList{QStringLiteral("Cannot read %1.").arg(QString::fromStdString(good))});
    EXPECT_EQ(Paint(photo, QSize(200, 200), QPoint(50, 40)), qRgb(255, 255, 255));
    EXPECT_FALSE(photo.IsDecodingCopy());

    Magick::Image picture = support::SolidPicture(120, 100, "white");
    photo.Render(picture, 0, 0);
    EXPECT_EQ(support::PixelAt(picture, 50, 40).g, 255);
    EXPECT_TRUE(support::WaitFor([&] { return photo.CopyDecodersIdle(); }));
}

// A chosen picture whose data does not decode is taken back when its copy
// fails: the overlay has the picture, path and rectangle size it had before,
// the one who chose it is told once, and the status bar says why. Choices
// made while one waits go back to before the first of them.
TEST(PhotoObjectCopy, ChoiceThatDoesNotDecodeIsTakenBack)
{
    QTemporaryDir dir;
    const std::string good = WriteSolid(dir, "good.png", 40, 30, "blue");
    for (const Undecodable& bad : UndecodablePictures()) {
        SCOPED_TRACE(bad.what);
        const QString path = dir.filePath("bad");
        ASSERT_TRUE(support::WriteFile(path, bad.bytes));
        batchui::FakeFrame frame;
        PhotoObject photo;
        photo.m_rect = CRect(5, 5, 15, 15);
        ASSERT_TRUE(photo.LoadImage(good));
        ASSERT_TRUE(support::WaitFor([&] { return !photo.IsDecodingCopy(); }));
        ASSERT_EQ(photo.m_image.columns(), 40u);
        photo.m_rect = CRect(5, 5, 65, 55); // resized by the user: 60 x 50

        int refused = 0;
        ASSERT_TRUE(photo.LoadImage(path.toStdString(), [&] { ++refused; }));
        EXPECT_EQ(photo.m_strPath, path.toStdString()); // the header was enough, for now
        // A second choice before the first is known goes back as far.
        ASSERT_TRUE(photo.LoadImage(path.toStdString(), [&] { refused += 100; }));
        ASSERT_TRUE(support::WaitFor([&] { return refused != 0; }));
        EXPECT_EQ(refused, 1);
        EXPECT_EQ(photo.m_strPath, good);
        EXPECT_EQ(photo.m_rect, CRect(5, 5, 65, 55));
        EXPECT_EQ(photo.m_fullSize, QSize(40, 30));
        EXPECT_EQ(frame.status, QStringList{QStringLiteral("Cannot read %1.").arg(path)});
        EXPECT_EQ(QColor(Paint(photo, QSize(100, 100), QPoint(30, 30))), QColor(Qt::blue));
        EXPECT_TRUE(support::WaitFor([&] { return photo.CopyDecodersIdle(); }));
        EXPECT_EQ(refused, 1);
    }
}

// A decode held on its thread ends when the overlay goes.
TEST(PhotoObjectCopy, DestructionStopsTheDecode)
{
    QTemporaryDir dir;
    const std::string path = WriteSolid(dir, "s.png", 300, 200, "red");
    std::mutex mutex;
    std::condition_variable changed;
    bool entered = false;
    bool stopSeen = false;
    support::ScopedHook hook(&PhotoCopyLoader::Decoder::SetHookForTesting, [&](const QString&) {
        std::unique_lock<std::mutex> lock(mutex);
        entered = true;
        changed.notify_all();
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (!ImageLibraryStop::Requested() && std::chrono::steady_clock::now() < deadline)
            changed.wait_for(lock, std::chrono::milliseconds(5));
        stopSeen = ImageLibraryStop::Requested();
    });
    {
        auto photo = std::make_unique<PhotoObject>();
        ASSERT_TRUE(photo->LoadImage(path));
        photo->m_rect = CRect(0, 0, 50, 50);
        Paint(*photo, QSize(100, 100));
        std::unique_lock<std::mutex> lock(mutex);
        changed.wait(lock, [&] { return entered; });
    }
    EXPECT_TRUE(stopSeen);
}
