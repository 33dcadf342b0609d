#include "batch/CTolvaneView.h"

#include <algorithm>
#include <utility>

#include <QBuffer>
#include <QContextMenuEvent>
#include <QDragEnterEvent>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>

#include "batch/BatchHint.h"
#include "batch/BatchResources.h"
#include "batch/BatchStatus.h"
#include "batch/CTolvaneDoc.h"
#include "batch/PreviewWorker.h"
#include "batch/overlays/IObject.h"
#include "common/IFrameServices.h"
#include "common/PaneHint.h"
#include "common/PictureDragData.h"
#include "framework/CArchive.h"
#include "framework/CContextMenuManager.h"
#include "framework/CPrintInfo.h"
#include "res/ResourceIds.h"

namespace {

// Everything of an overlay a dialog may change, to tell whether OK changed it.
QByteArray ObjectState(const IObject& object)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    CArchive ar(&buffer, CArchive::store);
    const CRect& r = object.m_rect;
    ar << quint8(object.m_bEnabled ? 1 : 0) << qint32(r.left) << qint32(r.top) << qint32(r.right)
       << qint32(r.bottom) << qint32(object.m_ptAnchor.x) << qint32(object.m_ptAnchor.y);
    object.Store(ar);
    return bytes;
}

CRect RepaintRect(const IObject& object)
{
    CRect trueRect;
    object.GetTrueRect(&trueRect);
    CRect bounds;
    object.GetBounds(&bounds);
    return CRect::Union(trueRect, bounds);
}

} // namespace

CTolvaneView::CTolvaneView(QWidget* parent) : CScrollView(parent)
{
    InitBatchResources();
    RegisterBatchMenus();
    EnableStandardPrintCommands();
    AddCommand(ID_OBJECT_PROPERTIES, [this] { OnObjectProperties(); });
    AddCommand(ID_OBJECT_HIDE, [this] { OnObjectHide(); });
    setAcceptDrops(true);
    setMouseTracking(true);
    setAttribute(Qt::WA_OpaquePaintEvent);
    m_worker = std::make_unique<PreviewWorker>(
        [this](std::unique_ptr<PreviewResult> result) { OnPreviewResult(std::move(result)); });
    m_busyTimer.setSingleShot(true);
    connect(&m_busyTimer, &QTimer::timeout, this, [this] { BeginBusy(); });
}

CTolvaneView::~CTolvaneView()
{
    // The worker stops and joins before the view it reports to goes.
    m_worker.reset();
}

CTolvaneDoc* CTolvaneView::GetDocument() const
{
    return dynamic_cast<CTolvaneDoc*>(CView::GetDocument());
}

bool CTolvaneView::IsBuilding() const
{
    return m_worker->IsBusy();
}

void CTolvaneView::OnInitialUpdate()
{
    // Called on every New and Open: a preview already shown keeps its sizes
    // until the refresh replaces it.
    if (m_nImageWidth == 0 || m_nImageHeight == 0)
        SetScrollSizes(MM_TEXT, CSize(0, 0));
    OnUpdate(nullptr, BATCH_HINT_REFRESH_PREVIEW, QVariant());
}

void CTolvaneView::OnUpdate(CView*, LPARAM lHint, const QVariant& hint)
{
    switch (lHint) {
    case BATCH_HINT_REFRESH_PREVIEW:
        RequestPreview();
        break;
    case BATCH_HINT_CLEAR_PREVIEW:
        // A build still running for the old photo is dropped when it arrives.
        m_clearedGeneration = ++m_generation;
        m_worker->CancelPending();
        m_worker->Dispose(std::exchange(m_preview, QImage()));
        ClearSelection();
        update();
        if (!m_worker->IsBusy()) {
            EndBusy();
            emit PreviewSettled();
        }
        break;
    case BATCH_HINT_OBJECT_HIDDEN:
        if (IObject* object = HintObject(hint)) {
            const CRect r = RepaintRect(*object);
            if (object == m_pSelected) {
                object->m_nStyle = 0;
                object->m_bEnabled = false;
                m_pSelected = nullptr;
            }
            update(r.toQRect());
        }
        break;
    case BATCH_HINT_OBJECT_SHOWN:
        if (IObject* object = HintObject(hint))
            InvalidateObject(object);
        break;
    default:
        break;
    }
}

