#pragma once

#include "framework/CView.h"

// The collage mode's view: the canvas with its drop shadow.
class CZarnovaView : public CView
{
    Q_OBJECT
public:
    explicit CZarnovaView(QWidget* parent = nullptr);
    ~CZarnovaView() override;

    void OnDraw(QPainter* pPainter) override;
    bool OnPreparePrinting(CPrintInfo* pInfo) override;
    void OnBeginPrinting(QPainter*, CPrintInfo*) override {}
    void OnEndPrinting(QPainter*, CPrintInfo*) override {}
};
