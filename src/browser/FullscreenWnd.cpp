#include "browser/FullscreenWnd.h"

#include <algorithm>
#include <cmath>
#include <tuple>
#include <utility>

#include <QGuiApplication>
#include <QKeyEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QScreen>

#include "batch/BatchResources.h"
#include "common/ImageHelpers.h"
#include "framework/ImageLibraryStop.h"
#include "framework/MenuResource.h"
#include "framework/PixelMemory.h"
#include "res/ResourceIds.h"

namespace {

constexpr double kZoomStep = 0.1;
constexpr double kZoomMin = 0.1;
constexpr double kZoomMax = 2.0;

// A stale decode that ignores its stop flag (the PNG reader does) may still
// run beside the newest one; a third waits for one of them to end.
constexpr int kDecodeThreads = 2;

// The size of a picture of `full` size scaled to cover `screen`, both sides
// at least the screen's; never above `full`.
QSize CoverSize(const QSize& full, const QSize& screen)
{
    const double scale = std::min(
        1.0, std::max(double(screen.width()) / full.width(), double(screen.height()) / full.height()));
    return QSize(std::clamp(int(std::ceil(full.width() * scale)), 1, full.width()),
                 std::clamp(int(std::ceil(full.height() * scale)), 1, full.height()));
}

} // namespace

FullscreenWnd::FullscreenWnd()
    : QWidget(nullptr, Qt::Window | Qt::FramelessWindowHint),
      m_decoder(
          std::make_unique<Decoder>([this](std::unique_ptr<Decoded> decoded) { OnPictureReady(*decoded); },
                                    Decoder::Options{.threads = kDecodeThreads}))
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

FullscreenWnd::~FullscreenWnd()
{
    m_decoder->Stop();
}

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
    m_decoder->Cancel();
    ReleasePicture(); // black with the new name until the picture comes
    UpdatePanLimits();
    update();
    if (m_nCurrent < 0 || m_nCurrent >= int(m_pictures.size()))
        return;
    const QString path = m_pictures[m_nCurrent];
    const QSize screen = size();
    m_decoder->Request(path, [path, screen](const Decoder::Stops&) { return Decode(path, screen); });
}

// Decoding thread, inside the request's stop scope: null when stopped.
std::unique_ptr<FullscreenWnd::Decoded> FullscreenWnd::Decode(const QString& path, const QSize& screen)
{
    auto decoded = std::make_unique<Decoded>();
    // A picture decoded with only a warning (a JPEG missing its last bytes, a
    // PNG with a known-incorrect profile) is kept; the reader takes regular
    // files only, within the picture bound.
    Magick::Image picture;
    QSize full;
    if (!LoadImageReduced(picture, path, 0, screen, &full) || ImageLibraryStop::Requested())
        return ImageLibraryStop::Requested() ? nullptr : std::move(decoded);
    if (picture.columns() == 0 || picture.rows() == 0 || full.isEmpty())
        return decoded;
    try {
        // What the reader could not reduce (all but JPEG) is shrunk here to
        // cover the screen; a little more than that is kept as it is.
        const QSize cover = screen.isEmpty() ? full : CoverSize(full, screen);
        if (4 * picture.columns() > 5 * unsigned(cover.width()) ||
            4 * picture.rows() > 5 * unsigned(cover.height())) {
            Magick::Geometry exact(unsigned(cover.width()), unsigned(cover.height()));
            exact.aspect(true);
            picture.scale(exact);
        }
        // An opaque picture is its own flattening.
        Magick::Image flat = picture;
        if (picture.matte()) {
            flat = Magick::Image(Magick::Geometry(unsigned(picture.columns()), unsigned(picture.rows())),
                                 Magick::Color("black"));
            flat.composite(picture, 0, 0, Magick::OverCompositeOp);
        }
        if (ImageLibraryStop::Requested())
            return nullptr;
        // Opaque after the flattening: blue, green, red and a fourth byte
        // that RGB32 ignores, exported by the library straight into the
        // bitmap (the same 8-bit values as ImageToHBitmap's, without its
        // per-row reads and a second copy).
        QImage bitmap(int(flat.columns()), int(flat.rows()), QImage::Format_RGB32);
        if (bitmap.isNull() || bitmap.bytesPerLine() != bitmap.width() * 4)
            return decoded;
        flat.write(0, 0, unsigned(bitmap.width()), unsigned(bitmap.height()), "BGRA", Magick::CharPixel,
                   bitmap.bits());
        if (ImageLibraryStop::Requested())
            return nullptr;
        decoded->bitmap = std::move(bitmap);
        decoded->image = picture;
        decoded->fullSize = full;
    } catch (const Magick::Exception&) {
        return ImageLibraryStop::Requested() ? nullptr : std::make_unique<Decoded>();
    }
    return decoded;
}

void FullscreenWnd::OnPictureReady(Decoded& decoded)
{
    ReleasePicture();
    m_image = std::move(decoded.image);
    m_bitmap = std::move(decoded.bitmap);
    m_pictureSize = m_bitmap.isNull() ? QSize() : decoded.fullSize;
    UpdatePanLimits();
    update();
}

void FullscreenWnd::ReleasePicture()
{
    // Freed on a decoding thread: unmapping a large picture here would stall
    // the window.
    if (m_image.columns() == 0 && m_bitmap.isNull() && m_reduced.isNull()) {
        m_pictureSize = QSize();
        return;
    }
    m_decoder->Dispose(std::make_tuple(std::exchange(m_image, Magick::Image()),
                                       std::exchange(m_bitmap, QImage()),
                                       std::exchange(m_reduced, QImage())));
    m_pictureSize = QSize();
}

void FullscreenWnd::UpdatePanLimits()
{
    m_nMaxPanX = 0;
    m_nMaxPanY = 0;
    const double w = HasPicture() ? double(m_pictureSize.width()) : 0.0;
    const double h = HasPicture() ? double(m_pictureSize.height()) : 0.0;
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
    const double w = double(m_pictureSize.width());
    const double h = double(m_pictureSize.height());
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
    // Nothing is kept for a window nobody sees: the picture is freed on a
    // decoding thread and the kept pages go back on a thread of their own.
    m_decoder->Cancel();
    ReleasePicture();
    m_menu.reset();
    PixelMemory::ReturnFreedMemory();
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

const QImage& FullscreenWnd::ScaledDown(const QSize& size)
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
            if (target.size() == m_bitmap.size()) {
                painter.drawImage(visible.topLeft(), m_bitmap, visible.translated(-target.topLeft()));
            } else if (target.width() <= m_bitmap.width() && target.height() <= m_bitmap.height()) {
                const QImage& reduced = ScaledDown(target.size());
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
