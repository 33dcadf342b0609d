/*
 * Implements the concrete part of a document type. It reads fields of the '\n'-separated document
 * string and derives the file-dialog filter and default extension from filterExt. It builds
 * documents and frames through the stored factories. Which documents a template holds is left to
 * subclasses through GetDocuments, AddDocument and RemoveDocument; the methods here only walk that
 * list. CreateNewFrame packs the view factory and document into a CCreateContext that LoadFrame
 * uses to make the views.
 */
#include "framework/CDocTemplate.h"

#include <algorithm>

#include <QDir>
#include <QFileInfo>

#include "framework/AfxStrings.h"
#include "framework/CDocument.h"
#include "framework/CFrameWnd.h"
#include "framework/CView.h"

CDocTemplate::CDocTemplate(UINT nIDResource, const QString& docString, DocFactory docFactory,
                           FrameFactory frameFactory, ViewFactory viewFactory)
    : m_nIDResource(nIDResource), m_strDocStrings(docString), m_docFactory(std::move(docFactory)),
      m_frameFactory(std::move(frameFactory)), m_viewFactory(std::move(viewFactory))
{
}

CDocTemplate::~CDocTemplate() = default;

bool CDocTemplate::GetDocString(QString& rString, DocStringIndex index) const
{
    // Empty fields are kept, so positions stay fixed: in "Pic\n\nPicture" docName is empty. A
    // string with only two fields answers false for filterExt.
    const QStringList fields = m_strDocStrings.split(QLatin1Char('\n'));
    const int i = static_cast<int>(index);
    if (i < 0 || i >= fields.size()) {
        rString.clear();
        return false;
    }
    rString = fields.at(i);
    return true;
}

QString CDocTemplate::GetFilterName() const
{
    QString name;
    GetDocString(name, filterName);
    return name;
}

QStringList CDocTemplate::GetFilterPatterns() const
{
    QString ext;
    QStringList patterns;
    if (!GetDocString(ext, filterExt))
        return patterns;
    // ".pic; .bmp" gives "*.pic" and "*.bmp". Gaps such as ";;" are dropped.
    for (const QString& e : ext.split(QLatin1Char(';'), Qt::SkipEmptyParts))
        patterns << QStringLiteral("*") + e.trimmed();
    return patterns;
}

QString CDocTemplate::GetDefaultExtension() const
{
    QString ext;
    if (!GetDocString(ext, filterExt))
        return QString();
    // ".pic;.bmp" gives ".pic"; a string with no ';' is returned whole, trimmed.
    return ext.section(QLatin1Char(';'), 0, 0).trimmed();
}

CDocument* CDocTemplate::CreateNewDocument()
{
    if (!m_docFactory)
        return nullptr;
    std::unique_ptr<CDocument> doc = m_docFactory();
    if (!doc)
        return nullptr;
    // The pointer is taken before ownership moves into AddDocument.
    CDocument* raw = doc.get();
    AddDocument(std::move(doc));
    // A template that cannot take another document has dropped it.
    const std::vector<CDocument*> docs = GetDocuments();
    // The document is returned only if the subclass actually kept it.
    return std::find(docs.begin(), docs.end(), raw) != docs.end() ? raw : nullptr;
}

std::unique_ptr<CFrameWnd> CDocTemplate::CreateNewFrame(CDocument* pDoc, CFrameWnd* pOther)
{
    if (!m_frameFactory)
        return nullptr;
    std::unique_ptr<CFrameWnd> frame = m_frameFactory();
    if (!frame)
        return nullptr;
    // m_pLastView stays null; the context lives only as long as this call.
    CCreateContext context;
    context.m_pNewViewClass = m_viewFactory;
    context.m_pCurrentDoc = pDoc;
    context.m_pNewDocTemplate = this;
    context.m_pCurrentFrame = pOther;
    QString title;
    // A title set by the frame itself is kept.
    if (GetDocString(title, windowTitle) && frame->GetTitle().isEmpty())
        frame->SetTitle(title);
    // On failure the unique_ptr destroys the half-made frame.
    if (!frame->LoadFrame(m_nIDResource, &context))
        return nullptr;
    return frame;
}

void CDocTemplate::InitialUpdateFrame(CFrameWnd* pFrame, CDocument* pDoc, bool bMakeVisible)
{
    if (pFrame)
        pFrame->InitialUpdateFrame(pDoc, bMakeVisible);
}

CDocTemplate::Confidence CDocTemplate::MatchDocType(const QString& path, CDocument*& rpDocMatch) const
{
    rpDocMatch = nullptr;
    // Normalised the same way as CDocument::SetPathName, so equal files compare equal as strings.
    const QString full = path.isEmpty() ? QString() : QDir::cleanPath(QFileInfo(path).absoluteFilePath());
    for (CDocument* doc : GetDocuments()) {
        if (!full.isEmpty() && doc->GetPathName() == full) {
            rpDocMatch = doc;
            return yesAlreadyOpen;
        }
    }
    QString exts;
    if (GetDocString(exts, filterExt) && !exts.isEmpty()) {
        const QString name = QFileInfo(path).fileName();
        // The suffix starts at the last dot: "a.tar.pic" gives ".pic". A name with no dot, or an
        // extension listed without its dot, never matches.
        const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
        if (dot >= 0) {
            const QString suffix = name.mid(dot);
            for (const QString& e : exts.split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
                if (suffix.compare(e.trimmed(), Qt::CaseInsensitive) == 0)
                    return yesAttemptNative;
            }
        }
    }
    // Only the three yes levels are ever returned here.
    return yesAttemptForeign;
}

void CDocTemplate::SetDefaultTitle(CDocument* pDoc)
{
    QString name;
    // An empty docName field also falls back to "Untitled".
    if (!GetDocString(name, docName) || name.isEmpty())
        name = AfxStrings::kUntitled;
    pDoc->SetTitle(name);
}

CDocument* CDocTemplate::GetDocument() const
{
    const std::vector<CDocument*> docs = GetDocuments();
    return docs.empty() ? nullptr : docs.front();
}

bool CDocTemplate::SaveAllModified()
{
    // Stops at the first cancel; documents before it may already have been saved.
    for (CDocument* doc : GetDocuments()) {
        if (!doc->SaveModified())
            return false;
    }
    return true;
}

// bEndSession is ignored. Each document is told to close, but none is removed from the template
// here.
void CDocTemplate::CloseAllDocuments(bool)
{
    for (CDocument* doc : GetDocuments())
        doc->OnCloseDocument();
}

void CDocTemplate::AttachDocument(CDocument* pDoc)
{
    // Only the back pointer is set; AddDocument in subclasses is where documents are kept.
    pDoc->m_pDocTemplate = this;
}

void CDocTemplate::DetachDocument(CDocument* pDoc)
{
    pDoc->m_pDocTemplate = nullptr;
}
