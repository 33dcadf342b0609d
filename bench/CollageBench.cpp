// The collage editor on camera photos, in one run:
//   (a) the first export of a 3000 x 2000 collage with a background and 20 photos (about
//       600 x 450, white border, turned -20..20 degrees, every second one at opacity 200), each
//       in a fresh process once its photos are on the canvas, against the library's command
//       line doing the same steps in one `gm batch` process (each photo decoded with the size
//       hint at the item's size; its start-up, measured on a 16 x 16 JPEG, printed and taken
//       off), in pairs, alternately first; a later export in one process beside it; the
//       composed collage against the former composition (PSNR); and the peak resident memory
//       of loading the 20 photos and exporting, in the child;
//   (b) one opacity step in the open settings dialog (value, render, paint) against
//       PhotoTracker::Render of that photo alone;
//   (c) "Top Most" until canvas and selection pane are updated, against one
//       ThumbnailList::LoadThumbnail of a photo;
//   (d) opening a collage file of the 20 photos until every picture has arrived, against the
//       same 20 loads (the tracker's three steps, the middle one on as many threads as the
//       open has workers, at the same priority), in pairs, alternately first; then the same
//       in a child process on one core.
// Every figure is printed with /proc/loadavg.
//
//   CollageBench [--photos DIR] [--rounds N] [--no-export] [--open-only]
//
// The photos are made on the first run (DIR defaults to collage-photos next to the
// executable) and reused afterwards.

#include <sched.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QSlider>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTextStream>

#include <Magick++.h>

#include "collage/CZarnovaDoc.h"
#include "collage/CZarnovaView.h"
#include "collage/Canvas.h"
#include "collage/CollageHint.h"
#include "collage/CollageResources.h"
#include "collage/ImageEditTab.h"
#include "collage/ImageSettingsDlg.h"
#include "collage/ItemPicture.h"
#include "collage/PhotoTracker.h"
#include "common/ImageHelpers.h"
#include "collage/SelectionView.h"
#include "common/StringHelpers.h"
#include "framework/ImageLibraryLimits.h"
#include "framework/PixelMemory.h"
#include "framework/ThreadPriority.h"
#include "support/BenchPhotos.h"
#include "support/StallMeter.h"
#include "common/ThumbnailList.h"

