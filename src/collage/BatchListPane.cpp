/*
 * Hosts the selection view: OnCreate builds it, tags it with its window id, attaches the pane's
 * document and installs it as the pane widget.
 */
#include "collage/BatchListPane.h"

#include "collage/SelectionView.h"
#include "framework/WindowId.h"
#include "res/ResourceIds.h"

BatchListPane::BatchListPane(QWidget* parent) : Pane(parent) {}

BatchListPane::~BatchListPane() = default;

void BatchListPane::OnUpdate(CView* /*pSender*/, LPARAM /*lHint*/) {}

int BatchListPane::OnCreate()
{
    m_pView = new SelectionView(this);
    SetWindowId(m_pView, IDC_SELECTION_VIEW);
    m_pView->SetDocument(m_pDocument);
    setWidget(m_pView);
    return 0;
}
