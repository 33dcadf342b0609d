// The batch preview on an offscreen 1024 x 768 view, with Scale 75 %, Sepia,
// AutoContrast, Sharpen 1, Brightness +1, a sample frame and a margin of
// radius 20, a 400 x 300 picture overlay at opacity 200 and a shadowed text
// (blur 2). Medians of 5, every time printed, with the machine's load:
//   (a) first refresh until the preview is shown, against the same Magick++
//       calls made directly (read, the filters, the bitmap), 4000 x 3000;
//   (b) one Brightness step after it, against (a);
//   (c) the longest stall of the user-interface thread (a 1-ms timer) over
//       20 Brightness steps 50 ms apart;
//   (d) the paint of a 5-pixel overlay drag on a 4000 x 3000 photo against
//       an 800 x 600 one, and a picture overlay's resize step with a
//       4000 x 3000 picture file against a 400 x 300 one.
//
//   PreviewBench [--photos DIR]
//
// The photos are made on the first run (DIR defaults to preview-photos next
// to the executable) and reused afterwards.

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QTimer>

#include <Magick++.h>

#include "batch/BatchHint.h"
#include "batch/CTolvaneDoc.h"
#include "batch/CTolvaneView.h"
#include "batch/filters/AutoContrastFilter.h"
#include "batch/filters/BrightnessFilter.h"
#include "batch/filters/FrameFilter.h"
#include "batch/filters/MarginFilter.h"
#include "batch/filters/ScaleFilter.h"
#include "batch/filters/SharpenFilter.h"
#include "batch/overlays/PhotoObject.h"
#include "batch/overlays/TextObject.h"
#include "common/ImageHelpers.h"
#include "common/StringHelpers.h"
#include "framework/PixelMemory.h"
#include "support/BenchPhotos.h"

namespace {

using Clock = std::chrono::steady_clock;
using benchphotos::LoadAverage;
using benchphotos::Median;
constexpr int kRounds = 5;
constexpr double kFrameBudgetMs = 16.7;

double Ms(Clock::time_point start)
{
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

void PrintTimes(const char* name, const std::vector<double>& times)
{
    std::printf("  %-44s", name);
    for (double t : times)
        std::printf(" %8.2f", t);
    std::printf("  median %8.2f ms\n", Median(times));
}

// A camera-like photo: a plasma enlarged to the size, a sky blended in, grain.
void MakePhoto(int w, int h, int seed, const QString& path)
{
    Magick::Image plasma;
    plasma.size(Magick::Geometry(std::max(1, w / 8), std::max(1, h / 8)));
    plasma.read(FormatString("plasma:#%02x%02x%02x-#%02x%02x%02x", 30 + seed * 19 % 150, 80 + seed * 7 % 120,
                             40 + seed * 23 % 160, 180 + seed * 5 % 70, 140 + seed * 11 % 100,
                             90 + seed * 13 % 120));
    plasma.filterType(Magick::CatromFilter);
    plasma.zoom(Magick::Geometry(w, h));
    Magick::Image sky;
    sky.size(Magick::Geometry(w, h));
    sky.read("gradient:#6090d0-#d0c0a0");
    plasma.composite(sky, 0, 0, Magick::MultiplyCompositeOp);
    plasma.addNoise(Magick::UniformNoise);
    plasma.depth(8);
    plasma.quality(92);
    plasma.magick("JPEG");
    plasma.write(WideToAnsi(path + ".part.jpg"));
    QFile::rename(path + ".part.jpg", path);
}

QString EnsurePhoto(const QString& dir, int w, int h, int seed)
{
    QDir().mkpath(dir);
    const QString path = QDir(dir).filePath(QString("photo-%1x%2.jpg").arg(w).arg(h));
    if (!QFileInfo::exists(path)) {
        std::printf("making %s\n", qPrintable(path));
        std::fflush(stdout);
        MakePhoto(w, h, seed, path);
    }
    return path;
}

// The sample frame of the repository's data folder, found from the build folder.
QString SampleFrame()
{
    for (QDir d(QCoreApplication::applicationDirPath()); !d.isRoot(); d.cdUp()) {
        const QString psi = d.filePath("data/frame/oak.psi");
        if (QFileInfo::exists(psi)) {
            QDir::setCurrent(d.filePath("data"));
            return "frame/oak.psi";
        }
    }
    return {};
}

void SetUpDocument(CTolvaneDoc& doc, const QString& overlayPicture, const QString& frame)
{
    doc.OnNewDocument();
    auto& scale = dynamic_cast<ScaleFilter&>(*doc.FindFilter("Scale"));
    scale.m_bEnabled = true;
    scale.m_nPercent = 75;
    doc.FindFilter("Sepia")->m_bEnabled = true;
    auto& contrast = dynamic_cast<AutoContrastFilter&>(*doc.FindFilter("AutoContrast"));
    contrast.m_bEnabled = true;
    contrast.m_nLevel = 1;
    auto& sharpen = dynamic_cast<SharpenFilter&>(*doc.FindFilter("Sharpen"));
    sharpen.m_bEnabled = true;
    sharpen.m_nRadius = 1;
    auto& brightness = dynamic_cast<BrightnessFilter&>(*doc.FindFilter("Brightness"));
    brightness.m_bEnabled = true;
    brightness.m_nLevel = 1;
    auto& frameFilter = dynamic_cast<FrameFilter&>(*doc.FindFilter("Frame"));
    if (!frame.isEmpty() && frameFilter.ParseFrameDefinition(WideToAnsi(frame)))
        frameFilter.m_bEnabled = true;
    auto& margin = dynamic_cast<MarginFilter&>(*doc.FindFilter("Margin"));
    margin.m_bEnabled = true;
    margin.m_nRadius = 20;

    auto& photo = dynamic_cast<PhotoObject&>(*doc.m_objects[0]);
    photo.LoadImage(WideToAnsi(overlayPicture));
    photo.m_rect = CRect(0, 0, 400, 300);
    photo.m_nOpacity = 200;
    photo.m_ptAnchor = CPoint(40, 40);
    photo.m_bEnabled = true;
    auto& text = dynamic_cast<TextObject&>(*doc.m_objects[4]);
    text.m_strText = "Preview";
    text.m_bShadow = true;
    text.m_nBlur = 2;
    text.m_ptAnchor = CPoint(500, 60);
    text.m_bEnabled = true;
    text.Update();
}

// Runs the event loop until the view has shown its newest preview.
void WaitShown(CTolvaneView& view)
{
    while (view.IsBuilding())
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 5);
    view.repaint();
}

double Refresh(CTolvaneView& view)
{
    const auto start = Clock::now();
    view.OnUpdate(nullptr, BATCH_HINT_REFRESH_PREVIEW, {});
    WaitShown(view);
    return Ms(start);
}

double Direct(const CTolvaneDoc& doc, const QString& path)
{
    const auto start = Clock::now();
    Magick::Image image;
    LoadImageFile(image, path);
    doc.ApplyFilters(image);
    const QImage bitmap = ImageToHBitmap(image, false);
    (void)bitmap;
    return Ms(start);
}

// The paint of one 5-pixel move of the picture overlay: its old and new bounds.
double DragPaint(CTolvaneView& view, IObject& object)
{
    const QRect before = object.m_rect.toQRect();
    object.m_rect.OffsetRect(5, 0);
    const auto start = Clock::now();
    view.repaint(QRegion(before) + QRegion(object.m_rect.toQRect()));
    const double ms = Ms(start);
    object.m_rect.OffsetRect(-5, 0);
    return ms;
}

// One resize step of the picture overlay: one pixel larger each side.
double ResizePaint(CTolvaneView& view, IObject& object, int step)
{
    const QRect before = object.m_rect.toQRect();
    object.m_rect.right += (step % 2) ? 1 : -1;
    object.m_rect.bottom += (step % 2) ? 1 : -1;
    const auto start = Clock::now();
    view.repaint(QRegion(before) + QRegion(object.m_rect.toQRect()));
    return Ms(start);
}

} // namespace

