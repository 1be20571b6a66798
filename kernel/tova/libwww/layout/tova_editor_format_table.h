// The table steps of the formatting walks: what entering and leaving a TABLE
// item does.
#pragma once

#include "tova/libwww/layout/tova_editor.h"

// The table's own style, width and room beside floats, before its width
// pass measures its cells. False on failure.
tova_bool TPageEditor_ApplyTableEntryStyle(TPageEditor* editor, tova_pix table);
// Entering a table whose cells are measured: its grid, widths and the start of its layout; sets
// *out_skip_children when the walk is not to enter its rows. False on failure.
tova_bool TPageEditor_EnterTable(TPageEditor* editor, tova_pix table, tova_bool* out_skip_children);
// Leaving a table whose rows were walked: row layout and heights. False on failure.
tova_bool TPageEditor_LeaveTable(TPageEditor* editor, tova_pix table);
// Whether the walk enters the table's rows, so that their unformatted
// blocks count for a restart.
tova_bool TPageEditor_TableRowsWalked(TPageEditor* editor, tova_pix table);
