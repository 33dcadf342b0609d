#include "batch/BatchStatus.h"

#include "common/IFrameServices.h"

void ShowBatchStatus(const QString& text)
{
    if (IFrameServices* frame = IFrameServices::Get())
        frame->SetStatusText(text);
}
