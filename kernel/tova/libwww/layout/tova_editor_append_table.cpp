// Layout tree building: the insertion points of boxes and the anonymous
// table objects, paragraph halves and splits they need.
#include "tova/libwww/layout/tova_editor_append.h"
#include "tova/libwww/layout/tova_editor_format.h"
#include "tova/libwww/layout/tova_editor_mutation.h"
#include "tova/libwww/layout/tova_editor_wrap.h"
#include "tova/libwww/layout/tova_editor_tree_steps.h"

namespace {

using Point = TPageEditorInsertPoint;

using editorsteps::TypeOf;
using editorsteps::Parent;
using editorsteps::Prev;
tova_pix Last(TPageEditor* e, tova_pix pix) { return TTree_LastChild(&e->fTree, pix); }
bool IsAnonymous(TPageEditor* e, tova_pix pix)
{
    return pix && (TPageEditor_ItemVariantFlag(e, pix) & TOVA_EDITOR_COMMONVARIANT_ANONYMOUS) != 0;
}
bool IsAnonymousOfType(TPageEditor* e, tova_pix pix, int32_t type) { return TypeOf(e, pix) == type && IsAnonymous(e, pix); }

// The block that holds an anonymous cell's content: cell, float base, block.
tova_pix CellContentBlock(TPageEditor* e, tova_pix cell)
{
    const tova_pix base = TTree_FirstChild(&e->fTree, cell);
    return base ? TTree_FirstChild(&e->fTree, base) : tova_pix_nil;
}

// Moves the children of `source` before `source_before` (all when nil) to
// `target` before `target_before`, in order.
void MoveChildren(TPageEditor* e, tova_pix source, tova_pix source_before, tova_pix target, tova_pix target_before)
{
    TOVA_ASSERT(!source_before || Parent(e, source_before) == source);
    for (tova_pix child = TTree_FirstChild(&e->fTree, source); child && child != source_before;) {
        const tova_pix next = TTree_Next(&e->fTree, child);
        TTree_ChainChildBefore(&e->fTree, target, target_before, child);
        child = next;
    }
}

void CheckMoveTypes(TPageEditor* e, tova_pix source, tova_pix target, int32_t type)
{
    TOVA_ASSERT_MSG(TypeOf(e, source) == type && TypeOf(e, target) == type, "children moved between items of another type");
}

enum Step : int8_t {
    kEnd,
    kTable,
    kBody,
    kRow,
    kCell,
    kColumnGroup,
    kParagraph,
    kSplitCell,
    kSplitRow,
    kSplitBody,
    kSplitTableBox,
    kSplitParagraph,
    kUnsupported,
};

int32_t Run(TPageEditor* e, Step step, Point* p);

// Splits the anonymous wrapper that is the point's parent at its before-sibling;
// the point moves to the wrapper's parent, before the wrapper. A wrapper that
// an element made is left whole.
int32_t SplitWrapper(TPageEditor* e, Point* p, int32_t type, tova_pix (*make)(TPageEditor*, tova_pix, tova_pix))
{
    const tova_pix wrapper = p->fParent;
    if (!IsAnonymousOfType(e, wrapper, type)) return TOVA_E_OK;
    const tova_pix outer = Parent(e, wrapper);
    tova_pix previous = Prev(e, wrapper);
    if (p->fBefore && Prev(e, p->fBefore)) {
        const tova_pix half = make(e, outer, wrapper);
        if (!half) return TOVA_E_NOMEM;
        MoveChildren(e, wrapper, p->fBefore, half, tova_pix_nil);
        previous = half;
    }
    *p = {outer, previous, wrapper};
    return TOVA_E_OK;
}

tova_pix MakeBody(TPageEditor* e, tova_pix table, tova_pix before)
{
    return TPageEditor_NewTableBody(e, table, before, TOVA_EDITOR_COMMONVARIANT_ANONYMOUS);
}
tova_pix MakeRow(TPageEditor* e, tova_pix body, tova_pix before)
{
    return TPageEditor_NewTableRow(e, body, before, TOVA_EDITOR_COMMONVARIANT_ANONYMOUS);
}
tova_pix MakeColumnGroup(TPageEditor* e, tova_pix table, tova_pix before)
{
    return TPageEditor_NewColumnGroup(e, table, before, nullptr, TOVA_EDITOR_COMMONVARIANT_ANONYMOUS);
}

int32_t Run(TPageEditor* e, Step step, Point* p)
{
    switch (step) {
    case kTable: return TPageEditor_EnsureTableIn(e, p);
    case kBody: return TPageEditor_EnsureBodyIn(e, p);
    case kRow: return TPageEditor_EnsureRowIn(e, p);
    case kCell: return TPageEditor_EnsureCellIn(e, p);
    case kColumnGroup: return TPageEditor_EnsureColumnGroupIn(e, p);
    case kSplitCell: return TPageEditor_SplitAnonymousCell(e, p);
    case kSplitRow: return TPageEditor_SplitAnonymousRow(e, p);
    case kSplitBody: return TPageEditor_SplitAnonymousBody(e, p);
    case kSplitTableBox: return TPageEditor_SplitAnonymousTableBox(e, p);
    case kSplitParagraph: return TPageEditor_SplitParagraphAt(e, p);
    case kParagraph: {
        // The paragraph before the insertion is reused, else a new one is made.
        tova_pix paragraph = p->fPrevious;
        if (TypeOf(e, paragraph) == TOVA_EDITOR_TYPEID_PARAGRAPH) {
            *p = {paragraph, Last(e, paragraph), tova_pix_nil};
        } else {
            paragraph = TPageEditor_NewParagraph(e, p->fParent, p->fBefore);
            if (!paragraph) return TOVA_E_NOMEM;
            *p = {paragraph, tova_pix_nil, tova_pix_nil};
        }
        TPageEditor_LockAs<TEditorParagraph>(e, paragraph)->fParaFlag &= ~uint32_t(TOVA_EDITOR_PARA_WRAPPED);
        TPageEditor_Unlock(e, paragraph);
        return TOVA_E_OK;
    }
    case kUnsupported: return TOVA_E_NOTSUPPORTED;
    default: return TOVA_E_OK;
    }
}

int32_t RunAll(TPageEditor* e, const Step* steps, Point* p)
{
    for (const Step* s = steps; *s != kEnd; ++s) {
        const int32_t result = Run(e, *s, p);
        if (result != TOVA_E_OK) return result;
    }
    return TOVA_E_OK;
}

// The steps of one operation for a type of parent item; kEnd alone: nothing to do.
struct StepRow {
    int32_t fType;  // -1: any other type
    Step fSteps[5];
};

const Step* StepsFor(const StepRow* rows, int32_t count, int32_t type)
{
    for (int32_t i = 0; i < count; ++i)
        if (rows[i].fType == type || rows[i].fType == -1) return rows[i].fSteps;
    static constexpr Step kNone[] = {kEnd};
    return kNone;
}

constexpr int32_t kTableId = TOVA_EDITOR_TYPEID_TABLE, kBodyId = TOVA_EDITOR_TYPEID_TBODY,
                  kRowId = TOVA_EDITOR_TYPEID_TROW, kBlockId = TOVA_EDITOR_TYPEID_BLOCK,
                  kGroupId = TOVA_EDITOR_TYPEID_TCOLGROUP, kParaId = TOVA_EDITOR_TYPEID_PARAGRAPH;

// One insertion-point operation: what it looks for, its split cascades and its generation chains.
struct Operation {
    int32_t fWanted;      // the parent type of the box
    int32_t fAncestor;    // the type whose presence below the container asks for splits
    StepRow fSplits[6];
    StepRow fChains[6];
};

constexpr Operation kTablePart = {
    kTableId,
    kTableId,
    {{kBlockId, {kSplitCell, kSplitRow, kSplitBody, kEnd}},
     {kRowId, {kSplitRow, kSplitBody, kEnd}},
     {kBodyId, {kSplitBody, kEnd}},
     {kTableId, {kEnd}}},
    {{kTableId, {kEnd}},
     {kBodyId, {kRow, kCell, kTable, kEnd}},
     {kRowId, {kCell, kTable, kEnd}},
     {kBlockId, {kTable, kEnd}},
     {-1, {kUnsupported, kEnd}}},
};

// A table part that stands where no table is gets a table of its own in an
// anonymous cell (see kTablePart's chains): a row or a cell that goes before
// it leaves that table and its cell, to go beside the cell as a whole make
// of the document puts it.
constexpr Operation kRowOperation = {
    kBodyId,
    kBodyId,
    {{kBlockId, {kSplitCell, kSplitRow, kEnd}},
     {kRowId, {kSplitRow, kEnd}},
     {kBodyId, {kEnd}},
     {kTableId, {kSplitTableBox, kSplitCell, kSplitRow, kEnd}}},
    {{kBodyId, {kEnd}},
     {kRowId, {kCell, kTable, kBody, kEnd}},
     {kBlockId, {kTable, kBody, kEnd}},
     {kTableId, {kBody, kEnd}},
     {-1, {kUnsupported, kEnd}}},
};

// Every anonymous cell lies in a row: looking for one changes nothing for
// the cell and row cascades, and keeps a table that stands in a block whole.
// A row in a row stands in a body of such a table: a cell before it leaves
// the body too.
constexpr Operation kCellOperation = {
    kRowId,
    kRowId,
    {{kRowId, {kEnd}},
     {kBlockId, {kSplitCell, kEnd}},
     {kBodyId, {kSplitBody, kSplitTableBox, kSplitCell, kEnd}},
     {kTableId, {kSplitTableBox, kSplitCell, kEnd}}},
    {{kRowId, {kEnd}},
     {kBodyId, {kRow, kEnd}},
     {kTableId, {kBody, kRow, kEnd}},
     {kBlockId, {kTable, kBody, kRow, kEnd}},
     {-1, {kUnsupported, kEnd}}},
};

constexpr Operation kColumnOperation = {
    kGroupId,
    kTableId,
    {{kBlockId, {kSplitCell, kSplitRow, kSplitBody, kEnd}},
     {kRowId, {kSplitRow, kSplitBody, kEnd}},
     {kBodyId, {kSplitBody, kEnd}}},
    {{kGroupId, {kEnd}},
     {kTableId, {kColumnGroup, kEnd}},
     {kBodyId, {kRow, kCell, kTable, kColumnGroup, kEnd}},
     {kRowId, {kCell, kTable, kColumnGroup, kEnd}},
     {kBlockId, {kTable, kColumnGroup, kEnd}},
     {-1, {kUnsupported, kEnd}}},
};

constexpr Operation kBlockOperation = {
    kBlockId,
    kBlockId,
    {{kRowId, {kSplitRow, kSplitBody, kSplitTableBox, kEnd}},
     {kBodyId, {kSplitBody, kSplitTableBox, kEnd}},
     {kTableId, {kSplitTableBox, kEnd}},
     {kBlockId, {kEnd}},
     {kParaId, {kSplitParagraph, kEnd}},
     {-1, {kUnsupported, kEnd}}},
    {{kBlockId, {kEnd}},
     {kTableId, {kBody, kRow, kCell, kEnd}},
     {kBodyId, {kRow, kCell, kEnd}},
     {kRowId, {kCell, kEnd}},
     {-1, {kUnsupported, kEnd}}},
};

constexpr Operation kInlineOperation = {
    kParaId,
    kBlockId,
    {{kRowId, {kSplitRow, kSplitBody, kSplitTableBox, kEnd}},
     {kBodyId, {kSplitBody, kSplitTableBox, kEnd}},
     {kTableId, {kSplitTableBox, kEnd}}},
    {{kTableId, {kBody, kRow, kCell, kParagraph, kEnd}},
     {kBodyId, {kRow, kCell, kParagraph, kEnd}},
     {kRowId, {kCell, kParagraph, kEnd}},
     {kBlockId, {kParagraph, kEnd}},
     {kParaId, {kEnd}},
     {-1, {kUnsupported, kEnd}}},
};

int32_t RowCount(const StepRow* rows)
{
    int32_t n = 0;
    while (n < 6 && (rows[n].fType != 0 || rows[n].fSteps[0] != kEnd)) ++n;
    return n;
}

// The two phases every insertion-point operation shares, for a box whose
// element lies under `parent_element`.
int32_t FindPointIn(TPageEditor* e, const Operation& op, tova_pix parent_element, const TPageEditorInsertRef* ref,
                    Point* p, tova_pix* out_inline)
{
    const tova_pix container = TPageEditor_FindContainerBlock(e, parent_element, out_inline);
    if (!container) return TOVA_E_NOTSUPPORTED;
    const bool applies = ref && ref->fBefore && ref->fContainer == container;
    if (applies) {
        *p = {Parent(e, ref->fBefore), Prev(e, ref->fBefore), ref->fBefore};
        int32_t type = TypeOf(e, p->fParent);
        if (type == kGroupId) {
            if (op.fWanted == kGroupId) return TOVA_E_OK;
            const int32_t split = TPageEditor_SplitAnonymousColumnGroup(e, p);
            if (split != TOVA_E_OK) return split;
            type = TypeOf(e, p->fParent);
        }
        if (type == kParaId && op.fWanted != kParaId) {
            const int32_t split = TPageEditor_SplitParagraphAt(e, p);
            if (split != TOVA_E_OK) return split;
            type = TypeOf(e, p->fParent);
            // The cell operation goes on as from inside an anonymous cell's content.
        }
        // A container of the wanted type counts as that ancestor: a row whose
        // row group is the container, going before what an anonymous row of
        // that group holds, goes between the anonymous rows, as a whole make
        // puts it, not into a table of its own inside their cell.
        const bool cascade = TypeOf(e, container) == op.fAncestor ||
                             TPageEditor_HasAncestorTypeBelow(e, container, ref->fBefore, op.fAncestor);
        if (cascade) {
            const int32_t result = RunAll(e, StepsFor(op.fSplits, RowCount(op.fSplits), type), p);
            if (result != TOVA_E_OK) return result;
        }
        if (TypeOf(e, p->fParent) == op.fWanted) return TOVA_E_OK;
    } else {
        *p = {container, Last(e, container), tova_pix_nil};
    }
    return RunAll(e, StepsFor(op.fChains, RowCount(op.fChains), TypeOf(e, p->fParent)), p);
}

int32_t FindPoint(TPageEditor* e, const Operation& op, tova_pix element, const TPageEditorInsertRef* ref, Point* p,
                  tova_pix* out_inline)
{
    return FindPointIn(e, op, Parent(e, element), ref, p, out_inline);
}

int32_t PointResult(int32_t result, const Point& p, tova_pix* out_parent, tova_pix* out_before)
{
    if (out_parent) *out_parent = result == TOVA_E_OK ? p.fParent : tova_pix_nil;
    if (out_before) *out_before = result == TOVA_E_OK ? p.fBefore : tova_pix_nil;
    return result;
}

// The insertion point of an element's box for the operation, given as its parent and the item it goes before.
int32_t InsertPoint(TPageEditor* e, const Operation& op, tova_pix element, const TPageEditorInsertRef* ref,
                    tova_pix* out_parent, tova_pix* out_before)
{
    Point p{};
    return PointResult(FindPoint(e, op, element, ref, &p, nullptr), p, out_parent, out_before);
}

}  // namespace

