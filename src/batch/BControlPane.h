#pragma once

#include "common/BPane.h"

class ControlView;

// The batch mode's "Control Panel" pane: the control form (ControlView, id
// 22704) on the pane's document fills it.
class BControlPane : public BPane
{
    Q_OBJECT
public:
    explicit BControlPane(QWidget* parent = nullptr);
    ~BControlPane() override;

    void OnUpdate(CView* pSender, LPARAM lHint) override;
    ControlView* GetControlView() const { return m_pView; }

protected:
    int OnCreate() override;

private:
    ControlView* m_pView = nullptr; // owned by the pane as its widget
};
