#pragma once

// The main frame's mode, equal to the index of the selected mode tab.
enum FrameMode
{
    MODE_COLLAGE = 0,
    MODE_BATCH = 1,
};
