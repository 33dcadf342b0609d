/*
 * Keeps one collage item's photo on screen: it decodes a reduced copy of the file sized for the
 * current zoom, builds the item's screen bitmap from it through BuildItemPicture, centres that
 * bitmap on the item and handles move, resize and rotate drags. Loading runs either at once
 * through Load, or in three steps: BeginLoad marks the tracker loading and shows a placeholder,
 * Prepare decodes and builds from the request alone, and FinishLoad installs the result if the
 * tracker is still loading. Re-rendering is split the same way into BeginRender, PrepareRender and
 * FinishRender, and a result whose item values or zoom changed meanwhile is dropped. A static list
 * of live trackers answers FindDecoded and IsLoading, and arrival listeners hear when a split load
 * completes.
 */
#include "collage/PhotoTracker.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <vector>

#include <QCursor>
#include <QPainter>
#include <QWidget>

#include "collage/CZarnovaDoc.h"
#include "collage/FrameDefinition.h"
#include "collage/ItemPicture.h"
#include "collage/RotationGeometry.h"
#include "common/ImageHelpers.h"
#include "common/StringHelpers.h"
#include "framework/ImageLibraryStop.h"
#include "framework/ImageLibraryThreadScope.h"
#include "framework/ModalMouseLoop.h"

namespace {

constexpr double kDegToRad = 0.017453292519943295;
constexpr double kRadToDeg = 57.29577951308232;
const QColor kOutline(0, 128, 255);

// The kept screen copy has this much room over the picture it serves, so small resizes and
// zoom changes do not decode the photo again.
constexpr double kKeepMargin = 1.5;

// A decoded copy whose closer side is more than 1 / kShrinkBelow times the kept size is
// shrunk to that size once, when it is decoded.
constexpr double kShrinkBelow = 0.8;

// Example: a 200 by 100 box keeps 300 by 150, and a 201 by 101 box rounds 301.5 by 151.5 up to 302
// by 152.
QSize KeepSize(const QSize& box)
{
    return {static_cast<int>(std::ceil(box.width() * kKeepMargin)),
            static_cast<int>(std::ceil(box.height() * kKeepMargin))};
}

// The item's size for Load: a damaged size is treated like no size at all.
QSize LoadSize(const CollageItem& item)
{
    // Either side below 1 counts as damaged, and the default of 350 by 300 is used instead.
    if (item.width < 1 || item.height < 1)
        return {350, 300};
    return {item.width, item.height};
}

// The item's box fitted to the photo's aspect, as SetItemSize writes it.
QSize FitToAspect(int w, int h, double aspect)
{
    // The width is kept unless the height it implies exceeds h; e.g. 400 by 300 at aspect 1.5
    // gives 400 by 266, and at aspect 1.0 the height is capped, giving 300 by 300.
    int h2 = static_cast<int>(w / aspect);
    if (h2 > h) {
        h2 = h;
        w = static_cast<int>(h * aspect);
    }
    return {w, h2};
}

// The values the item picture is built from (the centre is not one of them).
bool SamePicture(const CollageItem& a, const CollageItem& b)
{
    // FinishRender and FinishLoad use this to tell whether a result built from a copy of the item
    // still matches it; the centre is left out because moving needs only Place, not a new picture.
    return a.path == b.path && a.width == b.width && a.height == b.height && a.opacity == b.opacity &&
           a.rotation == b.rotation && a.framePath == b.framePath && a.whiteBorder == b.whiteBorder;
}

const QColor kPlaceholderFill(72, 72, 72);
const QColor kPlaceholderEdge(140, 140, 140);

// Every tracker alive, for FindDecoded. User-interface thread only, as the trackers are.
std::vector<const PhotoTracker*>& LiveTrackers()
{
    static std::vector<const PhotoTracker*> trackers;
    return trackers;
}

} // namespace

PhotoTracker::PhotoTracker(CZarnovaDoc* doc) : m_pDoc(doc)
{
    m_nHandleSize = 8;
    // Registered for the tracker's whole lifetime; the destructor removes it, so FindDecoded and
    // IsLoading only walk trackers that are alive.
    LiveTrackers().push_back(this);
}

PhotoTracker::~PhotoTracker()
{
    auto& live = LiveTrackers();
    live.erase(std::remove(live.begin(), live.end(), this), live.end());
}

static std::map<int, PhotoTracker::ArrivalListener>& ArrivalListeners()
{
    static std::map<int, PhotoTracker::ArrivalListener> listeners;
    return listeners;
}

bool PhotoTracker::IsLoading(const QString& path)
{
    return std::any_of(LiveTrackers().begin(), LiveTrackers().end(), [&path](const PhotoTracker* t) {
        // Only trackers between BeginLoad and the end of their load count, and one whose item is
        // gone is skipped.
        const CollageItem* item = t->m_bLoading ? t->GetItem() : nullptr;
        return item && item->path == path;
    });
}

