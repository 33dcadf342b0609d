#include "batch/overlays/PhotoObject.h"

#include <algorithm>
#include <mutex>

#include <QGuiApplication>
#include <QPainter>
#include <QScreen>
#include <QWidget>

#include "batch/BatchStatus.h"
#include "batch/overlays/CPhotoDlg.h"
#include "batch/overlays/PhotoCopyLoader.h"
#include "common/ImageHelpers.h"
#include "common/StringHelpers.h"
#include "framework/AfxMessageBox.h"
#include "framework/CArchive.h"
#include "framework/ImageLibraryStop.h"

struct PhotoObject::RenderSource
{
    std::mutex mutex;
    bool built = false;
    std::uint64_t build = 0; // counts the builds, for the copies' own views
    std::string path;
    QSize size;
    int opacity = -1;
    Magick::Image picture; // empty when the picture cannot be read
};

namespace {

// The picture stretched to `size` (its aspect not kept) and faded.
void StretchAndFade(Magick::Image& picture, const QSize& size, std::uint8_t opacity)
{
    picture.zoom(Magick::Geometry(FormatString("%dx%d!", size.width(), size.height())));
    ScaleImageOpacity(picture, opacity / 255.0);
}

} // namespace

PhotoObject::PhotoObject() = default;

PhotoObject::~PhotoObject() = default;

PhotoObject::PhotoObject(const PhotoObject& other)
    : IObject(other), m_strPath(other.m_strPath),
      // A copy renders from the file; only a picture given in memory goes along.
      m_image(other.m_strPath.empty() ? DetachedCopy(other.m_image) : Magick::Image()),
      m_nOpacity(other.m_nOpacity), m_fullSize(other.m_fullSize),
      // The copies of a copy (a run's threads) share what the first one reads.
      m_render(other.m_render ? other.m_render : std::make_shared<RenderSource>())
{
}

std::unique_ptr<IObject> PhotoObject::Clone() const
{
    return std::unique_ptr<IObject>(new PhotoObject(*this));
}

bool PhotoObject::LoadImage(const std::string& path, Refused onRefused)
{
    // The header alone, read through the file helper rather than by name, so
    // that the library never interprets a stored path as a format prefix or
    // a pipe.
    const QSize full = PictureUprightSize(AnsiToWide(path));
    if (full.isEmpty())
        return false;
    // A choice made while an earlier one waits for its data goes back, if
    // need be, to what the earlier one replaced.
    if (!m_previous)
        m_previous =
            Previous{m_strPath,     m_fullSize,          m_image, QSize(m_rect.Width(), m_rect.Height()),
                     m_bCopyFailed, std::move(onRefused)};
    TakePicture(path, full);
    // Only decoding the data tells whether the picture can be read: done now
    // rather than at the first paint, so that a choice is confirmed or taken
    // back whether the overlay is shown or not. Asked as the preview it was
    // last shown in will ask, so that its next paint is served by this copy;
    // never shown yet, about a screen's worth.
    QWidget* shownIn = m_repaint;
    const QScreen* screen = QGuiApplication::primaryScreen();
    const QSize bound = shownIn ? shownIn->size() : screen ? screen->size() : QSize(1920, 1080);
    RequestCopy(full, bound, shownIn);
    return true;
}

void PhotoObject::TakePicture(const std::string& path, const QSize& full)
{
    DropCopy();
    m_image = Magick::Image();
    ++m_nPictureGeneration;
    ++m_nPathGeneration;
    m_fullSize = full;
    m_rect.right = m_rect.left + full.width();
    m_rect.bottom = m_rect.top + full.height();
    m_strPath = path;
}

