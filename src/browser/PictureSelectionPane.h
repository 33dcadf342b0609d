#pragma once

#include "common/Pane.h"

class QSplitter;

// The collage mode's "Picture Browser" pane: folder tree over thumbnails,
// both views of the pane's document, in a splitter that fills the pane.
class PictureSelectionPane : public Pane
{
    Q_OBJECT
public:
    explicit PictureSelectionPane(QWidget* parent = nullptr);
    ~PictureSelectionPane() override;

    void OnUpdate(CView* pSender, LPARAM lHint) override;

    QSplitter* m_wndSplitter = nullptr; // the pane's content widget, owned by the pane

protected:
    int OnCreate() override;
};
