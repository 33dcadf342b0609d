#pragma once

#include <QString>

#include "framework/CDialogEx.h"

class QComboBox;
class QLineEdit;
class UpDownButton;

// "Save": the output format and quality of a conversion. Built on the
// stack for one command, so it always opens on "jpg" and 99.
class CDlgSaveFormat : public CDialogEx
{
    Q_OBJECT

public:
    explicit CDlgSaveFormat(QWidget* parent = nullptr);
    ~CDlgSaveFormat() override;

    void DoDataExchange(CDataExchange* pDX) override;
    bool OnInitDialog() override;
    void OnOK() override;
    // The user's choice of a format: quality controls only for jpg and png.
    void OnSelChangeFormat();

    // The selected entry's extension: its first five characters without
    // trailing blanks.
    QString SelectedExtension() const;

    QString m_strExt; // without the dot; set by OK
    QComboBox* m_cbFormat;
    UpDownButton* m_spinQuality;
    QLineEdit* m_editQuality;
    int m_nQuality = 99;
};
