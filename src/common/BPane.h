#pragma once

#include "common/DockingPane.h"
#include "framework/WinTypes.h"

class CDocument;
class CView;

// Docking pane of the batch mode; OnUpdate receives the PaneHint codes.
class BPane : public DockingPane
{
    Q_OBJECT
public:
    explicit BPane(QWidget* parent = nullptr) : DockingPane(parent) {}

    virtual void OnUpdate(CView* pSender, LPARAM lHint) = 0;

    // The batch document; set by the frame before Create builds the content.
    CDocument* m_pDocument = nullptr;
};
