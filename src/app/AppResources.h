#pragma once

#include <QString>

#include "framework/WinTypes.h"

// The program's string table and menu resources.
QString LoadAppString(UINT id);
// Registers the icons and menus 128 (the frame's menu bar) and 119 (the "Edit" popup).
void RegisterAppResources();
