#pragma once

#include <cstdint>
#include <string>

#include <Magick++.h>

#include "batch/overlays/IObject.h"

// A picture stamped onto converted photos, stretched to its rectangle and
// drawn with its own opacity.
class PhotoObject : public IObject
{
public:
    PhotoObject() = default;

    std::unique_ptr<IObject> Clone() const override;
    void Draw(QPainter* dc) const override;
    void Update() override;
    void EditProperties(QWidget* parent) override;
    void Load(CArchive& ar) override;
    void Store(CArchive& ar) const override;
    void Reset() override;
    void Render(Magick::Image& image, int x, int y) const override;

    // Reads the picture (turned upright); on success the rectangle takes its
    // size and `path` is kept. On failure path and rectangle stay unchanged.
    bool LoadImage(const std::string& path);

    std::string m_strPath; // local 8-bit encoding
    Magick::Image m_image;
    std::uint8_t m_nOpacity = 255;

protected:
    PhotoObject(const PhotoObject& other);

private:
    // The picture stretched to the rectangle with the opacity applied; an
    // empty image when there is nothing to show.
    Magick::Image Prepare() const;
};
