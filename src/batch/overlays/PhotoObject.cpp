#include "batch/overlays/PhotoObject.h"

#include <algorithm>

#include <QPainter>

#include "batch/overlays/CPhotoDlg.h"
#include "common/ImageHelpers.h"
#include "common/StringHelpers.h"
#include "framework/AfxMessageBox.h"
#include "framework/CArchive.h"

PhotoObject::PhotoObject(const PhotoObject& other)
    : IObject(other), m_strPath(other.m_strPath), m_image(DetachedCopy(other.m_image)),
      m_nOpacity(other.m_nOpacity)
{
}

std::unique_ptr<IObject> PhotoObject::Clone() const
{
    return std::unique_ptr<IObject>(new PhotoObject(*this));
}

bool PhotoObject::LoadImage(const std::string& path)
{
    // Read through the file helper rather than by name, so that the library
    // never interprets a stored path as a format prefix or a pipe.
    m_image = Magick::Image();
    ++m_nPictureGeneration;
    if (!LoadImageFile(m_image, AnsiToWide(path)))
        return false;
    m_rect.right = m_rect.left + static_cast<int>(m_image.columns());
    m_rect.bottom = m_rect.top + static_cast<int>(m_image.rows());
    m_strPath = path;
    return true;
}

Magick::Image PhotoObject::Prepare() const
{
    if (m_image.columns() == 0 || m_image.rows() == 0 || m_rect.Width() <= 0 || m_rect.Height() <= 0)
        return Magick::Image();
    Magick::Image copy(m_image);
    copy.zoom(Magick::Geometry(FormatString("%dx%d!", m_rect.Width(), m_rect.Height())));
    ScaleImageOpacity(copy, m_nOpacity / 255.0);
    return copy;
}

const void* PhotoObject::PictureKey() const
{
    return m_image.columns() > 0 ? static_cast<const void*>(m_image.constImage()) : nullptr;
}

const QImage& PhotoObject::Shown() const
{
    const QSize target(m_rect.Width(), m_rect.Height());
    const void* key = PictureKey();
    if (!key || target.isEmpty()) {
        m_drawCache = QImage();
        return m_drawCache;
    }
    if (!m_drawCache.isNull() && m_drawCacheKey == key && m_drawCacheGeneration == m_nPictureGeneration &&
        m_drawCacheSize == target && m_drawCacheOpacity == m_nOpacity)
        return m_drawCache;

    // The reduced, faded copy serves while the rectangle fits in it and it
    // is not much larger than needed; it is made again for another picture
    // or opacity.
    const QSize limit(qMax(1, target.width() * 3 / 2), qMax(1, target.height() * 3 / 2));
    const bool sourceValid = m_drawSourceKey == key && m_drawSourceGeneration == m_nPictureGeneration &&
                             m_drawSourceOpacity == m_nOpacity && !m_drawSource.isNull();
    const QSize sourceSize = sourceValid ? m_drawSource.size() : QSize();
    const QSize full(static_cast<int>(m_image.columns()), static_cast<int>(m_image.rows()));
    const bool fits = sourceValid &&
                      (sourceSize.width() >= target.width() || sourceSize.width() == full.width()) &&
                      (sourceSize.height() >= target.height() || sourceSize.height() == full.height()) &&
                      sourceSize.width() <= 2 * limit.width() && sourceSize.height() <= 2 * limit.height();
    if (!fits) {
        const QSize reduced = full.boundedTo(limit);
        Magick::Image source(m_image);
        if (reduced != full)
            source.zoom(Magick::Geometry(FormatString("%dx%d!", reduced.width(), reduced.height())));
        ScaleImageOpacity(source, m_nOpacity / 255.0);
        m_drawSource = ImageToHBitmap(source, true);
        m_drawSourceKey = key;
        m_drawSourceGeneration = m_nPictureGeneration;
        m_drawSourceOpacity = m_nOpacity;
    }
    // A resize step only scales the small copy: its cost does not depend on
    // the size of the picture file.
    m_drawCache = m_drawSource.size() == target
                      ? m_drawSource
                      : m_drawSource.scaled(target, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    m_drawCacheKey = key;
    m_drawCacheGeneration = m_nPictureGeneration;
    m_drawCacheSize = target;
    m_drawCacheOpacity = m_nOpacity;
    return m_drawCache;
}

void PhotoObject::Draw(QPainter* dc) const
{
    const QImage& bitmap = Shown();
    if (bitmap.isNull())
        return;
    // The rectangle is in the widget's own coordinates, whatever the painter's
    // world transform (a scrolled view); the device offset of a child widget
    // painted into its window is not the overlay's business.
    const QTransform toLogical = dc->worldTransform().inverted();
    const QPoint topLeft = toLogical.map(QPoint(m_rect.left, m_rect.top));
    // Only the part the paint exposes is blended.
    dc->drawImage(topLeft, bitmap, QRect(0, 0, m_rect.Width(), m_rect.Height()));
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

void PhotoObject::Render(Magick::Image& image, int x, int y) const
{
    const Magick::Image picture = Prepare();
    if (picture.columns() == 0)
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
    if (!path.isEmpty())
        LoadImage(WideToAnsi(path));
    m_rect.right = m_rect.left + std::clamp<int>(width, 0, kMaxCoordinate);
    m_rect.bottom = m_rect.top + std::clamp<int>(height, 0, kMaxCoordinate);
}

void PhotoObject::Store(CArchive& ar) const
{
    ar << AnsiToWide(m_strPath) << quint8(m_nOpacity) << qint32(m_rect.Width()) << qint32(m_rect.Height());
}

void PhotoObject::Reset()
{
    m_strPath.clear();
    m_image = Magick::Image();
    ++m_nPictureGeneration;
    m_nOpacity = 255;
}
