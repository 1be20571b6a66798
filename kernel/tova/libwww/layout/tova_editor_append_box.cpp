// Layout tree building: the boxes of elements and text nodes by box type, with their floats,
// positioned boxes, inline blocks, marquees, scroll boxes and table boxes, and the end tags.
//
// Every creation may fail for lack of memory: the operation then answers
// false at once and leaves what it made so far in the tree.
#include <climits>

#include "tova/libwww/css/tova_style.h"
#include "tova/libwww/layout/tova_editor_append.h"
#include "tova/libwww/layout/tova_editor_embed.h"
#include "tova/libwww/layout/tova_editor_format.h"
#include "tova/libwww/layout/tova_editor_marquee.h"
#include "tova/libwww/layout/tova_editor_style.h"
#include "tova/libwww/layout/tova_editor_style_box.h"
#include "tova/libwww/layout/tova_editor_style_replaced.h"
#include "tova/libwww/layout/tova_layout.h"
#include "tova/libwww/layout/tova_editor_tree_steps.h"

namespace {

using editorsteps::TypeOf;
using editorsteps::Parent;
// The flag is read from the item's variant and not from its type. CloseMadeBoxes uses it to tell a
// box made around content, which no element of its own will end, from a box that belongs to an
// element and is closed by that element's end.
bool IsAnonymousItem(TPageEditor* e, tova_pix pix)
{
    return (TPageEditor_ItemVariantFlag(e, pix) & TOVA_EDITOR_COMMONVARIANT_ANONYMOUS) != 0;
}
// The position is a small field inside the box type word, so it is masked out and compared as a
// whole. Testing the relative bits alone could also match another position whose value shares
// them.
bool Relative(int32_t box) { return (box & TOVA_EDITOR_BOX_POSITIONMASK) == TOVA_EDITOR_BOX_POSITION_RELATIVE; }
bool Fixed(int32_t box) { return (box & TOVA_EDITOR_BOX_POSITIONMASK) == TOVA_EDITOR_BOX_POSITION_FIXED; }
int32_t Display(int32_t box) { return box & TOVA_EDITOR_BOX_DISPLAYMASK; }
// Contexts made for an element known to come last are appended among their
// equals; while a range of a made page is made again, none is known to.
tova_bool AppendsLast(TPageEditor* e, const TPageEditorInsertRef* ref)
{
    // A missing reference and one without a container count alike: neither names a place inside an
    // existing box. A true answer lets the new context be put last among contexts of equal z, so
    // it must be given only when nothing later in document order has been made already.
    return (!ref || !ref->fContainer) && !(e->fEditorFlag & TOVA_EDITOR_REMAKING_RANGE) ? tova_true : tova_false;
}

void AddBlockFlag(TPageEditor* e, tova_pix block, uint32_t flag)
{
    // Flags are merged into the word and none is cleared here, so callers can add theirs in steps,
    // as MakeRelativeBlockContext does after the block was made with other flags.
    TPageEditor_EditAs<TEditorBlock>(e, block, [&](TEditorBlock* b) { b->fBlockFlag |= flag; });
}

// Binds an element to a box that is no block (table parts, line breaks).
void BindElementTo(TPageEditor* e, tova_pix element, int32_t bind_type, tova_pix box)
{
    // The change is announced before the two fields are overwritten, while the element still
    // carries its former binding. Keep this call first.
    TPageEditor_ElementBoxChanges(e, element);
    TPageEditor_EditAs<TEditorElement>(e, element, [&](TEditorElement* el) {
        // The bind type is kept in one byte, so a new bind type has to fit in 0 to 255. Type and
        // box are written in the same edit, because code such as CloseElementBox reads them as a
        // pair.
        el->fBindType = uint8_t(bind_type);
        el->fBox = box;
    });
}

// A block with its unlinked content inline, bound to the element.
tova_pix NewBoundBlock(TPageEditor* e, tova_pix parent, tova_pix before, int32_t type, tova_pix element,
                       int32_t bind_type, uint32_t flag)
{
    // The block enters the tree first and its content inline is made on its own, with no parent;
    // the binding then ties element, block and inline together. Callers may ask for ContentInline
    // only after that binding. A nil answer can still leave the block in the tree, unbound.
    const tova_pix block = TPageEditor_NewBlock(e, parent, before, type);
    if (!block) return tova_pix_nil;
    const tova_pix content = TEditorItem_NewInline(e);
    if (!content) return tova_pix_nil;
    // Flags go on before the element is bound, so that from the moment the element leads to the
    // block, the block already tells whether it is a formatting root or relative. A zero flag, as
    // table wrappers pass, saves the edit.
    if (flag) AddBlockFlag(e, block, flag);
    TPageEditor_BindElementBlock(e, element, bind_type, block, content);
    return block;
}

// Meant for a block that NewBoundBlock or FlowBlockOf has bound. The inline it gives is the one
// that the element's own text style is computed into, while the box style goes to the block
// itself.
tova_pix ContentInline(TPageEditor* e, tova_pix block) { return TPageEditor_Read(e, block, &TEditorBlock::fInline); }

// The float base's links to its context, reference and mark.
void LinkFloatBase(TPageEditor* e, tova_pix base, tova_pix context, tova_pix relative_to, tova_pix mark)
{
    // What the coordinates are relative to depends on the family: the paragraph for floats and
    // inline blocks, the containing block for absolute boxes, and nil for fixed ones, which have
    // no containing item.
    TPageEditor_EditAs<TEditorFloatBase>(e, base, [&](TEditorFloatBase* f) {
        f->fContext = context;
        f->fCoordRelativeTo = relative_to;
        f->fMark = mark;
    });
}

void SetFloatContextBase(TPageEditor* e, tova_pix context, tova_pix base)
{
    // The link from the context down to its float base. The context is made first, since the base
    // has to be linked to it as well, so this half can be filled in only once both exist.
    TPageEditor_EditAs<TEditorFloatContext>(e, context, [&](TEditorFloatContext* c) { c->fFloatBase = base; });
}

// The z-index of a relatively positioned box, or the kind of an unpositioned float.
void ZOf(TPageEditor* e, tova_pix element, bool relative, int32_t* z, int32_t* kind)
{
    // Only a relatively positioned box takes part in z-ordering by its own style. An unpositioned
    // float or inline block gets z 0 with the float kind, which keeps it apart from a positioned
    // box whose z-index is 0 and from one whose z-index is auto.
    if (relative) {
        TPageEditor_ReadZIndex(e, element, z, kind);
    } else {
        *z = 0;
        *kind = TOVA_EDITOR_ZKIND_FLOAT;
    }
}

// Where a new mark's float base goes: the float bases of a paragraph's marks
// stand before it in the order of their marks, so a mark put in front of
// others (a box made again in place) has its float base before theirs.
tova_pix FloatBaseSlot(TPageEditor* e, tova_pix paragraph, tova_pix mark)
{
    // Only marks after the new one matter, and the first of them with a base gives the slot. With
    // marks A, B, C whose bases should read a, b, c before the paragraph, and B being new, the
    // walk from B meets C and returns c, so b goes in between a and c. With no later base the
    // answer is the paragraph itself, which puts the new base right in front of it.
    const tova_pix block = Parent(e, paragraph);
    for (tova_pix at = TTree_Next(&e->fTree, mark); at; at = TTree_Next(&e->fTree, at)) {
        tova_pix base = tova_pix_nil;
        if (TypeOf(e, at) == TOVA_EDITOR_TYPEID_FLOATMARK) base = TPageEditor_Read(e, at, &TEditorFloatMark::fFloatBase);
        else if (TypeOf(e, at) == TOVA_EDITOR_TYPEID_INLINEBLOCKMARK)
            base = TPageEditor_Read(e, at, &TEditorInlineBlockMark::fFloatBase);
        // A mark without a base yet is passed over, and so is one whose base stands under another
        // parent: a base can be inserted before a sibling only, and the new one goes under the
        // paragraph's parent.
        if (base && Parent(e, base) == block) return base;
    }
    return paragraph;
}

// The float context, the float base before the paragraph and the bound block
// of a float or an inline block, linked to its mark; nil block on failure.
tova_pix BlockBesideParagraph(TPageEditor* e, tova_pix element, tova_pix paragraph, tova_pix mark,
                              const TPageEditorInsertRef* ref, bool relative, uint32_t base_kind, int32_t block_type,
                              int32_t bind_type)
{
    // The order of making matters for the links: context, then base, then block, and the links
    // between context, base, paragraph and mark only when all three exist. The mark itself is not
    // touched here. The callers write the base into it, since a float's mark and an inline block's
    // mark are different types.
    int32_t z = 0, kind = 0;
    ZOf(e, element, relative, &z, &kind);
    // A relative box is ordered within the stacking context around the paragraph. An unpositioned
    // one is painted with its surroundings, so it hangs under the context that holds the
    // paragraph, even if that one is no stacking context.
    const tova_pix holder = relative ? TPageEditor_StackingContextOf(e, paragraph) : TPageEditor_ContextOfItem(e, paragraph);
    const tova_pix context = TPageEditor_NewFloatContext(e, holder, z, kind, element, AppendsLast(e, ref));
    if (!context) return tova_pix_nil;
    // The base goes under the paragraph's parent, not into the paragraph. This is what
    // FloatBaseSlot relies on when it compares the parents of bases.
    const tova_pix base = TPageEditor_NewBlockFloatBase(e, Parent(e, paragraph), FloatBaseSlot(e, paragraph, mark), base_kind);
    if (!base) return tova_pix_nil;
    // Both families are block formatting roots, so floats inside them stay inside. The relative
    // flag is set here directly, because this path makes a float context and does not go through
    // MakeRelativeBlockContext, which would set it.
    const uint32_t flag = TOVA_EDITOR_BLOCK_BFCROOT | (relative ? TOVA_EDITOR_BLOCK_RELATIVE : 0u);
    const tova_pix block = NewBoundBlock(e, base, tova_pix_nil, block_type, element, bind_type, flag);
    if (!block) return tova_pix_nil;
    SetFloatContextBase(e, context, base);
    LinkFloatBase(e, base, context, paragraph, mark);
    return block;
}

// An insertion point's result: out of memory fails the append, any other
// error ends it without a box.
enum class Point { kFound, kNoBox, kFailed };
// The three-way answer keeps a page with odd nesting from being treated as a lack of memory. Only
// the memory error stops the building; another error means that this one element goes without a
// box.
Point PointOf(int32_t result)
{
    if (result == TOVA_E_OK) return Point::kFound;
    return result == TOVA_E_NOMEM ? Point::kFailed : Point::kNoBox;
}
// An element left without a box still counts as a successful append, so the building goes on with
// the next one. Use it only for points other than kFound, which would also turn into true.
tova_bool AnswerOf(Point point) { return point == Point::kFailed ? tova_false : tova_true; }

using FindPoint = int32_t (*)(TPageEditor*, tova_pix, const TPageEditorInsertRef*, tova_pix*, tova_pix*);

// The insertion point of a box whose parent must be of one type.
Point PartPoint(TPageEditor* e, FindPoint find, tova_pix element, const TPageEditorInsertRef* ref, int32_t type,
                const char* message, tova_pix* out_parent, tova_pix* out_before)
{
    // The parent's type is checked twice on purpose: the assertion reports a wrong one, and the
    // return value handles it as "no box", so that callers may take the parent for the stated type
    // once they see kFound.
    const Point point = PointOf(find(e, element, ref, out_parent, out_before));
    if (point != Point::kFound) return point;
    TOVA_ASSERT_MSG(TypeOf(e, *out_parent) == type, message);
    return TypeOf(e, *out_parent) == type ? Point::kFound : Point::kNoBox;
}

// An in-flow block at the block insertion point, with its block context when
// relatively positioned and its content inline, bound to the element.
Point FlowBlockOf(TPageEditor* e, const TPageEditorInsertRef* ref, tova_pix element, int32_t box_type, int32_t type,
                  int32_t bind_type, tova_pix* out_block)
{
    // The output is nil until the very end, so a caller sees a block only together with kFound,
    // although a failed call may have left one in the tree. Unlike the out-of-flow makers this one
    // keeps kNoBox and kFailed apart.
    tova_pix container = tova_pix_nil, before = tova_pix_nil;
    *out_block = tova_pix_nil;
    const Point point = PointOf(TPageEditor_BlockInsertPoint(e, element, ref, &container, &before));
    if (point != Point::kFound) return point;
    const tova_pix block = TPageEditor_NewBlock(e, container, before, type);
    if (!block) return Point::kFailed;
    // The context needs the block to be in the tree, since its stacking context is searched from
    // the block upwards. So this step cannot move before NewBlock.
    if (Relative(box_type) && !TPageEditor_MakeRelativeBlockContext(e, element, block, ref)) return Point::kFailed;
    const tova_pix content = TEditorItem_NewInline(e);
    if (!content) return Point::kFailed;
    TPageEditor_BindElementBlock(e, element, bind_type, block, content);
    *out_block = block;
    return Point::kFound;
}

// Steps 1 to 3 of every entry point: the element item, the stop under a
// box-less parent, the computed style and the box type.
enum class Begin { kBox, kNoBox, kFailed };

// Steps 2 and 3 alone, for an element item made before.
Begin BeginBox(TPageEditor* e, tova_pix parent, tova_pix element, int32_t* out_box)
{
    // This test comes before the style is computed: below a parent without a box the element item
    // stays in the tree but gets no computed style and no box. As its own box is then nil, its
    // children stop here in the same way, and so a whole hidden subtree is passed through cheaply.
    if (TypeOf(e, parent) != TOVA_EDITOR_TYPEID_ELEMENT || !TPageEditor_ElementBoxPix(e, parent)) return Begin::kNoBox;
    if (!TPageEditor_ComputeElementStyle(e, element)) return Begin::kFailed;
    *out_box = TPageEditor_ElementBoxKind(e, element);
    return Begin::kBox;
}

Begin BeginElement(TPageEditor* e, tova_pix parent, tova_pix doc_node, const TElementStyleRef* declared,
                   tova_pix* io_element, int32_t* out_box, bool generated = false, int32_t pseudo_id = 0)
{
    // Generated content differs only in the item's creation, which also records the pseudo id.
    // From there on both kinds take the same path, so later steps need not know which one they
    // handle.
    const tova_bool made = generated ? TPageEditor_NewGeneratedElementItem(e, parent, tova_pix_nil, declared, nullptr,
                                                                           pseudo_id, io_element)
                                     : TPageEditor_NewElementItem(e, parent, tova_pix_nil, declared, nullptr, io_element);
    if (!made) return Begin::kFailed;
    // The document node is stored before the box is begun, because later steps read it back from
    // the element: AppendMarqueeContent takes it from there to register the marquee. A nil node
    // writes nothing.
    if (doc_node)
        TPageEditor_EditAs<TEditorElement>(e, *io_element, [&](TEditorElement* el) { el->fDocNode = doc_node; });
    return BeginBox(e, parent, *io_element, out_box);
}

// Turns a begin that gave no box into the answer of an entry point. kNoBox is success, and only
// kFailed is false. Entry points return it as soon as the result is not kBox.
tova_bool Finish(Begin begin) { return begin == Begin::kFailed ? tova_false : tova_true; }

// The element's own inline style, then a blink timer.
tova_bool StyleAndBlink(TPageEditor* e, tova_pix element, tova_pix block)
{
    // The two calls must stay in this order, as the timer depends on the inline's computed style.
    // A style that fails leaves the element without a timer.
    return TPageEditor_ComputeInlineStyle(e, element, ContentInline(e, block)) &&
                   TPageEditor_RegisterBlinkTimer(e, element)
               ? tova_true
               : tova_false;
}

// The scrolling content under a MARQUEE or SCROLL item: its float base and
// inner block, to which the element is bound again.
tova_bool AppendInnerContent(TPageEditor* e, tova_pix element, tova_pix item, uint32_t base_kind, int32_t inner_type,
                             int32_t bind_type, int32_t style)
{
    // Callers create the item right in the argument list, so a failed creation arrives here as nil
    // and is answered here for the marquee and the scroll box alike.
    if (!item) return tova_false;
    const tova_pix base = TPageEditor_NewFloatBase(e, item, base_kind | TOVA_EDITOR_FLOATBASE_ISNORMALFLOW);
    if (!base) return tova_false;
    // The outer block was bound before, and this call binds the same element to the inner block
    // with the same bind type. From then on the element's box is the inner block, so its children
    // are laid into the part that moves or scrolls and not beside it.
    const tova_pix inner = NewBoundBlock(e, base, tova_pix_nil, inner_type, element, bind_type, TOVA_EDITOR_BLOCK_BFCROOT);
    if (!inner) return tova_false;
    // The style is applied after the second binding and to the inner block, with the inline style
    // going to the inner block's content inline. The outer block's inline gets no style on this
    // path.
    if (!TPageEditor_ApplyBoxStyle(e, element, style, inner) ||
        !TPageEditor_ComputeInlineStyle(e, element, ContentInline(e, inner)))
        return tova_false;
    // The starting geometry is set after the box style has been applied to the block, the same
    // order as for floats, positioned boxes and outer tables.
    TPageEditor_InitBlockGeometry(e, inner);
    return TPageEditor_RegisterBlinkTimer(e, element);
}

// The marquee content of a marquee's block, and the depot's marquee that moves it.
tova_bool AppendMarqueeContent(TPageEditor* e, tova_pix element, tova_pix block, const TEditorMarqueeRecord* marquee,
                               int32_t bind_type)
{
    // The content is completed before the marquee is registered, so a marquee is known to the
    // depot only when there is a bound block for it to move.
    if (!AppendInnerContent(e, element, TPageEditor_NewMarquee(e, block, tova_pix_nil, marquee),
                            TOVA_EDITOR_FLOATBASE_ISMARQUEE, TOVA_EDITOR_BOX_DISPLAY_MARQUEE_INNER, bind_type,
                            TOVA_EDITOR_APPLY_MARQUEE))
        return tova_false;
    // The node is read from the element, where BeginElement put it. That is why the two marquee
    // entry points can leave their own node argument unused.
    return TPageEditor_RegisterMarquee(e, element, TPageEditor_Read(e, element, &TEditorElement::fDocNode));
}

}  // namespace

