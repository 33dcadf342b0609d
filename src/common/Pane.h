#pragma once

#include "common/DockingPane.h"
#include "framework/WinTypes.h"

class CDocument;
class CView;

// Docking pane of the collage mode.
class Pane : public DockingPane
{
    Q_OBJECT
public:
    explicit Pane(QWidget* parent = nullptr) : DockingPane(parent) {}

    virtual void OnUpdate(CView* pSender, LPARAM lHint) = 0;

    // The collage document; set by the frame before Create builds the content.
    CDocument* m_pDocument = nullptr;
};
