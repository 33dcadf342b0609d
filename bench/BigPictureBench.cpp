// Big pictures through every entry point that decodes them: the reader, the
// reduced reader at thumbnail (128 x 128) and screen (1920 x 1080) size, the
// conversion of a 16384 x 16384 PNG to JPEG, the batch browser filling a
// folder of four 10000 x 10000 PNGs, and, with windows (offscreen), the
// full-screen window showing the 16384^2 PNG, a batch settings file whose
// picture overlay is that PNG opened under a shown preview, the same PNG
// chosen as an overlay picture, a conversion stamping it, the PNG added to
// the batch list and previewed before another photo is selected, Convert All
// right after adding it, and in the collage mode the PNG dropped on the
// canvas, chosen as the background, and a collage file of 20 camera-like
// photos opened (each until shown, the selection pane's cells included).
// Entries with a window also give the user-interface thread's longest stall
// (a 1-ms timer). Built with the tests, it also opens the tests' damaged
// random-text batch file (every filter on, five short random texts at 500
// points, shadowed and blurred) under a shown preview until its text pictures
// have come. The files: PNGs of 16384^2 (at the pixel limit) and 10000^2 with
// smooth ramps (a few hundred KB each, as such files come), a 100-megapixel
// camera-like JPEG.
//
//   BigPictureBench [--dir DIR] [--only SUBSTRING]
//
// Each entry point runs in a process of its own (this program again, with
// --entry I): its wall time and its own peak resident memory (VmHWM, and the
// kernel's figure for that child from wait4). The peer is GraphicsMagick's
// own command on the same file in a process of its own:
// `gm convert -size WxH file -resize WxH out` for the reduced entries, the
// full decode or conversion for the others. Files are made on the first run
// (DIR defaults to big-pictures next to the executable) and reused.

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QApplication>
#include <QBuffer>
#include <QDir>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFile>
#include <QFileInfo>
#include <QMimeData>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTreeView>

#include <Magick++.h>

#include "batch/CTolvaneDoc.h"
#include "batch/CTolvaneView.h"
#include "batch/CProgressDlg.h"
#include "batch/ConversionJob.h"
#include "batch/ConversionThread.h"
#include "batch/ConvertFile.h"
#include "batch/overlays/PhotoObject.h"
#include "batch/overlays/TextObject.h"
#include "browser/BFolderView.h"
#include "browser/BThumbnailView.h"
#include "browser/FullscreenWnd.h"
#include "collage/CZarnovaDoc.h"
#include "collage/CZarnovaView.h"
#include "collage/Canvas.h"
#include "collage/CollageHint.h"
#include "collage/PhotoTracker.h"
#include "collage/SelectionView.h"
#include "common/ImageHelpers.h"
#include "common/PictureDragData.h"
#include "common/ThumbnailList.h"
#include "common/ThumbnailListModel.h"
#include "common/ThumbnailListView.h"
#include "framework/ImageLibraryLimits.h"
#include "framework/PixelMemory.h"
#include "support/BenchPhotos.h"
#include "support/StallMeter.h"
#ifdef DRAVIK_WITH_TEST_SUPPORT
#include "framework/CArchive.h"
#include "support/DamagedBatchFiles.h"
#endif

#include <QFileSystemModel>