void CTolvaneView::RequestPreview()
{
    CTolvaneDoc* doc = GetDocument();
    if (!doc || doc->m_strCurrent.isEmpty())
        return;
    std::unique_ptr<PreviewRequest> request = PreviewRequest::Take(*doc);
    request->generation = ++m_generation;
    m_worker->Request(std::move(request));
    // A build that takes long shows that it is working.
    if (!m_bBusyShown)
        m_busyTimer.start(m_nBusyDelayMs);
}

void CTolvaneView::SetBusyDelay(int ms)
{
    m_nBusyDelayMs = std::max(0, ms);
}

void CTolvaneView::BeginBusy()
{
    if (m_bBusyShown || !m_worker->IsBusy())
        return;
    m_bBusyShown = true;
    setCursor(Qt::BusyCursor);
    ShowBatchStatus(QString::fromLatin1(kBuildingText));
}

void CTolvaneView::EndBusy()
{
    m_busyTimer.stop();
    if (!m_bBusyShown)
        return;
    m_bBusyShown = false;
    unsetCursor();
    // A message a result put there stays; only the working text goes.
    if (!m_bStatusSet)
        ShowBatchStatus(QString());
}

void CTolvaneView::OnPreviewResult(std::unique_ptr<PreviewResult> result)
{
    // A result is shown when it is readable and newer than the preview on
    // the screen: a build overtaken by a newer request may still show until
    // that one arrives, but never replaces it, and nothing built before a
    // clear shows after it. A fallback built for an unreadable newest photo
    // counts by the generation of the photo it shows. The message belongs to
    // the newest request alone (none: a fault shown before is gone).
    const bool current = result->generation == m_generation && !result->fallback;
    if (result->status != PreviewResult::Abandoned && result->generation > m_clearedGeneration) {
        if (current) {
            ShowBatchStatus(result->message);
            m_bStatusSet = !result->message.isEmpty();
        }
        if (result->status != PreviewResult::Unreadable && !result->image.isNull() &&
            result->generation > m_shownGeneration) {
            m_shownGeneration = result->generation;
            // The picture shown before is freed on the worker: unmapping a
            // large one here would stall the window.
            m_worker->Dispose(std::exchange(m_preview, std::move(result->image)));
            const QSize full = result->fullSize.isEmpty() ? m_preview.size() : result->fullSize;
            m_nImageWidth = full.width();
            m_nImageHeight = full.height();
            SetScrollSizes(MM_TEXT, CSize(m_nImageWidth, m_nImageHeight));
            PlaceObjects();
            update();
        }
    }
    // A picture not shown goes the same way.
    m_worker->Dispose(std::move(result->image));
    if (!m_worker->IsBusy()) {
        EndBusy();
        m_bStatusSet = false;
        emit PreviewSettled();
    }
}

CPoint CTolvaneView::PictureOrigin() const
{
    const CRect client = GetClientRect();
    const int dx = client.Width() > m_nImageWidth ? (client.Width() - m_nImageWidth) / 2 : 0;
    const int dy = client.Height() > m_nImageHeight ? (client.Height() - m_nImageHeight) / 2 : 0;
    return LogicalToClient(CPoint(dx, dy));
}

void CTolvaneView::PlaceObjects()
{
    CTolvaneDoc* doc = GetDocument();
    if (!doc)
        return;
    const CPoint origin = PictureOrigin();
    for (const auto& object : doc->m_objects) {
        object->m_rect.MoveToXY(origin.x + object->m_ptAnchor.x, origin.y + object->m_ptAnchor.y);
        object->m_rectBounds = object->m_rect;
    }
}

void CTolvaneView::OnSize(int cx, int cy)
{
    CScrollView::OnSize(cx, cy);
    if (GetDocument() && m_nImageWidth != 0 && m_nImageHeight != 0)
        PlaceObjects();
}

