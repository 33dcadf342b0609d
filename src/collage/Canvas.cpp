/*
 * Shows the collage at a zoom that fits the view: a background bitmap under one PhotoTracker per
 * document item, drawn in the document's list order, with the selected photo's handles on top.
 * Photo loads, picture rebuilds and background decodes run as pieces of one DecodeBatch. Their
 * finish steps call back into this canvas: photo pieces find their tracker through a weak pointer,
 * and pieces are cancelled through tickets kept in m_loading, m_rendering and m_backgroundLoad
 * when their tracker or background goes. Mouse input selects, drags and opens menus, and selection
 * changes go to the other views through the document's UpdateAllViews. Compose flattens everything
 * at document size for printing and export.
 */
#include "collage/Canvas.h"

#include <algorithm>

#include <QApplication>
#include <QContextMenuEvent>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFileInfo>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>

#include "collage/CZarnovaDoc.h"
#include "collage/CollageHint.h"
#include "collage/CollageResources.h"
#include "collage/FrameFiles.h"
#include "collage/ImageSettingsDlg.h"
#include "collage/PhotoTracker.h"
#include "common/IFrameServices.h"
#include "common/ImageHelpers.h"
#include "common/PictureWriter.h"
#include "common/StringHelpers.h"
#include "framework/AfxMessageBox.h"
#include "framework/CView.h"
#include "framework/DecodeBatch.h"
#include "framework/ImageLibraryStop.h"
#include "framework/MenuResource.h"
#include "framework/PixelMemory.h"
#include "framework/SafeFileWrite.h"
#include "framework/WindowId.h"
#include "res/ResourceIds.h"

namespace {

// The look of a selected tracker, a dotted outline with handles outside the photo; DeselectTracker
// sets the style back to 0.
constexpr UINT kSelectedStyle = CRectTracker::dottedLine | CRectTracker::resizeOutside;
// The library's own JPEG quality when none is asked for.
constexpr int kExportQuality = 75;

// The export's failure message, with the reason the library or the system gave.
void ReportExportFailure(const QString& path, const QString& reason)
{
    // The reason goes on its own paragraph, and an empty reason adds nothing.
    QString text = QStringLiteral("The collage could not be saved to %1.").arg(path);
    if (!reason.isEmpty())
        text += QStringLiteral("\n\n") + reason;
    AfxMessageBox(text, MB_OK | MB_ICONEXCLAMATION);
}

// Tells which photos went into the export at screen size: one sentence, the paths listed
// once each, the first ones only when there are many.
QString ScreenSizeNotice(const QStringList& paths)
{
    // Every entry is counted, but each path is listed once and only the first 20 appear: 25
    // entries over 22 distinct files read "25 photos were ..." with 20 paths, then " and 2 more".
    constexpr qsizetype kListed = 20;
    const qsizetype count = paths.size();
    QStringList listed;
    for (const QString& path : paths) {
        if (!listed.contains(path))
            listed << path;
    }
    const qsizetype distinct = listed.size();
    if (distinct > kListed)
        listed.resize(kListed);
    // The count is of photos, not files, so one file used by two photos gives "2 photos" with a
    // single path.
    QString text = count == 1 ? QStringLiteral("1 photo was exported at screen size because its file could not be "
                                               "read: %1")
                                    .arg(listed.first())
                              : QStringLiteral("%1 photos were exported at screen size because their files could "
                                               "not be read: %2")
                                    .arg(count)
                                    .arg(listed.join(QStringLiteral(", ")));
    if (distinct > kListed)
        text += QStringLiteral(" and %1 more").arg(distinct - kListed);
    return text;
}

void SetStatus(const QString& text)
{
    // Without a frame the status text is dropped.
    if (IFrameServices* frame = IFrameServices::Get())
        frame->SetStatusText(text);
}

} // namespace

