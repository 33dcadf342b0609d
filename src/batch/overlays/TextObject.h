#pragma once

#include <cstdint>
#include <memory>

#include <QImage>
#include <QPointer>
#include <QString>

#include <Magick++.h>

#include "batch/overlays/IObject.h"

template <typename Result> class NewestRequestWorker;

// A text stamped onto converted photos. Its rectangle always has the measured
// size of the text; resizing it with a handle picks the font size that fits.
// Colours are COLORREF values (0x00BBGGRR).
class TextObject : public IObject
{
public:
    TextObject();
    ~TextObject() override;

    void AdjustRect(int nHandle, CRect* pRect) override;
    std::unique_ptr<IObject> Clone() const override;
    void GetBounds(RECT* r) const override;
    // On a widget the pending pictures are built on a worker and the widget
    // repainted when they come (what is held meanwhile is drawn); on any
    // other device (a print, a picture of the preview) they are built first.
    void Draw(QPainter* dc) const override;
    // Measures; the pictures wait for the next Draw, the ones held are drawn
    // until then.
    void Update() override;
    // Measures only; the pictures held are dropped.
    void UpdateRect() override;
    void EditProperties(QWidget* parent) override;
    void Load(CArchive& ar) override;
    void Store(CArchive& ar) const override;
    void Reset() override;
    void Render(Magick::Image& image, int x, int y) const override;

    // out = (0, 0, width, height) of the text at `size` points.
    void Measure(RECT* out, int size) const;
    // Draws the text into a new transparent picture of the rectangle's size,
    // blurred by `blur` when not 0. Nothing happens for an empty text.
    void RenderText(int color, Magick::Image* out, int opacity, int blur) const;
    // Sets m_nSize to the largest size whose text fits `target`.
    void FitFontSize(const RECT& target);
    QString GetFaceName() const { return m_strFace; }

    // The preview pictures are not yet those of the current settings.
    bool PicturesPending() const { return m_bPicturesPending; }
    // Builds the pending pictures now, on this thread.
    void EnsurePictures() const;

    // Preview caches of the rectangle's size, built for the first Draw after
    // a change (user-interface thread only).
    mutable Magick::Image m_imgText;
    mutable Magick::Image m_imgShadow; // rebuilt only while the shadow is on
    QString m_strText = QStringLiteral("Text");
    QString m_strFace = QStringLiteral("Arial");
    int m_nSize = 28;
    // Largest size in points, shadow offset and blur a file may give.
    static constexpr int kMaxSize = 500;
    static constexpr int kMaxShadowOffset = 10;
    static constexpr int kMaxBlur = 5;
    // Largest text picture in pixels (4096 x 1536); a larger text is measured
    // but not drawn. The library keeps 10 bytes a pixel, so one picture stays
    // under 64 MiB.
    static constexpr std::int64_t kMaxPixels = std::int64_t(4096) * 1536;
    int m_color = 0xFF0000;
    bool m_bBold = false;
    bool m_bItalic = false;
    bool m_bUnderline = false;
    int m_nAlign = 0; // 0 left, 1 centre, anything else right
    int m_nOpacity = 255;
    bool m_bShadow = false;
    int m_nShadowOpacity = 255;
    int m_shadowColor = 0x000000;
    int m_nShadowX = 0;
    int m_nShadowY = 0;
    int m_nBlur = 0;
    bool m_bAntialias = true;
    double m_dAspect = 0.0; // width / height of the measured text, 0 when either is 0

protected:
    TextObject(const TextObject& other);

    void BeginTrack() override;
    void CancelTrack() override;

private:
    struct Pictures;
    using Builder = NewestRequestWorker<Pictures>;

    // Sets the rectangle's size and the aspect from the text at m_nSize.
    void MeasureRect();
    // The pictures are out of date: a build asked for them is superseded.
    void InvalidatePictures();
    // The preview pictures of the current settings and rectangle (any thread).
    void MakePictures(Pictures& pictures) const;
    // The preview caches for the current settings and rectangle, now.
    void BuildPictures() const;
    // Asks the worker for the pending pictures; `widget` is repainted when they come.
    void RequestPictures(QWidget* widget) const;
    void OnPictures(Pictures& pictures) const;
    // Everything the text dialog edits, taken from `other`.
    void CopySettings(const TextObject& other);

    int m_nSizeBeforeTrack = 0;
    mutable bool m_bPicturesPending = false; // the caches are not those of the settings
    mutable std::uint64_t m_nBuild = 0;      // bumped on every change of the settings or size
    mutable std::uint64_t m_nRequested = 0;  // the build asked of the worker
    mutable QPointer<QWidget> m_repaint;     // where the pictures are shown
    mutable QImage m_bmpText;                // m_imgText premultiplied, as drawn
    mutable QImage m_bmpShadow;
    // Made by the first Draw that needs pictures; last, so that it stops
    // before anything its handler uses goes.
    mutable std::unique_ptr<Builder> m_builder;
};
