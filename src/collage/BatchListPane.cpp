#include "collage/BatchListPane.h"

#include <QFrame>

BatchListPane::BatchListPane(QWidget* parent) : Pane(parent) {}

BatchListPane::~BatchListPane() = default;

void BatchListPane::OnUpdate(CView* /*pSender*/, LPARAM /*lHint*/) {}

int BatchListPane::OnCreate()
{
    auto* content = new QFrame(this);
    content->setFrameShape(QFrame::StyledPanel);
    content->setBackgroundRole(QPalette::Base);
    content->setAutoFillBackground(true);
    setWidget(content);
    return 0;
}
