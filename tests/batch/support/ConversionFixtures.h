#pragma once

#include <memory>

class ConversionJob;

namespace conversionfixtures {

// A job with the document's default settings (filters and overlays off).
std::unique_ptr<ConversionJob> DefaultJob();

} // namespace conversionfixtures
