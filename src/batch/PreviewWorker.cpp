#include "batch/PreviewWorker.h"

#include <sys/resource.h>
#include <unistd.h>

#include <QBuffer>
#include <QFileInfo>

#include "batch/CTolvaneDoc.h"
#include "common/ImageHelpers.h"
#include "framework/CArchive.h"
#include "framework/CArchiveException.h"
#include "framework/ImageLibraryLimits.h"
#include "framework/ImageLibraryStop.h"

using Magick::Quantum;

const QEvent::Type PreviewWorker::kReadyEvent = static_cast<QEvent::Type>(QEvent::registerEventType());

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

QString ErrorText(const std::exception& e)
{
    return QString::fromLocal8Bit(e.what());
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
    path.clear();
    size = -1;
    modified = QDateTime();
    lastSignatures.clear();
    hasCheckpoint = false;
    checkpointSignatures.clear();
    checkpoint = Magick::Image();
}

PreviewWorker::PreviewWorker(ResultHandler onResult, QObject* parent)
    : QObject(parent), m_onResult(std::move(onResult)), m_queue(this, kReadyEvent)
{
    m_queue.Start([this] { Run(); });
}

PreviewWorker::~PreviewWorker()
{
    {
        const std::lock_guard<std::mutex> lock(m_mutex);
        m_quit = true;
        m_pending.reset();
    }
    m_wake.notify_all();
    m_queue.Stop();
}

void PreviewWorker::Request(std::unique_ptr<PreviewRequest> request)
{
    bool replaced = false;
    {
        const std::lock_guard<std::mutex> lock(m_mutex);
        replaced = m_pending != nullptr;
        m_pending = std::move(request);
    }
    if (!replaced)
        ++m_outstanding;
    m_wake.notify_one();
}

void PreviewWorker::CancelPending()
{
    bool dropped = false;
    {
        const std::lock_guard<std::mutex> lock(m_mutex);
        dropped = m_pending != nullptr;
        m_pending.reset();
    }
    if (dropped)
        --m_outstanding;
}

void PreviewWorker::Run()
{
    // One core stays with the user-interface thread, which also goes first
    // when the machine is busy: the builds (and the library's threads they
    // start, which inherit it) run at a lower priority.
    ImageLibraryLimits::SetThreadLimit(std::max(1, ImageLibraryLimits::HardwareThreads() - 1));
    setpriority(PRIO_PROCESS, static_cast<id_t>(gettid()), 5);
    // The view's destruction (Exit) must not wait for a whole build of a
    // large photo: a stop ends it in the library, and its result is dropped.
    const ImageLibraryStop::Scope scope(m_queue.StopFlag());
    for (;;) {
        std::unique_ptr<PreviewRequest> request;
        {
            std::unique_lock<std::mutex> lock(m_mutex);
            m_wake.wait(lock, [this] { return m_quit || m_pending != nullptr; });
            if (m_quit)
                return;
            request = std::move(m_pending);
        }
        std::unique_ptr<PreviewResult> result = Build(*request, m_cache);
        if (m_queue.StopRequested())
            return;
        m_queue.Push(std::move(result));
    }
}

void PreviewWorker::customEvent(QEvent* event)
{
    if (event->type() != kReadyEvent) {
        QObject::customEvent(event);
        return;
    }
    for (auto& result : m_queue.TakeAll()) {
        --m_outstanding;
        if (m_onResult)
            m_onResult(std::move(result));
    }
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

std::unique_ptr<PreviewResult> PreviewWorker::Build(PreviewRequest& request, PreviewCache& cache)
{
    auto result = std::make_unique<PreviewResult>();
    result->generation = request.generation;
    const QString cannotRead = QStringLiteral("Cannot read %1.").arg(request.path);

    // The decoded photo, read again only when the file changed.
    const QFileInfo info(request.path);
    const qint64 size = info.exists() ? info.size() : -1;
    const QDateTime modified = info.lastModified();
    if (!cache.photo || cache.path != request.path || cache.size != size || cache.modified != modified) {
        cache.Clear();
        try {
            Magick::Image photo;
            if (!LoadImageFile(photo, request.path)) {
                result->message = cannotRead;
                return result;
            }
            cache.photo = photo;
            cache.path = request.path;
            cache.size = size;
            cache.modified = modified;
        } catch (const std::exception&) {
            result->message = cannotRead;
            return result;
        }
    }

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
            // step of the same control starts there.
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
                result->status = PreviewResult::FilterFailed;
                result->message = QStringLiteral("Filter %1 failed: %2")
                                      .arg(QString::fromStdString(filter.m_strName), ErrorText(e));
                picture = *cache.photo;
                break;
            }
        }
        if (result->status == PreviewResult::FilterFailed) {
            cache.hasCheckpoint = false;
            cache.lastSignatures.clear();
        } else {
            cache.lastSignatures = signatures;
            cache.lastApply = request.applyFilters;
        }
        result->image = ToPreviewImage(picture);
    } catch (const std::exception& e) {
        cache.hasCheckpoint = false;
        cache.lastSignatures.clear();
        result->status = PreviewResult::Unreadable;
        result->message = QStringLiteral("Cannot show %1: %2").arg(request.path, ErrorText(e));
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
