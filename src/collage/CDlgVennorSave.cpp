/*
 * Builds the Save dialog: one labelled line edit over OK and Cancel, margins and size in dialog
 * units. OnOK reads the edit back into m_strFileName through DoDataExchange before the base OK
 * handling runs.
 */
#include "collage/CDlgVennorSave.h"

#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "framework/AfxMessageBox.h"
#include "framework/CDataExchange.h"
#include "framework/DialogUnits.h"
#include "framework/WindowId.h"
#include "res/ResourceIds.h"

CDlgVennorSave::CDlgVennorSave(QWidget* parent) : CDialogEx(parent)
{
    SetWindowId(this, IDD_VENNOR_SAVE);
    setWindowTitle(QStringLiteral("Save"));
    m_wndFileName = WithControlId(new QLineEdit(this), IDC_VENNOR_FILENAME);
    auto* form = new QFormLayout;
    form->addRow(QStringLiteral("File Name:"), m_wndFileName);

    auto* buttons = new QDialogButtonBox(this);
    QPushButton* ok =
        WithControlId(buttons->addButton(QStringLiteral("OK"), QDialogButtonBox::AcceptRole), IDOK);
    WithControlId(buttons->addButton(QStringLiteral("Cancel"), QDialogButtonBox::RejectRole), IDCANCEL);
    // As the default button, OK is pressed by Enter in the edit.
    ok->setDefault(true);
    connect(buttons, &QDialogButtonBox::accepted, this, &CDlgVennorSave::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &CDlgVennorSave::reject);

    auto* layout = new QVBoxLayout(this);
    const DialogUnits du;
    layout->setContentsMargins(du.X(7), du.Y(7), du.X(7), du.Y(7));
    layout->addLayout(form);
    layout->addWidget(buttons);
    // DialogUnits turns the layout's units into pixels, so the dialog scales with the font.
    resize(du.Size(213, 52));
}

CDlgVennorSave::~CDlgVennorSave() = default;

void CDlgVennorSave::DoDataExchange(CDataExchange* pDX)
{
    DDX_Text(pDX, m_wndFileName, m_strFileName);
}

void CDlgVennorSave::OnOK()
{
    // The name is read first, so it is in place once the base handler closes the dialog.
    UpdateData(true);
    CDialogEx::OnOK();
}