// ---- Building blocks ----------------------------------------------------------------------------

tova_bool TPageEditor_ChildrenHaveNoBox(TPageEditor* editor, tova_pix element)
{
    // Appending asks this about the parent and then succeeds without a box. It differs from a
    // parent whose box is nil: a column or an inline frame does have a box, but one that cannot
    // hold content, so what stands between its tags is kept as items only. A parent that is no
    // element answers false, and BeginBox and AppendText deal with that case themselves.
    if (TypeOf(editor, element) != TOVA_EDITOR_TYPEID_ELEMENT) return tova_false;
    const int32_t bind = TPageEditor_ElementBindType(editor, element);
    // The inline frame takes four bind types in a row: its own, then floated, positioned and in
    // the flow. kFrameBlockFamily starts at the second of them, so the upper limit here and that
    // constant have to change together.
    return bind == TOVA_EDITOR_BIND_TCOLGROUP || bind == TOVA_EDITOR_BIND_TCOL ||
                   (bind >= TOVA_EDITOR_BIND_IFRAME && bind <= TOVA_EDITOR_BIND_IFRAME + 3)
               ? tova_true
               : tova_false;
}

void TPageEditor_ReadZIndex(TPageEditor* editor, tova_pix element, int32_t* out_z_index, int32_t* out_z_kind)
{
    *out_z_index = 0;
    *out_z_kind = TOVA_EDITOR_ZKIND_AUTO;
    // Both outputs already hold 0 and auto at this point, so the early returns below, for a
    // missing store or an auto z-index, leave the caller with valid values.
    TElementStyleStore* store = TPageEditor_StyleStore(editor);
    if (!store) return;
    // The reader works on a local copy of the reference, so no pointer into the element has to
    // stay good while the style store is being read.
    const TElementStyleRef computed = TPageEditor_Read(editor, element, &TEditorElement::fComputedStyle);
    TStyleReader reader;
    TStyleReader_Open(&reader, &computed, store);
    int32_t value = 0;
    const int32_t token = TStyleReader_ZIndex(&reader, &value);
    // The reader is closed before the token is looked at, so both ways out below leave it closed.
    // Keep any new return after this call.
    TStyleReader_Close(&reader);
    // An auto z-index is reported apart from an index of 0, because the two are ordered
    // differently: z-index 0 gives value 0 with the index kind, and auto gives value 0 with the
    // auto kind.
    if (token == TOVA_STYLE_ENUM_AUTO) return;
    *out_z_index = value;
    *out_z_kind = TOVA_EDITOR_ZKIND_INDEX;
}

tova_bool TPageEditor_MakeRelativeBlockContext(TPageEditor* editor, tova_pix element, tova_pix block,
                                               const TPageEditorInsertRef* ref)
{
    // Used for in-flow blocks and for table wrappers. The block must already be in the tree,
    // because both the stacking context and the place of the new context come from it.
    int32_t z = 0, kind = 0;
    TPageEditor_ReadZIndex(editor, element, &z, &kind);
    // The search runs before the block is flagged as having a context of its own, so it looks for
    // the context around the block. Setting the flags first would announce a context that does not
    // exist yet.
    const tova_pix stacking = TPageEditor_StackingContextOf(editor, block);
    if (!TPageEditor_NewBlockContext(editor, stacking, z, kind, element, AppendsLast(editor, ref), block)) return tova_false;
    // Both flags are set only when the context was made; after a failure the block still reads as
    // one without a context.
    AddBlockFlag(editor, block, TOVA_EDITOR_BLOCK_HASCONTEXT | TOVA_EDITOR_BLOCK_RELATIVE);
    return tova_true;
}

tova_bool TPageEditor_MakeRelativeInlineContext(TPageEditor* editor, tova_pix element, tova_pix paragraph,
                                                tova_pix inline_item, const TPageEditorInsertRef* ref)
{
    // The inline must already hang under its parent inline, since the search below climbs from
    // there. The context is given the paragraph's parent as its block, and the inline it belongs
    // to.
    int32_t z = 0, kind = 0;
    TPageEditor_ReadZIndex(editor, element, &z, &kind);
    // The inline's own context is not made yet: it stacks where its nearest
    // relative inline ancestor stands or stacks, so that a z-index there
    // holds it; without one, where its paragraph stacks.
    tova_pix from = paragraph;
    // The climb starts at the parent, so the new inline does not find itself, and ends at the
    // first item that is no inline. For an outer relative inline holding a plain one that holds
    // the new one, it passes the plain inline and stops at the outer, so a z-index on the outer
    // also governs the new context.
    for (tova_pix i = Parent(editor, inline_item); i && TypeOf(editor, i) == TOVA_EDITOR_TYPEID_INLINE; i = Parent(editor, i)) {
        if (TPageEditor_ItemVariantFlag(editor, i) & TOVA_EDITOR_INLINEVARIANT_RELATIVE) {
            from = i;
            break;
        }
    }
    const tova_pix stacking = TPageEditor_StackingContextOf(editor, from);
    const tova_pix context = TPageEditor_NewInlineContext(editor, stacking, z, kind, element, AppendsLast(editor, ref),
                                                          Parent(editor, paragraph), inline_item);
    if (!context) return tova_false;
    // The context already knows the inline; this is the link back, stored only after the context
    // was made.
    TPageEditor_EditAs<TEditorInline>(editor, inline_item, [&](TEditorInline* i) { i->fInlineContext = context; });
    return tova_true;
}

tova_pix TPageEditor_AppendFlowBlock(TPageEditor* editor, tova_pix parent, const TPageEditorInsertRef* ref,
                                     tova_pix element, int32_t box_type, int32_t bind_type)
{
    (void)parent;
    // The parent argument is unused here and in the other block makers, as the insertion point is
    // found from the element. It is kept so that they fit the MakeBlock type and can be passed to
    // the shared appenders. The box style is left to the caller.
    tova_pix block = tova_pix_nil;
    if (FlowBlockOf(editor, ref, element, box_type, TOVA_EDITOR_BOX_DISPLAY_BLOCK, bind_type, &block) != Point::kFound)
        return tova_pix_nil;
    return StyleAndBlink(editor, element, block) ? block : tova_pix_nil;
}

tova_pix TPageEditor_AppendFloatBlock(TPageEditor* editor, tova_pix parent, const TPageEditorInsertRef* ref,
                                      tova_pix element, int32_t box_type, int32_t bind_type)
{
    (void)parent;
    // The float bits are needed twice, to choose the side of the mark and as part of the new
    // block's type. A position is not looked at beyond relative, so callers sort out absolute and
    // fixed boxes first.
    const int32_t floating = box_type & TOVA_EDITOR_BOX_FLOATMASK;
    TOVA_ASSERT_MSG(floating, "a floated block of a box type without float bits");
    tova_pix paragraph = tova_pix_nil, before = tova_pix_nil;
    // A float is anchored in a line: its mark stands in the paragraph at the place of the element,
    // while its content goes to a block beside the paragraph. Formatting can then meet the float
    // where it occurs in the text.
    if (!TPageEditor_InlineInsertPoint(editor, element, ref, &paragraph, nullptr, nullptr, &before)) return tova_pix_nil;
    const int32_t side = floating == TOVA_EDITOR_BOX_FLOAT_LEFT ? 2 : 3;
    const tova_pix mark = TPageEditor_NewFloatMark(editor, paragraph, before, side);
    if (!mark) return tova_pix_nil;
    const tova_pix block =
        BlockBesideParagraph(editor, element, paragraph, mark, ref, Relative(box_type), TOVA_EDITOR_FLOATBASE_ISFLOAT,
                             TOVA_EDITOR_BOX_DISPLAY_BLOCK | floating, bind_type);
    if (!block) return tova_pix_nil;
    // BlockBesideParagraph returns the block alone, and the float base is by construction its
    // parent.
    const tova_pix base = Parent(editor, block);
    // The flag lets others see from the paragraph alone that it holds floats, without a walk over
    // its items. It is set after the block was made, so a failed float does not raise it.
    TPageEditor_EditAs<TEditorParagraph>(editor, paragraph,
                                         [](TEditorParagraph* p) { p->fParaFlag |= TOVA_EDITOR_PARA_HOLDS_FLOATS; });
    // Completes the chain from mark to base. FloatBaseSlot reads this link when a further mark is
    // put in front of this one, so a mark left without it would be passed over in the ordering.
    TPageEditor_EditAs<TEditorFloatMark>(editor, mark, [&](TEditorFloatMark* m) { m->fFloatBase = base; });
    return StyleAndBlink(editor, element, block) ? block : tova_pix_nil;
}

tova_pix TPageEditor_AppendPositionedBlock(TPageEditor* editor, tova_pix parent, const TPageEditorInsertRef* ref,
                                           tova_pix element, int32_t box_type, int32_t bind_type)
{
    (void)parent;
    // Three places take part: the mark in the paragraph keeps the position the box would have had
    // in the text, the context under the stacking context holds the float base and the block, and
    // for absolute boxes a delayed mark in the containing block ties the formatting to that block.
    tova_pix paragraph = tova_pix_nil, before = tova_pix_nil;
    if (!TPageEditor_InlineInsertPoint(editor, element, ref, &paragraph, nullptr, nullptr, &before)) return tova_pix_nil;
    const tova_pix mark = TPageEditor_NewAbsoluteMark(editor, paragraph, before);
    if (!mark) return tova_pix_nil;
    tova_pix containing = tova_pix_nil;
    // One call gives both answers: the stacking context that the new context goes under, and the
    // containing item, which only the absolute case uses.
    const tova_pix stacking = TPageEditor_ParagraphStackingContext(editor, paragraph, &containing);
    int32_t z = 0, kind = 0;
    TPageEditor_ReadZIndex(editor, element, &z, &kind);
    const tova_pix context = TPageEditor_NewContext(editor, stacking, z, kind, element, AppendsLast(editor, ref));
    if (!context) return tova_pix_nil;
    // Appended content of its own: formatting counts it until its walk ends.
    TPageEditor_EditAs<TEditorContext>(editor, context,
                                       [](TEditorContext* c) { c->fFormatCtx.fFlag |= TOVA_EDITOR_FORMATCTX_APPENDED; });
    // This count goes with the appended flag set just above, so it must rise once for each context
    // flagged here. Leaving one of the two out would make formatting's count disagree with the
    // contexts it finds.
    ++editor->fDirtyContexts;

    const bool fixed = Fixed(box_type);
    // The base goes under the context, unlike a float's, which stands beside the paragraph. Its
    // kind is what tells fixed from absolute later, because the block's own type below says
    // absolute for both.
    const tova_pix base = TPageEditor_NewFloatBase(
        editor, context, fixed ? TOVA_EDITOR_FLOATBASE_HASFIXEDPOS : TOVA_EDITOR_FLOATBASE_ISABSOLUTE);
    if (!base) return tova_pix_nil;
    tova_pix delayed = tova_pix_nil;
    // A fixed box is not tied to a block of the page: it counts as one more fixed layer of the
    // page's layout, if there is one, has nothing that its coordinates are relative to, and leaves
    // the delayed mark nil.
    if (fixed) {
        if (editor->fPageLayout) ++editor->fPageLayout->fFixedPosLayers;
        LinkFloatBase(editor, base, context, tova_pix_nil, mark);
    } else {
        TOVA_ASSERT_MSG(TypeOf(editor, containing) == TOVA_EDITOR_TYPEID_BLOCK,
                        "the containing item of a positioned box is no block");
        // The block flag and the delayed mark below are written into the containing item as into a
        // block, so an item of another type ends the append here instead.
        if (TypeOf(editor, containing) != TOVA_EDITOR_TYPEID_BLOCK) return tova_pix_nil;
        AddBlockFlag(editor, containing, TOVA_EDITOR_BLOCK_CONTAIN_ABSOLUTE);
        delayed = TEditorItem_NewDelayedFormatMark(editor, context);
        if (!delayed) return tova_pix_nil;
        // The delayed mark becomes the first child of the containing block, in front of its
        // present content, whatever the place of the element in the text is.
        TTree_ChainChildBefore(&editor->fTree, containing, TTree_FirstChild(&editor->fTree, containing), delayed);
        LinkFloatBase(editor, base, context, containing, mark);
    }
    // The mark in the text gets both links together. For a fixed box the second stays nil, so a
    // reader has to allow for a mark with a base but no delayed mark.
    TPageEditor_EditAs<TEditorAbsoluteMark>(editor, mark, [&](TEditorAbsoluteMark* m) {
        m->fFloatBase = base;
        m->fDelayedFormatMark = delayed;
    });
    // The display chooses between two types, so a caller that wants a marquee has to pass the
    // marquee display with the position. A list item or a table comes out as an absolute block,
    // and its inner parts are added by the caller.
    const bool marquee = Display(box_type) == TOVA_EDITOR_BOX_DISPLAY_MARQUEE;
    const int32_t type = marquee ? TOVA_EDITOR_BOX_DISPLAY_MARQUEE | TOVA_EDITOR_BOX_POSITION_ABSOLUTE
                                 : TOVA_EDITOR_BOX_DISPLAY_BLOCK | TOVA_EDITOR_BOX_POSITION_ABSOLUTE;
    const tova_pix block =
        NewBoundBlock(editor, base, tova_pix_nil, type, element, bind_type, TOVA_EDITOR_BLOCK_BFCROOT);
    if (!block) return tova_pix_nil;
    // The marquee's outer block is returned without inline style or blink timer, because
    // AppendInnerContent binds the element to an inner block and styles that one.
    if (marquee) return block;
    return StyleAndBlink(editor, element, block) ? block : tova_pix_nil;
}

