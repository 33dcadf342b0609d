/*
 * Gives the base folder view the batch tree id and the batch folder-selected hint, nothing more.
 */
#include "browser/BFolderView.h"

#include "batch/BatchHint.h"
#include "res/ResourceIds.h"

BFolderView::BFolderView(QWidget* parent)
    : FolderView(parent, IDC_BATCH_FOLDER_TREE, BATCH_HINT_FOLDER_SELECTED)
{
}

BFolderView::~BFolderView() = default;
