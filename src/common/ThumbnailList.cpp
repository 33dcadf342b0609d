/*
 * Holds one cell-sized picture per entry for the thumbnail views; loader threads fill the entries
 * and the delegate draws them. Create fixes the cell size and empties the list, and SetImageCount
 * sizes the list with white cells. LoadThumbnail or SetThumbnail builds a framed, centred picture
 * that Replace copies into an entry. The mutex guards the cell size and the entries; the public
 * cell fields are set by Create and read by the builders.
 */
#include "common/ThumbnailList.h"

#include <algorithm>

#include <QPainter>

#include <Magick++.h>

#include "common/ImageHelpers.h"
#include "framework/ImageLibraryThreadScope.h"

namespace {

// The size the library fits `size` into a w x h box with, aspect kept.
QSize FitSize(const QSize& size, int w, int h)
{
    // GetMagickGeometry takes width and height as the picture's size and writes back the fitted
    // size; x and y are outputs left unused.
    long x = 0;
    long y = 0;
    unsigned long width = unsigned(size.width());
    unsigned long height = unsigned(size.height());
    const std::string geometry = Magick::Geometry(unsigned(w), unsigned(h));
    MagickLib::GetMagickGeometry(geometry.c_str(), &x, &y, &width, &height);
    return QSize(int(width), int(height));
}

} // namespace

bool ThumbnailList::Create(int cx, int cy)
{
    // A failed call keeps the earlier cell size and entries.
    if (cx <= 0 || cy <= 0)
        return false;
    {
        const std::lock_guard<std::mutex> lock(m_mutex);
        m_cell = QSize(cx, cy);
        m_images.clear();
    }
    m_cxCell = cx;
    m_cyCell = cy;
    return true;
}

QImage ThumbnailList::BlankCell() const
{
    QImage cell(m_cell, QImage::Format_RGB32);
    cell.fill(Qt::white);
    return cell;
}

void ThumbnailList::SetImageCount(int count)
{
    const std::lock_guard<std::mutex> lock(m_mutex);
    // Before a successful Create the cell size is empty and the count stays as it is; a negative
    // count empties the list, and entries that remain keep their pictures.
    if (m_cell.isEmpty())
        return;
    m_images.resize(std::size_t(std::max(count, 0)), BlankCell());
}

int ThumbnailList::GetImageCount() const
{
    const std::lock_guard<std::mutex> lock(m_mutex);
    return int(m_images.size());
}

bool ThumbnailList::Replace(int index, const QImage& bitmap)
{
    if (bitmap.isNull())
        return false;
    // The list keeps colour only: the fourth byte of a 32-bit bitmap (opacity
    // in a raw bitmap) is dropped rather than read as alpha.
    QImage source =
        bitmap.format() == QImage::Format_ARGB32 || bitmap.format() == QImage::Format_ARGB32_Premultiplied
            ? bitmap
            : bitmap.convertToFormat(QImage::Format_RGB32);
    const std::lock_guard<std::mutex> lock(m_mutex);
    if (index < 0 || index >= int(m_images.size()))
        return false;
    // Parts of the cell that the source does not cover stay black, and a larger source is cut at
    // the right and bottom, not scaled.
    QImage cell(m_cell, QImage::Format_RGB32);
    cell.fill(Qt::black);
    const int w = std::min(cell.width(), source.width());
    const int h = std::min(cell.height(), source.height());
    for (int y = 0; y < h; ++y) {
        const auto* in = reinterpret_cast<const QRgb*>(source.constScanLine(y));
        auto* out = reinterpret_cast<QRgb*>(cell.scanLine(y));
        // Setting the top byte makes every copied pixel opaque, whatever the source held there.
        for (int x = 0; x < w; ++x)
            out[x] = in[x] | 0xFF000000u;
    }
    m_images[std::size_t(index)] = cell;
    return true;
}

QImage ThumbnailList::GetImage(int index) const
{
    const std::lock_guard<std::mutex> lock(m_mutex);
    if (index < 0 || index >= int(m_images.size()))
        return QImage();
    return m_images[std::size_t(index)];
}

void ThumbnailList::Draw(QPainter* painter, int index, const QPoint& point) const
{
    const std::lock_guard<std::mutex> lock(m_mutex);
    if (!painter || index < 0 || index >= int(m_images.size()))
        return;
    painter->drawImage(point, m_images[std::size_t(index)]);
}

bool ThumbnailList::LoadThumbnail(QString path, int index)
{
    // A team of threads costs more than it gives on a cell-sized picture,
    // and loaders already run one per core.
    const ImageLibraryThreadScope singleThreaded(1);
    const int w = m_cxCell;
    const int h = m_cyCell;
    try {
        const qsizetype dot = path.lastIndexOf(QLatin1Char('.'));
        // Only a lower-case bif extension counts; a path without a dot is compared whole.
        const bool bif = (dot < 0 ? path : path.mid(dot + 1)) == QLatin1String("bif");
        // A photo far larger than the cell is decoded reduced, to at least twice
        // the cell; the fit below is still taken from its full size.
        Magick::Image picture;
        QSize full;
        if (!LoadImageReduced(picture, path, bif ? kBifPrefix : 0, QSize(2 * w, 2 * h), &full))
            return false;

        return SetThumbnail(picture, full, index);
    } catch (const Magick::Exception&) {
        return false;
    }
}

bool ThumbnailList::SetThumbnail(const Magick::Image& source, const QSize& full, int index)
{
    // The same one-thread scope is taken here because a caller may pass a picture it decoded
    // itself, without going through LoadThumbnail.
    const ImageLibraryThreadScope singleThreaded(1);
    const int w = m_cxCell;
    const int h = m_cyCell;
    try {
        Magick::Image picture = source;
        Magick::Image cell(Magick::Geometry(unsigned(w), unsigned(h)), Magick::Color("white"));
        // Pictures no larger than the cell keep their size and are only centred.
        if (full.width() > w || full.height() > h) {
            if (full == QSize(int(picture.columns()), int(picture.rows()))) {
                picture.scale(Magick::Geometry(unsigned(w), unsigned(h)));
            } else {
                // A reduced decode is scaled to the exact size its full resolution would fit to,
                // so its thumbnail matches that of a full decode; e.g. a 4000 x 3000 photo in a
                // 100 x 100 cell becomes 100 x 75, whatever size it was decoded at.
                const QSize fit = FitSize(full, w, h);
                Magick::Geometry exact(unsigned(fit.width()), unsigned(fit.height()));
                exact.aspect(true);
                picture.scale(exact);
            }
        }
        // Centring offsets, e.g. (100 - 75) / 2 = 12 rows above a 100 x 75 picture in a 100 x 100
        // cell.
        cell.composite(picture, (w - int(picture.columns())) / 2, (h - int(picture.rows())) / 2,
                       Magick::OverCompositeOp);

        cell.fillColor(Magick::Color()); // unset: transparent, the outline stays hollow
        cell.strokeColor(Magick::Color("lightgray"));
        cell.strokeWidth(1.0);
        // The outline runs along the outermost pixels, so it covers the picture's edge wherever
        // the picture fills the cell.
        cell.draw(Magick::DrawableRectangle(0, 0, double(cell.columns()) - 1, double(cell.rows()) - 1));

        Replace(index, ImageToHBitmap(cell, false));
        return true;
    } catch (const Magick::Exception&) {
        return false;
    }
}
