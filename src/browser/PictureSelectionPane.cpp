/*
 * Builds the pane's content as a splitter that holds a new FolderView and a new ThumbnailView,
 * both given the pane's document. The splitter is then made the pane's widget, and the pane
 * ignores every update it is sent.
 */
#include "browser/PictureSelectionPane.h"

#include "browser/BrowserSplitter.h"
#include "browser/FolderView.h"
#include "browser/ThumbnailView.h"

PictureSelectionPane::PictureSelectionPane(QWidget* parent) : Pane(parent) {}

PictureSelectionPane::~PictureSelectionPane() = default;

void PictureSelectionPane::OnUpdate(CView* /*pSender*/, LPARAM /*lHint*/) {}

int PictureSelectionPane::OnCreate()
{
    m_wndSplitter = new BrowserSplitter(this, m_pDocument, new FolderView, new ThumbnailView);
    setWidget(m_wndSplitter);
    return 0;
}