tova_pix TPageEditor_AppendInlineBlock(TPageEditor* editor, tova_pix parent, const TPageEditorInsertRef* ref,
                                       tova_pix element, int32_t box_type, int32_t bind_type)
{
    (void)parent;
    // Two parents are needed: the paragraph takes the mark, and the parent inline takes the new
    // inline. The inline gives the box its place in the nesting of inlines, and the block beside
    // the paragraph holds the content.
    tova_pix paragraph = tova_pix_nil, parent_inline = tova_pix_nil, before = tova_pix_nil;
    if (!TPageEditor_InlineInsertPoint(editor, element, ref, &paragraph, &parent_inline, nullptr, &before))
        return tova_pix_nil;
    const tova_pix inline_item = TPageEditor_NewInline(editor, parent_inline, tova_pix_nil);
    if (!inline_item) return tova_pix_nil;
    const tova_pix mark = TPageEditor_NewInlineBlockMark(editor, paragraph, before);
    if (!mark) return tova_pix_nil;
    const tova_pix block = BlockBesideParagraph(editor, element, paragraph, mark, ref, Relative(box_type),
                                                TOVA_EDITOR_FLOATBASE_ISINLINEBLOCK, TOVA_EDITOR_BOX_DISPLAY_INLINEBLOCK,
                                                bind_type);
    if (!block) return tova_pix_nil;
    // As with floats, the base is the parent of the block that was returned.
    const tova_pix base = Parent(editor, block);
    TPageEditor_EditAs<TEditorInlineBlockMark>(editor, mark, [&](TEditorInlineBlockMark* m) {
        m->fInline = inline_item;
        m->fFloatBase = base;
    });
    // The element is bound to the block, so the binding does not tie it to this inline. The inline
    // gets its element and its content by hand, or nothing would lead from the inline to the mark
    // and the element.
    TPageEditor_EditAs<TEditorInline>(editor, inline_item, [&](TEditorInline* i) {
        i->fElement = element;
        i->fContent = mark;
    });
    if (!TPageEditor_ComputeInlineStyle(editor, element, ContentInline(editor, block)) ||
        !TPageEditor_ApplyBoxStyle(editor, element, TOVA_EDITOR_APPLY_INLINEBLOCK, block) ||
        !TPageEditor_RegisterBlinkTimer(editor, element))
        return tova_pix_nil;
    return block;
}

tova_bool TPageEditor_AppendBlockBox(TPageEditor* editor, tova_pix parent, const TPageEditorInsertRef* ref,
                                     tova_pix element, int32_t box_type)
{
    // Success without a box: the element item stays, its own box remains nil, and its descendants
    // stop at BeginBox.
    if (TPageEditor_ChildrenHaveNoBox(editor, parent)) return tova_true;
    const tova_pix block = TPageEditor_AppendFlowBlock(editor, parent, ref, element, box_type, TOVA_EDITOR_BIND_BLOCK);
    // The box style is applied to the finished block first, and the style of an in-flow block is
    // computed from the element after it. Each step needs the one before to have succeeded, and a
    // failure in one of them fails the append.
    return block && TPageEditor_ApplyBoxStyle(editor, element, TOVA_EDITOR_APPLY_BLOCK, block) &&
                   TPageEditor_ComputeBlockBoxStyle(editor, element)
               ? tova_true
               : tova_false;
}

namespace {

using MakeBlock = tova_pix (*)(TPageEditor*, tova_pix, const TPageEditorInsertRef*, tova_pix, int32_t, int32_t);

// The out-of-flow block families: the block, its box style, its initial geometry.
tova_bool AppendOutOfFlowBox(TPageEditor* e, tova_pix parent, const TPageEditorInsertRef* ref, tova_pix element,
                             int32_t box_type, MakeBlock make, int32_t bind_type, int32_t style)
{
    // The three families differ only in the maker, the bind type and the style to apply, so a
    // further family needs just another call with its own three values.
    if (TPageEditor_ChildrenHaveNoBox(e, parent)) return tova_true;
    const tova_pix block = make(e, parent, ref, element, box_type, bind_type);
    if (!block || !TPageEditor_ApplyBoxStyle(e, element, style, block)) return tova_false;
    // The geometry is set last, after the style has reached the block. AppendBlockBox has no such
    // step for blocks in the flow.
    TPageEditor_InitBlockGeometry(e, block);
    return tova_true;
}

}  // namespace

tova_bool TPageEditor_AppendFloatBox(TPageEditor* editor, tova_pix parent, const TPageEditorInsertRef* ref,
                                     tova_pix element, int32_t box_type)
{
    return AppendOutOfFlowBox(editor, parent, ref, element, box_type, TPageEditor_AppendFloatBlock,
                              TOVA_EDITOR_BIND_FLOATBLOCK, TOVA_EDITOR_APPLY_FLOAT);
}

tova_bool TPageEditor_AppendPositionedBox(TPageEditor* editor, tova_pix parent, const TPageEditorInsertRef* ref,
                                          tova_pix element, int32_t box_type)
{
    return AppendOutOfFlowBox(editor, parent, ref, element, box_type, TPageEditor_AppendPositionedBlock,
                              TOVA_EDITOR_BIND_POSITIONEDBLOCK, TOVA_EDITOR_APPLY_POSITIONED);
}

tova_bool TPageEditor_AppendInlineBlockBoxOf(TPageEditor* editor, tova_pix parent, const TPageEditorInsertRef* ref,
                                             tova_pix element, int32_t box_type)
{
    return AppendOutOfFlowBox(editor, parent, ref, element, box_type, TPageEditor_AppendInlineBlock,
                              TOVA_EDITOR_BIND_INLINEBLOCK, TOVA_EDITOR_APPLY_INLINEBLOCK);
}

tova_bool TPageEditor_AppendInlineBox(TPageEditor* editor, tova_pix parent, const TPageEditorInsertRef* ref,
                                      tova_pix element, int32_t box_type)
{
    // An inline box is not one item but a pair of marks in the line and an inline in the nesting.
    // This function makes the inline and its open mark, and CloseElementBox adds the close mark at
    // the end tag. What is appended in between belongs to the inline.
    if (TPageEditor_ChildrenHaveNoBox(editor, parent)) return tova_true;
    tova_pix paragraph = tova_pix_nil, parent_inline = tova_pix_nil, before = tova_pix_nil;
    if (!TPageEditor_InlineInsertPoint(editor, element, ref, &paragraph, &parent_inline, nullptr, &before))
        return tova_false;
    const bool relative = Relative(box_type);
    // The variant has to be chosen when the inline is made, because MakeRelativeInlineContext
    // recognizes relative ancestors by it when a nested inline looks for its stacking context.
    const tova_pix inline_item = relative ? TPageEditor_NewRelativeInline(editor, parent_inline, tova_pix_nil)
                                          : TPageEditor_NewInline(editor, parent_inline, tova_pix_nil);
    if (!inline_item) return tova_false;
    TPageEditor_BindElementInline(editor, element, TOVA_EDITOR_BIND_INLINE, inline_item);
    const tova_pix open = TPageEditor_NewOpenInline(editor, paragraph, before, inline_item);
    if (!open) return tova_false;
    // The inline leads to its open mark as its content, as an inline block's leads to its mark and
    // a replaced element's to its item.
    TPageEditor_EditAs<TEditorInline>(editor, inline_item, [&](TEditorInline* i) { i->fContent = open; });
    // This comes after the inline was linked and bound, since the context search climbs from it
    // and the context is made for the element.
    if (relative && !TPageEditor_MakeRelativeInlineContext(editor, element, paragraph, inline_item, ref))
        return tova_false;
    // The blink timer asks the inline's decorations, which its style gives.
    return TPageEditor_ComputeInlineStyle(editor, element, inline_item) && TPageEditor_RegisterBlinkTimer(editor, element)
               ? tova_true
               : tova_false;
}

// ---- Images --------------------------------------------------------------------------------------

namespace {

// Maps a set of exact box types to one bind type. Rows with fewer than 17 types are filled with
// zeros by the initializer, and the lookup skips those, so a row can grow to 17 entries before the
// array has to be widened.
struct BindRow {
    int32_t fBind;
    int32_t fTypes[17];
};
// The block families of an image by its box type; every other type is an inline image.
constexpr BindRow kImageBlocks[] = {
    {10, {0x10, 0x14, 0x30, 0x34, 0x60, 0x64, 0x80, 0x90, 0xA0, 0xB0, 0xC0, 0xF0, 0xF4, 0x100, 0x104, 0x120, 0x124}},
    {8, {0x11, 0x12, 0x15, 0x16, 0x31, 0x32, 0x35, 0x36, 0x61, 0x62, 0x65, 0x66}},
    {9, {0x18, 0x1C, 0x38, 0x3C, 0x68, 0x6C, 0x108, 0x10C}},
};

int32_t ImageBindType(int32_t box)
{
    // The whole box type is compared, without masking, so a combination missing from the table
    // counts as an inline image. For example 0x12 gives 8, 0x18 gives 9 and 0x10 gives 10. A box
    // type of 0 must not match the zero filling of the short rows, hence the test of the type
    // itself.
    for (const BindRow& row : kImageBlocks)
        for (int32_t type : row.fTypes)
            if (type && type == box) return row.fBind;
    return TOVA_EDITOR_BIND_IMAGE;
}

}  // namespace

namespace {

using NewContentProc = tova_pix (*)(TPageEditor*, tova_pix, tova_pix, tova_pix, tova_pix);

// A replaced element in a block of its own (floated, positioned or in the
// flow): the block holds a closed paragraph with the element's inline and
// its content item (a picture, a form control) made by `make`.
tova_bool AppendBlockAtomic(TPageEditor* editor, tova_pix parent, const TPageEditorInsertRef* ref, tova_pix element,
                            tova_pix record, int32_t box_type, int32_t bind_type, int32_t family, NewContentProc make,
                            tova_pix* out_item)
{
    // The element ends up bound to the inline inside the block, not to the block: the maker binds
    // the block, then the inline takes over. The block is reached from there through the tree.
    if (TPageEditor_ChildrenHaveNoBox(editor, parent)) return tova_true;
    // The bind type tells the kind by its distance from the family's first one: 23 in the family
    // from 22 gives 1, a positioned block. A bind type outside its family would fall to the
    // in-flow maker, so both arguments have to belong together.
    const int32_t kind = bind_type - family;  // 0 floated, 1 positioned, 2 in the flow
    const MakeBlock block_of = kind == 0   ? TPageEditor_AppendFloatBlock
                               : kind == 1 ? TPageEditor_AppendPositionedBlock
                                           : TPageEditor_AppendFlowBlock;
    const tova_pix block = block_of(editor, parent, ref, element, box_type, bind_type);
    if (!block) return tova_false;
    // The block was made with a type that no longer says list item, so the flag keeps that fact.
    // No marker is made on this path.
    if (Display(box_type) == TOVA_EDITOR_BOX_DISPLAY_LISTITEM) AddBlockFlag(editor, block, TOVA_EDITOR_BLOCK_LISTITEM);
    tova_pix paragraph = tova_pix_nil, content = tova_pix_nil, before = tova_pix_nil;
    // The point is asked for while the element is still bound to the new block, and with no
    // reference, as the caller's reference names a place outside this block. The paragraph and the
    // content inline it gives are what the new inline and item go into.
    if (!TPageEditor_InlineInsertPointIn(editor, element, nullptr, &paragraph, &content, nullptr, &before))
        return tova_false;
    const tova_pix inline_item = TPageEditor_NewInline(editor, content, tova_pix_nil);
    if (!inline_item) return tova_false;
    // The second binding has to come before the item is made, because a maker may read the element
    // back from the inline, as SetEmbedItem does. The bind type stays the same as the block's.
    TPageEditor_BindElementInline(editor, element, bind_type, inline_item);
    const tova_pix item = make(editor, paragraph, before, inline_item, record);
    if (!item) return tova_false;
    if (out_item) *out_item = item;
    TPageEditor_EditAs<TEditorInline>(editor, inline_item, [&](TEditorInline* i) { i->fContent = item; });
    TPageEditor_EditAs<TEditorParagraph>(editor, paragraph,
                                         [](TEditorParagraph* p) { p->fParaFlag |= TOVA_EDITOR_PARA_CLOSED; });
    // A positioned box is placed as one when it is formatted.
    const bool positioned = kind == 1;
    // Four styles in a fixed order: float base, inline, width and box. The width is left out for a
    // positioned box only.
    if (!TPageEditor_ApplyFloatBaseStyle(editor, element, block) ||
        !TPageEditor_ComputeInlineStyle(editor, element, inline_item) ||
        (!positioned && !TPageEditor_ApplyFloatBaseWidth(editor, element, block)) ||
        !TPageEditor_ApplyBoxStyle(editor, element, TOVA_EDITOR_APPLY_IMAGE, block))
        return tova_false;
    TPageEditor_InitBlockGeometry(editor, block);
    return tova_true;
}

// The bind types of a picture's floated, positioned and own blocks; an
// embedded object's are the same kinds from 22 on, a form control's from 26.
constexpr int32_t kImageBlockFamily = 8;
// Floated, positioned and in-flow blocks take three values in a row, so an embedded object uses
// 22, 23 and 24, and a form control 26, 27 and 28. A picture's bind type is carried over by its
// distance from 8: picture type 9 becomes 9 - 8 + 22 = 23, a positioned object.
constexpr int32_t kEmbedBlockFamily = 22;
constexpr int32_t kInputBlockFamily = 26;

}  // namespace