Canvas::Canvas(QWidget* parent) : QWidget(parent)
{
    SetWindowId(this, IDC_CANVAS);
    // Painting covers everything; nothing is erased first.
    setAttribute(Qt::WA_OpaquePaintEvent);
    // Mouse tracking delivers moves with no button held, so the cursor changes over the handles.
    setMouseTracking(true);
    setAcceptDrops(true);
    // The drop target calls back into this canvas.
    m_dropTarget.m_pCanvas = this;
    m_hRotateCursor = LoadRotateCursor();

    // Each command acts on the photo under the last right click, which OnRButtonUp keeps in
    // m_nContextItem.
    AddCommand(ID_PHOTO_TOPMOST, [this] { OnContextCommand(&Canvas::BringToTop); });
    AddCommand(ID_PHOTO_MOVEUP, [this] { OnContextCommand(&Canvas::MoveUp); });
    AddCommand(ID_PHOTO_MOVEDOWN, [this] { OnContextCommand(&Canvas::MoveDown); });
    AddCommand(ID_PHOTO_DELETE, [this] { OnDelete(); });
}

namespace {

using Tickets = std::unordered_map<const PhotoTracker*, std::uint64_t>;

// Cancels the tracker's piece on its way, if it has one, and forgets it.
void CancelPiece(DecodeBatch* batch, Tickets& tickets, const PhotoTracker* tracker)
{
    if (const auto it = tickets.find(tracker); it != tickets.end()) {
        batch->Cancel(it->second);
        tickets.erase(it);
    }
}

// A map holds tickets only after m_loads has been made, so a null batch is reached only with an
// empty map.
void CancelPieces(DecodeBatch* batch, Tickets& tickets)
{
    for (const auto& [tracker, ticket] : tickets)
        batch->Cancel(ticket);
    tickets.clear();
}

} // namespace

Canvas::~Canvas()
{
    // The loads' steps name this canvas: none may run once it goes.
    m_loads.reset();
}

CView* Canvas::ParentView() const
{
    // Null when the canvas is not inside a CView; the result is used as the sender of broadcasts.
    return qobject_cast<CView*>(parentWidget());
}

std::shared_ptr<PhotoTracker> Canvas::FindTracker(int id) const
{
    // Linear search by item id; an empty pointer when no tracker has that id.
    for (const auto& t : m_trackers) {
        if (t->m_nItemId == id)
            return t;
    }
    return {};
}

bool Canvas::AddTracker(int id)
{
    // BeginLoad runs on this thread; without a load request no tracker is added and false is
    // returned.
    auto tracker = std::make_shared<PhotoTracker>(m_pDoc);
    tracker->m_dZoom = m_dZoom;
    std::optional<PhotoTracker::LoadRequest> request = tracker->BeginLoad(id);
    if (!request)
        return false;
    if (!m_loads)
        m_loads = std::make_unique<DecodeBatch>();
    // The pieces hold only a weak pointer, so a tracker removed before its result arrives is
    // skipped.
    const std::weak_ptr<PhotoTracker> weak = tracker;
    const DecodeBatch::Ticket ticket = m_loads->Start(
        [this, weak, request = std::move(*request)]() -> DecodeBatch::Finish {
            auto prepared =
                std::make_shared<std::optional<PhotoTracker::Prepared>>(PhotoTracker::Prepare(request));
            return [this, weak, prepared] { OnTrackerLoaded(weak, *prepared ? &**prepared : nullptr); };
        },
        [this, weak] { OnTrackerLoaded(weak, nullptr); });
    // The ticket, keyed by the tracker's address, lets removal, clearing or Compose cancel this
    // piece.
    m_loading.emplace(tracker.get(), ticket);
    // The tracker is listed at once, before its photo arrives, at the end of the list and so on
    // top of the paint order.
    m_trackers.push_back(std::move(tracker));
    update();
    return true;
}

void Canvas::OnTrackerLoaded(const std::weak_ptr<PhotoTracker>& weak, PhotoTracker::Prepared* prepared)
{
    // A tracker removed before the result came leaves nothing to lock.
    const std::shared_ptr<PhotoTracker> tracker = weak.lock();
    if (!tracker)
        return;
    m_loading.erase(tracker.get());
    // A missing result or a refused finish removes the tracker from the canvas only; the
    // document's item stays.
    if (!prepared || !tracker->FinishLoad(std::move(*prepared))) {
        DropTracker(tracker.get());
        return;
    }
    update();
}

