#pragma once

#include "framework/CDialog.h"

class CZarnovaDoc;
class ImageEditTab;
class ImageFrameTab;
class QLabel;
class QTabWidget;

// "Image Settings" for one photo: the editing and frame tabs. Changes show at once; Cancel
// (button, Escape or the caption's close) puts back what the photo and the document's
// modified flag were when the dialog opened.
class ImageSettingsDlg : public CDialog
{
    Q_OBJECT
public:
    ImageSettingsDlg(CZarnovaDoc* doc, int itemId, QWidget* parent = nullptr);
    ~ImageSettingsDlg() override;

    bool OnInitDialog() override;
    void OnCancel() override;
    void done(int result) override;

    QTabWidget* m_wndTab;
    ImageEditTab* m_editTab;
    ImageFrameTab* m_frameTab;

private:
    CZarnovaDoc* m_pDoc;
    bool m_bWasModified = false;
    QLabel* m_wndPlaceholder;
};
