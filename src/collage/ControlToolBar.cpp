/*
 * Builds the collage control toolbar's four command buttons from the collage command strings and
 * icons, and sends both their clicks and their enabled states through the owner set with SetOwner.
 * Each action carries its command id as a property, which CommandAction and OnUpdateCmdUI read
 * back; showing the toolbar refreshes the states.
 */
#include "collage/ControlToolBar.h"

#include <QAction>

#include "collage/CollageResources.h"
#include "framework/CCmdTarget.h"
#include "framework/MenuResource.h"
#include "framework/WindowId.h"
#include "res/ResourceIds.h"

namespace {

constexpr UINT kCommands[4] = {ID_COLLAGE_LAYOUT, ID_COLLAGE_SAVE, ID_COLLAGE_DELETE, ID_COLLAGE_DELETE_ALL};
constexpr const char* kCommandProperty = "dravikCommandId";

} // namespace

ControlToolBar::ControlToolBar(QWidget* parent) : QToolBar(parent)
{
    SetWindowId(this, IDR_COLLAGE_TOOLBAR);
    setMovable(false);
    setFloatable(false);
    setIconSize(QSize(24, 24));
    setContextMenuPolicy(Qt::PreventContextMenu); // locked: no customising
    for (int i = 0; i < 4; ++i) {
        // A command string holds the status text before the first newline and the button text
        // after it; a missing part reads as an empty string.
        const QStringList texts = CollageCommandString(kCommands[i]).split(QLatin1Char('\n'));
        QAction* action = addAction(CollageToolbarIcon(i), texts.value(1));
        action->setStatusTip(texts.value(0));
        action->setToolTip(texts.value(1));
        action->setProperty(kCommandProperty, kCommands[i]);
        const UINT id = kCommands[i];
        // The owner is looked up at click time, so SetOwner may come after construction; with no
        // owner a click does nothing.
        connect(action, &QAction::triggered, this, [this, id] {
            if (m_pOwner)
                m_pOwner->OnCommand(id);
        });
    }
}

ControlToolBar::~ControlToolBar() = default;

QAction* ControlToolBar::CommandAction(UINT id) const
{
    for (QAction* a : actions()) {
        if (a->property(kCommandProperty).toUInt() == id)
            return a;
    }
    return nullptr;
}

void ControlToolBar::OnUpdateCmdUI()
{
    for (QAction* a : actions()) {
        const UINT id = a->property(kCommandProperty).toUInt();
        // Actions without the command property read 0 and are left alone.
        if (!id)
            continue;
        CActionCmdUI ui(a, id);
        // An unhandled command is disabled; a handled one is enabled unless its handler set the
        // state itself through the command UI.
        if (!m_pOwner || !m_pOwner->OnCmdMsg(id, &ui))
            a->setEnabled(false);
        else if (!ui.m_bEnableChanged)
            a->setEnabled(true);
    }
}

void ControlToolBar::showEvent(QShowEvent* event)
{
    OnUpdateCmdUI();
    QToolBar::showEvent(event);
}
