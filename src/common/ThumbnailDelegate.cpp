/*
 * Paints a thumbnail-list cell, with the picture from the ThumbnailList entry named by the row's
 * ImageRole and the text from its display role, and gives every cell one size. CellSize builds on
 * ImageSize, which falls back to a fixed square while no usable list is set; sizeHint and the
 * view's grid both use CellSize.
 */
#include "common/ThumbnailDelegate.h"

#include <algorithm>

#include <QApplication>
#include <QFontMetrics>
#include <QPainter>

#include "common/ThumbnailList.h"
#include "common/ThumbnailListModel.h"

namespace {

constexpr int kMargin = 4;       // around the picture and the text
constexpr int kTextExtra = 24;   // a text line may be this much wider than the cell
constexpr int kDefaultCell = 64; // without an image list

} // namespace

ThumbnailDelegate::ThumbnailDelegate(QObject* parent) : QStyledItemDelegate(parent) {}

ThumbnailDelegate::~ThumbnailDelegate() = default;

QSize ThumbnailDelegate::ImageSize() const
{
    // A list whose Create has not succeeded still has zero cell fields, so it counts as no list
    // here.
    if (m_list && m_list->m_cxCell > 0 && m_list->m_cyCell > 0)
        return QSize(m_list->m_cxCell, m_list->m_cyCell);
    return QSize(kDefaultCell, kDefaultCell);
}

QSize ThumbnailDelegate::CellSize(const QFont& font) const
{
    const QSize image = ImageSize();
    const QFontMetrics metrics(font);
    // Example: a 64 x 64 cell and a 16-pixel font give 64+24+8 = 96 wide and 64+16+12 = 92 high;
    // the three vertical margins sit above the picture, between picture and text, and below the
    // text.
    return QSize(image.width() + kTextExtra + 2 * kMargin, image.height() + metrics.height() + 3 * kMargin);
}

QSize ThumbnailDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex&) const
{
    return CellSize(option.font);
}

void ThumbnailDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                              const QModelIndex& index) const
{
    QStyleOptionViewItem opt = option;
    initStyleOption(&opt, index);
    const QRect r = option.rect;
    const QSize image = ImageSize();
    // The picture is centred across the cell one margin below its top; when the spare width is
    // odd, the extra pixel goes to the right.
    const QRect imageRect(r.left() + (r.width() - image.width()) / 2, r.top() + kMargin, image.width(),
                          image.height());
    const QFontMetrics metrics(option.font);
    const QRect textRect(r.left() + kMargin / 2, imageRect.bottom() + 1 + kMargin, r.width() - kMargin,
                         metrics.height());
    const bool selected = option.state & QStyle::State_Selected;
    const QPalette::ColorGroup group = !(option.state & QStyle::State_Enabled) ? QPalette::Disabled
                                       : (option.state & QStyle::State_Active) ? QPalette::Active
                                                                               : QPalette::Inactive;

    painter->save();
    if (selected) {
        // The picture gets a highlight frame, the text a highlight band, as a
        // list control in icon view marks its selection.
        painter->fillRect(imageRect.adjusted(-2, -2, 2, 2), option.palette.brush(group, QPalette::Highlight));
    }
    // The frame is filled before the picture is drawn over it, so only a 2-pixel ring around the
    // picture stays highlighted.
    if (m_list)
        m_list->Draw(painter, index.data(ThumbnailListModel::ImageRole).toInt(), imageRect.topLeft());

    const QString text = metrics.elidedText(opt.text, Qt::ElideRight, textRect.width());
    // The band is as wide as the elided text plus one margin, capped at the text line, and centred
    // in it; e.g. 40 pixels of text in an 88-pixel line give a 44-pixel band starting 22 pixels
    // in.
    const int textWidth = std::min(textRect.width(), metrics.horizontalAdvance(text) + kMargin);
    const QRect band(textRect.left() + (textRect.width() - textWidth) / 2, textRect.top(), textWidth,
                     textRect.height());
    if (selected) {
        painter->fillRect(band, option.palette.brush(group, QPalette::Highlight));
        painter->setPen(option.palette.color(group, QPalette::HighlightedText));
    } else {
        painter->setPen(option.palette.color(group, QPalette::Text));
    }
    painter->setFont(option.font);
    painter->drawText(textRect, Qt::AlignHCenter | Qt::AlignTop | Qt::TextSingleLine, text);
    // The dotted focus frame follows the band and is drawn only on a focused item that is also
    // selected.
    if (option.state & QStyle::State_HasFocus && selected) {
        QPen pen(option.palette.color(group, QPalette::HighlightedText), 1, Qt::DotLine);
        painter->setPen(pen);
        painter->drawRect(band.adjusted(0, 0, -1, -1));
    }
    painter->restore();
}
