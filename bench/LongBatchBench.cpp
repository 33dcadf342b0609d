// A long batch in the started program, offscreen: 1,000 camera-like photos
// of 1600 x 1200 made here and 100 hostile files (the shared hostile set,
// repeated, spread through the list) in the batch list, converted by a click
// on "Convert All" of the control form, the save-format dialog and the
// folder picker answered as a user would (jpg, quality 90, the output
// folder). Scale 50% bicubic, Sharpen 1, Brightness +1 and a text overlay
// with a shadow are on. Printed, each against its target:
//
// - files per second over the whole list;
// - every photo written (it exists, decodes, is 800 x 600), and so is each
//   hostile file that is a picture after all; every hostile file that is
//   not counted and named in the one failure summary;
// - resident memory (VmRSS) each time the progress passes another 100
//   files; the last minus the first at most 50 MB;
// - the longest stall of the user-interface thread on a 1-ms timer from the
//   start of the run to its summary, at most 50 ms, with the longest gaps
//   and, beside it, the longest stall of the idle program (the machine's
//   own share);
// - the peak resident memory (VmHWM) of a second process, this binary again
//   with --hostile-child, that runs the same command on the 100 hostile
//   files alone: at most 1 GB.
//
//   LongBatchBench [--count N] [--photos DIR]
//
// The photos are made by another process (--photo-child), so that what
// making them leaves in memory is not measured. Everything lives in a
// temporary folder next to the executable, made and removed by the run
// (home, settings, recovery folder, photos, output); nothing of the user's
// is read or written. For shorter trials, --count takes fewer photos and
// --photos keeps them in DIR for the next run. Exit status 1 when a check
// fails or a figure misses.

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include <QApplication>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QSettings>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>

#include <Magick++.h>

#include "app/CMainFrame.h"
#include "app/CZarnovaApp.h"
#include "app/ModeTabBar.h"
#include "batch/BBatchListPane.h"
#include "batch/CDlgSaveFormat.h"
#include "batch/CTolvaneDoc.h"
#include "batch/ControlView.h"
#include "batch/filters/BrightnessFilter.h"
#include "batch/filters/ScaleFilter.h"
#include "batch/filters/SharpenFilter.h"
#include "batch/overlays/TextObject.h"
#include "common/FrameMode.h"
#include "framework/AfxMessageBox.h"
#include "framework/GuardedApplication.h"
#include "framework/PixelMemory.h"
#include "framework/WindowId.h"
#include "res/ResourceIds.h"
#include "support/BenchPhotos.h"
#include "support/HostileFiles.h"
#include "support/StallMeter.h"

using namespace benchphotos;

