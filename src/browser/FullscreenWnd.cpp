#include "browser/FullscreenWnd.h"

#include <algorithm>
#include <cmath>

#include <QGuiApplication>
#include <QKeyEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QScreen>

#include "batch/BatchResources.h"
#include "common/ImageHelpers.h"
#include "framework/ImageLibraryLimits.h"
#include "framework/MenuResource.h"
#include "framework/RegularFile.h"
#include "res/ResourceIds.h"

namespace {

constexpr double kZoomStep = 0.1;
constexpr double kZoomMin = 0.1;
constexpr double kZoomMax = 2.0;

// The whole file through its bytes, upright. A picture decoded with only a
// warning (a JPEG missing its last bytes, a PNG with a known-incorrect
// profile) is kept; an error leaves `image` empty.
bool ReadPicture(const QString& path, Magick::Image& image)
{
    // Regular files only, bounded: a FIFO would block the user-interface thread.
    QByteArray bytes;
    if (RegularFile::Read(path, 0, ImageLibraryLimits::kMaxPictureFileBytes, bytes) !=
            RegularFile::Status::Ok ||
        bytes.isEmpty())
        return false;
    try {
        Magick::Image decoded;
        decoded.quiet(true); // warnings are not thrown
        decoded.read(Magick::Blob(bytes.constData(), size_t(bytes.size())));
        if (decoded.columns() == 0 || decoded.rows() == 0)
            return false;
        AutoOrientImage(decoded);
        image = decoded;
        return true;
    } catch (const Magick::Exception&) {
        return false;
    }
}

} // namespace

FullscreenWnd::FullscreenWnd() : QWidget(nullptr, Qt::Window | Qt::FramelessWindowHint)
{
    RegisterBatchMenus();
    setWindowModality(Qt::ApplicationModal);
    setAttribute(Qt::WA_OpaquePaintEvent);
    setMouseTracking(false);
    setFocusPolicy(Qt::StrongFocus);
    setWindowTitle(QStringLiteral("DRAVIK Photo"));

    AddCommand(ID_FULLSCREEN_NEXT_PHOTO, [this] { OnNextPhoto(); });
    AddCommand(ID_FULLSCREEN_PREVIOUS_PHOTO, [this] { OnPreviousPhoto(); });
    AddCommand(ID_FULLSCREEN_ZOOM_IN, [this] { OnZoomIn(); });
    AddCommand(ID_FULLSCREEN_ZOOM_OUT, [this] { OnZoomOut(); });
    AddCommand(ID_FULLSCREEN_ORIGINAL_SIZE, [this] { OnOriginalSize(); });
    AddCommand(ID_FULLSCREEN_EXIT, [this] { OnExit(); });
    AddUpdateCommandUI(ID_FULLSCREEN_ZOOM_IN, [this](CCmdUI* ui) { ui->Enable(m_dZoom < kZoomMax); });
    AddUpdateCommandUI(ID_FULLSCREEN_ZOOM_OUT, [this](CCmdUI* ui) { ui->Enable(m_dZoom > kZoomMin); });
}

FullscreenWnd::~FullscreenWnd() = default;

int FullscreenWnd::OnCreate(QWidget* over)
{
    QScreen* screen = over ? over->screen() : nullptr;
    if (!screen)
        screen = QGuiApplication::primaryScreen();
    // Placed by hand rather than through showFullScreen, which needs a
    // window manager to take effect.
    if (screen)
        setGeometry(screen->geometry());
    update();
    return 0;
}

void FullscreenWnd::Open(int index, QWidget* over)
{
    OnCreate(over);
    m_nCurrent = index;
    m_dZoom = 1.0;
    m_nPanX = 0;
    m_nPanY = 0;
    m_bDragging = false;
    m_bEscDown = false;
    LoadCurrent();
    show();
    raise();
    activateWindow();
    setFocus();
    update();
}

bool FullscreenWnd::HasPicture() const
{
    return !m_bitmap.isNull();
}