// ---- Insertion points ------------------------------------------------------------------------

int32_t TPageEditor_TablePartInsertPoint(TPageEditor* editor, tova_pix element, const TPageEditorInsertRef* ref,
                                         tova_pix* out_parent, tova_pix* out_before)
{
    return InsertPoint(editor, kTablePart, element, ref, out_parent, out_before);
}

int32_t TPageEditor_RowInsertPoint(TPageEditor* editor, tova_pix element, const TPageEditorInsertRef* ref,
                                   tova_pix* out_parent, tova_pix* out_before)
{
    return InsertPoint(editor, kRowOperation, element, ref, out_parent, out_before);
}

int32_t TPageEditor_CellInsertPoint(TPageEditor* editor, tova_pix element, const TPageEditorInsertRef* ref,
                                    tova_pix* out_parent, tova_pix* out_before)
{
    return InsertPoint(editor, kCellOperation, element, ref, out_parent, out_before);
}

int32_t TPageEditor_ColumnInsertPoint(TPageEditor* editor, tova_pix element, const TPageEditorInsertRef* ref,
                                      tova_pix* out_parent, tova_pix* out_before)
{
    return InsertPoint(editor, kColumnOperation, element, ref, out_parent, out_before);
}

int32_t TPageEditor_BlockInsertPoint(TPageEditor* editor, tova_pix element, const TPageEditorInsertRef* ref,
                                     tova_pix* out_parent, tova_pix* out_before)
{
    return InsertPoint(editor, kBlockOperation, element, ref, out_parent, out_before);
}