int PhotoTracker::AddArrivalListener(ArrivalListener listener)
{
    // Numbers count up from 1, and the returned number is the key RemoveArrivalListener takes.
    static int next = 0;
    ArrivalListeners().emplace(++next, std::move(listener));
    return next;
}

void PhotoTracker::RemoveArrivalListener(int number)
{
    ArrivalListeners().erase(number);
}

void PhotoTracker::Loaded()
{
    // Place runs even when the tracker was not loading, so a synchronous Load also positions the
    // bitmap; listeners are told only when m_bLoading was set, that is after BeginLoad.
    const bool wasLoading = m_bLoading;
    m_bLoading = false;
    Place();
    if (!wasLoading)
        return;
    // A listener may add or remove listeners.
    const std::map<int, ArrivalListener> listeners = ArrivalListeners();
    for (const auto& [number, listener] : listeners)
        listener(m_strDecodedPath);
}

const PhotoTracker* PhotoTracker::FindDecoded(const QString& path, const QSize& minSize)
{
    for (const PhotoTracker* t : LiveTrackers()) {
        // Only a tracker holding a decoded copy of exactly this path, with a known full size, can
        // serve.
        if (t->m_strDecodedPath != path || !t->m_image.isValid() || t->m_fullSize.isEmpty())
            continue;
        const QSize have(static_cast<int>(t->m_image.columns()), static_cast<int>(t->m_image.rows()));
        // A copy serves if it covers minSize on both sides, or if it already is the whole photo
        // and no larger copy exists; e.g. a 640 by 480 photo decoded whole is returned even for a
        // minSize of 800 by 600.
        if ((have.width() >= minSize.width() && have.height() >= minSize.height()) || have == t->m_fullSize)
            return t;
    }
    return nullptr;
}

CollageItem* PhotoTracker::GetItem() const
{
    // The item is looked up by id on every call, so a removed item yields null and each caller
    // checks for it.
    return m_pDoc ? m_pDoc->m_items.Find(m_nItemId) : nullptr;
}

// The full picture is not kept: a camera photo is ~100 MB decoded.
bool PhotoTracker::DecodeForScreen(const QString& path, const QSize& keepAtLeast, Decoded& out)
{
    Magick::Image photo;
    QSize full;
    // When full comes back empty, the decoded picture is taken as the whole photo.
    if (!LoadImageReduced(photo, path, 0, keepAtLeast, &full))
        return false;
    if (full.isEmpty())
        full = QSize(static_cast<int>(photo.columns()), static_cast<int>(photo.rows()));
    try {
        const double cols = photo.columns(), rows = photo.rows();
        // Example: a 2000 by 1500 decode for keepAtLeast 900 by 600 gives scale max(0.45, 0.4) =
        // 0.45, below 0.8, so it is zoomed to 900 by 675, which still covers both sides.
        const double scale = std::max(keepAtLeast.width() / cols, keepAtLeast.height() / rows);
        // The reduced decoders stop short of twice the size asked for; every render zooms
        // from this copy, so one that large costs each render up to four times the pixels.
        if (scale < kShrinkBelow) {
            const int w = std::max(1, static_cast<int>(std::ceil(cols * scale)));
            const int h = std::max(1, static_cast<int>(std::ceil(rows * scale)));
            photo.zoom(Magick::Geometry(FormatString("%dx%d!", w, h)));
        }
    } catch (const std::exception&) {
        return false;
    }
    // out is written only after every step succeeded, so a failure leaves it as the caller passed
    // it.
    out.image = photo;
    out.fullSize = full;
    return true;
}

// Decodes the item's photo into m_image, reduced when it is far larger than keepAtLeast, and
// learns its full size.
bool PhotoTracker::DecodePhoto(const QSize& keepAtLeast)
{
    const CollageItem* item = GetItem();
    if (!item)
        return false;
    // This path is what m_strDecodedPath records below, and FindDecoded matches on it.
    const QString path = item->path;
    Decoded decoded;
    if (!DecodeForScreen(path, keepAtLeast, decoded))
        return false;
    m_image = decoded.image;
    m_fullSize = decoded.fullSize;
    m_strDecodedPath = path;
    return true;
}

// Example: a 350 by 300 item at zoom 0.5 is 175 by 150 on screen, and the kept copy must cover 263
// by 225.
QSize PhotoTracker::LoadKeepSize(const CollageItem& item, double zoom)
{
    const QSize size = LoadSize(item);
    return KeepSize(QSize(std::max(1, static_cast<int>(size.width() * zoom)),
                          std::max(1, static_cast<int>(size.height() * zoom))));
}

