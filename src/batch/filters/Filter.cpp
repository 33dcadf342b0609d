/*
 * Supplies the filter base's default do-nothing settings hooks, the one-number record helpers, a
 * factory from name to kind, and the message shown when a filter throws. Subclasses with a single
 * level call LoadLevel and StoreLevel, which read and write it as a 32-bit integer. CreateFilter's
 * table is the one place a new kind must be listed.
 */
#include "batch/filters/Filter.h"

#include <algorithm>
#include <utility>

#include <QtGlobal>

#include "batch/filters/AutoContrastFilter.h"
#include "batch/filters/BrightnessFilter.h"
#include "batch/filters/FrameFilter.h"
#include "batch/filters/GrayscaleFilter.h"
#include "batch/filters/MarginFilter.h"
#include "batch/filters/ScaleFilter.h"
#include "batch/filters/SepiaFilter.h"
#include "batch/filters/SharpenFilter.h"
#include "framework/CArchive.h"

Filter::Filter(std::string name) : m_strName(std::move(name)) {}

Filter::~Filter() = default;

void Filter::Load(CArchive&) {}

void Filter::Store(CArchive&) {}

void Filter::Reset() {}

void Filter::LoadLevel(CArchive& ar, int& value)
{
    qint32 v = 0;
    ar >> v;
    // No bounds here: any 32-bit value in the stream is kept.
    value = v;
}

void Filter::LoadLevel(CArchive& ar, int& value, int lo, int hi)
{
    qint32 v = 0;
    ar >> v;
    // Example: a stored 500 read with bounds 1..13 becomes 13.
    value = std::clamp<int>(v, lo, hi);
}

void Filter::StoreLevel(CArchive& ar, int value)
{
    ar << static_cast<qint32>(value);
}

namespace {
template <typename T> std::unique_ptr<Filter> Make(const std::string& name)
{
    return std::make_unique<T>(name);
}
} // namespace

std::unique_ptr<Filter> CreateFilter(const std::string& name)
{
    // One template instance per kind lets the table be static and built once. Names compare
    // case-sensitively, so "scale" gives null.
    static const std::pair<const char*, std::unique_ptr<Filter> (*)(const std::string&)> kinds[] = {
        {"Scale", &Make<ScaleFilter>},     {"Grayscale", &Make<GrayscaleFilter>},
        {"Sepia", &Make<SepiaFilter>},     {"AutoContrast", &Make<AutoContrastFilter>},
        {"Sharpen", &Make<SharpenFilter>}, {"Brightness", &Make<BrightnessFilter>},
        {"Frame", &Make<FrameFilter>},     {"Margin", &Make<MarginFilter>},
    };
    for (const auto& [kindName, make] : kinds) {
        if (name == kindName)
            return make(name);
    }
    return nullptr;
}

QString FilterFailureMessage(const Filter& filter, const std::exception& e)
{
    // A Failure already holds text for the user, while any other exception gets a generic message
    // naming the filter.
    if (dynamic_cast<const Filter::Failure*>(&e))
        return QString::fromStdString(e.what());
    const QString name = QString::fromStdString(filter.m_strName);
    qWarning("Filter %s failed: %s", qUtf8Printable(name), e.what());
    return QStringLiteral("Filter %1 failed.").arg(name);
}
