/*
 * Holds the batch settings: a filter chain created in a fixed order and nine overlays. The first
 * kPhotoObjects overlays are photo objects and the rest are text objects. ApplyFilters runs the
 * enabled filters in chain order, and OnNewDocument resets filters and overlays. Serialize writes
 * the apply switch, then each filter's enabled byte and data, then each overlay. The stream holds
 * no counts or tags, so a file is read back only through the same sequence of filters and objects.
 * After a successful load or reset, all views get the loaded hint and then the refresh hint.
 */
#include "batch/CTolvaneDoc.h"

#include <QtGlobal>

#include <Magick++.h>

#include "batch/BatchHint.h"
#include "batch/filters/MarginFilter.h"
#include "batch/filters/ScaleFilter.h"
#include "batch/overlays/PhotoObject.h"
#include "batch/overlays/TextObject.h"
#include "framework/CArchive.h"

CTolvaneDoc* g_pBatchDoc = nullptr;

namespace {

// The chain order: resizing first, then the tone filters, the frame around
// the result and the margin outermost.
const char* const kFilterNames[] = {"Scale",   "Grayscale",  "Sepia", "AutoContrast",
                                    "Sharpen", "Brightness", "Frame", "Margin"};

const CRect kDefaultObjectRect(10, 10, 100, 100);

} // namespace

CTolvaneDoc::CTolvaneDoc()
{
    g_pBatchDoc = this;
    for (const char* name : kFilterNames) {
        // A name that CreateFilter returns null for is left out, which shortens the chain and
        // therefore the stored layout.
        if (std::unique_ptr<Filter> filter = CreateFilter(name))
            m_filters.push_back(std::move(filter));
    }
    for (int i = 0; i < kObjectCount; ++i) {
        if (i < kPhotoObjects)
            m_objects[i] = std::make_unique<PhotoObject>();
        else
            m_objects[i] = std::make_unique<TextObject>();
    }
}

CTolvaneDoc::~CTolvaneDoc() = default;

Filter* CTolvaneDoc::FindFilter(const std::string& name) const
{
    for (const auto& filter : m_filters) {
        // Names are compared exactly and case matters; the first match in chain order wins.
        if (filter->m_strName == name)
            return filter.get();
    }
    return nullptr;
}

void CTolvaneDoc::ApplyFilters(Magick::Image& image) const
{
    // With the switch off, no filter runs, even the enabled ones.
    if (!m_bApplyFilters)
        return;
    for (const auto& filter : m_filters) {
        if (filter->m_bEnabled)
            filter->Apply(image);
    }
}

bool CTolvaneDoc::OnNewDocument()
{
    if (!CDocument::OnNewDocument())
        return false;
    for (const auto& filter : m_filters) {
        filter->m_bEnabled = false;
        filter->Reset();
    }
    for (const auto& object : m_objects) {
        object->m_bEnabled = false;
        // The anchor returns to 0,0; the view places each rectangle at the picture's origin plus
        // its anchor.
        object->m_rect = kDefaultObjectRect;
        object->m_ptAnchor = CPoint(0, 0);
        object->Reset();
    }
    m_bApplyFilters = true;
    // Views first take the reset settings, then rebuild the preview from them.
    UpdateAllViews(nullptr, BATCH_HINT_DOCUMENT_LOADED);
    UpdateAllViews(nullptr, BATCH_HINT_REFRESH_PREVIEW);
    return true;
}

void CTolvaneDoc::Serialize(CArchive& ar)
{
    if (ar.IsStoring()) {
        ar << quint8(m_bApplyFilters ? 1 : 0);
        for (const auto& filter : m_filters) {
            ar << quint8(filter->m_bEnabled ? 1 : 0);
            filter->Store(ar);
        }
        for (const auto& object : m_objects) {
            const CRect& r = object->m_rect;
            // Each overlay gets 25 bytes before its own data: one enabled byte and six 32-bit
            // values.
            ar << quint8(object->m_bEnabled ? 1 : 0) << qint32(r.left) << qint32(r.top) << qint32(r.right)
               << qint32(r.bottom) << qint32(object->m_ptAnchor.x) << qint32(object->m_ptAnchor.y);
            object->Store(ar);
        }
        // Storing returns here and sends no hints, because nothing in the document changed.
        return;
    }

    try {
        quint8 apply = 0;
        ar >> apply;
        m_bApplyFilters = apply != 0;
        for (const auto& filter : m_filters) {
            quint8 enabled = 0;
            ar >> enabled;
            filter->m_bEnabled = enabled != 0;
            filter->Load(ar);
        }
        for (const auto& object : m_objects)
            object->LoadState(ar);
    } catch (...) {
        // The new document that follows a failed load resets everything but
        // these two, which only a fresh filter has at their defaults: without
        // this a later Save would write them from the damaged file.
        if (auto* scale = dynamic_cast<ScaleFilter*>(FindFilter("Scale"))) {
            // A filter built with the same name supplies the defaults to copy back.
            const ScaleFilter fresh(scale->m_strName);
            scale->m_nWidth = fresh.m_nWidth;
            scale->m_nHeight = fresh.m_nHeight;
        }
        if (auto* margin = dynamic_cast<MarginFilter*>(FindFilter("Margin")))
            margin->m_nRadius = MarginFilter(margin->m_strName).m_nRadius;
        // The failure is rethrown to the caller, so the hints below are skipped after a failed
        // load.
        throw;
    }
    UpdateAllViews(nullptr, BATCH_HINT_DOCUMENT_LOADED);
    UpdateAllViews(nullptr, BATCH_HINT_REFRESH_PREVIEW);
}
