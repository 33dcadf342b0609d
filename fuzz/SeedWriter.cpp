// Writes the seed corpus of every fuzz target: files as the program itself
// writes them (documents through their Serialize, the sample frame
// definitions, a drag payload, JPEG headers, workspace states), one folder
// per target.
//   SeedWriter OUT_FOLDER SAMPLE_FRAME_FOLDER
#include <cstdio>
#include <functional>

#include <QBuffer>
#include <QApplication>
#include <QDir>
#include <QDockWidget>
#include <QFile>
#include <QFileInfo>
#include <QMainWindow>
#include <QMimeData>
#include <QtEndian>

#include <Magick++.h>

#include "FuzzSupport.h"
#include "batch/CTolvaneDoc.h"
#include "batch/filters/Filter.h"
#include "batch/overlays/IObject.h"
#include "collage/CZarnovaDoc.h"
#include "common/PictureDragData.h"
#include "framework/AutoHideManager.h"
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

// An Exif segment whose first directory holds `padding` text entries and
// then the orientation tag, in either byte order.
QByteArray ExifSegment(bool little, quint16 orientation, int padding)
{
    QByteArray tiff(little ? "II" : "MM");
    auto put16 = [&](quint16 v) {
        char b[2];
        little ? qToLittleEndian(v, b) : qToBigEndian(v, b);
        tiff.append(b, 2);
    };
    auto put32 = [&](quint32 v) {
        char b[4];
        little ? qToLittleEndian(v, b) : qToBigEndian(v, b);
        tiff.append(b, 4);
    };
    put16(42);
    put32(8);
    put16(quint16(padding + 1));
    for (int i = 0; i < padding; ++i) {
        put16(quint16(0x010F + i)); // make, model: four bytes of ASCII held in the entry
        put16(2);
        put32(4);
        tiff.append("abc", 4);
    }
    put16(0x0112);
    put16(3);
    put32(1);
    put16(orientation);
    put16(0);
    put32(0);
    const QByteArray payload = QByteArray("Exif\0\0", 6) + tiff;
    char length[2];
    qToBigEndian(quint16(payload.size() + 2), length);
    return QByteArray("\xFF\xE1", 2) + QByteArray(length, 2) + payload;
}

// The saved auto-hide state after `pinOff` pinned panes of the workspace
// window off.
QByteArray WorkspaceState(const std::function<void(AutoHideManager&, QMainWindow&)>& pinOff)
{
    const std::unique_ptr<QMainWindow> window = MakeWorkspaceWindow();
    window->show();
    QApplication::processEvents();
    AutoHideManager* manager = AutoHideManager::Of(window.get());
    pinOff(*manager, *window);
    return manager->SaveState();
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 3) {
        std::fprintf(stderr, "usage: %s OUT_FOLDER SAMPLE_FRAME_FOLDER\n", argv[0]);
        return 2;
    }
    // Absolute before the start-up moves into its own working folder.
    const QString out = QFileInfo(QString::fromLocal8Bit(argv[1])).absoluteFilePath();
    const QString frames = QFileInfo(QString::fromLocal8Bit(argv[2])).absoluteFilePath();
    InitFuzzProcess(FuzzApp::Widgets);
    bool ok = true;

    // Collage files: empty, and with items of every kind of field.
    {
        CZarnovaDoc doc;
        ok &= Put(out + "/CollageFileFuzz", "empty.pic", Stored([&](CArchive& ar) { doc.Serialize(ar); }));
        doc.m_strBackground = QStringLiteral("background/sky.bif");
        for (int i = 0; i < 4; ++i) {
            CollageItem item;
            // The last path takes the long string form.
            item.path =
                i < 3 ? QStringLiteral("/photos/caf\u00e9 %1.jpg").arg(i) : QString(300, u'p') + ".jpg";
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
        // Exif orientations in both byte orders, fill bytes and a marker
        // without a length before the frame header, a progressive frame.
        const QByteArray soi = jpeg.left(2);
        const QByteArray rest = jpeg.mid(2);
        ok &= Put(out + "/JpegHeaderFuzz", "exif-le-6.jpg", soi + ExifSegment(true, 6, 0) + rest);
        ok &= Put(out + "/JpegHeaderFuzz", "exif-be-8.jpg", soi + ExifSegment(false, 8, 2) + rest);
        ok &= Put(out + "/JpegHeaderFuzz", "fill.jpg",
                  soi + QByteArray("\xFF\xFF\xFF\xD0", 4) + ExifSegment(true, 3, 1) + rest);
        QByteArray progressive = jpeg;
        progressive[progressive.indexOf("\xFF\xC0") + 1] = char(0xC2);
        ok &= Put(out + "/JpegHeaderFuzz", "progressive.jpg", progressive);
    }
    // Workspace states: nothing pinned off, one pane of each side, a pane of
    // a tab group, a pane with a docked pane before it, all of them.
    {
        const QString folder = out + "/WorkspaceStateFuzz";
        auto pane = [](QMainWindow& w, const char* name) {
            return w.findChild<QDockWidget*>(QString::fromLatin1(name));
        };
        ok &= Put(folder, "none", WorkspaceState([](AutoHideManager&, QMainWindow&) {}));
        ok &= Put(folder, "sides", WorkspaceState([&](AutoHideManager& m, QMainWindow& w) {
                      m.SetAutoHide(pane(w, "photos"), true);
                      m.SetAutoHide(pane(w, "list"), true);
                      m.SetAutoHide(pane(w, "preview"), true);
                  }));
        ok &= Put(folder, "after", WorkspaceState([&](AutoHideManager& m, QMainWindow& w) {
                      m.SetAutoHide(pane(w, "log"), true);
                  }));
        ok &= Put(folder, "all", WorkspaceState([&](AutoHideManager& m, QMainWindow& w) {
                      for (const char* name : {"folders", "photos", "list", "log", "preview"})
                          m.SetAutoHide(pane(w, name), true);
                  }));
    }
    return ok ? 0 : 1;
}
