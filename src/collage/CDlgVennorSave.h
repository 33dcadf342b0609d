#pragma once

#include <QString>

#include "framework/CDialogEx.h"

class QLineEdit;

// "Save": the export's file name, asked after the folder on the older system version.
class CDlgVennorSave : public CDialogEx
{
    Q_OBJECT
public:
    explicit CDlgVennorSave(QWidget* parent = nullptr);
    ~CDlgVennorSave() override;

    void DoDataExchange(CDataExchange* pDX) override;
    void OnOK() override;

    QString m_strFileName = QStringLiteral("Untitled1.jpg");
    QLineEdit* m_wndFileName;
};
