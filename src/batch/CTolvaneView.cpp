#include "batch/CTolvaneView.h"

#include <QPainter>
#include <QPalette>

CTolvaneView::CTolvaneView(QWidget* parent) : CView(parent)
{
    EnableStandardPrintCommands();
}

CTolvaneView::~CTolvaneView() = default;

void CTolvaneView::OnDraw(QPainter* pPainter)
{
    pPainter->fillRect(rect(), palette().color(QPalette::Mid));
}

bool CTolvaneView::OnPreparePrinting(CPrintInfo* pInfo)
{
    return DoPreparePrinting(pInfo);
}
