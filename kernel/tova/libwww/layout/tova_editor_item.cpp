// Layout items: type descriptors, constructors, readers, box style records,
// overhangs and the item statistics.
#include "tova/libwww/layout/tova_editor_item.h"

#include <cstring>

#include "tova/libtova/tank/tova_memory.h"

namespace {

// Public constructors that take a variant mask it with this bit before the descriptor lookup, so
// stray bits from a caller can't select a pair that kTypes lacks.
constexpr uint32_t kAnon = TOVA_EDITOR_COMMONVARIANT_ANONYMOUS;

// The 57 descriptors, one per type and variant.
constexpr TEditorItemType kTypes[] = {
    {TOVA_EDITOR_TYPEID_ROOT, 0, "ROOT"},
    {TOVA_EDITOR_TYPEID_ELEMENT, 0, "ELEMENT"},
    {TOVA_EDITOR_TYPEID_ELEMENT, TOVA_EDITOR_ELEMVARIANT_BEFORE, "ELEMENT"},
    {TOVA_EDITOR_TYPEID_ELEMENT, TOVA_EDITOR_ELEMVARIANT_AFTER, "ELEMENT"},
    {TOVA_EDITOR_TYPEID_TEXTNODE, 0, "TEXTNODE"},
    {TOVA_EDITOR_TYPEID_CONTEXT, 0, "CONTEXT"},
    {TOVA_EDITOR_TYPEID_FLOATCONTEXT, 0, "FLOATCONTEXT"},
    {TOVA_EDITOR_TYPEID_BLOCKCONTEXT, 0, "BLOCKCONTEXT"},
    {TOVA_EDITOR_TYPEID_INLINECONTEXT, 0, "INLINECONTEXT"},
    {TOVA_EDITOR_TYPEID_FRAMESET, 0, "FRAMESET"},
    {TOVA_EDITOR_TYPEID_FRAME, 0, "FRAME"},
    {TOVA_EDITOR_TYPEID_IFRAME, 0, "IFRAME"},
    {TOVA_EDITOR_TYPEID_FLOATBASE, 0, "FLOATBASE"},
    {TOVA_EDITOR_TYPEID_FLOATBASE, kAnon, "FLOATBASE-ANON"},
    {TOVA_EDITOR_TYPEID_FLOATROOT, 0, "FLOATROOT"},
    {TOVA_EDITOR_TYPEID_FLOATBAND, 0, "FLOATBAND"},
    {TOVA_EDITOR_TYPEID_BLOCK, 0, "BLOCK"},
    {TOVA_EDITOR_TYPEID_BLOCK, kAnon, "BLOCK-ANON"},
    {TOVA_EDITOR_TYPEID_TABLE, 0, "TABLE"},
    {TOVA_EDITOR_TYPEID_TABLE, kAnon, "TABLE-ANON"},
    {TOVA_EDITOR_TYPEID_TCAPTION, 0, "TCAPTION"},
    {TOVA_EDITOR_TYPEID_TBODY, 0, "TBODY"},
    {TOVA_EDITOR_TYPEID_TBODY, kAnon, "TBODY-ANON"},
    {TOVA_EDITOR_TYPEID_TROW, 0, "TROW"},
    {TOVA_EDITOR_TYPEID_TROW, kAnon, "TROW-ANON"},
    {TOVA_EDITOR_TYPEID_TCELL, 0, "TCELL"},
    {TOVA_EDITOR_TYPEID_TCELL, kAnon, "TCELL-ANON"},
    {TOVA_EDITOR_TYPEID_TCOL, 0, "TCOL"},
    {TOVA_EDITOR_TYPEID_TCOLGROUP, 0, "TCOLGROUP"},
    {TOVA_EDITOR_TYPEID_TCOLGROUP, kAnon, "TCOLGROUP-ANON"},
    {TOVA_EDITOR_TYPEID_PARAGRAPH, kAnon, "PARAGRAPH"},
    {TOVA_EDITOR_TYPEID_INLINE, 0, "INLINE"},
    {TOVA_EDITOR_TYPEID_INLINE, TOVA_EDITOR_INLINEVARIANT_RELATIVE, "INLINE-RELATIVE"},
    {TOVA_EDITOR_TYPEID_TEXT, 0, "TEXT"},
    {TOVA_EDITOR_TYPEID_TEXT, 1, "TEXT"},
    {TOVA_EDITOR_TYPEID_TEXT, 2, "TEXT"},
    {TOVA_EDITOR_TYPEID_TEXTFRAGMENT, 0, "TEXTFRAGMENT"},
    {TOVA_EDITOR_TYPEID_TEXTFRAGMENT, TOVA_EDITOR_TEXTFRAGMENTVARIANT_RTL, "TEXTFRAGMENT(RTL)"},
    {TOVA_EDITOR_TYPEID_IMAGE, 0, "IMAGE"},
    {TOVA_EDITOR_TYPEID_INPUT, 0, "INPUT"},
    {TOVA_EDITOR_TYPEID_EMBED, 0, "EMBED"},
    {TOVA_EDITOR_TYPEID_FLOATMARK, 0, "FLOATMARK"},
    {TOVA_EDITOR_TYPEID_ABSOLUTEMARK, 0, "ABSOLUTEMARK"},
    {TOVA_EDITOR_TYPEID_DELAYEDFORMATMARK, 0, "DELAYEDFORMATMARK"},
    {TOVA_EDITOR_TYPEID_LINEBREAK, 0, "LINEBREAK"},
    {TOVA_EDITOR_TYPEID_OPENINLINE, 0, "OPENINLINE"},
    {TOVA_EDITOR_TYPEID_CLOSEINLINE, 0, "CLOSEINLINE"},
    {TOVA_EDITOR_TYPEID_CLOSEINLINEBGMARK, 0, "CLOSEINLINEBGMARK"},
    {TOVA_EDITOR_TYPEID_LINEBGMARK, 0, "LINEBGMARK"},
    {TOVA_EDITOR_TYPEID_INLINEBGGAP, 0, "INLINEBGGAP"},
    {TOVA_EDITOR_TYPEID_INLINEBLOCKMARK, 0, "INLINEBLOCKMARK"},
    {TOVA_EDITOR_TYPEID_MARKER, 0, "MARKER"},
    {TOVA_EDITOR_TYPEID_MARKERMARK, 0, "MARKERMARK"},
    {TOVA_EDITOR_TYPEID_LINEROOT, 0, "LINEROOT"},
    {TOVA_EDITOR_TYPEID_LINE, 0, "LINE"},
    {TOVA_EDITOR_TYPEID_MARQUEE, 0, "MARQUEE"},
    {TOVA_EDITOR_TYPEID_SCROLL, 0, "SCROLL"},
};
// An item stores its type as its index in kTypes plus one, so ROOT is 1 and SCROLL is 57. Rows may
// be reordered as long as numbers are only compared within one run, but a row must not be added or
// dropped without the assert below being changed along with it.
constexpr uint32_t kTypeCount = sizeof(kTypes) / sizeof(kTypes[0]);
static_assert(kTypeCount == 57);

// The counted size of each type: its record, header included.
constexpr int32_t kRecordSize[TOVA_EDITOR_TYPEID_COUNT + 1] = {
    int32_t(sizeof(TEditorPlainItem)),          int32_t(sizeof(TEditorElement)),
    int32_t(sizeof(TEditorTextNode)),           int32_t(sizeof(TEditorContext)),
    int32_t(sizeof(TEditorFloatContext)),       int32_t(sizeof(TEditorBlockContext)),
    int32_t(sizeof(TEditorInlineContext)),      int32_t(sizeof(TEditorRefItem)),
    int32_t(sizeof(TEditorRefItem)),            int32_t(sizeof(TEditorIFrame)),
    int32_t(sizeof(TEditorFloatBase)),          int32_t(sizeof(TEditorPlainItem)),
    int32_t(sizeof(TEditorFloatBand)),          int32_t(sizeof(TEditorBlock)),
    int32_t(sizeof(TEditorTable)),              int32_t(sizeof(TEditorTCaption)),
    int32_t(sizeof(TEditorTBody)),              int32_t(sizeof(TEditorPlainItem)),
    int32_t(sizeof(TEditorTCell)),              int32_t(sizeof(TEditorColumn)),
    int32_t(sizeof(TEditorColumn)),             int32_t(sizeof(TEditorParagraph)),
    int32_t(sizeof(TEditorInline)),             int32_t(sizeof(TEditorText)),
    int32_t(sizeof(TEditorTextFragment)),       int32_t(sizeof(TEditorImage)),
    int32_t(sizeof(TEditorObject)),             int32_t(sizeof(TEditorObject)),
    int32_t(sizeof(TEditorFloatMark)),          int32_t(sizeof(TEditorAbsoluteMark)),
    int32_t(sizeof(TEditorDelayedFormatMark)),  int32_t(sizeof(TEditorLineBreak)),
    int32_t(sizeof(TEditorOpenInline)),         int32_t(sizeof(TEditorCloseInline)),
    int32_t(sizeof(TEditorRefItem)),            int32_t(sizeof(TEditorLineBGMark)),
    int32_t(sizeof(TEditorInlineBGGap)),        int32_t(sizeof(TEditorInlineBlockMark)),
    int32_t(sizeof(TEditorMarker)),             int32_t(sizeof(TEditorRefItem)),
    int32_t(sizeof(TEditorPlainItem)),          int32_t(sizeof(TEditorLine)),
    int32_t(sizeof(TEditorMarquee)),            int32_t(sizeof(TEditorScroll)),
    int32_t(sizeof(TPageEditorBlockInfoEx)),
};

// Zero-filled memory would read as a rectangle placed at the origin. The INT_MIN in the second
// field marks it as not yet placed, the same value that new blocks, paragraphs and captions get in
// their fY.
constexpr TRect kUnplaced = {0, INT_MIN, 0, 0};

// Counting is optional: with no fItemCounts array this does nothing. The index is a type id,
// without the variant, or the extra slot for overhang records, so BLOCK and BLOCK-ANON share one
// count.
void Count(TPageEditor* editor, int32_t index)
{
    if (editor->fItemCounts) ++editor->fItemCounts[index];
}

// Makes a zero-filled item of the type's record size with its descriptor and
// an empty label, and counts it. The item's record is returned locked in
// `out_record` when asked; the caller fills it and unlocks it.
tova_pix NewItem(TPageEditor* editor, int32_t type_id, uint32_t variant, void** out_record)
{
    // Every constructor ends up here, so a type and variant pair without a row in kTypes can't
    // become an item. PARAGRAPH, for example, has only the anonymous row, and asking for it with
    // variant 0 asserts and gives nil.
    const TEditorItemType* type = TEditorItem_Type(type_id, variant);
    TOVA_ASSERT_MSG(type, "no descriptor for the item type and variant");
    if (!type) return tova_pix_nil;
    tova_pix pix;
    {
        // The scope object marks memory taken during its lifetime as the editor's, and the braces
        // end it right after the allocation so that nothing later is marked by accident.
        TovaMemoryFromScope from(TOVA_MEMFROM_TPAGEEDITOR);
        pix = TTree_NewZeroItem(&editor->fTree, kRecordSize[type_id]);
    }
    // Nothing has been locked or counted at this point, so a failed allocation leaves nothing to
    // undo. Callers see nil and an untouched `out_record`.
    if (!pix) return tova_pix_nil;
    auto* head = TPageEditor_LockAs<TEditorItemHeader>(editor, pix);
    // The header holds small numbers instead of pointers to the descriptor and label.
    // TEditorItem_TypeOfNumber turns the type number back into a descriptor, and label 0 is the
    // empty one.
    head->fType = TEditorItem_TypeNumber(type);
    head->fLabel = 0;
    if (out_record)
        *out_record = head;
    else
        TPageEditor_Unlock(editor, pix);
    Count(editor, type_id);
    return pix;
}

// Typed form of NewItem with the same contract: on success the item comes back locked and the
// caller must unlock it. Record may be just the leading part of the real record, as with
// TEditorContextHead, because the size allocated comes from kRecordSize and not from Record.
template <typename Record>
tova_pix NewRecord(TPageEditor* editor, int32_t type_id, uint32_t variant, Record** out)
{
    // NewItem leaves this alone when it fails, so starting from null makes `*out` null whenever
    // the returned pix is nil.
    void* record = nullptr;
    const tova_pix pix = NewItem(editor, type_id, variant, reinterpret_cast<void**>(&record));
    *out = static_cast<Record*>(record);
    return pix;
}

// Makes an item and fills its creation values while it is pinned.
template <typename Record, typename Fill>
tova_pix Make(TPageEditor* editor, int32_t type_id, uint32_t variant, Fill fill)
{
    Record* record;
    const tova_pix pix = NewRecord(editor, type_id, variant, &record);
    if (!pix) return pix;
    // `fill` runs only for an item that was really made, on a record that is already zeroed and
    // has its header set. It needs to write only the fields whose starting value isn't zero, and
    // the pointer it gets must not be kept, since the item is unlocked right after.
    fill(record);
    TPageEditor_Unlock(editor, pix);
    return pix;
}

// Makes an item whose record needs no creation values beyond zero.
tova_pix NewPlain(TPageEditor* editor, int32_t type_id, uint32_t variant = 0)
{
    return NewItem(editor, type_id, variant, nullptr);
}

// Gives null for nil, and also for a header whose number is 0 or beyond the table. The readers
// below build on this: a null type becomes id -1 and variant 0, so asking about nil is allowed and
// matches no type in kTypes.
const TEditorItemType* TypeOf(TPageEditor* editor, tova_pix pix)
{
    if (!pix) return nullptr;
    auto* head = TPageEditor_LockAs<TEditorItemHeader>(editor, pix);
    const TEditorItemType* type = head ? TEditorItem_TypeOfNumber(head->fType) : nullptr;
    TPageEditor_Unlock(editor, pix);
    return type;
}

tova_bool IsType(TPageEditor* editor, tova_pix pix, int32_t type_id)
{
    return TPageEditor_ItemTypeID(editor, pix) == type_id;
}

// Shared start of the four context constructors. It returns with the item still locked so that the
// caller can write the fields of its own kind, and the caller must unlock it. The callers cast
// `out` to their full record, which works only while each context record begins with
// TEditorContextHead.
tova_pix NewContextItem(TPageEditor* editor, int32_t type_id, int32_t z_kind, int32_t z_index, tova_pix element,
                        TEditorContextHead** out)
{
    const tova_pix pix = NewRecord(editor, type_id, 0, out);
    if (!pix) return pix;
    (*out)->fZKind = z_kind;
    (*out)->fZIndex = z_index;
    (*out)->fElement = element;
    return pix;
}

// Same contract as NewContextItem, for images, iframes, inputs and embeds: the item stays locked
// on success, and each of their records must begin with TEditorReplaced for the callers' casts to
// hold.
tova_pix NewReplaced(TPageEditor* editor, int32_t type_id, tova_pix inline_item, TEditorReplaced** out)
{
    const tova_pix pix = NewRecord(editor, type_id, 0, out);
    if (!pix) return pix;
    (*out)->fInline = inline_item;
    (*out)->fRect = kUnplaced;
    return pix;
}

tova_pix NewRef(TPageEditor* editor, int32_t type_id, uint32_t ref)
{
    return Make<TEditorRefItem>(editor, type_id, 0, [&](TEditorRefItem* r) {
        r->fRef = ref;
    });
}

tova_pix NewTextOfVariant(TPageEditor* editor, uint32_t variant, tova_pix inline_item, int32_t start, int32_t length)
{
    return Make<TEditorText>(editor, TOVA_EDITOR_TYPEID_TEXT, variant, [&](TEditorText* t) {
        t->fInline = inline_item;
        t->fStart = start;
        t->fLength = length;
    });
}

// Either style may be null or an empty reference, and a generated item without styles needs no
// store. Once one real reference is given the store is required, because TElementStyleRef_Assign
// works through it; without one the call asserts and gives nil before any item is made.
tova_pix NewElementOfVariant(TPageEditor* editor, uint32_t variant, const TElementStyleRef* declared,
                             const TElementStyleRef* computed)
{
    TElementStyleStore* store = TPageEditor_StyleStore(editor);
    if ((declared && *declared) || (computed && *computed)) {
        TOVA_ASSERT_MSG(store, "element styles without a style store");
        if (!store) return tova_pix_nil;
    }
    return Make<TEditorElement>(editor, TOVA_EDITOR_TYPEID_ELEMENT, variant, [&](TEditorElement* e) {
        e->fCursor = TOVA_STYLE_ENUM_AUTO;
        // Both references start at 0, so Assign finds no earlier style in them. They are then
        // written into the record, and a style that wasn't given stays 0 there.
        TElementStyleRef made[2] = {0, 0};
        if (declared) TElementStyleRef_Assign(&made[0], declared, store);
        if (computed) TElementStyleRef_Assign(&made[1], computed, store);
        e->fDeclaredStyle = made[0];
        e->fComputedStyle = made[1];
    });
}

// ---- Style records ----------------------------------------------------------------------------

// The field of an item that names its record of a kind, with the item type it belongs to.
struct StyleField {
    int32_t fTypeID;
    const char* fMessage;
};
// Indexed by style kind, so the rows must keep the order of the TOVA_EDITOR_STYLEEX_ constants:
// two for blocks, two for inlines, two for cells. StyleRecordOf uses `kind` as an index without a
// range check.
const StyleField kStyleFields[TOVA_EDITOR_STYLEEX_KINDS] = {
    {TOVA_EDITOR_TYPEID_BLOCK, "TPageEditor_ItemTypeID(self, in_pix) == TOVA_EDITOR_TYPEID_BLOCK"},
    {TOVA_EDITOR_TYPEID_BLOCK, "TPageEditor_ItemTypeID(self, in_pix) == TOVA_EDITOR_TYPEID_BLOCK"},
    {TOVA_EDITOR_TYPEID_INLINE, "inline_item->fType->fID == TOVA_EDITOR_TYPEID_INLINE"},
    {TOVA_EDITOR_TYPEID_INLINE, "inline_item->fType->fID == TOVA_EDITOR_TYPEID_INLINE"},
    {TOVA_EDITOR_TYPEID_TCELL, "TPageEditor_ItemTypeID(self, in_pix) == TOVA_EDITOR_TYPEID_TCELL"},
    {TOVA_EDITOR_TYPEID_TCELL, "TPageEditor_ItemTypeID(self, in_pix) == TOVA_EDITOR_TYPEID_TCELL"},
};

// The record reference held by the item for a kind; nil for a wrong item (asserted).
tova_pix StyleRecordOf(TPageEditor* editor, tova_pix item, int32_t kind)
{
    if (!item) return tova_pix_nil;
    auto* head = TPageEditor_LockAs<TEditorItemHeader>(editor, item);
    if (!head) return tova_pix_nil;
    tova_pix record = tova_pix_nil;
    const TEditorItemType* type = TEditorItem_TypeOfNumber(head->fType);
    const int32_t id = type ? type->fID : -1;
    // The type is checked before any cast, since the same bytes mean something else in another
    // record. The item is unlocked before the assert is reported, so this early return leaves no
    // lock behind.
    if (id != kStyleFields[kind].fTypeID) {
        TPageEditor_Unlock(editor, item);
        tovaDebugAssertFailPeer(kStyleFields[kind].fMessage, __FILE__, __LINE__, nullptr, nullptr);
        return tova_pix_nil;
    }
    switch (kind) {
    case TOVA_EDITOR_STYLEEX_BLOCKBOX: record = reinterpret_cast<TEditorBlock*>(head)->fBoxStyle; break;
    case TOVA_EDITOR_STYLEEX_BLOCKEX: record = reinterpret_cast<TEditorBlock*>(head)->fExStyle; break;
    case TOVA_EDITOR_STYLEEX_INLINE: record = reinterpret_cast<TEditorInline*>(head)->fInlineStyle; break;
    case TOVA_EDITOR_STYLEEX_INLINEBOX: record = reinterpret_cast<TEditorInline*>(head)->fInlineBoxStyle; break;
    case TOVA_EDITOR_STYLEEX_CELLBOX:
        record = tova_pix(TEditorTCell_Word(reinterpret_cast<TEditorTCell*>(head), TOVA_EDITOR_TCELL_BOXSTYLE));
        break;
    // The one kind left for the default is the extended cell style. A newly added kind would land
    // here and be read as that cell word unless it gets a case of its own.
    default:
        record = tova_pix(TEditorTCell_Word(reinterpret_cast<TEditorTCell*>(head), TOVA_EDITOR_TCELL_EXSTYLE));
        break;
    }
    TPageEditor_Unlock(editor, item);
    return record;
}

// Never gives the caller null as long as defaults exist for the kind: an item without a record of
// its own, an item of the wrong type and a record that can't be locked all read the shared default
// style. Callers can therefore read fields without first asking whether the item has a style.
const void* PinStyle(TPageEditor* editor, tova_pix item, int32_t kind)
{
    const tova_pix record = StyleRecordOf(editor, item, kind);
    if (!record) return TPageEditor_DefaultStyleEx(kind);
    const void* data = TPageEditorStyleEx_Lock(&editor->fStyleEx, record);
    return data ? data : TPageEditor_DefaultStyleEx(kind);
}

// The record isn't remembered from PinStyle but read from the item again. The item must therefore
// keep the same style reference between lock and unlock; if it were replaced in between, a
// different record would be unlocked and the first would stay pinned.
void UnpinStyle(TPageEditor* editor, tova_pix item, int32_t kind)
{
    TPageEditorStyleEx_Unlock(&editor->fStyleEx, StyleRecordOf(editor, item, kind));
}

// ---- Overhangs ----------------------------------------------------------------------------------

int32_t& HangOf(TPageEditorBlockInfoEx* h, int32_t which)
{
    // Maps a side to its field, with top as the default case. RecomputeBlockOverhangs also calls
    // this with plain indexes 0 to 3, so right, left, bottom and top must keep those values in
    // that order.
    switch (which) {
    case TOVA_EDITOR_HANG_RIGHT: return h->fOverhangWidth;
    case TOVA_EDITOR_HANG_LEFT: return h->fUnderhangWidth;
    case TOVA_EDITOR_HANG_BOTTOM: return h->fOverhangHeight;
    default: return h->fUnderhangHeight;
    }
}

// Where a BLOCK, PARAGRAPH or TABLE keeps the pix of its overhang record, as a
// byte offset of its record; -1 for other items.
int32_t OverhangOffset(int32_t type_id)
{
    switch (type_id) {
    case TOVA_EDITOR_TYPEID_BLOCK: return int32_t(offsetof(TEditorBlock, fOverhang));
    case TOVA_EDITOR_TYPEID_PARAGRAPH: return int32_t(offsetof(TEditorParagraph, fOverhang));
    case TOVA_EDITOR_TYPEID_TABLE:
        // Table fields are addressed as 4-byte words counted from 1, hence the minus one: word 1
        // would lie at the start of fWords and word 3 eight bytes after it.
        return int32_t(offsetof(TEditorTable, fWords)) + (TOVA_EDITOR_TABLE_OVERHANG - 1) * 4;
    default: return -1;
    }
}

// Items of other types have no place for such a record and answer nil, which readers treat as no
// overhang at all. The pix is copied out with memcpy because its place is known only as a byte
// offset.
tova_pix OverhangRecordOf(TPageEditor* editor, tova_pix item, int32_t type_id)
{
    const int32_t offset = OverhangOffset(type_id);
    if (offset < 0 || !item) return tova_pix_nil;
    auto* bytes = TPageEditor_LockAs<uint8_t>(editor, item);
    tova_pix record = tova_pix_nil;
    if (bytes) memcpy(&record, bytes + offset, sizeof(record));
    TPageEditor_Unlock(editor, item);
    return record;
}

// The overhang record of the item, made (zero) when missing and `make` is set.
tova_pix EnsureOverhangRecord(TPageEditor* editor, tova_pix item, int32_t type_id, tova_bool make)
{
    tova_pix record = OverhangRecordOf(editor, item, type_id);
    // An existing record is returned whatever `make` says. With `make` off and no record the
    // answer is nil, which callers must tell apart from a failed allocation; they do so by looking
    // at whether they had a nonzero value to store.
    if (record || !make) return record;
    // Paragraphs get the larger record that also holds the line maxima. SetHang and
    // TPageEditor_ItemOverhangs still read it as TPageEditorBlockInfoEx, so the paragraph record
    // has to begin with the same four hangs.
    const int32_t size = type_id == TOVA_EDITOR_TYPEID_PARAGRAPH ? int32_t(sizeof(TPageEditorParaInfoEx))
                                                                 : int32_t(sizeof(TPageEditorBlockInfoEx));
    {
        TovaMemoryFromScope from(TOVA_MEMFROM_TPAGEEDITOR);
        record = TTree_NewZeroItem(&editor->fTree, size);
    }
    if (!record) return tova_pix_nil;
    Count(editor, TOVA_EDITOR_STATS_BLOCKINFOEX);
    // The item is locked only now, after the allocation, and its bytes are not carried over from
    // the earlier lookup. The new record's pix is then stored in the item, which makes it the one
    // found by every later call.
    auto* bytes = TPageEditor_LockAs<uint8_t>(editor, item);
    memcpy(bytes + OverhangOffset(type_id), &record, sizeof(record));
    TPageEditor_Unlock(editor, item);
    return record;
}

tova_bool SetHang(TPageEditor* editor, tova_pix item, int32_t type_id, int32_t which, int32_t value,
                  TPageEditorHangChange* change)
{
    // Only the entry of this one side is reset. A caller that sets fewer than four sides and then
    // passes the same `change` to TPageEditor_RecomputeBlockOverhangs has to clear the other
    // entries itself, since that function reads all four.
    if (change) {
        change->fOld[which] = -1;
        change->fShrunk[which] = 0;
    }
    TOVA_ASSERT(value >= 0);
    if (!IsType(editor, item, type_id)) {
        TOVA_ASSERT_MSG(false, "overhang of an item of another type");
        return tova_false;
    }
    // A record is made only for a nonzero value. Setting 0 on an item that has none succeeds
    // without using memory, because a missing record already reads as four zeros, while a nonzero
    // value that finds no room answers false.
    const tova_pix record = EnsureOverhangRecord(editor, item, type_id, value != 0);
    if (!record) return value == 0 ? tova_true : tova_false;
    auto* hangs = TPageEditor_LockAs<TPageEditorBlockInfoEx>(editor, record);
    int32_t& stored = HangOf(hangs, which);
    // With 12 stored and 5 given, fShrunk becomes 1, fOld becomes 12 and 5 is stored. With 12
    // given again, fShrunk stays 0 and fOld stays -1, which means unchanged. The comparison has to
    // come before the new value is written.
    if (change && value < stored) change->fShrunk[which] = 1;
    if (value != stored) {
        if (change) change->fOld[which] = stored;
        stored = value;
    }
    TPageEditor_Unlock(editor, record);
    return tova_true;
}

}  // namespace

