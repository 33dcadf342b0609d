#include "common/DockingPane.h"

#include <QCloseEvent>
#include <QFrame>
#include <QMainWindow>

DockingPane::DockingPane(QWidget* parent) : QDockWidget(parent) {}

DockingPane::~DockingPane() = default;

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

void DockingPane::closeEvent(QCloseEvent* event)
{
    // A window manager can still close a floating pane; without a close
    // command it would be lost until the next mode switch.
    if (!CanBeClosed()) {
        event->ignore();
        return;
    }
    QDockWidget::closeEvent(event);
}