namespace {

using Clock = std::chrono::steady_clock;

constexpr double kMaxStallMs = 50;
const QSize kScreen(1920, 1080);


struct Files
{
    QString png16k, png10k, jpeg100, folder4;
    QStringList camera; // 20 camera-like photos
};

Files EnsureFiles(const QString& dir)
{
    QDir().mkpath(dir + "/four");
    Files f;
    f.png16k = dir + "/ramp16384.png";
    f.png10k = dir + "/ramp10000.png";
    f.folder4 = dir + "/four";
    auto ensure = [](const QString& path, unsigned side) {
        if (QFileInfo::exists(path))
            return;
        std::printf("making %s\n", qPrintable(path));
        std::fflush(stdout);
        if (benchphotos::WriteRampPng(path + ".part", side, side, 9))
            QFile::rename(path + ".part", path);
    };
    ensure(f.png16k, 16384);
    ensure(f.png10k, 10000);
    for (int i = 0; i < 4; ++i) {
        const QString copy = QString("%1/p%2.png").arg(f.folder4).arg(i);
        ensure(copy, 10000 + unsigned(i)); // distinct files
    }
    f.jpeg100 = benchphotos::EnsurePhotos(dir + "/jpeg", 1, 12000, 8400).first();
    f.camera = benchphotos::EnsurePhotos(dir + "/camera", 20);
    return f;
}

using benchphotos::StatusKb;

// The longest user-interface stall of the entry that ran, in ms; below 0 for
// an entry without a window.
double g_stallMs = -1;

// Runs events until `done` or ten minutes; false on the time limit.
bool RunUntil(const std::function<bool()>& done)
{
    const auto start = Clock::now();
    while (!done()) {
        if (Clock::now() - start > std::chrono::minutes(10))
            return false;
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 5);
    }
    return true;
}

// A camera-sized photo for the preview and the conversion, made in `work`.
QString SmallPhoto(const QString& work)
{
    const QString path = work + "/photo.jpg";
    Magick::Image photo(Magick::Geometry(1600, 1200), Magick::Color("#507090"));
    photo.classType(Magick::DirectClass);
    photo.addNoise(Magick::GaussianNoise);
    photo.depth(8);
    photo.quality(90);
    photo.write(path.toStdString());
    return path;
}

// The preview of a batch document in a shown window, on `photo`.
struct Preview
{
    CTolvaneDoc doc;
    CTolvaneView view;

    explicit Preview(const QString& photo)
    {
        doc.OnNewDocument();
        view.SetDocument(&doc);
        view.resize(1280, 800);
        view.show();
        view.OnInitialUpdate();
        doc.m_strCurrent = photo;
        doc.UpdateAllViews(nullptr, 3 /* refresh the preview */);
        RunUntil([this] { return view.HasPreview() && !view.IsBuilding(); });
    }
    PhotoObject& Overlay() { return dynamic_cast<PhotoObject&>(*doc.m_objects[0]); }
    // The overlay's copy has come and been painted.
    bool OverlayShown()
    {
        return Overlay().m_image.columns() > 0 && !Overlay().IsDecodingCopy() && !view.IsBuilding();
    }
};

bool OpenSettings(const QString& png, const QString& work)
{
    const QString tqx = work + "/big.tqx";
    {
        CTolvaneDoc maker;
        maker.OnNewDocument();
        auto& photo = dynamic_cast<PhotoObject&>(*maker.m_objects[0]);
        if (!photo.LoadImage(png.toStdString()))
            return false;
        photo.m_rect = CRect(10, 10, 410, 410); // resized on the preview, then saved
        photo.m_ptAnchor = CPoint(40, 30);
        photo.m_bEnabled = true;
        if (!maker.OnSaveDocument(tqx))
            return false;
    }
    Preview preview(SmallPhoto(work));
    benchphotos::StallMeter meter;
    if (!preview.doc.OnOpenDocument(tqx))
        return false;
    preview.doc.UpdateAllViews(nullptr, 3);
    const bool ok = RunUntil([&] { return preview.OverlayShown(); });
    g_stallMs = meter.Max();
    return ok;
}

bool ChooseOverlay(const QString& png, const QString& work)
{
    Preview preview(SmallPhoto(work));
    benchphotos::StallMeter meter;
    PhotoObject& photo = preview.Overlay();
    // As the Object page does: the picture at its own size, then a refresh.
    if (!photo.LoadImage(png.toStdString()))
        return false;
    photo.m_bEnabled = true;
    preview.doc.UpdateAllViews(nullptr, 3);
    const bool ok = RunUntil([&] { return preview.OverlayShown(); });
    g_stallMs = meter.Max();
    return ok;
}

bool ConvertWithOverlay(const QString& png, const QString& work)
{
    CTolvaneDoc doc;
    doc.OnNewDocument();
    auto& photo = dynamic_cast<PhotoObject&>(*doc.m_objects[0]);
    if (!photo.LoadImage(png.toStdString()))
        return false;
    photo.m_rect = CRect(0, 0, 400, 400);
    photo.m_bEnabled = true;
    const QString source = SmallPhoto(work);
    const std::unique_ptr<ConversionJob> job = ConversionJob::Take(doc, work, false);
    return bool(ConvertFile(".jpg", *job, source.toStdString(), work.toStdString(), 90));
}

