#pragma once

#include <mutex>
#include <vector>

#include <QImage>
#include <QPoint>
#include <QSize>
#include <QString>

class QPainter;
namespace Magick {
class Image;
}

// An image list of cell-sized pictures with 24-bit colour and no mask. Loader
// threads replace entries while the user-interface thread draws them: replace,
// resize and draw are serialised by one lock. Creation happens on the
// user-interface thread before any worker uses the list.
class ThumbnailList
{
public:
    ThumbnailList() = default;
    ~ThumbnailList() = default;
    ThumbnailList(const ThumbnailList&) = delete;
    ThumbnailList& operator=(const ThumbnailList&) = delete;

    // Makes an empty list of cx x cy cells; the cell fields are set only when
    // this succeeds.
    bool Create(int cx, int cy);

    // Grows or shrinks the list; new entries are blank white cells.
    void SetImageCount(int count);
    int GetImageCount() const;

    // Copies the colour of `bitmap` into entry `index`; a fourth byte is not
    // kept. An index the list does not hold changes nothing and gives false.
    bool Replace(int index, const QImage& bitmap);

    // A copy of entry `index`, Format_RGB32; null for a missing index.
    QImage GetImage(int index) const;

    void Draw(QPainter* painter, int index, const QPoint& point) const;

    // Builds the cell of the picture at `path` (white cell, picture shrunk to
    // fit and centred, light gray outline) into entry `index`. False when the
    // picture cannot be read; the entry then keeps what it had. Any thread.
    bool LoadThumbnail(QString path, int index);
    // As LoadThumbnail, from a picture already decoded (possibly reduced) whose full
    // resolution is `full`.
    bool SetThumbnail(const Magick::Image& picture, const QSize& full, int index);

    int m_cxCell = 0;
    int m_cyCell = 0;

private:
    QImage BlankCell() const;

    mutable std::mutex m_mutex;
    QSize m_cell; // size the list was created with
    std::vector<QImage> m_images;
};
