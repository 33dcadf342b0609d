#pragma once

#include <initializer_list>

#include <QByteArray>
#include <QString>

// The archive's byte forms written out by hand, so that a test states the
// bytes a file holds without asking the archive code under test.
namespace support {

// Single bytes (each value's low 8 bits).
QByteArray Bytes(std::initializer_list<int> values);

// Little-endian 32-bit integers.
QByteArray Int32(qint32 value);
QByteArray Int32s(std::initializer_list<qint32> values);

// UTF-16LE code units, no terminator.
QByteArray Utf16(const QString& text);

// The archive's wide string: the marker FF FE FF, the length in code units
// (one byte under 255, else FF and 16 bits under 65534, else FF FF FF and 32
// bits), then the UTF-16LE units.
QByteArray ArchiveString(const QString& text);

} // namespace support
