/*
 * Paints a drop shadow below and to the right of m_rcArea by changing pixels of a working picture
 * and drawing it back over the target. PaintDib reads the area plus the depth back through
 * ReadBack. It scales the colour channels of two strips and three rounded corners by a percentage
 * that grows from the minimum to the maximum brightness with distance, then draws the picture in
 * Source mode. PaintPattern instead blacks out pixels by an 8 by 8 dot pattern in two strips at
 * most 4 pixels deep, on a CExtMemoryDC copy of the clip area.
 */
#include "collage/CExtWndShadow.h"

#include <algorithm>
#include <cmath>

#include <QBitmap>
#include <QPaintDevice>
#include <QPainter>

namespace {

// Each colour channel scaled by m percent; the picture has no alpha to keep.
QRgb Darken(QRgb c, unsigned m)
{
    // Example: m = 50 turns (200, 100, 41) into (100, 50, 20); integer division rounds down.
    return qRgb(static_cast<int>(qRed(c) * m / 100), static_cast<int>(qGreen(c) * m / 100),
                static_cast<int>(qBlue(c) * m / 100));
}

} // namespace

CExtWndShadow::CExtMemoryDC::CExtMemoryDC(QPainter& target, const QColor& ground) : m_pTarget(&target)
{
    QPaintDevice* device = target.device();
    if (!device)
        return;
    const QRect deviceRect(0, 0, device->width(), device->height());
    // An empty box leaves the image null, so IsValid is false and nothing is drawn back.
    m_box = target.hasClipping() ? target.clipBoundingRect().toAlignedRect() & deviceRect : deviceRect;
    if (m_box.isEmpty())
        return;
    m_image = QImage(m_box.size(), QImage::Format_RGB32);
    if (m_image.isNull())
        return;
    m_image.fill(ground);
    // Only a picture device can be read; on any other device the surface keeps the ground colour,
    // which Release later draws over the target.
    if (device->devType() == QInternal::Image) {
        const QImage* src = static_cast<const QImage*>(device);
        QPainter copy(&m_image);
        copy.setCompositionMode(QPainter::CompositionMode_Source);
        copy.drawImage(QPoint(0, 0), *src, m_box);
    }
}

CExtWndShadow::CExtMemoryDC::~CExtMemoryDC()
{
    if (!m_bReleased)
        Release(true);
}

void CExtWndShadow::CExtMemoryDC::Release(bool copy)
{
    // At most once: the destructor's copy never repeats an explicit release, and Release(false)
    // discards the surface.
    if (m_bReleased)
        return;
    m_bReleased = true;
    if (copy && !m_image.isNull())
        m_pTarget->drawImage(m_box.topLeft(), m_image);
}

CExtWndShadow::CExtWndShadow()
{
    m_palette.reserve(252);
    // Red is the outer loop, so entries run red, then green, then blue; red values round down, as
    // 255 * 1 / 6 = 42.
    for (int r = 0; r <= 6; ++r) {
        for (int g = 0; g <= 5; ++g) {
            for (int b = 0; b <= 5; ++b)
                m_palette.push_back(qRgb(255 * r / 6, 51 * g, 51 * b));
        }
    }
}

CExtWndShadow::~CExtWndShadow() = default;

QImage CExtWndShadow::ReadBack(QPainter& dc, const QRect& box) const
{
    QImage img(box.size(), QImage::Format_RGB32);
    if (img.isNull())
        return img;
    // Filled first, so on a device that cannot be read the result is the ground colour.
    img.fill(m_clrGround);
    QPaintDevice* device = dc.device();
    if (device && device->devType() == QInternal::Image) {
        // The painter's transform maps these coordinates onto the picture.
        const QRect onDevice = dc.transform().mapRect(box);
        QPainter copy(&img);
        copy.setCompositionMode(QPainter::CompositionMode_Source);
        // The transformed rectangle is read, but it lands at (0, 0) of the working picture
        // unscaled.
        copy.drawImage(QPoint(0, 0), *static_cast<const QImage*>(device), onDevice);
    }
    return img;
}

