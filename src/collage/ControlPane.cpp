#include "collage/ControlPane.h"

ControlPane::ControlPane(QWidget* parent) : Pane(parent) {}

ControlPane::~ControlPane() = default;

void ControlPane::OnUpdate(CView* /*pSender*/, LPARAM /*lHint*/) {}
