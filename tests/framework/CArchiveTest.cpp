/*
 * Round-trips integers, doubles, raw blocks and length-prefixed strings through CArchive over
 * in-memory devices and checks the exact bytes it writes. Strings are written with the shortest
 * length form that fits and read back from every length form of both the 8-bit and the UTF-16
 * encodings. ProbeDevice records the largest single read the archive asks for. That lets the
 * damaged-string cases check that a corrupt length field fails with the expected cause and never
 * drives a read past 64 KiB, on both sized and sequential devices.
 */
#include <algorithm>
#include <cstring>

#include <QBuffer>
#include <QByteArray>
#include <QString>

#include <gtest/gtest.h>

#include "framework/CArchive.h"
#include "support/ArchiveBytes.h"

using support::Bytes;

namespace {

// Writes one string through a storing archive and returns the bytes it produced; the archive is
// destroyed before the buffer is returned, so everything it wrote is in out.
QByteArray Stored(const QString& s)
{
    QByteArray out;
    QBuffer buf(&out);
    buf.open(QIODevice::WriteOnly);
    CArchive ar(&buf, CArchive::store);
    ar.WriteString(s);
    return out;
}

// A device over fixed bytes that remembers the largest read asked of it, and
// can pretend to be sequential (a pipe: no size known).
class ProbeDevice : public QIODevice
{
public:
    // Opening Unbuffered makes QIODevice pass each read straight to readData, so largestRead sees
    // the sizes the archive really requests rather than the base class's buffer refills.
    ProbeDevice(QByteArray data, bool sequential) : m_data(std::move(data)), m_sequential(sequential)
    {
        open(QIODevice::ReadOnly | QIODevice::Unbuffered);
    }
    bool isSequential() const override { return m_sequential; }
    // A sequential device reports size 0, so the archive cannot learn from the device how many
    // bytes remain.
    qint64 size() const override { return m_sequential ? 0 : m_data.size(); }
    // The remaining bytes plus whatever QIODevice still holds in its own buffer.
    qint64 bytesAvailable() const override { return (m_data.size() - m_at) + QIODevice::bytesAvailable(); }
    // m_at is updated before the base seek so later readData calls copy from the new position.
    bool seek(qint64 pos) override
    {
        m_at = pos;
        return QIODevice::seek(pos);
    }
    qint64 largestRead = 0;

protected:
    qint64 readData(char* data, qint64 maxlen) override
    {
        largestRead = std::max(largestRead, maxlen);
        // Clamped to what is left, so a read past the end returns fewer bytes (0 at the end)
        // rather than copying beyond m_data.
        const qint64 n = std::min<qint64>(maxlen, m_data.size() - m_at);
        std::memcpy(data, m_data.constData() + m_at, size_t(n));
        m_at += n;
        return n;
    }
    qint64 writeData(const char*, qint64) override { return -1; }

private:
    QByteArray m_data;
    bool m_sequential;
    qint64 m_at = 0;
};

// Reads one string from data and, when left is given, reports how many bytes the archive still had
// after it; 0 means the string consumed exactly its own encoding.
QString ReadFrom(QByteArray data, qint64* left = nullptr)
{
    QBuffer buf(&data);
    buf.open(QIODevice::ReadOnly);
    CArchive ar(&buf, CArchive::load);
    QString s = ar.ReadString();
    if (left)
        *left = ar.BytesLeft();
    return s;
}

// Returns the cause of the exception thrown while reading one string, or none if the read
// succeeded. The 64 KiB check runs only when a read fails, so every failing case also proves no
// huge buffer was requested.
CArchiveException::Cause ReadFailure(const QByteArray& data, bool sequential)
{
    ProbeDevice dev(data, sequential);
    CArchive ar(&dev, CArchive::load);
    try {
        ar.ReadString();
    } catch (const CArchiveException& e) {
        EXPECT_LE(dev.largestRead, 64 * 1024) << "allocation driven by the length field";
        return e.m_cause;
    }
    return CArchiveException::none;
}

} // namespace

TEST(CArchiveTest, IntegersAreLittleEndian)
{
    QByteArray out;
    QBuffer buf(&out);
    buf.open(QIODevice::WriteOnly);
    {
        CArchive ar(&buf, CArchive::store);
        ar << qint32(-2) << quint16(0x1234) << quint8(0xAB) << qint64(0x0102030405060708) << 1.5;
    }
    // Each value is stored low byte first, with no padding between values: 4 + 2 + 1 + 8 bytes
    // here, then 8 for the double.
    QByteArray expect = Bytes({0xFE, 0xFF, 0xFF, 0xFF, 0x34, 0x12, 0xAB, 8, 7, 6, 5, 4, 3, 2, 1});
    expect.append(Bytes({0, 0, 0, 0, 0, 0, 0xF8, 0x3F}));
    EXPECT_EQ(out, expect);

    // Reopening read-only rewinds the buffer to offset 0 so the same bytes can be loaded back.
    buf.close();
    buf.open(QIODevice::ReadOnly);
    CArchive in(&buf, CArchive::load);
    qint32 a = 0;
    quint16 b = 0;
    quint8 c = 0;
    qint64 d = 0;
    double e = 0;
    in >> a >> b >> c >> d >> e;
    EXPECT_EQ(a, -2);
    EXPECT_EQ(b, 0x1234);
    EXPECT_EQ(c, 0xAB);
    EXPECT_EQ(d, 0x0102030405060708);
    EXPECT_EQ(e, 1.5);
    EXPECT_EQ(in.BytesLeft(), 0);
    // Every byte has been consumed, so even a one-byte read past the end must throw.
    EXPECT_THROW(in >> c, CArchiveException);
}

