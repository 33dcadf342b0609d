/*
 * Builds a ConversionJob from a new document right after OnNewDocument, so it carries the
 * document's default settings.
 */
#include "batch/support/ConversionFixtures.h"

#include <QString>

#include "batch/CTolvaneDoc.h"
#include "batch/ConversionJob.h"

namespace conversionfixtures {

std::unique_ptr<ConversionJob> DefaultJob()
{
    CTolvaneDoc doc;
    doc.OnNewDocument();
    return ConversionJob::Take(doc, QString(), false);
}

} // namespace conversionfixtures
