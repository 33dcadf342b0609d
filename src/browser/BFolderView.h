#pragma once

#include "browser/FolderView.h"

// The batch mode's folder tree: the collage's with its own tree id and the
// batch document's folder-selected hint.
class BFolderView : public FolderView
{
    Q_OBJECT
public:
    explicit BFolderView(QWidget* parent = nullptr);
    ~BFolderView() override;
};
