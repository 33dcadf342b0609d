/*
 * Stacks a folder view over a thumbnail view in a vertical splitter, giving each the document and
 * keeping only those whose OnCreate succeeds. The first show with a height sets the folder row to
 * 200 pixels.
 */
#include "browser/BrowserSplitter.h"

#include "browser/FolderView.h"
#include "browser/ThumbnailView.h"
#include "framework/WindowId.h"
#include "res/ResourceIds.h"

BrowserSplitter::BrowserSplitter(QWidget* parent, CDocument* doc, FolderView* folder,
                                 ThumbnailView* thumbnails)
    : QSplitter(Qt::Vertical, parent)
{
    SetWindowId(this, IDC_BROWSER_SPLITTER);
    // Neither row can be dragged down to nothing.
    setChildrenCollapsible(false);
    folder->setParent(this);
    folder->SetDocument(doc);
    // A failed view is deleted, and its getter stays null.
    if (folder->OnCreate() == -1) {
        delete folder;
    } else {
        addWidget(folder);
        m_pFolder = folder;
    }
    thumbnails->setParent(this);
    thumbnails->SetDocument(doc);
    if (thumbnails->OnCreate() == -1) {
        delete thumbnails;
    } else {
        addWidget(thumbnails);
        m_pThumbnails = thumbnails;
    }
    if (m_pFolder && m_pThumbnails) {
        // Only the thumbnail row grows or shrinks when the splitter is resized.
        setStretchFactor(0, 0);
        setStretchFactor(1, 1);
    }
}

BrowserSplitter::~BrowserSplitter() = default;

void BrowserSplitter::showEvent(QShowEvent* event)
{
    QSplitter::showEvent(event);
    // The first time it has a size: the tree row 200 pixels, the rest below.
    if (!m_bSized && m_pFolder && m_pThumbnails && height() > 0) {
        m_bSized = true;
        // The handle is taken from the thumbnail share, which is clamped at 0; a height of 600
        // with a 4-pixel handle gives 200 and 396.
        setSizes({kFolderRowHeight, std::max(height() - kFolderRowHeight - handleWidth(), 0)});
    }
}
