#pragma once

#include <functional>
#include <memory>
#include <vector>

#include <QString>
#include <QStringList>

#include "framework/CCmdTarget.h"
#include "framework/WinTypes.h"

class CDocument;
class CFrameWnd;
class CView;
class QWidget;

// What a frame needs to create its views: the view maker of the template, the
// document the views show and the template itself.
struct CCreateContext
{
    // Makes a view as a child of `parent` (which owns it).
    std::function<CView*(QWidget* parent)> m_pNewViewClass;
    CDocument* m_pCurrentDoc = nullptr;
    class CDocTemplate* m_pNewDocTemplate = nullptr;
    CView* m_pLastView = nullptr;
    CFrameWnd* m_pCurrentFrame = nullptr;
};

// A document type: its document strings (seven fields separated by '\n'),
// how to make its document, frame and view, and the documents it owns.
class CDocTemplate : public CCmdTarget
{
public:
    enum DocStringIndex
    {
        windowTitle,     // the frame's title
        docName,         // the default document name (empty: "Untitled")
        fileNewName,     // the name in the File New type list
        filterName,      // the file dialog's filter, e.g. "PIC (*.pic)"
        filterExt,       // the extension(s), e.g. ".pic" (several separated by ';')
        regFileTypeId,   // the registry file type id
        regFileTypeName, // the registry file type name
    };

    // How well a file name fits this template (the application picks the best).
    enum Confidence
    {
        noAttempt,
        maybeAttemptForeign,
        maybeAttemptNative,
        yesAttemptForeign,
        yesAttemptNative,
        yesAlreadyOpen
    };

    using DocFactory = std::function<std::unique_ptr<CDocument>()>;
    using FrameFactory = std::function<std::unique_ptr<CFrameWnd>()>;
    using ViewFactory = std::function<CView*(QWidget* parent)>;

    CDocTemplate(UINT nIDResource, const QString& docString, DocFactory docFactory,
                 FrameFactory frameFactory = {}, ViewFactory viewFactory = {});
    ~CDocTemplate() override;

    UINT GetResourceID() const { return m_nIDResource; }
    const QString& GetDocStrings() const { return m_strDocStrings; }
    // The field `index`; false (and an empty string) when the string has fewer fields.
    virtual bool GetDocString(QString& rString, DocStringIndex index) const;

    // The file dialog filter of this type: its name and "*.ext" patterns
    // (empty name when the template has no filter).
    QString GetFilterName() const;
    QStringList GetFilterPatterns() const;
    // The first filter extension with its dot (".pic"), or empty.
    QString GetDefaultExtension() const;

    // Makes a document of this type (owned by the template) and attaches it.
    virtual CDocument* CreateNewDocument();
    // Makes a frame of this type for pDoc, with its views (LoadFrame), or null.
    virtual std::unique_ptr<CFrameWnd> CreateNewFrame(CDocument* pDoc, CFrameWnd* pOther);
    // OnInitialUpdate to every view of the frame, then the frame's activation.
    virtual void InitialUpdateFrame(CFrameWnd* pFrame, CDocument* pDoc, bool bMakeVisible = true);

    // Empty path: File New on the document; else opens the file into it.
    // Returns the document, or null when the open failed or was cancelled.
    virtual CDocument* OpenDocumentFile(const QString& path, bool bMakeVisible = true) = 0;
    virtual CDocument* OpenDocumentFile(const QString& path, bool bAddToMRU, bool bMakeVisible) = 0;

    // Already open as one of ours, else our extension (case-insensitive), else foreign.
    virtual Confidence MatchDocType(const QString& path, CDocument*& rpDocMatch) const;
    // The document name field, or "Untitled".
    virtual void SetDefaultTitle(CDocument* pDoc);

    virtual std::vector<CDocument*> GetDocuments() const = 0;
    // The first document, or null.
    CDocument* GetDocument() const;

    // SaveModified of every document; false as soon as one cancels.
    virtual bool SaveAllModified();
    virtual void CloseAllDocuments(bool bEndSession);

    // Takes a document into the template (sets its template pointer).
    virtual void AddDocument(std::unique_ptr<CDocument> pDoc) = 0;
    // Releases a document from the template (the caller gets it).
    virtual std::unique_ptr<CDocument> RemoveDocument(CDocument* pDoc) = 0;

protected:
    void AttachDocument(CDocument* pDoc);
    void DetachDocument(CDocument* pDoc);

    UINT m_nIDResource;
    QString m_strDocStrings;
    DocFactory m_docFactory;
    FrameFactory m_frameFactory;
    ViewFactory m_viewFactory;
};
