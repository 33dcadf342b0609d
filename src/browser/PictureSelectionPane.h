#pragma once

#include "common/Pane.h"

// The collage mode's "Picture Browser" pane: folder tree over thumbnails.
class PictureSelectionPane : public Pane
{
    Q_OBJECT
public:
    explicit PictureSelectionPane(QWidget* parent = nullptr);
    ~PictureSelectionPane() override;

    void OnUpdate(CView* pSender, LPARAM lHint) override;
};