// ---- Descriptors and readers --------------------------------------------------------------------

const TEditorItemType* TEditorItem_Type(int32_t type_id, uint32_t variant_flag)
{
    // Both id and variant must match exactly; there is no falling back to the plain variant. That
    // is why callers that ask by id alone must know that PARAGRAPH exists only as anonymous.
    for (const TEditorItemType& t : kTypes)
        if (t.fID == type_id && t.fVariantFlag == variant_flag) return &t;
    return nullptr;
}

uint32_t TEditorItem_TypeNumber(const TEditorItemType* type)
{
    // Only pointers into kTypes have a number, and anything else gives 0. As
    // TEditorItem_TypeOfNumber answers null for 0, a zeroed header reads as an item without a
    // type.
    return type && type >= kTypes && type < kTypes + kTypeCount ? uint32_t(type - kTypes) + 1 : 0;
}

const TEditorItemType* TEditorItem_TypeOfNumber(uint32_t number)
{
    return number >= 1 && number <= kTypeCount ? &kTypes[number - 1] : nullptr;
}

namespace {

// The labels given so far; the first is the empty one. The page makers give
// element names, which are few.
constexpr uint32_t kLabelCount = 256;
// Holds the callers' pointers and not copies of the text, so a label given here must stay valid
// for as long as the program uses labels. Entries are never removed, and the table is shared by
// all editors.
const char* gLabels[kLabelCount] = {""};
uint32_t gLabelsUsed = 1;

}  // namespace

