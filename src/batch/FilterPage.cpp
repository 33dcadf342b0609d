/*
 * Builds the filter tab's controls and keeps five filters of the batch document, found by name, in
 * step with them. Each user handler writes the control's choice into its filter, then calls
 * Changed, which marks the document modified and asks every view to refresh the preview. Refresh
 * goes the other way: it sets the controls from the filters with their signals blocked, then runs
 * ApplySwitch. ApplySwitch lets the "Apply Filter" check govern the rest: off disables all five
 * filters and greys their controls, on re-enables those whose control shows a setting.
 * OnInitDialog must fill the combos before their indices mean anything.
 */
#include "batch/FilterPage.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QSignalBlocker>

#include "batch/BatchHint.h"
#include "batch/CTolvaneDoc.h"
#include "batch/filters/AutoContrastFilter.h"
#include "batch/filters/BrightnessFilter.h"
#include "batch/filters/SharpenFilter.h"
#include "framework/DialogUnits.h"
#include "framework/WindowId.h"
#include "res/ResourceIds.h"

namespace {

constexpr UINT IDC_CHECK_APPLY_FILTER = 21005;
constexpr UINT IDC_COMBO_AUTO_CONTRAST = 21006;
constexpr UINT IDC_COMBO_SHARPEN = 21007;
constexpr UINT IDC_COMBO_BRIGHTNESS = 21008;
constexpr UINT IDC_CHECK_SEPIA = 21009;
constexpr UINT IDC_CHECK_GRAYSCALE = 21010;
constexpr UINT IDC_LABEL_AUTO_CONTRAST = 21049;
constexpr UINT IDC_LABEL_SHARPEN = 21050;
constexpr UINT IDC_LABEL_BRIGHTNESS = 21051;

// Null when there is no document or no filter of that name; every caller gives up on null, which
// also keeps Changed from reaching a missing document.
Filter* Find(const char* name)
{
    return g_pBatchDoc ? g_pBatchDoc->FindFilter(name) : nullptr;
}

// An index outside the list clears the selection (-1) instead of leaving the old entry showing, so
// a value the list cannot show never looks like another one. On an empty combo any index clears
// it.
void Select(QComboBox* combo, int index)
{
    const QSignalBlocker block(combo);
    combo->setCurrentIndex(index >= 0 && index < combo->count() ? index : -1);
}

// The blocker keeps this programmatic change from reaching any listener of the box's signals.
void Tick(QCheckBox* check, bool on)
{
    const QSignalBlocker block(check);
    check->setChecked(on);
}

} // namespace

// Positions and sizes are in dialog units of the dialog font, on a 130 by 220 page.
FilterPage::FilterPage(QWidget* parent) : CDialog(parent)
{
    setObjectName(QString::number(IDD_BATCH_FILTER_PAGE));
    setWindowFlags(Qt::Widget);
    const QFont font = DialogUnits::DialogFont();
    setFont(font);
    const DialogUnits du(font);
    resize(du.Size(130, 220));

    m_checkApply =
        du.Place(WithControlId(new QCheckBox(QStringLiteral("Apply Filter"), this), IDC_CHECK_APPLY_FILTER),
                 58, 7, 52, 10);
    m_labels[0] =
        du.Place(WithControlId(new QLabel(QStringLiteral("Auto Contrast"), this), IDC_LABEL_AUTO_CONTRAST), 9,
                 24, 46, 8);
    m_comboAutoContrast =
        du.Place(WithControlId(new QComboBox(this), IDC_COMBO_AUTO_CONTRAST), 58, 21, 65, 13);
    m_labels[1] = du.Place(WithControlId(new QLabel(QStringLiteral("Sharpen"), this), IDC_LABEL_SHARPEN), 27,
                           38, 28, 8);
    m_comboSharpen = du.Place(WithControlId(new QComboBox(this), IDC_COMBO_SHARPEN), 58, 35, 65, 13);
    m_labels[2] = du.Place(WithControlId(new QLabel(QStringLiteral("Bright"), this), IDC_LABEL_BRIGHTNESS),
                           35, 51, 20, 8);
    m_comboBrightness = du.Place(WithControlId(new QComboBox(this), IDC_COMBO_BRIGHTNESS), 58, 49, 65, 13);
    for (QLabel* label : m_labels)
        label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    m_checkSepia =
        du.Place(WithControlId(new QCheckBox(QStringLiteral("Sepia"), this), IDC_CHECK_SEPIA), 7, 78, 33, 10);
    m_checkGrayscale = du.Place(
        WithControlId(new QCheckBox(QStringLiteral("Grayscale"), this), IDC_CHECK_GRAYSCALE), 58, 78, 47, 10);

    // activated and clicked fire on user actions only, not on setCurrentIndex or setChecked, so
    // Refresh, Select and Tick never run these handlers.
    connect(m_comboAutoContrast, &QComboBox::activated, this, [this] { OnSelChangeAutoContrast(); });
    connect(m_comboSharpen, &QComboBox::activated, this, [this] { OnSelChangeSharpen(); });
    connect(m_comboBrightness, &QComboBox::activated, this, [this] { OnSelChangeBrightness(); });
    connect(m_checkSepia, &QCheckBox::clicked, this, [this] { OnSepia(); });
    connect(m_checkGrayscale, &QCheckBox::clicked, this, [this] { OnGrayscale(); });
    connect(m_checkApply, &QCheckBox::clicked, this, [this] { OnApplyFilter(); });
}