tova_bool TPageEditor_AppendBlockImage(TPageEditor* editor, tova_pix parent, const TPageEditorInsertRef* ref,
                                       tova_pix element, tova_pix page_image, int32_t box_type, int32_t bind_type)
{
    return AppendBlockAtomic(editor, parent, ref, element, page_image, box_type, bind_type, kImageBlockFamily,
                             TPageEditor_NewImageItem, nullptr);
}

// ---- Marquees and scroll boxes ---------------------------------------------------------------------

tova_bool TPageEditor_AppendMarquee(TPageEditor* editor, tova_pix parent, const TPageEditorInsertRef* ref,
                                    tova_pix element, tova_pix doc_node, const TEditorMarqueeRecord* marquee,
                                    int32_t box_type)
{
    (void)doc_node;
    if (TPageEditor_ChildrenHaveNoBox(editor, parent)) return tova_true;
    // The outer block is an ordinary block in the flow of marquee type. The element is bound to it
    // for a short time, until AppendMarqueeContent binds it to the inner block.
    tova_pix block = tova_pix_nil;
    const Point point = FlowBlockOf(editor, ref, element, box_type, TOVA_EDITOR_BOX_DISPLAY_MARQUEE,
                                    TOVA_EDITOR_BIND_MARQUEE, &block);
    // A missing insertion point ends the marquee without a box and with success, while a lack of
    // memory fails it.
    if (point != Point::kFound) return AnswerOf(point);
    return AppendMarqueeContent(editor, element, block, marquee, TOVA_EDITOR_BIND_MARQUEE);
}

tova_bool TPageEditor_AppendPositionedMarquee(TPageEditor* editor, tova_pix parent, const TPageEditorInsertRef* ref,
                                              tova_pix element, tova_pix doc_node,
                                              const TEditorMarqueeRecord* marquee, int32_t box_type)
{
    (void)doc_node;
    if (TPageEditor_ChildrenHaveNoBox(editor, parent)) return tova_true;
    // The box type must carry the marquee display here, as the maker looks at it to choose the
    // outer block's type and to skip the inline style.
    const tova_pix block = TPageEditor_AppendPositionedBlock(editor, parent, ref, element, box_type,
                                                             TOVA_EDITOR_BIND_POSITIONEDMARQUEE);
    if (!block) return tova_false;
    return AppendMarqueeContent(editor, element, block, marquee, TOVA_EDITOR_BIND_POSITIONEDMARQUEE);
}

tova_bool TPageEditor_AppendScrollBox(TPageEditor* editor, tova_pix parent, const TPageEditorInsertRef* ref,
                                      tova_pix element, int32_t box_type)
{
    if (TPageEditor_ChildrenHaveNoBox(editor, parent)) return tova_true;
    tova_pix block = tova_pix_nil;
    const Point point = FlowBlockOf(editor, ref, element, box_type, TOVA_EDITOR_BOX_DISPLAY_SCROLL,
                                    TOVA_EDITOR_BIND_SCROLL, &block);
    if (point != Point::kFound) return AnswerOf(point);
    // The scroll item holds the content in the same way as a marquee item does, but nothing is
    // registered with the depot, as the content does not move by itself.
    return AppendInnerContent(editor, element, TPageEditor_NewScroll(editor, block, tova_pix_nil),
                              TOVA_EDITOR_FLOATBASE_ISSCROLL, TOVA_EDITOR_BOX_DISPLAY_SCROLL_INNER,
                              TOVA_EDITOR_BIND_SCROLL, TOVA_EDITOR_APPLY_SCROLL);
}

// ---- Tables ----------------------------------------------------------------------------------------

tova_pix TPageEditor_AppendTableWrapper(TPageEditor* editor, tova_pix parent_block, tova_pix before, tova_pix element,
                                        int32_t bind_type, const TPageEditorTableParams* params)
{
    // A table has two boxes: the wrapper, a block that the element is bound to, and the table item
    // as the last child in it. AppendCaption relies on this shape when it takes the wrapper's last
    // child for the table.
    const tova_pix wrapper =
        NewBoundBlock(editor, parent_block, before, TOVA_EDITOR_BOX_DISPLAY_TABLE, element, bind_type, 0);
    if (!wrapper || !TPageEditor_ComputeInlineStyle(editor, element, ContentInline(editor, wrapper)))
        return tova_pix_nil;
    const tova_pix table = TPageEditor_NewTable(editor, wrapper, tova_pix_nil, 0);
    if (!table) return tova_pix_nil;
    // Without parameters both words are written as 0, so the table does not depend on what a new
    // item holds in them.
    TPageEditor_EditAs<TEditorTable>(editor, table, [&](TEditorTable* t) {
        TEditorTable_SetWord(t, TOVA_EDITOR_TABLE_PARAM1, params ? params->fWords[0] : 0);
        TEditorTable_SetWord(t, TOVA_EDITOR_TABLE_PARAM2, params ? params->fWords[1] : 0);
    });
    return wrapper;
}

tova_bool TPageEditor_AppendTable(TPageEditor* editor, tova_pix parent, const TPageEditorInsertRef* ref,
                                  tova_pix element, int32_t box_type, const TPageEditorTableParams* params)
{
    if (TPageEditor_ChildrenHaveNoBox(editor, parent)) return tova_true;
    tova_pix container = tova_pix_nil, before = tova_pix_nil;
    const Point point = PointOf(TPageEditor_BlockInsertPoint(editor, element, ref, &container, &before));
    if (point != Point::kFound) return AnswerOf(point);
    // The wrapper itself is the in-flow block, so there is no outer block as in AppendOuterTable,
    // and the insertion point is used for the wrapper directly.
    const tova_pix wrapper =
        TPageEditor_AppendTableWrapper(editor, container, before, element, TOVA_EDITOR_BIND_TABLE, params);
    if (!wrapper) return tova_false;
    // The wrapper carries the relative position, not the table item within it. This comes after
    // the wrapper is in the tree, where the stacking context is looked up.
    if (Relative(box_type) && !TPageEditor_MakeRelativeBlockContext(editor, element, wrapper, ref)) return tova_false;
    return TPageEditor_ApplyBoxStyle(editor, element, TOVA_EDITOR_APPLY_TABLE, wrapper) &&
                   TPageEditor_RegisterBlinkTimer(editor, element)
               ? tova_true
               : tova_false;
}

namespace {

// An inline, floated or positioned table: its outer block, then the wrapper
// inside it, to which the element is finally bound.
tova_bool AppendOuterTable(TPageEditor* e, tova_pix parent, const TPageEditorInsertRef* ref, tova_pix element,
                           int32_t box_type, const TPageEditorTableParams* params, MakeBlock make, int32_t bind_type,
                           int32_t style)
{
    if (TPageEditor_ChildrenHaveNoBox(e, parent)) return tova_true;
    // The outer block gives the table its place as a float, a positioned box or an inline block.
    // The maker binds the element to it and computes the element's inline style there, before the
    // wrapper takes the binding over.
    const tova_pix outer = make(e, parent, ref, element, box_type, bind_type);
    if (!outer) return tova_false;
    // The same bind type is used again, so the element still tells which family it is in, while
    // its box is now the wrapper. Row groups and captions find the table through that box.
    const tova_pix wrapper = TPageEditor_AppendTableWrapper(e, outer, tova_pix_nil, element, bind_type, params);
    // The family's style goes to the outer block and the table's style to the wrapper. The first
    // is applied after the wrapper was made, when the element is already bound to the wrapper, so
    // the block is passed explicitly.
    if (!wrapper || !TPageEditor_ApplyBoxStyle(e, element, style, outer)) return tova_false;
    TPageEditor_InitBlockGeometry(e, outer);
    return TPageEditor_ApplyBoxStyle(e, element, TOVA_EDITOR_APPLY_TABLE, wrapper);
}

}  // namespace

tova_bool TPageEditor_AppendInlineTable(TPageEditor* editor, tova_pix parent, const TPageEditorInsertRef* ref,
                                        tova_pix element, int32_t box_type, const TPageEditorTableParams* params)
{
    return AppendOuterTable(editor, parent, ref, element, box_type, params, TPageEditor_AppendInlineBlock,
                            TOVA_EDITOR_BIND_INLINETABLE, TOVA_EDITOR_APPLY_INLINEBLOCK);
}

tova_bool TPageEditor_AppendFloatTable(TPageEditor* editor, tova_pix parent, const TPageEditorInsertRef* ref,
                                       tova_pix element, int32_t box_type, const TPageEditorTableParams* params)
{
    return AppendOuterTable(editor, parent, ref, element, box_type, params, TPageEditor_AppendFloatBlock,
                            TOVA_EDITOR_BIND_FLOATTABLE, TOVA_EDITOR_APPLY_FLOAT);
}

tova_bool TPageEditor_AppendPositionedTable(TPageEditor* editor, tova_pix parent, const TPageEditorInsertRef* ref,
                                            tova_pix element, int32_t box_type, const TPageEditorTableParams* params)
{
    return AppendOuterTable(editor, parent, ref, element, box_type, params, TPageEditor_AppendPositionedBlock,
                            TOVA_EDITOR_BIND_POSITIONEDTABLE, TOVA_EDITOR_APPLY_POSITIONED);
}

namespace {

// The key of a part under a table in the older handsets' order; -1 for an
// item of no key, which nothing moves past.
int32_t PartKey(TPageEditor* e, tova_pix item)
{
    // The resulting order is caption 0, column group 1, header group 2, body group 3 and footer
    // group 4, the last three from group kinds 0, 1 and 2 that AppendRowGroup stores.
    switch (TypeOf(e, item)) {
    case TOVA_EDITOR_TYPEID_TCAPTION: return 0;
    case TOVA_EDITOR_TYPEID_TCOLGROUP: return 1;
    case TOVA_EDITOR_TYPEID_TBODY: return 2 + TPageEditor_Read(e, item, &TEditorTBody::fGroupKind);
    default: return -1;
    }
}

// The older handsets append a table part only where its own parent holds
// it: no anonymous table, row group or row is made around it. A caption may
// also stand in a row group or row of a table.
bool OlderPartRefused(TPageEditor* e, tova_pix parent, int32_t part_bind)
{
    // Elsewhere nothing is refused, and the insertion point makes what is lacking around the part.
    // A refused part is no failure: its callers answer true and leave the element without a box.
    if (!TPageEditor_OlderBoxes(e, TOVA_EDITORCLASS_BOXES_APPEND)) return false;
    const int32_t bind = TPageEditor_ElementBindType(e, parent);
    // The four table families are taken as one range of bind types. A new table bind type has to
    // lie between these two ends to be recognized here and in AppendCaption.
    const bool table = bind >= TOVA_EDITOR_BIND_TABLE && bind <= TOVA_EDITOR_BIND_POSITIONEDTABLE;
    switch (part_bind) {
    // A caption is let through from a row group or a row as well, which is the case AppendCaption
    // serves by climbing to the table around them.
    case TOVA_EDITOR_BIND_TCAPTION:
        return !table && bind != TOVA_EDITOR_BIND_TROWGROUP && bind != TOVA_EDITOR_BIND_TROW;
    case TOVA_EDITOR_BIND_TROWGROUP:
    case TOVA_EDITOR_BIND_TCOLGROUP: return !table;
    case TOVA_EDITOR_BIND_TROW: return bind != TOVA_EDITOR_BIND_TROWGROUP;
    case TOVA_EDITOR_BIND_TCELL: return bind != TOVA_EDITOR_BIND_TROW;
    case TOVA_EDITOR_BIND_TCOL: return bind != TOVA_EDITOR_BIND_TCOLGROUP;
    default: return false;
    }
}

void ChainIfOlder(TPageEditor* e, tova_pix table, tova_pix item)
{
    // A part is first inserted where the document puts it and then moved, so on other handsets the
    // document order simply stays. The part must already be a child of the table.
    if (TPageEditor_OlderBoxes(e, TOVA_EDITORCLASS_BOXES_APPEND)) TPageEditor_ChainByKey(e, table, item);
}

}  // namespace

void TPageEditor_ChainByKey(TPageEditor* editor, tova_pix table, tova_pix item)
{
    // Moves the item back over siblings of a higher key. With a header group (2) and a body group
    // (3) present, a new caption (0) passes both and becomes the first child; a new column group
    // behind a caption and a body passes the body and stops at the caption.
    TTree* tree = &editor->fTree;
    tova_pix after = TTree_Prev(tree, item);
    if (!after) return;
    // Only a strictly higher key is passed, so parts of equal key keep their document order: a
    // second body group stays behind the first. A sibling of key -1 is higher than none of the
    // keys and ends the walk.
    const int32_t key = PartKey(editor, item);
    while (after && PartKey(editor, after) > key) after = TTree_Prev(tree, after);
    // The walk stopped at the direct neighbour, so the item is in place already and the chain is
    // left alone.
    if (after == TTree_Prev(tree, item)) return;
    // The item leaves the chain before it is put in again. In the branch for the front, the first
    // child is asked for after this step, so it cannot be the item itself.
    TTree_Unchain(tree, item);
    if (after)
        TTree_ChainChildAfter(tree, table, after, item);
    else
        TTree_ChainChildBefore(tree, table, TTree_FirstChild(tree, table), item);
}

