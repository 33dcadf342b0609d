#pragma once

#include "common/Pane.h"

class SelectionView;

// The collage mode's "Selection" pane: hosts the selection view (child 32704), attached to
// the collage document.
class BatchListPane : public Pane
{
    Q_OBJECT
public:
    explicit BatchListPane(QWidget* parent = nullptr);
    ~BatchListPane() override;

    void OnUpdate(CView* pSender, LPARAM lHint) override;

    SelectionView* GetSelectionView() const { return m_pView; }

protected:
    int OnCreate() override;

private:
    SelectionView* m_pView = nullptr; // the pane's widget, owned by the pane
};
