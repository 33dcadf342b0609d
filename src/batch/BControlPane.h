#pragma once

#include "common/BPane.h"

// The batch mode's "Control Panel" pane, holding the control form.
class BControlPane : public BPane
{
    Q_OBJECT
public:
    explicit BControlPane(QWidget* parent = nullptr);
    ~BControlPane() override;

    void OnUpdate(CView* pSender, LPARAM lHint) override;
};
