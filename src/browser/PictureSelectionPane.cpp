#include "browser/PictureSelectionPane.h"

PictureSelectionPane::PictureSelectionPane(QWidget* parent) : Pane(parent) {}

PictureSelectionPane::~PictureSelectionPane() = default;

void PictureSelectionPane::OnUpdate(CView* /*pSender*/, LPARAM /*lHint*/) {}
