#pragma once

#include <array>
#include <initializer_list>
#include <string>

#include <QByteArray>

#include <Magick++.h>

class Filter;

namespace filterfixtures {

// A one-colour picture that accepts pixel writes and reads.
Magick::Image SolidImage(int w, int h, const std::string& colour);

// 8-bit red, green, blue and opacity (0 opaque) of one pixel.
std::array<int, 4> Rgba(const Magick::Image& image, int x, int y);

// Writes one pixel from 8-bit channels.
void SetPixel(Magick::Image& image, int x, int y, int r, int g, int b);

QByteArray StoreBytes(Filter& filter);
// Loads filter from bytes and returns how many bytes were left unread.
qint64 LoadBytes(Filter& filter, const QByteArray& bytes);

// Little-endian int32 values and single bytes written out by hand.
QByteArray Int32s(std::initializer_list<qint32> values);
QByteArray Bytes(std::initializer_list<int> values);

} // namespace filterfixtures
