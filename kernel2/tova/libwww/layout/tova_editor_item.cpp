// The layout tree's items: type records, constructors, counters, the
// element-to-box binding, style-extension accessors and overflow extents.
#include "tova/libwww/layout/tova_editor_item.h"

#include "tova/libtova/memory/tova_memory.h"

#include <climits>
#include <cstring>

namespace tova2 {

namespace {

// Creates layout items as zero-filled nodes of the editor's tree and gives callers typed access to
// them by pix. A constructor passes through NewPlainItem(), NewFilledItem() or NewTemplateItem()
// to NewItem(), which adds the node, writes the record and raises the counter of its type. The
// header's type word indexes kTypes; ReadElement() and RefOf() compare the id found there before
// they read a record's fields. Items are pinned for a few statements at a time and named by pix
// elsewhere. TPageEditor_InitItems() has to run first, since it sets up the tree, the
// style-extension store and the counters.
constexpr uint32_t kTextVariant1 = TOVA_EDITOR_TYPE_COUNT;
constexpr uint32_t kTextVariant2 = TOVA_EDITOR_TYPE_COUNT + 1;

// Indexed by the type word of an item's header, so the rows must stay in the order of the type
// ids. The last two rows are variants of TEXT: they have their own index but share id 20, so code
// that compares fID treats all three alike, while code that compares the type word can still tell
// them apart.
const TEditorItemType kTypes[TOVA_EDITOR_TYPE_COUNT + 2] = {
    {0, 0, "ROOT"},         {1, 0, "ELEMENT"},           {2, 0, "TEXTNODE"},         {3, 0, "CONTEXT"},
    {4, 0, "FRAMESET"},     {5, 0, "FRAME"},             {6, 0, "IFRAME"},           {7, 0, "FLOATBASE"},
    {8, 0, "FLOATROOT"},    {9, 0, "FLOATBAND"},         {10, 0, "BLOCK"},           {11, 0, "TABLE"},
    {12, 0, "TCAPTION"},    {13, 0, "TBODY"},            {14, 0, "TROW"},            {15, 0, "TCELL"},
    {16, 0, "TCOL"},        {17, 0, "TCOLGROUP"},        {18, 0, "PARAGRAPH"},       {19, 0, "INLINE"},
    {20, 0, "TEXT"},        {21, 0, "TEXTFRAGMENT"},     {22, 0, "IMAGE"},           {23, 0, "INPUT"},
    {24, 0, "EMBED"},       {25, 0, "FLOATMARK"},        {26, 0, "ABSOLUTEMARK"},    {27, 0, "LINEBREAK"},
    {28, 0, "OPENINLINE"},  {29, 0, "CLOSEINLINE"},      {30, 0, "CLOSEINLINEBGMARK"}, {31, 0, "LINEBGMARK"},
    {32, 0, "INLINEBLOCKMARK"}, {33, 0, "SYMBOLMARKER"}, {34, 0, "IMAGEMARKER"},     {35, 0, "LINEROOT"},
    {36, 0, "LINE"},        {37, 0, "MARQUEE"},          {38, 0, "BLOCKINFOEX"},
    {20, 1, "TEXT"},        {20, 2, "TEXT"},
};

// Record bytes by type id, for the statistics.
const int32_t kRecordSizes[TOVA_EDITOR_TYPE_COUNT] = {
    sizeof(TEditorRootItem),         sizeof(TEditorElementItem),       sizeof(TEditorTextNodeItem),
    sizeof(TEditorContextItem),      sizeof(TEditorFrameSetItem),      sizeof(TEditorFrameItem),
    sizeof(TEditorIFrameItem),       sizeof(TEditorFloatBaseItem),     sizeof(TEditorFloatRootItem),
    sizeof(TEditorFloatBandItem),    sizeof(TEditorBlockItem),         sizeof(TEditorTableItem),
    sizeof(TEditorCaptionItem),      sizeof(TEditorBodyItem),          sizeof(TEditorRowItem),
    sizeof(TEditorCellItem),         sizeof(TEditorColItem),           sizeof(TEditorColGroupItem),
    sizeof(TEditorParagraphItem),    sizeof(TEditorInlineItem),        sizeof(TEditorTextItem),
    sizeof(TEditorFragmentItem),     sizeof(TEditorImageItem),         sizeof(TEditorInputItem),
    sizeof(TEditorEmbedItem),        sizeof(TEditorFloatMarkItem),     sizeof(TEditorAbsoluteMarkItem),
    sizeof(TEditorLineBreakItem),    sizeof(TEditorOpenInlineItem),    sizeof(TEditorCloseInlineItem),
    sizeof(TEditorCloseInlineBGMarkItem), sizeof(TEditorLineBGMarkItem), sizeof(TEditorInlineBlockMarkItem),
    sizeof(TEditorSymbolMarkerItem), sizeof(TEditorImageMarkerItem),   sizeof(TEditorLineRootItem),
    sizeof(TEditorLineItem),         sizeof(TEditorMarqueeItem),       sizeof(TEditorBlockInfoEx),
};

// Turns a type word into a type id. The two differ only for the text variants, whose words lie
// past the last id, so a type word must go through here before it is compared with an id or used
// to index the counters.
uint32_t IdOf(uint32_t type_ref) { return TEditorItem_TypeRecord(type_ref)->fID; }

// Does nothing when the counters could not be allocated. The bound keeps an id outside the table
// from writing past the end of the counter array.
void CountNew(TPageEditor* self, uint32_t id)
{
    if (self->fItemStats && id < uint32_t(TOVA_EDITOR_TYPE_COUNT))
        ++self->fItemStats[id];
}

// A new, zero-filled, unlinked node of `size` bytes, with its header (when
// the record has one) and the fields `fill` writes; nil without memory.
template <typename Record, typename Fill>
tova_pix NewItem(TPageEditor* self, uint32_t type_ref, Fill fill)
{
    tova_pix pix;
    {
        // The scope covers the allocation alone, so the node's memory is booked to the page editor
        // and whatever `fill` does is not.
        TovaMemoryFromScope from(TOVA_MEMFROM_TPAGEEDITOR);
        pix = TTree_AddZeroNode(&self->fTree, int32_t(sizeof(Record)));
    }
    if (pix == tova_pix_nil)
        return tova_pix_nil;
    // Filled in a local copy: the item may lie on a 4-byte bound only.
    void* item = TTree_LockItem(&self->fTree, pix);
    // The zeroed bytes are copied in before `fill` runs, so a field that `fill` leaves alone is
    // zero in the finished item and not stack garbage.
    Record record;
    std::memcpy(&record, item, sizeof(Record));
    fill(&record);
    std::memcpy(item, &record, sizeof(Record));
    TTree_UnlockItem(&self->fTree, pix);
    // Counted only once the node exists, so a failed allocation leaves the statistics as they
    // were. The id is used instead of the type word, which makes text variants add to the TEXT
    // counter.
    CountNew(self, IdOf(type_ref));
    return pix;
}

// For records whose zero state is already a valid start. The name is set to the empty string
// because a zeroed name field would read back as a null pointer in TEditorItem_Name().
template <typename Record>
tova_pix NewPlainItem(TPageEditor* self, uint32_t type_ref)
{
    return NewItem<Record>(self, type_ref, [&](Record* r) {
        r->fHeader.fType = type_ref;
        TEditorItem_SetName(&r->fHeader, "");
    });
}

// The header is written before the caller's `fill`, which then has to set only the fields whose
// start value is not zero.
template <typename Record, typename Fill>
tova_pix NewFilledItem(TPageEditor* self, uint32_t type_ref, Fill fill)
{
    return NewItem<Record>(self, type_ref, [&](Record* r) {
        r->fHeader.fType = type_ref;
        TEditorItem_SetName(&r->fHeader, "");
        fill(r);
    });
}

// A record copied whole from the creator's template, then given its header.
template <typename Record>
tova_pix NewTemplateItem(TPageEditor* self, uint32_t type_ref, const Record* in_template)
{
    // The template is copied first and the header second, so the template's own type word and name
    // do not reach the new item. The copy is bytewise: a reference word in the template arrives as
    // it stands, with no share taken for it. Without a template the record stays zero apart from
    // the header.
    return NewItem<Record>(self, type_ref, [&](Record* r) {
        if (in_template)
            std::memcpy(r, in_template, sizeof(Record));
        r->fHeader.fType = type_ref;
        TEditorItem_SetName(&r->fHeader, "");
    });
}

// Common start of the replaced objects IMAGE, INPUT and EMBED. Of the rectangle only the second
// word leaves zero; INT_MIN there can be told apart from a real position of 0.
void InitReplaced(TEditorReplacedWords* words, tova_pix in_inline)
{
    words->fInline = in_inline;
    words->fRect[1] = INT_MIN;
}

// The header's type id of a locked item (BLOCKINFOEX has none: never asked).
uint32_t LockedTypeID(const void* record) { return IdOf(static_cast<const TEditorItemHeader*>(record)->fType); }

}  // namespace

// Takes a type word, not an id, hence the bound that includes the two text variants. The result
// points into a constant table, so it stays valid without a lock on the item.
const TEditorItemType* TEditorItem_TypeRecord(uint32_t in_type_ref)
{
    // A damaged word reads as ROOT rather than past the table.
    return in_type_ref < uint32_t(TOVA_EDITOR_TYPE_COUNT + 2) ? &kTypes[in_type_ref] : &kTypes[0];
}

// The name field holds the address of the text and not its characters. It is moved with memcpy
// because the field is raw bytes that need not be aligned for a pointer; the assertion stops the
// build if a pointer would not fit.
const char* TEditorItem_Name(const TEditorItemHeader* item)
{
    const char* text = nullptr;
    static_assert(sizeof(text) <= sizeof(item->fName));
    std::memcpy(&text, item->fName, sizeof(text));
    return text;
}

// Only the address is stored, so the text has to outlive the item; string literals do. The field
// is cleared first because it may be wider than a pointer, and the spare bytes would otherwise
// keep old contents.
void TEditorItem_SetName(TEditorItemHeader* item, const char* text)
{
    std::memset(item->fName, 0, sizeof(item->fName));
    std::memcpy(item->fName, &text, sizeof(text));
}

// ---- Set-up ---------------------------------------------------------------------------
tova_bool TPageEditor_InitItems(TPageEditor* self)
{
    // Cleared before anything can fail, so both early returns leave a null pointer that the
    // counting code understands as no counters.
    self->fItemStats = nullptr;
    {
        TovaMemoryFromScope from(TOVA_MEMFROM_TTREE);
        if (!TTree_Init(&self->fTree))
            return tova_false;
    }
    // The tree is already set up at this point, so its memory is given back here before failure is
    // reported; the caller gets either both stores or neither.
    if (!TPageEditor_InitStyleExStore(self)) {
        TMemNode_Done(&self->fTree.fBag.fNode);
        return tova_false;
    }
    TovaMemoryFromScope from(TOVA_MEMFROM_TPAGEEDITOR);
    // Without counters the editor still works; the dump then prints nothing.
    self->fItemStats = static_cast<int32_t*>(tova_std_memory_zeroalloc(TOVA_EDITOR_TYPE_COUNT * 4));
    // Success does not depend on the counter allocation just made. A null result there only turns
    // CountNew(), TPageEditor_ReleaseItemStats() and the dump into no-ops.
    return tova_true;
}

// Gives back what TPageEditor_InitItems() set up, the style-extension store before the tree. The
// root pix is reset because it names a node in memory that is gone by then, and the null counter
// pointer switches counting off.
void TPageEditor_TidyItems(TPageEditor* self)
{
    TPageEditor_TidyStyleExStore(self);
    TMemNode_Done(&self->fTree.fBag.fNode);
    self->fTree.fRootPix = tova_pix_nil;
    if (self->fItemStats)
        tova_std_memory_free(self->fItemStats);
    self->fItemStats = nullptr;
}

// ---- Types and the element's box ------------------------------------------------------
uint32_t TPageEditor_ItemTypeID(TPageEditor* self, tova_pix in_pix)
{
    // The id is copied out before the unlock, so the caller holds no pointer into the tree. The
    // pix must name an item that begins with a header, since its first bytes are read as one.
    const void* record = TTree_LockItem(&self->fTree, in_pix);
    const uint32_t id = LockedTypeID(record);
    TTree_UnlockItem(&self->fTree, in_pix);
    return id;
}

namespace {

// The element record's first words, after its type is checked.
TEditorElementItem ReadElement(TPageEditor* self, tova_pix in_element, bool text_node_too, const char* message)
{
    // Starts zeroed because a text node's record is shorter than an element's: only its own bytes
    // are copied below, and the element fields after them then read as zero instead of as memory
    // past the node.
    TEditorElementItem element{};
    const void* record = TTree_LockItem(&self->fTree, in_element);
    const uint32_t id = LockedTypeID(record);
    const bool is_text_node = id == TOVA_EDITOR_TYPEID_TEXTNODE;
    // The flag widens the accepted types to text nodes, which only TPageEditor_ElementBoxPix()
    // asks for. The message comes from the caller so that the assertion names the function that
    // was misused.
    if (text_node_too) {
        if (id != TOVA_EDITOR_TYPEID_ELEMENT && !is_text_node)
            tovaDebugAssertFailPeer("element->fType->fID == TOVA_EDITOR_TYPEID_ELEMENT || element->fType->fID == "
                                    "TOVA_EDITOR_TYPEID_TEXTNODE",
                                    __FILE__, __LINE__, nullptr, message);
    } else if (id != TOVA_EDITOR_TYPEID_ELEMENT) {
        tovaDebugAssertFailPeer("element->fType->fID == TOVA_EDITOR_TYPEID_ELEMENT", __FILE__, __LINE__, nullptr,
                                message);
    }
    // Goes on as if the type were right: the first words are read as an
    // element's (a text node has only its box).
    if (is_text_node)
        std::memcpy(&element, record, sizeof(TEditorTextNodeItem));
    else
        std::memcpy(&element, record, sizeof(TEditorElementItem));
    TTree_UnlockItem(&self->fTree, in_element);
    return element;
}

}  // namespace

// Looks two items up in turn, the element and then its box, with the element unlocked again before
// the box is touched. The element must already be bound, because fBox is passed on without a test
// for nil.
uint32_t TPageEditor_ElementBoxTypeID(TPageEditor* self, tova_pix in_element)
{
    const TEditorElementItem element =
        ReadElement(self, in_element, false, "TPageEditor_ElementBoxTypeID(): Not an element.");
    return TPageEditor_ItemTypeID(self, element.fBox);
}

// Accepts text nodes as well as elements, since both records carry a box. This is the call to use
// when the caller does not know which of the two it holds.
tova_pix TPageEditor_ElementBoxPix(TPageEditor* self, tova_pix in_element)
{
    return ReadElement(self, in_element, true, "TPageEditor_ElementBoxPix(): Not an element.").fBox;
}

// Reads fBindType, a field that text nodes lack, so unlike the box lookup above this one asserts
// when it is given a text node.
int32_t TPageEditor_ElementKind(TPageEditor* self, tova_pix in_element)
{
    return ReadElement(self, in_element, false, "TPageEditor_ElementBoxTypeID(): Not an element.").fBindType;
}

// ---- Constructors ---------------------------------------------------------------------
tova_pix TPageEditor_CreateRootItem(TPageEditor* self)
{
    return NewPlainItem<TEditorRootItem>(self, TOVA_EDITOR_TYPEID_ROOT);
}
tova_pix TPageEditor_CreateFloatRootItem(TPageEditor* self)
{
    return NewPlainItem<TEditorFloatRootItem>(self, TOVA_EDITOR_TYPEID_FLOATROOT);
}
tova_pix TPageEditor_CreateFloatBandItem(TPageEditor* self)
{
    return NewFilledItem<TEditorFloatBandItem>(self, TOVA_EDITOR_TYPEID_FLOATBAND, [](TEditorFloatBandItem* r) {
        // The band starts as wide as the integers allow, so any real edge narrows it. A height of
        // -1 cannot be confused with a band that was measured as 0 high.
        r->fLeft = INT_MIN;
        r->fRight = INT_MAX;
        r->fHeight = -1;
    });
}
tova_pix TPageEditor_CreateTableItem(TPageEditor* self)
{
    return NewPlainItem<TEditorTableItem>(self, TOVA_EDITOR_TYPEID_TABLE);
}
tova_pix TPageEditor_CreateCaptionItem(TPageEditor* self)
{
    return NewPlainItem<TEditorCaptionItem>(self, TOVA_EDITOR_TYPEID_TCAPTION);
}
tova_pix TPageEditor_CreateBodyItem(TPageEditor* self)
{
    // A row group starts as kind 3 and not as the fresh node's zero, so a caller that needs
    // another kind must write it after creation.
    return NewFilledItem<TEditorBodyItem>(self, TOVA_EDITOR_TYPEID_TBODY,
                                          [](TEditorBodyItem* r) { r->fRowGroupKind = 3; });
}
tova_pix TPageEditor_CreateRowItem(TPageEditor* self)
{
    return NewPlainItem<TEditorRowItem>(self, TOVA_EDITOR_TYPEID_TROW);
}
tova_pix TPageEditor_CreateCellItem(TPageEditor* self)
{
    return NewFilledItem<TEditorCellItem>(self, TOVA_EDITOR_TYPEID_TCELL, [](TEditorCellItem* r) {
        // One row and one column is the span of a table cell without span attributes. Left at
        // zero, the cell would cover no grid slot at all.
        r->fRowSpan = 1;
        r->fColSpan = 1;
    });
}
tova_pix TPageEditor_CreateInlineItem(TPageEditor* self)
{
    return NewPlainItem<TEditorInlineItem>(self, TOVA_EDITOR_TYPEID_INLINE);
}
tova_pix TPageEditor_CreateAbsoluteMarkItem(TPageEditor* self)
{
    return NewPlainItem<TEditorAbsoluteMarkItem>(self, TOVA_EDITOR_TYPEID_ABSOLUTEMARK);
}
tova_pix TPageEditor_CreateInlineBlockMarkItem(TPageEditor* self)
{
    return NewPlainItem<TEditorInlineBlockMarkItem>(self, TOVA_EDITOR_TYPEID_INLINEBLOCKMARK);
}
tova_pix TPageEditor_CreateTextNodeItem(TPageEditor* self)
{
    return NewPlainItem<TEditorTextNodeItem>(self, TOVA_EDITOR_TYPEID_TEXTNODE);
}
tova_pix TPageEditor_CreateLineRootItem(TPageEditor* self)
{
    return NewPlainItem<TEditorLineRootItem>(self, TOVA_EDITOR_TYPEID_LINEROOT);
}
tova_pix TPageEditor_CreateContextItem(TPageEditor* self, int32_t in_zorder, int32_t in_float)
{
    return NewFilledItem<TEditorContextItem>(self, TOVA_EDITOR_TYPEID_CONTEXT, [&](TEditorContextItem* r) {
        r->fZOrder = in_zorder;
        r->fFloat = in_float;
    });
}
tova_pix TPageEditor_CreateFrameSetItem(TPageEditor* self, const TEditorFrameSetItem* in_template)
{
    return NewTemplateItem(self, TOVA_EDITOR_TYPEID_FRAMESET, in_template);
}
tova_pix TPageEditor_CreateFrameItem(TPageEditor* self, const TEditorFrameItem* in_template)
{
    return NewTemplateItem(self, TOVA_EDITOR_TYPEID_FRAME, in_template);
}
tova_pix TPageEditor_CreateColItem(TPageEditor* self, const TEditorColItem* in_template)
{
    return NewTemplateItem(self, TOVA_EDITOR_TYPEID_TCOL, in_template);
}
tova_pix TPageEditor_CreateColGroupItem(TPageEditor* self, const TEditorColGroupItem* in_template)
{
    const tova_pix pix = NewTemplateItem(self, TOVA_EDITOR_TYPEID_TCOLGROUP, in_template);
    if (pix != tova_pix_nil) {
        // Written after the template copy, so the order key is 1 whatever the template held. The
        // caller's template itself is not changed.
        auto* r = static_cast<TEditorColGroupItem*>(TTree_LockItem(&self->fTree, pix));
        r->fOrderKey = 1;
        TTree_UnlockItem(&self->fTree, pix);
    }
    return pix;
}
tova_pix TPageEditor_CreateLineItem(TPageEditor* self, const TEditorLineItem* in_template)
{
    return NewTemplateItem(self, TOVA_EDITOR_TYPEID_LINE, in_template);
}
tova_pix TPageEditor_CreateMarqueeItem(TPageEditor* self, const TEditorMarqueeItem* in_template)
{
    return NewTemplateItem(self, TOVA_EDITOR_TYPEID_MARQUEE, in_template);
}
tova_pix TPageEditor_CreateIFrameItem(TPageEditor* self, tova_pix in_inline, const TEditorIFrameItem* in_template)
{
    const tova_pix pix = NewTemplateItem(self, TOVA_EDITOR_TYPEID_IFRAME, in_template);
    if (pix != tova_pix_nil) {
        // The inline argument wins over the one in the template. The record goes through a local
        // copy for the same alignment reason as in NewItem(). The other replaced words, the
        // rectangle among them, stay as the template gave them, since InitReplaced() is not used
        // for frames.
        TEditorIFrameItem r;
        void* item = TTree_LockItem(&self->fTree, pix);
        std::memcpy(&r, item, sizeof r);
        r.fReplaced.fInline = in_inline;
        std::memcpy(item, &r, sizeof r);
        TTree_UnlockItem(&self->fTree, pix);
    }
    return pix;
}
tova_pix TPageEditor_CreateFloatBaseItem(TPageEditor* self, tova_pix in_float_root)
{
    return NewFilledItem<TEditorFloatBaseItem>(self, TOVA_EDITOR_TYPEID_FLOATBASE,
                                               [&](TEditorFloatBaseItem* r) { r->fFloatRoot = in_float_root; });
}
tova_pix TPageEditor_CreateBlockItem(TPageEditor* self, uint32_t in_box_type)
{
    return NewFilledItem<TEditorBlockItem>(self, TOVA_EDITOR_TYPEID_BLOCK,
                                           [&](TEditorBlockItem* r) { r->fBlockType = in_box_type; });
}
// The line root has to exist before its paragraph, because its pix is passed in. Only the
// reference is stored; linking either item into the tree is left to the caller.
tova_pix TPageEditor_CreateParagraphItem(TPageEditor* self, tova_pix in_line_root)
{
    return NewFilledItem<TEditorParagraphItem>(self, TOVA_EDITOR_TYPEID_PARAGRAPH,
                                               [&](TEditorParagraphItem* r) { r->fLineRoot = in_line_root; });
}

namespace {

// The three text constructors build identical records that differ in the header's type word alone.
// Offset and length are stored as given, without a range check.
tova_pix NewText(TPageEditor* self, uint32_t type_ref, tova_pix in_inline, int32_t in_offset, int32_t in_length)
{
    return NewFilledItem<TEditorTextItem>(self, type_ref, [&](TEditorTextItem* r) {
        r->fInline = in_inline;
        r->fOffset = in_offset;
        r->fLength = in_length;
    });
}

}  // namespace

tova_pix TPageEditor_CreateTextItem(TPageEditor* self, tova_pix in_inline, int32_t in_offset, int32_t in_length)
{
    return NewText(self, TOVA_EDITOR_TYPEID_TEXT, in_inline, in_offset, in_length);
}
// The header gets the variant's type word, yet TPageEditor_ItemTypeID() still answers TEXT for the
// item, because that call returns the id of the type record.
tova_pix TPageEditor_CreateTextItem1(TPageEditor* self, tova_pix in_inline, int32_t in_offset, int32_t in_length)
{
    return NewText(self, kTextVariant1, in_inline, in_offset, in_length);
}
tova_pix TPageEditor_CreateTextItem2(TPageEditor* self, tova_pix in_inline, int32_t in_offset, int32_t in_length)
{
    return NewText(self, kTextVariant2, in_inline, in_offset, in_length);
}
// A fragment is given no inline, only its offset and length. Its fY starts at INT_MIN, which sets
// a fragment that has no position yet apart from one placed at 0.
tova_pix TPageEditor_CreateFragmentItem(TPageEditor* self, int32_t in_offset, int32_t in_length)
{
    return NewFilledItem<TEditorFragmentItem>(self, TOVA_EDITOR_TYPEID_TEXTFRAGMENT, [&](TEditorFragmentItem* r) {
        r->fOffset = in_offset;
        r->fLength = in_length;
        r->fY = INT_MIN;
    });
}
// Only the page image's number is stored and no size is asked for. The flag word stays 0, so
// neither TOVA_EDITOR_IMAGE_SIZE_GIVEN nor TOVA_EDITOR_IMAGE_NATURAL_KNOWN is set on a new image.
tova_pix TPageEditor_CreateImageItem(TPageEditor* self, tova_pix in_inline, uint32_t in_page_image)
{
    return NewFilledItem<TEditorImageItem>(self, TOVA_EDITOR_TYPEID_IMAGE, [&](TEditorImageItem* r) {
        InitReplaced(&r->fReplaced, in_inline);
        r->fPageImage = in_page_image;
    });
}
tova_pix TPageEditor_CreateInputItem(TPageEditor* self, tova_pix in_inline, uint32_t in_page_input)
{
    return NewFilledItem<TEditorInputItem>(self, TOVA_EDITOR_TYPEID_INPUT, [&](TEditorInputItem* r) {
        InitReplaced(&r->fReplaced, in_inline);
        r->fPageInput = in_page_input;
    });
}
tova_pix TPageEditor_CreateEmbedItem(TPageEditor* self, tova_pix in_inline, uint32_t in_page_embed)
{
    return NewFilledItem<TEditorEmbedItem>(self, TOVA_EDITOR_TYPEID_EMBED, [&](TEditorEmbedItem* r) {
        InitReplaced(&r->fReplaced, in_inline);
        r->fPageEmbed = in_page_embed;
    });
}
tova_pix TPageEditor_CreateFloatMarkItem(TPageEditor* self, int32_t in_float_side)
{
    return NewFilledItem<TEditorFloatMarkItem>(self, TOVA_EDITOR_TYPEID_FLOATMARK,
                                               [&](TEditorFloatMarkItem* r) { r->fFloatSide = in_float_side; });
}
tova_pix TPageEditor_CreateLineBreakItem(TPageEditor* self, tova_pix in_inline, int32_t in_break_kind)
{
    return NewFilledItem<TEditorLineBreakItem>(self, TOVA_EDITOR_TYPEID_LINEBREAK, [&](TEditorLineBreakItem* r) {
        r->fInline = in_inline;
        // Kept in 16 bits, so the kind has to fit in -32768 to 32767 to read back unchanged.
        r->fBreakKind = int16_t(in_break_kind);
    });
}
tova_pix TPageEditor_CreateOpenInlineItem(TPageEditor* self, tova_pix in_inline)
{
    return NewFilledItem<TEditorOpenInlineItem>(self, TOVA_EDITOR_TYPEID_OPENINLINE, [&](TEditorOpenInlineItem* r) {
        r->fInline = in_inline;
        // The lowest possible x, so the first real end position is larger and wins a comparison
        // for the maximum. The closing item starts its fBoxStartX at INT_MAX for the mirrored
        // case.
        r->fBoxEndX = INT_MIN;
    });
}
tova_pix TPageEditor_CreateCloseInlineItem(TPageEditor* self, tova_pix in_inline)
{
    return NewFilledItem<TEditorCloseInlineItem>(self, TOVA_EDITOR_TYPEID_CLOSEINLINE,
                                                 [&](TEditorCloseInlineItem* r) {
                                                     r->fInline = in_inline;
                                                     r->fBoxStartX = INT_MAX;
                                                 });
}
tova_pix TPageEditor_CreateLineBGMarkItem(TPageEditor* self, tova_pix in_inline)
{
    return NewFilledItem<TEditorLineBGMarkItem>(self, TOVA_EDITOR_TYPEID_LINEBGMARK,
                                                [&](TEditorLineBGMarkItem* r) { r->fInline = in_inline; });
}
// Refers to the CLOSEINLINE item and not to the inline itself; the inline is one step further, in
// that item's fInline.
tova_pix TPageEditor_CreateCloseInlineBGMarkItem(TPageEditor* self, tova_pix in_close_inline)
{
    return NewFilledItem<TEditorCloseInlineBGMarkItem>(
        self, TOVA_EDITOR_TYPEID_CLOSEINLINEBGMARK,
        [&](TEditorCloseInlineBGMarkItem* r) { r->fCloseInline = in_close_inline; });
}
// Style type and position are narrowed to 16 bits, while the marker's value keeps all 32 because
// it counts list items and may grow large.
tova_pix TPageEditor_CreateSymbolMarkerItem(TPageEditor* self, tova_pix in_inline, int32_t in_type, int32_t in_position,
                                            int32_t in_value)
{
    return NewFilledItem<TEditorSymbolMarkerItem>(self, TOVA_EDITOR_TYPEID_SYMBOLMARKER,
                                                  [&](TEditorSymbolMarkerItem* r) {
                                                      r->fInline = in_inline;
                                                      r->fListStyleType = int16_t(in_type);
                                                      r->fListStylePosition = int16_t(in_position);
                                                      r->fMarkerValue = in_value;
                                                  });
}
tova_pix TPageEditor_CreateImageMarkerItem(TPageEditor* self, tova_pix in_inline, int32_t in_type, int32_t in_position,
                                           int32_t in_value, uint32_t in_page_image)
{
    // Type, position and value are stored beside the image just as in a symbol marker, so they
    // remain known for a marker that shows an image.
    return NewFilledItem<TEditorImageMarkerItem>(self, TOVA_EDITOR_TYPEID_IMAGEMARKER, [&](TEditorImageMarkerItem* r) {
        r->fInline = in_inline;
        r->fListStyleType = int16_t(in_type);
        r->fListStylePosition = int16_t(in_position);
        r->fMarkerValue = in_value;
        r->fPageImage = in_page_image;
    });
}
// Makes the element first and attaches its styles second. When the allocation fails the result is
// nil and no style share has been taken; when the editor has no style store the element is
// returned with its style words still zero.
tova_pix TPageEditor_CreateElementItem(TPageEditor* self, tova_pix in_style, tova_pix in_computed_style)
{
    const tova_pix pix = NewPlainItem<TEditorElementItem>(self, TOVA_EDITOR_TYPEID_ELEMENT);
    if (pix == tova_pix_nil || !self->fElementStyles)
        return pix;
    // Shares are taken into locals: assigning may touch the style store
    // only, never the tree, but the item is not kept pinned across it.
    tova_pix style = tova_pix_nil;
    tova_pix computed = tova_pix_nil;
    TElementStyle_Assign(&style, in_style, self->fElementStyles);
    TElementStyle_Assign(&computed, in_computed_style, self->fElementStyles);
    auto* r = static_cast<TEditorElementItem*>(TTree_LockItem(&self->fTree, pix));
    // The shares taken above now belong to the item: the locals are simply dropped, so whoever
    // removes the element has to release both styles.
    r->fStyle = style;
    r->fComputedStyle = computed;
    TTree_UnlockItem(&self->fTree, pix);
    return pix;
}

// The counterpart of CountNew(), and it changes the counters only: the item is not freed. Call it
// while the item is still in the tree, because the type is read from the item itself. A text
// variant lowers the TEXT counter, the one its creation raised.
void TPageEditor_ReleaseItemStats(TPageEditor* self, tova_pix in_pix)
{
    if (!self->fItemStats)
        return;
    const uint32_t id = TPageEditor_ItemTypeID(self, in_pix);
    if (id < uint32_t(TOVA_EDITOR_TYPE_COUNT))
        --self->fItemStats[id];
}

// ---- Style extensions -----------------------------------------------------------------
namespace {

// The reference word of an item, after its type is checked.
template <typename Record>
tova_pix RefOf(TPageEditor* self, tova_pix in_pix, uint32_t id, const char* expression,
               tova_pix Record::* field)
{
    // The member pointer selects which reference word to read, so one body serves blocks, inlines
    // and cells. The word is copied out and the item unlocked before returning. After a failed
    // check the word is still read at the offset given by Record, which means nothing for an item
    // of another type.
    const auto* record = static_cast<const Record*>(TTree_LockItem(&self->fTree, in_pix));
    if (LockedTypeID(record) != id)
        tovaDebugAssertFailPeer(expression, __FILE__, __LINE__, nullptr, nullptr);
    const tova_pix ref = record->*field;
    TTree_UnlockItem(&self->fTree, in_pix);
    return ref;
}

// These texts only appear in the assertion message; the comparison itself is the id test in
// RefOf(). An inline has two texts, one for its style word and one for its box word, so a message
// shows which was asked for.
constexpr const char* kIsBlock = "TPageEditor_ItemTypeID(self, in_pix) == TOVA_EDITOR_TYPEID_BLOCK";
constexpr const char* kIsCell = "TPageEditor_ItemTypeID(self, in_pix) == TOVA_EDITOR_TYPEID_TCELL";
constexpr const char* kIsInline = "TPageEditor_ItemTypeID(self, in_pix) == TOVA_EDITOR_TYPEID_INLINE";
constexpr const char* kIsInlineStyle = "inline_item->fType->fID == TOVA_EDITOR_TYPEID_INLINE";

// Each of these helpers ties one item type to one reference word, so that the paired functions
// made by the macros below read the same word on both sides.
tova_pix BlockBoxRef(TPageEditor* s, tova_pix p)
{
    return RefOf(s, p, TOVA_EDITOR_TYPEID_BLOCK, kIsBlock, &TEditorBlockItem::fBoxStyle);
}
tova_pix BlockExRef(TPageEditor* s, tova_pix p)
{
    return RefOf(s, p, TOVA_EDITOR_TYPEID_BLOCK, kIsBlock, &TEditorBlockItem::fExStyle);
}
tova_pix InlineStyleRef(TPageEditor* s, tova_pix p)
{
    return RefOf(s, p, TOVA_EDITOR_TYPEID_INLINE, kIsInlineStyle, &TEditorInlineItem::fStyle);
}
tova_pix InlineBoxRef(TPageEditor* s, tova_pix p)
{
    return RefOf(s, p, TOVA_EDITOR_TYPEID_INLINE, kIsInline, &TEditorInlineItem::fBoxStyle);
}
tova_pix CellBoxRef(TPageEditor* s, tova_pix p)
{
    return RefOf(s, p, TOVA_EDITOR_TYPEID_TCELL, kIsCell, &TEditorCellItem::fBoxStyle);
}
tova_pix CellExRef(TPageEditor* s, tova_pix p)
{
    return RefOf(s, p, TOVA_EDITOR_TYPEID_TCELL, kIsCell, &TEditorCellItem::fExStyle);
}

}  // namespace

// Makes a lock and unlock pair for one kind of style extension. Both halves read the reference
// from the item again, so it must not be replaced between them: the unlock would then go to
// another extension and leave the first one locked. While the extension is locked, the item that
// refers to it is not.
#define TOVA_EDITOR_STYLEEX_ACCESS(Name, Ref, Kind)                                                                \
    void* TPageEditor_Lock##Name(TPageEditor* self, tova_pix in_pix)                                              \
    {                                                                                                              \
        return TPageEditor_LockStyleEx(self, Ref(self, in_pix), Kind);                                             \
    }                                                                                                              \
    void TPageEditor_Unlock##Name(TPageEditor* self, tova_pix in_pix)                                             \
    {                                                                                                              \
        TPageEditor_UnlockStyleEx(self, Ref(self, in_pix));                                                        \
    }
// The same pairing for locating. A located extension must be given back with the matching Unlocate
// function and not with Unlock, as the two go to different calls of the style-extension store.
#define TOVA_EDITOR_STYLEEX_LOCATE(Name, Ref, Kind)                                                                \
    void* TPageEditor_Locate##Name(TPageEditor* self, tova_pix in_pix)                                            \
    {                                                                                                              \
        return TPageEditor_LocateStyleEx(self, Ref(self, in_pix), Kind);                                           \
    }                                                                                                              \
    void TPageEditor_Unlocate##Name(TPageEditor* self, tova_pix in_pix)                                           \
    {                                                                                                              \
        TPageEditor_UnlocateStyleEx(self, Ref(self, in_pix));                                                      \
    }

// Each line defines two functions, for example TPageEditor_LockBlockBox() and
// TPageEditor_UnlockBlockBox(), which a text search for their names will not find. The extended
// cell style gets the lock pair only.
TOVA_EDITOR_STYLEEX_ACCESS(BlockBox, BlockBoxRef, TOVA_EDITOR_STYLEEX_BLOCKBOX)
TOVA_EDITOR_STYLEEX_LOCATE(BlockBox, BlockBoxRef, TOVA_EDITOR_STYLEEX_BLOCKBOX)
TOVA_EDITOR_STYLEEX_ACCESS(BlockEx, BlockExRef, TOVA_EDITOR_STYLEEX_BLOCKEX)
TOVA_EDITOR_STYLEEX_LOCATE(BlockEx, BlockExRef, TOVA_EDITOR_STYLEEX_BLOCKEX)
TOVA_EDITOR_STYLEEX_ACCESS(InlineStyleEx, InlineStyleRef, TOVA_EDITOR_STYLEEX_INLINE)
TOVA_EDITOR_STYLEEX_LOCATE(InlineStyleEx, InlineStyleRef, TOVA_EDITOR_STYLEEX_INLINE)
TOVA_EDITOR_STYLEEX_ACCESS(InlineBox, InlineBoxRef, TOVA_EDITOR_STYLEEX_INLINEBOX)
TOVA_EDITOR_STYLEEX_LOCATE(InlineBox, InlineBoxRef, TOVA_EDITOR_STYLEEX_INLINEBOX)
TOVA_EDITOR_STYLEEX_ACCESS(CellBox, CellBoxRef, TOVA_EDITOR_STYLEEX_CELLBOX)
TOVA_EDITOR_STYLEEX_LOCATE(CellBox, CellBoxRef, TOVA_EDITOR_STYLEEX_CELLBOX)
TOVA_EDITOR_STYLEEX_ACCESS(CellEx, CellExRef, TOVA_EDITOR_STYLEEX_CELLEX)

#undef TOVA_EDITOR_STYLEEX_ACCESS
#undef TOVA_EDITOR_STYLEEX_LOCATE

// ---- Overflow extents and the width limit ---------------------------------------------
namespace {

// The block's BLOCKINFOEX, made when missing; nil without memory. Made
// before the block is locked, so the block is not pinned across the
// allocation.
tova_pix InfoExOf(TPageEditor* self, tova_pix in_block)
{
    auto* block = static_cast<TEditorBlockItem*>(TTree_LockItem(&self->fTree, in_block));
    const tova_pix info = block->fInfoEx;
    TTree_UnlockItem(&self->fTree, in_block);
    if (info != tova_pix_nil)
        return info;
    // The limit starts at INT_MAX, meaning none, because zero would be a real limit. The overflow
    // extents keep the node's zero. No header is written, so this pix must not be handed to code
    // that asks for an item's type.
    const tova_pix made = NewItem<TEditorBlockInfoEx>(self, TOVA_EDITOR_TYPEID_BLOCKINFOEX,
                                                      [](TEditorBlockInfoEx* r) { r->fWidthLimit = INT_MAX; });
    // The block has not been touched yet, so after a failure it still reads as having no record
    // and a later call can try again.
    if (made == tova_pix_nil)
        return tova_pix_nil;
    // The block is locked anew because the pointer from the first lock ended with its unlock and
    // must not be used across the allocation.
    block = static_cast<TEditorBlockItem*>(TTree_LockItem(&self->fTree, in_block));
    block->fInfoEx = made;
    TTree_UnlockItem(&self->fTree, in_block);
    return made;
}

// Raises one side's extent to in_amount and never lowers it. Starting from 0, the amounts 12, 7
// and 20 leave 12, 12 and 20. A zero or negative amount leaves a fresh extent at 0, though the
// record is still made. The result is false only when that record could not be allocated.
tova_bool Extend(TPageEditor* self, tova_pix in_block, int32_t in_amount, int32_t TEditorBlockInfoEx::* side)
{
    const tova_pix info = InfoExOf(self, in_block);
    if (info == tova_pix_nil)
        return tova_false;
    auto* record = static_cast<TEditorBlockInfoEx*>(TTree_LockItem(&self->fTree, info));
    if (in_amount > record->*side)
        record->*side = in_amount;
    TTree_UnlockItem(&self->fTree, info);
    return tova_true;
}

}  // namespace

tova_bool TPageEditor_ExtendOverflowRight(TPageEditor* self, tova_pix in_block, int32_t in_amount)
{
    return Extend(self, in_block, in_amount, &TEditorBlockInfoEx::fOverflowRight);
}
// The amount has to grow outwards on this side as well, since Extend() keeps the larger number; a
// negative x offset would be ignored.
tova_bool TPageEditor_ExtendOverflowLeft(TPageEditor* self, tova_pix in_block, int32_t in_amount)
{
    return Extend(self, in_block, in_amount, &TEditorBlockInfoEx::fOverflowLeft);
}
tova_bool TPageEditor_ExtendOverflowBottom(TPageEditor* self, tova_pix in_block, int32_t in_amount)
{
    return Extend(self, in_block, in_amount, &TEditorBlockInfoEx::fOverflowBottom);
}
tova_bool TPageEditor_ExtendOverflowTop(TPageEditor* self, tova_pix in_block, int32_t in_amount)
{
    return Extend(self, in_block, in_amount, &TEditorBlockInfoEx::fOverflowTop);
}

tova_bool TPageEditor_SetBlockWidthLimit(TPageEditor* self, tova_pix in_block, int32_t in_y)
{
    auto* block = static_cast<TEditorBlockItem*>(TTree_LockItem(&self->fTree, in_block));
    const tova_pix present = block->fInfoEx;
    TTree_UnlockItem(&self->fTree, in_block);
    // Lifting a limit that was never set needs no record: TPageEditor_BlockWidthLimit() already
    // answers INT_MAX for a block without one. This spares ordinary blocks the extra node.
    if (present == tova_pix_nil && in_y == INT_MAX)
        return tova_true;
    const tova_pix info = InfoExOf(self, in_block);
    if (info == tova_pix_nil)
        return tova_false;
    auto* record = static_cast<TEditorBlockInfoEx*>(TTree_LockItem(&self->fTree, info));
    // Unlike the overflow extents, the limit is replaced and not merged: 200 followed by 300 gives
    // 300, and INT_MAX removes a limit set earlier.
    record->fWidthLimit = in_y;
    TTree_UnlockItem(&self->fTree, info);
    return tova_true;
}

// Reads without making the record, so asking allocates nothing and cannot fail. A missing record
// and a stored INT_MAX give the same answer.
int32_t TPageEditor_BlockWidthLimit(TPageEditor* self, tova_pix in_block)
{
    auto* block = static_cast<TEditorBlockItem*>(TTree_LockItem(&self->fTree, in_block));
    const tova_pix info = block->fInfoEx;
    TTree_UnlockItem(&self->fTree, in_block);
    if (info == tova_pix_nil)
        return INT_MAX;
    auto* record = static_cast<TEditorBlockInfoEx*>(TTree_LockItem(&self->fTree, info));
    const int32_t limit = record->fWidthLimit;
    TTree_UnlockItem(&self->fTree, info);
    return limit;
}

// ---- Names and statistics -------------------------------------------------------------
void TPageEditor_SetItemName(TPageEditor* self, tova_pix in_pix, const char* in_text)
{
    auto* header = static_cast<TEditorItemHeader*>(TTree_LockItem(&self->fTree, in_pix));
    TEditorItem_SetName(header, in_text);
    TTree_UnlockItem(&self->fTree, in_pix);
}

// Names the element and then the box bound to it, so both show the same text. As with
// TEditorItem_SetName(), the text is not copied and must stay valid as long as either item does.
void TPageEditor_SetElementName(TPageEditor* self, tova_pix in_pix, const char* in_text)
{
    auto* header = static_cast<TEditorItemHeader*>(TTree_LockItem(&self->fTree, in_pix));
    TEditorItem_SetName(header, in_text);
    tova_pix box = tova_pix_nil;
    // The box is taken as the word right after the header, which lets one read serve ELEMENT and
    // TEXTNODE records without asking for the type. A field placed between the header and the box
    // in either record would break this.
    std::memcpy(&box, reinterpret_cast<const uint8_t*>(header) + sizeof(TEditorItemHeader), sizeof(box));
    // The element is released before the box is locked for its own name, so only one of the two
    // items is pinned at a time.
    TTree_UnlockItem(&self->fTree, in_pix);
    if (box != tova_pix_nil)
        TPageEditor_SetItemName(self, box, in_text);
}

void TPageEditor_DumpItemStats(TPageEditor* self)
{
    if (!self->fItemStats)
        return;
    tovaDebugPrintfPeer("Editor Items\n");
    int32_t total = 0;
    // The loop ends at the last type id, so the rows of the text variants are not printed; their
    // items are already counted under TEXT.
    for (int32_t id = 0; id < TOVA_EDITOR_TYPE_COUNT; ++id) {
        const int32_t count = self->fItemStats[id];
        if (count == 0)
            continue;
        const int32_t size = kRecordSizes[id];
        // Multiplied in 64 bits because a large count times the record size could overflow 32. The
        // division rounds down: 1000 bytes print as 0 KB and 3000 bytes as 2 KB.
        const int32_t kb = int32_t(int64_t(count) * (size + 16) / 1024);
        tovaDebugPrintfPeer("  %-20s, %d * (%d + 16) = (%d KB)\n", kTypes[id].fTypeName, count, size, kb);
        // Adds the figures after rounding, so the total agrees with the printed lines but can fall
        // short of the true sum: three types of 1000 bytes each add up to 0 KB.
        total += kb;
    }
    tovaDebugPrintfPeer("  Total %d KB\n", total);
}

}  // namespace tova2
