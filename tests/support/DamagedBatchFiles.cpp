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
    return files;
}

} // namespace support
