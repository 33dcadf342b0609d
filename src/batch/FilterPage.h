#pragma once

#include "framework/CDialog.h"

class QCheckBox;
class QComboBox;
class QLabel;

// The "Filter" tab (9312) of the batch control form: the document's
// apply-filters switch and the AutoContrast, Sharpen, Brightness, Sepia and
// Grayscale filters (Sepia and Grayscale exclude each other). Handlers run
// on the user's actions and mark the document modified; Refresh shows the
// document without marking it. User-interface thread only.
class FilterPage : public CDialog
{
    Q_OBJECT

public:
    static constexpr int kBrightnessNone = 10;

    explicit FilterPage(QWidget* parent = nullptr);
    ~FilterPage() override;

    bool OnInitDialog() override;
    void OnOK() override {}
    void OnCancel() override {}

    void OnSelChangeAutoContrast();
    void OnSelChangeSharpen();
    void OnSelChangeBrightness();
    void OnSepia();
    void OnGrayscale();
    void OnApplyFilter();
    void Refresh();

    QCheckBox* ApplyCheck() const { return m_checkApply; }
    QComboBox* AutoContrastCombo() const { return m_comboAutoContrast; }
    QComboBox* SharpenCombo() const { return m_comboSharpen; }
    QComboBox* BrightnessCombo() const { return m_comboBrightness; }
    QCheckBox* SepiaCheck() const { return m_checkSepia; }
    QCheckBox* GrayscaleCheck() const { return m_checkGrayscale; }

private:
    // The filters from the controls as the switch says; no flag, no hint.
    bool ApplySwitch();
    void Changed();

    QCheckBox* m_checkApply = nullptr;
    QComboBox* m_comboAutoContrast = nullptr;
    QComboBox* m_comboSharpen = nullptr;
    QComboBox* m_comboBrightness = nullptr;
    QCheckBox* m_checkSepia = nullptr;
    QCheckBox* m_checkGrayscale = nullptr;
    QLabel* m_labels[3] = {};
};
