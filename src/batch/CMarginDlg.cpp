/*
 * Builds the "Margin" dialog: a colour button, a radius row and a group of margin rows, with OK
 * and Cancel stacked at the right. AddNumberRow makes each number row as an edit paired with an
 * up-down. DoDataExchange moves the six numbers and the same-margins box between the controls and
 * the public members, and checks each number against 0..MarginFilter::kMaxMargin. OnInitDialog
 * sets the up-down ranges and then applies the box's state. Each user click re-applies it, so only
 * the single margin row or only the four side rows stay enabled.
 */
#include "batch/CMarginDlg.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "batch/ColorButton.h"
#include "batch/UpDownButton.h"
#include "batch/filters/MarginFilter.h"
#include "framework/AfxMessageBox.h"
#include "framework/CDataExchange.h"
#include "framework/WindowId.h"
#include "res/ResourceIds.h"

namespace {

// 222 x 182 dialog units of an 8-point dialog font.
constexpr int kDialogWidth = 333;
constexpr int kDialogHeight = 296;

// An edit with its up-down at the right; the up-down takes the edit as its buddy.
QLineEdit* AddNumberRow(QGridLayout* grid, int row, const QString& label, int editId, int spinId,
                        UpDownButton*& spin, QWidget* parent)
{
    // Each row gets fresh controls with the given ids; the up-down is returned through `spin`, and
    // the edit is returned for the caller to keep.
    auto* edit = WithControlId(new QLineEdit(parent), editId);
    edit->setFixedWidth(60);
    spin = WithControlId(new UpDownButton(parent), spinId);
    spin->SetBuddy(edit);
    // Matching the edit's height keeps the arrows flush with the field.
    spin->setFixedHeight(edit->sizeHint().height());
    auto* text = new QLabel(label, parent);
    text->setBuddy(edit);
    auto* pair = new QHBoxLayout;
    pair->setSpacing(0);
    pair->addWidget(edit);
    pair->addWidget(spin);
    // The stretch keeps the pair at the left of its cell instead of spreading it across the
    // column.
    pair->addStretch(1);
    grid->addWidget(text, row, 0);
    grid->addLayout(pair, row, 1);
    return edit;
}

} // namespace

CMarginDlg::CMarginDlg(QWidget* parent) : CDialogEx(parent)
{
    setWindowTitle(QStringLiteral("Margin"));
    setObjectName(QString::number(IDD));

    auto* top = new QGridLayout;
    top->addWidget(new QLabel(QStringLiteral("Background Color"), this), 0, 0);
    m_btnColor = WithControlId(new ColorButton(this), IDC_MARGIN_COLOR);
    top->addWidget(m_btnColor, 0, 1, Qt::AlignLeft);
    m_editRadius = AddNumberRow(top, 1, QStringLiteral("Round (Pixels)"), IDC_EDIT_RADIUS, IDC_SPIN_RADIUS,
                                m_spinRadius, this);

    auto* group = new QGroupBox(QStringLiteral("Margin"), this);
    auto* margins = new QGridLayout(group);
    m_checkSameMargins =
        WithControlId(new QCheckBox(QStringLiteral("Assign same margins"), group), IDC_CHECK_SAME_MARGINS);
    // The box spans both grid columns, above all the number rows.
    margins->addWidget(m_checkSameMargins, 0, 0, 1, 2);
    m_editMargin = AddNumberRow(margins, 1, QStringLiteral("Margin"), IDC_EDIT_MARGIN, IDC_SPIN_MARGIN,
                                m_spinMargin, group);
    m_editTop = AddNumberRow(margins, 2, QStringLiteral("Top"), IDC_EDIT_TOP, IDC_SPIN_TOP, m_spinTop, group);
    m_editBottom = AddNumberRow(margins, 3, QStringLiteral("Bottom"), IDC_EDIT_BOTTOM, IDC_SPIN_BOTTOM,
                                m_spinBottom, group);
    m_editLeft =
        AddNumberRow(margins, 4, QStringLiteral("Left"), IDC_EDIT_LEFT, IDC_SPIN_LEFT, m_spinLeft, group);
    m_editRight =
        AddNumberRow(margins, 5, QStringLiteral("Right"), IDC_EDIT_RIGHT, IDC_SPIN_RIGHT, m_spinRight, group);
    margins->setColumnStretch(1, 1);

    auto* left = new QVBoxLayout;
    left->addLayout(top);
    left->addWidget(group);
    left->addStretch(1);

    auto* ok = WithControlId(new QPushButton(QStringLiteral("OK"), this), IDOK);
    auto* cancel = WithControlId(new QPushButton(QStringLiteral("Cancel"), this), IDCANCEL);
    ok->setDefault(true);
    connect(ok, &QPushButton::clicked, this, &CMarginDlg::accept);
    connect(cancel, &QPushButton::clicked, this, &CMarginDlg::reject);
    auto* buttons = new QVBoxLayout;
    buttons->addWidget(ok);
    buttons->addWidget(cancel);
    buttons->addStretch(1);

    auto* layout = new QHBoxLayout(this);
    layout->addLayout(left, 1);
    layout->addLayout(buttons);
    // The size is fixed after the layout is set, so the layout cannot grow the dialog.
    setFixedSize(kDialogWidth, kDialogHeight);

    // clicked fires on a user click but not when the exchange sets the box in code. OnInitDialog
    // therefore applies the state itself.
    connect(m_checkSameMargins, &QCheckBox::clicked, this, &CMarginDlg::OnAssignSameMargins);
}

