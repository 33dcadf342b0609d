#pragma once

#include <algorithm>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

#include <QString>
#include <QTemporaryDir>
#include <QVariant>

#include "browser/ThumbnailLoad.h"
#include "common/IFrameServices.h"
#include "framework/CView.h"
#include "support/RecordingView.h"
#include "support/ScopedHook.h"
#include "support/Wait.h"

class FolderView;

namespace browser_fixtures {

// A picture of one colour encoded in `format`, written as `name` in `folder`;
// returns the full path.
QString WritePicture(const QString& folder, const QString& name, int width, int height,
                     const char* colour = "red", const char* format = "JPEG");
QString WriteBytes(const QString& folder, const QString& name, const QByteArray& bytes);

using support::WaitFor;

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
    void SetStatusText(const QString&) override {}
    std::vector<int> hints;
};

// Holds decodes of files whose path contains a marker until released. The
// hook owns a share of the state, so decoders still leaving it after the
// gate is gone touch nothing freed.
class DecodeGate
{
public:
    explicit DecodeGate(QString marker) : m_state(std::make_shared<State>())
    {
        m_state->marker = std::move(marker);
        m_hook.emplace(&ThumbnailLoad::SetDecodeHook, [state = m_state](const QString& path) {
            std::unique_lock<std::mutex> lock(state->mutex);
            state->seen.push_back(path);
            if (!path.contains(state->marker))
                return;
            ++state->held;
            state->cv.wait(lock, [&] { return state->open; });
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
    int Held()
    {
        std::lock_guard<std::mutex> lock(m_state->mutex);
        return m_state->held;
    }
    int SeenWith(const QString& part)
    {
        std::lock_guard<std::mutex> lock(m_state->mutex);
        return int(std::count_if(m_state->seen.begin(), m_state->seen.end(),
                                 [&](const QString& p) { return p.contains(part); }));
    }

private:
    struct State
    {
        QString marker;
        std::mutex mutex;
        std::condition_variable cv;
        int held = 0;
        bool open = false;
        std::vector<QString> seen;
    };
    std::shared_ptr<State> m_state;
    std::optional<support::ScopedHook<ThumbnailLoad::DecodeHook, void>> m_hook;
};

} // namespace browser_fixtures
