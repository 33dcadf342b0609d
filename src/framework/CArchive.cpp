/*
 * Carries out the archive's byte transfer and its string form. Write and Read loop until the
 * device has taken or given every byte and throw when it stops. ReadBytes checks a seekable
 * device's remaining size before it allocates, and reads a sequential one in chunks. WriteString
 * always writes the UTF-16 marker and the shortest length prefix. ReadString parses that form and
 * the unmarked 8-bit form, which DecodeNarrow turns into text.
 */
#include "framework/CArchive.h"

#include <algorithm>

#include <QIODevice>
#include <QStringDecoder>

namespace {

// Sequential devices cannot tell how much is left, so long strings are read
// in pieces: a damaged length never allocates more than has really arrived.
constexpr qint64 kChunk = 64 * 1024;

// Windows-1252 at 0x80..0x9F; the five codes it leaves unassigned map to
// themselves, as the Windows conversion does.
constexpr char16_t kCp1252High[32] = {0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
                                      0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F,
                                      0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
                                      0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};

// The 8-bit string form: UTF-8 when the bytes are valid UTF-8 (files written
// here), otherwise the code page of the Windows program that wrote them.
QString DecodeNarrow(const QByteArray& bytes)
{
    // Stateless decodes the whole buffer at once, and hasError then reports any invalid sequence
    // in it.
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString text = utf8.decode(bytes);
    if (!utf8.hasError())
        return text;
    // The fallback maps one byte to one character, so the length equals the byte count. Bytes
    // 0x80..0x9F go through the table; every other byte keeps its value, so 0x41 becomes 'A' and
    // 0xE9 becomes U+00E9.
    text.resize(bytes.size());
    for (qsizetype i = 0; i < bytes.size(); ++i) {
        const auto b = quint8(bytes[i]);
        text[i] = QChar(b >= 0x80 && b < 0xA0 ? kCp1252High[b - 0x80] : char16_t(b));
    }
    return text;
}

} // namespace

CArchive::CArchive(QIODevice* dev, Mode m) : m_dev(dev), m_mode(m) {}

void CArchive::CheckLoading() const
{
    if (m_mode != load)
        throw CArchiveException(CArchiveException::writeOnly);
}

void CArchive::CheckStoring() const
{
    if (m_mode != store)
        throw CArchiveException(CArchiveException::readOnly);
}

void CArchive::Write(const void* buf, qint64 n)
{
    CheckStoring();
    // The mode is checked before the zero-length shortcut, so even an empty write on a loading
    // archive throws.
    if (n <= 0)
        return;
    const char* p = static_cast<const char*>(buf);
    while (n > 0) {
        // A null device counts as a refused write. A partial write just advances the pointer and
        // loops.
        const qint64 done = m_dev ? m_dev->write(p, n) : -1;
        if (done <= 0)
            throw CArchiveException(CArchiveException::genericException);
        p += done;
        n -= done;
    }
}

void CArchive::Read(void* buf, qint64 n)
{
    CheckLoading();
    if (n <= 0)
        return;
    char* p = static_cast<char*>(buf);
    while (n > 0) {
        // A read that returns 0 throws at once instead of waiting. This includes a sequential
        // device with nothing ready yet.
        const qint64 got = m_dev ? m_dev->read(p, n) : -1;
        if (got <= 0)
            throw CArchiveException(CArchiveException::endOfFile);
        p += got;
        n -= got;
    }
}

qint64 CArchive::BytesLeft() const
{
    if (!m_dev)
        return 0;
    if (m_dev->isSequential())
        return m_dev->bytesAvailable();
    // Clamped so that a position past the end reads as 0 left.
    return std::max<qint64>(0, m_dev->size() - m_dev->pos());
}