namespace {

using Clock = std::chrono::steady_clock;

constexpr int kGoodPhotos = 1000;
constexpr int kHostileFiles = 100;
constexpr unsigned kPhotoWidth = 1600;
constexpr unsigned kPhotoHeight = 1200;
constexpr int kSampleEvery = 100;
constexpr double kMaxGrowthMb = 50;
constexpr double kMaxStallMs = 50;
constexpr double kMaxHostilePeakMb = 1024;
constexpr UINT kConvertAllButton = 21001;

double Ms(Clock::time_point from)
{
    return std::chrono::duration<double, std::milli>(Clock::now() - from).count();
}

const char* Verdict(bool pass)
{
    return pass ? "PASS" : "MISS";
}

// One entry of the batch list and what must come of it.
struct Entry
{
    QString path;
    QString output;   // the file the run writes for it; empty when it must fail
    QSize outputSize; // checked when not empty
};

// 100 hostile files: the shared set made again in subfolders until there are
// enough, in the set's order.
std::vector<support::HostileFile> HostileSet(const QString& folder)
{
    std::vector<support::HostileFile> files;
    for (int set = 0; int(files.size()) < kHostileFiles; ++set) {
        for (support::HostileFile& file :
             support::MakeHostileFiles(QString("%1/set%2").arg(folder).arg(set))) {
            if (int(files.size()) < kHostileFiles)
                files.push_back(std::move(file));
        }
    }
    return files;
}

QString OutputOf(const QString& path, const QString& outDir)
{
    return QDir(outDir).filePath(QFileInfo(path).completeBaseName() + ".jpg");
}

// The photos with the hostile files spread evenly through them.
std::vector<Entry> MakeList(const QStringList& photos, const std::vector<support::HostileFile>& hostile,
                            const QString& outDir)
{
    std::vector<Entry> list;
    const int total = int(photos.size() + hostile.size());
    size_t p = 0, h = 0;
    for (int i = 0; i < total; ++i) {
        const bool takeHostile =
            h < hostile.size() && (p >= size_t(photos.size()) || (i + 1) * hostile.size() / total > h);
        if (takeHostile) {
            const support::HostileFile& file = hostile[h++];
            list.push_back({file.path, file.decodes ? OutputOf(file.path, outDir) : QString(), QSize()});
        } else {
            const QString& photo = photos[int(p++)];
            list.push_back({photo, OutputOf(photo, outDir), QSize(kPhotoWidth / 2, kPhotoHeight / 2)});
        }
    }
    return list;
}

// What one click on "Convert All" gave.
struct RunResult
{
    bool started = false;
    bool finished = false;
    double ms = 0;
    double stallMs = 0;
    std::vector<std::pair<double, double>> gaps;  // over 20 ms: when each began, its length
    std::vector<std::pair<double, int>> progress; // ms into the run, files done
    std::vector<long> residentKb;                 // after every 100 files, then at the end
    QStringList messages;
};

// Answers the run's modal dialogs as a user would: jpg at quality 90, then
// the output folder.
class DialogAnswerer : public QObject
{
public:
    explicit DialogAnswerer(QString folder) : m_folder(std::move(folder))
    {
        m_timer.setInterval(5);
        connect(&m_timer, &QTimer::timeout, this, [this] { Answer(); });
        m_timer.start();
    }
    QStringList answered;

private:
    void Answer()
    {
        QWidget* modal = QApplication::activeModalWidget();
        if (!modal)
            return;
        if (auto* format = qobject_cast<CDlgSaveFormat*>(modal)) {
            format->m_editQuality->setText(QStringLiteral("90"));
            answered << "save format";
            format->accept();
        } else if (auto* folder = qobject_cast<QFileDialog*>(modal)) {
            folder->setDirectory(m_folder);
            folder->selectFile(m_folder);
            answered << "folder";
            static_cast<QDialog*>(folder)->accept(); // QFileDialog's own, as its Choose button
        } else {
            std::printf("unexpected dialog \"%s\": closed\n", qPrintable(modal->windowTitle()));
            answered << modal->windowTitle();
            modal->close();
        }
    }

    QString m_folder;
    QTimer m_timer;
};

class Program
{
public:
    bool Start()
    {
        if (!theApp.InitInstance())
            return false;
        m_frame = qobject_cast<CMainFrame*>(theApp.m_pMainWnd.data());
        if (!m_frame)
            return false;
        m_frame->resize(1280, 800);
        m_frame->m_wndModeTab->setCurrentIndex(MODE_BATCH);
        QApplication::processEvents();
        m_form = qobject_cast<ControlView*>(GetDescendantWindow(m_frame, IDC_BATCH_CONTROL_VIEW));
        m_listPane = m_frame->findChild<BBatchListPane*>();
        return m_form && m_form->GetDocument() && m_listPane;
    }
    void Stop()
    {
        if (!m_frame)
            return;
        if (CTolvaneDoc* doc = m_form->GetDocument())
            doc->SetModifiedFlag(false);
        theApp.ExitInstance();
        theApp.DestroyWindows();
    }

