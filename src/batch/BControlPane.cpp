/*
 * Hosts a ControlView as the pane's widget and, the first time the pane is shown docked on the
 * left or right, widens the dock so the whole form fits. OnCreate returns -1 when the view fails
 * to create, and the pane is then left without a view. OnUpdate ignores every hint.
 */
#include "batch/BControlPane.h"

#include <QMainWindow>
#include <QScrollArea>
#include <QStyle>
#include <QTimer>

#include "batch/ControlView.h"
#include "res/ResourceIds.h"

BControlPane::BControlPane(QWidget* parent) : BPane(parent) {}

BControlPane::~BControlPane() = default;

int BControlPane::OnCreate()
{
    auto* view = new ControlView(this);
    view->SetDlgCtrlID(IDC_BATCH_CONTROL_VIEW);
    view->setObjectName(QString::number(IDC_BATCH_CONTROL_VIEW));
    view->SetDocument(m_pDocument);
    // The view is deleted before it becomes the pane's widget, so m_pView stays null and FormWidth
    // returns 0.
    if (view->OnCreate() == -1) {
        delete view;
        return -1;
    }
    m_pView = view;
    setWidget(view);
    return 0;
}

void BControlPane::OnUpdate(CView*, LPARAM) {}

int BControlPane::FormWidth() const
{
    if (!m_pView || !m_pView->GetForm() || !m_pView->GetScrollArea())
        return 0;
    const QScrollArea* scroll = m_pView->GetScrollArea();
    const QWidget* form = m_pView->GetForm();
    // What the pane's caption frame and margins take beside the scroll area.
    const int around = width() - scroll->width();
    const int bar = form->height() > scroll->height()
                        ? scroll->style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, scroll)
                        : 0;
    // For example, a 300-pixel pane around a 280-pixel scroll area with a 1-pixel frame, a
    // 350-pixel form and a 17-pixel bar gives 20 + 2 + 350 + 17 = 389.
    return around + 2 * scroll->frameWidth() + form->width() + bar;
}

void BControlPane::showEvent(QShowEvent* event)
{
    BPane::showEvent(event);
    // After the frame's layout has placed the pane.
    if (!m_bFitted)
        QTimer::singleShot(0, this, [this] { FitTheForm(); });
}

void BControlPane::FitTheForm()
{
    auto* frame = qobject_cast<QMainWindow*>(parentWidget());
    // These cases return without setting m_bFitted, so a later show tries again.
    if (m_bFitted || !frame || isHidden() || isFloating() || IsAutoHideMode())
        return;
    const Qt::DockWidgetArea area = frame->dockWidgetArea(this);
    if (area != Qt::LeftDockWidgetArea && area != Qt::RightDockWidgetArea)
        return;
    // Set before measuring, so a side-docked pane is fitted only once, even when no resize turns
    // out to be needed.
    m_bFitted = true;
    const int need = FormWidth();
    // The collage's pane on the same side shares the width it is given.
    if (width() < need)
        frame->resizeDocks({this}, {need}, Qt::Horizontal);
}