int main(int argc, char** argv)
{
    PixelMemory::ApplyProcessPolicy(); // the program's memory settings, before any thread
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    Magick::InitializeMagick(*argv);

    QString photos = QDir(QCoreApplication::applicationDirPath()).filePath("preview-photos");
    for (int i = 1; i + 1 < argc; ++i) {
        if (std::string(argv[i]) == "--photos")
            photos = QString::fromLocal8Bit(argv[++i]);
    }
    const QString big = EnsurePhoto(photos, 4000, 3000, 1);
    const QString small = EnsurePhoto(photos, 800, 600, 2);
    const QString overlaySmall = EnsurePhoto(photos, 400, 300, 3);
    const QString overlayBig = EnsurePhoto(photos, 4000, 3000, 4);
    const QString frame = SampleFrame();
    std::printf("photo %s (%lld bytes), frame %s\n", qPrintable(big), QFileInfo(big).size(),
                frame.isEmpty() ? "none found" : qPrintable(frame));

    CTolvaneDoc doc;
    SetUpDocument(doc, overlaySmall, frame);
    doc.m_strCurrent = big;
    auto& brightness = dynamic_cast<BrightnessFilter&>(*doc.FindFilter("Brightness"));

    // (a) and (b): a new view each round, so the worker starts with nothing kept.
    std::vector<double> first, direct, step;
    Direct(doc, big); // one untimed pass warms the file cache
    for (int r = 0; r < kRounds; ++r) {
        brightness.m_nLevel = 1;
        CTolvaneView view;
        view.SetDocument(&doc);
        view.resize(1024, 768);
        view.show();
        first.push_back(Refresh(view));
        direct.push_back(Direct(doc, big));
        brightness.m_nLevel = 2;
        step.push_back(Refresh(view));
        view.SetDocument(nullptr);
    }
    std::printf("load %s\n", LoadAverage().c_str());
    std::printf("(a)/(b) refresh of a 4000 x 3000 photo, ms per round:\n");
    PrintTimes("first refresh until shown", first);
    PrintTimes("the same Magick++ calls directly", direct);
    PrintTimes("a Brightness step after it", step);
    const double ratioA = Median(first) / Median(direct);
    const double ratioB = Median(step) / Median(first);
    std::printf("  (a) ratio %.2f (target at most 1.2)\n", ratioA);
    std::printf("  (b) ratio %.2f (target at most 0.6)\n", ratioB);

    // The same timer with nothing to do, for the machine's own scheduling delay.
    auto longestGap = [](const std::function<bool()>& running) {
        double longest = 0;
        QElapsedTimer clock;
        clock.start();
        qint64 last = clock.nsecsElapsed();
        QTimer tick;
        tick.setTimerType(Qt::PreciseTimer);
        tick.setInterval(1);
        QObject::connect(&tick, &QTimer::timeout, [&] {
            const qint64 now = clock.nsecsElapsed();
            longest = std::max(longest, (now - last) / 1e6);
            last = now;
        });
        tick.start();
        while (running())
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 5);
        return longest;
    };
    std::vector<double> idle;
    for (int r = 0; r < kRounds; ++r) {
        QElapsedTimer span;
        span.start();
        idle.push_back(longestGap([&] { return span.elapsed() < 1000; }));
    }

    // (c): the longest gap between 1-ms timer ticks while 20 steps run.
    std::vector<double> stalls;
    for (int r = 0; r < kRounds; ++r) {
        CTolvaneView view;
        view.SetDocument(&doc);
        view.resize(1024, 768);
        view.show();
        Refresh(view);
        double longest = 0;
        QElapsedTimer clock;
        clock.start();
        qint64 last = clock.nsecsElapsed();
        QTimer tick;
        tick.setTimerType(Qt::PreciseTimer);
        tick.setInterval(1);
        QObject::connect(&tick, &QTimer::timeout, [&] {
            const qint64 now = clock.nsecsElapsed();
            longest = std::max(longest, (now - last) / 1e6);
            last = now;
        });
        tick.start();
        int done = 0;
        QTimer steps;
        steps.setInterval(50);
        QObject::connect(&steps, &QTimer::timeout, [&] {
            brightness.m_nLevel = 1 + (done % 9);
            view.OnUpdate(nullptr, BATCH_HINT_REFRESH_PREVIEW, {});
            if (++done == 20)
                steps.stop();
        });
        steps.start();
        while (done < 20 || view.IsBuilding())
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 5);
        tick.stop();
        stalls.push_back(longest);
        view.SetDocument(nullptr);
    }
    std::printf("load %s\n", LoadAverage().c_str());
    std::printf("(c) longest user-interface stall over 20 Brightness steps 50 ms apart:\n");
    PrintTimes("stall", stalls);
    PrintTimes("stall of an idle second (no preview work)", idle);
    std::printf("  (c) %.2f ms (target at most %.1f)\n", Median(stalls), kFrameBudgetMs);

    // (d): paints while dragging and resizing the picture overlay.
    auto dragRounds = [&](const QString& photo) {
        doc.m_strCurrent = photo;
        CTolvaneView view;
        view.SetDocument(&doc);
        view.resize(1024, 768);
        view.show();
        Refresh(view);
        IObject& object = *doc.m_objects[0];
        DragPaint(view, object); // the first paint builds the overlay's picture
        std::vector<double> times;
        for (int r = 0; r < kRounds; ++r)
            times.push_back(DragPaint(view, object));
        view.SetDocument(nullptr);
        return times;
    };
    const std::vector<double> dragBig = dragRounds(big);
    const std::vector<double> dragSmall = dragRounds(small);

    auto resizeRounds = [&](const QString& picture) {
        doc.m_strCurrent = small;
        auto& photo = dynamic_cast<PhotoObject&>(*doc.m_objects[0]);
        photo.LoadImage(WideToAnsi(picture));
        photo.m_rect = CRect(0, 0, 400, 300);
        CTolvaneView view;
        view.SetDocument(&doc);
        view.resize(1024, 768);
        view.show();
        Refresh(view);
        ResizePaint(view, photo, 0); // the first paint reduces the picture once
        std::vector<double> times;
        for (int r = 0; r < kRounds; ++r)
            times.push_back(ResizePaint(view, photo, r + 1));
        view.SetDocument(nullptr);
        return times;
    };
    const std::vector<double> resizeBig = resizeRounds(overlayBig);
    const std::vector<double> resizeSmall = resizeRounds(overlaySmall);

    std::printf("load %s\n", LoadAverage().c_str());
    std::printf("(d) paints, ms:\n");
    PrintTimes("5-px drag on the 4000 x 3000 photo", dragBig);
    PrintTimes("5-px drag on the 800 x 600 photo", dragSmall);
    PrintTimes("resize step, 4000 x 3000 picture file", resizeBig);
    PrintTimes("resize step, 400 x 300 picture file", resizeSmall);
    std::printf("  (d) drag ratio %.2f, resize ratio %.2f (targets at most 1.5; each within %.1f ms)\n",
                Median(dragBig) / Median(dragSmall), Median(resizeBig) / Median(resizeSmall), kFrameBudgetMs);
    return 0;
}
