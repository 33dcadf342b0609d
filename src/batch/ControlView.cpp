#include "batch/ControlView.h"

#include <QCoreApplication>
#include <QStringList>

#include "batch/CDlgSaveFormat.h"
#include "batch/CTolvaneDoc.h"
#include "batch/ConversionJob.h"
#include "common/BrowseForFolder.h"
#include "framework/AfxMessageBox.h"
#include "framework/CWinAppEx.h"
#include "framework/FileDialog.h"

namespace {

constexpr int kListedFailures = 20;

} // namespace

ControlView::ControlView(QWidget* parent) : CView(parent)
{
    // The main window's close ends the event loop while a run may go on.
    connect(QCoreApplication::instance(), &QCoreApplication::aboutToQuit, this, [this] { StopConversion(); });
}

ControlView::~ControlView()
{
    StopConversion();
}

CTolvaneDoc* ControlView::GetDocument() const
{
    return dynamic_cast<CTolvaneDoc*>(CView::GetDocument());
}

void ControlView::OnConvertAll()
{
    Convert(false);
}

void ControlView::OnConvertPhoto()
{
    Convert(true);
}

void ControlView::StopConversion()
{
    m_thread.Stop();
}

std::optional<ControlView::SaveFormat> ControlView::RunSaveFormatDialog()
{
    CDlgSaveFormat dlg;
    if (dlg.DoModal() != IDOK)
        return std::nullopt;
    return SaveFormat{dlg.m_strExt, dlg.m_nQuality};
}

QString ControlView::RunBrowseForFolder()
{
    return BrowseForFolder(this);
}

std::optional<QString> ControlView::RunFolderPicker()
{
    return RunFolderDialog({QString(), QString(), this});
}

void ControlView::Convert(bool currentOnly)
{
    CTolvaneDoc* doc = GetDocument();
    if (!doc)
        return;
    // One progress dialog and one copy of the settings serve one run.
    if (m_thread.IsRunning()) {
        AfxMessageBox(QStringLiteral("A conversion is already running."), MB_OK | MB_ICONEXCLAMATION);
        return;
    }
    const std::optional<SaveFormat> format = RunSaveFormatDialog();
    if (!format)
        return;
    doc->m_strExt = QStringLiteral(".") + format->ext;
    doc->m_nQuality = format->quality;

    const CWinAppEx* app = CWinAppEx::AfxGetApp();
    if (app && app->m_osVersion.dwMajorVersion == 5) {
        m_strOutputFolder = RunBrowseForFolder();
        if (m_strOutputFolder.isEmpty())
            return;
    } else {
        const std::optional<QString> folder = RunFolderPicker();
        if (!folder)
            return;
        m_strOutputFolder = *folder;
    }

    m_bCurrentOnly = currentOnly;
    m_dlgProgress.Create();
    m_thread.Start(ConversionJob::Take(*doc, m_strOutputFolder, m_bCurrentOnly), &m_dlgProgress, this,
                   [this] { OnConversionFinished(); });
}

void ControlView::OnConversionFinished()
{
    if (!m_thread.IsRunning())
        return; // stopped meanwhile
    m_thread.Join();
    const QString summary = FailureSummary(m_thread.m_nTotal, m_thread.m_failed);
    if (!summary.isEmpty())
        AfxMessageBox(summary, MB_OK | MB_ICONEXCLAMATION);
}

QString ControlView::FailureSummary(int total, const QStringList& failed)
{
    if (failed.isEmpty())
        return {};
    QString text = QStringLiteral("%1 of %2 files could not be converted.\n").arg(failed.size()).arg(total);
    for (qsizetype i = 0; i < failed.size() && i < kListedFailures; ++i)
        text += QStringLiteral("\n") + failed[i];
    if (failed.size() > kListedFailures)
        text += QStringLiteral("\n... and %1 more.").arg(failed.size() - kListedFailures);
    return text;
}
