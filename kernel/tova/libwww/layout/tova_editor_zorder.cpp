// Stacking order on restyle: the contexts of restyled elements move to the
// place their new z-index gives them among the contexts of their parent.
#include "tova/libwww/css/tova_style.h"
#include "tova/libwww/layout/tova_editor_append.h"
#include "tova/libwww/layout/tova_editor_dynamic.h"
#include "tova/libwww/layout/tova_editor_item.h"

namespace {

int32_t TypeOf(TPageEditor* e, tova_pix pix) { return pix ? TPageEditor_ItemTypeID(e, pix) : -1; }

bool IsContext(int32_t type)
{
    return type == TOVA_EDITOR_TYPEID_CONTEXT || type == TOVA_EDITOR_TYPEID_BLOCKCONTEXT ||
           type == TOVA_EDITOR_TYPEID_INLINECONTEXT;
}
bool IsAnyContext(int32_t type) { return IsContext(type) || type == TOVA_EDITOR_TYPEID_FLOATCONTEXT; }

tova_pix ContextElement(TPageEditor* e, tova_pix context)
{
    return TPageEditor_Read(e, context, &TEditorContextHead::fElement);
}

void Rechain(TPageEditor* e, tova_pix parent, tova_pix context)
{
    TTree_Unchain(&e->fTree, context);
    TPageEditor_ChainContext(e, parent, context, tova_false);
}

// One element's context takes its computed z-index. An unpositioned float
// or inline block keeps its place: z-index does not apply to it.
void UpdateElementZ(TPageEditor* e, tova_pix element, bool* out_changed, bool* out_moved, int32_t* out_skip)
{
    *out_changed = *out_moved = false;
    const tova_pix context =
        TPageEditor_ElementContext(e, element, TPageEditor_ElementBindType(e, element), out_skip);
    if (!context) return;
    const TEditorContextHead old = TPageEditor_CopyOf<TEditorContextHead>(e, context);
    if (old.fZKind == TOVA_EDITOR_ZKIND_FLOAT) return;
    int32_t z = 0, kind = 0;
    TPageEditor_ReadZIndex(e, element, &z, &kind);
    const bool becomes = old.fZKind != kind && kind == TOVA_EDITOR_ZKIND_INDEX;
    const bool stops = old.fZKind != kind && kind == TOVA_EDITOR_ZKIND_AUTO;
    TPageEditor_EditAs<TEditorContextHead>(e, context, [&](TEditorContextHead* h) {
        h->fZIndex = z;
        h->fZKind = kind;
    });
    *out_changed = z != old.fZIndex;
    if (!*out_changed && !becomes && !stops) return;
    const tova_pix parent = TTree_Parent(&e->fTree, context);
    TOVA_ASSERT_MSG(IsAnyContext(TypeOf(e, parent)), "a context whose parent is no context");
    if (!IsAnyContext(TypeOf(e, parent))) return;
    if (*out_changed) Rechain(e, parent, context);
    if (stops) {
        // Its stacking children go back to its parent, each by its own z-index.
        for (tova_pix c = TTree_FirstChild(&e->fTree, context); c;) {
            const tova_pix next = TTree_Next(&e->fTree, c);
            if (IsContext(TypeOf(e, c))) {
                Rechain(e, parent, c);
                *out_moved = true;
            }
            c = next;
        }
    } else if (becomes) {
        // The contexts of its descendants that stood beside it gather under it.
        for (tova_pix c = TTree_FirstChild(&e->fTree, parent); c;) {
            const tova_pix next = TTree_Next(&e->fTree, c);
            if (c != context && IsContext(TypeOf(e, c)) && TPageEditor_IsAncestorOf(e, element, ContextElement(e, c))) {
                Rechain(e, context, c);
                *out_moved = true;
            }
            c = next;
        }
    }
}

bool InheritsZIndex(TPageEditor* e, tova_pix element)
{
    TElementStyleStore* store = TPageEditor_StyleStore(e);
    if (!store) return false;
    const TElementStyleRef declared = TPageEditor_Read(e, element, &TEditorElement::fDeclaredStyle);
    TStyleReader reader;
    TStyleReader_Open(&reader, &declared, store);
    const bool inherit = TStyleReader_IsInherit(&reader, TOVA_STYLE_NAME_Z_INDEX) != tova_false;
    TStyleReader_Close(&reader);
    return inherit;
}

}  // namespace

tova_bool TPageEditor_RestyleZOrder(TPageEditor* editor, tova_pix element, tova_bool whole_subtree)
{
    bool any = false;
    TPageEditor_WalkDown(editor, element, [&](tova_pix pix) -> int32_t {
        if (TypeOf(editor, pix) != TOVA_EDITOR_TYPEID_ELEMENT) return 2;
        bool changed = false, moved = false;
        int32_t skip = 0;
        UpdateElementZ(editor, pix, &changed, &moved, &skip);
        any = any || moved || (changed && pix != element);
        if (skip) return 2;
        return whole_subtree || InheritsZIndex(editor, pix) ? 0 : 2;
    });
    return any ? tova_true : tova_false;
}
