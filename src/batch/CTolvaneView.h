#pragma once

#include "framework/CView.h"

// The batch mode's preview view.
class CTolvaneView : public CView
{
    Q_OBJECT
public:
    explicit CTolvaneView(QWidget* parent = nullptr);
    ~CTolvaneView() override;

    void OnDraw(QPainter* pPainter) override;
    bool OnPreparePrinting(CPrintInfo* pInfo) override;
    void OnBeginPrinting(QPainter*, CPrintInfo*) override {}
    void OnEndPrinting(QPainter*, CPrintInfo*) override {}
};
