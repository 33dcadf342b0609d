#include "batch/BControlPane.h"

#include "batch/ControlView.h"
#include "res/ResourceIds.h"

BControlPane::BControlPane(QWidget* parent) : BPane(parent) {}

BControlPane::~BControlPane() = default;

int BControlPane::OnCreate()
{
    auto* view = new ControlView(this);
    view->SetDlgCtrlID(IDC_BATCH_CONTROL_VIEW);
    view->setObjectName(QString::number(IDC_BATCH_CONTROL_VIEW));
    view->SetDocument(m_pDocument);
    if (view->OnCreate() == -1) {
        delete view;
        return -1;
    }
    m_pView = view;
    setWidget(view);
    return 0;
}

void BControlPane::OnUpdate(CView*, LPARAM) {}
