// The table steps of the formatting walks: what entering and leaving a TABLE
// item does. Until tables are laid out by their own passes, a table keeps
// its rows unwalked and its geometry as it is.
#pragma once

#include "tova/libwww/layout/tova_editor.h"

// Entering a table: its width pass and the start of its layout; sets
// *out_skip_children when the walk is not to enter its rows. False on failure.
tova_bool TPageEditor_EnterTable(TPageEditor* editor, tova_pix table, tova_bool* out_skip_children);
// Leaving a table whose rows were walked: row layout and heights. False on failure.
tova_bool TPageEditor_LeaveTable(TPageEditor* editor, tova_pix table);
// Whether the walk enters the table's rows, so that their unformatted
// blocks count for a restart.
tova_bool TPageEditor_TableRowsWalked(TPageEditor* editor, tova_pix table);