bool CTolvaneView::OnScrollBy(CSize sizeScroll, bool bDoScroll)
{
    const CPoint before = GetScrollPosition();
    if (!CScrollView::OnScrollBy(sizeScroll, bDoScroll))
        return false;
    if (bDoScroll) {
        if (CTolvaneDoc* doc = GetDocument()) {
            const CPoint after = GetScrollPosition();
            const int dx = after.x - before.x;
            const int dy = after.y - before.y;
            for (const auto& object : doc->m_objects) {
                object->m_rect.OffsetRect(-dx, -dy);
                object->m_rectBounds.OffsetRect(-dx, -dy);
            }
        }
    }
    return true;
}

void CTolvaneView::OnDraw(QPainter* pPainter)
{
    if (!GetDocument())
        return;
    // The painter's origin follows the scroll position; the ground covers
    // the whole visible client whatever that position.
    const CPoint scroll = GetScrollPosition();
    const CRect client = GetClientRect();
    const QRect visible(scroll.x, scroll.y, std::max(client.Width(), 1), std::max(client.Height(), 1));
    const QRect exposed =
        pPainter->hasClipping() ? pPainter->clipBoundingRect().toAlignedRect() & visible : visible;
    pPainter->fillRect(exposed, QColor::fromRgb(kGround));
    if (m_preview.isNull())
        return;
    const int x = client.Width() > m_nImageWidth ? (client.Width() - m_nImageWidth) / 2 : 0;
    const int y = client.Height() > m_nImageHeight ? (client.Height() - m_nImageHeight) / 2 : 0;
    // Only the exposed part of the picture is copied; a picture over the
    // budget is held smaller than it is laid out and enlarged here.
    const QRect picture(x, y, m_nImageWidth, m_nImageHeight);
    const QRect target = picture & exposed;
    if (!target.isEmpty()) {
        if (m_preview.size() == picture.size()) {
            pPainter->drawImage(target.topLeft(), m_preview, target.translated(-x, -y));
        } else {
            const double sx = double(m_preview.width()) / picture.width();
            const double sy = double(m_preview.height()) / picture.height();
            const QRectF source((target.x() - x) * sx, (target.y() - y) * sy, target.width() * sx,
                                target.height() * sy);
            pPainter->save();
            pPainter->setRenderHint(QPainter::SmoothPixmapTransform);
            pPainter->drawImage(QRectF(target), m_preview, source);
            pPainter->restore();
        }
    }
    // Overlays and trackers live in client coordinates.
    pPainter->save();
    pPainter->resetTransform();
    DrawObjects(pPainter, true);
    pPainter->restore();
}

void CTolvaneView::DrawObjects(QPainter* painter, bool withTrackers) const
{
    CTolvaneDoc* doc = GetDocument();
    if (!doc)
        return;
    for (int i = 0; i < kShownObjects; ++i) {
        const IObject& object = *doc->m_objects[i];
        if (!object.m_bEnabled)
            continue;
        try {
            object.Draw(painter);
        } catch (const std::exception& e) {
            // The overlay is skipped; the rest of the preview still shows.
            // The library's words go to the log.
            const QString message =
                QStringLiteral("%1 %2 could not be drawn.")
                    .arg(i < CTolvaneDoc::kPhotoObjects ? QStringLiteral("Photo") : QStringLiteral("Text"))
                    .arg(i < CTolvaneDoc::kPhotoObjects ? i + 1 : i - CTolvaneDoc::kPhotoObjects + 1);
            qWarning("%s %s", qUtf8Printable(message), e.what());
            ShowBatchStatus(message);
        }
        if (withTrackers)
            object.CRectTracker::Draw(painter);
    }
}

void CTolvaneView::ClearSelection()
{
    if (!m_pSelected)
        return;
    InvalidateObject(m_pSelected);
    m_pSelected->m_nStyle = 0;
    m_pSelected = nullptr;
}

