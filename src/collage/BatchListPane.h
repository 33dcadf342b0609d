#pragma once

#include "common/Pane.h"

// The collage mode's "Selection" pane: one thumbnail per photo of the collage.
class BatchListPane : public Pane
{
    Q_OBJECT
public:
    explicit BatchListPane(QWidget* parent = nullptr);
    ~BatchListPane() override;

    void OnUpdate(CView* pSender, LPARAM lHint) override;
};
