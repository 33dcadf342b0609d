#pragma once

#include <array>
#include <memory>
#include <vector>

#include <QString>
#include <QStringList>

#include "batch/filters/Filter.h"
#include "batch/overlays/IObject.h"

class CTolvaneDoc;

// Everything a conversion reads, copied from the batch document and the
// control form when the conversion starts (filters and overlays cloned), so
// that later edits cannot reach a running conversion. Made on the
// user-interface thread, then owned and read by the conversion thread alone.
class ConversionJob
{
public:
    static constexpr int kObjectCount = 9;

    // A copy of the document's settings with the form's folder and choice.
    static std::unique_ptr<ConversionJob> Take(const CTolvaneDoc& doc, const QString& outputFolder,
                                               bool currentOnly);
    // Another copy (filters and overlays cloned, pictures detached), for one
    // more thread to work from.
    std::unique_ptr<ConversionJob> Clone() const;

    bool m_bCurrentOnly = false;
    QString m_strCurrent;
    QStringList m_paths;
    bool m_bApplyFilters = true;
    std::vector<std::unique_ptr<Filter>> m_filters; // chain order
    std::array<std::unique_ptr<IObject>, kObjectCount> m_objects;
    QString m_strExt; // with its dot
    int m_nQuality = 0;
    QString m_strOutputFolder;
};