IObject* CTolvaneView::ActiveSelection() const
{
    if (!m_pSelected || m_preview.isNull() || !m_pSelected->m_bEnabled)
        return nullptr;
    return m_pSelected;
}

void CTolvaneView::InvalidateObject(const IObject* object)
{
    if (object)
        update(RepaintRect(*object).toQRect());
}

void CTolvaneView::OnLButtonDown(CPoint point)
{
    CTolvaneDoc* doc = GetDocument();
    if (!doc)
        return;
    if (m_pSelected && (!m_pSelected->m_bEnabled || m_pSelected->HitTest(point) < 0))
        ClearSelection();
    // Only what is drawn can be hit.
    if (m_preview.isNull())
        return;
    if (!m_pSelected) {
        for (int i = kShownObjects - 1; i >= 0; --i) {
            IObject* object = doc->m_objects[i].get();
            if (object->m_bEnabled && object->HitTest(point) >= 0) {
                m_pSelected = object;
                object->m_nStyle = kSelectedStyle;
                InvalidateObject(object);
                break;
            }
        }
    }
    IObject* selected = ActiveSelection();
    if (!selected || selected->HitTest(point) < 0)
        return;
    selected->m_pOwner = this;
    selected->GetBounds(&selected->m_rectBounds);
    const CPoint anchor = selected->m_ptAnchor;
    const QByteArray before = ObjectState(*selected);
    try {
        selected->Track(this, point, false, nullptr);
    } catch (const std::exception& e) {
        // A text refitted to a handle drag is drawn by the image library.
        qWarning("The overlay could not be drawn: %s", e.what());
        ShowBatchStatus(QStringLiteral("The overlay could not be drawn."));
    }
    if (!selected->WasCancelled() && (selected->m_ptAnchor != anchor || ObjectState(*selected) != before))
        doc->SetModifiedFlag(true);
    update();
}

void CTolvaneView::OnLButtonDblClk(CPoint)
{
    OnObjectProperties();
}

void CTolvaneView::OnObjectProperties()
{
    IObject* selected = ActiveSelection();
    CTolvaneDoc* doc = GetDocument();
    if (!selected || !doc)
        return;
    const QByteArray before = ObjectState(*selected);
    InvalidateObject(selected);
    selected->EditProperties(this);
    if (ObjectState(*selected) != before)
        doc->SetModifiedFlag(true);
    InvalidateObject(selected);
}

void CTolvaneView::OnObjectHide()
{
    IObject* selected = ActiveSelection();
    CTolvaneDoc* doc = GetDocument();
    if (!selected || !doc)
        return;
    doc->SetModifiedFlag(true);
    doc->UpdateAllViews(nullptr, BATCH_HINT_OBJECT_HIDDEN, ObjectHint(selected));
}

void CTolvaneView::OnRButtonUp(CPoint point)
{
    if (!ActiveSelection())
        return;
    ShowPopupMenu(IDR_OBJECT_MENU, mapToGlobal(point.toQPoint()), this);
}

void CTolvaneView::OnContextMenu(QPoint screenPos)
{
    ShowPopupMenu(IDR_FULLSCREEN_MENU, screenPos, this);
}

bool CTolvaneView::OnSetCursor(CPoint point)
{
    IObject* selected = ActiveSelection();
    return selected && selected->SetCursor(this, CRectTracker::hitClient, point);
}

bool CTolvaneView::OnDrop(const QMimeData* data)
{
    const std::optional<QString> path = PictureDragData::Read(data);
    CTolvaneDoc* doc = GetDocument();
    if (!path || !doc)
        return false;
    doc->m_strCurrent = *path;
    OnUpdate(nullptr, BATCH_HINT_REFRESH_PREVIEW, QVariant());
    if (IFrameServices* frame = IFrameServices::Get())
        frame->UpdateBatchPanes(PANE_HINT_ADD_CURRENT);
    return true;
}

void CTolvaneView::mousePressEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton) {
        OnLButtonDown(CPoint(event->position().toPoint()));
        event->accept();
        return;
    }
    CScrollView::mousePressEvent(event);
}

