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

void PhotoObject::Draw(QPainter* dc) const
{
    const Magick::Image picture = Prepare();
    if (picture.columns() == 0)
        return;
    const QImage bitmap = ImageToHBitmap(picture, true);
    if (bitmap.isNull())
        return;
    const QTransform toLogical = dc->deviceTransform().inverted();
    const QPoint topLeft = toLogical.map(QPoint(m_rect.left, m_rect.top));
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
    m_nOpacity = 255;
}
