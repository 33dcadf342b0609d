#pragma once

#include <string>
#include <vector>

#include "batch/filters/Filter.h"
#include "collage/FrameDefinition.h"

// Draws a decorative frame around the picture. The definition in force lives
// in the filter itself (the frame definition's fields) and is parsed again
// from its path when settings are loaded. Apply only reads the fields.
class FrameFilter : public Filter, public FrameDefinition
{
public:
    explicit FrameFilter(std::string name);

    void Apply(Magick::Image& image) override;
    // Parses the stored definition again; a file that no longer opens leaves no frame.
    void Load(CArchive& ar) override;
    void Store(CArchive& ar) override;
    // Empties the definition path only.
    void Reset() override;
    std::unique_ptr<Filter> Clone() const override;

    // False only when the file cannot be opened; the previous definition then stays.
    bool ParseFrameDefinition(const std::string& path);
    void DrawEdges(const Magick::Image& framePicture, Magick::Image& canvas) const;
    void DrawCorners(const Magick::Image& framePicture, Magick::Image& canvas) const;
    // The bytes after the four-byte prefix of the ".bif" file named by path
    // (its extension replaced); -1 when there is no such file.
    static int ReadFrameImage(const std::string& path, std::vector<unsigned char>& data);
};
