#pragma once

#include <atomic>
#include <memory>

#include <QString>
#include <QMimeData>
#include <QStringList>

#include "browser/ThumbnailLoad.h"
#include "framework/CView.h"


class QThreadPool;
class ThumbnailList;
class ThumbnailListView;

// The collage mode's thumbnail list: the pictures of the folder its pane's
// folder view selected, loaded off the user-interface thread. Every folder
// selection starts a fresh load; the previous load is told to stop and is
// never waited for here (its files in flight finish into its own image list
// and are never shown). Row i is file i of the scan. User-interface thread,
// except for the static scan and loader functions.
class ThumbnailView : public CView
{
    Q_OBJECT
public:
    explicit ThumbnailView(QWidget* parent = nullptr);
    // Waits, without a time limit, for every thread of every load.
    ~ThumbnailView() override;

    // Creates the list control; -1 when it cannot be made.
    virtual int OnCreate();
    // Shows the current load's image list; lists, loads and the folder stay
    // as they are (the frame sends this on every New and Open).
    void OnInitialUpdate() override;
    // Starts a load on the folder-selected hint with a sender; ignores the rest.
    void OnUpdate(CView* pSender, LPARAM lHint, const QVariant& hint) override;
    void OnDraw(QPainter*) override {}

    // Tells the current load to stop (a decode in progress too) and drops
    // its queued rows; never waits.
    void StopWorker();
    // No thread of the current load runs or waits to run: what it queued is
    // all that will come (tests).
    bool LoaderIdle() const;

    // The loader thread of one load: scan, placeholders, then the decoding.
    static void ThreadProc(const std::shared_ptr<ThumbnailLoad>& load);
    // The collage's pictures of `folder` in row order: regular files (dot
    // names skipped) whose extension, A to Z lower-cased, is bmp, jpg, gif,
    // png or tif. `stop` is read between entries.
    static QStringList ScanFolder(const QString& folder, const std::atomic<bool>* stop = nullptr);

    // Takes the current load's queued rows into the list; returns 1.
    int OnThumbnailReady();
    // Enter (and a style's single-click activation) does nothing.
    int OnItemActivate() { return 0; }
    // Drags the row's picture path out, for copying.
    void OnBeginDrag(int row);
    // The drag payload of the row's picture; null for a row that hands nothing over.
    std::unique_ptr<QMimeData> MakeDragData(int row) const;
    // Appends a collage item for the row's picture at the canvas centre.
    virtual void OnDblClick(int row);

    // The full path of the row's file; empty for a row that cannot be read
    // or is not in the list.
    QString GetRowPath(int row) const;

    ThumbnailListView* GetListCtrl() const { return m_wndList; }
    // The image list the control shows (the current load's); null before any load.
    const ThumbnailList* GetImageList() const;
    const QString& GetFolder() const { return m_strFolder; }

    // The folder's path joined with a name by one "/".
    static QString JoinPath(const QString& folder, const QString& name);
    // The text after the last "." of `path` (all of it without a dot), A to Z lower-cased.
    static QString ExtensionOf(const QString& path);
    // Pictures of `folder` whose extension is one of `extensions`.
    static QStringList ScanWith(const QString& folder, const QStringList& extensions,
                                const std::atomic<bool>* stop);

    // How many files a view decodes at once: min(hardware threads, 8).
    static int DecodeThreadCount();

    static constexpr const char* kLoading = "Loading...";
    static constexpr const char* kCannotRead = "This picture cannot be read.";

protected:
    ThumbnailView(QWidget* parent, int folderHint, ThumbnailLoad::Scanner scanner);

    // A row's thumbnail arrived (drain, in queue order).
    virtual void OnRowLoaded(int /*row*/, const QString& /*path*/) {}
    // The list was emptied for a new load.
    virtual void OnListCleared() {}
    // A context menu was asked for over `row` (-1: beside the rows).
    virtual void OnContextMenu(int /*row*/, const QPoint& /*globalPos*/) {}

    bool event(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    const int m_nFolderHint;
    const ThumbnailLoad::Scanner m_scanner;

    QString m_strFolder;                       // the folder shown; user-interface thread only
    std::unique_ptr<QThreadPool> m_scanPool;   // the loads' own threads
    std::unique_ptr<QThreadPool> m_decodePool; // decoding, shared by this view's loads
    std::shared_ptr<ThumbnailLoad> m_load;     // the current load, null before the first
    ThumbnailListView* m_wndList = nullptr;    // child widget, owned by this view
};