// Equal text gets the same number even from different pointers. The first new label gets 1, the
// second 2, and giving the first one again returns 1.
uint32_t TEditorItem_LabelNumber(const char* text)
{
    if (!text || !*text) return 0;
    for (uint32_t i = 1; i < gLabelsUsed; ++i)
        if (gLabels[i] == text || strcmp(gLabels[i], text) == 0) return i;
    // Slot 0 is the empty label, which leaves 255 for real ones. When they are used up a new text
    // gets 0, so the item just reads as unlabelled; labels given earlier keep working.
    if (gLabelsUsed == kLabelCount) return 0;
    gLabels[gLabelsUsed] = text;
    return gLabelsUsed++;
}

const char* TEditorItem_LabelOfNumber(uint32_t number) { return number < gLabelsUsed ? gLabels[number] : ""; }

const TEditorItemType* TPageEditor_ItemType(TPageEditor* editor, tova_pix pix) { return TypeOf(editor, pix); }

int32_t TPageEditor_ItemTypeID(TPageEditor* editor, tova_pix pix)
{
    const TEditorItemType* type = TypeOf(editor, pix);
    return type ? type->fID : -1;
}

uint32_t TPageEditor_ItemVariantFlag(TPageEditor* editor, tova_pix pix)
{
    const TEditorItemType* type = TypeOf(editor, pix);
    return type ? type->fVariantFlag : 0;
}

