#pragma once

#include <QString>

#include "framework/CDialog.h"

class CZarnovaDoc;
class CollageItem;
class QCheckBox;
class QLabel;
class QSlider;

// The "Image Editing" tab: opacity, rotation and white border of one photo, written into the
// item at once and announced, so the canvas behind the dialog follows live.
class ImageEditTab : public CDialog
{
    Q_OBJECT
public:
    explicit ImageEditTab(QWidget* parent = nullptr);
    ~ImageEditTab() override;

    void DoDataExchange(CDataExchange* pDX) override;
    bool OnInitDialog() override;

    // A slider moved; `thumbTrack` while its thumb is being dragged.
    void OnHScroll(bool thumbTrack, QSlider* slider);
    void OnWhiteBorder();
    void OnRotationReleased();
    // Puts back the values the item had when the tab was initialised, and announces it.
    void RestoreSettings();

    CZarnovaDoc* m_pDocument = nullptr;
    int m_nItemId = -1;

    QSlider* m_wndOpacity;
    QSlider* m_wndRotation;
    QLabel* m_wndOpacityLabel;
    QLabel* m_wndRotationLabel;
    QCheckBox* m_wndWhiteBorder;
    QString m_strOpacity;
    QString m_strRotation;
    int m_bWhiteBorder = 0;
    unsigned char m_nSavedOpacity = 255;
    int m_nSavedRotation = 0;
    bool m_bSavedWhiteBorder = true;

private:
    CollageItem* Item() const;
    void Announce(int hint);
};
