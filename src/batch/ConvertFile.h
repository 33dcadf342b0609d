#pragma once

#include <functional>
#include <string>

#include "batch/ConvertResult.h"

class ConversionJob;

// Where a source is written: the folder, the source's name from its last '/'
// up to its last dot (the whole name when it has no dot), then `ext` (with
// its dot).
std::string OutputPath(const std::string& ext, const std::string& path, const std::string& folder);

// Runs `write` (which writes the finished file and tells whether that
// worked) or skips it, and returns false only when a write it ran failed:
// a caller's way of ordering the writes of one output path.
using WriteGate = std::function<bool(const std::function<bool()>& write)>;

// Converts one file with the job's filters and overlays: read upright,
// filtered while the job's switch is on, every enabled overlay stamped at
// its anchor, written with the quality into the folder (through `gate` when
// given). The target is replaced only by a complete new file. No
// image-library exception leaves it. Inside a raised ImageLibraryStop scope
// the file is abandoned, unwritten ("stopped"). Any thread, as long as the
// job is not used by another one at the same time.
ConvertResult ConvertFile(const std::string& ext, const ConversionJob& job, const std::string& path,
                          const std::string& folder, int quality, const WriteGate& gate = {});