// Text nodes and elements keep their box in different records, so the type decides which field is
// read. A nil result can mean that there is no box yet as well as a wrong item, though the latter
// also asserts.
tova_pix TPageEditor_ElementBoxPix(TPageEditor* editor, tova_pix pix)
{
    const int32_t id = TPageEditor_ItemTypeID(editor, pix);
    if (id == TOVA_EDITOR_TYPEID_TEXTNODE) return TPageEditor_Read(editor, pix, &TEditorTextNode::fBox);
    TOVA_ASSERT_MSG(id == TOVA_EDITOR_TYPEID_ELEMENT, "TPageEditor_ElementBoxPix(): Not an element.");
    if (id != TOVA_EDITOR_TYPEID_ELEMENT) return tova_pix_nil;
    return TPageEditor_Read(editor, pix, &TEditorElement::fBox);
}

int32_t TPageEditor_ElementBoxTypeID(TPageEditor* editor, tova_pix pix)
{
    const int32_t id = TPageEditor_ItemTypeID(editor, pix);
    TOVA_ASSERT_MSG(id == TOVA_EDITOR_TYPEID_ELEMENT, "TPageEditor_ElementBoxTypeID(): Not an element.");
    if (id != TOVA_EDITOR_TYPEID_ELEMENT) return -1;
    const tova_pix box = TPageEditor_Read(editor, pix, &TEditorElement::fBox);
    TOVA_ASSERT_MSG(box, "the element has no box");
    return TPageEditor_ItemTypeID(editor, box);
}

int32_t TPageEditor_ElementBindType(TPageEditor* editor, tova_pix pix)
{
    const int32_t id = TPageEditor_ItemTypeID(editor, pix);
    TOVA_ASSERT_MSG(id == TOVA_EDITOR_TYPEID_ELEMENT, "TPageEditor_ElementBindType(): Not an element.");
    if (id != TOVA_EDITOR_TYPEID_ELEMENT) return TOVA_EDITOR_BIND_NONE;
    return TPageEditor_Read(editor, pix, &TEditorElement::fBindType);
}

tova_pix TPageEditor_ElementOfDocNode(TPageEditor* editor, tova_pix node)
{
    // Elements start zero-filled and the constructors don't set fDocNode, so a search for nil
    // would match the first element not yet tied to a document node. It is answered before the
    // walk for that reason.
    if (!node) return tova_pix_nil;
    return TPageEditor_WalkDown(editor, editor->fElementRoot, [editor, node](tova_pix pix) {
        // The type test must come first: fDocNode is a field of the element record only, and
        // reading it from another kind of item would compare unrelated bytes.
        return TPageEditor_ItemTypeID(editor, pix) == TOVA_EDITOR_TYPEID_ELEMENT &&
                       TPageEditor_Read(editor, pix, &TEditorElement::fDocNode) == node
                   ? 1
                   : 0;
    });
}

// Accepts flags 0 to 3. Bit 1 is tested before bit 2, so 3 gives variant 1; there is no text
// descriptor with both bits.
const TEditorItemType* TPageEditor_TextItemType(int32_t type_id, uint32_t variant_flag)
{
    if (type_id != TOVA_EDITOR_TYPEID_TEXT) return nullptr;
    TOVA_ASSERT_MSG((variant_flag & ~3u) == 0, "in_var_flag == TOVA_FLAG_NONE");
    if (variant_flag & 1) return TEditorItem_Type(TOVA_EDITOR_TYPEID_TEXT, 1);
    if (variant_flag & 2) return TEditorItem_Type(TOVA_EDITOR_TYPEID_TEXT, 2);
    return TEditorItem_Type(TOVA_EDITOR_TYPEID_TEXT, 0);
}

const char* TPageEditor_ItemLabel(TPageEditor* editor, tova_pix pix)
{
    return TEditorItem_LabelOfNumber(TPageEditor_Read(editor, pix, &TEditorItemHeader::fLabel));
}

void TPageEditor_SetItemLabel(TPageEditor* editor, tova_pix pix, const char* text)
{
    auto* head = TPageEditor_LockAs<TEditorItemHeader>(editor, pix);
    if (head) head->fLabel = TEditorItem_LabelNumber(text);
    TPageEditor_Unlock(editor, pix);
}

