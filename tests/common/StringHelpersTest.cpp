#include "common/StringHelpers.h"

#include <climits>
#include <string>

#include <gtest/gtest.h>

namespace {

TEST(FormatStringTest, FormatsWholeOutputAtEveryLength)
{
    EXPECT_EQ(FormatString("%dx%d!", 640, 480), "640x480!");
    EXPECT_EQ(FormatString(nullptr), "");
    EXPECT_EQ(FormatString("%s", ""), "");
    // Around the first limit and past several doublings.
    for (int length : {255, 256, 257, 300, 512, 513, 5000}) {
        SCOPED_TRACE(length);
        const std::string body(std::size_t(length - 1), 'a');
        const std::string out = FormatString("%s%c", body.c_str(), 'z');
        EXPECT_EQ(out.size(), std::size_t(length));
        EXPECT_EQ(out, body + "z");
    }
}

TEST(FormatStringTest, FormatterErrorEndsWithEmptyResult)
{
    // A lone surrogate cannot be narrowed: the formatter fails at every size,
    // so growing the buffer must not go on for ever.
    const wchar_t bad[] = {L'a', wchar_t(0xD800), L'b', 0};
    EXPECT_EQ(FormatString("%ls", bad), "");
}

TEST(IntToStringTest, DecimalWithSign)
{
    EXPECT_EQ(IntToString(-5), "-5");
    EXPECT_EQ(IntToString(0), "0");
    EXPECT_EQ(IntToString(1234567), "1234567");
    EXPECT_EQ(IntToString(INT_MIN), "-2147483648");
}

TEST(AnsiWideTest, ConvertsEmptyAndNonAsciiText)
{
    EXPECT_TRUE(AnsiToWide("").isEmpty());
    EXPECT_TRUE(WideToAnsi(QString()).empty());
    EXPECT_EQ(AnsiToWide("frame/oak.psi"), QString("frame/oak.psi"));

    // Characters beyond one byte, a surrogate pair included, survive both ways.
    const QString wide = QString::fromUtf8("/tmp/Grüße фото 日本 \xF0\x9F\x99\x82.jpg");
    const std::string narrow = WideToAnsi(wide);
    EXPECT_EQ(narrow, wide.toUtf8().toStdString());
    EXPECT_GT(narrow.size(), std::size_t(wide.size()));
    EXPECT_EQ(AnsiToWide(narrow), wide);
}

} // namespace
