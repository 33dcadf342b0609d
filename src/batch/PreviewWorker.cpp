#include "batch/PreviewWorker.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <set>
#include <string>

#include <QBuffer>
#include <QFileInfo>

#include "batch/CTolvaneDoc.h"
#include "common/ImageHelpers.h"
#include "framework/CArchive.h"
#include "framework/CArchiveException.h"
#include "framework/ImageLibraryLimits.h"
#include "framework/ImageLibraryStop.h"

using Magick::Quantum;

namespace {

// The preview's ground, also under transparent parts of the picture.
const Magick::Color kGround(ScaleCharToQuantum(190), ScaleCharToQuantum(190), ScaleCharToQuantum(190));

QImage ToPreviewImage(const Magick::Image& picture)
{
    Magick::Image shown = picture;
    if (picture.matte()) {
        Magick::Image ground(Magick::Geometry(picture.columns(), picture.rows()), kGround);
        ground.classType(Magick::DirectClass);
        ground.composite(picture, 0, 0, Magick::OverCompositeOp);
        shown = ground;
    }
    QImage image = ImageToHBitmap(shown, false);
    // Opaque throughout: the same bytes as an RGB32 picture, which paints
    // without a per-pixel blend.
    if (!image.isNull())
        image.reinterpretAsFormat(QImage::Format_RGB32);
    return image;
}

std::atomic<qint64> g_pixelBudget{PreviewWorker::kPixelBudget};

// Tone filters keep the picture's size; the others (and filters this file
// does not know) may not.
bool KeepsSize(const PreviewRequest& request)
{
    static const std::set<std::string> kTone = {"Grayscale", "Sepia", "AutoContrast", "Sharpen",
                                                "Brightness"};
    if (!request.applyFilters)
        return true;
    return std::all_of(request.filters.begin(), request.filters.end(), [](const auto& filter) {
        return !filter->m_bEnabled || kTone.count(filter->m_strName) > 0;
    });
}

// `picture` scaled to exactly `size`.
void ScaleTo(Magick::Image& picture, const QSize& size)
{
    if (int(picture.columns()) == size.width() && int(picture.rows()) == size.height())
        return;
    Magick::Geometry exact(unsigned(size.width()), unsigned(size.height()));
    exact.aspect(true);
    picture.scale(exact);
}

// The library's words go to the log; the user reads the program's.
void LogLibraryText(const QString& what, const std::exception& e)
{
    qWarning("%s: %s", qUtf8Printable(what), e.what());
}

} // namespace

std::unique_ptr<PreviewRequest> PreviewRequest::Take(const CTolvaneDoc& doc)
{
    auto request = std::make_unique<PreviewRequest>();
    request->path = doc.m_strCurrent;
    request->applyFilters = doc.m_bApplyFilters;
    for (const auto& filter : doc.m_filters)
        request->filters.push_back(filter->Clone());
    return request;
}

void PreviewCache::Clear()
{
    photo.reset();
    reduced = false;
    fullSize = QSize();
    path.clear();
    size = -1;
    modified = QDateTime();
    lastSignatures.clear();
    hasCheckpoint = false;
    checkpointSignatures.clear();
    checkpoint = Magick::Image();
}

qint64 PreviewWorker::PixelBudget()
{
    return g_pixelBudget.load();
}

qint64 PreviewWorker::SetPixelBudgetForTesting(qint64 pixels)
{
    return g_pixelBudget.exchange(pixels);
}

QSize PreviewWorker::ShownSize(const QSize& full)
{
    const qint64 pixels = qint64(full.width()) * full.height();
    if (full.isEmpty() || pixels <= PixelBudget())
        return full;
    const double scale = std::sqrt(double(PixelBudget() / 4) / double(pixels));
    return QSize(std::max(1, int(full.width() * scale)), std::max(1, int(full.height() * scale)));
}

