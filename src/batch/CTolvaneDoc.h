#pragma once

#include <array>
#include <memory>
#include <string>
#include <vector>

#include <QString>
#include <QStringList>

#include "batch/filters/Filter.h"
#include "batch/overlays/IObject.h"
#include "framework/CDocument.h"

namespace Magick {
class Image;
}

// The batch document: current photo, batch list, the filter chain and the
// overlays, stored in the batch settings file (*.tqx). Created once and kept
// for the whole run; used on the user-interface thread only. A conversion
// works on a copy of these settings, never on the document itself.
class CTolvaneDoc : public CDocument
{
public:
    static constexpr int kObjectCount = 9;
    static constexpr int kPhotoObjects = 4; // 0..3 pictures, 4..8 texts

    CTolvaneDoc();
    ~CTolvaneDoc() override;

    // The first filter whose name equals `name` exactly; null when none does.
    Filter* FindFilter(const std::string& name) const;
    // The enabled filters in chain order, while the apply-filters switch is on.
    // Image-library failures reach the caller.
    void ApplyFilters(Magick::Image& image) const;

    // Filters and objects back to their defaults; the current photo, the
    // batch list, extension and quality stay.
    bool OnNewDocument() override;
    void Serialize(CArchive& ar) override;

    QString m_strCurrent;
    QStringList m_batchList;
    bool m_bApplyFilters = true;
    QString m_strExt; // with its dot; set by the conversion commands
    int m_nQuality = 0;
    std::vector<std::unique_ptr<Filter>> m_filters; // fixed chain order
    std::array<std::unique_ptr<IObject>, kObjectCount> m_objects;
};

// The one batch document, set by its constructor and never cleared.
extern CTolvaneDoc* g_pBatchDoc;
