// User-interface thread work of a mode switch with all six panes, with and
// without auto-hidden panes, and of sliding an auto-hidden pane in and out.
// Each round includes the layout and painting that the change causes.

#include <cstdio>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

#include <benchmark/benchmark.h>

#include "app/CMainFrame.h"
#include "app/CZarnovaApp.h"
#include "app/ModeTabBar.h"
#include "batch/BControlPane.h"
#include "browser/BPictureSelectionPane.h"
#include "browser/PictureSelectionPane.h"
#include "collage/ControlPane.h"
#include "framework/AutoHideManager.h"
#include "framework/PixelMemory.h"

namespace {

CMainFrame* Frame()
{
    return qobject_cast<CMainFrame*>(theApp.m_pMainWnd.data());
}

// What one pass of the event loop does: posted events (layout, painting),
// then the deferred deletions, which processEvents alone leaves queued.
void Flush()
{
    QApplication::processEvents();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QApplication::processEvents();
}

void SetAutoHidden(bool on)
{
    CMainFrame* frame = Frame();
    // One pane of each mode: the collage's picture browser, the batch control panel.
    frame->m_wndModeTab->setCurrentIndex(MODE_COLLAGE);
    frame->m_wndPictureBrowser->SetAutoHideMode(on);
    frame->m_wndModeTab->setCurrentIndex(MODE_BATCH);
    frame->m_wndBatchControlPanel->SetAutoHideMode(on);
    frame->m_wndModeTab->setCurrentIndex(MODE_COLLAGE);
    Flush();
}

void BM_ModeSwitch(benchmark::State& state)
{
    SetAutoHidden(state.range(0) != 0);
    CMainFrame* frame = Frame();
    int mode = MODE_COLLAGE;
    for (auto _ : state) {
        mode = mode == MODE_COLLAGE ? MODE_BATCH : MODE_COLLAGE;
        frame->m_wndModeTab->setCurrentIndex(mode);
        Flush();
    }
    frame->m_wndModeTab->setCurrentIndex(MODE_COLLAGE);
    SetAutoHidden(false);
}
BENCHMARK(BM_ModeSwitch)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->MinTime(2.0);

void BM_Slide(benchmark::State& state)
{
    SetAutoHidden(true);
    CMainFrame* frame = Frame();
    AutoHideManager* autoHide = frame->GetAutoHideManager();
    const bool in = state.range(0) != 0;
    for (auto _ : state) {
        if (in) {
            autoHide->SlideIn(frame->m_wndPictureBrowser.get());
            Flush();
        }
        state.PauseTiming();
        if (in) {
            autoHide->SlideOut(false);
        } else {
            autoHide->SlideIn(frame->m_wndPictureBrowser.get());
        }
        Flush();
        state.ResumeTiming();
        if (!in) {
            autoHide->SlideOut(false);
            Flush();
        }
    }
    autoHide->SlideOut(false);
    SetAutoHidden(false);
}
BENCHMARK(BM_Slide)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond)->MinTime(2.0);

// Keeps the time per iteration of every benchmark that ran, by function
// and argument ("BM_ModeSwitch/0"), whatever run options are in its name.
class RatioReporter : public benchmark::ConsoleReporter
{
public:
    std::map<std::string, double> perIteration;
    void ReportRuns(const std::vector<Run>& runs) override
    {
        for (const Run& run : runs)
            if (run.iterations > 0 && run.run_type == Run::RT_Iteration && !run.error_occurred)
                perIteration[run.run_name.function_name + "/" + run.run_name.args] = run.GetAdjustedRealTime();
        ConsoleReporter::ReportRuns(runs);
    }
    std::optional<double> Figure(const std::string& name) const
    {
        const auto it = perIteration.find(name);
        return it == perIteration.end() ? std::nullopt : std::optional<double>(it->second);
    }
};

std::string LoadAverage()
{
    char buffer[128] = {};
    if (FILE* f = std::fopen("/proc/loadavg", "r")) {
        if (!std::fgets(buffer, sizeof buffer, f))
            buffer[0] = 0;
        std::fclose(f);
    }
    std::string text(buffer);
    while (!text.empty() && (text.back() == '\n' || text.back() == ' '))
        text.pop_back();
    return text;
}

} // namespace

int main(int argc, char** argv)
{
    PixelMemory::ApplyProcessPolicy(); // the program's memory settings, before any thread
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QApplication::setOrganizationName(QStringLiteral("DRAVIK Photo"));
    QApplication::setApplicationName(QStringLiteral("DRAVIK Photo"));
    // The user's own settings stay untouched.
    QStandardPaths::setTestModeEnabled(true);
    benchmark::Initialize(&argc, argv);
    QDir::setCurrent(QStringLiteral(DRAVIK_SOURCE_DIR "/data"));

    CWinAppEx* volatile keep = &theApp; // links the application object in
    static_cast<void>(keep);
    AutoHideManager::SetTiming({0, 0, 0}); // the whole slide in one step: its worst frame
    if (!theApp.InitInstance()) {
        std::fprintf(stderr, "the application did not start\n");
        return 1;
    }
    Frame()->resize(1280, 800);
    Flush();

    std::printf("load average before: %s\n", LoadAverage().c_str());
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    const std::optional<double> plain = reporter.Figure("BM_ModeSwitch/0");
    const std::optional<double> hidden = reporter.Figure("BM_ModeSwitch/1");
    const std::optional<double> slideIn = reporter.Figure("BM_Slide/1");
    const std::optional<double> slideOut = reporter.Figure("BM_Slide/0");
    // Only what was measured is printed; a benchmark left out by a filter
    // has no figure, not a zero one.
    if (plain)
        std::printf("mode switch without auto-hidden panes: %.2f ms\n", *plain);
    if (hidden)
        std::printf("mode switch with auto-hidden panes: %.2f ms\n", *hidden);
    if (slideIn)
        std::printf("slide in: %.2f ms (target < 16.7 ms)\n", *slideIn);
    if (slideOut)
        std::printf("slide out: %.2f ms (target < 16.7 ms)\n", *slideOut);
    int status = 0;
    if (plain && hidden && *plain > 0) {
        std::printf("mode switch ratio %.2f (target <= 1.5)\n", *hidden / *plain);
    } else if (plain && hidden) {
        std::fprintf(stderr, "mode switch ratio: BM_ModeSwitch/0 measured no time\n");
        status = 1;
    } else {
        std::fprintf(stderr, "mode switch ratio: no figure for %s; it needs BM_ModeSwitch/0 and BM_ModeSwitch/1\n",
                     !plain && !hidden ? "either" : !plain ? "BM_ModeSwitch/0" : "BM_ModeSwitch/1");
        status = 1;
    }
    std::printf("load average after: %s\n", LoadAverage().c_str());

    theApp.ExitInstance();
    theApp.DestroyWindows();
    return status;
}
