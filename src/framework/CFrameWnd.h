#pragma once

#include <QMainWindow>
#include <QPointer>
#include <QString>

#include "framework/CCmdTarget.h"
#include "framework/CView.h"
#include "framework/WinTypes.h"
#include "framework/PlatformIds.h"

struct CCreateContext;
class CDocument;
class QCloseEvent;

// A frame window: a QMainWindow whose central widget (the client area) holds
// the document views, each filling it (a frame that has several shows one at
// a time). It keeps the active view, routes commands (active view and its
// document, then the frame, then the application), titles itself after the
// active document and, as the application's main window, asks to save
// modified documents before it closes.
class CFrameWnd : public QMainWindow, public CCmdTarget
{
    Q_OBJECT

public:
    explicit CFrameWnd(QWidget* parent = nullptr);
    ~CFrameWnd() override;

    // Creation as the template does it: OnCreate with the context (which
    // makes the client views through OnCreateClient). False: not created.
    virtual bool LoadFrame(UINT nIDResource, CCreateContext* pContext = nullptr);
    UINT GetResourceID() const { return m_nIDResource; }

    // Activates the frame: shown (or shown as nCmdShow says), raised, active.
    virtual void ActivateFrame(int nCmdShow = -1);
    // Lays out bars and the client area again.
    virtual void RecalcLayout(bool bNotify = true);

    CView* GetActiveView() const { return m_pViewActive; }
    // With bNotify the views hear of it (OnActivateView) and the view takes the focus.
    void SetActiveView(CView* pViewNew, bool bNotify = true);
    CDocument* GetActiveDocument() const;

    // Makes a view with the context's view maker in the client area, with id
    // nID, on the context's document. Null when the context has no maker.
    CView* CreateView(CCreateContext* pContext, UINT nID = AFX_IDW_PANE_FIRST);
    // The widget the views live in (the central widget).
    QWidget* GetClientArea() const { return m_clientArea; }
    // The view with this id, else the first descendant window (panes,
    // bars, their children) with it.
    QWidget* GetDlgItem(UINT nID) const;

    // If there is no active view, the view with the first-pane id becomes it;
    // with bMakeVisible every view of the frame (those inside docking panes
    // too, whatever their document) gets OnInitialUpdate, then ActivateFrame.
    void InitialUpdateFrame(CDocument* pDoc, bool bMakeVisible = true);

    // The application part of the title (the program's name unless set).
    const QString& GetTitle() const { return m_strTitle; }
    void SetTitle(const QString& title) { m_strTitle = title; }
    // Window title: "<document title> - <title>", or the title alone.
    virtual void OnUpdateFrameTitle(bool bAddToTitle);

    bool OnCmdMsg(UINT nID, CCmdUI* pCmdUI = nullptr) override;

protected:
    // WM_CREATE: returns -1 to stop the creation. The default makes the client views.
    virtual int OnCreate(CCreateContext* pContext);
    // The default makes one view with the first-pane id from the context.
    virtual bool OnCreateClient(CCreateContext* pContext);
    // WM_CLOSE. As the main window: the active document's save prompt, then
    // the other modified documents', then all documents are closed; false
    // (a cancelled prompt) keeps the frame open.
    virtual bool OnClose();

    void closeEvent(QCloseEvent* event) override;

    QString m_strTitle;

private:
    UINT m_nIDResource = 0;
    QWidget* m_clientArea; // owned by the frame (central widget)
    QPointer<CView> m_pViewActive;
};
