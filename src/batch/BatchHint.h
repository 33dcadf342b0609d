#pragma once

// Update codes of the batch document's broadcast (UpdateAllViews). The object
// argument is the IObject* (as a pointer in the QVariant) for the object
// codes, and empty otherwise.
enum BatchHint : int
{
    BATCH_HINT_FOLDER_SELECTED = 1,
    BATCH_HINT_REFRESH_PREVIEW = 3,
    BATCH_HINT_CLEAR_PREVIEW = 4,
    BATCH_HINT_OBJECT_HIDDEN = 6,
    BATCH_HINT_OBJECT_SHOWN = 7,
    BATCH_HINT_DOCUMENT_LOADED = 8
};
