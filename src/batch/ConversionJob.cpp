/*
 * Copies a conversion's settings so that a run never touches the document's own objects. Take
 * builds a job from the batch document plus the form's folder and choice, and Clone duplicates a
 * job for another worker thread. Each filter and each present overlay is cloned, not shared.
 */
#include "batch/ConversionJob.h"

#include "batch/CTolvaneDoc.h"

std::unique_ptr<ConversionJob> ConversionJob::Take(const CTolvaneDoc& doc, const QString& outputFolder,
                                                   bool currentOnly)
{
    auto job = std::make_unique<ConversionJob>();
    job->m_bCurrentOnly = currentOnly;
    job->m_strCurrent = doc.m_strCurrent;
    job->m_paths = doc.m_batchList;
    job->m_bApplyFilters = doc.m_bApplyFilters;
    for (const auto& filter : doc.m_filters)
        job->m_filters.push_back(filter->Clone());
    // Stops at the smaller of the two slot counts, and empty slots stay null.
    for (int i = 0; i < kObjectCount && i < CTolvaneDoc::kObjectCount; ++i) {
        if (doc.m_objects[i])
            job->m_objects[i] = doc.m_objects[i]->Clone();
    }
    job->m_strExt = doc.m_strExt;
    job->m_nQuality = doc.m_nQuality;
    // The folder comes from the form, not the document.
    job->m_strOutputFolder = outputFolder;
    return job;
}

std::unique_ptr<ConversionJob> ConversionJob::Clone() const
{
    auto job = std::make_unique<ConversionJob>();
    job->m_bCurrentOnly = m_bCurrentOnly;
    job->m_strCurrent = m_strCurrent;
    job->m_paths = m_paths;
    job->m_bApplyFilters = m_bApplyFilters;
    for (const auto& filter : m_filters)
        job->m_filters.push_back(filter->Clone());
    for (int i = 0; i < kObjectCount; ++i) {
        if (m_objects[i])
            job->m_objects[i] = m_objects[i]->Clone();
    }
    job->m_strExt = m_strExt;
    job->m_nQuality = m_nQuality;
    job->m_strOutputFolder = m_strOutputFolder;
    return job;
}
