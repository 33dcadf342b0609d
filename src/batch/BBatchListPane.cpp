#include "batch/BBatchListPane.h"

#include <QFrame>

BBatchListPane::BBatchListPane(QWidget* parent) : BPane(parent) {}

BBatchListPane::~BBatchListPane() = default;

void BBatchListPane::OnUpdate(CView* /*pSender*/, LPARAM /*lHint*/) {}

int BBatchListPane::OnCreate()
{
    auto* content = new QFrame(this);
    content->setFrameShape(QFrame::StyledPanel);
    content->setBackgroundRole(QPalette::Base);
    content->setAutoFillBackground(true);
    setWidget(content);
    return 0;
}
