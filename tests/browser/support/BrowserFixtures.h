#pragma once

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <QVariant>

#include "browser/ThumbnailLoad.h"
#include "common/IFrameServices.h"
#include "framework/CView.h"
#include "framework/ImageLibraryStop.h"
#include "support/RecordingView.h"
#include "support/ScopedHook.h"
#include "support/Wait.h"

class FolderView;
class ThumbnailView;

namespace browser_fixtures {

// A picture of one colour encoded in `format`, written as `name` in `folder`;
// returns the full path.
QString WritePicture(const QString& folder, const QString& name, int width, int height,
                     const char* colour = "red", const char* format = "JPEG");
QString WriteBytes(const QString& folder, const QString& name, const QByteArray& bytes);
// A gray baseline JPEG of `width` x `height` whose every 8 x 8 block codes all
// 63 coefficients: made in a moment, and as slow to decode as a JPEG of that
// size gets, reduced or not.
QString WriteDenseJpeg(const QString& folder, const QString& name, int width, int height);

using support::WaitFor;

// Waits until the view's current load has no thread left, then delivers the
// events already posted: after this, nothing more of that load arrives.
bool WaitUntilLoaderIdle(const ThumbnailView& view, int ms = 10000);

// Selects `folder` in the view's tree as a click would.
void SelectFolder(FolderView& view, const QString& folder);

using support::RecordingView;

// Stands in for the main frame: writes down the batch-pane broadcasts.
class RecordingFrameServices : public IFrameServices
{
public:
    RecordingFrameServices() { IFrameServices::Register(this); }
    ~RecordingFrameServices() override { IFrameServices::Unregister(this); }
    void UpdateBatchPanes(int hint) override { hints.push_back(hint); }
    void SetStatusText(const QString& text) override { statusTexts.push_back(text); }
    std::vector<int> hints;
    QStringList statusTexts;
};

// The image library's progress reports made by threads while they watch, in
// order: how far an operation got before it ended. The handler in place
// before keeps its say (the stop monitor). One log at a time.
class ProgressLog
{
public:
    struct Report
    {
        QString text;
        long long quantum;
        unsigned long long span;
    };
    ProgressLog();
    ~ProgressLog();
    ProgressLog(const ProgressLog&) = delete;
    ProgressLog& operator=(const ProgressLog&) = delete;
    // Starts or ends recording the calling thread's reports.
    void Watch(bool on);
    std::vector<Report> Reports();

    std::mutex mutex;
    std::vector<Report> reports;
};

// Watches the thumbnail decodes and holds those of files whose path contains
// a marker: until Open(), or with OnStop until the decode's stop flag rises
// too. The hook owns a share of the state, so decoders still leaving it after
// the gate is gone touch nothing freed.
class DecodeGate
{
public:
    enum class Release
    {
        OnOpen,
        OnStop, // or Open()
        AtOnce  // only watched
    };
    explicit DecodeGate(QString marker, Release release = Release::OnOpen) : m_state(std::make_shared<State>())
    {
        m_state->marker = std::move(marker);
        m_state->release = release;
        m_hook.emplace(&ThumbnailLoad::SetDecodeHook, [state = m_state](const QString& path, bool done) {
            std::unique_lock<std::mutex> lock(state->mutex);
            const bool marked = path.contains(state->marker);
            if (marked && state->progress)
                state->progress->Watch(!done);
            if (done) {
                state->done.push_back(path);
                if (marked && ImageLibraryStop::Requested())
                    ++state->doneStopped;
                return;
            }
            state->seen.push_back(path);
            if (!marked || state->release == Release::AtOnce)
                return;
            ++state->held;
            if (state->release == Release::OnOpen) {
                state->cv.wait(lock, [&] { return state->open; });
            } else {
                // The flag rises without a notification: look at it often.
                // A flag that never rises lets the decode go after a while,
                // for the test to fail rather than hang.
                const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(10);
                while (!state->open && !ImageLibraryStop::Requested() &&
                       std::chrono::steady_clock::now() < giveUp)
                    state->cv.wait_for(lock, std::chrono::milliseconds(1));
            }
            if (ImageLibraryStop::Requested())
                ++state->releasedStopped;
            --state->held;
        });
    }
    ~DecodeGate()
    {
        m_hook.reset();
        Open();
    }
    void Open()
    {
        std::lock_guard<std::mutex> lock(m_state->mutex);
        m_state->open = true;
        m_state->cv.notify_all();
    }
    int Held() { return Read([](const State& s) { return s.held; }); }
    // Held decodes that saw their stop flag raised when they went on.
    int ReleasedStopped() { return Read([](const State& s) { return s.releasedStopped; }); }
    // Decodes of marked files that ended with their stop flag raised.
    int DoneStopped() { return Read([](const State& s) { return s.doneStopped; }); }
    int SeenWith(const QString& part) { return Count(&State::seen, part); }
    // Records the progress of marked decodes into `log` from now on.
    void RecordProgress(ProgressLog* log)
    {
        std::lock_guard<std::mutex> lock(m_state->mutex);
        m_state->progress = log;
    }
    int DoneWith(const QString& part) { return Count(&State::done, part); }

private:
    struct State
    {
        QString marker;
        Release release = Release::OnOpen;
        std::mutex mutex;
        std::condition_variable cv;
        int held = 0;
        int releasedStopped = 0;
        int doneStopped = 0;
        bool open = false;
        ProgressLog* progress = nullptr;
        std::vector<QString> seen;
        std::vector<QString> done;
    };
    int Read(const std::function<int(const State&)>& field)
    {
        std::lock_guard<std::mutex> lock(m_state->mutex);
        return field(*m_state);
    }
    int Count(std::vector<QString> State::*list, const QString& part)
    {
        std::lock_guard<std::mutex> lock(m_state->mutex);
        const std::vector<QString>& paths = (*m_state).*list;
        return int(std::count_if(paths.begin(), paths.end(), [&](const QString& p) { return p.contains(part); }));
    }
    std::shared_ptr<State> m_state;
    std::optional<support::ScopedHook<ThumbnailLoad::DecodeHook, void>> m_hook;
};

} // namespace browser_fixtures
