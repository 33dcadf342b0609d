#include "collage/BatchListPane.h"

BatchListPane::BatchListPane(QWidget* parent) : Pane(parent) {}

BatchListPane::~BatchListPane() = default;

void BatchListPane::OnUpdate(CView* /*pSender*/, LPARAM /*lHint*/) {}
