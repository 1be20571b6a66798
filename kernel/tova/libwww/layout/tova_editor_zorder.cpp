// Stacking order on restyle: the contexts of restyled elements move to the
// place their new z-index gives them among the contexts of their parent.
#include <initializer_list>

#include "tova/libwww/css/tova_style.h"
#include "tova/libwww/layout/tova_editor_append.h"
#include "tova/libwww/layout/tova_editor_dynamic.h"
#include "tova/libwww/layout/tova_editor_item.h"
#include "tova/libwww/layout/tova_editor_tree_steps.h"

namespace {

using editorsteps::TypeOf;

// Float contexts are left out here: one may be the parent of a context, as IsAnyContext allows,
// but the loops below that hand contexts over leave it where it is.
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

// No z is passed along, so the context's head must hold its new z-index before this is called.
void Rechain(TPageEditor* e, tova_pix parent, tova_pix context)
{
    TTree_Unchain(&e->fTree, context);
    TPageEditor_ChainContext(e, parent, context, tova_false);
}

bool InheritsZIndex(TPageEditor* e, tova_pix element);

}  // namespace

// An unpositioned float or inline block keeps its place: z-index does not apply to it.
void TPageEditor_UpdateElementZ(TPageEditor* e, tova_pix element, int32_t z, int32_t kind, tova_bool* out_changed,
                                tova_bool* out_moved, int32_t* out_skip)
{
    *out_changed = *out_moved = tova_false;
    const tova_pix context =
        TPageEditor_ElementContext(e, element, TPageEditor_ElementBindType(e, element), out_skip);
    if (!context) return;
    // Copied before the edit below, because what changed is told by comparing the new values with
    // these.
    const TEditorContextHead old = TPageEditor_CopyOf<TEditorContextHead>(e, context);
    if (old.fZKind == TOVA_EDITOR_ZKIND_FLOAT) return;
    const bool becomes = old.fZKind != kind && kind == TOVA_EDITOR_ZKIND_INDEX;
    const bool stops = old.fZKind != kind && kind == TOVA_EDITOR_ZKIND_AUTO;
    TPageEditor_EditAs<TEditorContextHead>(e, context, [&](TEditorContextHead* h) {
        h->fZIndex = z;
        h->fZKind = kind;
    });
    *out_changed = z != old.fZIndex ? tova_true : tova_false;
    // A z of 3 that stays 3 while the kind goes from auto to index still goes on: the context
    // keeps its place, yet has to gather its descendants' contexts.
    if (!*out_changed && !becomes && !stops) return;
    const tova_pix parent = TTree_Parent(&e->fTree, context);
    TOVA_ASSERT_MSG(IsAnyContext(TypeOf(e, parent)), "a context whose parent is no context");
    // The head keeps its new z and kind here, but nothing in the tree moves.
    if (!IsAnyContext(TypeOf(e, parent))) return;
    if (*out_changed) Rechain(e, parent, context);
    if (stops) {
        // Its stacking children go back to its parent, each by its own z-index.
        for (tova_pix c = TTree_FirstChild(&e->fTree, context); c;) {
            // Read before the move: once c is chained under the parent, its next sibling is one of
            // the parent's children, and the loop would run on among those.
            const tova_pix next = TTree_Next(&e->fTree, c);
            if (IsContext(TypeOf(e, c))) {
                Rechain(e, parent, c);
                *out_moved = tova_true;
            }
            c = next;
        }
    } else if (becomes) {
        // The contexts of its descendants that stood beside it gather under it.
        for (tova_pix c = TTree_FirstChild(&e->fTree, parent); c;) {
            const tova_pix next = TTree_Next(&e->fTree, c);
            // The context itself is among the parent's children and must be passed over, or it
            // would be chained under itself.
            if (c != context && IsContext(TypeOf(e, c)) && TPageEditor_IsAncestorOf(e, element, ContextElement(e, c))) {
                Rechain(e, context, c);
                *out_moved = tova_true;
            }
            c = next;
        }
    }
}

namespace {

// Whether the element's specified style sets one of the properties to "inherit".
bool SpecifiesInherit(TPageEditor* e, tova_pix element, std::initializer_list<int32_t> names)
{
    // Without a style store, or for an item that is no element, the answer is false.
    TElementStyleStore* store = TPageEditor_StyleStore(e);
    if (!store || TypeOf(e, element) != TOVA_EDITOR_TYPEID_ELEMENT) return false;
    const TElementStyleRef declared = TPageEditor_Read(e, element, &TEditorElement::fDeclaredStyle);
    TStyleReader reader;
    TStyleReader_Open(&reader, &declared, store);
    bool inherit = false;
    // Once one name is found the rest are not looked up, but the loop has no early return, so the
    // reader is closed on every path.
    for (const int32_t name : names) inherit = inherit || TStyleReader_IsInherit(&reader, name) != tova_false;
    TStyleReader_Close(&reader);
    return inherit;
}

bool InheritsZIndex(TPageEditor* e, tova_pix element) { return SpecifiesInherit(e, element, {TOVA_STYLE_NAME_Z_INDEX}); }

}  // namespace

tova_bool TPageEditor_InheritsOutline(TPageEditor* editor, tova_pix item)
{
    return SpecifiesInherit(editor, item, {TOVA_STYLE_NAME_OUTLINE_WIDTH, TOVA_STYLE_NAME_OUTLINE_OFFSET}) ? tova_true
                                                                                                        : tova_false;
}

// Updates the element and those below it that the walk reaches. In the walk's callback 0 goes on
// into an item's children and 2 passes over them. The answer is true when contexts changed parents
// or a z-index below the element changed.
tova_bool TPageEditor_RestyleZOrder(TPageEditor* editor, tova_pix element, tova_bool whole_subtree)
{
    bool any = false;
    TPageEditor_WalkDown(editor, element, [&](tova_pix pix) -> int32_t {
        if (TypeOf(editor, pix) != TOVA_EDITOR_TYPEID_ELEMENT) return 2;
        tova_bool changed = tova_false, moved = tova_false;
        int32_t skip = 0, z = 0, kind = 0;
        TPageEditor_ReadZIndex(editor, pix, &z, &kind);
        TPageEditor_UpdateElementZ(editor, pix, z, kind, &changed, &moved, &skip);
        // A new z on the element itself does not count: going from 1 to 2 with no context handed
        // over answers false, while the same change on a descendant answers true.
        any = any || moved || (changed && pix != element);
        // Set through TPageEditor_ElementContext, so it can end the descent even where the element
        // has no context; it is tested before inheritance and whole_subtree.
        if (skip) return 2;
        return whole_subtree || InheritsZIndex(editor, pix) ? 0 : 2;
    });
    return any ? tova_true : tova_false;
}
