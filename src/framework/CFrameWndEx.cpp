#include "framework/CFrameWndEx.h"

#include <QSettings>

#include "framework/AutoHideManager.h"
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

AutoHideManager* CFrameWndEx::EnableAutoHidePanes(Qt::DockWidgetAreas sides)
{
    if (!m_autoHide)
        m_autoHide = new AutoHideManager(this, sides);
    return m_autoHide;
}

void CFrameWndEx::SaveWorkspaceState() const
{
    // A slid-in pane is saved as the tab it came from.
    if (m_autoHide)
        m_autoHide->SlideOut(false);
    std::unique_ptr<QSettings> settings = CWinAppEx::OpenSettings();
    settings->beginGroup(WorkspaceGroup(this));
    settings->setValue(QStringLiteral("Geometry"), saveGeometry());
    settings->setValue(QStringLiteral("State"), saveState());
    if (m_autoHide)
        settings->setValue(QStringLiteral("AutoHide"), m_autoHide->SaveState());
    else
        settings->remove(QStringLiteral("AutoHide"));
    settings->endGroup();
}

bool CFrameWndEx::LoadWorkspaceState()
{
    std::unique_ptr<QSettings> settings = CWinAppEx::OpenSettings();
    settings->beginGroup(WorkspaceGroup(this));
    const QByteArray geometry = settings->value(QStringLiteral("Geometry")).toByteArray();
    const QByteArray state = settings->value(QStringLiteral("State")).toByteArray();
    const QByteArray autoHide = settings->value(QStringLiteral("AutoHide")).toByteArray();
    settings->endGroup();
    bool restored = false;
    if (!geometry.isEmpty())
        restored = restoreGeometry(geometry);
    if (!state.isEmpty())
        restored = restoreState(state) || restored;
    if (m_autoHide) {
        if (!autoHide.isEmpty())
            m_autoHide->RestoreState(autoHide);
        m_autoHide->UpdateBars(); // the bar layout may have shown an empty strip
    }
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