void Canvas::DropTracker(const PhotoTracker* tracker)
{
    const auto it = std::find_if(m_trackers.begin(), m_trackers.end(),
                                 [tracker](const auto& t) { return t.get() == tracker; });
    if (it == m_trackers.end())
        return;
    // The selection is cleared only if it was this tracker, and no deselect broadcast is sent.
    if ((*it)->m_nItemId == m_nSelected)
        m_nSelected = -1;
    m_trackers.erase(it);
    update();
}

void Canvas::FinishLoadsNow()
{
    // The loading trackers are copied first because DropTracker erases from m_trackers.
    std::vector<std::shared_ptr<PhotoTracker>> loading;
    for (const auto& t : m_trackers) {
        if (m_loading.count(t.get()))
            loading.push_back(t);
    }
    for (const auto& t : loading) {
        // The worker's piece is cancelled and the photo is loaded here instead, so Compose sees
        // every photo.
        CancelPiece(m_loads.get(), m_loading, t.get());
        if (!t->Load(t->m_nItemId))
            DropTracker(t.get());
    }
}

void Canvas::RefreshTracker(bool outlineOnly, int id)
{
    const std::shared_ptr<PhotoTracker> tracker = FindTracker(id);
    if (!tracker)
        return;
    // The area the photo leaves and the one it takes, decorations included.
    auto area = [&tracker] {
        CRect r;
        tracker->GetTrueRect(&r);
        return r.toQRect().united(tracker->GetRotateHandleRect().toQRect()).adjusted(-2, -2, 2, 2);
    };
    const QRect before = area();
    // true draws only the outline, as while rotating; false shows the picture.
    tracker->m_bRotating = outlineOnly;
    update(before.united(area()));
    // The new picture is built by a worker; a newer change replaces a build still on its way.
    // A tracker still loading builds its picture from the item as it is when the photo comes.
    std::optional<PhotoTracker::Prepared> request = outlineOnly ? std::nullopt : tracker->BeginRender();
    if (!request)
        return;
    if (!m_loads)
        m_loads = std::make_unique<DecodeBatch>();
    // Only the newest build for a tracker counts: the older ticket is cancelled before the new one
    // is kept.
    CancelPiece(m_loads.get(), m_rendering, tracker.get());
    const std::weak_ptr<PhotoTracker> weak = tracker;
    m_rendering[tracker.get()] = m_loads->Start(
        [this, weak, request = std::move(*request)]() mutable -> DecodeBatch::Finish {
            auto built = std::make_shared<std::optional<PhotoTracker::Prepared>>(
                PhotoTracker::PrepareRender(std::move(request)));
            return [this, weak, built] { OnTrackerRendered(weak, *built ? &**built : nullptr); };
        },
        [this, weak] { OnTrackerRendered(weak, nullptr); });
}

void Canvas::OnTrackerRendered(const std::weak_ptr<PhotoTracker>& weak, PhotoTracker::Prepared* built)
{
    const std::shared_ptr<PhotoTracker> tracker = weak.lock();
    if (!tracker)
        return;
    // The area is taken before the new picture is applied, so the repaint covers where the photo
    // was and where it is now, plus 2 pixels for decorations.
    m_rendering.erase(tracker.get());
    CRect r;
    tracker->GetTrueRect(&r);
    const QRect before = r.toQRect().united(tracker->GetRotateHandleRect().toQRect());
    // A missing result or one the tracker refuses keeps the old picture and repaints nothing.
    if (!built || !tracker->FinishRender(std::move(*built)))
        return;
    tracker->GetTrueRect(&r);
    update(
        before.united(r.toQRect()).united(tracker->GetRotateHandleRect().toQRect()).adjusted(-2, -2, 2, 2));
}

void Canvas::RemoveTracker(int id)
{
    const auto it = std::find_if(m_trackers.begin(), m_trackers.end(),
                                 [id](const auto& t) { return t->m_nItemId == id; });
    if (it == m_trackers.end())
        return;
    // Both a pending load and a pending rebuild are cancelled, and the selection is cleared
    // whichever photo held it.
    CancelPiece(m_loads.get(), m_loading, it->get());
    CancelPiece(m_loads.get(), m_rendering, it->get());
    m_trackers.erase(it);
    m_nSelected = -1;
    update();
}

void Canvas::RemoveAllTrackers()
{
    // Nothing decoded for an earlier file is used for the next.
    CancelPieces(m_loads.get(), m_loading);
    CancelPieces(m_loads.get(), m_rendering);
    m_trackers.clear();
    m_nSelected = -1;
    update();
}