tova_bool TPageEditor_AppendCaption(TPageEditor* editor, tova_pix parent, const TPageEditorInsertRef* ref,
                                    tova_pix element, const TPageEditorCaptionParams* params)
{
    if (OlderPartRefused(editor, parent, TOVA_EDITOR_BIND_TCAPTION)) return tova_true;
    tova_pix table = tova_pix_nil, before = tova_pix_nil;
    const int32_t parent_bind = TPageEditor_ElementBindType(editor, parent);
    const tova_pix parent_box = TPageEditor_ElementBoxPix(editor, parent);
    // With this parameter the table is taken from the parent's box and the general insertion point
    // is not asked. If neither case below applies, the table stays nil and the general way is used
    // after all.
    if (params && params->fPlaceInTable) {
        // The parent's box is the wrapper here, and its last child is the table item that
        // AppendTableWrapper put in it.
        if (parent_bind >= TOVA_EDITOR_BIND_TABLE && parent_bind <= TOVA_EDITOR_BIND_POSITIONEDTABLE)
            table = TTree_LastChild(&editor->fTree, parent_box);
        else if (parent_bind == TOVA_EDITOR_BIND_TROWGROUP || parent_bind == TOVA_EDITOR_BIND_TROW)
            table = TPageEditor_SelfOrAncestorOfType(editor, parent_box, TOVA_EDITOR_TYPEID_TABLE);
        // The reference is followed only if it names a child of this very table, since an item can
        // be inserted only before a sibling. Otherwise the caption goes to the end of the table.
        if (table && ref && ref->fBefore && Parent(editor, ref->fBefore) == table) before = ref->fBefore;
    }
    if (!table) {
        const Point point = PartPoint(editor, TPageEditor_TablePartInsertPoint, element, ref, TOVA_EDITOR_TYPEID_TABLE,
                                      "a caption outside a table", &table, &before);
        if (point != Point::kFound) return AnswerOf(point);
    }
    TOVA_ASSERT_MSG(TypeOf(editor, table) == TOVA_EDITOR_TYPEID_TABLE, "a caption outside a table");
    // The first way of finding the table does not check the type, so it is checked here for both
    // ways. An item of another type leaves the caption without a box, which counts as success.
    if (TypeOf(editor, table) != TOVA_EDITOR_TYPEID_TABLE) return tova_true;
    const tova_pix caption = TPageEditor_NewTableCaption(editor, table, before);
    if (!caption) return tova_false;
    // The move is made while the caption is still empty, so only one item changes its place and
    // the content is built where it will stay.
    ChainIfOlder(editor, table, caption);
    // As in a cell, the content stands in a float base of normal flow that holds a block of its
    // own, which is a formatting root and takes the element's binding.
    const tova_pix base = TPageEditor_NewFloatBase(
        editor, caption, TOVA_EDITOR_FLOATBASE_ISTABLECAPTION | TOVA_EDITOR_FLOATBASE_ISNORMALFLOW);
    if (!base) return tova_false;
    const tova_pix block = NewBoundBlock(editor, base, tova_pix_nil, TOVA_EDITOR_BOX_DISPLAY_TCAPTION, element,
                                         TOVA_EDITOR_BIND_TCAPTION, TOVA_EDITOR_BLOCK_BFCROOT);
    if (!block || !TPageEditor_ApplyBoxStyle(editor, element, TOVA_EDITOR_APPLY_CAPTION, block)) return tova_false;
    return StyleAndBlink(editor, element, block);
}

tova_bool TPageEditor_AppendRowGroup(TPageEditor* editor, tova_pix parent, const TPageEditorInsertRef* ref,
                                     tova_pix element, int32_t box_type)
{
    if (OlderPartRefused(editor, parent, TOVA_EDITOR_BIND_TROWGROUP)) return tova_true;
    // The element is bound to the row group item itself and not to a block: a row group holds rows
    // and no text, so there is no content inline and no inline style to compute.
    tova_pix table = tova_pix_nil, before = tova_pix_nil;
    const Point point = PartPoint(editor, TPageEditor_TablePartInsertPoint, element, ref, TOVA_EDITOR_TYPEID_TABLE, "a row group outside a table", &table, &before);
    if (point != Point::kFound) return AnswerOf(point);
    const tova_pix body = TPageEditor_NewTableBody(editor, table, before, 0);
    if (!body) return tova_false;
    BindElementTo(editor, element, TOVA_EDITOR_BIND_TROWGROUP, body);
    // A plain row group has kind 1 and sets no flag on the table. A box type that is none of the
    // three is reported and then treated as a plain row group.
    int32_t kind = 1;
    uint32_t table_flag = 0;
    switch (Display(box_type)) {
    case TOVA_EDITOR_BOX_DISPLAY_THEADERGROUP: kind = 0, table_flag = 0x8; break;
    case TOVA_EDITOR_BOX_DISPLAY_TFOOTERGROUP: kind = 2, table_flag = 0x10; break;
    case TOVA_EDITOR_BOX_DISPLAY_TROWGROUP: break;
    default: TOVA_ASSERT_MSG(false, "a row group of another box type"); break;
    }
    // The kind has to be written before the group is moved, because PartKey derives the sort key
    // from it. A footer moved before this line would be sorted by the kind it was created with and
    // not by its own.
    TPageEditor_EditAs<TEditorTBody>(editor, body, [&](TEditorTBody* b) { b->fGroupKind = kind; });
    ChainIfOlder(editor, table, body);
    if (table_flag)
        TPageEditor_EditAs<TEditorTable>(editor, table, [&](TEditorTable* t) {
            // The bit is merged into the word, so a table with both a header and a footer group
            // keeps both: 0x8 and 0x10 give 0x18. The detour through an unsigned value keeps the
            // operation on plain bits.
            TEditorTable_SetWord(t, TOVA_EDITOR_TABLE_FLAGWORD,
                                 int32_t(uint32_t(TEditorTable_Word(t, TOVA_EDITOR_TABLE_FLAGWORD)) | table_flag));
        });
    return TPageEditor_RegisterBlinkTimer(editor, element);
}

tova_bool TPageEditor_AppendRow(TPageEditor* editor, tova_pix parent, const TPageEditorInsertRef* ref, tova_pix element)
{
    if (OlderPartRefused(editor, parent, TOVA_EDITOR_BIND_TROW)) return tova_true;
    // The parent asked for is a row group, not the table. A row placed directly in a table gets
    // its group from the insertion point, except on the older handsets, which have refused it
    // above.
    tova_pix body = tova_pix_nil, before = tova_pix_nil;
    const Point point = PartPoint(editor, TPageEditor_RowInsertPoint, element, ref, TOVA_EDITOR_TYPEID_TBODY, "a row outside a row group", &body, &before);
    if (point != Point::kFound) return AnswerOf(point);
    const tova_pix row = TPageEditor_NewTableRow(editor, body, before, 0);
    if (!row) return tova_false;
    BindElementTo(editor, element, TOVA_EDITOR_BIND_TROW, row);
    return TPageEditor_RegisterBlinkTimer(editor, element);
}

tova_bool TPageEditor_AppendCell(TPageEditor* editor, tova_pix parent, const TPageEditorInsertRef* ref,
                                 tova_pix element, int32_t box_type, const TPageEditorCellParams* params)
{
    if (OlderPartRefused(editor, parent, TOVA_EDITOR_BIND_TCELL)) return tova_true;
    tova_pix row = tova_pix_nil, before = tova_pix_nil;
    const Point point = PartPoint(editor, TPageEditor_CellInsertPoint, element, ref, TOVA_EDITOR_TYPEID_TROW, "a cell outside a row", &row, &before);
    if (point != Point::kFound) return AnswerOf(point);
    const tova_pix cell = TPageEditor_NewTableCell(editor, row, before, 0);
    if (!cell) return tova_false;
    // The cell item is the part of the grid, and the block in its float base holds the content.
    // The element is bound to that block, so children of a cell element are appended as into any
    // other block.
    const tova_pix base =
        TPageEditor_NewFloatBase(editor, cell, TOVA_EDITOR_FLOATBASE_ISTABLECELL | TOVA_EDITOR_FLOATBASE_ISNORMALFLOW);
    if (!base) return tova_false;
    // The relative position is noted by the flag on the block. This path makes no context for it,
    // in contrast to in-flow blocks and tables.
    const uint32_t flag = TOVA_EDITOR_BLOCK_BFCROOT | (Relative(box_type) ? TOVA_EDITOR_BLOCK_RELATIVE : 0u);
    const tova_pix block =
        NewBoundBlock(editor, base, tova_pix_nil, TOVA_EDITOR_BOX_DISPLAY_TCELL, element, TOVA_EDITOR_BIND_TCELL, flag);
    if (!block || !TPageEditor_ApplyBoxStyle(editor, element, TOVA_EDITOR_APPLY_CELL, block) ||
        !TPageEditor_ComputeInlineStyle(editor, element, ContentInline(editor, block)))
        return tova_false;
    // Without parameters a cell spans one row and one column. The no-wrap bit is merged into the
    // flag word, which keeps what the word held before, and without the parameter the word is not
    // touched.
    TPageEditor_EditAs<TEditorTCell>(editor, cell, [&](TEditorTCell* c) {
        TEditorTCell_SetWord(c, TOVA_EDITOR_TCELL_ROWSPAN, params ? params->fRowSpan : 1);
        TEditorTCell_SetWord(c, TOVA_EDITOR_TCELL_COLSPAN, params ? params->fColSpan : 1);
        if (params && params->fFlag)
            TEditorTCell_SetWord(c, TOVA_EDITOR_TCELL_FLAGWORD,
                                 TEditorTCell_Word(c, TOVA_EDITOR_TCELL_FLAGWORD) | int32_t(TOVA_EDITOR_TCELL_FLAG_NOWRAP));
    });
    return TPageEditor_RegisterBlinkTimer(editor, element);
}

namespace {

tova_bool BindColumn(TPageEditor* e, tova_pix element, int32_t bind_type, tova_pix column)
{
    // Columns and column groups have no content block, so the element is bound to the column item,
    // and the item gets a link back to the element. Both links are in place before the column
    // style is applied.
    BindElementTo(e, element, bind_type, column);
    TPageEditor_EditAs<TEditorColumn>(e, column, [&](TEditorColumn* c) { c->fColumn.fElement = element; });
    return TPageEditor_ApplyBoxStyle(e, element, TOVA_EDITOR_APPLY_COLUMN, column);
}

}  // namespace

tova_bool TPageEditor_AppendColumnGroup(TPageEditor* editor, tova_pix parent, const TPageEditorInsertRef* ref,
                                        tova_pix element, const TEditorColumnRecord* group)
{
    if (OlderPartRefused(editor, parent, TOVA_EDITOR_BIND_TCOLGROUP)) return tova_true;
    tova_pix table = tova_pix_nil, before = tova_pix_nil;
    const Point point = PartPoint(editor, TPageEditor_TablePartInsertPoint, element, ref, TOVA_EDITOR_TYPEID_TABLE, "a column group outside a table", &table, &before);
    if (point != Point::kFound) return AnswerOf(point);
    const tova_pix item = TPageEditor_NewColumnGroup(editor, table, before, group, 0);
    // The group is moved to its place before it is bound. A column, in contrast, is a child of a
    // group and needs no such ordering, since the keys apply to children of the table.
    if (item) ChainIfOlder(editor, table, item);
    return item ? BindColumn(editor, element, TOVA_EDITOR_BIND_TCOLGROUP, item) : tova_false;
}

tova_bool TPageEditor_AppendColumn(TPageEditor* editor, tova_pix parent, const TPageEditorInsertRef* ref,
                                   tova_pix element, const TEditorColumnRecord* column)
{
    // On the older handsets a column outside a group is left without a box. Elsewhere the
    // insertion point has to lead to a column group, or the column goes without a box too.
    if (OlderPartRefused(editor, parent, TOVA_EDITOR_BIND_TCOL)) return tova_true;
    tova_pix group = tova_pix_nil, before = tova_pix_nil;
    const Point point = PartPoint(editor, TPageEditor_ColumnInsertPoint, element, ref, TOVA_EDITOR_TYPEID_TCOLGROUP, "a column outside a column group", &group, &before);
    if (point != Point::kFound) return AnswerOf(point);
    const tova_pix item = TPageEditor_NewColumn(editor, group, before, column);
    return item ? BindColumn(editor, element, TOVA_EDITOR_BIND_TCOL, item) : tova_false;
}

// ---- Entry points ----------------------------------------------------------------------------------

namespace {

// Step 4 of the general case: the box that the box type asks for.
tova_bool AppendBoxOfType(TPageEditor* e, tova_pix parent, const TPageEditorInsertRef* ref, tova_pix element,
                          tova_pix doc_node, int32_t box, const TPageEditorBoxParams* params)
{
    // An empty set stands in for missing parameters, so the cases below can read the members
    // without asking. The parts are handed null pointers then and fall back to their own defaults.
    const TPageEditorBoxParams none{};
    const TPageEditorBoxParams& p = params ? *params : none;
    const int32_t display = Display(box);
    const int32_t floating = box & TOVA_EDITOR_BOX_FLOATMASK;
    const int32_t position = box & TOVA_EDITOR_BOX_POSITIONMASK;
    const bool out_of_flow = position == TOVA_EDITOR_BOX_POSITION_ABSOLUTE || position == TOVA_EDITOR_BOX_POSITION_FIXED;
    // A case that does not allow the given float or position leaves the switch by break, which
    // reports the box type and answers true: the element goes without a box and the building goes
    // on. Where both are allowed, an absolute or fixed position is tested before a float and so
    // wins over it.
    switch (display) {
    case TOVA_EDITOR_BOX_DISPLAY_INLINE:
        if (floating || out_of_flow) break;
        return TPageEditor_AppendInlineBox(e, parent, ref, element, box);
    case TOVA_EDITOR_BOX_DISPLAY_BLOCK:
    case TOVA_EDITOR_BOX_DISPLAY_LISTITEM: {
        tova_bool done;
        if (out_of_flow)
            done = TPageEditor_AppendPositionedBox(e, parent, ref, element, box);
        else if (floating)
            done = TPageEditor_AppendFloatBox(e, parent, ref, element, box);
        else
            done = TPageEditor_AppendBlockBox(e, parent, ref, element, box);
        // The marker needs the box. The append may have succeeded without one, for instance under
        // a column, so the element's box is asked for and not just the result. Without list
        // parameters the numbering starts at 1.
        if (!done || display != TOVA_EDITOR_BOX_DISPLAY_LISTITEM || !TPageEditor_ElementBoxPix(e, element)) return done;
        return TPageEditor_AppendListMarker(e, parent, element, p.fListItem ? p.fListItem->fStartNumber : 1);
    }
    case TOVA_EDITOR_BOX_DISPLAY_INLINEBLOCK:
        if (floating || out_of_flow) break;
        return TPageEditor_AppendInlineBlockBoxOf(e, parent, ref, element, box);
    case TOVA_EDITOR_BOX_DISPLAY_NONE: return tova_true;
    case TOVA_EDITOR_BOX_DISPLAY_TABLE:
        if (out_of_flow) return TPageEditor_AppendPositionedTable(e, parent, ref, element, box, p.fTable);
        if (floating) return TPageEditor_AppendFloatTable(e, parent, ref, element, box, p.fTable);
        return TPageEditor_AppendTable(e, parent, ref, element, box, p.fTable);
    case TOVA_EDITOR_BOX_DISPLAY_INLINETABLE:
        if (floating || out_of_flow) break;
        return TPageEditor_AppendInlineTable(e, parent, ref, element, box, p.fTable);
    case TOVA_EDITOR_BOX_DISPLAY_TCAPTION:
        // Comparing the whole type with its display part rejects a caption with float or position
        // bits. The other table parts are tested in the same way, except for a cell, which may
        // also be relative.
        if (box != display) break;
        return TPageEditor_AppendCaption(e, parent, ref, element, p.fCaption);
    case TOVA_EDITOR_BOX_DISPLAY_THEADERGROUP:
    case TOVA_EDITOR_BOX_DISPLAY_TFOOTERGROUP:
    case TOVA_EDITOR_BOX_DISPLAY_TROWGROUP:
        if (box != display) break;
        return TPageEditor_AppendRowGroup(e, parent, ref, element, box);
    case TOVA_EDITOR_BOX_DISPLAY_TROW:
        if (box != display) break;
        return TPageEditor_AppendRow(e, parent, ref, element);
    case TOVA_EDITOR_BOX_DISPLAY_TCOLGROUP:
        if (box != display) break;
        return TPageEditor_AppendColumnGroup(e, parent, ref, element, p.fColumnGroup);
    case TOVA_EDITOR_BOX_DISPLAY_TCOL:
        if (box != display) break;
        return TPageEditor_AppendColumn(e, parent, ref, element, p.fColumn);
    case TOVA_EDITOR_BOX_DISPLAY_TCELL:
        // The one table part that accepts a relative position, which AppendCell turns into a block
        // flag.
        if (box != display && !Relative(box)) break;
        return TPageEditor_AppendCell(e, parent, ref, element, box, p.fCell);
    case TOVA_EDITOR_BOX_DISPLAY_MARQUEE:
        if (floating) break;
        // A marquee is registered by its document node, so without a node it becomes a plain block
        // of the same position. The box type is rebuilt from block and position for that, because
        // passing the marquee display on would make AppendPositionedBlock build a marquee's outer
        // block.
        if (out_of_flow)
            return doc_node ? TPageEditor_AppendPositionedMarquee(e, parent, ref, element, doc_node, p.fMarquee, box)
                            : TPageEditor_AppendPositionedBox(e, parent, ref, element,
                                                              TOVA_EDITOR_BOX_DISPLAY_BLOCK | position);
        return doc_node ? TPageEditor_AppendMarquee(e, parent, ref, element, doc_node, p.fMarquee, box)
                        : TPageEditor_AppendBlockBox(e, parent, ref, element, TOVA_EDITOR_BOX_DISPLAY_BLOCK | position);
    case TOVA_EDITOR_BOX_DISPLAY_SCROLL:
        if (floating || out_of_flow) break;
        return TPageEditor_AppendScrollBox(e, parent, ref, element, box);
    default: break;
    }
    TOVA_ASSERT_MSG(false, "an element of an unexpected box type");
    return tova_true;
}

}  // namespace