void CTolvaneView::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() == Qt::RightButton) {
        OnRButtonUp(CPoint(event->position().toPoint()));
        event->accept();
        return;
    }
    CScrollView::mouseReleaseEvent(event);
}

void CTolvaneView::mouseDoubleClickEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton) {
        OnLButtonDblClk(CPoint(event->position().toPoint()));
        event->accept();
        return;
    }
    CScrollView::mouseDoubleClickEvent(event);
}

void CTolvaneView::mouseMoveEvent(QMouseEvent* event)
{
    if (!OnSetCursor(CPoint(event->position().toPoint()))) {
        if (m_bBusyShown)
            setCursor(Qt::BusyCursor);
        else
            unsetCursor();
    }
    CScrollView::mouseMoveEvent(event);
}

void CTolvaneView::contextMenuEvent(QContextMenuEvent* event)
{
    // A right click ends in OnRButtonUp; only the keyboard's menu key comes here.
    if (event->reason() == QContextMenuEvent::Keyboard)
        OnContextMenu(event->globalPos());
    event->accept();
}

void CTolvaneView::dragEnterEvent(QDragEnterEvent* event)
{
    // A copy of anything is offered; the drop decides.
    event->setDropAction(Qt::CopyAction);
    event->accept();
}

void CTolvaneView::dragMoveEvent(QDragMoveEvent* event)
{
    event->setDropAction(Qt::CopyAction);
    event->accept();
}

void CTolvaneView::dragLeaveEvent(QDragLeaveEvent* event)
{
    event->accept();
}

void CTolvaneView::dropEvent(QDropEvent* event)
{
    if (OnDrop(event->mimeData())) {
        event->setDropAction(Qt::CopyAction);
        event->accept();
    } else {
        event->ignore();
    }
}

bool CTolvaneView::OnPreparePrinting(CPrintInfo* pInfo)
{
    pInfo->SetMaxPage(1);
    return DoPreparePrinting(pInfo);
}

QImage CTolvaneView::ComposeShown()
{
    if (m_preview.isNull())
        return {};
    QImage shown = m_preview.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    CTolvaneDoc* doc = GetDocument();
    if (!doc)
        return shown;
    // Overlays draw at their client rectangles: move them to the picture's
    // own coordinates for the picture, then back.
    const CPoint origin = PictureOrigin();
    for (const auto& object : doc->m_objects)
        object->m_rect.OffsetRect(-origin.x, -origin.y);
    {
        QPainter painter(&shown);
        // A preview held smaller than its layout takes the overlays at scale.
        if (m_nImageWidth > 0 && m_nImageHeight > 0 && shown.size() != QSize(m_nImageWidth, m_nImageHeight))
            painter.scale(double(shown.width()) / m_nImageWidth, double(shown.height()) / m_nImageHeight);
        DrawObjects(&painter, false);
    }
    for (const auto& object : doc->m_objects)
        object->m_rect.OffsetRect(origin.x, origin.y);
    return shown;
}

void CTolvaneView::OnPrint(QPainter* pPainter, CPrintInfo* pInfo)
{
    const QImage shown = ComposeShown();
    if (shown.isNull())
        return;
    // As large as on a 96-dpi screen, reduced to fit the page, centred.
    const QPaintDevice* device = pPainter->device();
    const double scale = device ? device->logicalDpiX() / 96.0 : 1.0;
    const QRect page = pInfo->m_rectDraw.IsRectEmpty() ? pPainter->viewport() : pInfo->m_rectDraw.toQRect();
    QSizeF size(shown.width() * scale, shown.height() * scale);
    if (size.width() > page.width() || size.height() > page.height())
        size.scale(page.size(), Qt::KeepAspectRatio);
    const QRectF target(page.left() + (page.width() - size.width()) / 2.0,
                        page.top() + (page.height() - size.height()) / 2.0, size.width(), size.height());
    pPainter->setRenderHint(QPainter::SmoothPixmapTransform);
    pPainter->drawImage(target, shown);
}
