/*
 * Fills the pane with a splitter that holds a new batch folder tree above new batch thumbnails,
 * both on the pane's document.
 */
#include "browser/BPictureSelectionPane.h"

#include "browser/BFolderView.h"
#include "browser/BThumbnailView.h"
#include "browser/BrowserSplitter.h"

BPictureSelectionPane::BPictureSelectionPane(QWidget* parent) : BPane(parent) {}

BPictureSelectionPane::~BPictureSelectionPane() = default;

void BPictureSelectionPane::OnUpdate(CView* /*pSender*/, LPARAM /*lHint*/) {}

int BPictureSelectionPane::OnCreate()
{
    // The splitter deletes any view whose creation fails, so either row may be missing.
    m_wndSplitter = new BrowserSplitter(this, m_pDocument, new BFolderView, new BThumbnailView);
    setWidget(m_wndSplitter);
    return 0;
}