void Canvas::SelectTracker(int id)
{
    // Selecting the same id does nothing; an unknown id leaves the selection as it was.
    if (id == m_nSelected)
        return;
    const std::shared_ptr<PhotoTracker> tracker = FindTracker(id);
    if (!tracker)
        return;
    // Only this tracker's area is repainted, rotate handle included.
    tracker->m_nStyle = kSelectedStyle;
    m_nSelected = id;
    CRect r;
    tracker->GetTrueRect(&r);
    update(r.toQRect().united(tracker->GetRotateHandleRect().toQRect()));
}

void Canvas::DeselectTracker(int id)
{
    // The id is broadcast even when no tracker has it; m_nSelected becomes -1 either way.
    if (const std::shared_ptr<PhotoTracker> tracker = FindTracker(id)) {
        CRect r;
        tracker->GetTrueRect(&r);
        tracker->m_nStyle = 0;
        update(r.toQRect().united(tracker->GetRotateHandleRect().toQRect()));
    }
    m_nSelected = -1;
    if (m_pDoc)
        m_pDoc->UpdateAllViews(ParentView(), COLLAGE_HINT_ITEM_DESELECTED, id);
}

void Canvas::FitToClient(int cx, int cy)
{
    // Without a document or with a zero-sized collage nothing is fitted.
    if (!m_pDoc || m_pDoc->m_nWidth < 1 || m_pDoc->m_nHeight < 1)
        return;
    const int W = m_pDoc->m_nWidth, H = m_pDoc->m_nHeight;
    const double aspect = static_cast<double>(W) / H;
    int w = W, h = H;
    // The canvas shrinks to fit but never grows, width first and then height, keeping the aspect:
    // 1024x768 in 800x500 gives 800x600, then 666x500, a zoom of 666/1024, about 0.65.
    if (W > cx) {
        w = cx;
        h = static_cast<int>(cx / aspect);
    }
    if (h > cy) {
        h = cy;
        w = static_cast<int>(aspect * cy);
    }
    // A view too small for any canvas keeps the last fit (a zoom of 0 or less would follow).
    if (w < 1 || h < 1)
        return;
    const double zoom = static_cast<double>(w) / W;
    // A tracker is rebuilt when the zoom changes or when its own zoom differs, as for one added at
    // an earlier zoom; every tracker is placed again either way.
    const bool newZoom = zoom != m_dZoom;
    m_dZoom = zoom;
    for (const auto& t : m_trackers) {
        if (newZoom || t->m_dZoom != zoom) {
            t->m_dZoom = zoom;
            t->Render();
        }
        t->Place();
        t->PlacePlaceholder();
    }
    // The canvas is centred and the view's 5-pixel margin is added back: 666x500 in an 800x500
    // client area lands at x = (800-666)/2+5 = 72, y = 5.
    setGeometry((cx - w) / 2 + 5, (cy - h) / 2 + 5, w, h);
    update();
}

namespace {

// The background bitmap of `size`: the copy stretched onto black, as the export flattens it;
// plain black without a copy or when the library fails. Any thread.
QImage BackgroundBitmap(const Magick::Image* copy, QSize size)
{
    QImage bitmap;
    // Without a picture the ground is plain black: no library picture of the
    // canvas's size to make and convert (at start-up and at every resize).
    if (copy) {
        try {
            // The trailing "!" makes the library's geometry scale to exactly this size, ignoring
            // the aspect.
            const std::string box = FormatString("%dx%d!", size.width(), size.height());
            Magick::Image img(Magick::Geometry(box), Magick::Color("black"));
            Magick::Image scaled = *copy;
            scaled.scale(Magick::Geometry(box));
            img.classType(Magick::DirectClass);
            img.composite(scaled, 0, 0, Magick::OverCompositeOp);
            bitmap = ImageToHBitmap(img, true);
        } catch (const Magick::Exception&) {
            bitmap = QImage();
        }
    }
    if (bitmap.isNull()) {
        bitmap = QImage(size, QImage::Format_ARGB32_Premultiplied);
        bitmap.fill(Qt::black);
    }
    return bitmap;
}

} // namespace