// As the batch list's Add does: the picture becomes the current photo, joins
// the list and the preview is refreshed.
void AddToList(CTolvaneDoc& doc, const QString& file)
{
    doc.m_strCurrent = file;
    doc.m_batchList.append(file);
    doc.UpdateAllViews(nullptr, 3 /* refresh the preview */);
}

// The 16384^2 PNG added to the list and previewed, then another photo
// selected: the big preview goes while the window keeps running.
bool AddAndSwitch(const QString& png, const QString& work)
{
    const QString small = SmallPhoto(work);
    Preview preview(small);
    benchphotos::StallMeter meter;
    AddToList(preview.doc, png);
    bool ok = RunUntil([&] { return !preview.view.IsBuilding(); }) && preview.view.ImageWidth() == 16384;
    preview.doc.m_strCurrent = small;
    preview.doc.UpdateAllViews(nullptr, 3);
    ok = ok && RunUntil([&] { return !preview.view.IsBuilding(); }) && preview.view.ImageWidth() == 1600;
    g_stallMs = meter.Max();
    return ok;
}

// Convert All pressed right after adding the 16384^2 PNG, while its preview
// is being built and then shown.
bool ConvertRightAfterAdding(const QString& png, const QString& work)
{
    Preview preview(SmallPhoto(work));
    benchphotos::StallMeter meter;
    AddToList(preview.doc, png);
    std::unique_ptr<ConversionJob> job = ConversionJob::Take(preview.doc, work, false);
    job->m_strExt = ".jpg";
    job->m_nQuality = 90;
    CProgressDlg dialog;
    dialog.Create();
    QObject receiver;
    bool finished = false;
    ConversionThread thread;
    thread.Start(std::move(job), &dialog, &receiver, [&] { finished = true; });
    bool ok = RunUntil([&] { return finished && !preview.view.IsBuilding(); });
    thread.Join();
    ok = ok && thread.m_nTotal == 1 && thread.m_failed.isEmpty() && preview.view.ImageWidth() == 16384;
    g_stallMs = meter.Max();
    return ok;
}

bool FullScreen(const QString& file, const QString&)
{
    FullscreenWnd wnd;
    wnd.m_pictures = {file};
    wnd.resize(kScreen);
    wnd.show();
    benchphotos::StallMeter meter;
    wnd.m_nCurrent = 0;
    wnd.LoadCurrent();
    const bool ok = RunUntil([&] { return !wnd.IsDecoding(); });
    QImage screen(kScreen, QImage::Format_RGB32);
    wnd.render(&screen);
    g_stallMs = meter.Max();
    return ok && wnd.m_image.columns() > 0;
}

// The collage mode as the window shows it: the document, its view with the canvas and the
// selection pane, shown.
struct Collage
{
    CZarnovaDoc doc;
    CZarnovaView view;
    SelectionView selection;

    Collage()
    {
        view.SetDocument(&doc);
        view.resize(1280, 800);
        view.show();
        view.OnInitialUpdate();
        selection.SetDocument(&doc);
        selection.resize(800, 120);
        selection.show();
        selection.OnInitialUpdate();
    }
    Canvas& canvas() { return *view.GetCanvas(); }
    // Every picture on its way has come in and been painted.
    bool Settled()
    {
        if (canvas().LoadsPending() > 0 || canvas().BackgroundPending())
            return false;
        QImage screen(view.size(), QImage::Format_RGB32);
        view.render(&screen);
        return true;
    }
    bool AllShown()
    {
        return std::all_of(canvas().m_trackers.begin(), canvas().m_trackers.end(),
                           [](const auto& t) { return !t->IsLoading() && !t->Bitmap().isNull(); });
    }
};