// The box gets the same label as its element, but only the box that exists now. One attached to
// the element later isn't labelled by this call. The pix must be an element, since fBox is read
// without a type check.
void TPageEditor_SetElementLabel(TPageEditor* editor, tova_pix element, const char* text)
{
    TPageEditor_SetItemLabel(editor, element, text);
    const tova_pix box = TPageEditor_Read(editor, element, &TEditorElement::fBox);
    if (box) TPageEditor_SetItemLabel(editor, box, text);
}

// Both ranges include their ends: 7, 10, 21 and 36 answer true, while 6, 11, 20 and 37 answer
// false.
tova_bool TPageEditor_IsReplacedBindType(int32_t bind_type)
{
    return (bind_type >= 7 && bind_type <= 10) || (bind_type >= 21 && bind_type <= 36);
}

// ---- Constructors ---------------------------------------------------------------------------------

tova_pix TEditorItem_NewRoot(TPageEditor* editor) { return NewPlain(editor, TOVA_EDITOR_TYPEID_ROOT); }

tova_pix TEditorItem_NewElement(TPageEditor* editor, const TElementStyleRef* declared, const TElementStyleRef* computed)
{
    return NewElementOfVariant(editor, 0, declared, computed);
}

tova_pix TEditorItem_NewGeneratedElement(TPageEditor* editor, const TElementStyleRef* declared,
                                         const TElementStyleRef* computed, int32_t pseudo_id)
{
    // Pseudo-element 8 makes the before variant. Any other value makes the after variant once past
    // the assert, so callers should pass only 7 or 8.
    TOVA_ASSERT_MSG(pseudo_id == 7 || pseudo_id == 8, "generated content of an unknown pseudo-element");
    const uint32_t variant = pseudo_id == 8 ? TOVA_EDITOR_ELEMVARIANT_BEFORE : TOVA_EDITOR_ELEMVARIANT_AFTER;
    return NewElementOfVariant(editor, variant, declared, computed);
}

tova_pix TEditorItem_NewTextNode(TPageEditor* editor) { return NewPlain(editor, TOVA_EDITOR_TYPEID_TEXTNODE); }

tova_pix TEditorItem_NewContext(TPageEditor* editor, int32_t z_kind, int32_t z_index, tova_pix element)
{
    TEditorContextHead* c;
    const tova_pix pix = NewContextItem(editor, TOVA_EDITOR_TYPEID_CONTEXT, z_kind, z_index, element, &c);
    if (!pix) return pix;
    auto* ctx = reinterpret_cast<TEditorContext*>(c);
    // The item is zero-filled, and 0 would be a real position from which to start. INT_MAX lies
    // past any content, so a lower position set later replaces it.
    ctx->fFormatCtx.fDirtyFromY = INT_MAX;
    TPageEditor_Unlock(editor, pix);
    return pix;
}

tova_pix TEditorItem_NewFloatContext(TPageEditor* editor, int32_t z_kind, int32_t z_index, tova_pix element)
{
    TEditorContextHead* c;
    const tova_pix pix = NewContextItem(editor, TOVA_EDITOR_TYPEID_FLOATCONTEXT, z_kind, z_index, element, &c);
    if (pix) TPageEditor_Unlock(editor, pix);
    return pix;
}

tova_pix TEditorItem_NewBlockContext(TPageEditor* editor, int32_t z_kind, int32_t z_index, tova_pix element,
                                     tova_pix block)
{
    TEditorContextHead* c;
    const tova_pix pix = NewContextItem(editor, TOVA_EDITOR_TYPEID_BLOCKCONTEXT, z_kind, z_index, element, &c);
    if (!pix) return pix;
    reinterpret_cast<TEditorBlockContext*>(c)->fBlock = block;
    TPageEditor_Unlock(editor, pix);
    return pix;
}

tova_pix TEditorItem_NewInlineContext(TPageEditor* editor, int32_t z_kind, int32_t z_index, tova_pix element,
                                      tova_pix block, tova_pix inline_item)
{
    TEditorContextHead* c;
    const tova_pix pix = NewContextItem(editor, TOVA_EDITOR_TYPEID_INLINECONTEXT, z_kind, z_index, element, &c);
    if (!pix) return pix;
    auto* ic = reinterpret_cast<TEditorInlineContext*>(c);
    ic->fBlock = block;
    ic->fInline = inline_item;
    ic->fArea = kUnplaced;
    // Line indexes need a marker of their own, as 0 from the zero fill would name a real line. The
    // area likewise starts as unplaced until layout fills it.
    ic->fFirstLine = ic->fLastLine = TOVA_EDITOR_LINES_UNKNOWN;
    ic->fSpansParagraphs = 0;
    TPageEditor_Unlock(editor, pix);
    return pix;
}

tova_pix TEditorItem_NewFrameset(TPageEditor* editor, uint32_t ref)
{
    return NewRef(editor, TOVA_EDITOR_TYPEID_FRAMESET, ref);
}
tova_pix TEditorItem_NewFrame(TPageEditor* editor, uint32_t ref) { return NewRef(editor, TOVA_EDITOR_TYPEID_FRAME, ref); }

tova_pix TEditorItem_NewIFrame(TPageEditor* editor, tova_pix inline_item, tova_pix page_frame)
{
    TEditorReplaced* r;
    const tova_pix pix = NewReplaced(editor, TOVA_EDITOR_TYPEID_IFRAME, inline_item, &r);
    if (!pix) return pix;
    reinterpret_cast<TEditorIFrame*>(r)->fPageFrame = page_frame;
    TPageEditor_Unlock(editor, pix);
    return pix;
}

tova_pix TEditorItem_NewImage(TPageEditor* editor, tova_pix inline_item, tova_pix page_image)
{
    TEditorReplaced* r;
    const tova_pix pix = NewReplaced(editor, TOVA_EDITOR_TYPEID_IMAGE, inline_item, &r);
    if (!pix) return pix;
    reinterpret_cast<TEditorImage*>(r)->fPageImage = page_image;
    TPageEditor_Unlock(editor, pix);
    return pix;
}

static tova_pix NewObject(TPageEditor* editor, int32_t type_id, tova_pix inline_item, tova_pix object)
{
    TEditorReplaced* r;
    const tova_pix pix = NewReplaced(editor, type_id, inline_item, &r);
    if (!pix) return pix;
    reinterpret_cast<TEditorObject*>(r)->fDepotObject = object;
    TPageEditor_Unlock(editor, pix);
    return pix;
}

tova_pix TEditorItem_NewInput(TPageEditor* editor, tova_pix inline_item, tova_pix page_input)
{
    return NewObject(editor, TOVA_EDITOR_TYPEID_INPUT, inline_item, page_input);
}

tova_pix TEditorItem_NewEmbed(TPageEditor* editor, tova_pix inline_item, tova_pix page_embed)
{
    return NewObject(editor, TOVA_EDITOR_TYPEID_EMBED, inline_item, page_embed);
}

tova_pix TEditorItem_NewFloatBase(TPageEditor* editor, tova_pix float_root, uint32_t variant, uint32_t flag)
{
    return Make<TEditorFloatBase>(editor, TOVA_EDITOR_TYPEID_FLOATBASE, variant & kAnon, [&](TEditorFloatBase* f) {
        f->fFlag = flag;
        f->fFloatRoot = float_root;
    });
}

tova_pix TEditorItem_NewFloatRoot(TPageEditor* editor) { return NewPlain(editor, TOVA_EDITOR_TYPEID_FLOATROOT); }

tova_pix TEditorItem_NewFloatBand(TPageEditor* editor)
{
    return Make<TEditorFloatBand>(editor, TOVA_EDITOR_TYPEID_FLOATBAND, 0, [&](TEditorFloatBand* b) {
        // A new band is open on both sides and starts at the lowest possible top, so any float
        // edge narrows it. The height of -1 can't be mistaken for a band that is really 0 high.
        b->fLeft = INT_MIN;
        b->fRight = INT_MAX;
        b->fTop = INT_MIN;
        b->fHeight = -1;
    });
}

tova_pix TEditorItem_NewBlock(TPageEditor* editor, int32_t block_type, uint32_t variant)
{
    return Make<TEditorBlock>(editor, TOVA_EDITOR_TYPEID_BLOCK, variant & kAnon, [&](TEditorBlock* b) {
        b->fBlockType = block_type;
        b->fY = INT_MIN;
        // The width uses -1 for not specified because 0 is a width that a style can ask for.
        // Captions and cells start the same way.
        b->fSpecifiedWidth = -1;
    });
}

tova_pix TEditorItem_NewTable(TPageEditor* editor, uint32_t variant)
{
    return NewPlain(editor, TOVA_EDITOR_TYPEID_TABLE, variant & kAnon);
}