bool Canvas::BackgroundChanged() const
{
    // Tells whether the document names a background other than the one on screen; without a
    // document it is false.
    return m_pDoc && m_pDoc->GetBackground() != m_strBackgroundShown;
}

void Canvas::CancelBackgroundLoad()
{
    // With no batch nothing was started, so only the record is dropped.
    if (m_backgroundLoad && m_loads)
        m_loads->Cancel(m_backgroundLoad->ticket);
    m_backgroundLoad.reset();
}

void Canvas::UpdateBackground()
{
    if (!m_pDoc)
        return;
    // A canvas with no size yet has no bitmap to build.
    const int cw = width(), ch = height();
    if (cw < 1 || ch < 1)
        return;
    const QSize size(cw, ch);
    const QString path = m_pDoc->GetBackground();
    // The same background at the same size (a collage opened at the size shown): the bitmap
    // made from the kept copy would come out the same.
    if (!m_hBackground.isNull() && m_hBackground.size() == size && path == m_strBackgroundShown &&
        (path.isEmpty() || (m_bBackgroundRead && path == m_strBackgroundRead))) {
        update();
        return;
    }
    if (path.isEmpty()) {
        // Nothing of an earlier background is kept.
        CancelBackgroundLoad();
        m_background = Magick::Image();
        m_strBackgroundRead.clear();
        m_bBackgroundRead = false;
        m_hBackground = BackgroundBitmap(nullptr, size);
        m_strBackgroundShown = path;
        update();
        return;
    }
    // A copy too small for a larger canvas is decoded again, unless it is the whole picture.
    const bool tooSmall =
        m_background.isValid() &&
        (static_cast<int>(m_background.columns()) < cw || static_cast<int>(m_background.rows()) < ch) &&
        (static_cast<int>(m_background.columns()) < m_backgroundFull.width() ||
         static_cast<int>(m_background.rows()) < m_backgroundFull.height());
    // Example: a copy decoded at 800x600 from a 3000x2000 file is too small for a 1024x768 canvas
    // and is decoded again; from an 800x600 file it is reused and stretched. A path whose read
    // failed, with no copy kept, shows black again without a new decode.
    if (m_bBackgroundRead && path == m_strBackgroundRead && !tooSmall) {
        CancelBackgroundLoad();
        m_hBackground = BackgroundBitmap(m_background.isValid() ? &m_background : nullptr, size);
        m_strBackgroundShown = path;
        update();
        return;
    }
    // Decoded on a worker; black meanwhile. One already on its way for this picture and size
    // goes on.
    if (m_backgroundLoad && m_backgroundLoad->path == path && m_backgroundLoad->size == size)
        return;
    // The old copy is released and black is shown at once, so the previous background never stays
    // under the new path.
    CancelBackgroundLoad();
    m_background = Magick::Image(); // the old copy goes before the new one is decoded
    m_bBackgroundRead = false;
    m_strBackgroundRead.clear();
    m_hBackground = BackgroundBitmap(nullptr, size);
    m_strBackgroundShown = path;
    update();
    if (!m_loads)
        m_loads = std::make_unique<DecodeBatch>();
    struct Decoded
    {
        Magick::Image copy;
        QSize full;
        QImage bitmap;
        bool read = false;
    };
    // The path is resolved before the piece starts, so the worker step captures only the file
    // name.
    const QString file = ResolveStoredPath(path);
    auto onLoaded = [this, path, size](const std::shared_ptr<Decoded>& decoded) {
        // A failed or cancelled decode still marks the path as read, so later calls show black for
        // it without decoding again until the background changes.
        m_backgroundLoad.reset();
        if (decoded && decoded->read) {
            m_background = decoded->copy;
            m_backgroundFull = decoded->full;
        }
        m_strBackgroundRead = path;
        m_bBackgroundRead = true;
        // The worker's bitmap is used only if the canvas still has the size it was made for;
        // otherwise one is made from the copy at the current size.
        m_hBackground =
            decoded && !decoded->bitmap.isNull() && width() == size.width() && height() == size.height()
                ? decoded->bitmap
                : BackgroundBitmap(m_background.isValid() ? &m_background : nullptr, this->size());
        update();
    };
    // The record keeps the path and size, so a repeated request for both leaves this piece
    // running.
    m_backgroundLoad = BackgroundLoad{path, size, 0};
    m_backgroundLoad->ticket = m_loads->Start(
        [file, size, onLoaded]() -> DecodeBatch::Finish {
            auto decoded = std::make_shared<Decoded>();
            Magick::Image img;
            QSize full;
            // A decode that succeeds while the library is being stopped is discarded.
            if (LoadImageReduced(img, file, kBifPrefix, size, &full) && !ImageLibraryStop::Requested()) {
                decoded->copy = img;
                // An empty full size means the decoded picture is taken as the whole file.
                decoded->full = full.isEmpty()
                                    ? QSize(static_cast<int>(img.columns()), static_cast<int>(img.rows()))
                                    : full;
                decoded->read = true;
            }
            decoded->bitmap = BackgroundBitmap(decoded->read ? &decoded->copy : nullptr, size);
            // When the library is stopping, no finish step is returned and the canvas is left as
            // it is.
            if (ImageLibraryStop::Requested())
                return {};
            return [onLoaded, decoded] { onLoaded(decoded); };
        },
        [onLoaded] { onLoaded(nullptr); });
}

