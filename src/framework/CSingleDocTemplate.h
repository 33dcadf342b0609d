#pragma once

#include <memory>

#include "framework/CDocTemplate.h"
#include "framework/CDocument.h"
#include "framework/CFrameWnd.h"

// A template with at most one document, reused by every New and Open.
class CSingleDocTemplate : public CDocTemplate
{
public:
    using CDocTemplate::CDocTemplate;
    ~CSingleDocTemplate() override;

    // The platform's single-document sequence: the save prompt on the
    // existing document (Cancel or a failed save stops), then New
    // (OnNewDocument with the default title) or Open (OnOpenDocument; on
    // success the path and title and the recent-file list; on failure a
    // document that was left modified is reset as new), then
    // InitialUpdateFrame on the frame (the main window, or a frame made for
    // a first document).
    CDocument* OpenDocumentFile(const QString& path, bool bMakeVisible = true) override;
    CDocument* OpenDocumentFile(const QString& path, bool bAddToMRU, bool bMakeVisible) override;

    std::vector<CDocument*> GetDocuments() const override;
    void AddDocument(std::unique_ptr<CDocument> pDoc) override;
    std::unique_ptr<CDocument> RemoveDocument(CDocument* pDoc) override;

    // A frame this template made itself for its first document (when there
    // was no main window); the template keeps it.
    CFrameWnd* GetCreatedFrame() const { return m_createdFrame.get(); }

private:
    std::unique_ptr<CDocument> m_pOnlyDoc;
    std::unique_ptr<CFrameWnd> m_createdFrame;
};