// The photo dragged from a browser onto the canvas, until its picture is shown.
bool CanvasDrop(const QString& png, const QString&)
{
    Collage collage;
    benchphotos::StallMeter meter;
    const std::unique_ptr<QMimeData> data = PictureDragData::Make(png);
    const QPoint pt(300, 200);
    QDragEnterEvent enter(pt, Qt::CopyAction, data.get(), Qt::LeftButton, {});
    QApplication::sendEvent(&collage.canvas(), &enter);
    QDragMoveEvent move(pt, Qt::CopyAction, data.get(), Qt::LeftButton, {});
    QApplication::sendEvent(&collage.canvas(), &move);
    QDropEvent drop(QPointF(pt), Qt::CopyAction, data.get(), Qt::LeftButton, {});
    QApplication::sendEvent(&collage.canvas(), &drop);
    const bool ok = drop.isAccepted() && RunUntil([&] { return collage.Settled(); });
    g_stallMs = meter.Max();
    return ok && collage.canvas().m_trackers.size() == 1 && collage.AllShown();
}

// The picture chosen as the collage's background (as a four-byte-prefix file), until shown.
bool CollageBackground(const QString& png, const QString& work)
{
    const QString bif = work + "/big.bif";
    {
        QFile in(png), out(bif);
        if (!in.open(QIODevice::ReadOnly) || !out.open(QIODevice::WriteOnly))
            return false;
        out.write("BIF1");
        out.write(in.readAll());
    }
    Collage collage;
    benchphotos::StallMeter meter;
    collage.doc.m_strBackground = bif;
    collage.doc.UpdateAllViews(nullptr, COLLAGE_HINT_BACKGROUND_CHANGED);
    const bool ok = RunUntil([&] { return collage.Settled(); });
    g_stallMs = meter.Max();
    return ok && collage.canvas().BackgroundPicture().isValid();
}

// A collage file of the 20 camera photos in the folder of `first`, opened until every photo
// and its selection cell are shown.
bool CollageOpen(const QString& first, const QString& work)
{
    const QStringList photos = benchphotos::PhotosOf(QFileInfo(first).path());
    const QString pic = work + "/twenty.pic";
    {
        CZarnovaDoc maker;
        for (int i = 0; i < photos.size(); ++i) {
            CollageItem item;
            item.path = photos[i];
            item.x = 90 + (i % 5) * 200;
            item.y = 90 + (i / 5) * 170;
            item.width = 200;
            item.height = 150;
            maker.m_items.Add(item);
        }
        if (!maker.OnSaveDocument(pic))
            return false;
    }
    Collage collage;
    benchphotos::StallMeter meter;
    const bool opened = collage.doc.OnOpenDocument(pic);
    const bool ok = opened && RunUntil([&] { return collage.Settled(); });
    g_stallMs = meter.Max();
    return ok && collage.canvas().m_trackers.size() == size_t(photos.size()) && collage.AllShown() &&
           collage.selection.RowCount() == photos.size();
}
#ifdef DRAVIK_WITH_TEST_SUPPORT
// The tests' first random-text file, opened under a shown preview; ready
// once the preview is built and every shown text's pictures have come.
bool OpenRandomText(const QString&, const QString& work)
{
    const QString tqx = work + "/random-text.tqx";
    {
        CTolvaneDoc fresh;
        fresh.OnNewDocument();
        QBuffer buffer;
        buffer.open(QIODevice::WriteOnly);
        CArchive ar(&buffer, CArchive::store);
        fresh.Serialize(ar);
        for (const support::DamagedFile& f : support::DamagedBatchFiles(buffer.data())) {
            if (f.name.rfind("random-text.tqx", 0) != 0)
                continue;
            QFile out(tqx);
            if (!out.open(QIODevice::WriteOnly) || out.write(f.bytes) != f.bytes.size())
                return false;
            break;
        }
    }
    Preview preview(SmallPhoto(work));
    benchphotos::StallMeter meter;
    if (!preview.doc.OnOpenDocument(tqx))
        return false;
    preview.doc.UpdateAllViews(nullptr, 3);
    // The preview draws every overlay but the ninth.
    const bool ok = RunUntil([&] {
        for (int i = 0; i < CTolvaneView::kShownObjects; ++i) {
            const auto* text = dynamic_cast<const TextObject*>(preview.doc.m_objects[i].get());
            if (text && text->m_bEnabled && text->PicturesPending())
                return false;
        }
        return !preview.view.IsBuilding();
    });
    g_stallMs = meter.Max();
    return ok;
}
#endif

