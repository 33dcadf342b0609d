/*
 * Converts a path to and from the drag payload: each UTF-16 unit becomes two little-endian bytes,
 * followed by one zero unit. Reading stops at the first zero unit.
 */
#include "common/PictureDragData.h"

#include <QByteArray>
#include <QMimeData>
#include <QtEndian>

std::unique_ptr<QMimeData> PictureDragData::Make(const QString& path)
{
    // Zero-filled with one unit to spare, so the last unit is the terminator: "a/b" gives 8 bytes.
    QByteArray bytes((path.size() + 1) * 2, '\0');
    for (qsizetype i = 0; i < path.size(); ++i)
        qToLittleEndian<quint16>(path[i].unicode(), bytes.data() + 2 * i);
    auto mime = std::make_unique<QMimeData>();
    mime->setData(QString::fromLatin1(kMimeType), bytes);
    return mime;
}

std::optional<QString> PictureDragData::Read(const QMimeData* data)
{
    const QString format = QString::fromLatin1(kMimeType);
    if (!data || !data->hasFormat(format))
        return std::nullopt;
    const QByteArray bytes = data->data(format);
    // Integer division drops an odd trailing byte: 7 bytes give 3 units.
    const qsizetype units = bytes.size() / 2;
    // A payload starting with a zero unit still yields an empty path, not nothing.
    if (units == 0)
        return std::nullopt;
    QString path;
    for (qsizetype i = 0; i < units; ++i) {
        const char16_t unit = qFromLittleEndian<quint16>(bytes.constData() + 2 * i);
        if (unit == 0)
            break;
        path.append(QChar(unit));
    }
    return path;
}
