#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include <QImage>
#include <QPointer>
#include <QSize>

#include <Magick++.h>

#include "batch/overlays/IObject.h"

class PhotoCopyLoader;
class QWidget;

// A picture stamped onto converted photos, stretched to its rectangle and
// drawn with its own opacity.
//
// The picture is never decoded whole on the user-interface thread: choosing
// or loading it reads only its header (the size the rectangle takes), the
// preview draws a copy reduced to about the size it is shown at, decoded on
// a thread of its own when a paint first needs it, and the conversion reads
// the picture at full resolution on its own thread (once per run, shared by
// the run's threads).
class PhotoObject : public IObject
{
public:
    PhotoObject();
    ~PhotoObject() override;

    std::unique_ptr<IObject> Clone() const override;
    void Draw(QPainter* dc) const override;
    void Update() override;
    void EditProperties(QWidget* parent) override;
    void Load(CArchive& ar) override;
    void Store(CArchive& ar) const override;
    void Reset() override;
    void Render(Magick::Image& image, int x, int y) const override;
    void PrepareRender() const override;
    std::string RenderFailure() const override;

    // Told that a chosen picture did not decode after all and the overlay
    // has gone back to what it held before the choice.
    using Refused = std::function<void()>;

    // Takes the picture's upright size from its header: on success the
    // rectangle takes that size and `path` is kept. A file that is no picture
    // (or whose header is damaged or beyond the limits) changes nothing and
    // gives false. The copy for the preview is decoded at once; when the data
    // turns out damaged, the status bar says it cannot be read, the overlay
    // takes back the picture, path and rectangle size it had before the
    // first choice not yet confirmed, and `onRefused` (of that choice) is
    // called. User-interface thread.
    bool LoadImage(const std::string& path, Refused onRefused = {});

    // A copy for the preview has been asked for and not arrived (tests).
    bool IsDecodingCopy() const;
    // No copy is being decoded, stopped ones included (tests).
    bool CopyDecodersIdle() const;

    std::string m_strPath; // local 8-bit encoding
    // What the preview shows: the picture reduced to about the size it is
    // shown at (its own size when that is small). A picture given only in
    // memory, without a path, is also what Render stamps.
    Magick::Image m_image;
    std::uint8_t m_nOpacity = 255;
    QSize m_fullSize; // the picture's upright size in its file; empty without one

protected:
    PhotoObject(const PhotoObject& other);

private:
    // The conversion's picture: stretched to the rectangle and faded, built
    // once from the full picture and shared by a run's copies of the overlay.
    struct RenderSource;

    // What a choice replaced, kept until the chosen picture's copy decodes.
    struct Previous
    {
        std::string path;
        QSize fullSize;
        Magick::Image image;
        QSize rectSize;
        bool copyFailed = false;
        Refused onRefused;
    };
    // The picture of `path` with its upright size `full` takes the overlay.
    void TakePicture(const std::string& path, const QSize& full);
    // Puts back what the choice replaced; false when nothing was waiting.
    bool TakeBackChoice();

    // The full picture stretched to `size` and faded; an empty image when
    // it cannot be read.
    Magick::Image BuildStamp(const QSize& size) const;
    // What Render composites: an empty image when there is nothing to stamp.
    Magick::Image Stamp() const;

    // The copy a paint of `target` in a device of `bound` needs, asked for
    // when the copy held (or coming) does not serve.
    void RequestCopy(const QSize& target, const QSize& bound, QWidget* widget) const;
    void OnCopy(bool ok, const Magick::Image& image, std::uint64_t ticket);
    void DropCopy();

    // What Draw shows: the copy faded and stretched to the rectangle, kept
    // until copy, size or opacity change. Scaled from a faded copy reduced to
    // about 1.5 times the rectangle, so that neither a drag nor a resize step
    // touches more than that. A rectangle larger than kMaxCachedPixels is
    // drawn straight from the faded copy instead (only the exposed part is
    // scaled).
    const QImage& Source(const QSize& target) const;
    const QImage& Shown(const QSize& target) const;
    const void* PictureKey() const;

    static constexpr std::int64_t kMaxCachedPixels = std::int64_t(2048) * 2048;

    std::uint64_t m_nPictureGeneration = 0;            // bumped whenever the picture or its copy is replaced
    std::uint64_t m_nPathGeneration = 0;               // bumped whenever another picture is chosen
    mutable std::unique_ptr<PhotoCopyLoader> m_loader; // made by the first paint that needs a copy
    mutable QSize m_copyAsk;                           // the size the held or coming copy was asked for
    mutable bool m_bCopyFailed = false;                // the picture's data could not be decoded
    std::optional<Previous> m_previous;                // a choice whose data is not confirmed yet
    mutable QPointer<QWidget> m_repaint;               // where the copy is shown, repainted when it arrives
    std::shared_ptr<RenderSource> m_render;            // null for the document's own overlay
    mutable Magick::Image m_stamp;                     // this copy's own view of m_render's picture
    mutable std::uint64_t m_stampBuild = 0;

    mutable QImage m_drawSource; // reduced and faded, premultiplied
    mutable const void* m_drawSourceKey = nullptr;
    mutable std::uint64_t m_drawSourceGeneration = 0;
    mutable int m_drawSourceOpacity = -1;
    mutable QImage m_drawCache;
    mutable const void* m_drawCacheKey = nullptr;
    mutable std::uint64_t m_drawCacheGeneration = 0;
    mutable QSize m_drawCacheSize;
    mutable int m_drawCacheOpacity = -1;
};