void FullscreenWnd::LoadCurrent()
{
    Magick::Image picture;
    const bool read = m_nCurrent >= 0 && m_nCurrent < int(m_pictures.size()) &&
                      ReadPicture(m_pictures[m_nCurrent], picture);
    m_image = read ? picture : Magick::Image();
    PictureChanged();
    UpdatePanLimits();
}

void FullscreenWnd::PictureChanged()
{
    m_bitmap = QImage();
    m_reduced = QImage();
    if (m_image.columns() == 0 || m_image.rows() == 0)
        return;
    try {
        // An opaque picture is its own flattening.
        Magick::Image flat = m_image;
        if (m_image.matte()) {
            flat = Magick::Image(Magick::Geometry(unsigned(m_image.columns()), unsigned(m_image.rows())),
                                 Magick::Color("black"));
            flat.composite(m_image, 0, 0, Magick::OverCompositeOp);
        }
        // Raw bitmap bytes are blue, green, red, opacity: opaque after the
        // flattening, and read as RGB32 the fourth byte is ignored.
        const QImage raw = ImageToHBitmap(flat, false);
        if (!raw.isNull())
            m_bitmap = raw.convertToFormat(QImage::Format_RGB32);
    } catch (const Magick::Exception&) {
        m_bitmap = QImage();
    }
}

void FullscreenWnd::UpdatePanLimits()
{
    m_nMaxPanX = 0;
    m_nMaxPanY = 0;
    const double w = HasPicture() ? double(m_image.columns()) : 0.0;
    const double h = HasPicture() ? double(m_image.rows()) : 0.0;
    const int clientW = width();
    const int clientH = height();
    if (clientW < m_dZoom * w)
        m_nMaxPanX = int((m_dZoom * w - clientW) * 0.5);
    if (clientH < m_dZoom * h)
        m_nMaxPanY = int((m_dZoom * h - clientH) * 0.5);
    m_nPanX = std::clamp(m_nPanX, -m_nMaxPanX, m_nMaxPanX);
    m_nPanY = std::clamp(m_nPanY, -m_nMaxPanY, m_nMaxPanY);
    if (m_nMaxPanX > 0 || m_nMaxPanY > 0)
        setCursor(Qt::SizeAllCursor);
    else
        unsetCursor();
}

QRect FullscreenWnd::SetupMapping() const
{
    const double w = double(m_image.columns());
    const double h = double(m_image.rows());
    const int extentX = int(w * m_dZoom);
    const int extentY = int(h * m_dZoom);
    const int originX = m_nPanX + int((width() - w * m_dZoom) * 0.5);
    const int originY = m_nPanY + int((height() - h * m_dZoom) * 0.5);
    return QRect(originX, originY, extentX, extentY);
}

void FullscreenWnd::OnNextPhoto()
{
    if (m_pictures.isEmpty())
        return;
    m_nCurrent = m_nCurrent + 1 >= int(m_pictures.size()) ? 0 : m_nCurrent + 1;
    LoadCurrent();
    update();
}

void FullscreenWnd::OnPreviousPhoto()
{
    if (m_pictures.isEmpty())
        return;
    m_nCurrent = m_nCurrent - 1 < 0 ? int(m_pictures.size()) - 1 : m_nCurrent - 1;
    LoadCurrent();
    update();
}

void FullscreenWnd::OnZoomIn()
{
    m_dZoom += kZoomStep;
    if (m_dZoom > kZoomMax)
        m_dZoom = kZoomMax;
    UpdatePanLimits();
    update();
}

void FullscreenWnd::OnZoomOut()
{
    m_dZoom -= kZoomStep;
    if (m_dZoom < kZoomMin)
        m_dZoom = kZoomMin;
    UpdatePanLimits();
    update();
}

void FullscreenWnd::OnOriginalSize()
{
    m_dZoom = 1.0;
    UpdatePanLimits();
    update();
}

void FullscreenWnd::OnExit()
{
    m_bDragging = false;
    hide();
}

void FullscreenWnd::InsertPicture(int index, const QString& path)
{
    index = std::clamp(index, 0, int(m_pictures.size()));
    const bool shown = !m_pictures.isEmpty();
    m_pictures.insert(index, path);
    if (shown && index <= m_nCurrent)
        ++m_nCurrent;
}

