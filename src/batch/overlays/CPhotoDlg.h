#pragma once

#include "framework/CDialog.h"
#include "res/ResourceIds.h"

class PhotoObject;
class QLineEdit;
class QSlider;

// "Photo Settings": the opacity of a picture overlay, shown live on the
// preview while the dialog is open. The caller restores the opacity when the
// dialog is not closed with OK.
class CPhotoDlg : public CDialog
{
    Q_OBJECT

public:
    static constexpr unsigned IDD = 9323;
    static constexpr int kMinOpacity = 64;
    static constexpr int kMaxOpacity = 255;

    explicit CPhotoDlg(QWidget* parent = nullptr);

    void DoDataExchange(CDataExchange* pDX) override;
    bool OnInitDialog() override;

    // Takes v everywhere at once: field, trackbar, overlay, edit, preview.
    void SetOpacity(int v);

    PhotoObject* m_pObject = nullptr; // not owned
    int m_nOpacity = 255;

    QSlider* m_slider;
    QLineEdit* m_editOpacity;

private:
    void OnHScroll(int position);
    void OnChangeOpacity();
};
