#include "batch/BControlPane.h"

BControlPane::BControlPane(QWidget* parent) : BPane(parent) {}

BControlPane::~BControlPane() = default;

void BControlPane::OnUpdate(CView* /*pSender*/, LPARAM /*lHint*/) {}