    // Fills the batch list, turns the filters and the text on, clicks
    // "Convert All" and runs the event loop until the run has ended and its
    // summary, if any, has been shown.
    RunResult Run(const std::vector<Entry>& list, const QString& outDir, StallMeter& meter)
    {
        RunResult result;
        CTolvaneDoc* doc = m_form->GetDocument();
        doc->m_batchList.clear();
        for (const Entry& entry : list)
            doc->m_batchList << entry.path;
        doc->m_strCurrent.clear();
        m_listPane->FillList();
        auto& scale = static_cast<ScaleFilter&>(*doc->FindFilter("Scale"));
        scale.m_bEnabled = true;
        scale.m_nPercent = 50;
        scale.m_nInterpolation = 2;
        auto& sharpen = static_cast<SharpenFilter&>(*doc->FindFilter("Sharpen"));
        sharpen.m_bEnabled = true;
        sharpen.m_nRadius = 1;
        auto& brightness = static_cast<BrightnessFilter&>(*doc->FindFilter("Brightness"));
        brightness.m_bEnabled = true;
        brightness.m_nLevel = 1;
        if (auto* text = dynamic_cast<TextObject*>(doc->m_objects[4].get())) {
            text->m_bEnabled = true;
            text->m_strText = QStringLiteral("DRAVIK Photo");
            text->m_bShadow = true;
            text->m_ptAnchor = {20, 20};
            text->Update();
        }

        CProgressDlg& progress = m_form->m_dlgProgress;
        int nextSample = kSampleEvery;
        auto start = Clock::now();
        const QMetaObject::Connection sampler =
            QObject::connect(&progress, &CProgressDlg::Updated, [&](const QString&, const QString&) {
                // The dialog's counters are read here, inside its handler.
                result.progress.emplace_back(Ms(start), progress.m_nDone);
                if (progress.m_nDone >= nextSample) {
                    result.residentKb.push_back(ResidentKb());
                    nextSample += kSampleEvery;
                }
            });
        ScopedMessageBoxHook summary([&](const QString& text, UINT) {
            result.messages << text;
            return IDOK;
        });

        auto* button = qobject_cast<QPushButton*>(GetDescendantWindow(m_form, kConvertAllButton));
        if (!button) {
            std::printf("no Convert All button\n");
            return result;
        }
        DialogAnswerer answerer(outDir);
        button->click(); // returns once the dialogs are answered and the run has begun
        result.started = m_form->IsConverting();
        meter.Reset();
        start = Clock::now();
        // The summary comes after the join; a run without failures shows none.
        const bool expectSummary =
            std::any_of(list.begin(), list.end(), [](const Entry& e) { return e.output.isEmpty(); });
        while (m_form->IsConverting() || (expectSummary && result.messages.isEmpty())) {
            if (Ms(start) > 3600'000)
                break;
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 5);
        }
        result.ms = Ms(start);
        result.stallMs = meter.Max();
        result.gaps = meter.Gaps();
        result.finished = !m_form->IsConverting();
        result.residentKb.push_back(ResidentKb());
        QObject::disconnect(sampler);
        if (answerer.answered != QStringList{"save format", "folder"})
            std::printf("dialogs answered: %s\n", qPrintable(answerer.answered.join(", ")));
        return result;
    }

private:
    CMainFrame* m_frame = nullptr;
    ControlView* m_form = nullptr;
    BBatchListPane* m_listPane = nullptr;
};

// The summary the form must show for `list`: the count, then the first 20
// failures in list order, each "path: reason", then how many more.
bool SummaryRight(const RunResult& run, const std::vector<Entry>& list)
{
    QStringList expected;
    for (const Entry& entry : list) {
        if (entry.output.isEmpty())
            expected << entry.path;
    }
    if (run.messages.size() != 1) {
        std::printf("   %lld summaries shown, 1 expected\n", static_cast<long long>(run.messages.size()));
        return false;
    }
    const QStringList lines = run.messages.first().split('\n');
    const QString head =
        QString("%1 of %2 files could not be converted.").arg(expected.size()).arg(list.size());
    bool right = lines.value(0) == head && lines.value(1).isEmpty();
    if (!right)
        std::printf("   summary begins \"%s\", expected \"%s\"\n", qPrintable(lines.value(0)),
                    qPrintable(head));
    const int listed = int(std::min<qsizetype>(expected.size(), 20));
    for (int i = 0; i < listed; ++i) {
        const QString line = lines.value(2 + i);
        if (!line.startsWith(expected[i] + ": ") || line.size() <= expected[i].size() + 2) {
            std::printf("   summary line %d \"%s\", expected \"%s: <reason>\"\n", i + 1, qPrintable(line),
                        qPrintable(expected[i]));
            right = false;
        }
    }
    const QString more =
        expected.size() > 20 ? QString("... and %1 more.").arg(expected.size() - 20) : QString();
    if (lines.value(2 + listed) != more || lines.size() != 2 + listed + (more.isEmpty() ? 0 : 1)) {
        std::printf("   summary ends \"%s\", expected \"%s\"\n", qPrintable(lines.value(lines.size() - 1)),
                    qPrintable(more));
        right = false;
    }
    return right;
}

// Every output that must exist decodes at its size; nothing else is in the
// folder (no temporary left behind).
bool OutputsRight(const std::vector<Entry>& list, const QString& outDir, int* written)
{
    std::set<QString> expected;
    int missing = 0, broken = 0;
    for (const Entry& entry : list) {
        if (entry.output.isEmpty())
            continue;
        expected.insert(QFileInfo(entry.output).fileName());
        Magick::Image image;
        try {
            image.read(entry.output.toStdString());
        } catch (const Magick::Warning&) {
        } catch (const Magick::Exception& e) {
            if (++missing <= 5)
                std::printf("   %s: %s\n", qPrintable(entry.output), e.what());
            continue;
        }
        if (!entry.outputSize.isEmpty() &&
            QSize(int(image.columns()), int(image.rows())) != entry.outputSize) {
            if (++broken <= 5)
                std::printf("   %s is %ux%u\n", qPrintable(entry.output), unsigned(image.columns()),
                            unsigned(image.rows()));
        }
    }
    const QStringList present = QDir(outDir).entryList(QDir::Files | QDir::Hidden | QDir::System);
    int strays = 0;
    for (const QString& name : present) {
        if (!expected.count(name) && ++strays <= 5)
            std::printf("   stray file in the output folder: %s\n", qPrintable(name));
    }
    *written = int(present.size()) - strays;
    return missing == 0 && broken == 0 && strays == 0 && present.size() == qsizetype(expected.size());
}

// The child: the hostile files alone through the same command, then one line
// for the parent: "HOSTILE <VmHWM KiB> <summary right 0/1> <outputs right 0/1>".
int HostileChild(const QString& work)
{
    Program program;
    if (!program.Start()) {
        std::printf("the program did not start\n");
        return 2;
    }
    const QString outDir = work + "/out";
    QDir().mkpath(outDir);
    const std::vector<Entry> list = MakeList({}, HostileSet(work + "/hostile"), outDir);
    StallMeter meter;
    const RunResult run = program.Run(list, outDir, meter);
    int written = 0;
    const bool outputs = run.finished && OutputsRight(list, outDir, &written);
    const bool summary = SummaryRight(run, list);
    program.Stop();
    std::printf("HOSTILE %ld %d %d\n", PeakResidentKb(), summary ? 1 : 0, outputs ? 1 : 0);
    return 0;
}

// Runs the event loop for `ms` with nothing to do: the stall the machine's
// load alone gives.
double IdleStall(StallMeter& meter, int ms)
{
    meter.Reset();
    const auto start = Clock::now();
    while (Ms(start) < ms)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 5);
    return meter.Max();
}

} // namespace