tova_bool TPageEditor_AppendElementBoxEx(TPageEditor* editor, tova_pix parent, const TPageEditorInsertRef* ref,
                                         tova_pix doc_node, const TElementStyleRef* declared, tova_pix* io_element,
                                         const TPageEditorBoxParams* params)
{
    // The general entry: the element item and its style first, then the box by type. The element
    // is given back through io_element even if no box was made, so that the caller can go on with
    // its children.
    int32_t box = 0;
    const Begin begin = BeginElement(editor, parent, doc_node, declared, io_element, &box);
    if (begin != Begin::kBox) return Finish(begin);
    return AppendBoxOfType(editor, parent, ref, *io_element, doc_node, box, params);
}

tova_bool TPageEditor_AppendButton(TPageEditor* editor, tova_pix parent, const TPageEditorInsertRef* ref,
                                   tova_pix doc_node, const TElementStyleRef* declared, tova_pix* io_element)
{
    // A button in a line is an inline block: its content wraps inside its own box.
    int32_t box = 0;
    const Begin begin = BeginElement(editor, parent, doc_node, declared, io_element, &box);
    if (begin != Begin::kBox) return Finish(begin);
    // Only the display is compared, so an inline button with float or position bits also becomes
    // an inline block here and does not reach the general case, which would give it no box. Any
    // other display is treated as for every element.
    if (Display(box) == TOVA_EDITOR_BOX_DISPLAY_INLINE)
        return TPageEditor_AppendInlineBlockBoxOf(editor, parent, ref, *io_element, box);
    return AppendBoxOfType(editor, parent, ref, *io_element, doc_node, box, nullptr);
}

tova_bool TPageEditor_AppendGeneratedPartBox(TPageEditor* editor, tova_pix parent, const TElementStyleRef* declared,
                                             int32_t pseudo_id, const TPageEditorBoxParams* params, tova_pix* io_element)
{
    int32_t box = 0;
    const Begin begin = BeginElement(editor, parent, tova_pix_nil, declared, io_element, &box, true, pseudo_id);
    if (begin != Begin::kBox) return Finish(begin);
    // Parts made by the page itself have neither a document node nor an insertion reference, so
    // they go to the end of what has been made and cannot become marquees.
    return AppendBoxOfType(editor, parent, nullptr, *io_element, tova_pix_nil, box, params);
}

tova_bool TPageEditor_AppendElementBox(TPageEditor* editor, tova_pix parent, const TPageEditorInsertRef* ref,
                                       tova_pix doc_node, const TElementStyleRef* declared, tova_pix* io_element)
{
    return TPageEditor_AppendElementBoxEx(editor, parent, ref, doc_node, declared, io_element, nullptr);
}

tova_bool TPageEditor_AppendListItemBox(TPageEditor* editor, tova_pix parent, const TPageEditorInsertRef* ref,
                                        tova_pix doc_node, const TElementStyleRef* declared, tova_pix* io_element,
                                        int32_t start_number)
{
    // Both structures live on the stack and the parameters point to the list, so they serve for
    // the duration of this call. The start number matters only if the style makes the element a
    // list item.
    TPageEditorListItemParams list{};
    list.fStartNumber = start_number;
    TPageEditorBoxParams params{};
    params.fListItem = &list;
    return TPageEditor_AppendElementBoxEx(editor, parent, ref, doc_node, declared, io_element, &params);
}

// Each use makes one entry point that puts a single value into an otherwise empty parameter set.
// The style still decides the box: a cell's parameters given to an element displayed as a block
// are simply not looked at.
#define TOVA_EDITOR_APPEND_WITH(Name, Type, member)                                                              \
    tova_bool TPageEditor_Append##Name(TPageEditor* editor, tova_pix parent, const TPageEditorInsertRef* ref,    \
                                       tova_pix doc_node, const TElementStyleRef* declared, tova_pix* io_element, \
                                       Type value)                                                                \
    {                                                                                                            \
        TPageEditorBoxParams params{};                                                                           \
        params.member = value;                                                                                   \
        return TPageEditor_AppendElementBoxEx(editor, parent, ref, doc_node, declared, io_element, &params);     \
    }

TOVA_EDITOR_APPEND_WITH(TableBox, const TPageEditorTableParams*, fTable)
TOVA_EDITOR_APPEND_WITH(CaptionBox, const TPageEditorCaptionParams*, fCaption)
TOVA_EDITOR_APPEND_WITH(RowGroupBox, const void*, fRowGroup)
TOVA_EDITOR_APPEND_WITH(RowBox, const void*, fRow)
TOVA_EDITOR_APPEND_WITH(CellBox, const TPageEditorCellParams*, fCell)
TOVA_EDITOR_APPEND_WITH(ColumnGroupBox, const TEditorColumnRecord*, fColumnGroup)
TOVA_EDITOR_APPEND_WITH(ColumnBox, const TEditorColumnRecord*, fColumn)

#undef TOVA_EDITOR_APPEND_WITH

tova_bool TPageEditor_AppendGeneratedBox(TPageEditor* editor, tova_pix parent, const TPageEditorInsertRef* ref,
                                         const TElementStyleRef* declared, int32_t pseudo_id, tova_pix* io_element)
{
    // Generated content takes fewer kinds of boxes than an element: inline, block and scroll box.
    // The box type is first reduced to keywords, the class may change them, and a new box type is
    // put together from the result.
    int32_t box = 0;
    const Begin begin = BeginElement(editor, parent, tova_pix_nil, declared, io_element, &box, true, pseudo_id);
    if (begin != Begin::kBox) return Finish(begin);

    // Reduced to keywords, fixed up by the class as every display is, rebuilt.
    int32_t display = TOVA_STYLE_ENUM_BLOCK;
    // What is not hidden, not inline and not inside an inline turns into a block. So a
    // left-floated table in a block parent becomes the keywords block and left, and then a floated
    // block, while a list item inside an inline parent becomes inline.
    if (box == TOVA_EDITOR_BOX_DISPLAY_NONE)
        display = TOVA_STYLE_ENUM_NONE;
    else if (Display(box) == TOVA_EDITOR_BOX_DISPLAY_INLINE ||
             TypeOf(editor, TPageEditor_ElementBoxPix(editor, parent)) == TOVA_EDITOR_TYPEID_INLINE)
        display = TOVA_STYLE_ENUM_INLINE;
    // For a hidden box the float and position bits are taken as 0, so the class is given none and
    // static with it.
    const int32_t floating = box == TOVA_EDITOR_BOX_DISPLAY_NONE ? 0 : box & TOVA_EDITOR_BOX_FLOATMASK;
    int32_t float_token = floating == TOVA_EDITOR_BOX_FLOAT_LEFT    ? TOVA_STYLE_ENUM_LEFT
                          : floating == TOVA_EDITOR_BOX_FLOAT_RIGHT ? TOVA_STYLE_ENUM_RIGHT
                                                                    : TOVA_STYLE_ENUM_NONE;
    const int32_t position = box == TOVA_EDITOR_BOX_DISPLAY_NONE ? 0 : box & TOVA_EDITOR_BOX_POSITIONMASK;
    int32_t position_token = position == TOVA_EDITOR_BOX_POSITION_RELATIVE   ? TOVA_STYLE_ENUM_RELATIVE
                             : position == TOVA_EDITOR_BOX_POSITION_ABSOLUTE ? TOVA_STYLE_ENUM_ABSOLUTE
                             : position == TOVA_EDITOR_BOX_POSITION_FIXED    ? TOVA_STYLE_ENUM_FIXED
                                                                             : TOVA_STYLE_ENUM_STATIC;
    // The keywords have no scroll of their own at this point. A scroll box is handed on as a block
    // with hidden overflow, and it is for the class to turn that into the scroll display that the
    // rebuilding below understands.
    const int32_t overflow =
        Display(box) == TOVA_EDITOR_BOX_DISPLAY_SCROLL ? TOVA_STYLE_ENUM_HIDDEN : TOVA_STYLE_ENUM_VISIBLE;
    // The hook changes display, position and float in place and gets the overflow by value.
    // Without a hook the keywords go into the rebuilding as they are.
    if (editor->fClass && editor->fClass->fFixDisplay)
        editor->fClass->fFixDisplay(editor, &display, &position_token, &float_token, overflow);

    // A display keyword other than block, none and scroll comes out as inline. The element item
    // exists already, so a hidden result returns success with the item but without a box.
    int32_t rebuilt = display == TOVA_STYLE_ENUM_BLOCK    ? TOVA_EDITOR_BOX_DISPLAY_BLOCK
                      : display == TOVA_STYLE_ENUM_NONE   ? TOVA_EDITOR_BOX_DISPLAY_NONE
                      : display == TOVA_STYLE_ENUM_SCROLL ? TOVA_EDITOR_BOX_DISPLAY_SCROLL
                                                          : TOVA_EDITOR_BOX_DISPLAY_INLINE;
    if (rebuilt == TOVA_EDITOR_BOX_DISPLAY_NONE) return tova_true;
    if (float_token == TOVA_STYLE_ENUM_LEFT) rebuilt |= TOVA_EDITOR_BOX_FLOAT_LEFT;
    if (float_token == TOVA_STYLE_ENUM_RIGHT) rebuilt |= TOVA_EDITOR_BOX_FLOAT_RIGHT;
    if (position_token == TOVA_STYLE_ENUM_RELATIVE) rebuilt |= TOVA_EDITOR_BOX_POSITION_RELATIVE;
    if (position_token == TOVA_STYLE_ENUM_ABSOLUTE) rebuilt |= TOVA_EDITOR_BOX_POSITION_ABSOLUTE;
    if (position_token == TOVA_STYLE_ENUM_FIXED) rebuilt |= TOVA_EDITOR_BOX_POSITION_FIXED;

    const tova_pix element = *io_element;
    const int32_t pos = rebuilt & TOVA_EDITOR_BOX_POSITIONMASK;
    const bool out_of_flow = pos == TOVA_EDITOR_BOX_POSITION_ABSOLUTE || pos == TOVA_EDITOR_BOX_POSITION_FIXED;
    // From here on the rebuilt type counts and not the computed one, also as the argument of the
    // appenders, because they read the float, position and relative bits from it.
    switch (Display(rebuilt)) {
    case TOVA_EDITOR_BOX_DISPLAY_INLINE:
        // An inline that still floats or is positioned after the class had its say is left without
        // a box, as in AppendBoxOfType.
        if (out_of_flow || (rebuilt & TOVA_EDITOR_BOX_FLOATMASK)) break;
        return TPageEditor_AppendInlineBox(editor, parent, ref, element, rebuilt);
    case TOVA_EDITOR_BOX_DISPLAY_BLOCK:
        if (out_of_flow) return TPageEditor_AppendPositionedBox(editor, parent, ref, element, rebuilt);
        if (rebuilt & TOVA_EDITOR_BOX_FLOATMASK) return TPageEditor_AppendFloatBox(editor, parent, ref, element, rebuilt);
        return TPageEditor_AppendBlockBox(editor, parent, ref, element, rebuilt);
    case TOVA_EDITOR_BOX_DISPLAY_SCROLL: return TPageEditor_AppendScrollBox(editor, parent, ref, element, rebuilt);
    default: break;
    }
    TOVA_ASSERT_MSG(false, "generated content of an unexpected box type");
    return tova_true;
}

tova_bool TPageEditor_AppendReplacedBox(TPageEditor* editor, tova_pix parent, const TPageEditorInsertRef* ref,
                                        const TElementStyleRef* declared, tova_pix page_image, tova_pix* io_element)
{
    int32_t box = 0;
    const Begin begin = BeginElement(editor, parent, tova_pix_nil, declared, io_element, &box);
    // Without a box the depot's image still knows its element, once page images keep that record.
    if (begin != Begin::kBox) return Finish(begin);
    // A picture displayed as a column or a column group shows nothing, like a hidden one. The
    // table in ImageBindType cannot say this, since it answers "inline image" for whatever it does
    // not list.
    if (box == TOVA_EDITOR_BOX_DISPLAY_NONE || box == TOVA_EDITOR_BOX_DISPLAY_TCOLGROUP ||
        box == TOVA_EDITOR_BOX_DISPLAY_TCOL)
        return tova_true;
    const int32_t bind = ImageBindType(box);
    if (bind == TOVA_EDITOR_BIND_IMAGE)
        return TPageEditor_AppendInlineImage(editor, parent, ref, *io_element, page_image, box);
    return TPageEditor_AppendBlockImage(editor, parent, ref, *io_element, page_image, box, bind);
}

