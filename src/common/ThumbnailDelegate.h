#pragma once

#include <QStyledItemDelegate>

class ThumbnailList;

// Draws a thumbnail list's cell: the row's image-list entry centred at the
// top, its text below, elided to the cell's width. Every cell has the same
// size, from the image list's cell size and the font.
class ThumbnailDelegate : public QStyledItemDelegate
{
    Q_OBJECT
public:
    explicit ThumbnailDelegate(QObject* parent = nullptr);
    ~ThumbnailDelegate() override;

    // The image list cells are drawn from; not owned, may be null (no image).
    void SetImageList(const ThumbnailList* list) { m_list = list; }
    const ThumbnailList* GetImageList() const { return m_list; }

    // The size of every cell for `font`.
    QSize CellSize(const QFont& font) const;

    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;

private:
    QSize ImageSize() const;

    const ThumbnailList* m_list = nullptr;
};