QByteArray CArchive::ReadBytes(qint64 n)
{
    // A seekable device rejects a length longer than what remains before anything is allocated. A
    // claimed 1,000,000 bytes in a 100-byte file throws endOfFile at once.
    if (m_dev && !m_dev->isSequential() && BytesLeft() < n)
        throw CArchiveException(CArchiveException::endOfFile);
    QByteArray bytes;
    if (m_dev && !m_dev->isSequential()) {
        bytes.resize(n);
        Read(bytes.data(), n);
        return bytes;
    }
    // Sequential devices grow the buffer by at most kChunk per step. A damaged 10 MB length on a
    // stream that delivers 100 KB throws after about 128 KB has been allocated.
    while (bytes.size() < n) {
        const qint64 piece = std::min(kChunk, n - bytes.size());
        const qsizetype at = bytes.size();
        bytes.resize(at + piece);
        Read(bytes.data() + at, piece);
    }
    return bytes;
}

void CArchive::WriteString(const QString& s)
{
    *this << quint8(0xFF) << quint16(0xFFFE);
    // n counts UTF-16 units. The 16-bit form is used only below 0xFFFE, so 0xFFFE and 0xFFFF go to
    // the 32-bit form. For example, 300 gives FF FE FF 2C 01.
    const quint64 n = quint64(s.size());
    if (n < 0xFF) {
        *this << quint8(n);
    } else if (n < 0xFFFE) {
        *this << quint8(0xFF) << quint16(n);
    } else if (n < 0xFFFFFFFF) {
        *this << quint8(0xFF) << quint16(0xFFFF) << quint32(n);
    } else {
        *this << quint8(0xFF) << quint16(0xFFFF) << quint32(0xFFFFFFFF) << n;
    }
    // An empty string is the marker and a single 0 length byte.
    if (n == 0)
        return;
#if Q_BYTE_ORDER == Q_LITTLE_ENDIAN
    // On little-endian hosts the buffer is already in file order, so all 2n bytes go out in one
    // write.
    Write(s.utf16(), qint64(n) * 2);
#else
    for (QChar c : s)
        *this << quint16(c.unicode());
#endif
}

QString CArchive::ReadString()
{
    CheckLoading();
    bool wide = false;
    quint64 n = 0;
    quint8 b = 0;
    *this >> b;
    // A first byte below 0xFF is the whole length of an 8-bit string.
    if (b < 0xFF) {
        n = b;
    } else {
        quint16 w = 0;
        *this >> w;
        bool done = false;
        // 0xFFFE after 0xFF marks UTF-16, and the length prefix then starts again with its own
        // byte.
        if (w == 0xFFFE) {
            wide = true;
            *this >> b;
            if (b < 0xFF) {
                n = b;
                done = true;
            } else {
                *this >> w;
            }
        }
        if (!done) {
            if (w < 0xFFFF) {
                n = w;
            } else {
                quint32 d = 0;
                *this >> d;
                if (d < 0xFFFFFFFF) {
                    n = d;
                } else {
                    quint64 q = 0;
                    *this >> q;
                    // Longer lengths are a format error. Keeping n at or below 0x7FFFFFFF keeps n
                    // * 2 and the qsizetype conversion in range.
                    if (q > 0x7FFFFFFF)
                        throw CArchiveException(CArchiveException::genericException);
                    n = q;
                }
            }
        }
    }
    // A zero length returns an empty string once the prefix has been consumed.
    if (n == 0)
        return {};
    if (!wide)
        return DecodeNarrow(ReadBytes(qint64(n)));

    // All 2n bytes are read first, which bounds the allocation as in ReadBytes. Each unit is then
    // converted from little-endian, so this works on either host order.
    const QByteArray bytes = ReadBytes(qint64(n) * 2);
    QString s(qsizetype(n), Qt::Uninitialized);
    char16_t* out = reinterpret_cast<char16_t*>(s.data());
    for (quint64 i = 0; i < n; ++i)
        out[i] = qFromLittleEndian<quint16>(bytes.constData() + 2 * i);
    return s;
}