bool PhotoTracker::Load(int id)
{
    if (!m_pDoc)
        return false;
    // On every failure below the previous id is put back, so a failed Load leaves m_nItemId as it
    // was.
    const int previousId = m_nItemId;
    m_nItemId = id;
    CollageItem* item = GetItem();
    if (!item) {
        m_nItemId = previousId;
        return false;
    }
    const QSize size = LoadSize(*item);
    const int w = size.width(), h = size.height();
    if (!DecodePhoto(LoadKeepSize(*item, m_dZoom))) {
        m_nItemId = previousId;
        return false;
    }
    // The aspect comes from the full size, not from the possibly reduced copy, so the reduction's
    // rounding does not bend the fit.
    m_dAspect = static_cast<double>(m_fullSize.width()) / m_fullSize.height();
    // Kept so ForgetPhoto can undo SetItemSize when the render fails.
    const int oldWidth = item->width, oldHeight = item->height;
    SetItemSize(w, h);
    // Cleared first, because Render keeps the previous bitmap when it fails; a null bitmap here
    // then means this photo's render failed.
    m_hBitmap = QImage();
    Render();
    if (m_hBitmap.isNull()) {
        ForgetPhoto(oldWidth, oldHeight);
        m_nItemId = previousId;
        return false;
    }
    Loaded();
    return true;
}

std::optional<PhotoTracker::LoadRequest> PhotoTracker::BeginLoad(int id)
{
    const CollageItem* item = m_pDoc ? m_pDoc->m_items.Find(id) : nullptr;
    if (!item)
        return std::nullopt;
    // Unlike Load, the id switches at once and no previous id is kept to fall back to.
    m_nItemId = id;
    m_bLoading = true;
    PlacePlaceholder();
    // The request carries a copy of the item, so Prepare works without the document.
    return LoadRequest{*item, LoadKeepSize(*item, m_dZoom), m_dZoom};
}

void PhotoTracker::PlacePlaceholder()
{
    const CollageItem* item = GetItem();
    if (!m_bLoading || !item)
        return;
    const QSize size = LoadSize(*item);
    // The placeholder is the item's stored size at the zoom, centred on the zoomed centre; e.g.
    // 350 by 300 at zoom 0.5 centred at (400, 300) gives 175 by 150 with its top-left at (113,
    // 75).
    const int w = std::max(1, static_cast<int>(size.width() * m_dZoom));
    const int h = std::max(1, static_cast<int>(size.height() * m_dZoom));
    const int cx = static_cast<int>(item->x * m_dZoom), cy = static_cast<int>(item->y * m_dZoom);
    m_rect = CRect(cx - w / 2, cy - h / 2, cx - w / 2 + w, cy - h / 2 + h);
}

std::optional<PhotoTracker::Prepared> PhotoTracker::Prepare(const LoadRequest& request)
{
    const QString path = request.item.path;
    std::optional<Prepared> result(std::in_place, request.item);
    Prepared& out = *result;
    // A stop requested during the decode may have left only part of the photo, so the whole result
    // is dropped.
    if (!DecodeForScreen(path, request.keepAtLeast, out.decoded) || ImageLibraryStop::Requested())
        return std::nullopt;
    const QSize full = out.decoded.fullSize;
    const QSize size = LoadSize(request.item);
    // The item copy gets the same fitted size FinishLoad's SetItemSize will write, so SamePicture
    // matches there when nothing changed meanwhile.
    const QSize fitted =
        FitToAspect(size.width(), size.height(), static_cast<double>(full.width()) / full.height());
    out.item.width = fitted.width();
    out.item.height = fitted.height();
    out.zoom = request.zoom;
    BuildScreenInto(out);
    if (ImageLibraryStop::Requested())
        return std::nullopt;
    return result;
}

// The screen picture of out.item at out.zoom from out.decoded, as Render builds it.
void PhotoTracker::BuildScreenInto(Prepared& out)
{
    // Reset first, so a frame from an earlier build does not survive when the item now has no
    // frame or the read gives none.
    out.frame = FrameDefinition();
    if (!out.item.framePath.empty())
        ReadFrameDefinitionText(out.frame, out.item.framePath);
    const FrameDefinition* frame = out.frame.definitionPath.empty() ? nullptr : &out.frame;
    const QSize full = out.decoded.fullSize;
    const int width = std::max(1, static_cast<int>(out.item.width * out.zoom));
    const int height = std::max(1, static_cast<int>(out.item.height * out.zoom));
    try {
        // As BuildImage: a kept copy smaller than the box is decoded again, larger.
        const QSize need = FitPictureSize(full, QSize(width, height));
        const Magick::Image& kept = out.decoded.image;
        // Decoded again only when the kept copy is smaller than the fitted size and is not already
        // the whole photo; a failed or stopped re-decode keeps the smaller copy.
        if ((static_cast<int>(kept.columns()) < need.width() ||
             static_cast<int>(kept.rows()) < need.height()) &&
            static_cast<int>(kept.columns()) < full.width()) {
            Decoded larger;
            if (DecodeForScreen(out.item.path, KeepSize(need), larger) && !ImageLibraryStop::Requested())
                out.decoded = std::move(larger);
        }
        const ImageLibraryThreadScope singleThreaded(1);
        ItemPicture picture =
            BuildItemPicture(out.item, out.decoded.image, QSize(width, height), frame, full);
        out.bitmap = ImageToHBitmap(picture.image, true);
        out.extraWidth = picture.extraWidth;
        out.extraHeight = picture.extraHeight;
    } catch (const std::exception&) {
        // A null bitmap marks a failed build: FinishRender then keeps the old picture, and
        // FinishLoad fails the load unless it renders anew.
        out.bitmap = QImage();
    }
}

