#include "browser/BPictureSelectionPane.h"

#include <QFrame>

BPictureSelectionPane::BPictureSelectionPane(QWidget* parent) : BPane(parent) {}

BPictureSelectionPane::~BPictureSelectionPane() = default;

void BPictureSelectionPane::OnUpdate(CView* /*pSender*/, LPARAM /*lHint*/) {}

int BPictureSelectionPane::OnCreate()
{
    auto* content = new QFrame(this);
    content->setFrameShape(QFrame::StyledPanel);
    content->setBackgroundRole(QPalette::Base);
    content->setAutoFillBackground(true);
    setWidget(content);
    return 0;
}
