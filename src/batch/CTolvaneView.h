#pragma once

#include <cstdint>
#include <memory>

#include <QImage>
#include <QTimer>

#include "framework/CScrollView.h"

class CTolvaneDoc;
class IObject;
class PreviewWorker;
class QMimeData;
struct PreviewResult;

// The batch mode's preview: the current photo with the enabled filters at
// its own pixel size on a gray ground, and overlays 0..7 over it at the
// picture's top-left corner plus their anchors. Previews are built on a
// worker (PreviewWorker) from a copy of the settings; the old preview stays
// until a newer one arrives, and is freed on the worker. A picture over the
// worker's pixel budget is held smaller and enlarged to its own size when
// drawn. User-interface thread only.
class CTolvaneView : public CScrollView
{
    Q_OBJECT

public:
    static constexpr QRgb kGround = 0xFFBEBEBE; // RGB(190, 190, 190)
    static constexpr UINT kSelectedStyle = 18;  // resizeOutside | dottedLine
    static constexpr int kShownObjects = 8;     // overlay 8 is never drawn nor hit

    explicit CTolvaneView(QWidget* parent = nullptr);
    ~CTolvaneView() override;

    CTolvaneDoc* GetDocument() const;

    void OnInitialUpdate() override;
    void OnUpdate(CView* pSender, LPARAM lHint, const QVariant& hint) override;
    void OnDraw(QPainter* pPainter) override;
    bool OnScrollBy(CSize sizeScroll, bool bDoScroll = true) override;

    // Every overlay to the picture's top-left corner plus its anchor.
    void PlaceObjects();
    // The picture's top-left corner in client coordinates.
    CPoint PictureOrigin() const;

    void OnLButtonDown(CPoint point);
    void OnLButtonDblClk(CPoint point);
    void OnRButtonUp(CPoint point);
    // From the keyboard: the full-screen menu, none of whose commands this view handles.
    void OnContextMenu(QPoint screenPos);
    void OnObjectProperties();
    void OnObjectHide();
    // True when the selected overlay's tracker set the cursor at point.
    bool OnSetCursor(CPoint point);
    // The dropped payload's path becomes the current photo; false without one.
    bool OnDrop(const QMimeData* data);

    bool OnPreparePrinting(CPrintInfo* pInfo) override;
    void OnPrint(QPainter* pPainter, CPrintInfo* pInfo) override;
    void OnBeginPrinting(QPainter*, CPrintInfo*) override {}
    void OnEndPrinting(QPainter*, CPrintInfo*) override {}
    // The picture with its overlays, as the preview shows it; null without a preview.
    QImage ComposeShown();

    bool HasPreview() const { return !m_preview.isNull(); }
    const QImage& Preview() const { return m_preview; }
    IObject* GetSelected() const { return m_pSelected; }
    int ImageWidth() const { return m_nImageWidth; }
    int ImageHeight() const { return m_nImageHeight; }
    // A preview request is waiting or being built.
    bool IsBuilding() const;
    // The busy cursor and status text are up (a build ran longer than the
    // busy delay).
    bool IsBusyShown() const { return m_bBusyShown; }
    // How long a build runs before the view shows it is working.
    void SetBusyDelay(int ms);
    PreviewWorker& Worker() const { return *m_worker; }

    static constexpr int kDefaultBusyDelayMs = 300;
    static constexpr const char* kBuildingText = "Building the preview...";

signals:
    // A build's result was taken or dropped and no further build is due.
    void PreviewSettled();

protected:
    void OnSize(int cx, int cy) override;

    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dragLeaveEvent(QDragLeaveEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    void RequestPreview();
    void BeginBusy();
    void EndBusy();
    void OnPreviewResult(std::unique_ptr<PreviewResult> result);
    void ClearSelection();
    // The selected overlay, when it is shown and so may be acted on.
    IObject* ActiveSelection() const;
    void InvalidateObject(const IObject* object);
    void DrawObjects(QPainter* painter, bool withTrackers) const;

    QImage m_preview; // null while there is no preview
    IObject* m_pSelected = nullptr;
    int m_nImageWidth = 0;
    int m_nImageHeight = 0;
    std::uint64_t m_generation = 0;        // of the newest request or clear
    std::uint64_t m_shownGeneration = 0;   // of the photo m_preview shows
    std::uint64_t m_clearedGeneration = 0; // of the last clear
    QTimer m_busyTimer;
    int m_nBusyDelayMs = kDefaultBusyDelayMs;
    bool m_bBusyShown = false;
    bool m_bStatusSet = false; // a result's message is in the status bar
    std::unique_ptr<PreviewWorker> m_worker;
};