PreviewWorker::PreviewWorker(ResultHandler onResult, QObject* parent)
    : QObject(parent), m_onResult(std::move(onResult)),
      // One core stays with the user-interface thread. The cache's pictures
      // are made and worked on by the builder's one thread alone, so its
      // lower library thread limit never meets them elsewhere.
      m_builder([this](std::unique_ptr<Built> built) { OnBuilt(std::move(built)); },
                Builder::Options{.threads = 1,
                                 .libraryThreads = std::max(1, ImageLibraryLimits::HardwareThreads() - 1)})
{
}

PreviewWorker::~PreviewWorker()
{
    m_builder.Stop();
}

void PreviewWorker::Dispose(QImage image)
{
    if (!image.isNull())
        m_builder.Dispose(std::move(image));
}

void PreviewWorker::KeepFallback(const QString& path, std::uint64_t generation)
{
    std::erase_if(m_fallbacks, [&](const Fallback& f) { return f.path == path && f.generation <= generation; });
    if (std::any_of(m_fallbacks.begin(), m_fallbacks.end(), [&](const Fallback& f) { return f.path == path; }))
        return; // a newer request for the same photo is kept already
    const auto at = std::upper_bound(m_fallbacks.begin(), m_fallbacks.end(), generation,
                                     [](std::uint64_t g, const Fallback& f) { return g < f.generation; });
    m_fallbacks.insert(at, Fallback{path, generation});
    if (m_fallbacks.size() > kMaxFallbacks)
        m_fallbacks.erase(m_fallbacks.begin());
}

void PreviewWorker::Request(std::unique_ptr<PreviewRequest> request)
{
    // The request replaced never shows its photo: it may still be the
    // newest readable one.
    if (m_builder.IsBusy() && m_awaitedPath != request->path)
        KeepFallback(m_awaitedPath, m_awaitedGeneration);
    m_awaitedPath = request->path;
    m_awaitedGeneration = request->generation;
    std::shared_ptr<PreviewRequest> shared(std::move(request));
    m_builder.Request(shared->path, [this, shared, fallbacks = m_fallbacks](const Builder::Stops& stops) {
        return BuildWithFallbacks(*shared, fallbacks, m_cache, stops);
    });
}

void PreviewWorker::CancelPending()
{
    m_builder.Cancel();
    m_fallbacks.clear();
}

std::unique_ptr<PreviewWorker::Built>
PreviewWorker::BuildWithFallbacks(PreviewRequest& request, const std::vector<Fallback>& fallbacks,
                                  PreviewCache& cache, const Builder::Stops& stops)
{
    // The photo's decode goes on for a newer request of the same photo; the
    // rest of the build does not.
    const PreviewStops buildStops{&stops.keyStop, &stops.stop};
    std::unique_ptr<PreviewResult> result = Build(request, cache, buildStops);
    if (result->status == PreviewResult::Abandoned)
        return nullptr;
    auto built = std::make_unique<Built>();
    // The newest photo cannot be read: the newest one asked for before it
    // and never shown comes instead, with the same settings.
    if (result->status == PreviewResult::Unreadable) {
        for (auto it = fallbacks.rbegin(); it != fallbacks.rend(); ++it) {
            PreviewRequest fallback;
            fallback.path = it->path;
            fallback.generation = it->generation;
            fallback.applyFilters = request.applyFilters;
            for (const auto& filter : request.filters)
                fallback.filters.push_back(filter->Clone());
            std::unique_ptr<PreviewResult> shown = Build(fallback, cache, {&stops.stop, &stops.stop});
            if (shown->status == PreviewResult::Abandoned)
                return nullptr;
            shown->fallback = true;
            const bool readable = shown->status != PreviewResult::Unreadable;
            built->results.push_back(std::move(shown));
            if (readable)
                break;
        }
    }
    built->results.push_back(std::move(result));
    return built;
}

