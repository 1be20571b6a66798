// The table steps of the formatting walks (least form: tables keep their rows unwalked).
#include "tova/libwww/layout/tova_editor_format_table.h"

tova_bool TPageEditor_EnterTable(TPageEditor* editor, tova_pix table, tova_bool* out_skip_children)
{
    (void)editor;
    (void)table;
    *out_skip_children = tova_true;
    return tova_true;
}

tova_bool TPageEditor_LeaveTable(TPageEditor* editor, tova_pix table)
{
    (void)editor;
    (void)table;
    return tova_true;
}

tova_bool TPageEditor_TableRowsWalked(TPageEditor* editor, tova_pix table)
{
    (void)editor;
    (void)table;
    return tova_false;
}