tova_bool TPageEditor_AppendLineBreak(TPageEditor* editor, tova_pix parent, const TPageEditorInsertRef* ref,
                                      const TElementStyleRef* declared, tova_pix* io_element)
{
    int32_t box = 0;
    const Begin begin = BeginElement(editor, parent, tova_pix_nil, declared, io_element, &box);
    if (begin != Begin::kBox) return Finish(begin);
    // A line break has no content, so the two reasons for having no box are tested here together,
    // before an insertion point is looked for and perhaps a paragraph made.
    if (box == TOVA_EDITOR_BOX_DISPLAY_NONE || TPageEditor_ChildrenHaveNoBox(editor, parent)) return tova_true;
    tova_pix paragraph = tova_pix_nil, parent_inline = tova_pix_nil, before = tova_pix_nil;
    if (!TPageEditor_InlineInsertPoint(editor, *io_element, ref, &paragraph, &parent_inline, nullptr, &before))
        return tova_false;
    // The break makes no inline of its own. It stands in the paragraph under the inline of its
    // parent, and the element is bound directly to the break item.
    const tova_pix item =
        TPageEditor_NewLineBreak(editor, paragraph, before, parent_inline, TOVA_STYLE_ENUM_NONE);
    if (!item) return tova_false;
    BindElementTo(editor, *io_element, TOVA_EDITOR_BIND_LINEBREAK, item);
    return TPageEditor_ApplyBoxStyle(editor, *io_element, TOVA_EDITOR_APPLY_LINEBREAK, item);
}

namespace {

using NewAtomicProc = tova_pix (*)(TPageEditor*, tova_pix, tova_pix, tova_pix, tova_pix);

// An embedded object or an inline frame: an atomic inline of the class's
// default size, which formatting sizes from the element's styles. With
// `relative`, a relatively positioned one is a relative inline with its
// inline context.
tova_bool AppendAtomicOfBox(TPageEditor* e, tova_pix parent, const TPageEditorInsertRef* ref, tova_pix record,
                            int32_t bind, NewAtomicProc make, tova_pix* io_element, tova_pix* out_item, int32_t box,
                            bool relative = false);

// The atomic inline of an element whose box type is known.
tova_bool AppendAtomicOfBox(TPageEditor* e, tova_pix parent, const TPageEditorInsertRef* ref, tova_pix record,
                            int32_t bind, NewAtomicProc make, tova_pix* io_element, tova_pix* out_item, int32_t box,
                            bool relative)
{
    // The tests stand here and not in the callers, as this function is also reached straight from
    // a known box type, without a BeginElement of its own.
    if (box == TOVA_EDITOR_BOX_DISPLAY_NONE || box == TOVA_EDITOR_BOX_DISPLAY_TCOLGROUP ||
        box == TOVA_EDITOR_BOX_DISPLAY_TCOL || TPageEditor_ChildrenHaveNoBox(e, parent))
        return tova_true;
    tova_pix paragraph = tova_pix_nil, parent_inline = tova_pix_nil, before = tova_pix_nil;
    if (!TPageEditor_InlineInsertPoint(e, *io_element, ref, &paragraph, &parent_inline, nullptr, &before))
        return tova_false;
    // The parameter tells whether the caller allows a relative inline, and the box type whether
    // the element asks for one. From here on the name stands for both together.
    relative = relative && Relative(box);
    const tova_pix inline_item = relative ? TPageEditor_NewRelativeInline(e, parent_inline, tova_pix_nil)
                                          : TPageEditor_NewInline(e, parent_inline, tova_pix_nil);
    if (!inline_item) return tova_false;
    // The inline is bound before `make` runs. SetEmbedItem reads the element from the inline it is
    // given, so the item cannot be made first.
    TPageEditor_BindElementInline(e, *io_element, bind, inline_item);
    const tova_pix item = make(e, paragraph, before, inline_item, record);
    if (!item) return tova_false;
    TPageEditor_EditAs<TEditorInline>(e, inline_item, [&](TEditorInline* i) { i->fContent = item; });
    // The item is handed out as soon as it exists, so a caller can hold one even if a later step
    // fails; the result has to be looked at as well.
    if (out_item) *out_item = item;
    if (relative && !TPageEditor_MakeRelativeInlineContext(e, *io_element, paragraph, inline_item, ref))
        return tova_false;
    // Styled as a restyle styles it: an object has no descent or letter
    // spacing of its own, so its line is as tall on the first layout as on
    // every later one.
    return TPageEditor_ApplyReplacedStyle(e, *io_element, TypeOf(e, item)) &&
                   TPageEditor_ApplyInlineSpacing(e, *io_element, inline_item)
               ? tova_true
               : tova_false;
}

}  // namespace

tova_bool TPageEditor_AppendInlineImage(TPageEditor* editor, tova_pix parent, const TPageEditorInsertRef* ref,
                                        tova_pix element, tova_pix page_image, int32_t box_type)
{
    // The element is known already, so the address of the parameter serves as io_element: it is
    // read there and not replaced.
    return AppendAtomicOfBox(editor, parent, ref, page_image, TOVA_EDITOR_BIND_IMAGE, TPageEditor_NewImageItem,
                             &element, nullptr, box_type, true);
}

namespace {

// A floated, positioned or block replaced element stands in a block of its
// own (its family's bind types: floated, positioned, in the flow), as a
// picture of that box would; any other is an atomic inline.
tova_bool AppendReplacedBox(TPageEditor* editor, tova_pix parent, const TPageEditorInsertRef* ref,
                            const TElementStyleRef* declared, tova_pix record, int32_t inline_bind, int32_t family,
                            NewAtomicProc make, tova_pix* io_element, tova_pix* out_item)
{
    int32_t box = 0;
    // Cleared first, so that a success without a box can be told from one with an item: the caller
    // finds nil.
    if (out_item) *out_item = tova_pix_nil;
    const Begin begin = BeginElement(editor, parent, tova_pix_nil, declared, io_element, &box);
    if (begin != Begin::kBox) return Finish(begin);
    const int32_t picture_bind = ImageBindType(box);
    // The picture's table decides between a block and an inline for the other replaced elements
    // too, and the offset carries the kind over. For a form control, box type 0x12 gives 8, and 8
    // - 8 + 26 = 26 is its floated block.
    if (picture_bind != TOVA_EDITOR_BIND_IMAGE)
        return AppendBlockAtomic(editor, parent, ref, *io_element, record, box,
                                 picture_bind - kImageBlockFamily + family, family, make, out_item);
    return AppendAtomicOfBox(editor, parent, ref, record, inline_bind, make, io_element, out_item, box, true);
}

}  // namespace

tova_pix TPageEditor_SetEmbedItem(TPageEditor* editor, tova_pix paragraph, tova_pix before, tova_pix inline_item,
                                  tova_pix page_embed)
{
    // Stands in for a plain item maker so that both the inline and the block path create the
    // plug-in instance at the same moment. It needs an inline that is already bound to its
    // element.
    const tova_pix element = TPageEditor_Read(editor, inline_item, &TEditorInline::fElement);
    // The instance comes before the item, so no item is made for an object that has no instance.
    // Its parameters come from the editor, as the maker's signature has no room for them;
    // AppendEmbedBox puts them there.
    if (!TPageEditor_MakeEmbedInstance(editor, element, page_embed, editor->fEmbedParams)) return tova_pix_nil;
    return TPageEditor_NewEmbedItem(editor, paragraph, before, inline_item, page_embed);
}

tova_bool TPageEditor_AppendEmbedInline(TPageEditor* editor, tova_pix parent, const TPageEditorInsertRef* ref,
                                        tova_pix page_embed, tova_pix element, int32_t box, tova_pix* out_item)
{
    return AppendAtomicOfBox(editor, parent, ref, page_embed, TOVA_EDITOR_BIND_EMBED, TPageEditor_SetEmbedItem,
                             &element, out_item, box, true);
}

tova_bool TPageEditor_AppendEmbedBlock(TPageEditor* editor, tova_pix parent, const TPageEditorInsertRef* ref,
                                       tova_pix page_embed, tova_pix element, int32_t box, int32_t bind,
                                       tova_pix* out_item)
{
    return AppendBlockAtomic(editor, parent, ref, element, page_embed, box, bind, kEmbedBlockFamily,
                             TPageEditor_SetEmbedItem, out_item);
}

tova_bool TPageEditor_AppendEmbedElement(TPageEditor* editor, tova_pix parent, const TElementStyleRef* declared,
                                         tova_pix* io_element)
{
    // Makes the item alone. The style and the box follow in AppendEmbedBox, which starts at
    // BeginBox because the element exists by then.
    return TPageEditor_NewElementItem(editor, parent, tova_pix_nil, declared, nullptr, io_element);
}

tova_bool TPageEditor_AppendEmbedBox(TPageEditor* editor, tova_pix parent, const TPageEditorInsertRef* ref,
                                     tova_pix element, tova_pix page_embed, const TPluginParams* params,
                                     tova_pix* out_item)
{
    int32_t box = 0;
    if (out_item) *out_item = tova_pix_nil;
    const Begin begin = BeginBox(editor, parent, element, &box);
    if (begin != Begin::kBox) return Finish(begin);
    // The instance is made with the item, deep in the box's making, from the
    // parameters the box is made with.
    const TPluginParams* outer = editor->fEmbedParams;
    // The parameters are set for the duration of the box's making and the former ones are put back
    // afterwards, whether it succeeded or not. So a nested making does not leave its own
    // parameters behind, and the pointer does not outlive the caller's structure.
    editor->fEmbedParams = params;
    // An embed takes the boxes a picture of its box type would.
    const int32_t picture_bind = ImageBindType(box);
    const tova_bool made =
        picture_bind == TOVA_EDITOR_BIND_IMAGE
            ? TPageEditor_AppendEmbedInline(editor, parent, ref, page_embed, element, box, out_item)
            : TPageEditor_AppendEmbedBlock(editor, parent, ref, page_embed, element, box,
                                           picture_bind - kImageBlockFamily + kEmbedBlockFamily, out_item);
    editor->fEmbedParams = outer;
    return made;
}

tova_bool TPageEditor_AppendInputBox(TPageEditor* editor, tova_pix parent, const TPageEditorInsertRef* ref,
                                     const TElementStyleRef* declared, tova_pix page_input, tova_pix* io_element,
                                     tova_pix* out_item)
{
    return AppendReplacedBox(editor, parent, ref, declared, page_input, TOVA_EDITOR_BIND_INPUT, kInputBlockFamily,
                             TPageEditor_NewInputItem, io_element, out_item);
}

namespace {

// An inline frame's block binds come after the inline frame's own, in the
// order the picture's come after the image's.
constexpr int32_t kFrameBlockFamily = TOVA_EDITOR_BIND_IFRAME + 1;

}  // namespace

tova_bool TPageEditor_AppendInlineFrameInline(TPageEditor* editor, tova_pix parent, const TPageEditorInsertRef* ref,
                                              tova_pix page_frame, tova_pix* io_element, int32_t box)
{
    // The bind type used here is the first of the frame's four, and ChildrenHaveNoBox recognizes
    // it, so content between the frame's tags gets no boxes.
    return AppendAtomicOfBox(editor, parent, ref, page_frame, TOVA_EDITOR_BIND_IFRAME, TPageEditor_NewIFrameItem,
                             io_element, nullptr, box, true);
}

tova_bool TPageEditor_AppendInlineFrameBlock(TPageEditor* editor, tova_pix parent, const TPageEditorInsertRef* ref,
                                             tova_pix page_frame, tova_pix element, int32_t box, int32_t bind)
{
    return AppendBlockAtomic(editor, parent, ref, element, page_frame, box, bind, kFrameBlockFamily,
                             TPageEditor_NewIFrameItem, nullptr);
}

tova_bool TPageEditor_AppendInlineFrameBox(TPageEditor* editor, tova_pix parent, const TPageEditorInsertRef* ref,
                                     const TElementStyleRef* declared, tova_pix page_frame, tova_pix* io_element)
{
    // An inline frame takes the boxes a picture of its box type would: a
    // floated, positioned or block frame stands in a block of its own.
    int32_t box = 0;
    const Begin begin = BeginElement(editor, parent, tova_pix_nil, declared, io_element, &box);
    if (begin != Begin::kBox) return Finish(begin);
    const int32_t picture_bind = ImageBindType(box);
    const bool ok = picture_bind != TOVA_EDITOR_BIND_IMAGE
                        ? TPageEditor_AppendInlineFrameBlock(editor, parent, ref, page_frame, *io_element, box,
                                                             picture_bind - kImageBlockFamily + kFrameBlockFamily)
                        : TPageEditor_AppendInlineFrameInline(editor, parent, ref, page_frame, io_element, box);
    if (!ok) return tova_false;
    // Tells the rest of the editor that the set of frames is different. It is raised after a
    // successful append only, but that includes the case in which the parent's kind kept the frame
    // from getting a box.
    editor->fEditorFlag |= TOVA_EDITOR_FRAMESCHANGED;
    return tova_true;
}

namespace {

// An entry point whose box family is fixed whatever the box type says.
using ForcedAppend = tova_bool (*)(TPageEditor*, tova_pix, const TPageEditorInsertRef*, tova_pix, int32_t);

tova_bool AppendForced(TPageEditor* e, tova_pix parent, const TPageEditorInsertRef* ref,
                       const TElementStyleRef* declared, tova_pix* io_element, ForcedAppend append)
{
    // The style is computed as for any element, but its display is not asked, so an element whose
    // style says none still gets the forced box. The box type is passed on, because the appenders
    // take the relative position from it.
    int32_t box = 0;
    const Begin begin = BeginElement(e, parent, tova_pix_nil, declared, io_element, &box);
    if (begin != Begin::kBox) return Finish(begin);
    return append(e, parent, ref, *io_element, box);
}

}  // namespace

tova_bool TPageEditor_AppendInlineBlockBox(TPageEditor* editor, tova_pix parent, const TPageEditorInsertRef* ref,
                                           tova_pix doc_node, const TElementStyleRef* declared, tova_pix* io_element)
{
    (void)doc_node;
    return AppendForced(editor, parent, ref, declared, io_element, TPageEditor_AppendInlineBlockBoxOf);
}

tova_bool TPageEditor_AppendForcedBlockBox(TPageEditor* editor, tova_pix parent, const TPageEditorInsertRef* ref,
                                           tova_pix doc_node, const TElementStyleRef* declared, tova_pix* io_element)
{
    (void)doc_node;
    return AppendForced(editor, parent, ref, declared, io_element, TPageEditor_AppendBlockBox);
}

tova_bool TPageEditor_AppendForcedInlineBox(TPageEditor* editor, tova_pix parent, const TPageEditorInsertRef* ref,
                                            tova_pix doc_node, const TElementStyleRef* declared, tova_pix* io_element)
{
    (void)doc_node;
    return AppendForced(editor, parent, ref, declared, io_element, TPageEditor_AppendInlineBox);
}

