#pragma once

#include <string>
#include <vector>

#include <QByteArray>

// Damaged batch settings files, as hand edits and broken disks make them:
// values no dialog gives, patched into the 677-byte file of a new batch
// document, and random bytes. Shared by the document's tests and the
// benchmark that times opening them.
namespace support {

struct DamagedFile
{
    std::string name; // names the case in test and benchmark output
    QByteArray bytes;
};

// Byte offsets in the new document's file.
namespace tqx {
constexpr int kFileSize = 677;
constexpr int kScaleEnabled = 1; // then interpolation, percent, width, height
constexpr int kScalePercent = 6; // below 1: the custom size
constexpr int kScaleWidth = 10;
constexpr int kScaleHeight = 14;
constexpr int kMarginEnabled = 40; // then left, top, right, bottom, radius
constexpr int kMarginLeft = 41;
constexpr int kMarginRadius = 57;
constexpr int kText1Enabled = 217; // the fifth overlay, the first text
constexpr int kText1Size = 268;
constexpr int kText1Shadow = 291;
constexpr int kText1Blur = 305;
} // namespace tqx

// `newFile` is a new document's file (677 bytes; anything else throws). The
// random files are the same on every call: random64k.tqx, the five texts
// shown at size 500 with 64 KiB of random code units, and last three
// random-text.tqx files that parse to the end: every filter on, margins
// 16384, the five texts shown, shadowed and blurred, each of 20-40 random
// characters in a random face at size 500.
std::vector<DamagedFile> DamagedBatchFiles(const QByteArray& newFile);

} // namespace support
