#pragma once

#include "common/BPane.h"

// The batch mode's "Batch List" pane; the one batch pane that reacts to PaneHint codes.
class BBatchListPane : public BPane
{
    Q_OBJECT
public:
    explicit BBatchListPane(QWidget* parent = nullptr);
    ~BBatchListPane() override;

    void OnUpdate(CView* pSender, LPARAM lHint) override;
};