bool CExtWndShadow::PaintDib(QPainter& dc)
{
    const int L = m_rcArea.left, T = m_rcArea.top, R = m_rcArea.right, B = m_rcArea.bottom;
    const int W = R - L, H = B - T, S = static_cast<int>(m_nDepth);
    // Smaller areas would put corner pieces over each other or outside the picture.
    if (S < 1 || W < 2 * S + 1 || H < 2 * S + 1)
        return false;
    const unsigned b0 = m_nMinBrightness, d = m_nMaxBrightness - m_nMinBrightness;
    // The picture covers the area plus the depth to the right and below; its pixel (0, 0) is the
    // target point (L, T).
    QImage dib = ReadBack(dc, QRect(L, T, W + S, H + S));
    if (dib.isNull())
        return false;
    m_pDibBits = reinterpret_cast<QRgb*>(dib.bits());
    const int stride = static_cast<int>(dib.bytesPerLine() / sizeof(QRgb));
    auto darken = [&](int x, int y, unsigned m) {
        const int col = x - L, row = y - T;
        // Points outside the working picture are skipped, so corner pieces never write out of
        // bounds.
        if (col < 0 || row < 0 || col >= W + S || row >= H + S)
            return;
        QRgb& px = m_pDibBits[row * stride + col];
        px = Darken(px, m);
    };
    for (int i = 0; i < S; ++i) {
        // Example: depth 4, brightness 50 to 100 gives 50, 62, 75 and 87 percent, strip row 0
        // nearest the area.
        const unsigned mi = b0 + static_cast<unsigned>(i) * d / static_cast<unsigned>(S);
        // The bottom strip starts at 2 x depth + 1 past the left edge, just right of the
        // lower-left corner piece.
        for (int x = L + 2 * S + 1; x <= R - 1; ++x)
            darken(x, B - 1 + i, mi);
        // The right strip starts at 2 x depth below the top, just under the upper-right corner
        // piece.
        for (int y = T + 2 * S; y <= B - 2; ++y)
            darken(R + i, y, mi);
        for (int k = 0; k < S; ++k) {
            // Only points within the quarter circle of radius depth are kept. Example with depth
            // 4: (3, 3) is skipped since 18 > 16, and (2, 3) gets distance 3, as strip row 3 does.
            if (i * i + k * k > S * S)
                continue;
            const unsigned dist = static_cast<unsigned>(std::sqrt(static_cast<double>(i * i + k * k)));
            const unsigned m = b0 + dist * d / static_cast<unsigned>(S);
            darken(R + i, B - 1 + k, m);
            // The same offsets, mirrored: x runs left for the lower-left corner, y runs up for the
            // upper-right one.
            darken(L + 2 * S - i, B - 1 + k, m);
            darken(R + i, T + 2 * S - 1 - k, m);
        }
    }
    m_pDibBits = nullptr;
    dc.save();
    // Source mode writes the changed pixels as they are; save and restore give back the caller's
    // mode.
    dc.setCompositionMode(QPainter::CompositionMode_Source);
    dc.drawImage(QPoint(L, T), dib);
    dc.restore();
    return true;
}

bool CExtWndShadow::PaintPattern(QPainter& dc)
{
    const int L = m_rcArea.left, T = m_rcArea.top, R = m_rcArea.right, B = m_rcArea.bottom;
    const int S = static_cast<int>(m_nDepth);
    if (S < 1 || R <= L || B <= T)
        return false;
    // Rows of the 8 x 8 dot pattern, leftmost pixel in the top bit; 0 bits turn black.
    static const unsigned char kRows[8] = {0x55, 0xFF, 0xAA, 0xFF, 0x55, 0xFF, 0xAA, 0xFF};
    CExtMemoryDC mem(dc, m_clrGround);
    if (!mem.IsValid())
        return false;
    QImage& img = mem.Image();
    const QPoint origin = mem.Origin();
    // The dotted strips are at most 4 pixels deep, whatever m_nDepth is.
    const int s = std::min(S, 4);
    auto blit = [&](int x0, int y0, int x1, int y1) { // inclusive, target coordinates
        for (int y = y0; y <= y1; ++y) {
            const int row = y - origin.y();
            if (row < 0 || row >= img.height())
                continue;
            QRgb* line = reinterpret_cast<QRgb*>(img.scanLine(row));
            // The double modulo keeps the index in 0..7 for negative coordinates, so the dots stay
            // fixed to target coordinates: y = -1 uses row 7.
            const unsigned char bits = kRows[((y % 8) + 8) % 8];
            for (int x = x0; x <= x1; ++x) {
                const int col = x - origin.x();
                if (col < 0 || col >= img.width())
                    continue;
                if (!(bits & (0x80 >> (((x % 8) + 8) % 8))))
                    line[col] = qRgb(0, 0, 0);
            }
        }
    };
    // The bottom strip lies below the area and runs s past its right edge; the right strip runs
    // from s below the top to the area's last row.
    blit(L + s, B, R + s - 1, B + s - 1);
    blit(R, T + s, R + s - 1, B - 1);
    dc.save();
    dc.setCompositionMode(QPainter::CompositionMode_Source);
    // The whole surface, ground and dots, is drawn over the target, so on a device that cannot be
    // read the clip area shows the ground colour.
    mem.Release(true);
    dc.restore();
    return true;
}
