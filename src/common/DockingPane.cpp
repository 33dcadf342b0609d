#include "common/DockingPane.h"

#include <algorithm>
#include <utility>

#include <QApplication>
#include <QCloseEvent>
#include <QFrame>
#include <QLayout>
#include <QMainWindow>
#include <QMouseEvent>
#include <QTimer>

#include "common/PaneCaption.h"
#include "common/PaneCaptionButton.h"
#include "framework/AutoHideManager.h"

namespace {

bool IsVertical(Qt::DockWidgetArea side)
{
    return side == Qt::LeftDockWidgetArea || side == Qt::RightDockWidgetArea;
}

} // namespace

DockingPane::DockingPane(QWidget* parent) : QDockWidget(parent), m_caption(new PaneCaption(this))
{
    setTitleBarWidget(m_caption);
    // A click anywhere in the pane makes it the active pane.
    setFocusPolicy(Qt::ClickFocus);
    connect(m_caption->FloatButton(), &QAbstractButton::clicked, this,
            [this] { setFloating(!isFloating()); });
    connect(m_caption->PinButton(), &QAbstractButton::clicked, this,
            [this] { SetAutoHideMode(!IsAutoHideMode()); });
    connect(this, &QDockWidget::featuresChanged, this, [this] { UpdateCaptionButtons(); });
    connect(this, &QDockWidget::topLevelChanged, this, [this](bool floating) {
        UpdateCaptionButtons();
        if (!floating)
            QTimer::singleShot(0, this, [this] { EnsureDockedExtent(); });
    });
    connect(this, &QDockWidget::dockLocationChanged, this,
            [this](Qt::DockWidgetArea area) { OnDockLocationChanged(area); });
    connect(this, &QDockWidget::windowTitleChanged, m_caption, [this] { m_caption->update(); });
    m_focusConnection = connect(qApp, &QApplication::focusChanged, this, [this] { OnFocusChanged(); });
    UpdateCaptionButtons();
}

DockingPane::~DockingPane()
{
    // Focus changes still fire while the QWidget part goes.
    disconnect(m_focusConnection);
}

bool DockingPane::Create(const QString& caption, QMainWindow* parent, const CRect& rect, bool hasGripper,
                         UINT nID, DWORD dwStyle)
{
    m_nID = nID;
    m_dwStyle = dwStyle;
    m_rectInitial = rect;
    if (parent && parentWidget() != parent)
        setParent(parent);
    setObjectName(QString::number(nID));
    setWindowTitle(caption);
    QDockWidget::DockWidgetFeatures features = DockWidgetFloatable;
    if (hasGripper)
        features |= DockWidgetMovable;
    if (CanBeClosed())
        features |= DockWidgetClosable;
    setFeatures(features);
    setAllowedAreas(Qt::AllDockWidgetAreas);
    if (!(dwStyle & PANE_STYLE_VISIBLE))
        setVisible(false);
    UpdateCaptionButtons();
    return OnCreate() != -1;
}

int DockingPane::OnCreate()
{
    auto* content = new QFrame(this);
    content->setFrameShape(QFrame::StyledPanel);
    content->setBackgroundRole(QPalette::Base);
    content->setAutoFillBackground(true);
    setWidget(content);
    return 0;
}

Qt::DockWidgetArea DockingPane::DockSide() const
{
    if (m_dwStyle & PANE_ALIGN_LEFT)
        return Qt::LeftDockWidgetArea;
    if (m_dwStyle & PANE_ALIGN_RIGHT)
        return Qt::RightDockWidgetArea;
    if (m_dwStyle & PANE_ALIGN_BOTTOM)
        return Qt::BottomDockWidgetArea;
    return Qt::TopDockWidgetArea;
}

int DockingPane::InitialExtent() const
{
    const Qt::DockWidgetArea side = DockSide();
    if (side == Qt::LeftDockWidgetArea || side == Qt::RightDockWidgetArea)
        return m_rectInitial.Width();
    return m_rectInitial.Height();
}

int DockingPane::MinimumDockedExtent(Qt::DockWidgetArea side) const
{
    auto* frame = qobject_cast<QMainWindow*>(parentWidget());
    const bool vertical = IsVertical(side);
    // The room this pane shares with the view: the view's extent and its own.
    int room = vertical ? width() : height();
    if (frame && frame->centralWidget())
        room += vertical ? frame->centralWidget()->width() : frame->centralWidget()->height();
    return std::max(0, std::min(InitialExtent(), room / 3));
}

void DockingPane::OnDockLocationChanged(Qt::DockWidgetArea area)
{
    if (area == Qt::NoDockWidgetArea)
        return;
    const Qt::DockWidgetArea previous = std::exchange(m_lastArea, area);
    UpdateCaptionButtons();
    // The first docking is the frame's (it sizes every pane); a later one on
    // another side must not leave the pane at its caption's height.
    if (previous != Qt::NoDockWidgetArea && previous != area)
        QTimer::singleShot(0, this, [this] { EnsureDockedExtent(); });
}

