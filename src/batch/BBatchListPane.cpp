#include "batch/BBatchListPane.h"

BBatchListPane::BBatchListPane(QWidget* parent) : BPane(parent) {}

BBatchListPane::~BBatchListPane() = default;

void BBatchListPane::OnUpdate(CView* /*pSender*/, LPARAM /*lHint*/) {}