tova_bool TPageEditor_InlineInsertPoint(TPageEditor* editor, tova_pix element, const TPageEditorInsertRef* ref,
                                        tova_pix* out_paragraph, tova_pix* out_inline, tova_pix* out_spare,
                                        tova_pix* out_before)
{
    return TPageEditor_InlineInsertPointIn(editor, Parent(editor, element), ref, out_paragraph, out_inline, out_spare,
                                           out_before);
}

tova_bool TPageEditor_InlineInsertPointIn(TPageEditor* editor, tova_pix parent_element,
                                          const TPageEditorInsertRef* ref, tova_pix* out_paragraph,
                                          tova_pix* out_inline, tova_pix* out_spare, tova_pix* out_before)
{
    Point p{};
    tova_pix found_inline = tova_pix_nil;
    const int32_t result = FindPointIn(editor, kInlineOperation, parent_element, ref, &p, &found_inline);
    if (result == TOVA_E_NOTSUPPORTED) TOVA_ASSERT_MSG(false, "inline content under an item that cannot hold it");
    if (out_spare) *out_spare = tova_pix_nil;
    if (out_inline) *out_inline = result == TOVA_E_OK ? found_inline : tova_pix_nil;
    PointResult(result, p, out_paragraph, out_before);
    return result == TOVA_E_OK ? tova_true : tova_false;
}

