#pragma once

// Codes of the batch-pane broadcast (CMainFrame::UpdateBatchPanes).
enum PaneHint
{
    PANE_HINT_ADD_CURRENT = 2,
    PANE_HINT_REMOVE_SELECTED = 4,
    PANE_HINT_REMOVE_ALL = 5,
};
