#pragma once

#include <QDialog>

class CDataExchange;

// A dialog whose fields are exchanged with its controls through
// DoDataExchange. OK keeps the dialog open while a check fails.
class CDialog : public QDialog
{
    Q_OBJECT

public:
    explicit CDialog(QWidget* parent = nullptr);
    ~CDialog() override;

    virtual void DoDataExchange(CDataExchange* pDX);
    // False when a check failed; the user has been told and sent to the
    // control. Writing (false) raises no change signals of the controls.
    bool UpdateData(bool bSaveAndValidate = true);

    // Runs once, before the dialog is first shown (or from Create/DoModal).
    // The base writes the fields into the controls.
    virtual bool OnInitDialog();
    // The base reads and checks the fields and closes with IDOK only when
    // that succeeded.
    virtual void OnOK();
    virtual void OnCancel();

    // Runs the dialog modally; IDOK, IDCANCEL or what EndDialog was given.
    int DoModal();
    void EndDialog(int nResult);
    // Makes the dialog a child of parent (a page or tab) and initialises it.
    // Such a page never closes itself: Escape and Enter go on to the dialog
    // or window around it, and its accept and reject are that dialog's.
    bool Create(QWidget* parent);

    // Enter, the default button and Escape arrive here.
    void accept() override;
    void reject() override;

protected:
    void showEvent(QShowEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void InitOnce();
    // The dialog window this page sits in; null for a dialog of its own or a
    // page in a window that is no dialog.
    QDialog* EnclosingDialog() const;

    bool m_bInitialized = false;
};
