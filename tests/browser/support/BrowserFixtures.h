#pragma once

#include <functional>
#include <vector>

#include <QString>
#include <QTemporaryDir>
#include <QVariant>

#include "common/IFrameServices.h"
#include "framework/CView.h"

class FolderView;

namespace browser_fixtures {

// A picture of one colour encoded in `format`, written as `name` in `folder`;
// returns the full path.
QString WritePicture(const QString& folder, const QString& name, int width, int height,
                     const char* colour = "red", const char* format = "JPEG");
QString WriteBytes(const QString& folder, const QString& name, const QByteArray& bytes);

// Processes events until `done` holds or `ms` pass; the last value of `done`.
bool WaitFor(const std::function<bool()>& done, int ms = 10000);

// Selects `folder` in the view's tree as a click would.
void SelectFolder(FolderView& view, const QString& folder);

// A view that writes down every broadcast it hears.
class RecordingView : public CView
{
public:
    struct Call
    {
        CView* sender;
        LPARAM hint;
        QVariant object;
    };
    void OnUpdate(CView* pSender, LPARAM lHint, const QVariant& hint) override
    {
        calls.push_back({pSender, lHint, hint});
    }
    std::vector<Call> calls;
};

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

} // namespace browser_fixtures