void PreviewWorker::OnBuilt(std::unique_ptr<Built> built)
{
    // What was tried is no fallback any more, nor is anything older than a
    // readable photo.
    for (const auto& result : built->results) {
        if (result->fallback)
            std::erase_if(m_fallbacks, [&](const Fallback& f) { return f.generation == result->generation; });
        if (result->status != PreviewResult::Unreadable)
            std::erase_if(m_fallbacks, [&](const Fallback& f) { return f.generation < result->generation; });
    }
    // The busy state ends with the request's own result, handed over last.
    m_handing = true;
    for (std::size_t i = 0; i < built->results.size(); ++i) {
        m_handing = i + 1 < built->results.size();
        if (m_onResult)
            m_onResult(std::move(built->results[i]));
    }
    m_handing = false;
}

QByteArray PreviewWorker::Signature(Filter& filter)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    bytes.append(filter.m_bEnabled ? '\1' : '\0');
    buffer.seek(1);
    try {
        CArchive ar(&buffer, CArchive::store);
        filter.Store(ar);
    } catch (const CArchiveException&) {
        // Unknown fields: never equal to another build's, so never reused.
        bytes.append(QByteArray::number(reinterpret_cast<quintptr>(&filter)));
    }
    return bytes;
}

std::unique_ptr<PreviewResult> PreviewWorker::Build(PreviewRequest& request, PreviewCache& cache,
                                                   const PreviewStops& stops)
{
    auto result = std::make_unique<PreviewResult>();
    result->generation = request.generation;
    const QString cannotRead = QStringLiteral("Cannot read %1.").arg(request.path);
    static const std::atomic<bool> kNeverStop{false};
    auto abandoned = [&result] {
        result->status = PreviewResult::Abandoned;
        result->message.clear();
        result->image = QImage();
        return std::move(result);
    };

    // A photo over the pixel budget is never held whole when its filters
    // keep its size: it is read reduced to the size it is shown at. Read
    // whole for other filters, nothing of it stays in the cache.
    const QSize upright = PictureUprightSize(request.path);
    const bool overBudget = qint64(upright.width()) * upright.height() > PixelBudget();
    const bool reduce = overBudget && KeepsSize(request);
    struct DropWhole
    {
        PreviewCache& cache;
        bool on = false;
        ~DropWhole()
        {
            if (on)
                cache.Clear();
        }
    } dropWhole{cache, overBudget && !reduce};

    // The decoded photo, read again only when the file changed.
    const QFileInfo info(request.path);
    const qint64 size = info.exists() ? info.size() : -1;
    const QDateTime modified = info.lastModified();
    if (!cache.photo || cache.path != request.path || cache.size != size || cache.modified != modified ||
        cache.reduced != reduce) {
        cache.Clear();
        // A stopped read may give a partial picture and no error: the flag,
        // not the result, tells.
        const ImageLibraryStop::Scope scope(stops.decode ? *stops.decode : kNeverStop);
        try {
            Magick::Image photo;
            QSize full;
            const bool read = reduce ? LoadImageReduced(photo, request.path, 0, ShownSize(upright), &full)
                                     : LoadImageFile(photo, request.path);
            if (ImageLibraryStop::Requested())
                return abandoned();
            if (!read) {
                result->message = cannotRead;
                return result;
            }
            if (reduce) {
                ScaleTo(photo, ShownSize(full));
                if (ImageLibraryStop::Requested())
                    return abandoned();
            }
            cache.reduced = reduce;
            cache.fullSize = reduce ? full : QSize(int(photo.columns()), int(photo.rows()));
            cache.photo = photo;
            cache.path = request.path;
            cache.size = size;
            cache.modified = modified;
        } catch (const std::exception&) {
            if (ImageLibraryStop::Requested())
                return abandoned();
            result->message = cannotRead;
            return result;
        }
    }

    const ImageLibraryStop::Scope scope(stops.build ? *stops.build : kNeverStop);
    if (ImageLibraryStop::Requested())
        return abandoned();

    std::vector<QByteArray> signatures;
    for (const auto& filter : request.filters)
        signatures.push_back(Signature(*filter));
    const std::size_t count = signatures.size();

    // The first filter whose settings differ from the last build's.
    std::size_t changed = 0;
    if (cache.lastApply == request.applyFilters && cache.lastSignatures.size() == count) {
        while (changed < count && cache.lastSignatures[changed] == signatures[changed])
            ++changed;
    } else if (request.applyFilters) {
        // Nothing to compare with yet: keep the picture in front of the last
        // enabled tone filter, the one the user most likely steps next
        // (frame and margin come after every tone filter).
        for (std::size_t i = 0; i < count; ++i) {
            const Filter& filter = *request.filters[i];
            if (filter.m_bEnabled && filter.m_strName != "Frame" && filter.m_strName != "Margin")
                changed = i;
        }
    }

    Magick::Image picture = *cache.photo;
    std::size_t start = 0;
    if (cache.hasCheckpoint && cache.checkpointApply == request.applyFilters &&
        cache.checkpointIndex <= changed && cache.checkpointIndex <= count &&
        std::equal(cache.checkpointSignatures.begin(), cache.checkpointSignatures.end(),
                   signatures.begin())) {
        picture = cache.checkpoint;
        start = cache.checkpointIndex;
    }

    try {
        for (std::size_t i = start; i <= count; ++i) {
            // The picture in front of the changed filter is kept: the next
            // step of the same control starts there. Every step before it
            // ran to its end (a stopped one returns below).
            if (i == changed) {
                cache.hasCheckpoint = true;
                cache.checkpointApply = request.applyFilters;
                cache.checkpointIndex = i;
                cache.checkpointSignatures.assign(signatures.begin(),
                                                  signatures.begin() + static_cast<std::ptrdiff_t>(i));
                cache.checkpoint = picture;
            }
            if (i == count)
                break;
            Filter& filter = *request.filters[i];
            if (!request.applyFilters || !filter.m_bEnabled)
                continue;
            try {
                filter.Apply(picture);
            } catch (const std::exception& e) {
                if (ImageLibraryStop::Requested())
                    return abandoned();
                result->status = PreviewResult::FilterFailed;
                result->message = FilterFailureMessage(filter, e);
                picture = *cache.photo;
                break;
            }
            // A stopped filter may return its picture half done.
            if (ImageLibraryStop::Requested())
                return abandoned();
        }
        if (result->status == PreviewResult::FilterFailed) {
            cache.hasCheckpoint = false;
            cache.lastSignatures.clear();
        }
        // The view lays the picture out at its own size; a picture over the
        // budget is shown from a copy of the size it is shown at.
        result->fullSize = reduce ? cache.fullSize : QSize(int(picture.columns()), int(picture.rows()));
        if (!reduce) {
            const QSize shown = ShownSize(result->fullSize);
            if (shown != result->fullSize) {
                dropWhole.on = true;
                Magick::Image copy = picture;
                ScaleTo(copy, shown);
                picture = copy;
            }
        }
        result->image = ToPreviewImage(picture);
        if (ImageLibraryStop::Requested())
            return abandoned();
        if (result->status != PreviewResult::FilterFailed) {
            cache.lastSignatures = signatures;
            cache.lastApply = request.applyFilters;
        }
    } catch (const std::exception& e) {
        if (ImageLibraryStop::Requested())
            return abandoned();
        cache.hasCheckpoint = false;
        cache.lastSignatures.clear();
        result->status = PreviewResult::Unreadable;
        result->message = QStringLiteral("Cannot show %1.").arg(request.path);
        LogLibraryText(result->message, e);
        result->image = QImage();
        return result;
    }
    if (result->image.isNull()) {
        result->status = PreviewResult::Unreadable;
        if (result->message.isEmpty())
            result->message = cannotRead;
        return result;
    }
    if (result->status != PreviewResult::FilterFailed)
        result->status = PreviewResult::Ok;
    return result;
}