tova_bool TPageEditor_AppendFormElementBox(TPageEditor* editor, tova_pix parent, const TPageEditorInsertRef* ref,
                                           tova_pix doc_node, const TElementStyleRef* declared, tova_pix* io_element)
{
    // The form gets whatever box its style asks for, and the flag is added afterwards. An inline
    // form or one without a box remains unflagged, since the flag lives on blocks.
    if (!TPageEditor_AppendElementBox(editor, parent, ref, doc_node, declared, io_element)) return tova_false;
    const tova_pix box = TPageEditor_ElementBoxPix(editor, *io_element);
    if (TypeOf(editor, box) == TOVA_EDITOR_TYPEID_BLOCK) AddBlockFlag(editor, box, TOVA_EDITOR_BLOCK_FORM);
    return tova_true;
}

tova_bool TPageEditor_AppendScrollingBlockBox(TPageEditor* editor, tova_pix parent, const TPageEditorInsertRef* ref,
                                              tova_pix doc_node, const TElementStyleRef* declared,
                                              tova_pix* io_element)
{
    int32_t box = 0;
    const Begin begin = BeginElement(editor, parent, doc_node, declared, io_element, &box);
    if (begin != Begin::kBox) return Finish(begin);
    // These are the displays that are respected. Anything else becomes a block of some kind here,
    // so an inline element is given a block as well.
    if (box == TOVA_EDITOR_BOX_DISPLAY_NONE || box == TOVA_EDITOR_BOX_DISPLAY_TCOLGROUP ||
        box == TOVA_EDITOR_BOX_DISPLAY_TCOL)
        return tova_true;
    // The position is tested before the float, as in the general case, so a box with both is
    // positioned.
    const int32_t position = box & TOVA_EDITOR_BOX_POSITIONMASK;
    tova_bool done;
    if (position == TOVA_EDITOR_BOX_POSITION_ABSOLUTE || position == TOVA_EDITOR_BOX_POSITION_FIXED)
        done = TPageEditor_AppendPositionedBox(editor, parent, ref, *io_element, box);
    else if (box & TOVA_EDITOR_BOX_FLOATMASK)
        done = TPageEditor_AppendFloatBox(editor, parent, ref, *io_element, box);
    else
        done = TPageEditor_AppendBlockBox(editor, parent, ref, *io_element, box);
    // The append can succeed without a box, so the flags go on only if the element really has a
    // block. Both are set together after the block is styled.
    const tova_pix block = TPageEditor_ElementBoxPix(editor, *io_element);
    if (done && TypeOf(editor, block) == TOVA_EDITOR_TYPEID_BLOCK)
        AddBlockFlag(editor, block, TOVA_EDITOR_BLOCK_SCROLLING | TOVA_EDITOR_BLOCK_SCROLLBOX);
    return done;
}

tova_bool TPageEditor_AppendMarqueeBox(TPageEditor* editor, tova_pix parent, const TPageEditorInsertRef* ref,
                                       tova_pix doc_node, const TElementStyleRef* declared,
                                       const TEditorMarqueeRecord* marquee, tova_pix* io_element)
{
    int32_t box = 0;
    const Begin begin = BeginElement(editor, parent, doc_node, declared, io_element, &box);
    if (begin != Begin::kBox) return Finish(begin);
    if (box == TOVA_EDITOR_BOX_DISPLAY_NONE) return tova_true;
    // The display is taken away and float and position are kept, as this element is a marquee
    // whatever its own display says.
    const int32_t rest = box & (TOVA_EDITOR_BOX_FLOATMASK | TOVA_EDITOR_BOX_POSITIONMASK);
    const int32_t position = box & TOVA_EDITOR_BOX_POSITIONMASK;
    // The two ways need different box types: the positioned maker chooses the marquee's outer
    // block by the display, so it is added again, while the in-flow way is given the marquee type
    // separately and looks only for the relative position.
    if (position == TOVA_EDITOR_BOX_POSITION_ABSOLUTE || position == TOVA_EDITOR_BOX_POSITION_FIXED)
        return TPageEditor_AppendPositionedMarquee(editor, parent, ref, *io_element, doc_node, marquee,
                                                   TOVA_EDITOR_BOX_DISPLAY_MARQUEE | rest);
    return TPageEditor_AppendMarquee(editor, parent, ref, *io_element, doc_node, marquee, rest);
}

tova_bool TPageEditor_AppendElementOnly(TPageEditor* editor, tova_pix parent, const TPageEditorInsertRef* ref,
                                        tova_pix doc_node, const TElementStyleRef* declared, tova_pix* io_element)
{
    (void)ref;
    int32_t box = 0;
    // The box type is computed and dropped. The element has an item and a computed style but no
    // box, so content appended under it stops at BeginBox.
    return Finish(BeginElement(editor, parent, doc_node, declared, io_element, &box));
}

namespace {

using NewTextProc = tova_pix (*)(TPageEditor*, tova_pix, tova_pix, tova_pix, int32_t, int32_t);

tova_bool AppendText(TPageEditor* e, tova_pix parent, const TPageEditorInsertRef* ref, int32_t start, int32_t length,
                     tova_pix* io_text_node, NewTextProc make)
{
    // The text node item is made in every case, and the box only where the parent has one that can
    // hold content. Text under a hidden element thus keeps its item, with no box linked to it.
    if (!TPageEditor_NewTextNodeItem(e, parent, tova_pix_nil, io_text_node)) return tova_false;
    if (TypeOf(e, parent) != TOVA_EDITOR_TYPEID_ELEMENT || !TPageEditor_ElementBoxPix(e, parent) ||
        TPageEditor_ChildrenHaveNoBox(e, parent))
        return tova_true;
    tova_pix paragraph = tova_pix_nil, parent_inline = tova_pix_nil, before = tova_pix_nil;
    // The insertion point is asked for with the text node itself in the place of an element. The
    // text then belongs to the parent inline, which gives it its style; it makes no inline of its
    // own.
    if (!TPageEditor_InlineInsertPoint(e, *io_text_node, ref, &paragraph, &parent_inline, nullptr, &before))
        return tova_false;
    // The makers differ in the kind of text item and share this signature, so start and length are
    // passed on unchanged for all three variants.
    const tova_pix text = make(e, paragraph, before, parent_inline, start, length);
    if (!text) return tova_false;
    TPageEditor_EditAs<TEditorTextNode>(e, *io_text_node, [&](TEditorTextNode* t) { t->fBox = text; });
    return tova_true;
}

}  // namespace

tova_bool TPageEditor_AppendTextNodeBox(TPageEditor* editor, tova_pix parent, const TPageEditorInsertRef* ref,
                                        int32_t start, int32_t length, tova_pix* io_text_node)
{
    return AppendText(editor, parent, ref, start, length, io_text_node, TPageEditor_NewText);
}

tova_bool TPageEditor_AppendTextNodeBoxVariant1(TPageEditor* editor, tova_pix parent, const TPageEditorInsertRef* ref,
                                                int32_t start, int32_t length, tova_pix* io_text_node)
{
    return AppendText(editor, parent, ref, start, length, io_text_node, TPageEditor_NewTextVariant1);
}

tova_bool TPageEditor_AppendTextNodeBoxVariant2(TPageEditor* editor, tova_pix parent, const TPageEditorInsertRef* ref,
                                                int32_t start, int32_t length, tova_pix* io_text_node)
{
    return AppendText(editor, parent, ref, start, length, io_text_node, TPageEditor_NewTextVariant2);
}

namespace {

// The boxes made for an element without elements of their own (the table of
// a table box, the anonymous rows and cells around content a table part
// cannot hold) have no end tag: the element's end also ends their paragraphs.
void CloseMadeBoxes(TPageEditor* editor, tova_pix box)
{
    // Goes down only into tables and anonymous items. A child box with an element of its own is
    // left alone, because its own end tag closes it and it may be made again separately. Setting
    // the closed flag twice does no harm, so a second walk is possible.
    for (tova_pix at = TTree_FirstChild(&editor->fTree, box); at; at = TTree_Next(&editor->fTree, at)) {
        const int32_t type = TypeOf(editor, at);
        if (type == TOVA_EDITOR_TYPEID_PARAGRAPH)
            TPageEditor_EditAs<TEditorParagraph>(editor, at,
                                                 [](TEditorParagraph* p) { p->fParaFlag |= TOVA_EDITOR_PARA_CLOSED; });
        else if (type == TOVA_EDITOR_TYPEID_TABLE || IsAnonymousItem(editor, at))
            CloseMadeBoxes(editor, at);
    }
}

}  // namespace

tova_bool TPageEditor_CloseElementBox(TPageEditor* editor, const TPageEditorInsertRef* ref, tova_pix element)
{
    // Called at an element's end tag. There are three cases: an inline gets its close mark, a
    // block that ends in a paragraph has that paragraph closed, and for other boxes the paragraphs
    // in the boxes made around content are closed.
    const tova_pix box = TPageEditor_ElementBoxPix(editor, element);
    if (!box) return tova_true;
    const int32_t type = TypeOf(editor, box);
    if (type == TOVA_EDITOR_TYPEID_INLINE) {
        tova_pix paragraph = tova_pix_nil, before = tova_pix_nil;
        // The close mark goes to the current end of the inline's content, which can be in a later
        // paragraph than the open mark if a block came in between. The point is therefore looked
        // up anew and not derived from the open mark.
        if (!TPageEditor_InlineInsertPoint(editor, element, ref, &paragraph, nullptr, nullptr, &before))
            return tova_false;
        return TPageEditor_NewCloseInline(editor, paragraph, before, box) ? tova_true : tova_false;
    }
    // A marquee's element is bound to its content block.
    const int32_t bind = TPageEditor_ElementBindType(editor, element);
    // This runs before the paragraphs are closed, while the content block is still as the children
    // left it.
    if (bind == TOVA_EDITOR_BIND_MARQUEE || bind == TOVA_EDITOR_BIND_POSITIONEDMARQUEE)
        TPageEditor_CloseMarqueeOrScroll(editor, element);
    const tova_pix last = TTree_LastChild(&editor->fTree, box);
    // Closing the last paragraph keeps text that follows the element from being appended to it.
    // Earlier paragraphs of the block are not touched here.
    if (type == TOVA_EDITOR_TYPEID_BLOCK && TypeOf(editor, last) == TOVA_EDITOR_TYPEID_PARAGRAPH) {
        TPageEditor_EditAs<TEditorParagraph>(editor, last, [](TEditorParagraph* p) {
            // An end tag should come once per element. CloseBoxAgain is the way for a second time,
            // as it sets the flag without this check.
            TOVA_ASSERT_MSG(!(p->fParaFlag & TOVA_EDITOR_PARA_CLOSED), "an end tag after its paragraph was closed");
            p->fParaFlag |= TOVA_EDITOR_PARA_CLOSED;
        });
        return tova_true;
    }
    CloseMadeBoxes(editor, box);
    return tova_true;
}

void TPageEditor_CloseBoxAgain(TPageEditor* editor, tova_pix element)
{
    // An inline's paragraphs are its block's, which may still be open.
    const tova_pix box = TPageEditor_ElementBoxPix(editor, element);
    // Only the boxes made around content and the box's own direct paragraphs are closed again. No
    // close mark is made and no marquee is ended, so it can follow an earlier CloseElementBox.
    if (box && TypeOf(editor, box) != TOVA_EDITOR_TYPEID_INLINE)
        CloseMadeBoxes(editor, box);
}

// ---- Inline edges ----------------------------------------------------------------------------------

namespace {

// The edges of one side of an inline from its style: the width of the mark,
// and its height (the font's when the side has a border or padding, and
// always on the older handsets).
void SetMarkEdges(TPageEditor* e, tova_pix mark, bool open)
{
    // Open and close marks are different types that name their inline in a field of their own,
    // hence the two reads. The rest of the calculation is the same for both, apart from the side.
    const tova_pix inline_item = open ? TPageEditor_Read(e, mark, &TEditorOpenInline::fInline)
                                      : TPageEditor_Read(e, mark, &TEditorCloseInline::fInline);
    const TEditorInlineStyle* style = TPageEditor_LocateInlineStyle(e, inline_item);
    // The style is copied while it is located, so that it can be released at once. The edits of
    // the mark further down then happen without holding a pointer to it.
    const TEditorInlineStyle s = *style;
    TPageEditor_UnlocateInlineStyle(e, inline_item);
    const int32_t side = open ? TOVA_EDITOR_SIDE_LEFT : TOVA_EDITOR_SIDE_RIGHT;
    // The mark takes up the room of its own side in the line. With a left margin of 4, a border of
    // 1 and a padding of 3 the open mark is 8 wide, and the close mark takes the right side's
    // values instead.
    const int32_t width = s.fMargin[side] + s.fBorderWidth[side] + s.fPadding[side];
    // Vertical margins are left out: they do not add to the height of an inline's mark. A border
    // of 1 and a padding of 2 at top and bottom give 6.
    const int32_t vertical = s.fBorderWidth[TOVA_EDITOR_SIDE_TOP] + s.fPadding[TOVA_EDITOR_SIDE_TOP] +
                             s.fPadding[TOVA_EDITOR_SIDE_BOTTOM] + s.fBorderWidth[TOVA_EDITOR_SIDE_BOTTOM];
    // One border or padding on this side or above or below is enough to count as edged; a margin
    // is not. The layout mode flag and the older handsets count each mark as edged.
    const bool edged = s.fBorderWidth[side] > 0 || s.fPadding[side] > 0 || vertical > 0 ||
                       (e->fEditorFlag & TOVA_EDITOR_LAYOUTMODE_B) ||
                       TPageEditor_OlderBoxes(e, TOVA_EDITORCLASS_BOXES_APPEND);
    // An edged mark is as tall as the font and its vertical edges, so with 6 from the edges, an
    // ascent of 12 and a descent of 4 it is 22. A plain one gets only the vertical sum, normally
    // 0, so an unstyled inline does not raise the line.
    const int32_t height = edged ? vertical + s.fAscent + s.fDescent : vertical;
    if (open)
        TPageEditor_EditAs<TEditorOpenInline>(e, mark, [&](TEditorOpenInline* m) {
            // Only the size is written. The place of the mark's rectangle is left as it is for
            // both kinds of marks.
            m->fRect.fWidth = width;
            m->fRect.fHeight = height;
        });
    else
        TPageEditor_EditAs<TEditorCloseInline>(e, mark, [&](TEditorCloseInline* m) {
            m->fRect.fWidth = width;
            m->fRect.fHeight = height;
        });
}

}  // namespace

void TPageEditor_SetOpenInlineEdges(TPageEditor* editor, tova_pix open_mark) { SetMarkEdges(editor, open_mark, true); }
void TPageEditor_SetCloseInlineEdges(TPageEditor* editor, tova_pix close_mark) { SetMarkEdges(editor, close_mark, false); }
