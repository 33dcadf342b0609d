#pragma once

#include <QString>

class QAbstractButton;
class QLabel;
class QLineEdit;
class QWidget;

// One pass of dialog data exchange: fields into controls
// (m_bSaveAndValidate false) or controls into fields with their checks
// (true). A failed check has already told the user; Fail() ends the pass.
class CDataExchange
{
public:
    // Thrown by Fail(); UpdateData catches it.
    struct Failure
    {
    };

    CDataExchange(QWidget* pDlgWnd, bool bSaveAndValidate)
        : m_bSaveAndValidate(bSaveAndValidate), m_pDlgWnd(pDlgWnd)
    {
    }

    // Remembers the control being exchanged, so that a check after it can
    // send the user back to it.
    void PrepareCtrl(QWidget* ctrl) { m_pLastControl = ctrl; }

    // Gives the last control the focus, selects all of its text and ends
    // the exchange.
    [[noreturn]] void Fail();

    bool m_bSaveAndValidate;
    QWidget* m_pDlgWnd;
    QWidget* m_pLastControl = nullptr;
};

// The exchange's message to the user about a refused value.
void DDX_ShowMessage(const QString& text);

// Writing into a control never raises its change signals, and text equal to
// what the control shows is not written again (that would move the cursor).
void DDX_Text(CDataExchange* pDX, QLineEdit* ctrl, int& value);
void DDX_Text(CDataExchange* pDX, QLineEdit* ctrl, QString& value);
void DDX_Text(CDataExchange* pDX, QLabel* ctrl, QString& value);
// value: 0 clear, 1 checked, 2 partly checked.
void DDX_Check(CDataExchange* pDX, QAbstractButton* ctrl, int& value);
void DDV_MinMaxInt(CDataExchange* pDX, int value, int minVal, int maxVal);