FilterPage::~FilterPage() = default;

bool FilterPage::OnInitDialog()
{
    CDialog::OnInitDialog();
    // No combo signal may fire while the lists are built and the defaults set.
    const QSignalBlocker b1(m_comboAutoContrast);
    const QSignalBlocker b2(m_comboSharpen);
    const QSignalBlocker b3(m_comboBrightness);
    // Entry 0 is empty and means off; entry 1, "Middle", is level 1.
    m_comboAutoContrast->addItems({QString(), QStringLiteral("Middle")});
    // Entry 0 is empty and means off; entry i shows "+i" and is radius i, for i from 1 to 13.
    m_comboSharpen->addItem(QString());
    for (int i = 1; i <= 13; ++i)
        m_comboSharpen->addItem(QStringLiteral("+%1").arg(i));
    // Entries 0 to 9 show "-10" to "-1", entry kBrightnessNone (10) is empty and means off,
    // entries 11 to 20 show "+1" to "+10": the level is index minus 10, so "-3" at index 7 gives
    // -3.
    for (int i = 10; i >= 1; --i)
        m_comboBrightness->addItem(QStringLiteral("-%1").arg(i));
    m_comboBrightness->addItem(QString());
    for (int i = 1; i <= 10; ++i)
        m_comboBrightness->addItem(QStringLiteral("+%1").arg(i));
    m_comboAutoContrast->setCurrentIndex(0);
    m_comboSharpen->setCurrentIndex(0);
    m_comboBrightness->setCurrentIndex(kBrightnessNone);
    // Only the control is ticked here; the document's switch and filters are left to Refresh.
    Tick(m_checkApply, true);
    return true;
}

void FilterPage::Changed()
{
    g_pBatchDoc->SetModifiedFlag(true);
    g_pBatchDoc->UpdateAllViews(nullptr, BATCH_HINT_REFRESH_PREVIEW);
}

// Choosing the empty entry turns the filter off but keeps its stored level.
void FilterPage::OnSelChangeAutoContrast()
{
    auto* filter = dynamic_cast<AutoContrastFilter*>(Find("AutoContrast"));
    const int i = m_comboAutoContrast->currentIndex();
    if (!filter || i < 0)
        return;
    filter->m_bEnabled = i != 0;
    if (i != 0)
        filter->m_nLevel = i;
    Changed();
}

void FilterPage::OnSelChangeSharpen()
{
    auto* filter = dynamic_cast<SharpenFilter*>(Find("Sharpen"));
    const int i = m_comboSharpen->currentIndex();
    if (!filter || i < 0)
        return;
    filter->m_bEnabled = i != 0;
    if (i != 0)
        filter->m_nRadius = i;
    Changed();
}

void FilterPage::OnSelChangeBrightness()
{
    auto* filter = dynamic_cast<BrightnessFilter*>(Find("Brightness"));
    const int i = m_comboBrightness->currentIndex();
    if (!filter || i < 0)
        return;
    // Example: "+4" sits at index 14, so the level becomes 14 - 10 = 4.
    filter->m_bEnabled = i != kBrightnessNone;
    if (i != kBrightnessNone)
        filter->m_nLevel = i - kBrightnessNone;
    Changed();
}