// ---- Steps ---------------------------------------------------------------------------------------

int32_t TPageEditor_EnsureTableIn(TPageEditor* editor, TPageEditorInsertPoint* p)
{
    const tova_pix previous = p->fPrevious;
    if (IsAnonymousOfType(editor, previous, kBlockId) &&
        (TPageEditor_Read(editor, previous, &TEditorBlock::fBlockType) & TOVA_EDITOR_BOX_DISPLAYMASK) ==
            TOVA_EDITOR_BOX_DISPLAY_TABLE) {
        const tova_pix table = Last(editor, previous);
        *p = {table, Last(editor, table), tova_pix_nil};
        return TOVA_E_OK;
    }
    tova_pix table = tova_pix_nil;
    if (!TPageEditor_NewAnonymousTableBox(editor, p->fParent, p->fBefore, &table) || !table) return TOVA_E_NOMEM;
    *p = {table, tova_pix_nil, tova_pix_nil};
    return TOVA_E_OK;
}

namespace {

int32_t EnsureWrapper(TPageEditor* e, Point* p, int32_t type, tova_pix (*make)(TPageEditor*, tova_pix, tova_pix))
{
    if (IsAnonymousOfType(e, p->fPrevious, type)) {
        *p = {p->fPrevious, Last(e, p->fPrevious), tova_pix_nil};
        return TOVA_E_OK;
    }
    const tova_pix wrapper = make(e, p->fParent, p->fBefore);
    if (!wrapper) return TOVA_E_NOMEM;
    *p = {wrapper, tova_pix_nil, tova_pix_nil};
    return TOVA_E_OK;
}

}  // namespace

