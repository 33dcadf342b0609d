#include "framework/CFrameWndEx.h"

#include <QSettings>

#include "framework/CWinAppEx.h"

namespace {

QString WorkspaceGroup(const QWidget* frame)
{
    const QString name = frame->objectName().isEmpty() ? QStringLiteral("MainFrame") : frame->objectName();
    return QStringLiteral("Workspace/") + name;
}

} // namespace

void CFrameWndEx::RecalcLayout(bool bNotify)
{
    CFrameWnd::RecalcLayout(bNotify);
    AdjustClientArea();
}

void CFrameWndEx::AdjustClientArea() {}

void CFrameWndEx::SaveWorkspaceState() const
{
    std::unique_ptr<QSettings> settings = CWinAppEx::OpenSettings();
    settings->beginGroup(WorkspaceGroup(this));
    settings->setValue(QStringLiteral("Geometry"), saveGeometry());
    settings->setValue(QStringLiteral("State"), saveState());
    settings->endGroup();
}

bool CFrameWndEx::LoadWorkspaceState()
{
    std::unique_ptr<QSettings> settings = CWinAppEx::OpenSettings();
    settings->beginGroup(WorkspaceGroup(this));
    const QByteArray geometry = settings->value(QStringLiteral("Geometry")).toByteArray();
    const QByteArray state = settings->value(QStringLiteral("State")).toByteArray();
    settings->endGroup();
    bool restored = false;
    if (!geometry.isEmpty())
        restored = restoreGeometry(geometry);
    if (!state.isEmpty())
        restored = restoreState(state) || restored;
    return restored;
}

bool CFrameWndEx::OnClose()
{
    if (!CFrameWnd::OnClose())
        return false;
    CWinAppEx* app = CWinAppEx::AfxGetApp();
    if (app && app->m_pMainWnd == this)
        SaveWorkspaceState();
    return true;
}