// Sepia and Grayscale exclude each other: ticking Sepia unticks Grayscale and disables its filter,
// while unticking Sepia leaves Grayscale as it is. Without both filters nothing changes.
void FilterPage::OnSepia()
{
    Filter* sepia = Find("Sepia");
    Filter* gray = Find("Grayscale");
    if (!sepia || !gray)
        return;
    sepia->m_bEnabled = m_checkSepia->isChecked();
    if (sepia->m_bEnabled) {
        Tick(m_checkGrayscale, false);
        gray->m_bEnabled = false;
    }
    Changed();
}

void FilterPage::OnGrayscale()
{
    Filter* sepia = Find("Sepia");
    Filter* gray = Find("Grayscale");
    if (!sepia || !gray)
        return;
    gray->m_bEnabled = m_checkGrayscale->isChecked();
    if (gray->m_bEnabled) {
        Tick(m_checkSepia, false);
        sepia->m_bEnabled = false;
    }
    Changed();
}

// Returns false, changing nothing, unless the document and all five filters exist. With the switch
// off all five filters are disabled but the controls keep their selections, so switching on again
// re-enables every filter whose control still shows a setting. With the switch on, a filter whose
// control shows nothing is left as it was.
bool FilterPage::ApplySwitch()
{
    Filter* autoContrast = Find("AutoContrast");
    Filter* sharpen = Find("Sharpen");
    Filter* brightness = Find("Brightness");
    Filter* sepia = Find("Sepia");
    Filter* gray = Find("Grayscale");
    if (!g_pBatchDoc || !autoContrast || !sharpen || !brightness || !sepia || !gray)
        return false;
    const bool on = m_checkApply->isChecked();
    const std::pair<Filter*, bool> rows[] = {
        {autoContrast, m_comboAutoContrast->currentIndex() > 0},
        {sharpen, m_comboSharpen->currentIndex() > 0},
        {brightness,
         m_comboBrightness->currentIndex() >= 0 && m_comboBrightness->currentIndex() != kBrightnessNone},
        {sepia, m_checkSepia->isChecked()},
        {gray, m_checkGrayscale->isChecked()},
    };
    for (const auto& [filter, shows] : rows) {
        if (!on)
            filter->m_bEnabled = false;
        else if (shows)
            filter->m_bEnabled = true;
    }
    // The apply check itself stays usable, so the switch can always be turned back on.
    for (QWidget* w :
         std::initializer_list<QWidget*>{m_comboAutoContrast, m_comboSharpen, m_comboBrightness, m_checkSepia,
                                         m_checkGrayscale, m_labels[0], m_labels[1], m_labels[2]})
        w->setEnabled(on);
    g_pBatchDoc->m_bApplyFilters = on;
    return true;
}

void FilterPage::OnApplyFilter()
{
    // Changed runs only when ApplySwitch found the document, since it dereferences it.
    if (ApplySwitch())
        Changed();
}

// A disabled filter shows the empty entry of its combo. A level the list cannot show, such as a
// sharpen radius of 20, clears the combo's selection through Select.
void FilterPage::Refresh()
{
    auto* autoContrast = dynamic_cast<AutoContrastFilter*>(Find("AutoContrast"));
    auto* sharpen = dynamic_cast<SharpenFilter*>(Find("Sharpen"));
    auto* brightness = dynamic_cast<BrightnessFilter*>(Find("Brightness"));
    Filter* sepia = Find("Sepia");
    Filter* gray = Find("Grayscale");
    if (!g_pBatchDoc || !autoContrast || !sharpen || !brightness || !sepia || !gray)
        return;
    Select(m_comboAutoContrast, autoContrast->m_bEnabled ? autoContrast->m_nLevel : 0);
    Select(m_comboSharpen, sharpen->m_bEnabled ? sharpen->m_nRadius : 0);
    // Inverse of OnSelChangeBrightness: level -3 selects index -3 + 10 = 7, "-3".
    Select(m_comboBrightness,
           brightness->m_bEnabled ? brightness->m_nLevel + kBrightnessNone : kBrightnessNone);
    Tick(m_checkSepia, sepia->m_bEnabled);
    Tick(m_checkGrayscale, gray->m_bEnabled);
    Tick(m_checkApply, g_pBatchDoc->m_bApplyFilters);
    // The switch's effect on the filters, without marking the document: the
    // document's own refresh of the preview follows.
    ApplySwitch();
}
