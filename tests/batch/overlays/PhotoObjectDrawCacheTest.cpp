/*
 * Checks that a PhotoObject keeps a decoded copy of its picture between paints, and that what it
 * paints still follows each change of file, rectangle and opacity. The helper paints twice,
 * waiting after each paint until the object is no longer decoding a copy, and then reads one
 * pixel. The test changes one property at a time and samples points inside and outside the
 * rectangle.
 */
#include <QImage>
#include <QPainter>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include "batch/overlays/PhotoObject.h"
#include "support/Pixels.h"
#include "support/Wait.h"

namespace {

// Drawn once the copy the paint asked for has come.
QRgb DrawnAt(const PhotoObject& photo, QPoint at)
{
    QImage screen(300, 300, QImage::Format_ARGB32_Premultiplied);
    // The first paint may ask for a copy at the new size and return before that copy exists.
    // Waiting for the decode and then painting again means the second pass shows the finished
    // copy.
    for (int pass = 0; pass < 2; ++pass) {
        screen.fill(Qt::white);
        QPainter painter(&screen);
        photo.Draw(&painter);
        painter.end();
        EXPECT_TRUE(support::WaitFor([&] { return !photo.IsDecodingCopy(); }));
    }
    return screen.pixel(at);
}

} // namespace

// What is drawn follows every change of picture, size and opacity, though
// it is kept between paints.
TEST(PhotoObjectDrawCache, FollowsPictureSizeAndOpacity)
{
    QTemporaryDir dir;
    const QString red = dir.filePath("red.png");
    const QString blue = dir.filePath("blue.png");
    support::SolidPicture(2000, 1500, "red").write(red.toStdString());
    support::SolidPicture(2000, 1500, "blue").write(blue.toStdString());
    PhotoObject photo;
    ASSERT_TRUE(photo.LoadImage(red.toStdString()));
    photo.m_rect = CRect(10, 10, 110, 85);

    EXPECT_EQ(DrawnAt(photo, QPoint(60, 50)), qRgb(255, 0, 0));
    EXPECT_EQ(DrawnAt(photo, QPoint(150, 50)), qRgb(255, 255, 255));

    // Moving the right edge from 110 to 210 brings x = 150 inside the rectangle, so the point that
    // was white before must now be red.
    photo.m_rect.right = 210; // wider
    EXPECT_EQ(DrawnAt(photo, QPoint(150, 50)), qRgb(255, 0, 0));

    photo.m_nOpacity = 128;
    const QRgb faded = DrawnAt(photo, QPoint(150, 50));
    EXPECT_EQ(qRed(faded), 255);
    EXPECT_NEAR(qGreen(faded), 127, 2);

    ASSERT_TRUE(photo.LoadImage(blue.toStdString())); // same size, another picture
    photo.m_rect = CRect(10, 10, 210, 85);
    const QRgb other = DrawnAt(photo, QPoint(150, 50));
    EXPECT_EQ(qBlue(other), 255);
    EXPECT_NEAR(qRed(other), 127, 2);

    photo.Reset();
    EXPECT_EQ(DrawnAt(photo, QPoint(150, 50)), qRgb(255, 255, 255));
}
