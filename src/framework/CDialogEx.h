#pragma once

#include "framework/CDialog.h"

// The dialog base of the program's newer dialogs; it behaves as CDialog.
class CDialogEx : public CDialog
{
    Q_OBJECT

public:
    explicit CDialogEx(QWidget* parent = nullptr);
    ~CDialogEx() override;
};
