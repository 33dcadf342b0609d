#pragma once

#include <memory>

#include "framework/CView.h"

class Canvas;
class CZarnovaDoc;
class QContextMenuEvent;

// The collage mode's view: keeps the canvas centred, paints the gray ground with the drop
// shadow, turns the document's hints into canvas operations and prints the composed collage.
class CZarnovaView : public CView
{
    Q_OBJECT
public:
    explicit CZarnovaView(QWidget* parent = nullptr);
    ~CZarnovaView() override;

    CZarnovaDoc* GetDocument() const;
    Canvas* GetCanvas() const { return m_canvas.get(); }

    // Idempotent: every New and Open of either mode sends it again.
    void OnInitialUpdate() override;
    void OnUpdate(CView* pSender, LPARAM lHint, const QVariant& hint) override;
    void OnDraw(QPainter* pPainter) override;
    void OnEraseBkgnd(QPainter* pPainter);
    bool OnPreparePrinting(CPrintInfo* pInfo) override;
    void OnBeginPrinting(QPainter*, CPrintInfo*) override {}
    // The collage composed at full size, fitted to the printable area and centred. A failed
    // composition tells the user and ends the print.
    void OnPrint(QPainter* pPainter, CPrintInfo* pInfo) override;
    void OnEndPrinting(QPainter*, CPrintInfo*) override {}

    // Fits the canvas to the view's client area and rebuilds its background.
    void FitCanvas();

    // The screen's bits per pixel, which picks the shadow painter (replaceable for tests).
    int m_nScreenDepth = 0;

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;

private:
    std::unique_ptr<Canvas> m_canvas;
    bool m_bFitPending = false;
};