std::optional<PhotoTracker::Prepared> PhotoTracker::BeginRender() const
{
    const CollageItem* item = GetItem();
    // No render while a load is pending or before any photo was decoded.
    if (!item || m_bLoading || !m_image.isValid())
        return std::nullopt;
    std::optional<Prepared> request(std::in_place, *item);
    // A copy of its own: one picture is never read by two threads at once.
    request->decoded.image = m_image;
    request->decoded.image.modifyImage();
    request->decoded.fullSize = m_fullSize;
    request->zoom = m_dZoom;
    return request;
}

std::optional<PhotoTracker::Prepared> PhotoTracker::PrepareRender(Prepared request)
{
    BuildScreenInto(request);
    if (ImageLibraryStop::Requested())
        return std::nullopt;
    return request;
}

bool PhotoTracker::FinishRender(Prepared&& built)
{
    const CollageItem* item = GetItem();
    // The result is dropped when a load began, or when the item's picture values or the zoom
    // changed after BeginRender; false tells the caller it no longer applies.
    if (!item || m_bLoading || !SamePicture(*item, built.item) || m_dZoom != built.zoom)
        return false;
    // A failed build keeps the previous picture, as Render does.
    if (built.bitmap.isNull())
        return true;
    // A wider copy decoded during the build replaces the kept one, so later renders need not
    // decode it again.
    if (built.decoded.image.columns() > m_image.columns())
        m_image = built.decoded.image;
    m_frame = std::move(built.frame);
    m_strFramePath = built.item.framePath;
    m_bFrameRead = true;
    m_hBitmap = std::move(built.bitmap);
    m_nExtraWidth = built.extraWidth;
    m_nExtraHeight = built.extraHeight;
    Place();
    return true;
}

bool PhotoTracker::FinishLoad(Prepared&& prepared)
{
    CollageItem* item = GetItem();
    if (!item || !m_bLoading)
        return false;
    const int oldWidth = item->width, oldHeight = item->height;
    m_image = prepared.decoded.image;
    m_fullSize = prepared.decoded.fullSize;
    m_strDecodedPath = prepared.item.path;
    m_dAspect = static_cast<double>(m_fullSize.width()) / m_fullSize.height();
    m_frame = std::move(prepared.frame);
    m_strFramePath = prepared.item.framePath;
    m_bFrameRead = true;
    const QSize size = LoadSize(*item);
    SetItemSize(size.width(), size.height());
    item = GetItem();
    m_hBitmap = QImage();
    // If the item or zoom changed while Prepare ran, the prepared bitmap is stale and Render
    // builds a new one from the installed copy; otherwise the prepared bitmap is used as is.
    if (!SamePicture(*item, prepared.item) || m_dZoom != prepared.zoom) {
        Render();
    } else if (!prepared.bitmap.isNull()) {
        m_hBitmap = std::move(prepared.bitmap);
        m_nExtraWidth = prepared.extraWidth;
        m_nExtraHeight = prepared.extraHeight;
    }
    if (m_hBitmap.isNull()) {
        ForgetPhoto(oldWidth, oldHeight);
        return false;
    }
    Loaded();
    return true;
}

void PhotoTracker::ForgetPhoto(int oldWidth, int oldHeight)
{
    // Puts back the size that Load or FinishLoad replaced, and drops the copy, so FindDecoded no
    // longer offers it and BeginRender and BuildImage refuse to work.
    if (CollageItem* item = GetItem()) {
        item->width = oldWidth;
        item->height = oldHeight;
    }
    m_image = Magick::Image();
    m_strDecodedPath.clear();
}

void PhotoTracker::SetItemSize(int w, int h)
{
    CollageItem* item = GetItem();
    if (!item)
        return;
    // Relies on m_dAspect, which Load and FinishLoad set from the full size before calling here.
    const QSize fitted = FitToAspect(w, h, m_dAspect);
    item->width = fitted.width();
    item->height = fitted.height();
}

// The size the image library's aspect-keeping zoom gives the full photo for this box.
QSize PhotoTracker::FittedSize(int width, int height) const
{
    return FitPictureSize(m_fullSize, QSize(width, height));
}

