#pragma once

#include "common/BPane.h"

class QSplitter;

// The batch mode's "Picture Browser" pane: folder tree over thumbnails,
// both views of the pane's document, in a splitter that fills the pane.
class BPictureSelectionPane : public BPane
{
    Q_OBJECT
public:
    explicit BPictureSelectionPane(QWidget* parent = nullptr);
    ~BPictureSelectionPane() override;

    void OnUpdate(CView* pSender, LPARAM lHint) override;

    QSplitter* m_wndSplitter = nullptr; // the pane's content widget, owned by the pane

protected:
    int OnCreate() override;
};