int32_t TPageEditor_EnsureBodyIn(TPageEditor* editor, TPageEditorInsertPoint* p)
{
    return EnsureWrapper(editor, p, kBodyId, MakeBody);
}

int32_t TPageEditor_EnsureRowIn(TPageEditor* editor, TPageEditorInsertPoint* p)
{
    return EnsureWrapper(editor, p, kRowId, MakeRow);
}

int32_t TPageEditor_EnsureCellIn(TPageEditor* editor, TPageEditorInsertPoint* p)
{
    if (IsAnonymousOfType(editor, p->fPrevious, TOVA_EDITOR_TYPEID_TCELL)) {
        const tova_pix block = CellContentBlock(editor, p->fPrevious);
        *p = {block, Last(editor, block), tova_pix_nil};
        return TOVA_E_OK;
    }
    tova_pix block = tova_pix_nil;
    if (!TPageEditor_NewAnonymousTableCell(editor, p->fParent, p->fBefore, &block) || !block) return TOVA_E_NOMEM;
    *p = {block, tova_pix_nil, tova_pix_nil};
    return TOVA_E_OK;
}

int32_t TPageEditor_EnsureColumnGroupIn(TPageEditor* editor, TPageEditorInsertPoint* p)
{
    return EnsureWrapper(editor, p, kGroupId, MakeColumnGroup);
}