bool PhotoTracker::BuildImage(int width, int height, Magick::Image& out)
{
    if (!m_image.isValid() || !m_pDoc)
        return false;
    width = std::max(1, width);
    height = std::max(1, height);
    const QSize fitted = FittedSize(width, height);
    // Example: a 600 by 400 box for a 4000 by 3000 photo fits to about 533 by 400; a kept copy of
    // 450 by 338 is too small, so the photo is decoded again for about 800 by 600.
    if (static_cast<int>(m_image.columns()) < fitted.width() ||
        static_cast<int>(m_image.rows()) < fitted.height()) {
        // The box outgrew the kept copy; when the photo cannot be read again the smaller
        // copy still serves.
        if (static_cast<int>(m_image.columns()) < m_fullSize.width())
            DecodePhoto(KeepSize(fitted));
    }
    // A failed screen build leaves the tracker as it was. The screen picture
    // is small: a team of threads costs more than it gives. Only pictures
    // that are gone before the caller's next library call are made under the
    // lower limit (see ImageLibraryThreadScope).
    try {
        const ImageLibraryThreadScope singleThreaded(1);
        return BuildFrom(m_image, width, height, out, true);
    } catch (const std::exception&) {
        return false;
    }
}

const FrameDefinition* PhotoTracker::Frame(const std::string& framePath)
{
    if (framePath.empty())
        return nullptr;
    // Read again only when the path differs from the one last read; m_bFrameRead tells 'never
    // read' apart from 'read and gave no frame'.
    if (!m_bFrameRead || framePath != m_strFramePath) {
        m_frame = FrameDefinition();
        // The picture itself is read when the frame is drawn, at the size it is drawn.
        ReadFrameDefinitionText(m_frame, framePath);
        m_strFramePath = framePath;
        m_bFrameRead = true;
    }
    return m_frame.definitionPath.empty() ? nullptr : &m_frame;
}

bool PhotoTracker::BuildFrom(const Magick::Image& source, int width, int height, Magick::Image& out,
                             bool keepFramePicture)
{
    const CollageItem* found = GetItem();
    if (!found)
        return false;
    const CollageItem item = *found;
    ItemPicture picture =
        BuildItemPicture(item, source, QSize(width, height), Frame(item.framePath), m_fullSize);
    out = picture.image;
    // Only the screen build keeps the frame picture; the export build from RenderTo leaves the
    // kept one alone.
    if (keepFramePicture)
        m_framePicture = std::move(picture.framePicture);
    m_nExtraWidth = picture.extraWidth;
    m_nExtraHeight = picture.extraHeight;
    return true;
}

void PhotoTracker::Render()
{
    const CollageItem* item = GetItem();
    if (!item)
        return;
    Magick::Image img;
    // The box is the item's size times the zoom, truncated; BuildImage raises a zero side to 1.
    if (!BuildImage(static_cast<int>(item->width * m_dZoom), static_cast<int>(item->height * m_dZoom), img))
        return;
    QImage bitmap = ImageToHBitmap(img, true);
    if (!bitmap.isNull())
        m_hBitmap = std::move(bitmap);
}

void PhotoTracker::Place()
{
    const CollageItem* item = GetItem();
    if (m_hBitmap.isNull() || !item)
        return;
    // The rect takes the bitmap's size, which includes frame, border and rotation corners, and is
    // then moved so its centre is the zoomed item centre; e.g. 120 by 80 centred at (200, 150)
    // starts at (140, 110).
    m_rect.right = m_rect.left + m_hBitmap.width();
    m_rect.bottom = m_rect.top + m_hBitmap.height();
    m_rect.OffsetRect(static_cast<int>(item->x * m_dZoom) - (m_rect.left + m_rect.right) / 2,
                      static_cast<int>(item->y * m_dZoom) - (m_rect.top + m_rect.bottom) / 2);
}

void PhotoTracker::RenderTo(Magick::Image& target, bool* fromScreenCopy)
{
    if (fromScreenCopy)
        *fromScreenCopy = false;
    const CollageItem* found = GetItem();
    if (!found || !m_image.isValid())
        return;
    const CollageItem item = *found;
    // The export is built at the item's own size. JPEG data is decoded at the smallest
    // reduction that still covers that size (the decoder's own scaling is as good as the
    // zoom's), other pictures at twice it, or whole when they are not that large. The screen
    // copy serves when it is large enough, and as the fallback when the file can no longer be
    // read. Image-library errors go to the caller, which ends the export.
    const QSize fitted = FittedSize(std::max(1, item.width), std::max(1, item.height));
    const int over = m_image.magick() == "JPEG" ? 1 : 2;
    // Example: fitted 1000 by 750 of a 4000 by 3000 PNG wants 2000 by 1500, but for a 1500 by 1125
    // photo boundedTo caps it at 1500 by 1125.
    const QSize wanted = QSize(over * fitted.width(), over * fitted.height()).boundedTo(m_fullSize);
    Magick::Image decoded;
    const Magick::Image* source = &m_image;
    QSize decodedFull;
    const bool reread = (static_cast<int>(m_image.columns()) < wanted.width() ||
                         static_cast<int>(m_image.rows()) < wanted.height()) &&
                        static_cast<int>(m_image.columns()) < m_fullSize.width();
    // The re-read is used only if it reports the same full size as the screen copy and covers the
    // wanted size, or the whole photo when that is smaller.
    if (reread && LoadImageReduced(decoded, item.path, 0, wanted, &decodedFull) && decodedFull == m_fullSize &&
        static_cast<int>(decoded.columns()) >= std::min(wanted.width(), m_fullSize.width()) &&
        static_cast<int>(decoded.rows()) >= std::min(wanted.height(), m_fullSize.height()))
        source = &decoded;
    if (fromScreenCopy)
        *fromScreenCopy = reread && source == &m_image;
    Magick::Image img;
    if (!BuildFrom(*source, std::max(1, item.width), std::max(1, item.height), img, false))
        return;
    // Composited centred on the item's centre in document coordinates, with no zoom applied.
    target.composite(img, item.x - static_cast<int>(img.columns()) / 2,
                     item.y - static_cast<int>(img.rows()) / 2, Magick::OverCompositeOp);
}

