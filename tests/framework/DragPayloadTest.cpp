/*
 * Tests for storing a picture path in drag data under kPicturePathMimeType as UTF-16 bytes, low
 * byte first, with a closing zero unit, and for reading it back.
 */
#include <QByteArray>
#include <QMimeData>
#include <QUrl>

#include <gtest/gtest.h>

#include "framework/DragPayload.h"

namespace {

std::unique_ptr<QMimeData> WithBytes(const QByteArray& bytes)
{
    auto mime = std::make_unique<QMimeData>();
    mime->setData(kPicturePathMimeType, bytes);
    return mime;
}

// Builds two bytes per unit, low byte first: for example, 0x2F gives 0x2F then 0x00.
QByteArray Utf16(std::initializer_list<int> units)
{
    QByteArray b;
    for (int u : units)
        b.append(char(u & 0xFF)).append(char(u >> 8));
    return b;
}

} // namespace

TEST(DragPayloadTest, APathOfTenUnitsIsTwentyTwoBytesEndingInZero)
{
    const QString path = QStringLiteral("/tmp/a.jpg");
    ASSERT_EQ(path.size(), 10);
    const auto mime = EncodePicturePath(path);
    const QByteArray bytes = mime->data(kPicturePathMimeType);
    // Ten units of two bytes each, plus a two-byte terminator, make 22 bytes.
    ASSERT_EQ(bytes.size(), 22);
    EXPECT_EQ(bytes.left(4), Utf16({'/', 't'}));
    EXPECT_EQ(bytes.right(2), QByteArray(2, '\0'));
    EXPECT_EQ(mime->formats(), QStringList{kPicturePathMimeType});
    EXPECT_EQ(DecodePicturePath(mime.get()), path);
}

TEST(DragPayloadTest, NonAsciiPathsSurviveTheRoundTrip)
{
    // The emoji lies outside the 16-bit range, so it takes two UTF-16 units.
    const QString path = QStringLiteral("/home/\u00e9l\u00e8ve/\U0001F600.png");
    EXPECT_EQ(DecodePicturePath(EncodePicturePath(path).get()), path);
}

TEST(DragPayloadTest, DecodingStaysInsideTheGivenData)
{
    // Decoding reads whole units only and stops at the first zero unit. Fewer than two bytes gives
    // nothing, while a lone terminator gives an empty string.
    const struct
    {
        const char* name;
        QByteArray bytes;
        std::optional<QString> expect;
    } cases[] = {
        {"terminated", Utf16({'a', 'b', 0}), QString("ab")},
        {"stops at the first zero", Utf16({'a', 0, 'b', 0}), QString("a")},
        {"no terminator", Utf16({'a', 'b', 'c'}), QString("abc")},
        {"odd byte count", Utf16({'a', 'b'}) + QByteArray(1, 'c'), QString("ab")},
        {"only a terminator", Utf16({0}), QString()},
        {"one byte", QByteArray(1, 'a'), std::nullopt},
        {"empty", QByteArray(), std::nullopt},
    };
    for (const auto& c : cases)
        EXPECT_EQ(DecodePicturePath(WithBytes(c.bytes).get()), c.expect) << c.name;
}

TEST(DragPayloadTest, DataWithoutTheFormatGivesNothing)
{
    QMimeData other;
    other.setText("/tmp/a.jpg");
    other.setUrls({QUrl::fromLocalFile("/tmp/a.jpg")});
    // A plain-text or URL form of the same path is ignored, and a null pointer gives nothing.
    EXPECT_EQ(DecodePicturePath(&other), std::nullopt);
    EXPECT_EQ(DecodePicturePath(nullptr), std::nullopt);
}
