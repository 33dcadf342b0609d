/*
 * Hosts the collage canvas as a child widget, keeps it fitted and centred in the view, and paints
 * the gray ground around it with a drop shadow. Document hints arrive in OnUpdate and become
 * canvas calls: adding, removing, selecting and refreshing trackers, rebuilding the background,
 * refitting or exporting. Hints that reach trackers rely on the document pointer the canvas gets
 * in OnInitialUpdate. Resizes are gathered through a zero-delay timer and the m_bFitPending flag,
 * so one refit serves a whole burst. Printing has the canvas compose the collage at full size and
 * scales that picture into the printable area.
 */
#include "collage/CZarnovaView.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QPrinter>
#include <QScreen>
#include <QTimer>

#include "collage/CExtWndShadow.h"
#include "collage/CZarnovaDoc.h"
#include "collage/Canvas.h"
#include "collage/CollageHint.h"
#include "collage/PhotoTracker.h"
#include "common/ImageHelpers.h"
#include "framework/AfxMessageBox.h"
#include "framework/CContextMenuManager.h"
#include "framework/CPrintInfo.h"
#include "framework/CWinAppEx.h"
#include "framework/MenuResource.h"
#include "res/ResourceIds.h"

namespace {

const QColor kGround(190, 190, 190);

int HintId(const QVariant& hint)
{
    // A hint without a value gives -1, the same value the canvas uses for no selection.
    return hint.isValid() ? hint.toInt() : -1;
}

} // namespace

CZarnovaView::CZarnovaView(QWidget* parent) : CView(parent), m_canvas(std::make_unique<Canvas>(this))
{
    EnableStandardPrintCommands();
    setAttribute(Qt::WA_OpaquePaintEvent);
    // The canvas starts with no size; FitCanvas gives it one once the document is known.
    m_canvas->setGeometry(0, 0, 0, 0);
    m_canvas->show();
}

CZarnovaView::~CZarnovaView()
{
    // The canvas's trackers point into the document; they go first.
    m_canvas.reset();
}

CZarnovaDoc* CZarnovaView::GetDocument() const
{
    return static_cast<CZarnovaDoc*>(CView::GetDocument());
}

void CZarnovaView::OnInitialUpdate()
{
    // FitToClient returns at once without a document, so the pointer is set before the fit.
    m_canvas->m_pDoc = GetDocument();
    FitCanvas();
    // The update carries no hint value, so any id it reads is -1.
    OnUpdate(nullptr, 3, QVariant());
}

void CZarnovaView::FitCanvas()
{
    // Clearing the flag here also empties a refit still queued by resizeEvent, because the queued
    // step checks it.
    m_bFitPending = false;
    // The 10 pixels leave a 5-pixel margin on each side, which FitToClient adds back when it
    // centres the canvas.
    m_canvas->FitToClient(width() - 10, height() - 10);
    m_canvas->UpdateBackground();
    m_canvas->update();
    update();
}

void CZarnovaView::OnUpdate(CView*, LPARAM lHint, const QVariant& hint)
{
    // Item hints carry the item's id; the export hint carries a path instead, read below with
    // toString.
    const int id = HintId(hint);
    switch (lHint) {
    case COLLAGE_HINT_REDRAW:
        // The document's list order changed, so the trackers are sorted again and the paint order
        // follows it.
        m_canvas->TakeListOrder();
        m_canvas->update();
        break;
    case COLLAGE_HINT_ITEM_ADDED:
        m_canvas->AddTracker(id);
        break;
    case COLLAGE_HINT_ITEM_REMOVED:
        m_canvas->RemoveTracker(id);
        break;
    case COLLAGE_HINT_ITEMS_CLEARED:
        m_canvas->RemoveAllTrackers();
        // A collage file read sends this after its background: when the read then fails,
        // no later update shows that background, and the old one must not stay.
        if (m_canvas->BackgroundChanged())
            m_canvas->UpdateBackground();
        break;
    case COLLAGE_HINT_SELECT_ITEM:
        // Selecting the id already selected keeps it; otherwise the old one is deselected first,
        // which itself sends COLLAGE_HINT_ITEM_DESELECTED through the document.
        if (m_canvas->m_nSelected != -1 && m_canvas->m_nSelected != id)
            m_canvas->DeselectTracker(m_canvas->m_nSelected);
        m_canvas->SelectTracker(id);
        break;
    case COLLAGE_HINT_BACKGROUND_CHANGED:
        m_canvas->UpdateBackground();
        m_canvas->update();
        break;
    case COLLAGE_HINT_CANVAS_RESIZED:
        FitCanvas();
        break;
    case COLLAGE_HINT_EXPORT:
        m_canvas->Export(hint.toString());
        break;
    case COLLAGE_HINT_ITEM_CHANGED:
        // false rebuilds the photo's picture, not only its outline, and clears the rotating flag
        // set by the hint below.
        m_canvas->RefreshTracker(false, id);
        break;
    case COLLAGE_HINT_ITEM_ROTATING:
        if (const std::shared_ptr<PhotoTracker> t = m_canvas->FindTracker(id)) {
            // Only the flag is set here, so the tracker is drawn as rotating until a later item
            // change rebuilds it.
            t->m_bRotating = true;
            m_canvas->update();
        }
        break;
    default:
        break;
    }
}

void CZarnovaView::OnEraseBkgnd(QPainter* pPainter)
{
    pPainter->fillRect(rect(), kGround);
}