TEST(CArchiveTest, ShortBlockReadIsEndOfFile)
{
    QByteArray data = Bytes({1, 2, 3, 4, 5, 6, 7});
    QBuffer buf(&data);
    buf.open(QIODevice::ReadOnly);
    CArchive ar(&buf, CArchive::load);
    char block[8];
    try {
        // Seven bytes are present and eight are asked for; a partial block is reported as
        // endOfFile rather than returned short.
        ar.Read(block, 8);
        FAIL() << "no exception";
    } catch (const CArchiveException& e) {
        EXPECT_EQ(e.m_cause, CArchiveException::endOfFile);
    }
}

TEST(CArchiveTest, WritesShortestLengthForm)
{
    struct Case
    {
        qsizetype units;
        QByteArray header;
    };
    // Each entry pairs a string length in UTF-16 units with the header expected before its data.
    // The header grows from 4 to 6 to 10 bytes at 255 and at 0xFFFE units, so the lengths just
    // below and at each step check that the smallest form that fits is chosen.
    const Case cases[] = {
        {0, Bytes({0xFF, 0xFE, 0xFF, 0x00})},
        {1, Bytes({0xFF, 0xFE, 0xFF, 0x01})},
        {254, Bytes({0xFF, 0xFE, 0xFF, 0xFE})},
        {255, Bytes({0xFF, 0xFE, 0xFF, 0xFF, 0xFF, 0x00})},
        {0xFFFD, Bytes({0xFF, 0xFE, 0xFF, 0xFF, 0xFD, 0xFF})},
        {0xFFFE, Bytes({0xFF, 0xFE, 0xFF, 0xFF, 0xFF, 0xFF, 0xFE, 0xFF, 0x00, 0x00})},
        {0x10000, Bytes({0xFF, 0xFE, 0xFF, 0xFF, 0xFF, 0xFF, 0x00, 0x00, 0x01, 0x00})},
    };
    for (const Case& c : cases) {
        QString s(c.units, QChar(0x20AC)); // euro sign: a unit that is not ASCII
        const QByteArray out = Stored(s);
        // The body is two bytes per unit, so the total size is header plus twice the unit count;
        // for 254 units that is 4 + 508 = 512.
        ASSERT_EQ(out.size(), c.header.size() + 2 * c.units) << c.units;
        EXPECT_EQ(out.left(c.header.size()), c.header) << c.units;
        if (c.units > 0) {
            // The unit 0x20AC is stored low byte first, as 0xAC then 0x20.
            EXPECT_EQ(quint8(out[c.header.size()]), 0xAC);
            EXPECT_EQ(quint8(out[c.header.size() + 1]), 0x20);
        }
        qint64 left = -1;
        EXPECT_EQ(ReadFrom(out, &left), s) << c.units;
        EXPECT_EQ(left, 0);
    }
}

TEST(CArchiveTest, ReadsEveryLengthFormOfBothEncodings)
{
    struct Case
    {
        const char* name;
        QByteArray data;
        QString expect;
    };
    const QString hi = QStringLiteral("hi");
    // Both encodings are read in every length form, including the 8-bit ones that stored is never
    // seen to write. Bytes that are valid UTF-8 are decoded as UTF-8; other 8-bit text, including
    // a UTF-8 sequence cut off at the end, is read in the Windows-1252 code page instead of being
    // dropped.
    const Case cases[] = {
        {"8-bit one byte", Bytes({2, 'h', 'i'}), hi},
        {"8-bit word", Bytes({0xFF, 2, 0, 'h', 'i'}), hi},
        {"8-bit dword", Bytes({0xFF, 0xFF, 0xFF, 2, 0, 0, 0, 'h', 'i'}), hi},
        {"8-bit qword", Bytes({0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 2, 0, 0, 0, 0, 0, 0, 0, 'h', 'i'}),
         hi},
        {"8-bit valid UTF-8", Bytes({2, 0xC3, 0xA9}), QString(QChar(0xE9))},
        // café.jpg as the Windows program stored it in its code page.
        {"8-bit Windows-1252", Bytes({8, 'c', 'a', 'f', 0xE9, '.', 'j', 'p', 'g'}),
         QString::fromUtf8("caf\xC3\xA9.jpg")},
        {"8-bit Windows-1252 high block", Bytes({3, 0x80, 0x93, 0x9F}),
         QString::fromUtf8("\xE2\x82\xAC\xE2\x80\x9C\xC5\xB8")},
        {"8-bit cut UTF-8 sequence", Bytes({2, 'a', 0xC3}), QString::fromUtf8("a\xC3\x83")},
        {"utf16 word", Bytes({0xFF, 0xFE, 0xFF, 0xFF, 2, 0, 'h', 0, 'i', 0}), hi},
        {"utf16 dword", Bytes({0xFF, 0xFE, 0xFF, 0xFF, 0xFF, 0xFF, 2, 0, 0, 0, 'h', 0, 'i', 0}), hi},
        {"utf16 qword", Bytes({0xFF, 0xFE, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 2,
                               0,    0,    0,    0,    0,    0,    0,    'h',  0,    'i',  0}),
         hi},
        {"empty 8-bit", Bytes({0}), QString()},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ReadFrom(c.data), c.expect) << c.name;
}

