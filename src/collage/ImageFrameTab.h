#pragma once

#include <functional>
#include <string>
#include <vector>

#include <QString>

#include "common/ThumbnailItem.h"
#include "common/ThumbnailList.h"
#include "framework/CDialog.h"
#include "framework/WorkerQueue.h"

class CZarnovaDoc;
class CollageItem;
class ImageFrameTab;
class ThumbnailListView;

// The preview worker's procedure: builds the frame previews of `tab` and hands them over.
void FramePreviewThread(ImageFrameTab* tab);

// The "Frame" tab: the frames that can be read, each with a small preview made by a worker,
// and "No Frame" first; a click sets the photo's frame.
class ImageFrameTab : public CDialog
{
    Q_OBJECT
public:
    explicit ImageFrameTab(QWidget* parent = nullptr);
    ~ImageFrameTab() override;

    bool OnInitDialog() override;
    // The user clicked row `row` (a click beside the rows gives -1).
    void OnClick(int row);
    // Takes every queued row, in order.
    void OnThumbnailReady();
    void RestoreSettings();
    // Stops and joins the worker and drops what it queued; harmless without one.
    void StopWorker();

    // Worker thread: the previews, one row per readable definition. A stop
    // also ends the preview in progress inside the image library; what it
    // built is dropped.
    void LoadFramePreviews();
    // Runs on the worker before each definition file. Tests only.
    using PreviewHook = std::function<void(const QString& path)>;
    static PreviewHook SetPreviewHookForTesting(PreviewHook hook);

    // The frame path of row `row` ("None" for row 0), or empty.
    QString FramePath(int row);

    CZarnovaDoc* m_pDocument = nullptr;
    int m_nItemId = -1;
    ThumbnailListView* m_wndList;
    ThumbnailList m_imageList;
    std::string m_strSavedFramePath;

protected:
    bool event(QEvent* e) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    CollageItem* Item() const;

    // Entry i belongs to row i; guarded by the queue's lock, filled by the worker.
    std::vector<QString> m_framePaths;
    // Declared last: it stops and joins the worker before the members above go.
    WorkerQueue<ThumbnailItem> m_queue;
};