void PhotoTracker::DrawImage(QPainter* painter) const
{
    if (m_hBitmap.isNull()) {
        // The photo's box while its picture is on its way.
        if (m_bLoading) {
            const QRect box = m_rect.Normalized().toQRect();
            painter->fillRect(box, kPlaceholderFill);
            painter->setPen(kPlaceholderEdge);
            painter->drawRect(box.adjusted(0, 0, -1, -1));
        }
        return;
    }
    const QRect target = m_rect.Normalized().toQRect();
    // At its built size the bitmap is drawn unscaled; a different size means a drag stretched the
    // rect before a new render.
    if (target.size() == m_hBitmap.size()) {
        painter->drawImage(target.topLeft(), m_hBitmap);
        return;
    }
    // Stretched during a resize drag, drawn lighter to show it is provisional.
    painter->save();
    // 192 of 255, about three quarters opaque.
    painter->setOpacity(192 / 255.0);
    painter->setRenderHint(QPainter::SmoothPixmapTransform, false);
    painter->drawImage(target, m_hBitmap);
    painter->restore();
}

CRect PhotoTracker::GetRotateHandleRect() const
{
    const CollageItem* item = GetItem();
    if (!item)
        return {};
    const int s = m_nHandleSize;
    const int t = item->height + m_nExtraHeight + s;
    // d is negative: the handle sits above the centre by half the item's height plus its extra,
    // plus half a handle, turned with the item. E.g. height 300, no extra, handle 8, zoom 1,
    // rotation 0: t is 308, d is -153, so the handle is centred 153 pixels above the centre; at
    // rotation 90 it moves 153 to the right.
    const int d = static_cast<int>(static_cast<int>(0.5 - t * 0.5) * m_dZoom);
    const double theta = item->rotation * kDegToRad;
    const int cx = static_cast<int>(item->x * m_dZoom) + static_cast<int>(-d * std::sin(theta));
    const int cy = static_cast<int>(item->y * m_dZoom) + static_cast<int>(d * std::cos(theta));
    const int left = cx - s / 2, top = cy - s / 2;
    return {left, top, left + s, top + s};
}

void PhotoTracker::DrawTracker(QPainter* painter) const
{
    const CollageItem* item = GetItem();
    if (!item)
        return;
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing, false);
    if (m_bRotating) {
        // While rotating, the outline is the item's box with its extra size, turned about the
        // zoomed centre by the live angle, because m_rect is only updated by the Render after the
        // drag.
        const int X = static_cast<int>(item->x * m_dZoom), Y = static_cast<int>(item->y * m_dZoom);
        const int ww = item->width + m_nExtraWidth, hh = item->height + m_nExtraHeight;
        const int x0 = static_cast<int>(-(ww / 2) * m_dZoom), y0 = static_cast<int>(-(hh / 2) * m_dZoom);
        const int WW = static_cast<int>(ww * m_dZoom), HH = static_cast<int>(hh * m_dZoom);
        const double theta = item->rotation * kDegToRad;
        const double c = std::cos(theta), s = std::sin(theta);
        auto corner = [&](int u, int v) {
            return QPoint(X + static_cast<int>(u * c - v * s), Y + static_cast<int>(u * s + v * c));
        };
        const QPoint pts[4] = {corner(x0, y0), corner(x0 + WW, y0), corner(x0 + WW, y0 + HH),
                               corner(x0, y0 + HH)};
        painter->setPen(QPen(kOutline, 2));
        painter->setBrush(Qt::NoBrush);
        painter->drawPolygon(pts, 4);
    } else {
        const CRect r = m_rect.Normalized();
        // Either line style draws the same solid two-pixel outline, one pixel outside the rect.
        if (m_nStyle & (solidLine | dottedLine)) {
            painter->setPen(QPen(kOutline, 2));
            painter->setBrush(Qt::NoBrush);
            painter->drawRect(QRect(QPoint(r.left - 1, r.top - 1), QPoint(r.right + 1, r.bottom + 1)));
        }
        if (m_nStyle & (resizeInside | resizeOutside)) {
            painter->setPen(QPen(kOutline, 1));
            painter->setBrush(QColor(0, 255, 0));
            // Only handles whose bit is set in the mask are drawn, one bit for each of handles 0
            // to 7.
            const UINT mask = GetHandleMask();
            for (int i = 0; i < 8; ++i) {
                if (!(mask & (1u << i)))
                    continue;
                CRect h;
                GetHandleRect(i, &h);
                painter->drawRoundedRect(QRect(h.left, h.top, h.Width() - 1, h.Height() - 1), 1, 1);
            }
        }
    }
    // Hidden while OnChangedRect handles a resize; TrackMouse shows it again when the drag ends.
    if (!m_bHideRotateHandle) {
        const CRect h = GetRotateHandleRect();
        painter->setPen(QPen(kOutline, 1));
        painter->setBrush(QColor(255, 255, 0));
        painter->drawRoundedRect(QRect(h.left, h.top, h.Width() - 1, h.Height() - 1), 1, 1);
    }
    painter->restore();
}

