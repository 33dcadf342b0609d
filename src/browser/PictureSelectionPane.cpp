#include "browser/PictureSelectionPane.h"

#include <QFrame>

PictureSelectionPane::PictureSelectionPane(QWidget* parent) : Pane(parent) {}

PictureSelectionPane::~PictureSelectionPane() = default;

void PictureSelectionPane::OnUpdate(CView* /*pSender*/, LPARAM /*lHint*/) {}

int PictureSelectionPane::OnCreate()
{
    auto* content = new QFrame(this);
    content->setFrameShape(QFrame::StyledPanel);
    content->setBackgroundRole(QPalette::Base);
    content->setAutoFillBackground(true);
    setWidget(content);
    return 0;
}
