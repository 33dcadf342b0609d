#include "common/PictureDragData.h"

#include <QMimeData>
#include <QUrl>

#include <gtest/gtest.h>

#include "framework/DragPayload.h"

namespace {

TEST(PictureDragDataTest, CarriesBareZeroTerminatedPath)
{
    const QString path = QString::fromUtf8("/pics/a.jpg"); // 11 units
    const auto data = PictureDragData::Make(QString::fromUtf8("/p/фото.jpg").left(10));
    const QByteArray block = data->data(QLatin1String(kPicturePathMimeType));
    ASSERT_EQ(block.size(), 22);
    EXPECT_EQ(block.at(20), '\0');
    EXPECT_EQ(block.at(21), '\0');
    EXPECT_EQ(data->formats().size(), 1);

    const auto again = PictureDragData::Make(path);
    EXPECT_EQ(PictureDragData::Read(again.get()), path);
    EXPECT_EQ(PictureDragData::Read(PictureDragData::Make(QString::fromUtf8("/p/фото.jpg")).get()),
              QString::fromUtf8("/p/фото.jpg"));
}

TEST(PictureDragDataTest, DataWithoutPictureIsRefused)
{
    QMimeData text;
    text.setText("/pics/a.jpg");
    text.setUrls({QUrl::fromLocalFile("/pics/a.jpg")});
    EXPECT_FALSE(PictureDragData::Read(&text).has_value());
    EXPECT_FALSE(PictureDragData::Read(nullptr).has_value());
}

} // namespace
