/*
 * Builds the Layout dialog: width and height edits over OK and Cancel, laid out in dialog units.
 * DoDataExchange moves each edit's number to or from m_nWidth and m_nHeight and checks it against
 * 100..4096, preparing each control before its own exchange and check.
 */
#include "collage/CLayoutDlg.h"

#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "framework/AfxMessageBox.h"
#include "framework/CDataExchange.h"
#include "framework/DialogUnits.h"
#include "framework/WindowId.h"
#include "res/ResourceIds.h"

CLayoutDlg::CLayoutDlg(QWidget* parent) : CDialog(parent)
{
    SetWindowId(this, IDD_LAYOUT);
    setWindowTitle(QStringLiteral("Layout"));
    m_wndWidth = WithControlId(new QLineEdit(this), IDC_LAYOUT_WIDTH);
    m_wndHeight = WithControlId(new QLineEdit(this), IDC_LAYOUT_HEIGHT);
    auto* form = new QFormLayout;
    form->addRow(QStringLiteral("Width:"), m_wndWidth);
    form->addRow(QStringLiteral("Height:"), m_wndHeight);

    auto* buttons = new QDialogButtonBox(this);
    QPushButton* ok =
        WithControlId(buttons->addButton(QStringLiteral("OK"), QDialogButtonBox::AcceptRole), IDOK);
    WithControlId(buttons->addButton(QStringLiteral("Cancel"), QDialogButtonBox::RejectRole), IDCANCEL);
    // As the default button, OK is pressed by Enter in either edit.
    ok->setDefault(true);
    connect(buttons, &QDialogButtonBox::accepted, this, &CLayoutDlg::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &CLayoutDlg::reject);

    auto* layout = new QVBoxLayout(this);
    const DialogUnits du;
    layout->setContentsMargins(du.X(7), du.Y(7), du.X(7), du.Y(7));
    layout->addLayout(form);
    // The stretch keeps the fields at the top and the buttons at the bottom when the dialog grows.
    layout->addStretch(1);
    layout->addWidget(buttons);
    resize(du.Size(210, 84));
}

CLayoutDlg::~CLayoutDlg() = default;

void CLayoutDlg::DoDataExchange(CDataExchange* pDX)
{
    pDX->PrepareCtrl(m_wndWidth);
    DDX_Text(pDX, m_wndWidth, m_nWidth);
    // Both ends are allowed: 100 and 4096 pass, 99 and 4097 fail.
    DDV_MinMaxInt(pDX, m_nWidth, 100, 4096);
    pDX->PrepareCtrl(m_wndHeight);
    DDX_Text(pDX, m_wndHeight, m_nHeight);
    DDV_MinMaxInt(pDX, m_nHeight, 100, 4096);
}