tova_pix TEditorItem_NewTCaption(TPageEditor* editor)
{
    return Make<TEditorTCaption>(editor, TOVA_EDITOR_TYPEID_TCAPTION, 0, [&](TEditorTCaption* c) {
        c->fY = INT_MIN;
        c->fSpecifiedWidth = -1;
        c->fBack.fColor = TOVA_STYLE_COLOR_TRANSPARENT;
        c->fVisibility = TOVA_STYLE_ENUM_VISIBLE;
        c->fOutlineStyle = TOVA_STYLE_ENUM_NONE;
    });
}

tova_pix TEditorItem_NewTBody(TPageEditor* editor, uint32_t variant)
{
    return Make<TEditorTBody>(editor, TOVA_EDITOR_TYPEID_TBODY, variant & kAnon, [&](TEditorTBody* b) {
        b->fGroupKind = 1;
    });
}

tova_pix TEditorItem_NewTRow(TPageEditor* editor, uint32_t variant)
{
    return NewPlain(editor, TOVA_EDITOR_TYPEID_TROW, variant & kAnon);
}

tova_pix TEditorItem_NewTCell(TPageEditor* editor, uint32_t variant)
{
    // Cell values are reached through word accessors instead of named fields. A new cell covers
    // one row and one column; leaving the zero fill in place would make it cover none, and its
    // unspecified width and height would read as 0.
    return Make<TEditorTCell>(editor, TOVA_EDITOR_TYPEID_TCELL, variant & kAnon, [&](TEditorTCell* c) {
        TEditorTCell_SetWord(c, TOVA_EDITOR_TCELL_ROWSPAN, 1);
        TEditorTCell_SetWord(c, TOVA_EDITOR_TCELL_COLSPAN, 1);
        TEditorTCell_SetWord(c, TOVA_EDITOR_TCELL_SPECWIDTH, -1);
        TEditorTCell_SetWord(c, TOVA_EDITOR_TCELL_SPECHEIGHT, -1);
    });
}

// A template is copied whole, its span and widths included, and no default is mixed in. The
// defaults apply only when it is null: one column, with -1 for a width and a relative width that
// aren't given.
static tova_pix NewColumnItem(TPageEditor* editor, int32_t type_id, const TEditorColumnRecord* templ, uint32_t variant)
{
    return Make<TEditorColumn>(editor, type_id, variant, [&](TEditorColumn* c) {
        if (templ) {
            c->fColumn = *templ;
        } else {
            c->fColumn.fSpan = 1;
            c->fColumn.fWidth = -1;
            c->fColumn.fRelative = -1;
        }
    });
}

tova_pix TEditorItem_NewTCol(TPageEditor* editor, const TEditorColumnRecord* templ)
{
    return NewColumnItem(editor, TOVA_EDITOR_TYPEID_TCOL, templ, 0);
}

tova_pix TEditorItem_NewTColGroup(TPageEditor* editor, const TEditorColumnRecord* templ, uint32_t variant)
{
    return NewColumnItem(editor, TOVA_EDITOR_TYPEID_TCOLGROUP, templ, variant & kAnon);
}

tova_pix TEditorItem_NewParagraph(TPageEditor* editor, tova_pix line_root)
{
    // The paragraph variant is fixed because kTypes has only the anonymous row for it. The line
    // root must be made beforehand by the caller; this only stores its pix.
    return Make<TEditorParagraph>(editor, TOVA_EDITOR_TYPEID_PARAGRAPH, kAnon, [&](TEditorParagraph* p) {
        p->fY = INT_MIN;
        p->fLineRoot = line_root;
    });
}

static tova_pix NewInlineOfVariant(TPageEditor* editor, uint32_t variant)
{
    return Make<TEditorInline>(editor, TOVA_EDITOR_TYPEID_INLINE, variant, [&](TEditorInline* i) {
        i->fUnderlineColor = TOVA_STYLE_COLOR_TRANSPARENT;
    });
}

tova_pix TEditorItem_NewInline(TPageEditor* editor) { return NewInlineOfVariant(editor, 0); }
tova_pix TEditorItem_NewRelativeInline(TPageEditor* editor)
{
    return NewInlineOfVariant(editor, TOVA_EDITOR_INLINEVARIANT_RELATIVE);
}

tova_pix TEditorItem_NewText(TPageEditor* editor, tova_pix inline_item, int32_t start, int32_t length)
{
    return NewTextOfVariant(editor, 0, inline_item, start, length);
}
tova_pix TEditorItem_NewTextVariant1(TPageEditor* editor, tova_pix inline_item, int32_t start, int32_t length)
{
    return NewTextOfVariant(editor, 1, inline_item, start, length);
}
tova_pix TEditorItem_NewTextVariant2(TPageEditor* editor, tova_pix inline_item, int32_t start, int32_t length)
{
    return NewTextOfVariant(editor, 2, inline_item, start, length);
}

// Fragments start as variant 0, and the right-to-left descriptor isn't chosen here. The line
// position starts at INT_MIN because 0 is a valid position for a first line.
tova_pix TEditorItem_NewTextFragment(TPageEditor* editor, int32_t start, int32_t length)
{
    return Make<TEditorTextFragment>(editor, TOVA_EDITOR_TYPEID_TEXTFRAGMENT, 0, [&](TEditorTextFragment* f) {
        f->fStart = start;
        f->fLength = length;
        f->fLineY = INT_MIN;
    });
}

tova_pix TEditorItem_NewFloatMark(TPageEditor* editor, int32_t side)
{
    return Make<TEditorFloatMark>(editor, TOVA_EDITOR_TYPEID_FLOATMARK, 0, [&](TEditorFloatMark* m) {
        m->fSide = side;
    });
}

tova_pix TEditorItem_NewAbsoluteMark(TPageEditor* editor) { return NewPlain(editor, TOVA_EDITOR_TYPEID_ABSOLUTEMARK); }

tova_pix TEditorItem_NewDelayedFormatMark(TPageEditor* editor, tova_pix context)
{
    TOVA_ASSERT_MSG(context, "a delayed format mark needs its context");
    return Make<TEditorDelayedFormatMark>(editor, TOVA_EDITOR_TYPEID_DELAYEDFORMATMARK, 0, [&](TEditorDelayedFormatMark* m) {
        m->fContext = context;
    });
}

tova_pix TEditorItem_NewLineBreak(TPageEditor* editor, tova_pix inline_item, int32_t clear)
{
    return Make<TEditorLineBreak>(editor, TOVA_EDITOR_TYPEID_LINEBREAK, 0, [&](TEditorLineBreak* b) {
        b->fInline = inline_item;
        // The clear value is kept in 16 bits, so only values from 0 to 65535 survive unchanged.
        b->fClear = uint16_t(clear);
    });
}

tova_pix TEditorItem_NewOpenInline(TPageEditor* editor, tova_pix inline_item)
{
    return Make<TEditorOpenInline>(editor, TOVA_EDITOR_TYPEID_OPENINLINE, 0, [&](TEditorOpenInline* o) {
        o->fInline = inline_item;
        o->fRect = kUnplaced;
        // An end at INT_MIN here and a start at INT_MAX in the close mark lie beyond any real
        // position, so a background range that was never set isn't taken for one that begins or
        // ends at 0.
        o->fBackgroundEnd = INT_MIN;
    });
}

tova_pix TEditorItem_NewCloseInline(TPageEditor* editor, tova_pix inline_item)
{
    return Make<TEditorCloseInline>(editor, TOVA_EDITOR_TYPEID_CLOSEINLINE, 0, [&](TEditorCloseInline* c) {
        c->fInline = inline_item;
        c->fRect = kUnplaced;
        c->fBackgroundStart = INT_MAX;
    });
}

tova_pix TEditorItem_NewCloseInlineBGMark(TPageEditor* editor, uint32_t ref)
{
    return NewRef(editor, TOVA_EDITOR_TYPEID_CLOSEINLINEBGMARK, ref);
}

tova_pix TEditorItem_NewLineBGMark(TPageEditor* editor, uint32_t ref)
{
    return Make<TEditorLineBGMark>(editor, TOVA_EDITOR_TYPEID_LINEBGMARK, 0, [&](TEditorLineBGMark* m) {
        m->fRef = ref;
    });
}

tova_pix TEditorItem_NewInlineBGGap(TPageEditor* editor, int32_t word1, int32_t word2)
{
    return Make<TEditorInlineBGGap>(editor, TOVA_EDITOR_TYPEID_INLINEBGGAP, 0, [&](TEditorInlineBGGap* g) {
        g->fWords[0] = word1;
        g->fWords[1] = word2;
    });
}

