#pragma once

// Update codes of the collage document's broadcast (UpdateAllViews). The
// object argument is the item id as an int where a code names an item, the
// output path (QString) for COLLAGE_HINT_EXPORT, and empty otherwise.
enum CollageHint : int
{
    COLLAGE_HINT_FOLDER_SELECTED = 1,
    COLLAGE_HINT_REDRAW = 8,
    COLLAGE_HINT_ITEM_ADDED = 9,
    COLLAGE_HINT_ITEM_REMOVED = 10,
    COLLAGE_HINT_ITEMS_CLEARED = 11,
    COLLAGE_HINT_SELECT_ITEM = 13,
    COLLAGE_HINT_BACKGROUND_CHANGED = 14,
    COLLAGE_HINT_DELETE_SELECTED = 15,
    COLLAGE_HINT_CANVAS_RESIZED = 16,
    COLLAGE_HINT_EXPORT = 17,
    COLLAGE_HINT_ITEM_CHANGED = 18,
    COLLAGE_HINT_ITEM_ROTATING = 19,
    COLLAGE_HINT_ITEM_DESELECTED = 20
};
