#pragma once

#include "framework/CDialogEx.h"

class QLabel;

// The "About DRAVIK Photo" box.
class CAboutDlg : public CDialogEx
{
    Q_OBJECT
public:
    explicit CAboutDlg(QWidget* parent = nullptr);
    ~CAboutDlg() override;

    static const char* WebAddress();
    QLabel* Link() const { return m_link; }

private:
    QLabel* m_link = nullptr; // owned by the dialog
};
