// Writes the seed corpus of every fuzz target: files as the program itself
// writes them (documents through their Serialize, the sample frame
// definitions, a drag payload, JPEG headers), one folder per target.
//   SeedWriter OUT_FOLDER SAMPLE_FRAME_FOLDER
#include <cstdio>
#include <functional>

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QMimeData>

#include <Magick++.h>

#include "FuzzSupport.h"
#include "batch/CTolvaneDoc.h"
#include "batch/filters/Filter.h"
#include "batch/overlays/IObject.h"
#include "collage/CZarnovaDoc.h"
#include "common/PictureDragData.h"
#include "framework/CArchive.h"

namespace {

bool Put(const QString& folder, const QString& name, const QByteArray& bytes)
{
    QDir().mkpath(folder);
    QFile file(QDir(folder).filePath(name));
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

QByteArray Stored(const std::function<void(CArchive&)>& write)
{
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    CArchive ar(&buffer, CArchive::store);
    write(ar);
    return buffer.data();
}

QByteArray Jpeg(int width, int height)
{
    Magick::Image image(Magick::Geometry(unsigned(width), unsigned(height)), Magick::Color("orange"));
    image.magick("JPEG");
    Magick::Blob blob;
    image.write(&blob);
    return QByteArray(static_cast<const char*>(blob.data()), qsizetype(blob.length()));
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 3) {
        std::fprintf(stderr, "usage: %s OUT_FOLDER SAMPLE_FRAME_FOLDER\n", argv[0]);
        return 2;
    }
    const QString out = QString::fromLocal8Bit(argv[1]);
    const QString frames = QString::fromLocal8Bit(argv[2]);
    InitFuzzProcess();
    bool ok = true;

    // Collage files: empty, and with items of every kind of field.
    {
        CZarnovaDoc doc;
        ok &= Put(out + "/CollageFileFuzz", "empty.pic", Stored([&](CArchive& ar) { doc.Serialize(ar); }));
        doc.m_strBackground = QStringLiteral("background/sky.bif");
        for (int i = 0; i < 3; ++i) {
            CollageItem item;
            item.path = QStringLiteral("/photos/caf\u00e9 %1.jpg").arg(i);
            item.x = 100 * i;
            item.y = 50;
            item.width = 320;
            item.height = 240;
            item.rotation = 45 * i - 45;
            item.opacity = 200;
            item.framePath = "frame\\oak.psi";
            item.whiteBorder = i % 2 == 0;
            doc.m_items.Add(item);
        }
        ok &= Put(out + "/CollageFileFuzz", "items.pic", Stored([&](CArchive& ar) { doc.Serialize(ar); }));
    }
    // Batch settings: new, and with everything enabled.
    {
        CTolvaneDoc doc;
        ok &= Put(out + "/BatchFileFuzz", "new.tqx", Stored([&](CArchive& ar) { doc.Serialize(ar); }));
        for (const auto& filter : doc.m_filters)
            filter->m_bEnabled = true;
        for (const auto& object : doc.m_objects)
            object->m_bEnabled = true;
        ok &= Put(out + "/BatchFileFuzz", "enabled.tqx", Stored([&](CArchive& ar) { doc.Serialize(ar); }));
    }
    // Archive reads: each string form and numbers.
    {
        ok &= Put(out + "/ArchiveFuzz", "strings", QByteArray(1, '\0') + Stored([](CArchive& ar) {
                                                       ar << QStringLiteral("short") << QString(300, u'x')
                                                          << QString();
                                                   }));
        ok &= Put(out + "/ArchiveFuzz", "numbers", QByteArray(1, '\x55') + Stored([](CArchive& ar) {
                                                       ar << qint32(-1) << quint8(7) << quint16(0xFFFE) << 2.5
                                                          << qint64(1) << QStringLiteral("t");
                                                   }));
        ok &= Put(out + "/ArchiveFuzz", "eight-bit",
                  QByteArray("\x00\x08"
                             "caf\xE9.jpg",
                             10));
    }
    // Frame definitions: the sample ones.
    for (const QString& name : QDir(frames).entryList({QStringLiteral("*.psi")}, QDir::Files)) {
        QFile file(QDir(frames).filePath(name));
        if (file.open(QIODevice::ReadOnly))
            ok &= Put(out + "/FrameDefinitionFuzz", name, file.readAll());
    }
    // Drag payload and JPEG headers.
    {
        const std::unique_ptr<QMimeData> mime = PictureDragData::Make(QStringLiteral("/photos/a.jpg"));
        for (const QString& format : mime->formats())
            ok &= Put(out + "/DragPayloadFuzz", "path", mime->data(format));
        const QByteArray jpeg = Jpeg(64, 48);
        ok &= Put(out + "/JpegHeaderFuzz", "small.jpg", jpeg);
        ok &= Put(out + "/JpegHeaderFuzz", "header.jpg", jpeg.left(jpeg.indexOf("\xFF\xDA")));
    }
    return ok ? 0 : 1;
}
