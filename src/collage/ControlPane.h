#pragma once

#include "common/Pane.h"

// The collage mode's "Control Panel" pane: layout, save, delete and the backgrounds.
class ControlPane : public Pane
{
    Q_OBJECT
public:
    explicit ControlPane(QWidget* parent = nullptr);
    ~ControlPane() override;

    void OnUpdate(CView* pSender, LPARAM lHint) override;
};