struct Entry
{
    std::string name;
    QString file;
    std::function<bool(const QString& file, const QString& work)> run;
    QStringList peer; // gm arguments; %IN and %OUT filled in
    double limitMb;   // the target's peak, 0 for none
    double limitS;    // the target's time, 0 for none
};

bool Browse(const QString& folder)
{
    CTolvaneDoc doc;
    BFolderView folderView;
    BThumbnailView thumbs;
    folderView.SetDocument(&doc);
    folderView.OnCreate();
    thumbs.SetDocument(&doc);
    thumbs.OnCreate();
    thumbs.OnInitialUpdate();
    thumbs.resize(1280, 800);
    thumbs.show();
    folderView.GetTree()->setCurrentIndex(folderView.GetModel()->index(folder));
    ThumbnailListModel& model = *thumbs.GetListCtrl()->Model();
    const auto start = Clock::now();
    for (;;) {
        int loaded = 0;
        for (int i = 0; i < model.Count(); ++i)
            loaded += model.At(i).image != 0 ? 1 : 0;
        if (loaded == 4)
            return true;
        if (Clock::now() - start > std::chrono::minutes(10))
            return false;
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 5);
    }
}

std::vector<Entry> Entries(const Files& f)
{
    const auto reader = [](const QString& file, const QString&) {
        Magick::Image image;
        return LoadImageFile(image, file);
    };
    const auto reduced = [](QSize size) {
        return [size](const QString& file, const QString&) {
            Magick::Image image;
            return LoadImageReduced(image, file, 0, size, nullptr);
        };
    };
    const auto thumbnail = [](const QString& file, const QString&) {
        ThumbnailList list;
        list.Create(64, 64);
        list.SetImageCount(2);
        return list.LoadThumbnail(file, 1);
    };
    const auto convert = [](const QString& file, const QString& work) {
        ConversionJob job;
        job.m_bApplyFilters = false;
        return bool(ConvertFile(".jpg", job, file.toStdString(), work.toStdString(), 90));
    };
    const QStringList thumbPeer = {"convert", "-size", "128x128", "%IN", "-resize", "64x64", "%OUT.bmp"};
    const QStringList screenPeer = {"convert", "-size",     "1920x1080", "%IN",
                                    "-resize", "1920x1080", "%OUT.bmp"};
    const QStringList decodePeer = {"convert", "%IN", "null:"};
    return {
        {"reader, 16384^2 png", f.png16k, reader, decodePeer, 0, 0},
        {"thumbnail, 16384^2 png", f.png16k, thumbnail, thumbPeer, 300, 10},
        {"screen copy, 16384^2 png", f.png16k, reduced(kScreen), screenPeer, 300, 0},
        {"reader, 10000^2 png", f.png10k, reader, decodePeer, 0, 0},
        {"thumbnail, 10000^2 png", f.png10k, thumbnail, thumbPeer, 300, 0},
        {"screen copy, 10000^2 png", f.png10k, reduced(kScreen), screenPeer, 300, 0},
        {"reader, 100 MP jpeg", f.jpeg100, reader, decodePeer, 0, 0},
        {"thumbnail, 100 MP jpeg", f.jpeg100, thumbnail, thumbPeer, 1024, 0},
        {"screen copy, 100 MP jpeg", f.jpeg100, reduced(kScreen), screenPeer, 1024, 0},
        {"conversion to jpg, 16384^2 png",
         f.png16k,
         convert,
         {"convert", "%IN", "-quality", "90", "%OUT.jpg"},
         3072,
         0},
        {"full screen, 16384^2 png", f.png16k, FullScreen, screenPeer, 300, 10},
        {"open .tqx, 16384^2 png overlay", f.png16k, OpenSettings, screenPeer, 300, 0},
        {"choose 16384^2 png as overlay", f.png16k, ChooseOverlay, screenPeer, 300, 0},
        {"conversion, 16384^2 png overlay",
         f.png16k,
         ConvertWithOverlay,
         {"convert", "%IN", "-resize", "400x400!", "%OUT.png"},
         3072,
         0},
        {"batch list add + preview + switch", f.png16k, AddAndSwitch, screenPeer, 1024, 0},
        {"Convert All right after adding",
         f.png16k,
         ConvertRightAfterAdding,
         {"convert", "%IN", "-quality", "90", "%OUT.jpg"},
         3072,
         0},
        {"canvas drop, 16384^2 png", f.png16k, CanvasDrop, screenPeer, 1024, 0},
        {"collage background, 16384^2 png", f.png16k, CollageBackground, screenPeer, 1024, 0},
        {"collage open, 20 camera photos", f.camera.first(), CollageOpen, screenPeer, 1024, 0},
        {"browser, folder of four 10000^2 png",
         f.folder4,
         [](const QString& dir, const QString&) { return Browse(dir); },
         {"batch", "-stop-on-error", "on", "%SCRIPT"},
         1024,
         0},
    };
}

