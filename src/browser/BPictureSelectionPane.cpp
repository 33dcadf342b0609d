#include "browser/BPictureSelectionPane.h"

BPictureSelectionPane::BPictureSelectionPane(QWidget* parent) : BPane(parent) {}

BPictureSelectionPane::~BPictureSelectionPane() = default;

void BPictureSelectionPane::OnUpdate(CView* /*pSender*/, LPARAM /*lHint*/) {}
