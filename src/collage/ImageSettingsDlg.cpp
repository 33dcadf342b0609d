/*
 * Shows a two-tab dialog that edits one collage photo's settings against the live document: an
 * image-editing tab and a frame tab, both bound to the same document and item id. The constructor
 * records the document's modified flag before any tab can touch it. OnCancel has both tabs restore
 * their settings, then writes that recorded flag back. Closing by any path goes through done,
 * which stops the frame tab's worker before the base class closes; the destructor stops it again.
 */
#include "collage/ImageSettingsDlg.h"

#include <QDialogButtonBox>
#include <QLabel>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

#include "collage/CZarnovaDoc.h"
#include "collage/ImageEditTab.h"
#include "collage/ImageFrameTab.h"
#include "common/BoldTabBar.h"
#include "framework/AfxMessageBox.h"
#include "framework/DialogUnits.h"
#include "framework/WindowId.h"
#include "res/ResourceIds.h"

namespace {

// The tab control with its active label in bold.
class SettingsTabWidget : public QTabWidget
{
public:
    explicit SettingsTabWidget(QWidget* parent) : QTabWidget(parent) { setTabBar(new BoldTabBar(this)); }
};

} // namespace

ImageSettingsDlg::ImageSettingsDlg(CZarnovaDoc* doc, int itemId, QWidget* parent)
    : CDialog(parent), m_pDoc(doc)
{
    SetWindowId(this, IDD_IMAGE_SETTINGS);
    setWindowTitle(QStringLiteral("Image Settings"));
    // Recorded before the tabs exist, so OnCancel can write back exactly this value; false when
    // there is no document.
    m_bWasModified = doc && doc->IsModified();

    m_wndTab = WithControlId(new SettingsTabWidget(this), IDC_SETTINGS_TAB);
    m_wndTab->setTabPosition(QTabWidget::North);
    m_wndTab->setTabsClosable(false);
    m_wndPlaceholder = WithControlId(new QLabel(this), IDC_TAB_PLACEHOLDER);
    m_wndPlaceholder->hide();

    // The document and item id are set on each tab before Create below, so the tabs have them when
    // they initialise.
    m_editTab = new ImageEditTab;
    m_editTab->m_pDocument = doc;
    m_editTab->m_nItemId = itemId;
    m_frameTab = new ImageFrameTab;
    m_frameTab->m_pDocument = doc;
    m_frameTab->m_nItemId = itemId;
    // Both tabs initialise with the dialog window, so previews load even when "Frame" is
    // never shown; adding them as tabs then moves them into the tab control's pages.
    m_editTab->Create(m_wndTab);
    m_frameTab->Create(m_wndTab);
    m_wndTab->addTab(m_editTab, QStringLiteral("Image Editing"));
    m_wndTab->addTab(m_frameTab, QStringLiteral("Frame"));

    auto* buttons = new QDialogButtonBox(this);
    QPushButton* ok =
        WithControlId(buttons->addButton(QStringLiteral("OK"), QDialogButtonBox::AcceptRole), IDOK);
    WithControlId(buttons->addButton(QStringLiteral("Cancel"), QDialogButtonBox::RejectRole), IDCANCEL);
    ok->setDefault(true);
    connect(buttons, &QDialogButtonBox::accepted, this, &ImageSettingsDlg::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &ImageSettingsDlg::reject);

    auto* layout = new QVBoxLayout(this);
    // Margins and initial size are in dialog units: 7 on every side, and 316 by 183 for the whole
    // dialog.
    const DialogUnits du;
    layout->setContentsMargins(du.X(7), du.Y(7), du.X(7), du.Y(7));
    layout->addWidget(m_wndTab, 1);
    layout->addWidget(buttons);
    resize(du.Size(316, 183));
}

ImageSettingsDlg::~ImageSettingsDlg()
{
    // Also covers a dialog destroyed without passing through done.
    m_frameTab->StopWorker();
}

bool ImageSettingsDlg::OnInitDialog()
{
    return CDialog::OnInitDialog();
}

void ImageSettingsDlg::OnCancel()
{
    // The flag is written back after both tabs restore, so whatever their restoring did to it is
    // replaced by the value seen at construction.
    m_editTab->RestoreSettings();
    m_frameTab->RestoreSettings();
    if (m_pDoc)
        m_pDoc->SetModifiedFlag(m_bWasModified);
    CDialog::OnCancel();
}

void ImageSettingsDlg::done(int result)
{
    // Closing ends the previews at the next file; what was queued is dropped.
    m_frameTab->StopWorker();
    CDialog::done(result);
}