int32_t TPageEditor_SplitAnonymousBody(TPageEditor* editor, TPageEditorInsertPoint* p)
{
    return SplitWrapper(editor, p, kBodyId, MakeBody);
}

int32_t TPageEditor_SplitAnonymousRow(TPageEditor* editor, TPageEditorInsertPoint* p)
{
    return SplitWrapper(editor, p, kRowId, MakeRow);
}

int32_t TPageEditor_SplitAnonymousColumnGroup(TPageEditor* editor, TPageEditorInsertPoint* p)
{
    return SplitWrapper(editor, p, kGroupId, MakeColumnGroup);
}

int32_t TPageEditor_SplitAnonymousCell(TPageEditor* editor, TPageEditorInsertPoint* p)
{
    // The point's parent is the content block of an anonymous cell.
    const tova_pix block = p->fParent;
    const tova_pix cell = Parent(editor, Parent(editor, block));
    if (!IsAnonymous(editor, block) || !IsAnonymousOfType(editor, cell, TOVA_EDITOR_TYPEID_TCELL)) return TOVA_E_OK;
    const tova_pix row = Parent(editor, cell);
    tova_pix previous = Prev(editor, cell);
    if (p->fBefore && Prev(editor, p->fBefore)) {
        tova_pix half_block = tova_pix_nil;
        const tova_pix half = TPageEditor_NewAnonymousTableCell(editor, row, cell, &half_block);
        if (!half || !half_block) return TOVA_E_NOMEM;
        TPageEditor_MoveBlockChildren(editor, block, p->fBefore, half_block, tova_pix_nil);
        // What stays in the cell stood below what left it: laid out as it is,
        // it would keep the room of the boxes gone to the new cell.
        int32_t x = 0, y = 0;
        (void)TPageEditor_ItemPosition(editor, block, &x, &y);
        TPageEditor_MarkDirty(editor, block, y);
        previous = half;
    }
    *p = {row, previous, cell};
    return TOVA_E_OK;
}

int32_t TPageEditor_SplitAnonymousTableBox(TPageEditor* editor, TPageEditorInsertPoint* p)
{
    const tova_pix table = p->fParent;
    const tova_pix wrapper = Parent(editor, table);
    if (!IsAnonymousOfType(editor, table, kTableId) || !IsAnonymousOfType(editor, wrapper, kBlockId)) return TOVA_E_OK;
    const tova_pix outer = Parent(editor, wrapper);
    tova_pix previous = Prev(editor, wrapper);
    if (p->fBefore && Prev(editor, p->fBefore)) {
        tova_pix half_table = tova_pix_nil;
        const tova_pix half = TPageEditor_NewAnonymousTableBox(editor, outer, wrapper, &half_table);
        if (!half || !half_table) return TOVA_E_NOMEM;
        TPageEditor_MoveTableChildren(editor, table, p->fBefore, half_table, tova_pix_nil);
        previous = half;
    }
    *p = {outer, previous, wrapper};
    return TOVA_E_OK;
}

