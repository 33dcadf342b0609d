#pragma once

#include <functional>

#include <QString>
#include <QStringList>

#include "common/Pane.h"
#include "common/ThumbnailItem.h"
#include "common/ThumbnailList.h"
#include "framework/CCmdTarget.h"
#include "framework/WorkerQueue.h"

class CZarnovaDoc;
class ControlToolBar;
class ThumbnailListView;
struct FileDialogFilter;

// The collage mode's "Control Panel" pane: the layout, save (export), delete and delete-all
// commands, and the background pictures as 64 x 64 thumbnails. Every action is a document
// change followed by a broadcast. User-interface thread only, but for the worker that
// makes the background thumbnails (it writes only m_imageList and its queue).
class ControlPane : public Pane, public CCmdTarget
{
    Q_OBJECT
public:
    explicit ControlPane(QWidget* parent = nullptr);
    ~ControlPane() override;

    void OnUpdate(CView* pSender, LPARAM lHint) override;

    void OnLayout();
    void OnSave();
    void OnDelete();
    void OnDeleteAll();
    void OnBackgroundClick(int row);
    // Lists the background folder's "*.bif" files, one row each (also when unreadable),
    // and starts the worker that makes their thumbnails; each cell shows when it is made.
    void FillBackgroundList();
    // True until every background's cell has been made (or found unreadable).
    bool IsLoadingBackgrounds() const { return m_nBackgroundsPending > 0; }
    // Worker thread: the thumbnails of `paths`, entry i into image i. A stop
    // also ends the picture in progress inside the image library.
    void LoadBackgroundThumbnails(const QStringList& paths);
    // Runs on the worker before each background. Tests only.
    using ThumbnailHook = std::function<void(const QString& path)>;
    static ThumbnailHook SetThumbnailHookForTesting(ThumbnailHook hook);
    void AdjustLayout();

    // The export's file types that this library can write, in their order.
    static std::vector<FileDialogFilter> SaveFileTypes();
    // The output path for a chosen name: one without extension gets the type's first.
    static QString WithTypeExtension(const QString& path, int filterIndex);

    CZarnovaDoc* Document() const;

    ControlToolBar* m_wndToolBar = nullptr;
    ThumbnailListView* m_wndList = nullptr;
    ThumbnailList m_imageList;
    QStringList m_backgrounds;

protected:
    int OnCreate() override;
    bool event(QEvent* e) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    // Repaints the rows whose cells the worker has made.
    void OnThumbnailReady();

    int m_nBackgroundsPending = 0;
    // Declared last: it stops and joins the worker before the image list goes.
    WorkerQueue<ThumbnailItem> m_queue;
};
