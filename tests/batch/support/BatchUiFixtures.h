#pragma once

#include <vector>

#include <QPoint>
#include <QString>
#include <QStringList>

#include "common/IFrameServices.h"
#include "support/MouseScript.h"
#include "support/Wait.h"

class BBatchListPane;
class CTolvaneView;
class QWidget;

namespace batchui {

// The main frame as the batch widgets see it: records the pane hints and
// status texts, and hands the pane hints to a batch list pane when one is set.
class FakeFrame : public IFrameServices
{
public:
    FakeFrame() { IFrameServices::Register(this); }
    ~FakeFrame() override { IFrameServices::Unregister(this); }
    void UpdateBatchPanes(int hint) override;
    void SetStatusText(const QString& text) override { status << text; }

    BBatchListPane* list = nullptr;
    std::vector<int> hints;
    QStringList status;
};

// Writes a w x h PNG (a gradient with a dark block at its top-left corner)
// and returns its path.
QString WritePhoto(const QString& folder, const QString& name, int w, int h);

// Processes events until the view's preview builds are all done.
bool WaitForPreview(CTolvaneView& view, int timeoutMs = support::kWaitMs);

// A left drag from `from` to `to` on w, scripted event by event.
using support::Drag;

} // namespace batchui
