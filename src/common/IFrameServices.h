#pragma once

#include <QString>

// What the lower layers may ask of the main frame. The frame implements it
// and registers itself while it exists; callers check for null.
class IFrameServices
{
public:
    virtual ~IFrameServices() = default;

    // Calls BPane::OnUpdate(nullptr, hint) on every batch pane, in order.
    virtual void UpdateBatchPanes(int hint) = 0;
    // Shows a message in the status bar's first pane.
    virtual void SetStatusText(const QString& text) = 0;

    static void Register(IFrameServices* services);
    static void Unregister(IFrameServices* services);
    static IFrameServices* Get();
};
