#pragma once

#include <cstddef>
#include <cstdint>

#include <QByteArray>

// Start-up shared by the fuzz targets: an offscreen QGuiApplication (text is
// measured), the image library with the program's limits, test-mode
// settings and an empty working folder of its own, so that paths named by
// the input find nothing the fuzzer did not make. Called once per process.
void InitFuzzProcess();

// The input as bytes, without a copy; valid during the call only.
inline QByteArray FuzzBytes(const std::uint8_t* data, std::size_t size)
{
    return QByteArray::fromRawData(reinterpret_cast<const char*>(data), qsizetype(size));
}
