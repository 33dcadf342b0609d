#include "batch/BatchStatus.h"

#include "common/IFrameServices.h"

namespace {

// The frame whose status bar holds a fault told through here (UI thread only).
IFrameServices* g_pFaultShownIn = nullptr;

} // namespace

void ShowBatchStatus(const QString& text)
{
    IFrameServices* frame = IFrameServices::Get();
    if (!frame)
        return;
    if (text.isEmpty()) {
        if (g_pFaultShownIn != frame)
            return;
        g_pFaultShownIn = nullptr;
    } else {
        g_pFaultShownIn = frame;
    }
    frame->SetStatusText(text);
}
