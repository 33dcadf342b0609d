/*
 * Tests the drag payload for a picture path: Make puts the path under one private MIME format as
 * UTF-16 units ending in a zero unit, and Read takes the path back from that format only.
 */
#include "common/PictureDragData.h"

#include <optional>

#include <QMimeData>
#include <QUrl>

#include <gtest/gtest.h>

#include "support/ArchiveBytes.h"

using support::Bytes;
using support::Utf16;

namespace {

// Puts raw bytes under the picture format, as drag data from outside would arrive.
std::unique_ptr<QMimeData> WithBytes(const QByteArray& bytes)
{
    auto mime = std::make_unique<QMimeData>();
    mime->setData(QString::fromLatin1(PictureDragData::kMimeType), bytes);
    return mime;
}

} // namespace

// "/tmp/a.jpg" is ten units, so 20 bytes plus the two zero bytes. Read stops at the first zero
// unit or at the end and drops a lone trailing byte. It gives nothing for fewer than two bytes,
// while two zero bytes alone read as an empty path.
TEST(PictureDragDataTest, PayloadBytesAndWhatIsReadFromThem)
{
    EXPECT_STREQ(PictureDragData::kMimeType, "application/x-dravik-picture-path");
    const QString nonAscii = QStringLiteral("/home/\u00e9l\u00e8ve/\U0001F600.png");
    const struct
    {
        const char* name;
        QByteArray bytes;
        std::optional<QString> read;
        bool made; // exactly what Make writes for the path read
    } cases[] = {
        {"ten units", Utf16("/tmp/a.jpg") + Bytes({0, 0}), QString("/tmp/a.jpg"), true},
        {"beyond ASCII and a surrogate pair", Utf16(nonAscii) + Bytes({0, 0}), nonAscii, true},
        {"empty path", Bytes({0, 0}), QString(), true},
        // Data from elsewhere: reading stays inside it.
        {"stops at the first zero", Utf16("a") + Bytes({0, 0}) + Utf16("b"), QString("a"), false},
        {"no terminator", Utf16("abc"), QString("abc"), false},
        {"odd byte count", Utf16("ab") + Bytes({'c'}), QString("ab"), false},
        {"one byte", Bytes({'a'}), std::nullopt, false},
        {"no bytes", QByteArray(), std::nullopt, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(PictureDragData::Read(WithBytes(c.bytes).get()), c.read);
        // Only rows that Make could have written are checked for a byte-exact round trip.
        if (c.made) {
            const auto made = PictureDragData::Make(*c.read);
            EXPECT_EQ(made->formats(), QStringList{PictureDragData::kMimeType});
            EXPECT_EQ(made->data(PictureDragData::kMimeType), c.bytes);
        }
    }
}

TEST(PictureDragDataTest, DataWithoutTheFormatIsRefused)
{
    QMimeData other;
    other.setText("/tmp/a.jpg");
    other.setUrls({QUrl::fromLocalFile("/tmp/a.jpg")});
    EXPECT_EQ(PictureDragData::Read(&other), std::nullopt);
    // A null pointer is refused just like data without the format.
    EXPECT_EQ(PictureDragData::Read(nullptr), std::nullopt);
}
