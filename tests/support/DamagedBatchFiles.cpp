#include "DamagedBatchFiles.h"

#include <random>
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
    return files;
}

} // namespace support
