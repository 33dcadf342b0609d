#include "DamagedBatchFiles.h"

#include <random>
#include <vector>
#include <stdexcept>

#include <QtEndian>

namespace support {

namespace {

QByteArray With(QByteArray bytes, std::initializer_list<std::pair<int, qint32>> ints,
                std::initializer_list<int> setBytes = {})
{
    for (const auto& [offset, value] : ints)
        qToLittleEndian(value, bytes.data() + offset);
    for (int offset : setBytes)
        bytes[offset] = 1;
    return bytes;
}

QByteArray Random(unsigned seed, int size)
{
    std::mt19937 gen(seed);
    QByteArray bytes(size, '\0');
    for (char& c : bytes)
        c = char(gen() & 0xFF);
    return bytes;
}

// The archive string form of `units` UTF-16 code units (fewer than 0xFFFF):
// the Unicode tag, the 0xFF escape, a 16-bit length, then the units.
QByteArray ArchiveString(const std::vector<quint16>& units)
{
    QByteArray out("\xFF\xFE\xFF\xFF", 4);
    char length[2];
    qToLittleEndian(quint16(units.size()), length);
    out.append(length, 2);
    for (quint16 u : units) {
        char unit[2];
        qToLittleEndian(u, unit);
        out.append(unit, 2);
    }
    return out;
}

// The new file with the five texts made of random code units (64 KiB in
// all: unpaired surrogates, every script, hardly a line break), each shown
// at size 500.
QByteArray RandomTexts(const QByteArray& newFile, unsigned seed)
{
    // A new document's text, "Text", as the archive writes it.
    const QByteArray text("\xFF\xFE\xFF\x04T\0e\0x\0t\0", 12);
    constexpr int kRecordHead = 25; // enabled, rectangle, anchor
    constexpr int kFace = 14;       // "Arial"
    constexpr int kUnits = 64 * 1024 / 2 / 5;
    std::mt19937 gen(seed);
    QByteArray out = newFile;
    for (qsizetype at = out.indexOf(text); at >= 0; at = out.indexOf(text, at)) {
        std::vector<quint16> units(kUnits);
        for (quint16& u : units)
            u = quint16(gen() & 0xFFFF);
        const QByteArray random = ArchiveString(units);
        out.replace(at, text.size(), random);
        out[at - kRecordHead] = 1;
        qToLittleEndian(qint32(500), out.data() + at + random.size() + kFace);
        at += random.size();
    }
    return out;
}

// Writes the records of a batch settings file field by field.
struct RecordWriter
{
    QByteArray out;
    void U8(quint8 v) { out.append(char(v)); }
    void I32(qint32 v)
    {
        char bytes[4];
        qToLittleEndian(v, bytes);
        out.append(bytes, 4);
    }
    void String(const std::vector<quint16>& units) { out.append(ArchiveString(units)); }
};

// `count` random characters of the Basic Multilingual Plane: every script,
// no surrogates.
std::vector<quint16> RandomCharacters(std::mt19937& gen, int count)
{
    std::vector<quint16> units;
    while (int(units.size()) < count) {
        const auto u = quint16(0x20 + gen() % (0x10000 - 0x20));
        if (u < 0xD800 || u > 0xDFFF)
            units.push_back(u);
    }
    return units;
}

// A file of random values that still parses: every filter on with random
// fields and margins of 16384, the five texts shown with 20-40 random
// characters in random face names at size 500, shadowed and blurred, their
// stored rectangles up to 100,000 pixels wide; random bytes after the
// records up to 64 KiB.
QByteArray RandomTextFile(unsigned seed)
{
    std::mt19937 gen(seed);
    auto any = [&] { return qint32(gen()); };
    auto upTo = [&](int n) { return qint32(gen() % unsigned(n + 1)); };
    RecordWriter w;
    w.U8(1);
    // Scale, Grayscale, Sepia, AutoContrast, Sharpen, Brightness.
    w.U8(1);
    for (int i = 0; i < 4; ++i)
        w.I32(any());
    w.U8(1);
    w.U8(1);
    for (int i = 0; i < 3; ++i) {
        w.U8(1);
        w.I32(any());
    }
    // Frame: a definition file that is not there.
    w.U8(1);
    w.String(RandomCharacters(gen, 12));
    // Margin: every side and the radius at their bound.
    w.U8(1);
    for (int i = 0; i < 5; ++i)
        w.I32(16384);
    for (int i = 0; i < 4; ++i)
        w.U8(quint8(gen()));
    auto head = [&](int maxWidth) {
        w.U8(1);
        const qint32 left = upTo(2000), top = upTo(2000);
        w.I32(left);
        w.I32(top);
        w.I32(left + upTo(maxWidth));
        w.I32(top + upTo(5000));
        w.I32(upTo(4000));
        w.I32(upTo(3000));
    };
    for (int i = 0; i < 4; ++i) {
        head(4000);
        w.String(RandomCharacters(gen, 10)); // a picture that is not there
        w.U8(quint8(gen()));
        w.I32(upTo(4000));
        w.I32(upTo(3000));
    }
    for (int i = 0; i < 5; ++i) {
        head(100000);
        w.String(RandomCharacters(gen, 20 + int(gen() % 21)));
        w.String(RandomCharacters(gen, 4 + int(gen() % 12)));
        w.I32(500);
        w.I32(any());                   // colour
        w.U8(quint8(gen() % 2));        // bold
        w.U8(quint8(gen() % 2));        // italic
        w.U8(quint8(gen() % 2));        // underline
        w.I32(upTo(3));                 // alignment
        w.I32(64 + upTo(191));          // opacity
        w.I32(64 + upTo(191));          // shadow opacity
        w.U8(1);                        // shadow on
        w.I32(any());                   // shadow colour
        w.I32(qint32(gen() % 21) - 10); // shadow x
        w.I32(qint32(gen() % 21) - 10); // shadow y
        w.U8(quint8(gen() % 2));        // antialias
        w.I32(5);                       // blur
    }
    QByteArray out = w.out;
    while (out.size() < 64 * 1024)
        out.append(char(gen() & 0xFF));
    return out;
}

} // namespace

std::vector<DamagedFile> DamagedBatchFiles(const QByteArray& newFile)
{
    if (newFile.size() != tqx::kFileSize)
        throw std::runtime_error("not the file of a new batch document");
    using namespace tqx;
    std::vector<DamagedFile> files = {
        {"font size 5000", With(newFile, {{kText1Size, 5000}})},
        {"font size 50000", With(newFile, {{kText1Size, 50000}})},
        {"shadow blur 1000000", With(newFile, {{kText1Blur, 1000000}})},
        {"shown text of 50000 points, shadow blurred 1000000",
         With(newFile, {{kText1Size, 50000}, {kText1Blur, 1000000}}, {kText1Enabled, kText1Shadow})},
        {"margins 100000", With(newFile,
                                {{kMarginLeft, 100000},
                                 {kMarginLeft + 4, 100000},
                                 {kMarginLeft + 8, 100000},
                                 {kMarginLeft + 12, 100000},
                                 {kMarginRadius, 100000}},
                                {kMarginEnabled})},
        {"custom size 20000 x 20000",
         With(newFile, {{kScalePercent, 0}, {kScaleWidth, 20000}, {kScaleHeight, 20000}}, {kScaleEnabled})},
        {"percent 100000", With(newFile, {{kScalePercent, 100000}}, {kScaleEnabled})},
    };
    // Random files, and random bytes behind the new file's first filters.
    for (unsigned seed = 1; seed <= 4; ++seed)
        files.push_back({"random 64 KiB, seed " + std::to_string(seed), Random(seed, 64 * 1024)});
    for (unsigned seed = 5; seed <= 8; ++seed)
        files.push_back({"new file's head, random 64 KiB after it, seed " + std::to_string(seed),
                         newFile.left(kMarginEnabled) + Random(seed, 64 * 1024)});
    files.push_back(
        {"random64k.tqx: five shown texts of random code units at size 500", RandomTexts(newFile, 9)});
    // Seeds whose texts are short enough, at their random faces, to be drawn.
    for (const unsigned seed : {10u, 21u, 36u})
        files.push_back(
            {"random-text.tqx: every filter, five short random texts at 500 pt, seed " + std::to_string(seed),
             RandomTextFile(seed)});
    return files;
}

} // namespace support