bool PhotoTracker::SetCursor(QWidget* canvas, UINT nHitTest, const QCursor& cursor) const
{
    // The cursor position is the global mouse position mapped into the canvas.
    return SetCursor(canvas, nHitTest, cursor, CPoint(canvas->mapFromGlobal(QCursor::pos())));
}

bool PhotoTracker::SetCursor(QWidget* canvas, UINT nHitTest, const QCursor& cursor, CPoint pt) const
{
    // The rotate handle is tested first, so it wins over the base tracker's own hit areas.
    if (GetRotateHandleRect().PtInRect(pt)) {
        canvas->setCursor(cursor);
        return true;
    }
    return CRectTracker::SetCursor(canvas, nHitTest, pt);
}

void PhotoTracker::InvalidateCanvas(const CRect& rect) const
{
    if (m_pCanvas)
        m_pCanvas->update(rect.Normalized().toQRect());
}

void PhotoTracker::StoreCenter()
{
    CollageItem* item = GetItem();
    if (!item)
        return;
    // Converted back to document units by dividing by the zoom, truncated.
    item->x = static_cast<int>(((m_rect.left + m_rect.right) / 2) / m_dZoom);
    item->y = static_cast<int>(((m_rect.top + m_rect.bottom) / 2) / m_dZoom);
}

int PhotoTracker::TrackMouse(QWidget* canvas, CPoint pt)
{
    CollageItem* item = GetItem();
    if (!item)
        return 0;
    m_pCanvas = canvas;
    // Press state: the true rect to detect a resize, m_rect for OnChangedRect's no-move check, and
    // the stored centre to restore on cancel.
    GetTrueRect(&m_rectPrev);
    const CRect trueAtPress = m_rectPrev;
    m_rectAtPress = m_rect;
    m_nPressX = item->x;
    m_nPressY = item->y;
    // A copy used afterwards to decide whether anything changed and the document must be marked
    // modified.
    const CollageItem before = *item;

    m_bRotating = GetRotateHandleRect().PtInRect(pt);
    m_bHideRotateHandle = false;

    int result = 0;
    if (m_bRotating) {
        // When another mouse loop already holds the capture, no rotation starts and 0 is returned.
        if (ModalMouseLoop::IsMouseCaptured()) {
            result = 0;
            canvas->update();
        } else {
            result = TrackRotation(canvas);
            if (result == 0)
                canvas->update();
        }
    } else {
        result = Track(canvas, pt, false, nullptr) ? 1 : 0;
        if (!result)
            canvas->update();
        // Cancelling a move puts back the stored centre, which OnChangedRect had been updating
        // during the drag.
        if (WasCancelled() && (item = GetItem())) {
            item->x = m_nPressX;
            item->y = m_nPressY;
        }
    }

    m_bHideRotateHandle = false;

    CRect now;
    GetTrueRect(&now);
    // A change in the true rect's size means a resize: the new zoomed box, back in document units,
    // goes through FitRotatedSize with the item's rotation and extra size, and a result with no
    // zero side becomes the item's size.
    if ((item = GetItem()) && (now.Width() != trueAtPress.Width() || now.Height() != trueAtPress.Height())) {
        const int w = static_cast<int>(m_rect.Width() / m_dZoom);
        const int h = static_cast<int>(m_rect.Height() / m_dZoom);
        CRect r(0, 0, item->width, item->height);
        FitRotatedSize(r, item->rotation, CRect(0, 0, w, h), m_nExtraWidth, m_nExtraHeight);
        r.NormalizeRect();
        if (r.Width() != 0 && r.Height() != 0)
            SetItemSize(r.Width(), r.Height());
        Render();
        Place();
        GetTrueRect(&now);
        InvalidateCanvas(now);
    }

    // After a rotation the picture is rebuilt at the new angle, and the union of the old and new
    // bounds is repainted so nothing of the old picture stays.
    if (m_bRotating) {
        Render();
        Place();
        GetTrueRect(&now);
        InvalidateCanvas(CRect::Union(now, m_rectPrev));
        m_bRotating = false;
    }

    item = GetItem();
    // The document is marked modified only when position, size or rotation actually changed, so a
    // click that moves nothing leaves the flag alone.
    if (item && m_pDoc &&
        (item->x != before.x || item->y != before.y || item->width != before.width ||
         item->height != before.height || item->rotation != before.rotation))
        m_pDoc->SetModifiedFlag(true);
    return result;
}