namespace {

constexpr int kPhotos = 20;
constexpr unsigned kWidth = 4000;
constexpr unsigned kHeight = 3000;
constexpr int kCollageW = 3000;
constexpr int kCollageH = 2000;

using Clock = std::chrono::steady_clock;
using benchphotos::LoadAverage;
using benchphotos::Median;
using benchphotos::MedianOfRatios;

double Ms(Clock::time_point start)
{
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

// A camera-like photo per seed: a plasma enlarged to camera size, a sky gradient blended
// in and fine grain; JPEG quality 92 (4-7 MB).
void MakePhoto(int seed, const QString& path)
{
    Magick::Image plasma;
    plasma.size(Magick::Geometry(kWidth / 8, kHeight / 8));
    plasma.read(FormatString("plasma:#%02x%02x%02x-#%02x%02x%02x", 30 + seed * 19 % 150, 80 + seed * 7 % 120,
                             40 + seed * 23 % 160, 180 + seed * 5 % 70, 140 + seed * 11 % 100,
                             90 + seed * 13 % 120));
    plasma.filterType(Magick::CatromFilter);
    plasma.zoom(Magick::Geometry(kWidth, kHeight));
    Magick::Image sky;
    sky.size(Magick::Geometry(kWidth, kHeight));
    sky.read("gradient:#6090d0-#d0c0a0");
    plasma.composite(sky, 0, 0, Magick::MultiplyCompositeOp);
    plasma.addNoise(Magick::UniformNoise);
    plasma.depth(8);
    plasma.quality(92);
    plasma.magick("JPEG");
    plasma.write(WideToAnsi(path));
}

struct Material
{
    QStringList photos;
    QString backgroundPng; // for the command line
    QString backgroundBif; // for the collage
};

Material EnsureMaterial(const QString& dir)
{
    QDir().mkpath(dir);
    Material m;
    for (int i = 0; i < kPhotos; ++i) {
        const QString path = QDir(dir).filePath(QString("photo%1.jpg").arg(i, 2, 10, QLatin1Char('0')));
        m.photos << path;
        if (!QFileInfo::exists(path)) {
            std::printf("making %s\n", qPrintable(path));
            std::fflush(stdout);
            MakePhoto(i + 100, path + ".part.jpg");
            QFile::rename(path + ".part.jpg", path);
        }
    }
    m.backgroundPng = QDir(dir).filePath("bg.png");
    m.backgroundBif = QDir(dir).filePath("bg.bif");
    if (!QFileInfo::exists(m.backgroundBif)) {
        Magick::Image bg;
        bg.size(Magick::Geometry(1600, 1200));
        bg.read("plasma:#c0a080-#806040");
        bg.depth(8);
        bg.magick("PNG");
        Magick::Blob blob;
        bg.write(&blob);
        QFile png(m.backgroundPng);
        png.open(QIODevice::WriteOnly);
        png.write(static_cast<const char*>(blob.data()), qint64(blob.length()));
        QFile bif(m.backgroundBif);
        bif.open(QIODevice::WriteOnly);
        bif.write("BIF0", 4);
        bif.write(static_cast<const char*>(blob.data()), qint64(blob.length()));
    }
    return m;
}

struct Placement
{
    int x, y, rotation;
    unsigned char opacity;
};

Placement Place(int i)
{
    return {330 + (i % 5) * 585, 300 + (i / 5) * 470, -20 + (i * 40) / (kPhotos - 1),
            static_cast<unsigned char>(i % 2 ? 200 : 255)};
}

// A collage view with its selection view on one document, as the main frame has them.
struct Collage
{
    CZarnovaDoc doc;
    std::unique_ptr<CZarnovaView> view;
    std::unique_ptr<SelectionView> selection;

    explicit Collage(const Material& m)
    {
        doc.m_nWidth = kCollageW;
        doc.m_nHeight = kCollageH;
        doc.m_strBackground = m.backgroundBif;
        view = std::make_unique<CZarnovaView>();
        view->SetDocument(&doc);
        view->resize(1200, 820);
        view->OnInitialUpdate();
        selection = std::make_unique<SelectionView>();
        selection->SetDocument(&doc);
        selection->resize(800, 120);
        selection->OnInitialUpdate();
        view->show();
        selection->show();
    }
    void AddAll(const Material& m)
    {
        for (int i = 0; i < kPhotos; ++i) {
            const Placement p = Place(i);
            CollageItem item;
            item.path = m.photos[i];
            item.x = p.x;
            item.y = p.y;
            item.width = 600;
            item.height = 450;
            item.rotation = p.rotation;
            item.opacity = p.opacity;
            doc.m_items.Add(item);
            doc.UpdateAllViews(nullptr, COLLAGE_HINT_ITEM_ADDED, item.id);
        }
    }
};

// The same collage by the library's command line, in one process.
double PeerExport(const Material& m, const QString& gm, const QString& work)
{
    QString script;
    QTextStream out(&script);
    QStringList layers;
    for (int i = 0; i < kPhotos; ++i) {
        const Placement p = Place(i);
        const QString miff = QDir(work).filePath(QString("p%1.miff").arg(i));
        // The decoder's size hint at the item's size: the library picks the smallest
        // reduction that still covers it, as the program does.
        out << "convert -size 600x450 " << m.photos[i]
            << " -resize 600x450 -bordercolor white -border 5 -background none -rotate " << p.rotation;
        if (p.opacity != 255)
            out << " -operator Opacity Add 22%";
        out << " " << miff << "\n";
        layers
            << QString("-page +%1+%2 %3").arg(std::max(0, p.x - 320)).arg(std::max(0, p.y - 250)).arg(miff);
    }
    const QString bg = QDir(work).filePath("bg.miff");
    out << "convert " << m.backgroundPng << " -scale " << kCollageW << "x" << kCollageH << "! " << bg << "\n";
    out << "convert " << bg << " " << layers.join(' ') << " -flatten " << QDir(work).filePath("peer.jpg")
        << "\n";
    out.flush();
    const QString file = QDir(work).filePath("commands.txt");
    QFile f(file);
    f.open(QIODevice::WriteOnly);
    f.write(script.toLocal8Bit());
    f.close();
    const auto start = Clock::now();
    if (QProcess::execute(gm, {"batch", "-escape", "unix", file}) != 0)
        std::fprintf(stderr, "gm batch failed\n");
    return Ms(start);
}

// The export as the program composed it before: each photo decoded for twice its item's size,
// the picture and a separate opacity mask each turned. Only for the comparison below.
Magick::Image ReferenceCompose(const CZarnovaDoc& doc)
{
    const int W = doc.m_nWidth, H = doc.m_nHeight;
    Magick::Image img(Magick::Geometry(FormatString("%dx%d!", W, H)), Magick::Color("black"));
    img.classType(Magick::DirectClass);
    img.matte(true);
    Magick::Image bg;
    if (LoadBifImage(bg, doc.GetBackground())) {
        bg.scale(Magick::Geometry(FormatString("%dx%d!", W, H)));
        img.composite(bg, 0, 0, Magick::OverCompositeOp);
    }
    for (const CollageItem& item : doc.m_items) {
        Magick::Image photo;
        QSize full;
        if (!LoadImageReduced(photo, item.path, 0, QSize(1, 1), &full) || full.isEmpty())
            continue;
        const QSize fitted = FitPictureSize(full, QSize(item.width, item.height));
        if (!LoadImageReduced(photo, item.path, 0, QSize(2 * fitted.width(), 2 * fitted.height()), &full))
            continue;
        photo.zoom(Magick::Geometry(FormatString("%dx%d!", fitted.width(), fitted.height())));
        if (item.whiteBorder) {
            Magick::Image border(
                Magick::Geometry(FormatString("%dx%d!", fitted.width() + 10, fitted.height() + 10)),
                Magick::Color("white"));
            border.composite(photo, 5, 5, Magick::OverCompositeOp);
            photo = border;
        }
        Magick::Image mask = photo;
        mask.matte(true);
        mask.channel(Magick::MatteChannel);
        mask.negate(false);
        mask.backgroundColor(Magick::Color("black"));
        mask.rotate(item.rotation);
        Magick::Image out(Magick::Geometry(FormatString("%dx%d!", int(photo.columns()), int(photo.rows()))),
                          Magick::Color("white"));
        out.composite(photo, 0, 0, Magick::InCompositeOp);
        out.rotate(item.rotation);
        out.composite(mask, 0, 0, Magick::CopyOpacityCompositeOp);
        ScaleImageOpacity(out, item.opacity / 255.0);
        img.composite(out, item.x - int(out.columns()) / 2, item.y - int(out.rows()) / 2,
                      Magick::OverCompositeOp);
    }
    return img;
}

// Peak signal to noise ratio of two pictures of one size, over the 8-bit colour channels.
double Psnr(const Magick::Image& a, const Magick::Image& b)
{
    using Magick::Quantum;
    double sum = 0;
    long n = 0;
    const int w = int(a.columns()), h = int(a.rows());
    for (int y = 0; y < h; ++y) {
        const Magick::PixelPacket* p = a.getConstPixels(0, y, unsigned(w), 1);
        const Magick::PixelPacket* q = b.getConstPixels(0, y, unsigned(w), 1);
        for (int x = 0; x < w; ++x, ++p, ++q) {
            for (int d : {int(ScaleQuantumToChar(p->red)) - int(ScaleQuantumToChar(q->red)),
                          int(ScaleQuantumToChar(p->green)) - int(ScaleQuantumToChar(q->green)),
                          int(ScaleQuantumToChar(p->blue)) - int(ScaleQuantumToChar(q->blue))}) {
                sum += double(d) * d;
                ++n;
            }
        }
    }
    const double mse = sum / std::max(1L, n);
    return mse == 0 ? 99.0 : 10 * std::log10(255.0 * 255.0 / mse);
}

// Child: loads the 20 photos, exports once and reports its own peak.
int ExportChild(const QString& photosDir, const QString& out)
{
    const Material m = EnsureMaterial(photosDir);
    Collage c(m);
    const auto start = Clock::now();
    c.AddAll(m);
    // The photos on the canvas first, as a user exports them. Blocking between the hand-overs:
    // a spinning window thread would take the workers' CPU.
    while (c.view->GetCanvas()->LoadsPending() > 0)
        QApplication::processEvents(QEventLoop::WaitForMoreEvents);
    const double loadMs = Ms(start);
    const auto exportStart = Clock::now();
    const bool ok = c.view->GetCanvas()->Export(out);
    const double exportMs = Ms(exportStart);
    // VmHWM, not getrusage: the latter keeps the parent's peak across the exec.
    const long peak = benchphotos::PeakResidentKb();
    std::printf(
        "child: loading %.0f ms, export %s in %.0f ms; peak resident %ld KiB (%.1f MiB, target <= 1024 "
        "MiB) [load %s]\n",
        loadMs, ok ? "written" : "FAILED", exportMs, peak, peak / 1024.0, LoadAverage().c_str());
    std::printf("EXPORT %.1f\n", exportMs);
    return ok ? 0 : 1;
}

// The opens of (d): the collage file of the 20 photos opened until every picture has arrived,
// against the same loads on as many threads as the open's workers, in pairs.
void OpenAgainstLoads(Collage& c, const QString& pic, int rounds, const char* label)
{
    Canvas& canvas = *c.view->GetCanvas();
    // The open's workers, as its decode batch counts them.
    const int workers = std::max(1, ImageLibraryLimits::HardwareThreads() - 1);
    std::vector<double> open, loads, stalls;
    auto timeOpen = [&] {
        benchphotos::StallMeter stall;
        QApplication::processEvents();
        stall.Reset();
        const auto start = Clock::now();
        c.doc.OnOpenDocument(pic);
        while (canvas.LoadsPending() > 0)
            QApplication::processEvents(QEventLoop::WaitForMoreEvents);
        open.push_back(Ms(start));
        QApplication::processEvents();
        stalls.push_back(stall.Max());
    };
    auto timeLoads = [&] {
        std::vector<std::unique_ptr<PhotoTracker>> trackers;
        std::vector<PhotoTracker::LoadRequest> requests;
        const auto start = Clock::now();
        for (const CollageItem& item : c.doc.m_items) {
            auto t = std::make_unique<PhotoTracker>(&c.doc);
            t->m_dZoom = canvas.m_dZoom;
            if (std::optional<PhotoTracker::LoadRequest> request = t->BeginLoad(item.id)) {
                requests.push_back(std::move(*request));
                trackers.push_back(std::move(t));
            }
        }
        std::vector<std::optional<PhotoTracker::Prepared>> prepared(requests.size());
        std::atomic<size_t> next{0};
        const int limit = ImageLibraryLimits::ThreadLimit();
        std::vector<std::thread> threads;
        for (int w = 0; w < workers; ++w)
            threads.emplace_back([&] {
                LowerThreadPriority();
                ImageLibraryLimits::SetThreadLimit(limit);
                for (size_t i = next++; i < requests.size(); i = next++)
                    prepared[i] = PhotoTracker::Prepare(requests[i]);
            });
        for (std::thread& t : threads)
            t.join();
        for (size_t i = 0; i < prepared.size(); ++i) {
            if (prepared[i])
                trackers[i]->FinishLoad(std::move(*prepared[i]));
        }
        loads.push_back(Ms(start));
    };
    for (int r = 0; r < rounds; ++r) {
        if (r % 2) {
            timeLoads();
            timeOpen();
        } else {
            timeOpen();
            timeLoads();
        }
        std::printf("    pair %d: open %.0f ms, loads %.0f ms [load %s]\n", r + 1, open.back(), loads.back(),
                    LoadAverage().c_str());
        std::fflush(stdout);
    }
    std::printf("(d%s) open of 20 photos until all arrived %.0f ms, the same 20 loads on %d threads %.0f ms, "
                "ratio %.3f (median of the pairs'; target <= 1.1); %d cores; longest user-interface stall "
                "%.0f ms [load %s]\n",
                label, Median(open), workers, Median(loads), MedianOfRatios(open, loads),
                ImageLibraryLimits::HardwareThreads(), Median(stalls), LoadAverage().c_str());
    std::fflush(stdout);
}

// The first CPU of this process's affinity mask.
int FirstCpu()
{
    cpu_set_t set;
    CPU_ZERO(&set);
    if (sched_getaffinity(0, sizeof(set), &set) == 0) {
        for (int cpu = 0; cpu < CPU_SETSIZE; ++cpu) {
            if (CPU_ISSET(cpu, &set))
                return cpu;
        }
    }
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    PixelMemory::ApplyProcessPolicy(); // the program's memory settings, before any thread
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    Magick::InitializeMagick(*argv);
    RegisterCollageResources();

    QString photos = QDir(QCoreApplication::applicationDirPath()).filePath("collage-photos");
    int rounds = 3;
    bool exportPart = true;
    bool openOnly = false;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--photos" && i + 1 < argc)
            photos = QString::fromLocal8Bit(argv[++i]);
        else if (arg == "--rounds" && i + 1 < argc)
            rounds = std::max(1, std::atoi(argv[++i]));
        else if (arg == "--no-export")
            exportPart = false;
        else if (arg == "--open-only")
            openOnly = true;
        else if (arg == "--export-child" && i + 2 < argc)
            return ExportChild(QString::fromLocal8Bit(argv[i + 1]), QString::fromLocal8Bit(argv[i + 2]));
    }
    const QString gm = QStandardPaths::findExecutable("gm");
    if (gm.isEmpty()) {
        std::fprintf(stderr, "gm is not installed (apt-get install graphicsmagick)\n");
        return 2;
    }
    const Material m = EnsureMaterial(photos);
    QTemporaryDir work;
    std::printf("%d rounds, %d photos of %ux%u, collage %dx%d\n", rounds, kPhotos, kWidth, kHeight, kCollageW,
                kCollageH);

    Collage c(m);
    c.AddAll(m);
    Canvas& canvas = *c.view->GetCanvas();
    const QString out = QDir(work.path()).filePath("ours.jpg");

    // (a) the first export of a fresh process against the command line, in pairs.
    if (exportPart && !openOnly) {
        const QString tiny = QDir(work.path()).filePath("tiny.jpg");
        {
            Magick::Image small(Magick::Geometry(16, 16), Magick::Color("gray"));
            small.magick("JPEG");
            small.write(tiny.toStdString());
        }
        std::vector<double> s;
        for (int k = 0; k < 7; ++k) {
            const auto start = Clock::now();
            QProcess::execute(gm, {"convert", tiny, QDir(work.path()).filePath("tiny-out.jpg")});
            s.push_back(Ms(start));
        }
        const double gmStartup = Median(s);
        std::printf("gm start-up on a 16x16 JPEG: %.1f ms (taken off each gm batch) [load %s]\n", gmStartup,
                    LoadAverage().c_str());
        std::vector<double> ours, peer;
        for (int r = 0; r < rounds; ++r) {
            auto runPeer = [&] { peer.push_back(PeerExport(m, gm, work.path()) - gmStartup); };
            if (r % 2)
                runPeer();
            QProcess child;
            child.start(QCoreApplication::applicationFilePath(),
                        {"--export-child", photos, QDir(work.path()).filePath("child.jpg")});
            child.waitForFinished(-1);
            const QByteArray output = child.readAllStandardOutput();
            const QList<QByteArray> lines = output.trimmed().split('\n');
            if (lines.size() < 2 || !lines.last().startsWith("EXPORT ")) {
                std::fprintf(stderr, "the export child failed: %s\n", output.constData());
                return 1;
            }
            ours.push_back(lines.last().mid(7).toDouble());
            if (r % 2 == 0)
                runPeer();
            std::printf("round %d: first export %.0f ms, gm batch %.0f ms; %s\n", r + 1, ours.back(),
                        peer.back(), lines[lines.size() - 2].constData());
            std::fflush(stdout);
        }
        std::printf(
            "(a) first export / gm batch = %.3f (median of the pairs' ratios; target <= 1.0), medians "
            "%.0f / %.0f ms [load %s]\n",
            MedianOfRatios(ours, peer), Median(ours), Median(peer), LoadAverage().c_str());
        // A later export in this process, where the first has warmed the caches: beside it only.
        canvas.FinishLoadsNow();
        canvas.Export(out);
        std::vector<double> later;
        for (int r = 0; r < rounds; ++r) {
            const auto start = Clock::now();
            canvas.Export(out);
            later.push_back(Ms(start));
        }
        std::printf("    a later export in one process %.0f ms (median) [load %s]\n", Median(later),
                    LoadAverage().c_str());
        {
            const double psnr = Psnr(canvas.Compose(), ReferenceCompose(c.doc));
            std::printf("    composed collage against the two-turn, half-size-decode reference: PSNR %.1f dB "
                        "(target >= 40)\n",
                        psnr);
        }
        std::fflush(stdout);
    }

    // (b) one opacity step in the open dialog against rendering that photo alone.
    if (!openOnly) {
        const int id = c.doc.m_items.GetAt(kPhotos / 2).id;
        ImageSettingsDlg dlg(&c.doc, id);
        dlg.show();
        QApplication::processEvents();
        QSlider* slider = dlg.m_editTab->m_wndOpacity;
        std::shared_ptr<PhotoTracker> tracker = canvas.FindTracker(id);
        std::vector<double> step, render, change, paint;
        for (int i = 0; i < 10 * rounds; ++i) {
            // Alternately first, so that neither side always finds the photo warm in the caches.
            auto renderAlone = [&] {
                const auto start = Clock::now();
                tracker->Render();
                render.push_back(Ms(start));
            };
            if (i % 2)
                renderAlone();
            auto start = Clock::now();
            slider->setValue(i % 2 ? 180 : 181);
            const double changed = Ms(start);
            // The paint the change asked for, as the event loop does it.
            const auto paintStart = Clock::now();
            QApplication::processEvents();
            paint.push_back(Ms(paintStart));
            change.push_back(changed);
            step.push_back(Ms(start));
            if (i % 2 == 0)
                renderAlone();
        }
        std::printf("    (value and render %.2f ms, paint %.2f ms)\n", Median(change), Median(paint));
        dlg.reject();
        std::printf("(b) opacity step / Render = %.3f (target <= 1.5), medians %.2f / %.2f ms [load %s]\n",
                    MedianOfRatios(step, render), Median(step), Median(render), LoadAverage().c_str());
    }

    // (c) "Top Most" until canvas and pane are updated, against one thumbnail.
    if (!openOnly) {
        ThumbnailList list;
        list.Create(96, 96);
        list.SetImageCount(1);
        std::vector<double> top, thumb;
        for (int i = 0; i < 5 * rounds; ++i) {
            const int id = c.doc.m_items.GetAt(0).id;
            auto start = Clock::now();
            canvas.BringToTop(id);
            canvas.repaint();
            c.selection->repaint();
            top.push_back(Ms(start));
            start = Clock::now();
            list.LoadThumbnail(m.photos[i % kPhotos], 0);
            thumb.push_back(Ms(start));
        }
        std::printf("(c) Top Most / LoadThumbnail = %.3f (target <= 1.0), medians %.2f / %.2f ms [load %s]\n",
                    MedianOfRatios(top, thumb), Median(top), Median(thumb), LoadAverage().c_str());
    }

    // (d) opening a collage file of the 20 photos against the same loads on the same workers;
    // then on one core, in a child pinned to it.
    {
        const QString pic = QDir(work.path()).filePath("twenty.pic");
        c.doc.OnSaveDocument(pic);
        OpenAgainstLoads(c, pic, rounds, ImageLibraryLimits::HardwareThreads() == 1 ? ", one core" : "");
        if (!openOnly && ImageLibraryLimits::HardwareThreads() > 1) {
            QProcess child;
            child.setProcessChannelMode(QProcess::ForwardedChannels);
            child.start("taskset",
                        {"-c", QString::number(FirstCpu()), QCoreApplication::applicationFilePath(),
                         "--open-only", "--photos", photos, "--rounds", QString::number(rounds)});
            child.waitForFinished(-1);
        }
    }
    return 0;
}
