#pragma once

#include <QToolBar>

#include "framework/WinTypes.h"

class CCmdTarget;
class QAction;

// The control pane's toolbar 311: Layout, Save, Delete, Delete All, 24 x 24 buttons with
// tooltips and status texts. Its commands and button states come from its owner (the pane),
// not from the main frame.
class ControlToolBar : public QToolBar
{
    Q_OBJECT
public:
    explicit ControlToolBar(QWidget* parent = nullptr);
    ~ControlToolBar() override;

    // The target of the buttons' commands and state updates (not owned).
    void SetOwner(CCmdTarget* owner) { m_pOwner = owner; }
    // Each button's state from the owner's command route; a command nobody handles is
    // disabled.
    void OnUpdateCmdUI();

    QAction* CommandAction(UINT id) const;

protected:
    void showEvent(QShowEvent* event) override;

private:
    CCmdTarget* m_pOwner = nullptr;
};