// The entries that need the tests' damaged files, when they are built.
void AddTestFileEntries([[maybe_unused]] std::vector<Entry>& entries)
{
#ifdef DRAVIK_WITH_TEST_SUPPORT
    entries.push_back({"open random-text .tqx, shown preview", QString(), OpenRandomText, {}, 1024, 0});
#endif
}

// In the child: runs one entry and prints "ok seconds peak-kB".
int RunEntry(const Entry& e)
{
    QTemporaryDir work;
    // The user-interface thread's stall with nothing to do, on this load:
    // the floor under an entry's own.
    double idle = 0;
    {
        benchphotos::StallMeter meter;
        const auto until = Clock::now() + std::chrono::seconds(1);
        RunUntil([&] { return Clock::now() >= until; });
        idle = meter.Max();
    }
    const auto start = Clock::now();
    const bool ok = e.run(e.file, work.path());
    const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
    std::printf("%d %.3f %ld %.1f %.1f\n", ok ? 1 : 0, seconds, StatusKb("VmHWM:"), g_stallMs, idle);
    return 0;
}

struct ChildResult
{
    std::string out;
    double seconds = 0;
    long maxRssKb = -1;
    int status = -1;
};

// Runs `args` in a child process of its own; its figures from wait4.
ChildResult RunChild(const std::vector<std::string>& args)
{
    ChildResult r;
    int pipeFds[2];
    if (pipe(pipeFds) != 0)
        return r;
    std::vector<char*> argv;
    for (const std::string& a : args)
        argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    const auto start = Clock::now();
    const pid_t pid = fork();
    if (pid == 0) {
        dup2(pipeFds[1], STDOUT_FILENO);
        const int null = open("/dev/null", O_WRONLY);
        dup2(null, STDERR_FILENO);
        close(pipeFds[0]);
        execvp(argv[0], argv.data());
        _exit(127);
    }
    close(pipeFds[1]);
    char buffer[4096];
    ssize_t n = 0;
    while ((n = read(pipeFds[0], buffer, sizeof buffer)) > 0)
        r.out.append(buffer, size_t(n));
    close(pipeFds[0]);
    struct rusage usage
    {
    };
    int status = 0;
    if (pid > 0 && wait4(pid, &status, 0, &usage) == pid) {
        r.seconds = std::chrono::duration<double>(Clock::now() - start).count();
        r.maxRssKb = usage.ru_maxrss;
        r.status = status;
    }
    return r;
}

std::string Fill(const QString& arg, const QString& in, const QString& out, const QString& script)
{
    QString s = arg;
    s.replace("%IN", in).replace("%OUT", out).replace("%SCRIPT", script);
    return s.toStdString();
}

} // namespace