tova_pix TEditorItem_NewInlineBlockMark(TPageEditor* editor)
{
    return NewPlain(editor, TOVA_EDITOR_TYPEID_INLINEBLOCKMARK);
}

tova_pix TEditorItem_NewMarker(TPageEditor* editor, tova_pix inline_item, int32_t ordinal, tova_pix page_image)
{
    return Make<TEditorMarker>(editor, TOVA_EDITOR_TYPEID_MARKER, 0, [&](TEditorMarker* m) {
        m->fInline = inline_item;
        m->fListStyleType = TOVA_STYLE_ENUM_DISC;
        m->fOrdinal = ordinal;
        m->fPageImage = page_image;
    });
}

tova_pix TEditorItem_NewMarkerMark(TPageEditor* editor, uint32_t ref)
{
    return NewRef(editor, TOVA_EDITOR_TYPEID_MARKERMARK, ref);
}

tova_pix TEditorItem_NewLineRoot(TPageEditor* editor) { return NewPlain(editor, TOVA_EDITOR_TYPEID_LINEROOT); }

tova_pix TEditorItem_NewLine(TPageEditor* editor, const TEditorLineRecord* line)
{
    return Make<TEditorLine>(editor, TOVA_EDITOR_TYPEID_LINE, 0, [&](TEditorLine* l) {
        // A null line is allowed and leaves a record of zeros for the caller to fill later.
        if (line) l->fLine = *line;
    });
}

tova_pix TEditorItem_NewMarquee(TPageEditor* editor, const TEditorMarqueeRecord* templ)
{
    return Make<TEditorMarquee>(editor, TOVA_EDITOR_TYPEID_MARQUEE, 0, [&](TEditorMarquee* m) {
        // A template replaces the whole record, so the class default isn't used with it. Without a
        // template just word 4 is set, and if the editor has no class that word stays 0 too.
        if (templ)
            m->fMarquee = *templ;
        else if (editor->fClass)
            m->fMarquee.fWords[4] = editor->fClass->fMarqueeDefault;
    });
}

tova_pix TEditorItem_NewScroll(TPageEditor* editor) { return NewPlain(editor, TOVA_EDITOR_TYPEID_SCROLL); }

// ---- Box style records ----------------------------------------------------------------------------

#define TOVA_EDITOR_STYLE_ACCESSORS(Name, Record, kind)                                                  \
    const Record* TPageEditor_Lock##Name(TPageEditor* editor, tova_pix item)                             \
    {                                                                                                    \
        return static_cast<const Record*>(PinStyle(editor, item, kind));                                 \
    }                                                                                                    \
    void TPageEditor_Unlock##Name(TPageEditor* editor, tova_pix item) { UnpinStyle(editor, item, kind); } \
    const Record* TPageEditor_Locate##Name(TPageEditor* editor, tova_pix item)                           \
    {                                                                                                    \
        return static_cast<const Record*>(PinStyle(editor, item, kind));                                 \
    }                                                                                                    \
    void TPageEditor_Unlocate##Name(TPageEditor* editor, tova_pix item) { UnpinStyle(editor, item, kind); }

// Each line makes four functions. Locate takes the same pin as Lock, so it must be ended with its
// Unlocate just as Lock must be with its Unlock. What comes back is const because it may be the
// default shared by items without a style of their own.
TOVA_EDITOR_STYLE_ACCESSORS(BlockBoxStyle, TEditorBlockBoxStyle, TOVA_EDITOR_STYLEEX_BLOCKBOX)
TOVA_EDITOR_STYLE_ACCESSORS(BlockExStyle, TEditorBlockExStyle, TOVA_EDITOR_STYLEEX_BLOCKEX)
TOVA_EDITOR_STYLE_ACCESSORS(InlineStyle, TEditorInlineStyle, TOVA_EDITOR_STYLEEX_INLINE)
TOVA_EDITOR_STYLE_ACCESSORS(InlineBoxStyle, TEditorInlineBoxStyle, TOVA_EDITOR_STYLEEX_INLINEBOX)
TOVA_EDITOR_STYLE_ACCESSORS(CellBoxStyle, TEditorCellBoxStyle, TOVA_EDITOR_STYLEEX_CELLBOX)
TOVA_EDITOR_STYLE_ACCESSORS(CellExStyle, TEditorCellExStyle, TOVA_EDITOR_STYLEEX_CELLEX)

#undef TOVA_EDITOR_STYLE_ACCESSORS

// ---- Overhangs ------------------------------------------------------------------------------------

#define TOVA_EDITOR_HANG_SETTER(Name, type, which)                                                        \
    tova_bool TPageEditor_Set##Name(TPageEditor* editor, tova_pix item, int32_t value, TPageEditorHangChange* change) \
    {                                                                                                    \
        return SetHang(editor, item, type, which, value, change);                                        \
    }

TOVA_EDITOR_HANG_SETTER(BlockOverhangWidth, TOVA_EDITOR_TYPEID_BLOCK, TOVA_EDITOR_HANG_RIGHT)
TOVA_EDITOR_HANG_SETTER(BlockUnderhangWidth, TOVA_EDITOR_TYPEID_BLOCK, TOVA_EDITOR_HANG_LEFT)
TOVA_EDITOR_HANG_SETTER(BlockOverhangHeight, TOVA_EDITOR_TYPEID_BLOCK, TOVA_EDITOR_HANG_BOTTOM)
TOVA_EDITOR_HANG_SETTER(BlockUnderhangHeight, TOVA_EDITOR_TYPEID_BLOCK, TOVA_EDITOR_HANG_TOP)
TOVA_EDITOR_HANG_SETTER(ParagraphOverhangWidth, TOVA_EDITOR_TYPEID_PARAGRAPH, TOVA_EDITOR_HANG_RIGHT)
TOVA_EDITOR_HANG_SETTER(ParagraphUnderhangWidth, TOVA_EDITOR_TYPEID_PARAGRAPH, TOVA_EDITOR_HANG_LEFT)
TOVA_EDITOR_HANG_SETTER(ParagraphOverhangHeight, TOVA_EDITOR_TYPEID_PARAGRAPH, TOVA_EDITOR_HANG_BOTTOM)
TOVA_EDITOR_HANG_SETTER(ParagraphUnderhangHeight, TOVA_EDITOR_TYPEID_PARAGRAPH, TOVA_EDITOR_HANG_TOP)

#undef TOVA_EDITOR_HANG_SETTER

tova_bool TPageEditor_AddBlockOverhangHeight(TPageEditor* editor, tova_pix block, int32_t delta)
{
    TPageEditorBlockInfoEx hangs;
    TPageEditor_ItemOverhangs(editor, block, &hangs);
    // The sum is taken in 64 bits and limited to 0 and INT_MAX, since SetHang asserts on negative
    // values: 10 with a delta of -15 gives 0. No change record is passed, so a shrink made here
    // isn't reported to the caller.
    const int64_t sum = int64_t(hangs.fOverhangHeight) + delta;
    const int32_t value = sum < 0 ? 0 : (sum > INT_MAX ? INT_MAX : int32_t(sum));
    return SetHang(editor, block, TOVA_EDITOR_TYPEID_BLOCK, TOVA_EDITOR_HANG_BOTTOM, value, nullptr);
}

// The two line maxima can only grow here; a smaller value leaves them as they are. They sit in the
// paragraph's overhang record beside the four hangs, so raising one may create that record while
// all the hangs still read 0.
tova_bool TPageEditor_RaiseParagraphLineHangs(TPageEditor* editor, tova_pix paragraph, int32_t underhang,
                                              int32_t overhang)
{
    TOVA_ASSERT(IsType(editor, paragraph, TOVA_EDITOR_TYPEID_PARAGRAPH));
    // With nothing above zero to record, this returns before asking for a record, which saves
    // memory for paragraphs whose lines stay within their bounds.
    if (underhang <= 0 && overhang <= 0) return tova_true;
    const tova_pix record = EnsureOverhangRecord(editor, paragraph, TOVA_EDITOR_TYPEID_PARAGRAPH, tova_true);
    if (!record) return tova_false;
    auto* info = TPageEditor_LockAs<TPageEditorParaInfoEx>(editor, record);
    if (underhang > info->fMaxLineUnderhangHeight) info->fMaxLineUnderhangHeight = underhang;
    if (overhang > info->fMaxLineOverhangHeight) info->fMaxLineOverhangHeight = overhang;
    TPageEditor_Unlock(editor, record);
    return tova_true;
}

