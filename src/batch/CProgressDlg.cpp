/*
 * Shows a running conversion in a modeless window fed by records. Create starts a new run number,
 * clears the stop flag and leaves the window hidden. The record queue is built with this dialog
 * and kRecordsReady, and event() handles that type by draining the queue on the user-interface
 * thread. Apply drops records of other runs, and closes the window on a Done record. It ignores
 * restart and step records while stopping, and otherwise copies total, done and status before
 * calling OnProgressUpdate.
 */
#include "batch/CProgressDlg.h"

#include <QCloseEvent>
#include <QGuiApplication>
#include <QLabel>
#include <QProgressBar>
#include <QScreen>
#include <QVBoxLayout>

#include "framework/CDataExchange.h"
#include "framework/WindowId.h"
#include "res/ResourceIds.h"

namespace {

// 347 x 99 dialog units of an 8-point dialog font.
constexpr int kDialogWidth = 520;
constexpr int kDialogHeight = 161;

} // namespace

// The type is registered once, when the program starts, so it never clashes with another
// registered event type.
const QEvent::Type CProgressDlg::kRecordsReady = static_cast<QEvent::Type>(QEvent::registerEventType());

CProgressDlg::CProgressDlg()
    : CDialog(nullptr), m_progress(WithControlId(new QProgressBar(this), IDC_PROGRESS)),
      m_status(WithControlId(new QLabel(this), IDC_STATUS)),
      m_count(WithControlId(new QLabel(this), IDC_COUNT))
{
    // A caption without a system menu: no close box.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    setWindowTitle(QStringLiteral("Progress"));
    setFixedSize(kDialogWidth, kDialogHeight);
    // Closing the main window must still end the program while this is up.
    setAttribute(Qt::WA_QuitOnClose, false);

    m_progress->setTextVisible(false);
    m_status->setTextFormat(Qt::PlainText);
    m_count->setTextFormat(Qt::PlainText);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_status);
    layout->addWidget(m_progress);
    layout->addWidget(m_count);
    layout->addStretch(1);
}

CProgressDlg::~CProgressDlg() = default;

bool CProgressDlg::Create()
{
    CDialog::Create(nullptr);
    hide();
    m_bWindow = true;
    m_bStopping = false;
    // Records still queued from the previous run carry the old number and are dropped by Apply.
    ++m_nRun;
    return true;
}

void CProgressDlg::OnStopping()
{
    if (!m_bWindow || m_bStopping)
        return;
    m_bStopping = true;
    m_strStatus = QStringLiteral("Stopping...");
    UpdateData(false);
    emit Updated(m_strStatus, m_strCount);
}

bool CProgressDlg::event(QEvent* event)
{
    if (event->type() != kRecordsReady)
        return CDialog::event(event);
    for (const auto& record : m_records.TakeAll())
        Apply(*record);
    return true;
}

void CProgressDlg::Apply(const Record& record)
{
    // A Done record is checked before the stop flag, so a run being stopped still closes its
    // window.
    if (record.run != m_nRun || !m_bWindow)
        return; // an earlier run's, or after its done
    if (record.kind == Record::Done) {
        OnProgressDone(0, 0);
        return;
    }
    if (m_bStopping)
        return;
    m_nTotal = record.total;
    m_nDone = record.done;
    if (record.hasStatus)
        m_strStatus = record.status;
    // A restart record becomes wParam 1, which centres the window, shows it and resets the bar.
    OnProgressUpdate(record.kind == Record::Restart ? 1 : 0, 0);
}

void CProgressDlg::DoDataExchange(CDataExchange* pDX)
{
    DDX_Text(pDX, m_status, m_strStatus);
    DDX_Text(pDX, m_count, m_strCount);
}

LRESULT CProgressDlg::OnProgressUpdate(WPARAM wParam, LPARAM /*lParam*/)
{
    if (wParam == 1) {
        // Without a primary screen the window keeps its last position.
        if (const QScreen* screen = QGuiApplication::primaryScreen())
            move(screen->availableGeometry().center() - rect().center());
        show();
        // A total of 0 gives the range 0..0, which QProgressBar shows as a busy indicator.
        m_progress->setRange(0, m_nTotal);
        m_progress->setValue(0);
        m_strCount = QStringLiteral("0/%1").arg(m_nTotal);
    } else {
        m_progress->setValue(m_nDone);
        // With done 3 and total 10 the counter reads "3/10".
        m_strCount = QStringLiteral("%1/%2").arg(m_nDone).arg(m_nTotal);
    }
    UpdateData(false);
    emit Updated(m_strStatus, m_strCount);
    return 0;
}

LRESULT CProgressDlg::OnProgressDone(WPARAM /*wParam*/, LPARAM /*lParam*/)
{
    // Clearing the flag lets closeEvent accept a close and makes Apply ignore later records of
    // this run.
    m_bWindow = false;
    hide();
    return 0;
}

void CProgressDlg::closeEvent(QCloseEvent* event)
{
    if (m_bWindow)
        event->ignore();
    else
        CDialog::closeEvent(event);
}