bool PhotoObject::TakeBackChoice()
{
    if (!m_previous)
        return false;
    Previous previous = std::move(*m_previous);
    m_previous.reset();
    CRect before;
    GetBounds(&before);
    m_strPath = std::move(previous.path);
    m_fullSize = previous.fullSize;
    m_image = previous.image;
    m_rect.right = m_rect.left + previous.rectSize.width();
    m_rect.bottom = m_rect.top + previous.rectSize.height();
    ++m_nPictureGeneration;
    ++m_nPathGeneration;
    // The copy held goes on showing; a paint asks for a fitting one again.
    m_copyAsk = QSize();
    m_bCopyFailed = previous.copyFailed;
    if (m_repaint) {
        CRect after;
        GetBounds(&after);
        m_repaint->update(before.toQRect().united(after.toQRect()));
    }
    if (previous.onRefused)
        previous.onRefused();
    return true;
}

bool PhotoObject::IsDecodingCopy() const
{
    return m_loader && m_loader->IsBusy();
}

bool PhotoObject::CopyDecodersIdle() const
{
    return !m_loader || m_loader->Idle();
}

void PhotoObject::DropCopy()
{
    if (m_loader)
        m_loader->Cancel();
    m_copyAsk = QSize();
    m_bCopyFailed = false;
}

void PhotoObject::RequestCopy(const QSize& target, const QSize& bound, QWidget* widget) const
{
    if (m_strPath.empty() || m_fullSize.isEmpty() || m_bCopyFailed)
        return;
    // Never more than the picture has, nor than the device can show of it.
    auto side = [](int want, int device, int full) { return std::max(1, std::min({want, device, full})); };
    const QSize wanted(side(target.width(), bound.width(), m_fullSize.width()),
                       side(target.height(), bound.height(), m_fullSize.height()));
    // The copy held or coming serves while it is at least as large and not
    // twice as large on both sides.
    const bool serves =
        !m_copyAsk.isEmpty() && m_copyAsk.width() >= wanted.width() &&
        m_copyAsk.height() >= wanted.height() &&
        !(m_copyAsk.width() >= 2 * wanted.width() && m_copyAsk.height() >= 2 * wanted.height());
    if (serves) {
        if (widget)
            m_repaint = widget;
        return;
    }
    // A little room, so that each step of a growing resize does not ask again.
    const QSize ask(side(wanted.width() * 5 / 4, bound.width(), m_fullSize.width()),
                    side(wanted.height() * 5 / 4, bound.height(), m_fullSize.height()));
    if (!m_loader) {
        auto* self = const_cast<PhotoObject*>(this);
        m_loader = std::make_unique<PhotoCopyLoader>(
            [self](PhotoCopyLoader::Copy& copy) { self->OnCopy(copy.ok, copy.image, copy.ticket); });
    }
    m_copyAsk = ask;
    m_repaint = widget;
    m_loader->Request(AnsiToWide(m_strPath), ask, m_nPathGeneration);
}

void PhotoObject::OnCopy(bool ok, const Magick::Image& image, std::uint64_t ticket)
{
    if (ticket != m_nPathGeneration)
        return; // for a picture chosen before
    if (!ok) {
        ShowBatchStatus(QStringLiteral("Cannot read %1.").arg(AnsiToWide(m_strPath)));
        if (TakeBackChoice())
            return;
        // Asked once per picture: the copy held so far, if any, stays.
        m_bCopyFailed = true;
    } else {
        m_previous.reset();
        m_image = image;
        ++m_nPictureGeneration;
    }
    if (m_repaint) {
        CRect bounds;
        GetBounds(&bounds);
        m_repaint->update(bounds.toQRect());
    }
}

const void* PhotoObject::PictureKey() const
{
    return m_image.columns() > 0 ? static_cast<const void*>(m_image.constImage()) : nullptr;
}