void PhotoTracker::OnChangedRect(const CRect& rectOld)
{
    if (!m_pDoc)
        return;
    CollageItem* item = GetItem();
    if (!item)
        return;
    CRect cur;
    GetTrueRect(&cur);
    // Comparing size against the previous true rect tells a resize from a move.
    const bool resizing = cur.Width() != m_rectPrev.Width() || cur.Height() != m_rectPrev.Height();
    if (resizing) {
        // The growth is applied on every side of rectOld, keeping the box centred on the old one.
        const int dw = m_rect.Width() - rectOld.Width();
        const int dh = m_rect.Height() - rectOld.Height();
        CRect box = rectOld;
        box.InflateRect(dw, dh);
        const int W = static_cast<int>(item->width * m_dZoom), H = static_cast<int>(item->height * m_dZoom);
        const int X = static_cast<int>(item->x * m_dZoom), Y = static_cast<int>(item->y * m_dZoom);
        CRect g;
        g.left = static_cast<int>(X - W * 0.5);
        g.top = static_cast<int>(Y - H * 0.5);
        g.right = g.left + W;
        g.bottom = g.top + H;
        FitRotatedSize(g, item->rotation, box, m_nExtraWidth, m_nExtraHeight);
        // Half the frame and border extra goes on each side, and GetRotatedBounds then widens the
        // rect to the turned picture's bounds.
        g.InflateRect(m_nExtraWidth / 2, m_nExtraHeight / 2);
        m_rect = g;
        GetRotatedBounds(item->rotation, m_rect);
        m_bHideRotateHandle = true;
    }
    CRect now;
    GetTrueRect(&now);
    InvalidateCanvas(CRect::Union(now, m_rectPrev));
    if (!resizing) {
        // A press that ends where it began keeps the stored centre: converting it back
        // through the zoom would otherwise move the photo by a pixel.
        if (m_rect == m_rectAtPress) {
            item->x = m_nPressX;
            item->y = m_nPressY;
        } else {
            StoreCenter();
        }
    }
    // m_rectPrev follows every step, so the next call repaints from the bounds last drawn.
    m_rectPrev = now;
}

int PhotoTracker::TrackRotation(QWidget* canvas)
{
    CollageItem* item = GetItem();
    if (!item)
        return 0;
    ModalMouseLoop loop(canvas);
    canvas->repaint();
    // Angles are measured about the rect's centre at the start of the drag.
    const CPoint c = m_rect.CenterPoint();
    const int oldAngle = item->rotation;
    // The item's bounds in document units around its centre, grown by the full extra on each side;
    // only used to size the repaints.
    CRect r(item->x, item->y, item->x, item->y);
    r.InflateRect(item->width / 2, item->height / 2);
    r.InflateRect(m_nExtraWidth, m_nExtraHeight);
    CRect painted;
    GetTrueRect(&painted);

    loop.onMove = [&](CPoint m) {
        CollageItem* it = GetItem();
        if (!it)
            return;
        // atan2 with y flipped gives the screen angle counter-clockwise from the right; 90 minus
        // it makes 0 point up, growing clockwise. E.g. the mouse straight right gives a = 0 and
        // angle 90, straight below gives a = -90 and angle 180, and down-left gives 225, wrapped
        // to -135.
        const int a = static_cast<int>(kRadToDeg * std::atan2(static_cast<double>(c.y - m.y), m.x - c.x));
        int angle = 90 - a;
        if (angle > 180)
            angle -= 360;
        it->rotation = angle;
        CRect q = r;
        GetRotatedBounds(angle, q);
        q = CRect(static_cast<int>(q.left * m_dZoom), static_cast<int>(q.top * m_dZoom),
                  static_cast<int>(q.right * m_dZoom), static_cast<int>(q.bottom * m_dZoom));
        // Each step repaints the new bounds joined with those last painted, so the previous
        // angle's picture is erased.
        q = CRect::Union(q, painted);
        canvas->update(q.toQRect());
        painted = q;
    };
    const ModalMouseLoop::End end = loop.Run();
    // Release and Escape both return 1 and keep the last angle; any other end returns 0 and
    // restores the angle from the press.
    const int result = (end == ModalMouseLoop::End::Released || end == ModalMouseLoop::End::Escape) ? 1 : 0;
    if (result == 0 && (item = GetItem()))
        item->rotation = oldAngle;
    return result;
}
