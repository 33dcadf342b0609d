#pragma once

#include <QCursor>
#include <QIcon>
#include <QString>

#include "framework/WinTypes.h"

// The collage layer's resources: menu 313 ("Photo"), cursor 319 and the control pane's
// toolbar 311, all made in code. The application and the tests call the registration once,
// on the user-interface thread, before a canvas or pane is made; calling it again is harmless.
void RegisterCollageResources();

// Cursor 319: a circular arrow, hot spot (16, 15).
QCursor LoadRotateCursor();

// The 96 x 24 strip of toolbar 311 (Layout, Save, Delete, Delete All), 32 bits per pixel.
QImage CollageToolbarStrip();
// Button `index` (0..3) of that strip.
QIcon CollageToolbarIcon(int index);

// "Layout\nLayout" and the like: the status text and the tooltip of a toolbar command.
QString CollageCommandString(UINT id);