void CZarnovaView::OnDraw(QPainter* pPainter)
{
    if (!GetDocument())
        return;
    const QRect r = m_canvas->geometry();
    // Before the first fit, or in a view too small for any canvas, only the ground is painted.
    if (r.isEmpty())
        return;
    CExtWndShadow shadow;
    // The shadow area starts 2 pixels above and left of the canvas and ends at its right edge and
    // one pixel below it: a 100x80 canvas at (5,5) gives (3,3)-(105,86).
    shadow.m_rcArea = CRect(r.left() - 2, r.top() - 2, r.left() + r.width(), r.top() + r.height() + 1);
    shadow.m_nDepth = 5;
    shadow.m_nMinBrightness = 50;
    shadow.m_nMaxBrightness = 100;
    shadow.m_clrGround = kGround;
    if (shadow.m_rcArea.IsRectEmpty())
        return;
    // A positive m_nScreenDepth overrides the screen's depth, and 32 is assumed without a screen;
    // above 8 bits the bitmap shadow is used, otherwise the pattern.
    int depth = m_nScreenDepth;
    if (depth <= 0)
        depth = screen() ? screen()->depth() : 32;
    if (depth > 8)
        shadow.PaintDib(*pPainter);
    else
        shadow.PaintPattern(*pPainter);
}

void CZarnovaView::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    // The ground comes first and the shadow over it; the canvas child then paints itself on top.
    OnEraseBkgnd(&painter);
    OnPrepareDC(&painter, nullptr);
    OnDraw(&painter);
}

void CZarnovaView::resizeEvent(QResizeEvent* event)
{
    CView::resizeEvent(event);
    // Every resize of one event-loop turn is served by one refit.
    if (m_bFitPending)
        return;
    m_bFitPending = true;
    // The refit runs after this event-loop turn; if FitCanvas ran meanwhile, for instance from a
    // resize hint, the cleared flag makes this step do nothing.
    QTimer::singleShot(0, this, [this] {
        if (m_bFitPending)
            FitCanvas();
    });
}

void CZarnovaView::mouseReleaseEvent(QMouseEvent* event)
{
    // The canvas accepts its own presses, so this left release comes from a click on the gray
    // ground, and that click clears the selection.
    if (event->button() == Qt::LeftButton && m_canvas->m_nSelected != -1)
        m_canvas->DeselectTracker(m_canvas->m_nSelected);
    CView::mouseReleaseEvent(event);
}

void CZarnovaView::contextMenuEvent(QContextMenuEvent* event)
{
    // A right click on the view shows nothing; only the keyboard's request opens "Edit".
    event->accept();
    if (event->reason() == QContextMenuEvent::Mouse)
        return;
    const QPoint at = event->globalPos();
    if (CWinAppEx* app = AfxGetApp()) {
        if (CContextMenuManager* manager = app->GetContextMenuManager()) {
            // The application's context menu manager shows the menu when it can; otherwise a plain
            // QMenu is built from the resource's first entry.
            if (manager->ShowPopupMenu(IDR_POPUP_EDIT, at.x(), at.y(), this, true))
                return;
        }
    }
    const MenuItems* menu = FindMenuResource(IDR_POPUP_EDIT);
    if (!menu || menu->empty())
        return;
    auto* popup = new QMenu(this);
    // The popup deletes itself once closed, so repeated requests leave no menus behind.
    popup->setAttribute(Qt::WA_DeleteOnClose);
    FillMenu(popup, menu->front().items, this);
    popup->popup(at);
}

bool CZarnovaView::OnPreparePrinting(CPrintInfo* pInfo)
{
    // The collage always prints on a single page.
    pInfo->SetMaxPage(1);
    return DoPreparePrinting(pInfo);
}

void CZarnovaView::OnPrint(QPainter* pPainter, CPrintInfo* pInfo)
{
    if (!GetDocument())
        return;
    QImage picture;
    QString reason;
    QApplication::setOverrideCursor(Qt::WaitCursor);
    try {
        // Compose also finishes photos still loading, which can take a while, so the wait cursor
        // covers it; an exception's message becomes the reason shown to the user.
        picture = ImageToHBitmap(m_canvas->Compose(), false);
        if (picture.isNull())
            reason = QStringLiteral("The picture could not be made.");
    } catch (const std::exception& e) {
        reason = QString::fromLocal8Bit(e.what());
    }
    QApplication::restoreOverrideCursor();
    // A null picture stops printing whether it came from an exception or a failed conversion.
    if (picture.isNull()) {
        pInfo->m_bContinuePrinting = false;
        // Only a painter that draws on the printer itself aborts the printer's job.
        if (QPrinter* printer = pInfo->GetPrinter(); printer && pPainter->device() == printer)
            printer->abort();
        AfxMessageBox(QStringLiteral("The collage could not be printed.\n\n%1").arg(reason),
                      MB_OK | MB_ICONEXCLAMATION);
        return;
    }
    QRect area = pInfo->m_rectDraw.toQRect();
    // An empty drawing rectangle falls back to the whole device.
    if (area.isEmpty() && pPainter->device())
        area = QRect(0, 0, pPainter->device()->width(), pPainter->device()->height());
    // Example: a 1024x768 collage in a 4800x6000 area fits as 4800x3600, with 1200 pixels above
    // and below it.
    const QSize fitted = picture.size().scaled(area.size(), Qt::KeepAspectRatio);
    if (fitted.isEmpty())
        return;
    const QRect target(area.x() + (area.width() - fitted.width()) / 2,
                       area.y() + (area.height() - fitted.height()) / 2, fitted.width(), fitted.height());
    pPainter->setRenderHint(QPainter::SmoothPixmapTransform, true);
    // RGB32 has no alpha channel, so the printed picture is opaque.
    pPainter->drawImage(target, picture.convertToFormat(QImage::Format_RGB32));
}