void FullscreenWnd::ClearPictures()
{
    m_pictures.clear();
    m_nCurrent = 0;
}

const QImage& FullscreenWnd::ScaledBelowOne(const QSize& size)
{
    if (m_reduced.size() != size)
        m_reduced = m_bitmap.scaled(size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    return m_reduced;
}

void FullscreenWnd::paintEvent(QPaintEvent* event)
{
    QPainter painter(this);
    const QRect dirty = event->rect();
    painter.fillRect(dirty, Qt::black);
    if (HasPicture()) {
        const QRect target = SetupMapping();
        const QRect visible = target.intersected(dirty);
        if (!visible.isEmpty()) {
            if (m_dZoom == 1.0) {
                painter.drawImage(visible.topLeft(), m_bitmap, visible.translated(-target.topLeft()));
            } else if (m_dZoom < 1.0) {
                const QImage& reduced = ScaledBelowOne(target.size());
                painter.drawImage(visible.topLeft(), reduced, visible.translated(-target.topLeft()));
            } else {
                // Only the part on the screen is scaled.
                const double sx = double(m_bitmap.width()) / target.width();
                const double sy = double(m_bitmap.height()) / target.height();
                const QRectF source((visible.x() - target.x()) * sx, (visible.y() - target.y()) * sy,
                                    visible.width() * sx, visible.height() * sy);
                painter.setRenderHint(QPainter::SmoothPixmapTransform);
                painter.drawImage(QRectF(visible), m_bitmap, source);
            }
        }
    }
    if (m_nCurrent >= 0 && m_nCurrent < int(m_pictures.size())) {
        const QString& path = m_pictures[m_nCurrent];
        painter.setPen(Qt::white);
        painter.drawText(rect(), Qt::AlignHCenter | Qt::AlignBottom | Qt::TextSingleLine,
                         path.mid(path.lastIndexOf(QLatin1Char('/')) + 1));
    }
}

void FullscreenWnd::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Escape && !event->isAutoRepeat())
        m_bEscDown = true;
    QWidget::keyPressEvent(event);
}

void FullscreenWnd::keyReleaseEvent(QKeyEvent* event)
{
    // Only an Esc pressed here: the release of an Esc that closed the menu
    // leaves the window open.
    if (event->key() == Qt::Key_Escape && !event->isAutoRepeat()) {
        const bool pressedHere = m_bEscDown;
        m_bEscDown = false;
        if (pressedHere) {
            OnExit();
            return;
        }
    }
    QWidget::keyReleaseEvent(event);
}

void FullscreenWnd::mousePressEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton) {
        m_bDragging = true;
        m_ptLast = event->position().toPoint();
    }
    QWidget::mousePressEvent(event);
}

void FullscreenWnd::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton)
        m_bDragging = false;
    else if (event->button() == Qt::RightButton)
        OnRButtonUp(event->globalPosition().toPoint());
    QWidget::mouseReleaseEvent(event);
}

void FullscreenWnd::mouseMoveEvent(QMouseEvent* event)
{
    if (m_bDragging) {
        const QPoint point = event->position().toPoint();
        if (m_nMaxPanX > 0)
            m_nPanX = std::clamp(m_nPanX + point.x() - m_ptLast.x(), -m_nMaxPanX, m_nMaxPanX);
        if (m_nMaxPanY > 0)
            m_nPanY = std::clamp(m_nPanY + point.y() - m_ptLast.y(), -m_nMaxPanY, m_nMaxPanY);
        m_ptLast = point;
        update();
    }
    QWidget::mouseMoveEvent(event);
}

void FullscreenWnd::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    UpdatePanLimits();
}

void FullscreenWnd::OnRButtonUp(const QPoint& globalPos)
{
    const MenuItems* menu = FindMenuResource(IDR_FULLSCREEN_MENU);
    if (!menu || menu->empty() || !menu->front().IsPopup())
        return;
    m_menu = std::make_unique<QMenu>(this);
    FillMenu(m_menu.get(), menu->front().items, this);
    m_menu->popup(globalPos);
}
