/*
 * Builds the frame window on a client-area widget that sizes every direct non-window child to its
 * full rectangle. Creation runs LoadFrame, then OnCreate, then OnCreateClient, then CreateView,
 * which makes one view from the create context. InitialUpdateFrame then makes the first-pane view
 * active, gives every view OnInitialUpdate and shows the frame. Commands go to the active view
 * first, then to the frame's own handlers, then to the application. When the frame is the main
 * window, closing it asks to save the modified documents and then closes all documents.
 */
#include "framework/CFrameWnd.h"

#include <QCloseEvent>
#include <QLayout>
#include <QStatusBar>

#include "framework/AfxStrings.h"
#include "framework/CDocTemplate.h"
#include "framework/CDocument.h"
#include "framework/CView.h"
#include "framework/CWinAppEx.h"
#include "framework/PlatformIds.h"
#include "framework/WindowId.h"

namespace {

// The frame's client area: every child window fills it, as the platform places
// its views; the frame shows one view at a time.
class ClientArea : public QWidget
{
public:
    explicit ClientArea(QWidget* parent) : QWidget(parent) {}

    // Every non-window child gets the full rectangle, so a view added later covers the one beneath
    // it; top-level windows parented here keep their own geometry.
    void FillChildren()
    {
        for (QWidget* child : findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
            if (!child->isWindow())
                child->setGeometry(rect());
        }
    }

protected:
    void resizeEvent(QResizeEvent*) override { FillChildren(); }
    void childEvent(QChildEvent* event) override
    {
        QWidget::childEvent(event);
        // Children are sized once they are polished, not merely when they are added.
        if (event->type() == QEvent::ChildPolished)
            FillChildren();
    }
};

} // namespace

CFrameWnd::CFrameWnd(QWidget* parent) : QMainWindow(parent), m_clientArea(new ClientArea(this))
{
    m_clientArea->setObjectName(QStringLiteral("clientArea"));
    setCentralWidget(m_clientArea);
    AddCommand(ID_VIEW_STATUS_BAR, [this] { statusBar()->setVisible(!statusBar()->isVisible()); });
    // The menu check follows the bar's real visibility, so it stays right however the bar was
    // hidden.
    AddUpdateCommandUI(ID_VIEW_STATUS_BAR, [this](CCmdUI* ui) {
        ui->Enable(true);
        ui->SetCheck(statusBar()->isVisible() ? 1 : 0);
    });
}

CFrameWnd::~CFrameWnd()
{
    if (CWinAppEx* app = CWinAppEx::AfxGetApp()) {
        // Keeps the application from holding a pointer to a destroyed main window.
        if (app->m_pMainWnd == this)
            app->m_pMainWnd = nullptr;
    }
}

bool CFrameWnd::LoadFrame(UINT nIDResource, CCreateContext* pContext)
{
    m_nIDResource = nIDResource;
    // Only fills in the title when none was set before LoadFrame, so an earlier SetTitle survives.
    if (m_strTitle.isEmpty())
        m_strTitle = AfxGetAppName();
    // For example, a view maker that returns null makes OnCreateClient fail, so OnCreate gives -1;
    // the title is then never set.
    if (OnCreate(pContext) == -1)
        return false;
    OnUpdateFrameTitle(true);
    return true;
}

int CFrameWnd::OnCreate(CCreateContext* pContext)
{
    return OnCreateClient(pContext) ? 0 : -1;
}

bool CFrameWnd::OnCreateClient(CCreateContext* pContext)
{
    // With no context or no view maker, creation still succeeds and leaves a frame without views.
    if (pContext && pContext->m_pNewViewClass)
        return CreateView(pContext, AFX_IDW_PANE_FIRST) != nullptr;
    return true;
}

CView* CFrameWnd::CreateView(CCreateContext* pContext, UINT nID)
{
    if (!pContext || !pContext->m_pNewViewClass)
        return nullptr;
    CView* view = pContext->m_pNewViewClass(m_clientArea);
    if (!view)
        return nullptr;
    // Reparents the view in case the maker ignored the parent it was given.
    if (view->parentWidget() != m_clientArea)
        view->setParent(m_clientArea);
    view->SetDlgCtrlID(nID);
    if (pContext->m_pCurrentDoc)
        view->SetDocument(pContext->m_pCurrentDoc);
    // Sized now as well, because FillChildren runs only on a resize or a polish.
    view->setGeometry(m_clientArea->rect());
    view->show();
    return view;
}

QWidget* CFrameWnd::GetDlgItem(UINT nID) const
{
    // The views are the client area's children and come first: a pane may
    // hold a child of the same id (the browser's splitter has the first
    // view's), and a restored layout may put the panes ahead of the client
    // area among the frame's children.
    const QList<QWidget*> views = m_clientArea->findChildren<QWidget*>(Qt::FindDirectChildrenOnly);
    for (QWidget* view : views) {
        if (GetWindowId(view) == nID)
            return view;
    }
    return GetDescendantWindow(this, nID);
}

