#pragma once

#include <QEvent>
#include <QString>

#include "framework/CDialog.h"
#include "framework/ResultQueue.h"
#include "framework/WinTypes.h"

class QLabel;
class QProgressBar;

inline constexpr UINT WM_PROGRESS_UPDATE = 0x8000 + 1; // wParam 1 restart, 0 step
inline constexpr UINT WM_PROGRESS_DONE = 0x8000 + 2;

// "Progress": the modeless dialog of a running conversion. The conversion's
// threads never touch it: they push records onto its queue (any thread),
// and the user-interface thread takes them, sets m_nTotal, m_nDone and
// m_strStatus from each and runs the matching handler. The window has no
// close box and cannot be closed by the user while it is up; it shows
// itself on the restart record and goes on the done record.
class CProgressDlg : public CDialog
{
    Q_OBJECT

public:
    // What a conversion thread reports. `run` is the CurrentRun() the
    // conversion was started with: records of an earlier run are dropped.
    struct Record
    {
        enum Kind
        {
            Restart,
            Step,
            Done
        };
        int run = 0;
        Kind kind = Step;
        int total = 0;
        int done = 0;
        bool hasStatus = false;
        QString status;
    };

    CProgressDlg();
    ~CProgressDlg() override;

    // Makes the (hidden) window for one conversion and starts a new run.
    bool Create();
    // Whether the window of a conversion exists (created and not yet done).
    bool IsWindow() const { return m_bWindow; }
    // The run that Create() began; records carry it.
    int CurrentRun() const { return m_nRun; }
    // Where the conversion's threads push their records. The dialog must
    // outlive every thread that pushes.
    ResultQueue<Record>& Records() { return m_records; }
    // The run is being stopped: "Stopping..." until its done record comes;
    // its other records are no longer shown.
    void OnStopping();
    bool IsStopping() const { return m_bStopping; }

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
    bool event(QEvent* event) override;

private:
    void Apply(const Record& record);

    QLabel* m_status;
    QLabel* m_count;
    bool m_bWindow = false;
    bool m_bStopping = false;
    int m_nRun = 0;
    static const QEvent::Type kRecordsReady;
    ResultQueue<Record> m_records{this, kRecordsReady};
};
