#pragma once

#include <string>

class ConversionJob;

// Where a source is written: the folder, the source's name from its last '/'
// up to its last dot (the whole name when it has no dot), then `ext` (with
// its dot).
std::string OutputPath(const std::string& ext, const std::string& path, const std::string& folder);

// Converts one file with the job's filters and overlays: read upright,
// filtered while the job's switch is on, every enabled overlay stamped at
// its anchor, written with the quality into the folder. The target is
// replaced only by a complete new file. False when the file could not be
// converted; no image-library exception leaves it. Any thread, as long as
// the job is not used by another one at the same time.
bool ConvertFile(const std::string& ext, const ConversionJob& job, const std::string& path,
                 const std::string& folder, int quality);
