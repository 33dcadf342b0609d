#pragma once

#include <QIcon>

#include "framework/WinTypes.h"

// The batch layer's own resources: its icons (a .qrc of this layer) and its
// popup menus. Both calls may be repeated; the batch widgets make them
// themselves, so tests see the resources without an application.

// Makes the layer's icons reachable (":/batch/<id>.svg").
void InitBatchResources();

// Registers menus 9332 ("Fullscreen": the full-screen window's commands,
// also shown by the preview's keyboard context menu) and 9333 ("Object":
// Properties and Hide of a preview overlay).
void RegisterBatchMenus();

// Icon `id` of the layer, null when there is none.
QIcon LoadBatchIcon(UINT id);