TEST(CArchiveTest, StringsFollowEachOther)
{
    QByteArray out;
    QBuffer buf(&out);
    buf.open(QIODevice::WriteOnly);
    {
        CArchive ar(&buf, CArchive::store);
        // Strings of different encodings and an empty one are written back to back, and a trailing
        // integer checks that each read stops exactly at the end of its string.
        ar << QStringLiteral("first") << QString() << QStringLiteral("dritt\u00e9");
        ar << qint32(7);
    }
    buf.close();
    buf.open(QIODevice::ReadOnly);
    CArchive ar(&buf, CArchive::load);
    QString a, b, c;
    qint32 tail = 0;
    ar >> a >> b >> c >> tail;
    EXPECT_EQ(a, "first");
    EXPECT_TRUE(b.isEmpty());
    EXPECT_EQ(c, QStringLiteral("dritt\u00e9"));
    EXPECT_EQ(tail, 7);
}

TEST(CArchiveTest, DamagedStringsThrowWithoutAllocatingTheirLength)
{
    struct Case
    {
        const char* name;
        QByteArray data;
        CArchiveException::Cause cause;
    };
    // Each entry is cut or corrupted at a different point of the string encoding. A length at the
    // limit is accepted and then runs out of data (endOfFile). A length above the limit is
    // rejected before any data is read (genericException), for both the UTF-16 and the 8-bit
    // forms.
    const Case cases[] = {
        {"nothing", QByteArray(), CArchiveException::endOfFile},
        {"tag cut", Bytes({0xFF, 0xFE}), CArchiveException::endOfFile},
        {"length cut", Bytes({0xFF, 0xFE, 0xFF}), CArchiveException::endOfFile},
        {"word cut", Bytes({0xFF, 0xFE, 0xFF, 0xFF, 0x10}), CArchiveException::endOfFile},
        {"units cut", Bytes({0xFF, 0xFE, 0xFF, 3, 'a', 0, 'b', 0, 'c'}), CArchiveException::endOfFile},
        {"8-bit cut", Bytes({5, 'a', 'b'}), CArchiveException::endOfFile},
        {"dword length huge", Bytes({0xFF, 0xFE, 0xFF, 0xFF, 0xFF, 0xFF, 0xFE, 0xFF, 0xFF, 0xFF, 'a', 0}),
         CArchiveException::endOfFile},
        {"qword at the limit", Bytes({0xFF, 0xFE, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF,
                                      0xFF, 0xFF, 0xFF, 0x7F, 0,    0,    0,    0,    'a',  0}),
         CArchiveException::endOfFile},
        {"qword above the limit", Bytes({0xFF, 0xFE, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF,
                                         0x00, 0x00, 0x00, 0x80, 0,    0,    0,    0,    'a',  0}),
         CArchiveException::genericException},
        {"8-bit qword above the limit",
         Bytes({0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0, 0, 0, 0, 'a'}),
         CArchiveException::genericException},
    };
    for (const Case& c : cases) {
        // Each case runs on a sized device and again on a sequential one with no known size, and
        // must give the same cause on both.
        EXPECT_EQ(ReadFailure(c.data, false), c.cause) << c.name << " (sized device)";
        EXPECT_EQ(ReadFailure(c.data, true), c.cause) << c.name << " (sequential device)";
    }
}

TEST(CArchiveTest, SequentialDeviceReadsLongStringsInPieces)
{
    // 200000 units are 400000 bytes of UTF-16, more than six times the 64 KiB read ceiling, so the
    // archive must read the body in several pieces.
    const QString s(200000, QChar('x'));
    ProbeDevice dev(Stored(s), true);
    CArchive ar(&dev, CArchive::load);
    EXPECT_EQ(ar.ReadString(), s);
    EXPECT_LE(dev.largestRead, 64 * 1024);
}

TEST(CArchiveTest, WrongDirectionThrows)
{
    QByteArray data = Bytes({1, 2, 3, 4});
    QBuffer buf(&data);
    buf.open(QIODevice::ReadWrite);
    // Both archives share one read-write buffer; only the direction each was created with decides
    // which operator is allowed, and the other throws.
    CArchive loading(&buf, CArchive::load);
    EXPECT_THROW(loading << qint32(1), CArchiveException);
    CArchive storing(&buf, CArchive::store);
    qint32 v = 0;
    EXPECT_THROW(storing >> v, CArchiveException);
}
