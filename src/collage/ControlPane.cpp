#include "collage/ControlPane.h"

#include <QFrame>

ControlPane::ControlPane(QWidget* parent) : Pane(parent) {}

ControlPane::~ControlPane() = default;

void ControlPane::OnUpdate(CView* /*pSender*/, LPARAM /*lHint*/) {}

int ControlPane::OnCreate()
{
    auto* content = new QFrame(this);
    content->setFrameShape(QFrame::StyledPanel);
    content->setBackgroundRole(QPalette::Base);
    content->setAutoFillBackground(true);
    setWidget(content);
    return 0;
}
