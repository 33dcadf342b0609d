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

    // The width across the docking side at which the whole form shows
    // without a horizontal scroll bar (with a vertical one when the pane is
    // shorter than the form).
    int FormWidth() const;

protected:
    int OnCreate() override;
    // The first time the pane shows docked, it widens to FormWidth when it
    // is narrower: a fresh layout gives it less than the form needs.
    void showEvent(QShowEvent* event) override;

private:
    void FitTheForm();

    ControlView* m_pView = nullptr; // owned by the pane as its widget
    bool m_bFitted = false;
};
