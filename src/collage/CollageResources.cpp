/*
 * Builds the collage layer's menu, rotate cursor and toolbar pictures in code with QPainter.
 * DrawRotateArrow serves both the cursor's shape and its mask, drawn with different pen widths.
 * DrawToolbarButton paints one 24-pixel cell at its index's offset, and the strip of all four
 * cells is made once and sliced into icons. CollageCommandString maps the four toolbar command ids
 * to their texts.
 */
#include "collage/CollageResources.h"

#include <QBitmap>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>

#include "framework/MenuResource.h"
#include "res/ResourceIds.h"

namespace {

// The ring with its arrow head, drawn with pens of the given width.
void DrawRotateArrow(QPainter& p, qreal width)
{
    // Antialiasing stays off because the targets are one-bit bitmaps, where color1 sets a bit and
    // blended edges could not be kept.
    p.setRenderHint(QPainter::Antialiasing, false);
    QPen pen(Qt::color1, width, Qt::SolidLine, Qt::FlatCap);
    p.setPen(pen);
    p.setBrush(Qt::NoBrush);
    // An almost closed ring, open at the upper right where the arrow head sits.
    p.drawArc(QRectF(7, 6, 18, 18), 75 * 16, 300 * 16);
    QPolygonF head;
    // A triangle pointing right, its tip at (24, 6) at the ring's open end.
    head << QPointF(17, 1) << QPointF(24, 6) << QPointF(17, 11);
    p.setBrush(Qt::color1);
    p.drawPolygon(head);
}

void DrawToolbarButton(QPainter& p, int index)
{
    p.save();
    // Each button gets its own 24-pixel column: index 2 paints x 48 to 72.
    p.translate(index * 24, 0);
    p.setRenderHint(QPainter::Antialiasing, true);
    const QColor ink(40, 52, 70);
    // Any index other than 0, 1 or 2 draws the Delete All picture.
    switch (index) {
    case 0: { // Layout: a canvas with three photos on it.
        p.setPen(QPen(ink, 1.5));
        p.setBrush(QColor(250, 250, 250));
        p.drawRect(QRectF(2.5, 3.5, 19, 17));
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(70, 140, 220));
        p.drawRect(QRectF(5, 6, 7, 6));
        p.setBrush(QColor(90, 170, 90));
        p.drawRect(QRectF(13, 6, 6, 12));
        p.setBrush(QColor(235, 170, 60));
        p.drawRect(QRectF(5, 13, 7, 5));
        break;
    }
    case 1: { // Save: a disk.
        p.setPen(QPen(ink, 1.5));
        p.setBrush(QColor(60, 110, 190));
        QPainterPath disk;
        disk.moveTo(3, 3);
        disk.lineTo(18, 3);
        disk.lineTo(21, 6);
        disk.lineTo(21, 21);
        disk.lineTo(3, 21);
        disk.closeSubpath();
        p.drawPath(disk);
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(240, 240, 240));
        p.drawRect(QRectF(7, 4, 10, 6));
        p.setBrush(QColor(250, 250, 250));
        p.drawRect(QRectF(6, 13, 12, 7));
        p.setBrush(ink);
        p.drawRect(QRectF(13, 5, 2.5, 4));
        break;
    }
    case 2: { // Delete: one photo, crossed out.
        p.setPen(QPen(ink, 1.2));
        p.setBrush(QColor(120, 170, 230));
        p.drawRect(QRectF(3.5, 5.5, 14, 11));
        p.setPen(QPen(QColor(210, 30, 30), 3, Qt::SolidLine, Qt::RoundCap));
        p.drawLine(QPointF(12, 12), QPointF(21, 21));
        p.drawLine(QPointF(21, 12), QPointF(12, 21));
        break;
    }
    default: { // Delete All: a stack of photos, crossed out.
        p.setPen(QPen(ink, 1.2));
        p.setBrush(QColor(200, 220, 245));
        p.drawRect(QRectF(6.5, 2.5, 14, 10));
        p.setBrush(QColor(160, 195, 240));
        p.drawRect(QRectF(4.5, 4.5, 14, 10));
        p.setBrush(QColor(110, 160, 225));
        p.drawRect(QRectF(2.5, 6.5, 14, 10));
        p.setPen(QPen(QColor(210, 30, 30), 3, Qt::SolidLine, Qt::RoundCap));
        p.drawLine(QPointF(12, 12), QPointF(21, 21));
        p.drawLine(QPointF(21, 12), QPointF(12, 21));
        break;
    }
    }
    // Restoring undoes the translation, so the next button starts from the strip's origin again.
    p.restore();
}

} // namespace

void RegisterCollageResources()
{
    using M = MenuItem;
    RegisterMenuResource(
        IDR_POPUP_PHOTO,
        {M::Popup(QStringLiteral("Photo"), {
                                               M::Command(QStringLiteral("Top Most"), ID_PHOTO_TOPMOST),
                                               M::Command(QStringLiteral("Move Up"), ID_PHOTO_MOVEUP),
                                               M::Command(QStringLiteral("Move Down"), ID_PHOTO_MOVEDOWN),
                                               M::Separator(),
                                               M::Command(QStringLiteral("Delete"), ID_PHOTO_DELETE),
                                           })});
}

QCursor LoadRotateCursor()
{
    // Both bitmaps start all clear; only the arrow's pixels are set, so the rest of the 32 x 32
    // cursor is transparent.
    QBitmap shape(32, 32);
    QBitmap mask(32, 32);
    shape.fill(Qt::color0);
    mask.fill(Qt::color0);
    {
        // Each painter lives in its own block, so its drawing ends before the bitmap is handed to
        // QCursor.
        QPainter p(&mask);
        DrawRotateArrow(p, 4); // a white rim around the black arrow
    }
    {
        QPainter p(&shape);
        DrawRotateArrow(p, 2);
    }
    return QCursor(shape, mask, 16, 15);
}

QImage CollageToolbarStrip()
{
    // Painting goes into a premultiplied image; the result is converted to plain ARGB32 before it
    // is returned.
    QImage strip(96, 24, QImage::Format_ARGB32_Premultiplied);
    strip.fill(Qt::transparent);
    QPainter p(&strip);
    for (int i = 0; i < 4; ++i)
        DrawToolbarButton(p, i);
    // The painter must end before the image is converted, or the copy could miss its drawing.
    p.end();
    return strip.convertToFormat(QImage::Format_ARGB32);
}

QIcon CollageToolbarIcon(int index)
{
    // A function-local static, so the strip is painted once, on the first call, and reused by
    // every later one.
    static const QImage strip = CollageToolbarStrip();
    // Index 1 takes the cell from x 24 to 48.
    return QIcon(QPixmap::fromImage(strip.copy(index * 24, 0, 24, 24)));
}

QString CollageCommandString(UINT id)
{
    switch (id) {
    case ID_COLLAGE_LAYOUT:
        return QStringLiteral("Layout\nLayout");
    case ID_COLLAGE_SAVE:
        return QStringLiteral("Save\nSave");
    case ID_COLLAGE_DELETE:
        return QStringLiteral("Delete\nDelete");
    case ID_COLLAGE_DELETE_ALL:
        return QStringLiteral("Delete All\nDelete All");
    // Any other id has no text and gets an empty string.
    default:
        return {};
    }
}
