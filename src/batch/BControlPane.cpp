#include "batch/BControlPane.h"

#include <QFrame>

BControlPane::BControlPane(QWidget* parent) : BPane(parent) {}

BControlPane::~BControlPane() = default;

void BControlPane::OnUpdate(CView* /*pSender*/, LPARAM /*lHint*/) {}

int BControlPane::OnCreate()
{
    auto* content = new QFrame(this);
    content->setFrameShape(QFrame::StyledPanel);
    content->setBackgroundRole(QPalette::Base);
    content->setAutoFillBackground(true);
    setWidget(content);
    return 0;
}