tova_pix TPageEditor_SplitParagraph(TPageEditor* editor, tova_pix paragraph, tova_pix first_moved)
{
    const tova_pix block = Parent(editor, paragraph);
    const tova_pix half = TPageEditor_NewParagraph(editor, block, TTree_Next(&editor->fTree, paragraph));
    if (!half) return tova_pix_nil;
    TPageEditor_MoveParagraphItems(editor, paragraph, first_moved, half);
    return half;
}

int32_t TPageEditor_SplitParagraphAt(TPageEditor* editor, TPageEditorInsertPoint* p)
{
    const tova_pix paragraph = p->fParent;
    // The marks the lines left (an inline's background carried to a line's
    // start) go with the lines: one that came first would count as content
    // before the split point and leave an empty first half.
    TPageEditor_UnwrapParagraph(editor, paragraph);
    tova_pix before = paragraph;
    if (p->fBefore && p->fBefore != TTree_FirstChild(&editor->fTree, paragraph)) {
        before = TPageEditor_SplitParagraph(editor, paragraph, p->fBefore);
        if (!before) return TOVA_E_NOMEM;
    }
    // Floats anchored just before the second half stay with it.
    while (TypeOf(editor, Prev(editor, before)) == TOVA_EDITOR_TYPEID_FLOATBASE) before = Prev(editor, before);
    *p = {Parent(editor, paragraph), Prev(editor, before), before};
    return TOVA_E_OK;
}

tova_bool TPageEditor_HasAncestorTypeBelow(TPageEditor* editor, tova_pix container, tova_pix item, int32_t type)
{
    for (tova_pix a = Parent(editor, item); a && a != container; a = Parent(editor, a))
        if (TypeOf(editor, a) == type) return tova_true;
    return tova_false;
}

// ---- Child moves -----------------------------------------------------------------------------------

void TPageEditor_MoveTableChildren(TPageEditor* editor, tova_pix source, tova_pix source_before, tova_pix target,
                                   tova_pix target_before)
{
    CheckMoveTypes(editor, source, target, kTableId);
    MoveChildren(editor, source, source_before, target, target_before);
}

void TPageEditor_MoveBodyChildren(TPageEditor* editor, tova_pix source, tova_pix source_before, tova_pix target,
                                  tova_pix target_before)
{
    CheckMoveTypes(editor, source, target, kBodyId);
    MoveChildren(editor, source, source_before, target, target_before);
}

void TPageEditor_MoveRowChildren(TPageEditor* editor, tova_pix source, tova_pix source_before, tova_pix target,
                                 tova_pix target_before)
{
    CheckMoveTypes(editor, source, target, kRowId);
    MoveChildren(editor, source, source_before, target, target_before);
}

void TPageEditor_MoveBlockChildren(TPageEditor* editor, tova_pix source, tova_pix source_before, tova_pix target,
                                   tova_pix target_before)
{
    CheckMoveTypes(editor, source, target, kBlockId);
    const uint32_t flag = TPageEditor_Read(editor, source, &TEditorBlock::fBlockFlag);
    TOVA_ASSERT_MSG(!(flag & (TOVA_EDITOR_BLOCK_RELATIVE | TOVA_EDITOR_BLOCK_CONTAIN_ABSOLUTE)),
                    "children moved out of a block that positions boxes");
    MoveChildren(editor, source, source_before, target, target_before);
}

void TPageEditor_MoveColumnGroupChildren(TPageEditor* editor, tova_pix source, tova_pix source_before,
                                         tova_pix target, tova_pix target_before)
{
    CheckMoveTypes(editor, source, target, kGroupId);
    MoveChildren(editor, source, source_before, target, target_before);
}
