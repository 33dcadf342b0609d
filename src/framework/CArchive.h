#pragma once

#include <bit>
#include <cstring>
#include <type_traits>

#include <QString>
#include <QtEndian>

#include "framework/CArchiveException.h"

class QIODevice;

// The program's serialization stream over a byte device: integers and floats
// little-endian, strings in the archive string form. Every failure is a
// CArchiveException; a short read is always endOfFile. The archive does not
// own the device and does no buffering of its own.
class CArchive
{
public:
    enum Mode
    {
        load,
        store
    };

    CArchive(QIODevice* dev, Mode m);

    bool IsStoring() const { return m_mode == store; }
    bool IsLoading() const { return m_mode == load; }
    QIODevice* GetFile() const { return m_dev; }

    // Writes n bytes; a device that takes fewer throws genericException.
    void Write(const void* buf, qint64 n);
    // Reads exactly n bytes or throws endOfFile.
    void Read(void* buf, qint64 n);

    // Bytes between the position and the end; for a sequential device only
    // what it has ready now.
    qint64 BytesLeft() const;

    // Archive string form: written always as UTF-16 with the shortest length
    // form; read in the UTF-16 and the 8-bit forms (UTF-8 when valid, else
    // Windows-1252).
    void WriteString(const QString& s);
    QString ReadString();

    CArchive& operator<<(const QString& s)
    {
        WriteString(s);
        return *this;
    }
    CArchive& operator>>(QString& s)
    {
        s = ReadString();
        return *this;
    }

    // bool and char have no fixed size in the file formats: callers write a
    // sized type (quint8, qint32) explicitly. Deleted, or a char would turn
    // into a one-letter string.
    CArchive& operator<<(bool) = delete;
    CArchive& operator<<(char) = delete;
    CArchive& operator>>(bool&) = delete;
    CArchive& operator>>(char&) = delete;

    template <typename T>
    requires((std::is_integral_v<T> || std::is_floating_point_v<T>)&&!std::is_same_v<T, bool> &&
             !std::is_same_v<T, char>) CArchive&
    operator<<(T v)
    {
        auto bits = ToBits(v);
        bits = qToLittleEndian(bits);
        Write(&bits, sizeof bits);
        return *this;
    }

    template <typename T>
    requires((std::is_integral_v<T> || std::is_floating_point_v<T>)&&!std::is_same_v<T, bool> &&
             !std::is_same_v<T, char>) CArchive&
    operator>>(T& v)
    {
        decltype(ToBits(v)) bits;
        Read(&bits, sizeof bits);
        bits = qFromLittleEndian(bits);
        if constexpr (std::is_floating_point_v<T>)
            v = std::bit_cast<T>(bits);
        else
            v = static_cast<T>(bits);
        return *this;
    }

private:
    template <typename T> static auto ToBits(T v)
    {
        if constexpr (std::is_floating_point_v<T>) {
            static_assert(sizeof(T) == 4 || sizeof(T) == 8, "no portable size");
            using U = std::conditional_t<sizeof(T) == 8, quint64, quint32>;
            return std::bit_cast<U>(v);
        } else {
            return static_cast<std::make_unsigned_t<T>>(v);
        }
    }

    void CheckLoading() const;
    void CheckStoring() const;
    QByteArray ReadBytes(qint64 n);

    QIODevice* m_dev;
    Mode m_mode;
};