tova_bool TPageEditor_SetTableOverhangs(TPageEditor* editor, tova_pix table, const TPageEditorBlockInfoEx* hangs)
{
    const bool any = hangs->fOverhangWidth || hangs->fUnderhangWidth || hangs->fOverhangHeight || hangs->fUnderhangHeight;
    const tova_pix record = EnsureOverhangRecord(editor, table, TOVA_EDITOR_TYPEID_TABLE, any);
    // No record is fine when all four hangs are 0, and means failure otherwise. A record that
    // already exists is overwritten even with zeros, so old hangs don't linger after the table
    // shrinks.
    if (!record) return any ? tova_false : tova_true;
    auto* stored = TPageEditor_LockAs<TPageEditorBlockInfoEx>(editor, record);
    *stored = *hangs;
    TPageEditor_Unlock(editor, record);
    return tova_true;
}

// Works for any item: the result is zeroed first, and types without an overhang record, or items
// that never had one made, simply keep the zeros.
void TPageEditor_ItemOverhangs(TPageEditor* editor, tova_pix item, TPageEditorBlockInfoEx* out_hangs)
{
    *out_hangs = {0, 0, 0, 0};
    const tova_pix record = OverhangRecordOf(editor, item, TPageEditor_ItemTypeID(editor, item));
    if (!record) return;
    auto* hangs = TPageEditor_LockAs<TPageEditorBlockInfoEx>(editor, record);
    if (hangs) *out_hangs = *hangs;
    TPageEditor_Unlock(editor, record);
}

// Used after SetHang lowered a side, because the new value may ignore other children that still
// reach further. It starts from the stored hangs and lets the children raise the shrunk sides
// again, leaving the rest untouched. The block's size and its children's positions must be
// current, as they are read here. `change` must have at least one shrunk side.
tova_bool TPageEditor_RecomputeBlockOverhangs(TPageEditor* editor, tova_pix block, TPageEditorHangChange* change)
{
    TOVA_ASSERT(change->fShrunk[0] || change->fShrunk[1] || change->fShrunk[2] || change->fShrunk[3]);
    const int32_t width = TPageEditor_Read(editor, block, &TEditorBlock::fWidth);
    const int32_t height = TPageEditor_Read(editor, block, &TEditorBlock::fHeight);
    TPageEditorBlockInfoEx max;
    TPageEditor_ItemOverhangs(editor, block, &max);
    int32_t pending[4];
    // The flags are copied so that a side can be struck off once settled without altering the
    // caller's record. The walk ends early when none is left.
    for (int32_t i = 0; i < 4; ++i) pending[i] = change->fShrunk[i];

    for (tova_pix child = TTree_FirstChild(&editor->fTree, block);
         child && (pending[0] || pending[1] || pending[2] || pending[3]); child = TTree_Next(&editor->fTree, child)) {
        const int32_t id = TPageEditor_ItemTypeID(editor, child);
        // Positions of INT_MIN and sizes near the limits would overflow 32-bit sums, so the reach
        // is computed in 64 bits and narrowed only after clamping. Tables give no position of
        // their own here, so x and y stay 0 and the table counts as starting at the block's
        // origin.
        int64_t x = 0, y = 0, w = 0, h = 0;
        if (id == TOVA_EDITOR_TYPEID_BLOCK) {
            auto* b = TPageEditor_LockAs<TEditorBlock>(editor, child);
            const bool relative = (b->fBlockFlag & TOVA_EDITOR_BLOCK_RELATIVE) != 0;
            x = b->fX, y = b->fY, w = b->fWidth, h = b->fHeight;
            TPageEditor_Unlock(editor, child);
            // Relatively positioned blocks don't take part in this. The item is unlocked before
            // the skip, so the continue leaves nothing locked.
            if (relative) continue;
        } else if (id == TOVA_EDITOR_TYPEID_PARAGRAPH) {
            auto* p = TPageEditor_LockAs<TEditorParagraph>(editor, child);
            x = p->fX, y = p->fY, w = p->fWidth, h = p->fHeight;
            TPageEditor_Unlock(editor, child);
        } else if (id == TOVA_EDITOR_TYPEID_TABLE) {
            auto* t = TPageEditor_LockAs<TEditorTable>(editor, child);
            w = TEditorTable_Word(t, TOVA_EDITOR_TABLE_WIDTH);
            h = TEditorTable_Word(t, TOVA_EDITOR_TABLE_HEIGHT);
            TPageEditor_Unlock(editor, child);
        } else {
            continue;
        }
        TPageEditorBlockInfoEx own;
        TPageEditor_ItemOverhangs(editor, child, &own);
        // In a block 200 wide, a child at x 150 that is 80 wide and hangs 5 to the right reaches
        // 150 + 80 + 5 - 200 = 35 beyond the edge. On the left, a child at x 3 with a hang of 8
        // reaches 5. Negative results mean that it stays inside. The entries must follow the side
        // order that HangOf expects.
        const int64_t reach[4] = {
            x + w + own.fOverhangWidth - width,   // right
            int64_t(own.fUnderhangWidth) - x,     // left
            y + h + own.fOverhangHeight - height,  // bottom
            int64_t(own.fUnderhangHeight) - y,    // top
        };
        for (int32_t i = 0; i < 4; ++i) {
            if (!pending[i]) continue;
            const int64_t r = reach[i] < 0 ? 0 : (reach[i] > INT_MAX ? INT_MAX : reach[i]);
            int32_t& m = HangOf(&max, i);
            if (r > m) m = int32_t(r);
            // The old hang is taken as the most that the children can reach, so a side back at it
            // is settled. With 40 before, 10 stored and a child reaching 35, the side rises to 35
            // and stays pending for later children; one that reaches 40 ends it.
            if (m == change->fOld[i]) pending[i] = 0;
        }
    }

    const bool any = max.fOverhangWidth || max.fUnderhangWidth || max.fOverhangHeight || max.fUnderhangHeight;
    const tova_pix record = EnsureOverhangRecord(editor, block, TOVA_EDITOR_TYPEID_BLOCK, any);
    if (!record) return any ? tova_false : tova_true;
    auto* hangs = TPageEditor_LockAs<TPageEditorBlockInfoEx>(editor, record);
    *hangs = max;
    TPageEditor_Unlock(editor, record);
    return tova_true;
}

// ---- Statistics -----------------------------------------------------------------------------------

const char* TPageEditor_ItemStatisticsName(int32_t index, int32_t* out_size)
{
    // The extra index for overhang records is accepted too, which is why kRecordSize has one entry
    // more than there are types. Other indexes give a size of 0 and a placeholder name.
    if (index < 0 || index > TOVA_EDITOR_STATS_BLOCKINFOEX) {
        if (out_size) *out_size = 0;
        return "????????????????????";
    }
    if (out_size) *out_size = kRecordSize[index];
    if (index == TOVA_EDITOR_STATS_BLOCKINFOEX) return "BLOCKINFOEX";
    // The variant has to be given for paragraphs, as a lookup with 0 finds no row and would print
    // the placeholder. For the other types the plain row supplies the name of all variants,
    // matching how they are counted.
    const TEditorItemType* type = TEditorItem_Type(index, index == TOVA_EDITOR_TYPEID_PARAGRAPH ? kAnon : 0);
    return type ? type->fName : "????????????????????";
}

// The type is read from the item itself, so this has to be called while the item still exists. The
// test against 0 keeps the unsigned count from wrapping, for instance when counting began after
// the item was made.
void TPageEditor_UncountItem(TPageEditor* editor, tova_pix pix)
{
    if (!editor->fItemCounts) return;
    const int32_t id = TPageEditor_ItemTypeID(editor, pix);
    if (id >= 0 && id < TOVA_EDITOR_TYPEID_COUNT && editor->fItemCounts[id] > 0) --editor->fItemCounts[id];
}

void TPageEditor_DumpItemStatistics(TPageEditor* editor)
{
    if (!editor->fItemCounts) return;
    tovaDebugPrintfPeer("Editor Items\n");
    int32_t total = 0;
    for (int32_t i = 0; i < TOVA_EDITOR_ITEM_COUNTS; ++i) {
        const uint32_t count = editor->fItemCounts[i];
        if (!count) continue;
        int32_t size = 0;
        const char* name = TPageEditor_ItemStatisticsName(i, &size);
        // Each item is charged 16 bytes on top of its record, in 64-bit arithmetic. A hundred
        // items of 48 bytes give 64 * 100 / 1024 = 6 KB. The division rounds down for each type,
        // so ten of them print 0 KB, and the total adds these rounded figures.
        const int32_t kb = int32_t((int64_t(size) + 16) * count / 1024);
        tovaDebugPrintfPeer("  %-20s, %d * (%d + 16) = (%d KB)\n", name, int32_t(count), size, kb);
        total += kb;
    }
    tovaDebugPrintfPeer("  Total %d KB\n", total);
}
