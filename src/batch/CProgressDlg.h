#pragma once

#include <QString>

#include "framework/CDialog.h"
#include "framework/WinTypes.h"

class QLabel;
class QProgressBar;

inline constexpr UINT WM_PROGRESS_UPDATE = 0x8000 + 1; // wParam 1 restart, 0 step
inline constexpr UINT WM_PROGRESS_DONE = 0x8000 + 2;

// "Progress": the modeless dialog of a running conversion. The conversion
// thread sets m_nTotal, m_nDone and m_strStatus and then has one of the two
// handlers run on the user-interface thread while it waits; the handlers are
// the only readers of those members. The window has no close box and cannot
// be closed by the user while it is up; it shows itself on the restart
// message and goes on the done message.
class CProgressDlg : public CDialog
{
    Q_OBJECT

public:
    CProgressDlg();
    ~CProgressDlg() override;

    // Makes the (hidden) window for one conversion.
    bool Create();
    // Whether the window of a conversion exists (created and not yet done).
    bool IsWindow() const { return m_bWindow; }

    void DoDataExchange(CDataExchange* pDX) override;
    LRESULT OnProgressUpdate(WPARAM wParam, LPARAM lParam);
    LRESULT OnProgressDone(WPARAM wParam, LPARAM lParam);

    // No button: Enter and Escape do nothing.
    void OnOK() override {}
    void OnCancel() override {}

signals:
    // After each update has been shown: the status line and the counter as
    // the dialog now shows them.
    void Updated(const QString& status, const QString& count);

public:
    int m_nTotal = 0;
    int m_nDone = 0;
    QString m_strStatus;
    QProgressBar* m_progress;
    QString m_strCount;

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    QLabel* m_status;
    QLabel* m_count;
    bool m_bWindow = false;
};
