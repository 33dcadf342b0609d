#include "common/StringHelpers.h"

#include <cstdarg>
#include <cstdio>
#include <vector>

QString AnsiToWide(const std::string& text)
{
    if (text.empty())
        return QString();
    return QString::fromLocal8Bit(text.data(), qsizetype(text.size()));
}

std::string WideToAnsi(const QString& text)
{
    const QByteArray bytes = text.toLocal8Bit();
    return std::string(bytes.constData(), size_t(bytes.size()));
}

std::string FormatString(const char* format, ...)
{
    if (!format)
        return std::string();
    // The buffer starts at 256 characters and doubles until the output fits;
    // one extra zeroed byte terminates an output that fills it exactly.
    std::size_t limit = 256;
    for (;;) {
        std::vector<char> buffer(limit + 1, '\0');
        va_list args;
        va_start(args, format);
        const int needed = std::vsnprintf(buffer.data(), buffer.size(), format, args);
        va_end(args);
        if (needed < 0)
            return std::string(); // an encoding error would not go away by growing
        if (std::size_t(needed) <= limit)
            return std::string(buffer.data()); // up to the first zero byte
        while (limit < std::size_t(needed))
            limit *= 2;
    }
}

std::string IntToString(int value)
{
    return std::to_string(value);
}
