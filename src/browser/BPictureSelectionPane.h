#pragma once

#include "common/BPane.h"

// The batch mode's "Picture Browser" pane: folder tree over thumbnails.
class BPictureSelectionPane : public BPane
{
    Q_OBJECT
public:
    explicit BPictureSelectionPane(QWidget* parent = nullptr);
    ~BPictureSelectionPane() override;

    void OnUpdate(CView* pSender, LPARAM lHint) override;
};