CMarginDlg::~CMarginDlg() = default;

void CMarginDlg::DoDataExchange(CDataExchange* pDX)
{
    CDialogEx::DoDataExchange(pDX);
    // Typed values within what a settings file keeps (the up-downs stop at
    // 255): a typed margin cannot make what a file cannot.
    const std::pair<QLineEdit*, int*> numbers[] = {{m_editRadius, &m_nRadius}, {m_editMargin, &m_nMargin},
                                                   {m_editTop, &m_nTop},       {m_editBottom, &m_nBottom},
                                                   {m_editLeft, &m_nLeft},     {m_editRight, &m_nRight}};
    // The rows are processed in the table's order. A value outside the range stops the exchange at
    // that row, so the later rows are not read.
    for (const auto& [edit, value] : numbers) {
        DDX_Text(pDX, edit, *value);
        DDV_MinMaxInt(pDX, *value, 0, MarginFilter::kMaxMargin);
    }
    // DDX_Check works on an int, so the bool passes through a 0/1 copy in both directions.
    int same = m_bSameMargins ? 1 : 0;
    DDX_Check(pDX, m_checkSameMargins, same);
    m_bSameMargins = same != 0;
}

bool CMarginDlg::OnInitDialog()
{
    CDialogEx::OnInitDialog();
    for (UpDownButton* spin : {m_spinRadius, m_spinMargin, m_spinTop, m_spinBottom, m_spinLeft, m_spinRight})
        spin->SetRange(0, 255);
    // This runs after the base initialisation has filled the box, so the enabled rows match the
    // preset m_bSameMargins.
    OnAssignSameMargins();
    return true;
}

void CMarginDlg::OnAssignSameMargins()
{
    // The control is read rather than m_bSameMargins, so a click the exchange has not yet saved
    // still takes effect.
    const bool same = m_checkSameMargins->isChecked();
    m_editMargin->setEnabled(same);
    m_spinMargin->setEnabled(same);
    for (QLineEdit* edit : {m_editTop, m_editBottom, m_editLeft, m_editRight})
        edit->setEnabled(!same);
    for (UpDownButton* spin : {m_spinTop, m_spinBottom, m_spinLeft, m_spinRight})
        spin->setEnabled(!same);
}