Magick::Image Canvas::Compose(QStringList* screenSized)
{
    // Every photo goes in: those still on their way are taken from their files.
    FinishLoadsNow();
    // Document size, not screen size, so the result is at full resolution; matte gives the picture
    // an alpha channel.
    const int W = m_pDoc->m_nWidth, H = m_pDoc->m_nHeight;
    Magick::Image img(Magick::Geometry(FormatString("%dx%d!", W, H)), Magick::Color("black"));
    img.classType(Magick::DirectClass);
    img.matte(true);
    // The export reads the background at full resolution; the screen copy is not enough.
    const QString bgPath = m_pDoc->GetBackground();
    Magick::Image bg;
    // An unreadable background leaves the black ground, and the composition goes on.
    if (!bgPath.isEmpty() && LoadBifImage(bg, ResolveStoredPath(bgPath))) {
        bg.scale(Magick::Geometry(FormatString("%dx%d!", W, H)));
        img.composite(bg, 0, 0, Magick::OverCompositeOp);
    }
    for (const auto& t : m_trackers) {
        bool fromScreenCopy = false;
        // Trackers draw in list order; one that had to use its screen copy says so through the
        // flag, and its item's path is collected.
        t->RenderTo(img, &fromScreenCopy);
        if (fromScreenCopy && screenSized) {
            // With no list, as when printing, nothing is collected.
            if (const CollageItem* item = t->GetItem())
                screenSized->append(item->path);
        }
    }
    return img;
}

bool Canvas::Export(const QString& path)
{
    if (!m_pDoc)
        return false;
    // The writer is chosen from the file's extension; an unknown extension fails before anything
    // is composed.
    const std::string coder = WriterForExtension(QFileInfo(path).suffix().toStdString());
    if (coder.empty()) {
        ReportExportFailure(path, QStringLiteral("This file type cannot be written."));
        return false;
    }
    SetStatus(QStringLiteral("Saving %1...").arg(path));
    QApplication::setOverrideCursor(Qt::WaitCursor);
    QString reason;
    bool ok = false;
    QStringList screenSized;
    // Composing, encoding and writing may throw; the exception's message becomes the reason shown.
    try {
        Magick::Image img = Compose(&screenSized);
        Magick::Blob blob;
        EncodePicture(img, coder, kExportQuality, blob);
        // An empty blob counts as a failed encoding.
        if (blob.length() == 0)
            reason = QStringLiteral("The picture could not be encoded.");
        else if (!WriteFileSafely(WideToAnsi(path), blob.data(), blob.length(),
                                  "." + QFileInfo(path).suffix().toStdString(), SafeWriteMode::Document))
            reason = QStringLiteral("The file could not be written.");
        else
            ok = true;
    } catch (const std::exception& e) {
        reason = QString::fromLocal8Bit(e.what());
    }
    // The composed picture and its encoding are gone; off this thread.
    PixelMemory::ReturnFreedMemory();
    QApplication::restoreOverrideCursor();
    SetStatus(QString());
    // A failure is reported with its reason; a success that used screen copies gets an
    // informational notice instead.
    if (!ok)
        ReportExportFailure(path, reason);
    else if (!screenSized.isEmpty())
        AfxMessageBox(ScreenSizeNotice(screenSized), MB_OK | MB_ICONINFORMATION);
    return ok;
}