void CFrameWnd::ActivateFrame(int nCmdShow)
{
    switch (nCmdShow) {
    // Hiding and minimising return early, so they neither raise nor activate the frame.
    case SW_HIDE:
        hide();
        return;
    case SW_SHOWMAXIMIZED:
        showMaximized();
        break;
    case SW_SHOWMINIMIZED:
        showMinimized();
        return;
    case SW_RESTORE:
    case SW_SHOWNORMAL:
        showNormal();
        break;
    // The default of -1 restores a minimised frame or shows a hidden one, and leaves a maximised
    // one as it is.
    default:
        if (isMinimized())
            showNormal();
        else if (!isVisible())
            show();
        break;
    }
    raise();
    activateWindow();
}

void CFrameWnd::RecalcLayout(bool)
{
    if (layout())
        layout()->activate();
    // The cast holds because the constructor always makes m_clientArea a ClientArea.
    static_cast<ClientArea*>(m_clientArea)->FillChildren();
}

void CFrameWnd::SetActiveView(CView* pViewNew, bool bNotify)
{
    CView* pViewOld = m_pViewActive;
    // Setting the same view again does nothing, not even a title refresh.
    if (pViewNew == pViewOld)
        return;
    m_pViewActive = pViewNew;
    if (bNotify) {
        if (pViewOld)
            pViewOld->OnActivateView(false, pViewNew, pViewOld);
        if (pViewNew) {
            pViewNew->OnActivateView(true, pViewNew, pViewOld);
            pViewNew->setFocus();
        }
    }
    // The title follows the active view's document, which may have changed.
    OnUpdateFrameTitle(true);
}

CDocument* CFrameWnd::GetActiveDocument() const
{
    return m_pViewActive ? m_pViewActive->GetDocument() : nullptr;
}

void CFrameWnd::InitialUpdateFrame(CDocument* pDoc, bool bMakeVisible)
{
    CView* pView = nullptr;
    if (!GetActiveView()) {
        // Activated silently here; it hears of its activation at the end of this call, once the
        // frame is shown.
        if ((pView = qobject_cast<CView*>(GetDlgItem(AFX_IDW_PANE_FIRST))))
            SetActiveView(pView, false);
    }
    if (bMakeVisible) {
        // Every view, depth first, docking panes included; a snapshot, since a
        // view may make or destroy views while it initialises.
        QList<QPointer<CView>> views;
        for (CView* v : findChildren<CView*>())
            views.append(v);
        for (const QPointer<CView>& v : views) {
            if (v)
                v->OnInitialUpdate();
        }
        ActivateFrame(-1);
        // Only a view chosen by this call gets the extra notice; a view that was already active
        // gets none.
        if (pView)
            pView->OnActivateView(true, pView, pView);
    }
    if (pDoc)
        pDoc->UpdateFrameCounts();
    OnUpdateFrameTitle(true);
}

void CFrameWnd::OnUpdateFrameTitle(bool bAddToTitle)
{
    // For example, a document titled "Plan.txt" with an empty frame title and an application named
    // "App" gives "Plan.txt - App".
    const QString base = m_strTitle.isEmpty() ? AfxGetAppName() : m_strTitle;
    CDocument* doc = GetActiveDocument();
    if (bAddToTitle && doc && !doc->GetTitle().isEmpty())
        setWindowTitle(doc->GetTitle() + QStringLiteral(" - ") + base);
    else
        setWindowTitle(base);
}

bool CFrameWnd::OnCmdMsg(UINT nID, CCmdUI* pCmdUI)
{
    if (m_pViewActive && m_pViewActive->OnCmdMsg(nID, pCmdUI))
        return true;
    if (DispatchOwnCmdMsg(nID, pCmdUI))
        return true;
    CWinAppEx* app = CWinAppEx::AfxGetApp();
    return app && app->OnCmdMsg(nID, pCmdUI);
}

bool CFrameWnd::OnClose()
{
    CWinAppEx* app = CWinAppEx::AfxGetApp();
    // Frames other than the main window close with no prompt.
    if (!app || app->m_pMainWnd != this)
        return true;
    // At the session's end the work is already kept: no prompt may hold
    // the logout.
    if (app->IsEndingSession()) {
        app->CloseAllDocuments(true);
        return true;
    }
    // The active document first, then every other modified one, each once.
    if (!app->SaveAllModified(GetActiveDocument()))
        return false;
    app->CloseAllDocuments(false);
    return true;
}

void CFrameWnd::closeEvent(QCloseEvent* event)
{
    if (OnClose())
        event->accept();
    else
        event->ignore();
}
