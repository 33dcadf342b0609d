/*
 * Declares the Layout dialog, whose two line edits exchange the integers m_nWidth and m_nHeight,
 * both 0 until set.
 */
#pragma once

#include "framework/CDialog.h"

class QLineEdit;

// "Layout": the canvas width and height, each 100..4096.
class CLayoutDlg : public CDialog
{
    Q_OBJECT
public:
    explicit CLayoutDlg(QWidget* parent = nullptr);
    ~CLayoutDlg() override;

    void DoDataExchange(CDataExchange* pDX) override;

    int m_nWidth = 0;
    int m_nHeight = 0;
    QLineEdit* m_wndWidth;
    QLineEdit* m_wndHeight;
};
