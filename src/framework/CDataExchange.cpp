/*
 * Copies values between dialog fields and Qt controls in the direction set by m_bSaveAndValidate.
 * Each routine first calls PrepareCtrl, so a later check can send the user back to that control. A
 * refused value shows a message through DDX_ShowMessage, and then Fail() throws Failure, which
 * ends the whole pass. Writes block the control's signals, so filling a dialog does not look like
 * user edits.
 */
#include "framework/CDataExchange.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QRegularExpression>
#include <QSignalBlocker>

#include "framework/AfxMessageBox.h"

namespace {

// Optional blanks, an optional sign, digits, optional blanks; nothing else.
bool ParseInt(const QString& text, int& out)
{
    // The pattern is compiled once and rejects "12abc", "1.5" and empty text. Text that fits but
    // overflows an int, such as "99999999999", makes toInt fail, so out is left unchanged and the
    // result is false. "+7 " gives 7.
    static const QRegularExpression form(QStringLiteral("^\\s*[+-]?[0-9]+\\s*$"));
    if (!form.match(text).hasMatch())
        return false;
    bool ok = false;
    const int v = text.trimmed().toInt(&ok, 10);
    if (ok)
        out = v;
    return ok;
}

template <typename Ctrl> void ExchangeText(CDataExchange* pDX, Ctrl* ctrl, QString& value)
{
    pDX->PrepareCtrl(ctrl);
    if (pDX->m_bSaveAndValidate) {
        value = ctrl->text();
        return;
    }
    // Rewriting equal text would move the cursor of a line edit that is being typed in.
    if (ctrl->text() == value)
        return;
    // Blocked only for the duration of setText, so textChanged handlers do not treat the fill as a
    // user edit.
    const QSignalBlocker block(ctrl);
    ctrl->setText(value);
}

} // namespace

void DDX_ShowMessage(const QString& text)
{
    AfxMessageBox(text, MB_OK | MB_ICONEXCLAMATION);
}

void CDataExchange::Fail()
{
    if (m_pLastControl) {
        m_pLastControl->setFocus(Qt::OtherFocusReason);
        if (auto* edit = qobject_cast<QLineEdit*>(m_pLastControl))
            edit->selectAll();
    }
    throw Failure{};
}

void DDX_Text(CDataExchange* pDX, QLineEdit* ctrl, int& value)
{
    pDX->PrepareCtrl(ctrl);
    if (pDX->m_bSaveAndValidate) {
        // On refusal the field keeps its old value, and Fail() throws, so the return below is
        // reached only on success.
        if (!ParseInt(ctrl->text(), value)) {
            DDX_ShowMessage(QStringLiteral("Enter an integer."));
            pDX->Fail();
        }
        return;
    }
    // The write goes through the QString overload, so the same skip of equal text and the same
    // signal blocking apply.
    QString text = QString::number(value);
    DDX_Text(pDX, ctrl, text);
}

void DDX_Text(CDataExchange* pDX, QLineEdit* ctrl, QString& value)
{
    ExchangeText(pDX, ctrl, value);
}

void DDX_Text(CDataExchange* pDX, QLabel* ctrl, QString& value)
{
    ExchangeText(pDX, ctrl, value);
}

void DDX_Check(CDataExchange* pDX, QAbstractButton* ctrl, int& value)
{
    pDX->PrepareCtrl(ctrl);
    auto* box = qobject_cast<QCheckBox*>(ctrl);
    // A QCheckBox maps three states (0, 1, 2). Any other button stores only 0 or 1, and on writing
    // any nonzero value checks it, so a 2 reads back as 1.
    if (pDX->m_bSaveAndValidate) {
        if (box)
            value = box->checkState() == Qt::Checked ? 1 : box->checkState() == Qt::PartiallyChecked ? 2 : 0;
        else
            value = ctrl->isChecked() ? 1 : 0;
        return;
    }
    const QSignalBlocker block(ctrl);
    if (box)
        box->setCheckState(value == 1 ? Qt::Checked : value == 2 ? Qt::PartiallyChecked : Qt::Unchecked);
    else
        ctrl->setChecked(value != 0);
}

void DDV_MinMaxInt(CDataExchange* pDX, int value, int minVal, int maxVal)
{
    // Checks run only while reading. The range is inclusive: with 1 and 10, 10 passes and 11
    // fails, and the focus goes to the control prepared last.
    if (!pDX->m_bSaveAndValidate || (value >= minVal && value <= maxVal))
        return;
    DDX_ShowMessage(QStringLiteral("Enter an integer between %1 and %2.").arg(minVal).arg(maxVal));
    pDX->Fail();
}
