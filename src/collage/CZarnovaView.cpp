#include "collage/CZarnovaView.h"

#include <QPainter>
#include <QPalette>

CZarnovaView::CZarnovaView(QWidget* parent) : CView(parent)
{
    EnableStandardPrintCommands();
}

CZarnovaView::~CZarnovaView() = default;

void CZarnovaView::OnDraw(QPainter* pPainter)
{
    pPainter->fillRect(rect(), palette().color(QPalette::Mid));
}

bool CZarnovaView::OnPreparePrinting(CPrintInfo* pInfo)
{
    return DoPreparePrinting(pInfo);
}
