/*
 * Builds expected archive bytes by hand. Bytes keeps only the low 8 bits of each value, Int32 and
 * Int32s write little-endian words, and Utf16 writes two bytes per code unit. ArchiveString puts
 * these together as the marker, then the length prefix, then the units.
 */
#include "support/ArchiveBytes.h"

namespace support {

QByteArray Bytes(std::initializer_list<int> values)
{
    QByteArray out;
    for (int v : values)
        out.append(static_cast<char>(v & 0xFF));
    return out;
}

QByteArray Int32(qint32 value)
{
    QByteArray out;
    const auto u = static_cast<quint32>(value);
    for (int shift = 0; shift < 32; shift += 8)
        out.append(static_cast<char>((u >> shift) & 0xFF));
    return out;
}

QByteArray Int32s(std::initializer_list<qint32> values)
{
    QByteArray out;
    for (qint32 v : values)
        out += Int32(v);
    return out;
}

QByteArray Utf16(const QString& text)
{
    QByteArray out;
    for (QChar c : text)
        out += Bytes({c.unicode() & 0xFF, c.unicode() >> 8});
    return out;
}

QByteArray ArchiveString(const QString& text)
{
    const auto n = static_cast<quint32>(text.size());
    QByteArray out = Bytes({0xFF, 0xFE, 0xFF});
    // The thresholds choose the length form: 254 units take one byte, 255 takes FF FF 00, and
    // 65534 takes FF FF FF followed by the 32-bit count.
    if (n < 0xFF)
        out += Bytes({int(n)});
    else if (n < 0xFFFE)
        out += Bytes({0xFF, int(n & 0xFF), int(n >> 8)});
    else
        out += Bytes({0xFF, 0xFF, 0xFF}) + Int32(static_cast<qint32>(n));
    return out + Utf16(text);
}

} // namespace support
