/*
 * Keeps a template that holds at most one document plus the frame it created. Opening with a
 * document already held first asks it to save, then reuses it along with the main window's frame
 * or a view's frame. Otherwise a document and, when a frame factory is set, a frame are created.
 * An empty path starts a new document, and any other path is read. On failure, what this call
 * created is dropped, while a reused document is given back its flag or restarted. AddDocument and
 * RemoveDocument move ownership of the single document in and out.
 */
#include "framework/CSingleDocTemplate.h"

#include "framework/AfxMessageBox.h"
#include "framework/AfxStrings.h"
#include "framework/CDocument.h"
#include "framework/CFrameWnd.h"
#include "framework/CView.h"
#include "framework/CWinAppEx.h"

CSingleDocTemplate::~CSingleDocTemplate()
{
    // The frame's views go before the document they show.
    m_createdFrame.reset();
    m_pOnlyDoc.reset();
}

CDocument* CSingleDocTemplate::OpenDocumentFile(const QString& path, bool bMakeVisible)
{
    // This form passes true for bAddToMRU.
    return OpenDocumentFile(path, true, bMakeVisible);
}

CDocument* CSingleDocTemplate::OpenDocumentFile(const QString& path, bool bAddToMRU, bool bMakeVisible)
{
    CDocument* pDocument = nullptr;
    CFrameWnd* pFrame = nullptr;
    bool bCreated = false;

    if (m_pOnlyDoc) {
        // Reuse the one document: ask first.
        pDocument = m_pOnlyDoc.get();
        if (!pDocument->SaveModified())
            return nullptr; // the original stays
        CWinAppEx* app = CWinAppEx::AfxGetApp();
        // The frame is the main window if it is a CFrameWnd, else the first view's frame found. It
        // may stay null.
        pFrame = app ? qobject_cast<CFrameWnd*>(app->m_pMainWnd) : nullptr;
        if (!pFrame) {
            for (CView* view : pDocument->GetViews()) {
                if ((pFrame = view->GetParentFrame()))
                    break;
            }
        }
    } else {
        pDocument = CreateNewDocument();
        bCreated = true;
        if (!pDocument) {
            AfxMessageBox(AfxStrings::kFailedToCreateDoc);
            return nullptr;
        }
        if (m_frameFactory) {
            std::unique_ptr<CFrameWnd> frame = CreateNewFrame(pDocument, nullptr);
            if (!frame) {
                AfxMessageBox(AfxStrings::kFailedToCreateDoc);
                // Resetting m_pOnlyDoc drops the held document along with the failed frame.
                m_pOnlyDoc.reset();
                return nullptr;
            }
            m_createdFrame = std::move(frame);
            pFrame = m_createdFrame.get();
        }
    }

    // An empty path means a new, untitled document.
    if (path.isEmpty()) {
        SetDefaultTitle(pDocument);
        if (!pDocument->OnNewDocument()) {
            // Only what this call created is torn down, frame first; a reused document stays as
            // OnNewDocument left it.
            if (bCreated) {
                m_createdFrame.reset();
                m_pOnlyDoc.reset();
            }
            return nullptr;
        }
    } else {
        // The earlier flag is kept so that a failed open which left the document untouched can
        // restore it.
        const bool bWasModified = pDocument->IsModified();
        pDocument->SetModifiedFlag(false); // not dirty for the open
        if (!pDocument->OnOpenDocument(path)) {
            // The user has been told what failed.
            if (bCreated) {
                m_createdFrame.reset();
                m_pOnlyDoc.reset();
            } else if (!pDocument->IsModified()) {
                pDocument->SetModifiedFlag(bWasModified); // untouched
            } else {
                // The failed read damaged the document: start it again as new.
                SetDefaultTitle(pDocument);
                pDocument->OnNewDocument();
            }
            return nullptr;
        }
        // The path is recorded only after a successful read.
        pDocument->SetPathName(path, bAddToMRU);
    }

    // A frame made here becomes the main window only if the application has none yet.
    if (bCreated && pFrame) {
        CWinAppEx* app = CWinAppEx::AfxGetApp();
        if (app && !app->m_pMainWnd)
            app->m_pMainWnd = pFrame;
    }
    // Runs for reused and new documents alike, with whatever frame was found or made.
    InitialUpdateFrame(pFrame, pDocument, bMakeVisible);
    return pDocument;
}

std::vector<CDocument*> CSingleDocTemplate::GetDocuments() const
{
    // A list of one document or none.
    if (m_pOnlyDoc)
        return {m_pOnlyDoc.get()};
    return {};
}

void CSingleDocTemplate::AddDocument(std::unique_ptr<CDocument> pDoc)
{
    if (!pDoc || m_pOnlyDoc)
        return; // one document only: a second one is dropped
    m_pOnlyDoc = std::move(pDoc);
    AttachDocument(m_pOnlyDoc.get());
}

std::unique_ptr<CDocument> CSingleDocTemplate::RemoveDocument(CDocument* pDoc)
{
    // Only the held document can be removed; any other pointer returns null and leaves the
    // template unchanged.
    if (!pDoc || pDoc != m_pOnlyDoc.get())
        return nullptr;
    DetachDocument(pDoc);
    // Ownership moves to the caller and m_pOnlyDoc is left empty, so a later open creates a new
    // document.
    return std::move(m_pOnlyDoc);
}
