#pragma once

#include <cstdint>
#include <string>

#include <QImage>
#include <QSize>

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
    // What Draw shows: the picture at the rectangle's size and faded, kept
    // until picture, size or opacity change, scaled from a faded copy
    // reduced to about 1.5 times the rectangle, so that neither a drag nor a
    // resize step touches the full picture. Drawing only; Render uses the
    // full picture.
    const QImage& Shown() const;
    const void* PictureKey() const;

    std::uint64_t m_nPictureGeneration = 0; // bumped whenever the picture is replaced
    mutable QImage m_drawSource;            // reduced and faded, premultiplied
    mutable const void* m_drawSourceKey = nullptr;
    mutable std::uint64_t m_drawSourceGeneration = 0;
    mutable int m_drawSourceOpacity = -1;
    mutable QImage m_drawCache;
    mutable const void* m_drawCacheKey = nullptr;
    mutable std::uint64_t m_drawCacheGeneration = 0;
    mutable QSize m_drawCacheSize;
    mutable int m_drawCacheOpacity = -1;
};
