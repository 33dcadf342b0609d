#include "collage/FrameDefinition.h"

#include <algorithm>
#include <climits>

#include <QByteArray>
#include <QSize>

#include <Magick++.h>

#include "collage/FrameFiles.h"
#include "common/ImageHelpers.h"
#include "common/StringHelpers.h"
#include "framework/ImageLibraryLimits.h"
#include "framework/RegularFile.h"

namespace {

// Largest frame corner, blank or part size a definition may give.
constexpr int kMaxFramePartSize = 4096;

// The atoi rules, but a number beyond the int range saturates instead of
// being undefined.
int LeadingInt(const std::string& text)
{
    auto isSpace = [](char c) { return c == ' ' || (c >= '\t' && c <= '\r'); };
    size_t i = 0;
    while (i < text.size() && isSpace(text[i]))
        ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) {
        negative = text[i] == '-';
        ++i;
    }
    long long value = 0;
    for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
        if (value <= static_cast<long long>(INT_MAX) + 1)
            value = value * 10 + (text[i] - '0');
    }
    if (negative)
        value = -value;
    if (value > INT_MAX)
        return INT_MAX;
    if (value < INT_MIN)
        return INT_MIN;
    return static_cast<int>(value);
}

// Joins the definition's folder and the picture name, then swaps the
// extension for ".bif".
std::string FramePicturePath(const std::string& definitionPath, const std::string& value)
{
    const size_t slash = definitionPath.find_last_of("/\\");
    std::string joined = slash == std::string::npos ? value : definitionPath.substr(0, slash + 1) + value;
    const size_t dot = joined.rfind('.');
    if (dot != std::string::npos)
        joined.erase(dot);
    return joined + ".bif";
}

// Sizes of frame parts: bounded, so that a damaged definition cannot ask for
// a frame of gigabytes or make a sum overflow.
void ParseSizeList(const std::string& text, int* values, int count)
{
    ParseIntList(text, values, count);
    for (int i = 0; i < count; ++i)
        values[i] = std::clamp(values[i], 0, kMaxFramePartSize);
}

struct PartKey
{
    const char* key;
    FramePart part;
};

constexpr PartKey kPartKeys[] = {
    {"frame_corner_upleft", FRAME_PART_UPLEFT},   {"frame_corner_upmid", FRAME_PART_UPMID},
    {"frame_corner_upright", FRAME_PART_UPRIGHT}, {"frame_corner_ctleft", FRAME_PART_CTLEFT},
    {"frame_corner_ctright", FRAME_PART_CTRIGHT}, {"frame_corner_btleft", FRAME_PART_BTLEFT},
    {"frame_corner_btmid", FRAME_PART_BTMID},     {"frame_corner_btright", FRAME_PART_BTRIGHT},
};

void ApplyLine(FrameDefinition& def, const std::string& path, const std::string& line)
{
    const size_t eq = line.find('=');
    const std::string key = eq == std::string::npos ? line : line.substr(0, eq);
    const std::string value = eq == std::string::npos ? line : line.substr(eq + 1);

    if (key == "frame_file") {
        def.imagePath = FramePicturePath(path, value);
    } else if (key == "title") {
        if (def.title.empty())
            def.title = value;
    } else if (key == "frame_type") {
        if (value == "opaque")
            def.type = FRAME_TYPE_OPAQUE;
        else if (value == "transparent")
            def.type = FRAME_TYPE_TRANSPARENT;
        else if (value == "transparent_resize")
            def.type = FRAME_TYPE_TRANSPARENT_RESIZE;
        else if (value == "transparent_tile")
            def.type = FRAME_TYPE_TRANSPARENT_TILE;
        else
            def.type = FRAME_TYPE_UNKNOWN;
    } else if (key == "frame_corner") {
        ParseSizeList(value, def.corner, 4);
    } else if (key == "frame_blank") {
        ParseSizeList(value, def.blank, 4);
    } else if (key == "frame_border") {
        if (value == "tile")
            def.border = FRAME_BORDER_TILE;
        else if (value == "stretch")
            def.border = FRAME_BORDER_STRETCH;
    } else {
        for (const PartKey& pk : kPartKeys) {
            if (key == pk.key) {
                ParseSizeList(value, def.partSize[pk.part], 2);
                def.hasPartSizes = true;
                break;
            }
        }
    }
}

// The size of a frame picture (four-byte prefix) that decodes, from a decode reduced as far
// as the readers go (a PNG streamed row by row, a JPEG at an eighth), so that a definition
// read never holds a large picture whole. Empty when it does not decode.
QSize FramePictureSize(const QString& path)
{
    constexpr int kPrefix = 4;
    Magick::Image picture;
    QSize full;
    if (!LoadImageReduced(picture, path, kPrefix, QSize(1, 1), &full))
        return {};
    return full.isEmpty() ? QSize(static_cast<int>(picture.columns()), static_cast<int>(picture.rows()))
                          : full;
}

} // namespace

void ParseIntList(const std::string& text, int* values, int count)
{
    for (int i = 0; i < count; ++i)
        values[i] = 0;
    std::string rest = text;
    for (int i = 0; i < count && !rest.empty(); ++i) {
        values[i] = LeadingInt(rest);
        const size_t blank = rest.find(' ');
        if (blank != std::string::npos)
            rest.erase(0, blank + 1);
    }
}

bool ReadFrameDefinitionText(FrameDefinition& def, const std::string& path)
{
    // A definition is a few lines of text: anything but a small regular file
    // is refused before it is read.
    QByteArray bytes;
    if (RegularFile::Read(ResolveStoredPath(AnsiToWide(path)), 0, ImageLibraryLimits::kMaxDefinitionFileBytes,
                          bytes) != RegularFile::Status::Ok)
        return false;

    def.hasPartSizes = false;
    qsizetype start = 0;
    while (start < bytes.size()) {
        qsizetype end = bytes.indexOf('\n', start);
        if (end < 0)
            end = bytes.size();
        qsizetype lineEnd = end;
        if (end < bytes.size() && lineEnd > start && bytes[lineEnd - 1] == '\r')
            --lineEnd;
        if (lineEnd > start)
            ApplyLine(def, path, std::string(bytes.constData() + start, lineEnd - start));
        start = end + 1;
    }

    def.definitionPath = path;
    return true;
}

bool ReadFrameDefinition(FrameDefinition& def, const std::string& path)
{
    if (!ReadFrameDefinitionText(def, path))
        return false;
    if (!def.imagePath.empty()) {
        const QSize size = FramePictureSize(ResolveStoredPath(AnsiToWide(def.imagePath)));
        if (!size.isEmpty()) {
            def.imageWidth = size.width();
            def.imageHeight = size.height();
        }
    }
    return true;
}
