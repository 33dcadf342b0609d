/*
 * Edits one collage item's opacity, rotation and white border; the controls write straight into
 * the item that m_pDocument and m_nItemId name. OnInitDialog must run first: it sets the slider
 * ranges, loads the item's values and keeps them so that RestoreSettings can put them back. Each
 * change marks the document modified, refreshes the labels through DoDataExchange and announces a
 * hint to all views. A rotation drag sends the rotating hint until the release sends the changed
 * one.
 */
#include "collage/ImageEditTab.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QLabel>
#include <QSignalBlocker>
#include <QSlider>

#include "collage/CZarnovaDoc.h"
#include "collage/CollageHint.h"
#include "framework/CDataExchange.h"
#include "framework/DialogUnits.h"
#include "framework/WindowId.h"
#include "res/ResourceIds.h"

// The controls carry the dialog's control ids and are stacked vertically; spacing and size are in
// dialog units.
ImageEditTab::ImageEditTab(QWidget* parent) : CDialog(parent)
{
    SetWindowId(this, IDD_IMAGE_EDIT);
    m_wndOpacityLabel = WithControlId(new QLabel(QStringLiteral("Opacity:"), this), IDC_OPACITY_LABEL);
    m_wndOpacity = WithControlId(new QSlider(Qt::Horizontal, this), IDC_OPACITY_SLIDER);
    m_wndRotationLabel = WithControlId(new QLabel(QStringLiteral("Rotation:"), this), IDC_ROTATION_LABEL);
    m_wndRotation = WithControlId(new QSlider(Qt::Horizontal, this), IDC_ROTATION_SLIDER);
    m_wndWhiteBorder = WithControlId(new QCheckBox(QStringLiteral("Show white border around image"), this),
                                     IDC_WHITE_BORDER);
    m_wndOpacity->setTickPosition(QSlider::NoTicks);
    m_wndRotation->setTickPosition(QSlider::NoTicks);

    auto* grid = new QVBoxLayout(this);
    grid->addWidget(m_wndOpacityLabel);
    grid->addWidget(m_wndOpacity);
    grid->addSpacing(DialogUnits().Y(6));
    grid->addWidget(m_wndRotationLabel);
    grid->addWidget(m_wndRotation);
    grid->addSpacing(DialogUnits().Y(6));
    grid->addWidget(m_wndWhiteBorder);
    grid->addStretch(1);
    resize(DialogUnits().Size(271, 165));

    // valueChanged fires for drags, clicks and keys alike; isSliderDown marks a drag, so that
    // OnHScroll can pick the hint.
    connect(m_wndOpacity, &QSlider::valueChanged, this,
            [this] { OnHScroll(m_wndOpacity->isSliderDown(), m_wndOpacity); });
    connect(m_wndRotation, &QSlider::valueChanged, this,
            [this] { OnHScroll(m_wndRotation->isSliderDown(), m_wndRotation); });
    // A drag announced only the rotating hint, so the release sends the final changed hint.
    connect(m_wndRotation, &QSlider::sliderReleased, this, [this] { OnRotationReleased(); });
    // A click, not a programmatic change.
    connect(m_wndWhiteBorder, &QCheckBox::clicked, this, [this] { OnWhiteBorder(); });
}

ImageEditTab::~ImageEditTab() = default;

// UpdateData(false) writes both label strings and the check state into the controls;
// UpdateData(true) reads the check state back for OnWhiteBorder.
void ImageEditTab::DoDataExchange(CDataExchange* pDX)
{
    DDX_Text(pDX, m_wndOpacityLabel, m_strOpacity);
    DDX_Text(pDX, m_wndRotationLabel, m_strRotation);
    DDX_Check(pDX, m_wndWhiteBorder, m_bWhiteBorder);
}

CollageItem* ImageEditTab::Item() const
{
    return m_pDocument ? m_pDocument->m_items.Find(m_nItemId) : nullptr;
}

void ImageEditTab::Announce(int hint)
{
    if (m_pDocument)
        m_pDocument->UpdateAllViews(nullptr, hint, m_nItemId);
}

bool ImageEditTab::OnInitDialog()
{
    CDialog::OnInitDialog();
    // Ranges before values: a range change emits a value change of its own.
    const QSignalBlocker blockOpacity(m_wndOpacity);
    const QSignalBlocker blockRotation(m_wndRotation);
    // An item opacity below 64, say 30, shows here as 64, and the label then reads "Opacity: 64".
    m_wndOpacity->setRange(64, 255);
    m_wndOpacity->setValue(255);
    m_strOpacity = QStringLiteral("Opacity: 255");
    m_wndRotation->setRange(-180, 180);
    m_wndRotation->setValue(0);
    m_strRotation = QStringLiteral("Rotation: 0");
    if (const CollageItem* item = Item()) {
        // The item's own values are kept, so that Cancel restores them even where a
        // slider had to clamp.
        m_nSavedOpacity = item->opacity;
        m_nSavedRotation = item->rotation;
        m_bSavedWhiteBorder = item->whiteBorder;
        m_wndOpacity->setValue(item->opacity);
        m_strOpacity = QStringLiteral("Opacity: %1").arg(m_wndOpacity->value());
        m_wndRotation->setValue(item->rotation);
        m_strRotation = QStringLiteral("Rotation: %1").arg(m_wndRotation->value());
        m_bWhiteBorder = item->whiteBorder ? 1 : 0;
    }
    UpdateData(false);
    return true;
}

void ImageEditTab::OnHScroll(bool thumbTrack, QSlider* slider)
{
    CollageItem* item = Item();
    if (!item)
        return;
    int hint = COLLAGE_HINT_ITEM_CHANGED;
    if (slider == m_wndOpacity) {
        // The range 64..255 keeps the value within unsigned char.
        item->opacity = static_cast<unsigned char>(m_wndOpacity->value());
        m_strOpacity = QStringLiteral("Opacity: %1").arg(m_wndOpacity->value());
    } else if (slider == m_wndRotation) {
        item->rotation = m_wndRotation->value();
        m_strRotation = QStringLiteral("Rotation: %1").arg(m_wndRotation->value());
        if (thumbTrack)
            hint = COLLAGE_HINT_ITEM_ROTATING;
    }
    // m_pDocument is non-null here, since Item() returned an item.
    m_pDocument->SetModifiedFlag(true);
    UpdateData(false);
    Announce(hint);
}

void ImageEditTab::OnWhiteBorder()
{
    // Reads the check box into m_bWhiteBorder before the item is looked up.
    UpdateData(true);
    CollageItem* item = Item();
    if (!item)
        return;
    item->whiteBorder = m_bWhiteBorder != 0;
    m_pDocument->SetModifiedFlag(true);
    Announce(COLLAGE_HINT_ITEM_CHANGED);
}

void ImageEditTab::OnRotationReleased()
{
    Announce(COLLAGE_HINT_ITEM_CHANGED);
}

// If OnInitDialog found no item, the defaults are written: opacity 255, rotation 0 and border on.
// The controls and the modified flag are left as they are.
void ImageEditTab::RestoreSettings()
{
    CollageItem* item = Item();
    if (!item)
        return;
    item->opacity = m_nSavedOpacity;
    item->rotation = m_nSavedRotation;
    item->whiteBorder = m_bSavedWhiteBorder;
    Announce(COLLAGE_HINT_ITEM_CHANGED);
}