void DockingPane::EnsureDockedExtent()
{
    auto* frame = qobject_cast<QMainWindow*>(parentWidget());
    if (!frame || isFloating() || isHidden() || IsAutoHideMode())
        return;
    const Qt::DockWidgetArea area = frame->dockWidgetArea(this);
    if (area == Qt::NoDockWidgetArea)
        return;
    if (frame->layout())
        frame->layout()->activate();
    const bool vertical = IsVertical(area);
    const int current = vertical ? width() : height();
    const int least = MinimumDockedExtent(area);
    if (current < least)
        frame->resizeDocks({this}, {least}, vertical ? Qt::Horizontal : Qt::Vertical);

    // Along the side, when other panes share it: more than the caption. All
    // of the side's panes get their share at once, or the layout scales the
    // one size it is given.
    const QList<QDockWidget*> tabbed = frame->tabifiedDockWidgets(this);
    QList<QDockWidget*> others;
    QList<int> otherSizes;
    int room = vertical ? height() : width();
    for (QDockWidget* dock : frame->findChildren<QDockWidget*>(QString(), Qt::FindDirectChildrenOnly)) {
        if (dock == this || dock->isHidden() || dock->isFloating() || frame->dockWidgetArea(dock) != area ||
            tabbed.contains(dock))
            continue;
        others.append(dock);
        otherSizes.append(vertical ? dock->height() : dock->width());
        room += otherSizes.back();
    }
    const int along = vertical ? height() : width();
    const int leastAlong = std::min(InitialExtent(), room / 3);
    if (others.isEmpty() || along >= leastAlong)
        return;
    const int othersBefore = room - along;
    const int othersAfter = room - leastAlong;
    for (int& size : otherSizes)
        size = othersBefore > 0 ? size * othersAfter / othersBefore : othersAfter / int(otherSizes.size());
    others.append(this);
    otherSizes.append(leastAlong);
    frame->resizeDocks(others, otherSizes, vertical ? Qt::Vertical : Qt::Horizontal);
}

void DockingPane::ShowPane(bool show, bool, bool activate)
{
    if (AutoHideManager* manager = AutoHideManager::Of(this); manager && manager->IsAutoHidden(this)) {
        manager->ShowPane(this, show);
        return;
    }
    setVisible(show);
    if (show && activate)
        setFocus(Qt::OtherFocusReason);
}

bool DockingPane::SetAutoHideMode(bool on)
{
    if (on && !CanAutoHide())
        return false;
    AutoHideManager* manager = AutoHideManager::Of(this);
    return manager && manager->SetAutoHide(this, on);
}

bool DockingPane::IsAutoHideMode() const
{
    AutoHideManager* manager = AutoHideManager::Of(this);
    return manager && manager->IsAutoHidden(this);
}

bool DockingPane::IsActivePane() const
{
    return m_caption->IsActive();
}

void DockingPane::UpdateCaptionButtons()
{
    const bool autoHidden = IsAutoHideMode();
    m_caption->PinButton()->SetGlyph(autoHidden ? PaneCaptionButton::Glyph::Unpinned
                                                : PaneCaptionButton::Glyph::Pinned);
    m_caption->PinButton()->setVisible(CanAutoHide() && !isFloating());
    m_caption->FloatButton()->setVisible(!autoHidden && features().testFlag(DockWidgetFloatable));
    m_caption->update();
}

void DockingPane::OnFocusChanged()
{
    const QWidget* focus = QApplication::focusWidget();
    m_caption->SetActive(focus && (focus == this || isAncestorOf(focus)));
}

bool DockingPane::event(QEvent* event)
{
    // Qt floats or docks a pane on the double-click itself, in the middle of
    // the click: the release then goes to a window that has gone, Qt keeps
    // the button down, and no other widget gets enter or leave events until
    // the next click (an auto-hidden pane's tab stops sliding it in on
    // hover). So the turn waits until the buttons are up again.
    if (event->type() == QEvent::MouseButtonDblClick) {
        const auto* mouse = static_cast<QMouseEvent*>(event);
        if (mouse->button() == Qt::LeftButton && features().testFlag(DockWidgetFloatable) &&
            m_caption->geometry().contains(mouse->position().toPoint())) {
            if (!m_bTurnPending) {
                m_bTurnPending = true;
                QTimer::singleShot(0, this, [this] { TurnOverOnceTheButtonsAreUp(); });
            }
            event->accept();
            return true;
        }
    }
    return QDockWidget::event(event);
}

void DockingPane::TurnOverOnceTheButtonsAreUp()
{
    if (QGuiApplication::mouseButtons() != Qt::NoButton) {
        QTimer::singleShot(20, this, [this] { TurnOverOnceTheButtonsAreUp(); });
        return;
    }
    m_bTurnPending = false;
    setFloating(!isFloating());
}

void DockingPane::closeEvent(QCloseEvent* event)
{
    // A window manager can still close a floating pane; without a close
    // command it would be lost until the next mode switch. Once its frame has
    // gone, the pane goes with it, so that the application can end.
    const QWidget* frame = parentWidget();
    if (!CanBeClosed() && frame && frame->isVisible()) {
        event->ignore();
        return;
    }
    QDockWidget::closeEvent(event);
}
