#pragma once

#include <string>

#include <QString>

// Narrow strings are in the locale's 8-bit encoding (UTF-8 here); every path
// given to the image library is narrowed with WideToAnsi. Any thread.

// Widens narrow text; an empty input gives an empty string.
QString AnsiToWide(const std::string& text);

// Narrows text; the result is as long as the encoding needs, so that
// characters beyond ASCII survive the round trip.
std::string WideToAnsi(const QString& text);

// printf-style formatting into a narrow string; a null format gives "".
std::string FormatString(const char* format, ...) __attribute__((format(printf, 1, 2)));

// The value in decimal, with a leading "-" when negative.
std::string IntToString(int value);