int Canvas::HitTest(CPoint pt) const
{
    // Back to front, so the topmost photo (the last drawn) wins; the rotate handle counts as part
    // of the photo.
    for (auto it = m_trackers.rbegin(); it != m_trackers.rend(); ++it) {
        const PhotoTracker& t = **it;
        if (t.GetRotateHandleRect().PtInRect(pt) || t.HitTest(pt) != CRectTracker::hitNothing)
            return t.m_nItemId;
    }
    return -1;
}

int Canvas::OnMouseDown(CPoint pt)
{
    // A press off the selected photo deselects it; the rotate handle counts as the middle, so it
    // keeps the selection.
    if (m_nSelected != -1) {
        const std::shared_ptr<PhotoTracker> t = FindTracker(m_nSelected);
        const int hit = !t                                      ? -1
                        : t->GetRotateHandleRect().PtInRect(pt) ? CRectTracker::hitMiddle
                                                                : t->HitTest(pt);
        if (hit == CRectTracker::hitNothing)
            DeselectTracker(m_nSelected);
    }
    // With nothing selected, the photo under the press is selected and announced to the other
    // views.
    if (m_nSelected == -1) {
        const int id = HitTest(pt);
        if (id != -1) {
            SelectTracker(id);
            if (m_pDoc && m_nSelected == id)
                m_pDoc->UpdateAllViews(ParentView(), COLLAGE_HINT_SELECT_ITEM, id);
        }
    }
    if (m_nSelected != -1) {
        // Keep the tracker alive through its drag loop, whatever the loop's handlers do.
        if (const std::shared_ptr<PhotoTracker> t = FindTracker(m_nSelected))
            return t->TrackMouse(this, pt);
    }
    // -1 when no photo is under the press.
    return -1;
}

void Canvas::Paint(QPainter* painter)
{
    // Before any bitmap exists the canvas is painted black.
    if (m_hBackground.isNull()) {
        painter->fillRect(rect(), Qt::black);
    } else {
        // The background is opaque: copied, not blended.
        const QPainter::CompositionMode mode = painter->compositionMode();
        painter->setCompositionMode(QPainter::CompositionMode_Source);
        painter->drawImage(0, 0, m_hBackground);
        painter->setCompositionMode(mode);
    }
    // Photos in list order, then the selected one's frame and handles last, so no photo hides
    // them.
    for (const auto& t : m_trackers)
        t->DrawImage(painter);
    if (m_nSelected != -1) {
        if (const std::shared_ptr<PhotoTracker> t = FindTracker(m_nSelected))
            t->DrawTracker(painter);
    }
}

void Canvas::TakeListOrder()
{
    if (!m_pDoc)
        return;
    const CollageItemList& items = m_pDoc->m_items;
    // The sort is stable, so trackers with equal indexes keep their relative order.
    std::stable_sort(m_trackers.begin(), m_trackers.end(), [&items](const auto& a, const auto& b) {
        return items.IndexOf(a->m_nItemId) < items.IndexOf(b->m_nItemId);
    });
}

void Canvas::BringToTop(int id)
{
    if (!m_pDoc || !FindTracker(id))
        return;
    m_pDoc->m_items.BringToTop(id);
    TakeListOrder();
    update();
}

void Canvas::MoveUp(int id)
{
    const std::shared_ptr<PhotoTracker> t = FindTracker(id);
    // The top tracker cannot move up and the bottom one cannot move down.
    if (!m_pDoc || !t || t == m_trackers.back())
        return;
    m_pDoc->m_items.MoveUp(id);
    TakeListOrder();
    update();
}

void Canvas::MoveDown(int id)
{
    const std::shared_ptr<PhotoTracker> t = FindTracker(id);
    if (!m_pDoc || !t || t == m_trackers.front())
        return;
    m_pDoc->m_items.MoveDown(id);
    TakeListOrder();
    update();
}

// The id is taken and cleared first, so a command reached twice acts only once.
void Canvas::OnContextCommand(void (Canvas::*action)(int))
{
    if (m_nContextItem == -1)
        return;
    const int id = m_nContextItem;
    m_nContextItem = -1;
    (this->*action)(id);
}

