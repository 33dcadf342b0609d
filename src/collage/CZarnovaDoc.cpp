#include "collage/CZarnovaDoc.h"

#include <algorithm>

#include <QtEndian>

#include "collage/CollageHint.h"
#include "framework/CArchive.h"
#include "framework/CArchiveException.h"
#include "framework/PixelMemory.h"

CZarnovaDoc::CZarnovaDoc() : m_items(this) {}

void CZarnovaDoc::Serialize(CArchive& ar)
{
    if (ar.IsStoring()) {
        ar << qint32(m_nWidth) << qint32(m_nHeight);
        ar.WriteString(m_strBackground);
        m_items.Store(ar);
        return;
    }

    // Width and height are one block: a file shorter than 8 bytes sets neither.
    uchar size[8];
    ar.Read(size, sizeof size);
    const qint32 width = qFromLittleEndian<qint32>(size);
    const qint32 height = qFromLittleEndian<qint32>(size + 4);
    // Everything downstream divides by the canvas size.
    if (width < 1 || height < 1)
        throw CArchiveException(CArchiveException::genericException);
    // Larger than the layout dialog allows is bounded to its largest size.
    m_nWidth = std::min<qint32>(width, kMaxCanvasSide);
    m_nHeight = std::min<qint32>(height, kMaxCanvasSide);
    UpdateAllViews(nullptr, COLLAGE_HINT_CANVAS_RESIZED);

    m_strBackground = ar.ReadString();

    m_items.RemoveAll();
    UpdateAllViews(nullptr, COLLAGE_HINT_ITEMS_CLEARED);
    m_items.Load(ar);
}

bool CZarnovaDoc::OnNewDocument()
{
    if (!CDocument::OnNewDocument())
        return false;
    m_items.RemoveAll();
    UpdateAllViews(nullptr, COLLAGE_HINT_ITEMS_CLEARED);
    // Size and background stay for the new collage; emptying it is no edit.
    SetModifiedFlag(false);
    return true;
}

bool CZarnovaDoc::OnOpenDocument(const QString& path)
{
    m_items.RemoveAll();
    UpdateAllViews(nullptr, COLLAGE_HINT_ITEMS_CLEARED);
    const bool opened = CDocument::OnOpenDocument(path);
    // The old collage's pictures and the decodes' spare copies are freed;
    // given back off this thread.
    PixelMemory::ReturnFreedMemory();
    if (!opened) {
        // The photos are gone already: left modified, the template starts the
        // collage again as new, so that no later Save writes this empty
        // collage over the file that failed.
        SetModifiedFlag(true);
        return false;
    }
    return true;
}
