#pragma once

#include <memory>
#include <vector>

#include <QColor>
#include <QImage>
#include <QRect>
#include <QRgb>

#include "framework/CRect.h"

class QPainter;

// The soft drop shadow below and right of a rectangle, drawn by darkening what lies there.
// Made, used and dropped inside one paint. A widget cannot be read back, so on a widget the
// painter works on a picture of the area filled with the ground colour; on a picture it reads
// the picture itself.
class CExtWndShadow
{
public:
    // An off-screen surface for a target painter: its clip box (or the whole device), in the
    // target's coordinates. Released with copying it draws itself back onto the target.
    class CExtMemoryDC
    {
    public:
        CExtMemoryDC(QPainter& target, const QColor& ground);
        ~CExtMemoryDC();
        CExtMemoryDC(const CExtMemoryDC&) = delete;
        CExtMemoryDC& operator=(const CExtMemoryDC&) = delete;

        bool IsValid() const { return !m_image.isNull(); }
        // The surface and the target position of its top-left pixel.
        QImage& Image() { return m_image; }
        QPoint Origin() const { return m_box.topLeft(); }
        void Release(bool copy);

    private:
        QPainter* m_pTarget;
        QRect m_box;
        QImage m_image;
        bool m_bReleased = false;
    };

    CExtWndShadow();
    ~CExtWndShadow();

    // The shadow by pixels (screens of more than 8 bits per pixel). False, nothing drawn, when
    // the area is too small for it (narrower or shorter than 2 x depth + 1) or no working
    // picture can be made.
    bool PaintDib(QPainter& dc);
    // The dotted shadow (screens of 8 bits per pixel or fewer). False when nothing is drawn.
    bool PaintPattern(QPainter& dc);

    CRect m_rcArea;
    unsigned m_nDepth = 0;
    unsigned m_nMinBrightness = 0;
    unsigned m_nMaxBrightness = 0;
    // 252 colours: red in sevenths, green and blue in sixths.
    std::vector<QRgb> m_palette;
    // The ground under the shadow where the target cannot be read back.
    QColor m_clrGround{190, 190, 190};
    // The working picture's pixels during PaintDib, null otherwise.
    QRgb* m_pDibBits = nullptr;

private:
    // The pixels of the target at `box` (target coordinates): read from a picture target,
    // else the ground colour.
    QImage ReadBack(QPainter& dc, const QRect& box) const;
};