// Deletion is asked of the views through COLLAGE_HINT_DELETE_SELECTED, which names no item; the
// canvas removes nothing itself here.
void Canvas::OnDelete()
{
    if (m_nContextItem == -1)
        return;
    m_nContextItem = -1;
    if (m_pDoc)
        m_pDoc->UpdateAllViews(nullptr, COLLAGE_HINT_DELETE_SELECTED);
}

void Canvas::OnRButtonUp(CPoint pt)
{
    // A right release over empty canvas opens no menu and keeps the previous context item.
    const int id = HitTest(pt);
    if (id == -1)
        return;
    m_nContextItem = id;
    const MenuItems* menu = FindMenuResource(IDR_POPUP_PHOTO);
    if (!menu || menu->empty())
        return;
    auto* popup = new QMenu(this);
    popup->setAttribute(Qt::WA_DeleteOnClose);
    // The popup's object name is the menu resource's id as text.
    popup->setObjectName(QStringLiteral("%1").arg(IDR_POPUP_PHOTO));
    FillMenu(popup, menu->front().items, this);
    popup->popup(mapToGlobal(QPoint(pt.x, pt.y)));
}

void Canvas::OnLButtonDblClk(CPoint pt)
{
    const int id = HitTest(pt);
    if (id == -1 || !m_pDoc)
        return;
    // The dialog is modal and works on the item through the document.
    ImageSettingsDlg dlg(m_pDoc, id, this);
    dlg.DoModal();
}

bool Canvas::OnSetCursor(CPoint pt)
{
    if (m_nSelected != -1) {
        if (const std::shared_ptr<PhotoTracker> t = FindTracker(m_nSelected)) {
            // The selected tracker may set the rotate cursor or a handle cursor; when it sets
            // none, the arrow is used.
            if (t->SetCursor(this, CRectTracker::hitClient, m_hRotateCursor, pt))
                return true;
        }
    }
    setCursor(Qt::ArrowCursor);
    return false;
}

void Canvas::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    Paint(&painter);
}

void Canvas::mousePressEvent(QMouseEvent* event)
{
    // Accepted so the press does not reach the view behind the canvas.
    if (event->button() == Qt::LeftButton)
        OnMouseDown(CPoint(event->position().toPoint()));
    event->accept();
}

void Canvas::mouseReleaseEvent(QMouseEvent* event)
{
    // Accepting the release keeps it from the view, whose left-release handler would otherwise
    // clear the selection just made.
    if (event->button() == Qt::RightButton)
        OnRButtonUp(CPoint(event->position().toPoint()));
    event->accept();
}

void Canvas::mouseDoubleClickEvent(QMouseEvent* event)
{
    // The first press of the pair has selected the photo; no second press follows.
    if (event->button() == Qt::LeftButton)
        OnLButtonDblClk(CPoint(event->position().toPoint()));
    event->accept();
}

void Canvas::mouseMoveEvent(QMouseEvent* event)
{
    OnSetCursor(CPoint(event->position().toPoint()));
    event->accept();
}

void Canvas::contextMenuEvent(QContextMenuEvent* event)
{
    // The mouse's request arrives right after the right press: the release opens "Photo".
    // The keyboard's goes on to the view, which shows "Edit".
    if (event->reason() == QContextMenuEvent::Mouse)
        event->accept();
    else
        event->ignore();
}

void Canvas::dragEnterEvent(QDragEnterEvent* event)
{
    // The drop target picks the drop action for the data and point on every enter and move.
    event->setDropAction(m_dropTarget.OnDragOver(event->mimeData(), CPoint(event->position().toPoint())));
    event->accept();
}

void Canvas::dragMoveEvent(QDragMoveEvent* event)
{
    event->setDropAction(m_dropTarget.OnDragOver(event->mimeData(), CPoint(event->position().toPoint())));
    event->accept();
}

void Canvas::dropEvent(QDropEvent* event)
{
    // A refused drop is ignored, so the source does not see a copy.
    if (m_dropTarget.OnDrop(event->mimeData(), CPoint(event->position().toPoint()))) {
        event->setDropAction(Qt::CopyAction);
        event->accept();
    } else {
        event->ignore();
    }
}
