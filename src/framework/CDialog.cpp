/*
 * Gives QDialog the life cycle of a data-exchange dialog. Initialisation runs once through
 * InitOnce, whichever of showEvent, DoModal or Create comes first, and the base OnInitDialog fills
 * the controls. OK reads and checks them and only then ends with IDOK. EndDialog and DoModal
 * translate between IDOK/IDCANCEL and Qt's Accepted/Rejected. A dialog embedded with Create is no
 * window, so its accept, reject, Enter and Escape pass to the dialog around it.
 */
#include "framework/CDialog.h"

#include <QKeyEvent>
#include <QKeySequence>
#include <QShowEvent>

#include "framework/AfxMessageBox.h"
#include "framework/CDataExchange.h"

CDialog::CDialog(QWidget* parent) : QDialog(parent) {}

CDialog::~CDialog() = default;

void CDialog::DoDataExchange(CDataExchange*) {}

bool CDialog::UpdateData(bool bSaveAndValidate)
{
    // Each call gets a fresh exchange. Only Failure is caught here; any other exception leaves
    // UpdateData.
    CDataExchange dx(this, bSaveAndValidate);
    try {
        DoDataExchange(&dx);
    } catch (const CDataExchange::Failure&) {
        return false;
    }
    return true;
}

bool CDialog::OnInitDialog()
{
    UpdateData(false);
    return true;
}

void CDialog::OnOK()
{
    if (!UpdateData(true))
        return;
    EndDialog(IDOK);
}

void CDialog::OnCancel()
{
    EndDialog(IDCANCEL);
}

void CDialog::EndDialog(int nResult)
{
    // Any other code goes through done() and comes back from DoModal unchanged.
    if (nResult == IDOK)
        QDialog::accept();
    else if (nResult == IDCANCEL)
        QDialog::reject();
    else
        QDialog::done(nResult);
}

int CDialog::DoModal()
{
    // Initialising before exec means the show inside exec finds the flag set and does not run
    // OnInitDialog again.
    InitOnce();
    const int r = exec();
    if (r == QDialog::Accepted)
        return IDOK;
    if (r == QDialog::Rejected)
        return IDCANCEL;
    return r;
}

bool CDialog::Create(QWidget* parent)
{
    // Clearing the window-type bits turns the dialog into a plain child widget, so isWindow() is
    // false from then on.
    if (parent)
        setParent(parent, windowFlags() & ~Qt::WindowType_Mask);
    InitOnce();
    return true;
}

void CDialog::accept()
{
    // A page with no enclosing QDialog ignores accept entirely.
    if (isWindow())
        OnOK();
    else if (QDialog* outer = EnclosingDialog())
        outer->accept();
}

void CDialog::reject()
{
    if (isWindow())
        OnCancel();
    else if (QDialog* outer = EnclosingDialog())
        outer->reject();
}

void CDialog::keyPressEvent(QKeyEvent* event)
{
    // A page would take Escape as its own cancel and hide itself, and Enter
    // finds no default button among its controls: both belong to the dialog
    // around it, which the ignored key reaches through the parent chain.
    if (!isWindow()) {
        // Only a bare Enter counts (the keypad modifier is allowed), so Ctrl+Enter still reaches
        // QDialog.
        const bool enter = (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) &&
                           (event->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier;
        if (enter || event->matches(QKeySequence::Cancel)) {
            event->ignore();
            return;
        }
    }
    QDialog::keyPressEvent(event);
}

QDialog* CDialog::EnclosingDialog() const
{
    return isWindow() ? nullptr : qobject_cast<QDialog*>(window());
}

void CDialog::showEvent(QShowEvent* event)
{
    InitOnce();
    QDialog::showEvent(event);
}

void CDialog::InitOnce()
{
    // The flag is set before OnInitDialog, so a show triggered from inside it does not run
    // initialisation a second time.
    if (m_bInitialized)
        return;
    m_bInitialized = true;
    OnInitDialog();
}
