// Layout editor: the items of a horizontal rule and of a word-break opportunity.
#include "tova/libwww/layout/tova_editor_rule.h"

#include "tova/libwww/layout/tova_editor_item.h"

// The new element comes back through io_element, which the second step reads. A failed append
// returns before anything is closed.
tova_bool TPageEditor_AppendRule(TPageEditor* editor, tova_pix parent, const TPageEditorInsertRef* ref,
                                 tova_pix doc_node, const TElementStyleRef* declared, tova_pix* io_element)
{
    if (!TPageEditor_AppendElementBox(editor, parent, ref, doc_node, declared, io_element))
        return tova_false;
    // An append may succeed and still leave nil here; there is then nothing to close, and the call
    // still reports success.
    return *io_element == tova_pix_nil || TPageEditor_CloseElementBox(editor, ref, *io_element);
}

tova_bool TPageEditor_AppendWordBreak(TPageEditor* editor, tova_pix parent, const TPageEditorInsertRef* ref,
                                      tova_pix doc_node, const TElementStyleRef* declared, tova_pix* io_element)
{
    if (!TPageEditor_AppendInlineBlockBox(editor, parent, ref, doc_node, declared, io_element))
        return tova_false;
    // The element item is given its document node before the box is closed; nil means no item was
    // made, so both this edit and the close are passed over.
    if (*io_element != tova_pix_nil)
        TPageEditor_EditAs<TEditorElement>(editor, *io_element, [&](TEditorElement* el) { el->fDocNode = doc_node; });
    return *io_element == tova_pix_nil || TPageEditor_CloseElementBox(editor, ref, *io_element);
}
