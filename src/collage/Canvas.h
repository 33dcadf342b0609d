#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include <QCursor>
#include <QImage>
#include <QSize>
#include <QString>
#include <QStringList>
#include <QWidget>

#include <Magick++.h>

#include "collage/DropTarget.h"
#include "collage/PhotoTracker.h"
#include "framework/CCmdTarget.h"
#include "framework/CPoint.h"

class CView;
class CZarnovaDoc;
class CollageItem;
class DecodeBatch;
class PhotoTracker;

// The collage shown and edited at one zoom (never above 1.0): the only owner of the photo
// trackers, kept in the document's stacking order, over a cached background. Turns presses
// into selection, moves, resizes and rotations, offers the "Photo" menu, opens the settings
// dialog on a double-click, and composes the collage at full size for export and print.
// A child of the collage view, which forwards the document's hints to it. User-interface
// thread only.
class Canvas : public QWidget, public CCmdTarget
{
    Q_OBJECT
public:
    explicit Canvas(QWidget* parent = nullptr);
    ~Canvas() override;

    // Operations the view calls for the document's hints.
    // Makes the item's tracker at once, as a placeholder of the item's box, and has its photo
    // decoded and its screen picture built by a worker; the picture comes in on a later turn
    // of the event loop. An item whose photo cannot be decoded then loses its tracker again.
    // False when there is no document or item.
    bool AddTracker(int id);
    // Trackers whose pictures (first ones, or rebuilt after a change) are still on their way.
    int LoadsPending() const { return static_cast<int>(m_loading.size() + m_rendering.size()); }
    // Takes every picture still on its way from its file on this thread, as a tracker's own
    // load does (export and print need them all).
    void FinishLoadsNow();
    // Outline drawing on or off; off, the tracker's picture is built again by a worker (the
    // old one shows until the new one comes).
    void RefreshTracker(bool outlineOnly, int id);
    void RemoveTracker(int id);
    void RemoveAllTrackers();
    std::shared_ptr<PhotoTracker> FindTracker(int id) const;
    void SelectTracker(int id);
    void DeselectTracker(int id);
    // Fits the collage into cx x cy (the view's client size less 10) and centres the canvas in
    // it. Nothing when not even a 1 x 1 canvas fits. Trackers re-render only on a new zoom.
    void FitToClient(int cx, int cy);
    // The background at the canvas's size, from a copy decoded at no more than about that
    // size (again only for another background or a larger canvas), by a worker: the ground is
    // black until it arrives. No background releases the copy and shows black.
    void UpdateBackground();
    // The document's background is not the one shown (a file read that stopped part way).
    bool BackgroundChanged() const;
    // The background's copy is being decoded (black is shown meanwhile).
    bool BackgroundPending() const { return m_backgroundLoad.has_value(); }
    // The decoded screen copy of the background; invalid when there is none.
    const Magick::Image& BackgroundPicture() const { return m_background; }
    // Composes the collage at the document's size and writes it in the format the extension
    // names, replacing the file only by a complete new one. On failure the user is told why
    // and false is returned; document and screen never change. Photos whose files could not
    // be read again go in at screen size, and the user is told which after the export.
    bool Export(const QString& path);
    // The collage at the document's size: black ground, the background stretched, every
    // photo from bottom to top at its own size. The paths of photos that came from their
    // screen copies are added to *screenSized, once each. Throws the image library's
    // exceptions.
    Magick::Image Compose(QStringList* screenSized = nullptr);

    int HitTest(CPoint pt) const;
    // The selected tracker's TrackMouse result, -1 when no tracker was tracked.
    int OnMouseDown(CPoint pt);
    void Paint(QPainter* painter);
    void BringToTop(int id);
    void MoveUp(int id);
    void MoveDown(int id);
    void OnRButtonUp(CPoint pt);
    void OnLButtonDblClk(CPoint pt);
    bool OnSetCursor(CPoint pt);
    // Puts the trackers into the document's order.
    void TakeListOrder();

    // The view this canvas belongs to: the sender of its broadcasts.
    CView* ParentView() const;

    DropTarget m_dropTarget;
    CZarnovaDoc* m_pDoc = nullptr;
    std::vector<std::shared_ptr<PhotoTracker>> m_trackers;
    int m_nSelected = -1;
    int m_nContextItem = -1;
    double m_dZoom = 1.0;
    QImage m_hBackground; // premultiplied, the canvas's size
    QCursor m_hRotateCursor;

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    void CancelBackgroundLoad();
    void OnContextCommand(void (Canvas::*action)(int));
    void OnDelete();

    QString m_strBackgroundRead; // the path m_background was decoded from
    bool m_bBackgroundRead = false;
    Magick::Image m_background; // reduced screen copy; invalid when it could not be read
    QSize m_backgroundFull;     // the background's size at full resolution
    QString m_strBackgroundShown; // the path the shown bitmap was made from
    void OnTrackerLoaded(const std::weak_ptr<PhotoTracker>& tracker, PhotoTracker::Prepared* prepared);
    void OnTrackerRendered(const std::weak_ptr<PhotoTracker>& tracker, PhotoTracker::Prepared* built);
    void DropTracker(const PhotoTracker* tracker);

    struct BackgroundLoad
    {
        QString path;
        QSize size;
        std::uint64_t ticket = 0;
    };
    std::optional<BackgroundLoad> m_backgroundLoad; // the background on its way
    // The trackers' and the background's loads; each cancels its own.
    std::unique_ptr<DecodeBatch> m_loads;
    std::unordered_map<const PhotoTracker*, std::uint64_t> m_loading;   // tracker -> its load's ticket
    std::unordered_map<const PhotoTracker*, std::uint64_t> m_rendering; // tracker -> its rebuild's
};