const QImage& PhotoObject::Source(const QSize& target) const
{
    const void* key = PictureKey();
    if (!key || target.isEmpty()) {
        m_drawSource = QImage();
        return m_drawSource;
    }
    // The reduced, faded copy serves while the rectangle fits in it and it
    // is not much larger than needed; it is made again for another copy or
    // opacity.
    const QSize limit(qMax(1, target.width() * 3 / 2), qMax(1, target.height() * 3 / 2));
    const bool sourceValid = m_drawSourceKey == key && m_drawSourceGeneration == m_nPictureGeneration &&
                             m_drawSourceOpacity == m_nOpacity && !m_drawSource.isNull();
    const QSize sourceSize = sourceValid ? m_drawSource.size() : QSize();
    const QSize held(static_cast<int>(m_image.columns()), static_cast<int>(m_image.rows()));
    const bool fits = sourceValid &&
                      (sourceSize.width() >= target.width() || sourceSize.width() == held.width()) &&
                      (sourceSize.height() >= target.height() || sourceSize.height() == held.height()) &&
                      sourceSize.width() <= 2 * limit.width() && sourceSize.height() <= 2 * limit.height();
    if (!fits) {
        const QSize reduced = held.boundedTo(limit);
        Magick::Image source(m_image);
        if (reduced != held)
            source.zoom(Magick::Geometry(FormatString("%dx%d!", reduced.width(), reduced.height())));
        ScaleImageOpacity(source, m_nOpacity / 255.0);
        m_drawSource = ImageToHBitmap(source, true);
        m_drawSourceKey = key;
        m_drawSourceGeneration = m_nPictureGeneration;
        m_drawSourceOpacity = m_nOpacity;
    }
    return m_drawSource;
}