int main(int argc, char** argv)
{
    PixelMemory::ApplyProcessPolicy(); // the program's memory settings, before any thread
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QStandardPaths::setTestModeEnabled(true);
    QApplication app(argc, argv);
    Magick::InitializeMagick(*argv);
    ImageLibraryLimits::Apply();

    QString dir = QCoreApplication::applicationDirPath() + "/big-pictures";
    QString only;
    int entry = -1;
    for (int i = 1; i + 1 < argc; ++i) {
        const std::string a = argv[i];
        if (a == "--dir")
            dir = argv[++i];
        else if (a == "--only")
            only = argv[++i];
        else if (a == "--entry")
            entry = std::atoi(argv[++i]);
    }
    const Files files = EnsureFiles(dir);
    std::vector<Entry> entries = Entries(files);
    AddTestFileEntries(entries);
    if (entry >= 0)
        return entry < int(entries.size()) ? RunEntry(entries[size_t(entry)]) : 1;

    std::printf("%-38s %8s %9s %9s %8s | %8s %9s | %6s %6s | %-6s %s\n", "entry point", "wall s", "peak MB",
                "wait4 MB", "stall ms", "gm s", "gm MB", "t/gm", "MB/gm", "target", "load");
    const QString self = QCoreApplication::applicationFilePath();
    QTemporaryDir work;
    for (size_t i = 0; i < entries.size(); ++i) {
        const Entry& e = entries[i];
        if (!only.isEmpty() && !QString::fromStdString(e.name).contains(only))
            continue;
        const std::string loadBefore = benchphotos::LoadAverage();
        const ChildResult ours =
            RunChild({self.toStdString(), "--dir", dir.toStdString(), "--entry", std::to_string(i)});
        int ok = 0;
        double seconds = 0;
        long peakKb = -1;
        double stall = -1;
        double idle = -1;
        std::sscanf(ours.out.c_str(), "%d %lf %ld %lf %lf", &ok, &seconds, &peakKb, &stall, &idle);

        // The peer: one gm process on the same file (the folder: one gm batch
        // over its four files).
        QString script = work.filePath("four.txt");
        if (e.peer.contains("%SCRIPT")) {
            QFile s(script);
            s.open(QIODevice::WriteOnly);
            for (int k = 0; k < 4; ++k)
                s.write(QString("convert -size 128x128 \"%1/p%2.png\" -resize 64x64 \"%3/t%2.bmp\"\n")
                            .arg(e.file)
                            .arg(k)
                            .arg(work.path())
                            .toLocal8Bit());
        }
        std::vector<std::string> peer = {"gm"};
        for (const QString& a : e.peer)
            peer.push_back(Fill(a, e.file, work.filePath(QString("peer%1").arg(i)), script));
        // An entry without a peer command has no gm figures.
        const ChildResult gm = e.peer.isEmpty() ? ChildResult{} : RunChild(peer);
        const double gmMb = gm.maxRssKb / 1024.0;
        const double mb = peakKb / 1024.0;
        const bool pass = ok && (e.limitMb <= 0 || mb <= e.limitMb) &&
                          (e.limitS <= 0 || seconds <= e.limitS) && stall <= kMaxStallMs;
        char stallText[16] = "-";
        if (stall >= 0)
            std::snprintf(stallText, sizeof stallText, "%.1f", stall);
        std::printf("%-38s %8.2f %9.1f %9.1f %8s | %8.2f %9.1f | %6.2f %6.2f | %-6s %s\n", e.name.c_str(),
                    seconds, mb, ours.maxRssKb / 1024.0, stallText, gm.seconds, gmMb,
                    gm.seconds > 0 ? seconds / gm.seconds : 0.0, gmMb > 0 ? mb / gmMb : 0.0,
                    !ok    ? "FAILED"
                    : pass ? "PASS"
                           : "MISS",
                    loadBefore.c_str());
        if (stall >= 0)
            std::printf("%-38s target: no stall over %.0f ms (idle stall on this load %.1f ms)\n", "",
                        kMaxStallMs, idle);
        if (e.limitS > 0)
            std::printf("%-38s target: ready within %.0f s, peak <= %.0f MB\n", "", e.limitS, e.limitMb);
        else if (e.limitMb > 0)
            std::printf("%-38s target: peak <= %.0f MB\n", "", e.limitMb);
        else
            std::printf("%-38s no target: the library's full decode\n", "");
        std::fflush(stdout);
    }
    std::printf("load after: %s\n", benchphotos::LoadAverage().c_str());
    return 0;
}
