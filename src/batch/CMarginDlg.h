#pragma once

#include "framework/CDialogEx.h"

class ColorButton;
class QCheckBox;
class QLineEdit;
class UpDownButton;

// The "Margin" dialog: margins, corner radius and colour of the margin
// filter. The caller presets the fields and the colour button and reads
// them back after OK; the dialog itself touches no filter.
class CMarginDlg : public CDialogEx
{
    Q_OBJECT

public:
    enum
    {
        IDD = 9321
    };

    explicit CMarginDlg(QWidget* parent = nullptr);
    ~CMarginDlg() override;

    void DoDataExchange(CDataExchange* pDX) override;
    bool OnInitDialog() override;
    // One value for all sides, or the four side values: only one set can be edited.
    void OnAssignSameMargins();

    int m_nRadius = 0;
    int m_nMargin = 0;
    int m_nTop = 0;
    int m_nBottom = 0;
    int m_nLeft = 0;
    int m_nRight = 0;
    bool m_bSameMargins = true;
    ColorButton* m_btnColor; // owned by the dialog

private:
    QLineEdit* m_editRadius;
    QLineEdit* m_editMargin;
    QLineEdit* m_editTop;
    QLineEdit* m_editBottom;
    QLineEdit* m_editLeft;
    QLineEdit* m_editRight;
    UpDownButton* m_spinRadius;
    UpDownButton* m_spinMargin;
    UpDownButton* m_spinTop;
    UpDownButton* m_spinBottom;
    UpDownButton* m_spinLeft;
    UpDownButton* m_spinRight;
    QCheckBox* m_checkSameMargins;
};