const QImage& PhotoObject::Shown(const QSize& target) const
{
    const void* key = PictureKey();
    if (m_drawCache.isNull() || m_drawCacheKey != key || m_drawCacheGeneration != m_nPictureGeneration ||
        m_drawCacheSize != target || m_drawCacheOpacity != m_nOpacity) {
        const QImage& source = Source(target);
        // A resize step only scales the small copy: its cost does not depend
        // on the size of the picture file.
        m_drawCache = source.size() == target
                          ? source
                          : source.scaled(target, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
        m_drawCacheKey = key;
        m_drawCacheGeneration = m_nPictureGeneration;
        m_drawCacheSize = target;
        m_drawCacheOpacity = m_nOpacity;
    }
    return m_drawCache;
}

void PhotoObject::Draw(QPainter* dc) const
{
    const QSize target(m_rect.Width(), m_rect.Height());
    if (target.isEmpty())
        return;
    QWidget* widget = dynamic_cast<QWidget*>(dc->device());
    const QSize bound = widget ? widget->size() : QSize(dc->device()->width(), dc->device()->height());
    RequestCopy(target, bound, widget);
    if (Source(target).isNull())
        return; // the copy has not come yet
    // The rectangle is in the widget's own coordinates, whatever the painter's
    // world transform (a scrolled view); the device offset of a child widget
    // painted into its window is not the overlay's business.
    const QTransform toLogical = dc->worldTransform().inverted();
    const QPoint topLeft = toLogical.map(QPoint(m_rect.left, m_rect.top));
    if (std::int64_t(target.width()) * target.height() <= kMaxCachedPixels) {
        // Only the part the paint exposes is blended.
        dc->drawImage(topLeft, Shown(target), QRect(0, 0, target.width(), target.height()));
        return;
    }
    // Larger than any screen: never a picture of the whole rectangle, only
    // the exposed part is scaled.
    m_drawCache = QImage();
    dc->save();
    dc->setRenderHint(QPainter::SmoothPixmapTransform);
    dc->drawImage(QRect(topLeft, target), m_drawSource);
    dc->restore();
}

void PhotoObject::Update() {}

void PhotoObject::EditProperties(QWidget* parent)
{
    const std::uint8_t before = m_nOpacity;
    CPhotoDlg dlg(parent);
    dlg.m_pObject = this;
    dlg.m_nOpacity = m_nOpacity;
    if (dlg.DoModal() == IDOK)
        m_nOpacity = static_cast<std::uint8_t>(dlg.m_nOpacity);
    else
        m_nOpacity = before;
}

Magick::Image PhotoObject::BuildStamp(const QSize& size) const
{
    // Waits for room in the decode budget on the calling thread.
    Magick::Image picture;
    if (!LoadImageFile(picture, AnsiToWide(m_strPath)) || ImageLibraryStop::Requested())
        return Magick::Image();
    StretchAndFade(picture, size, m_nOpacity);
    return picture;
}

void PhotoObject::PrepareRender() const
{
    const QSize size(m_rect.Width(), m_rect.Height());
    if (!m_render || m_strPath.empty() || size.isEmpty())
        return;
    // The first of a run's threads reads; the others wait for it here,
    // before any of them holds room for its own picture.
    const std::lock_guard<std::mutex> lock(m_render->mutex);
    RenderSource& source = *m_render;
    if (source.built && source.path == m_strPath && source.size == size && source.opacity == m_nOpacity)
        return;
    Magick::Image picture = BuildStamp(size);
    // A stopped read or stretch gives nothing to keep.
    if (ImageLibraryStop::Requested())
        return;
    source.picture = picture;
    source.path = m_strPath;
    source.size = size;
    source.opacity = m_nOpacity;
    source.built = true;
    ++source.build;
}

std::string PhotoObject::RenderFailure() const
{
    const QSize size(m_rect.Width(), m_rect.Height());
    if (m_strPath.empty() || size.isEmpty())
        return {};
    bool unreadable = false;
    if (m_render) {
        const std::lock_guard<std::mutex> lock(m_render->mutex);
        const RenderSource& source = *m_render;
        unreadable = source.built && source.path == m_strPath && source.size == size &&
                     source.opacity == m_nOpacity && source.picture.columns() == 0;
    } else {
        unreadable = BuildStamp(size).columns() == 0 && !ImageLibraryStop::Requested();
    }
    return unreadable ? "the overlay picture " + m_strPath + " cannot be read" : std::string();
}

Magick::Image PhotoObject::Stamp() const
{
    const QSize size(m_rect.Width(), m_rect.Height());
    if (size.isEmpty())
        return Magick::Image();
    if (m_strPath.empty()) {
        if (m_image.columns() == 0 || m_image.rows() == 0)
            return Magick::Image();
        Magick::Image copy(m_image);
        StretchAndFade(copy, size, m_nOpacity);
        return copy;
    }
    if (!m_render)
        return BuildStamp(size);
    PrepareRender();
    const std::lock_guard<std::mutex> lock(m_render->mutex);
    const RenderSource& source = *m_render;
    if (!source.built || source.path != m_strPath || source.size != size || source.opacity != m_nOpacity)
        return Magick::Image();
    // Each thread composites from pixels of its own: the library's pixel
    // views of one picture are not for several threads at once.
    if (m_stampBuild != source.build) {
        m_stamp = DetachedCopy(source.picture);
        m_stampBuild = source.build;
    }
    return m_stamp;
}

void PhotoObject::Render(Magick::Image& image, int x, int y) const
{
    const Magick::Image picture = Stamp();
    if (picture.columns() == 0 || picture.rows() == 0)
        return;
    image.composite(picture, x, y, Magick::OverCompositeOp);
}

void PhotoObject::Load(CArchive& ar)
{
    Reset();
    QString path;
    quint8 opacity = 255;
    qint32 width = 0, height = 0;
    ar >> path >> opacity >> width >> height;
    m_nOpacity = opacity;
    // The header only, as a choice reads it; a file's record is no choice to
    // take back (a picture that does not decode shows nothing), and a hidden
    // overlay decodes nothing.
    if (!path.isEmpty()) {
        const std::string narrow = WideToAnsi(path);
        const QSize full = PictureUprightSize(AnsiToWide(narrow));
        if (!full.isEmpty())
            TakePicture(narrow, full);
    }
    m_rect.right = m_rect.left + std::clamp<int>(width, 0, kMaxCoordinate);
    m_rect.bottom = m_rect.top + std::clamp<int>(height, 0, kMaxCoordinate);
}

void PhotoObject::Store(CArchive& ar) const
{
    ar << AnsiToWide(m_strPath) << quint8(m_nOpacity) << qint32(m_rect.Width()) << qint32(m_rect.Height());
}

void PhotoObject::Reset()
{
    DropCopy();
    m_previous.reset();
    m_strPath.clear();
    m_image = Magick::Image();
    m_fullSize = QSize();
    ++m_nPictureGeneration;
    ++m_nPathGeneration;
    m_nOpacity = 255;
}