int main(int argc, char** argv)
{
    PixelMemory::ApplyProcessPolicy(); // the program's memory settings, before any thread
    std::setvbuf(stdout, nullptr, _IOLBF, 0);
    // Settings, the recovery folder and the dialogs' start folder under the
    // run's own folder, never the user's. Next to the executable, not in
    // /tmp: the folder trees watch every folder on the way to home, and other
    // programs' churn in /tmp is not the conversion's stall.
    const QString binDir =
        QFileInfo(QFileInfo(QStringLiteral("/proc/self/exe")).canonicalFilePath()).absolutePath();
    QTemporaryDir work(QDir(binDir).filePath("longbatch-XXXXXX"));
    if (!work.isValid()) {
        std::fprintf(stderr, "cannot make a temporary folder\n");
        return 2;
    }
    for (const char* name : {"XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_CACHE_HOME", "XDG_STATE_HOME"})
        qputenv(name, QFile::encodeName(work.filePath(QString::fromLatin1(name).toLower())));
    qputenv("HOME", QFile::encodeName(work.filePath("home")));
    QDir().mkpath(work.filePath("home"));
    qputenv("XDG_RUNTIME_DIR", QFile::encodeName(work.path())); // made 0700 by QTemporaryDir
    qputenv("QT_QPA_PLATFORM", "offscreen");
    GuardedApplication app(argc, argv);
    QApplication::setOrganizationName("DRAVIK Photo");
    QApplication::setApplicationName("DRAVIK Photo");
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, work.filePath("settings"));
    QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, work.filePath("settings"));
    Magick::InitializeMagick(*argv);

    if (argc >= 2 && std::string(argv[1]) == "--hostile-child")
        return HostileChild(work.path());
    if (argc >= 4 && std::string(argv[1]) == "--photo-child") {
        EnsurePhotos(QString::fromLocal8Bit(argv[2]), std::atoi(argv[3]), kPhotoWidth, kPhotoHeight);
        return 0;
    }

    const std::string loadStart = LoadAverage();
    std::printf("load at start %s; %d hardware threads\n", loadStart.c_str(), QThread::idealThreadCount());
    const auto made = Clock::now();
    int count = kGoodPhotos;
    QString photoDir = work.filePath("photos");
    for (int i = 1; i + 1 < argc; ++i) {
        if (std::string(argv[i]) == "--count")
            count = std::max(1, std::atoi(argv[i + 1]));
        else if (std::string(argv[i]) == "--photos")
            photoDir = QString::fromLocal8Bit(argv[i + 1]);
    }
    // Made by another process, so that what making them leaves in memory is
    // not counted here.
    QProcess maker;
    maker.setProcessChannelMode(QProcess::ForwardedChannels);
    maker.start(QCoreApplication::applicationFilePath(), {"--photo-child", photoDir, QString::number(count)});
    maker.waitForFinished(-1);
    const QStringList photos = EnsurePhotos(photoDir, count, kPhotoWidth, kPhotoHeight);
    const QString outDir = work.filePath("out");
    QDir().mkpath(outDir);
    const std::vector<support::HostileFile> hostile = HostileSet(work.filePath("hostile"));
    const std::vector<Entry> list = MakeList(photos, hostile, outDir);
    const auto refused =
        std::count_if(list.begin(), list.end(), [](const Entry& e) { return e.output.isEmpty(); });
    std::printf("%d photos of %ux%u and %d hostile files (%lld of them not pictures) made in %.1f s\n", count,
                kPhotoWidth, kPhotoHeight, kHostileFiles, static_cast<long long>(refused), Ms(made) / 1000);

    Program program;
    if (!program.Start()) {
        std::printf("the program did not start\n");
        return 2;
    }
    StallMeter meter;
    const double idle = IdleStall(meter, 2000);
    std::printf("longest stall of the idle program over 2 s: %.1f ms (the machine's load; load %s)\n", idle,
                LoadAverage().c_str());
    meter.RecordGapsOver(20);
    const RunResult run = program.Run(list, outDir, meter);
    program.Stop();
    bool ok = run.started && run.finished;
    if (!run.started)
        std::printf("the click did not start a conversion\n");
    if (!run.finished)
        std::printf("the run did not end within an hour\n");

    std::printf("files per second: %.1f (%lld files in %.1f s; no target)\n", list.size() / (run.ms / 1000),
                static_cast<long long>(list.size()), run.ms / 1000);

    int written = 0;
    const bool outputs = run.finished && OutputsRight(list, outDir, &written);
    std::set<QString> outputNames;
    for (const Entry& entry : list) {
        if (!entry.output.isEmpty())
            outputNames.insert(entry.output);
    }
    std::printf("files written: %d of %zu, each decoding at its size, nothing else in the folder %s\n",
                written, outputNames.size(), Verdict(outputs));
    const bool summary = SummaryRight(run, list);
    std::printf("failures counted and named in one summary: %lld of %lld (target: every hostile file that is "
                "not a picture) %s\n",
                static_cast<long long>(summary ? refused : -1), static_cast<long long>(refused),
                Verdict(summary));
    ok = ok && outputs && summary;

    QStringList samples;
    for (long kb : run.residentKb)
        samples << QString::number(kb / 1024.0, 'f', 0);
    std::printf("resident memory (MB) after each %d files, then at the end: %s\n", kSampleEvery,
                qPrintable(samples.join(' ')));
    const int sampled = int(list.size()) / kSampleEvery;
    const bool enoughSamples = int(run.residentKb.size()) >= sampled + 1;
    const double growth =
        enoughSamples ? (run.residentKb[size_t(sampled - 1)] - run.residentKb.front()) / 1024.0 : -1;
    const bool growthOk = enoughSamples && growth <= kMaxGrowthMb;
    std::printf("resident memory, after file %d minus after file %d: %+.1f MB (target <= %.0f MB) %s\n",
                sampled * kSampleEvery, kSampleEvery, growth, kMaxGrowthMb, Verdict(growthOk));
    const bool stallOk = run.stallMs <= kMaxStallMs;
    std::printf("longest user-interface stall during the run: %.1f ms (target <= %.0f ms) %s\n", run.stallMs,
                kMaxStallMs, Verdict(stallOk));
    // Where the longest ones were: the files done when each began.
    std::vector<std::pair<double, double>> gaps = run.gaps;
    std::sort(gaps.begin(), gaps.end(), [](const auto& a, const auto& b) { return a.second > b.second; });
    std::printf("   %zu gaps over 20 ms; the longest:", gaps.size());
    for (size_t i = 0; i < gaps.size() && i < 5; ++i) {
        int done = 0;
        for (const auto& [ms, d] : run.progress) {
            if (ms <= gaps[i].first)
                done = d;
        }
        std::printf(" %.0f ms at %.1f s (%d done);", gaps[i].second, gaps[i].first / 1000, done);
    }
    std::printf("\n");

    QProcess child;
    child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    child.start(QCoreApplication::applicationFilePath(), {"--hostile-child"});
    child.waitForFinished(-1);
    const QByteArray childOut = child.readAllStandardOutput();
    const QList<QByteArray> fields = childOut.trimmed().split('\n').last().split(' ');
    bool hostileOk = false;
    if (fields.size() == 4 && fields[0] == "HOSTILE") {
        const double peakMb = fields[1].toLong() / 1024.0;
        hostileOk = peakMb <= kMaxHostilePeakMb;
        std::printf(
            "peak resident memory of a process fed the %d hostile files: %.0f MB (target <= %.0f MB) %s\n",
            kHostileFiles, peakMb, kMaxHostilePeakMb, Verdict(hostileOk));
        const bool childChecks = fields[2] == "1" && fields[3] == "1";
        std::printf("that process: summary and outputs %s\n", childChecks ? "right" : "WRONG");
        ok = ok && childChecks;
    } else {
        std::printf("the hostile child failed (exit %d): %s\n", child.exitCode(), childOut.constData());
    }
    ok = ok && growthOk && stallOk && hostileOk;
    std::printf("load at start %s, at end %s\n", loadStart.c_str(), LoadAverage().c_str());
    return ok ? 0 : 1;
}
