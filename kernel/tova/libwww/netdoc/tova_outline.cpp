// Document tree: lifecycle, the content string and its free list, and the
// making of items.
#include "tova/libwww/netdoc/tova_outline.h"
#include "tova/libwww/netdoc/tova_html_tables.h"
#include "tova/libwww/netdoc/tova_outline_item.h"
#include "tova/libwww/netdoc/tova_outline_private.h"

#include <cstddef>
#include <cstring>

#include "tova/libtova/clib/tova_clib_memory.h"
#include "tova/libtova/clib/tova_clib_slice.h"

namespace outline_detail {

// Rounds up to a multiple of step, for n of zero or more: Round(13, 8) is 20 / 8 * 8 = 16, and
// Round(16, 8) stays 16. Integer division does the cutting, so the step need not be a power of two
// here, unlike the mask forms used further down.
constexpr int32_t Round(int32_t n, int32_t step) { return (n + step - 1) / step * step; }

// A free block of the content string: two native words at an 8-byte boundary.
struct FreeBlock {
    // Offset of the next free block in the content string; a negative value ends the list. Offsets
    // are kept instead of pointers because the string may move when it is resized.
    int32_t fNext;
    // Size of the whole block in bytes, these two words included. That is why a block can't be
    // smaller than TOVA_OUTLINE_CONTSTR_ALIGN: a shorter one would have no room for its own
    // header.
    int32_t fLen;
};

// The free-block helpers work on the content string as locked by the caller,
// who takes the lock once for the whole list walk (no allocation comes between).
FreeBlock ReadBlock(const char* base, int32_t off)
{
    // The block is copied out instead of being read through a cast pointer, so the char buffer is
    // not accessed as another type. The copy also stays valid after the bytes in the string are
    // overwritten.
    FreeBlock block;
    memcpy(&block, base + off, sizeof(block));
    return block;
}

// Overwrites the first eight bytes of the range with the list header. The range must already be
// out of use, as whatever text stood there is lost.
void WriteBlock(char* base, int32_t off, int32_t next, int32_t len)
{
    const FreeBlock block = {next, len};
    memcpy(base + off, &block, sizeof(block));
}

// The link that names a block: the previous block's fNext, or the list head.
void SetLink(TPageOutline* self, char* base, int32_t prev_off, int32_t value)
{
    // A negative prev_off means the walk met no earlier block, so the head in fFreeList is the
    // link to change. Otherwise the previous block is rewritten with its own length and the new
    // link.
    if (prev_off < 0) {
        self->fFreeList = value;
        return;
    }
    FreeBlock prev = ReadBlock(base, prev_off);
    WriteBlock(base, prev_off, value, prev.fLen);
}

// Every access to the content string goes through these, so that a content
// hold serves it.
char* LockContentString(TPageOutline* self)
{
    // With no hold in place each call is a real lock of the handle. With a hold, the first access
    // takes the one real lock and stores the address in fBase, and later accesses just count
    // themselves in fUses. When the lock fails fUses is left alone, so a null result must not be
    // paired with an unlock.
    TOutlineContentHold* hold = self->fContentHold;
    if (!hold)
        return static_cast<char*>(tova_std_vhandle_lock(self->fContentString));
    if (!hold->fBase) {
        hold->fBase = static_cast<char*>(tova_std_vhandle_lock(self->fContentString));
        if (!hold->fBase)
            return nullptr;
    }
    ++hold->fUses;
    return hold->fBase;
}

void UnlockContentString(TPageOutline* self)
{
    // While the hold has a base, closing an access just lowers the count. The real lock remains
    // even when the count reaches zero, so the next access finds fBase ready; SettleContentHold is
    // what ends it.
    TOutlineContentHold* hold = self->fContentHold;
    if (hold && hold->fBase && hold->fUses > 0) {
        --hold->fUses;
        return;
    }
    tova_std_vhandle_unlock(self->fContentString);
}

// The hold's own lock stands for one open access; further ones become locks
// of their own; with none the string is unlocked.
void SettleContentHold(TPageOutline* self, TOutlineContentHold* hold)
{
    if (!hold->fBase)
        return;
    // fBase is cleared first, so that unlocks of accesses still open go straight to the handle
    // instead of counting down in the hold.
    hold->fBase = nullptr;
    if (hold->fUses == 0) {
        tova_std_vhandle_unlock(self->fContentString);
        return;
    }
    // Turns counted accesses into real locks. With fUses at 3, the lock the hold already has
    // covers one access and the loop takes two more, so the three unlocks still to come each have
    // a lock to release. With fUses at 1 the loop does nothing.
    for (int32_t n = hold->fUses; n > 1; --n)
        tova_std_vhandle_lock(self->fContentString);
    hold->fUses = 0;
}

// A resize allocates and may move the string: the hold lets it go first
// unless an access through it is open (a lock would be held then anyway).
tova_bool ResizeContentString(TPageOutline* self, int32_t size)
{
    TOutlineContentHold* hold = self->fContentHold;
    // An idle hold would keep the block locked during the realloc for no one's benefit. After
    // settling, fBase is null, so the next access through the hold locks again and picks up the
    // new address.
    if (hold && hold->fUses == 0)
        SettleContentHold(self, hold);
    return tova_std_vhandle_realloc(self->fContentString, size);
}

// The string grows by an eighth of itself at least, so that a page's text
// costs a bounded number of moves whatever its length; a tank without room
// for that much gives the steps the text needs.
tova_bool GrowContentString(TPageOutline* self, int32_t end)
{
    const int32_t needed = Round(end, TOVA_OUTLINE_CONTSTR_STEP);
    // The sum is done in 64 bits because end plus an eighth can pass INT32_MAX. For an end of
    // 80000 it asks for at least 90000 bytes, then rounds up to the step. The mask rounds
    // correctly only if the step is a power of two.
    const int64_t ahead = (int64_t(end) + end / 8 + TOVA_OUTLINE_CONTSTR_STEP - 1) & ~int64_t(TOVA_OUTLINE_CONTSTR_STEP - 1);
    tova_memory_push_from(TOVA_MEMFROM_TDOCTREE);
    // The generous size is tried when it is larger than the bare need and still fits an int32_t.
    // If it is skipped or refused, the second call asks for just the rounded need, and its result
    // decides the outcome.
    tova_bool grown = ahead > needed && ahead <= INT32_MAX ? ResizeContentString(self, int32_t(ahead)) : tova_false;
    if (!grown)
        grown = ResizeContentString(self, needed);
    tova_memory_pop_from();
    return grown;
}

// Guards the list walks against following a damaged link: the block must start inside the string,
// be no longer than it, and have room for its header. Callers stop or give up on false instead of
// using the block.
bool BlockIsSane(TPageOutline* self, int32_t off, const FreeBlock& block)
{
    const bool sane = off < self->fContentStringLen && block.fLen <= self->fContentStringLen;
    OUTLINE_CHECK(sane, "off < self->fContentStringLen && block->fLen <= self->fContentStringLen");
    OUTLINE_CHECK(block.fLen >= TOVA_OUTLINE_CONTSTR_ALIGN, "block->fLen >= TOVA_OUTLINE_CONTSTR_ALIGN");
    return sane && off >= 0 && block.fLen >= TOVA_OUTLINE_CONTSTR_ALIGN;
}

// Bytes written or given back over the collapsed range or its rounded room
// make it unknown again.
void ForgetCollapsed(TPageOutline* self, int32_t offset, int32_t n)
{
    // The room, not the bare length, is compared, since the padding belongs to the text too. A
    // collapsed text at 64 with length 13 owns 64 up to 80, so a write of 72 to 80 makes it
    // unknown while one that starts at 80 does not.
    const int32_t room = (self->fCollapsedLength + TOVA_OUTLINE_CONTSTR_ALIGN - 1) & ~(TOVA_OUTLINE_CONTSTR_ALIGN - 1);
    if (self->fCollapsedOffset >= 0 && offset < self->fCollapsedOffset + room && self->fCollapsedOffset < offset + n) {
        self->fCollapsedOffset = -1;
        self->fCollapsedLength = 0;
    }
}


// Whether none of the eight bytes at `p` is a space or control byte. A borrow
// can only start at a byte that is one, so the answer is exact.
inline bool PlainWord(const char* p)
{
    constexpr uint64_t kOnes = 0x0101010101010101ull;
    constexpr uint64_t kHighs = 0x8080808080808080ull;
    uint64_t x = 0;
    memcpy(&x, p, sizeof(x));
    // Subtracting 0x21 from each byte sets the top bit of those below 0x21, that is controls and
    // the space. The ~x term drops bytes that had the top bit set to begin with, so 0x80 and up
    // count as plain and UTF-8 sequences don't stop the fast path.
    const uint64_t below = (x - kOnes * 0x21) & ~x & kHighs;
    // XOR with 0x7F turns a DEL byte into zero, and the next line is the usual test for a zero
    // byte in a word. DEL needs this separate test because it lies above the range the first test
    // covers.
    const uint64_t del = x ^ (kOnes * 0x7F);
    const uint64_t dels = (del - kOnes) & ~del & kHighs;
    return (below | dels) == 0;
}

// Writes the transformed text; gives the bytes written. `out` has room for the
// worst case the caller computed.
int32_t WriteText(char* out, const char* text, int32_t n, uint32_t flags, int32_t tab_width, bool after_space)
{
    // Works in two modes. Without KEEPSPACE, each run of spaces and controls becomes one space, so
    // the output is never longer than the input. With KEEPSPACE, line ends become a single '\n'
    // and tabs may grow into several spaces. The return value can therefore be smaller or larger
    // than n, and callers must take it as the stored length.
    int32_t w = 0;
    if (!(flags & TOVA_OUTLINE_STORE_KEEPSPACE)) {
        // Starting as if inside a run makes leading spaces vanish. An append uses this when the
        // stored text already ends in a space, so that "a " followed by " b" gives "a b" with one
        // space.
        bool in_run = after_space;
        // Runs of whole words without a space are copied as they stand; a
        // word that has one is taken byte by byte.
        for (int32_t i = 0; i < n;) {
            int32_t j = i;
            // Takes eight bytes at a time and stops at the first group with a space or control, or
            // when fewer than eight bytes are left. Those bytes go through the loop below, which
            // handles up to eight and then returns to the fast path.
            while (j + 8 <= n && PlainWord(text + j))
                j += 8;
            if (j > i) {
                memmove(out + w, text + i, size_t(j - i));
                w += j - i;
                i = j;
                // The copied words hold no space, so a space that follows them starts a new run
                // and has to be written.
                in_run = false;
            }
            for (const int32_t end = i + 8 < n ? i + 8 : n; i < end; ++i) {
                const uint8_t c = uint8_t(text[i]);
                // An escape byte, 0x1B, counts as a control and would be folded into a space; with
                // the ESCAPES flag it is copied like a letter and ends the current run.
                if (IsSpaceOrControl(c) && !(c == 0x1B && (flags & TOVA_OUTLINE_STORE_ESCAPES))) {
                    if (!in_run)
                        out[w++] = ' ';
                    in_run = true;
                } else {
                    out[w++] = char(c);
                    in_run = false;
                }
            }
        }
        return w;
    }
    // KEEPTABS wins over EXPANDTABS when both are set, and tabs are then copied as they are.
    const bool expand = (flags & TOVA_OUTLINE_STORE_EXPANDTABS) && !(flags & TOVA_OUTLINE_STORE_KEEPTABS);
    if (tab_width < 1)
        tab_width = 1;
    int32_t column = 0;
    for (int32_t i = 0; i < n; ++i) {
        const char c = text[i];
        if (c == '\r' || c == '\n') {
            // A CR directly followed by LF is skipped so that the pair gives one '\n'; a lone CR
            // gives one as well. Text with CRLF line ends therefore becomes shorter by one byte a
            // line.
            if (c == '\r' && i + 1 < n && text[i + 1] == '\n')
                ++i;
            out[w++] = '\n';
            column = 0;
        } else if (c == '\t' && expand && (flags & TOVA_OUTLINE_STORE_EXPANDTABS)) {
            // The next multiple of the width: a mask only works for powers of two.
            const int32_t next = (column / tab_width + 1) * tab_width;
            while (column < next) {
                out[w++] = ' ';
                ++column;
            }
        } else {
            out[w++] = c;
            ++column;
        }
    }
    return w;
}

int32_t ItemSize(TPageOutline* self, int32_t type_id, const TMarkupName* name, int32_t base)
{
    // The callback may ask for extra room behind the standard fields of an item. An answer below
    // base is raised to base, because the code here writes those standard fields without checking
    // the size again.
    if (!self->fItemSize)
        return base;
    const int32_t size = self->fItemSize(type_id, name, base);
    return size < base ? base : size;
}

tova_pix NewItem(TPageOutline* self, int32_t type_id, const TMarkupName* name, int32_t base,
                 const TOutlineTypeRecord* type, int32_t serial)
{
    // The item comes back zeroed, so fields the makers don't set, such as an element's namespace,
    // start as nil. The type record is filled in here at once, as CopyItem and others read fType
    // without a null check.
    const tova_pix pix = TTree_NewZeroItem(&self->fTree, ItemSize(self, type_id, name, base));
    if (pix == tova_pix_nil)
        return pix;
    auto* item = static_cast<TOutlineItem*>(TTree_LockItem(&self->fTree, pix));
    item->uObject.fType = type;
    item->uObject.fSerial = serial;
    TTree_UnlockItem(&self->fTree, pix);
    return pix;
}

// The header every item starts with; the type and serial questions need no more.
TOutlineObject ReadObject(TPageOutline* self, tova_pix pix)
{
    return TTree_ReadItem<TOutlineObject>(&self->fTree, pix);
}

// Makes or finds in `dest` the namespace pair of a namespace item of `source`.
// The texts are copied out first: making the item may move the strings' blocks.
tova_pix RemakeNamespace(TPageOutline* dest, TPageOutline* source, tova_pix ns)
{
    TOutlineNamespace pair;
    TVarBag_CopyOut(&source->fTree.fBag, ns, 0, sizeof(pair), &pair);
    const int32_t uri_len = pair.fURI ? TFixedString_Length(pair.fURI) : 0;
    const int32_t prefix_len = pair.fPrefix ? TFixedString_Length(pair.fPrefix) : 0;
    // The extra byte keeps the request above zero when both texts are empty, so a null result can
    // be read as a failed allocation.
    char* texts = static_cast<char*>(tova_std_memory_alloc(uri_len + prefix_len + 1));
    if (!texts)
        return tova_pix_nil;
    if (pair.fURI) {
        memcpy(texts, static_cast<const char*>(tova_std_handle_lock(pair.fURI)) + TOVA_FIXEDSTRING_TEXT,
               size_t(uri_len));
        tova_std_handle_unlock(pair.fURI);
    }
    if (pair.fPrefix) {
        memcpy(texts + uri_len, static_cast<const char*>(tova_std_handle_lock(pair.fPrefix)) + TOVA_FIXEDSTRING_TEXT,
               size_t(prefix_len));
        tova_std_handle_unlock(pair.fPrefix);
    }
    // A missing prefix is passed on as null, and an empty one as a real pointer with length zero.
    // TPageOutline_Namespace treats these as different pairs, so mixing them up would give the
    // copy another namespace than its source.
    const tova_pix made = TPageOutline_Namespace(dest, texts, uri_len, pair.fPrefix ? texts + uri_len : nullptr,
                                                 prefix_len);
    tova_std_memory_free(texts);
    return made;
}

// The three kinds that keep a single range of the content string in uText. A processing
// instruction is left out because it has two ranges in a struct of its own.
bool IsTextID(int32_t id)
{
    return id == TOVA_OUTLINE_TYPEID_TEXT || id == TOVA_OUTLINE_TYPEID_COMMENT ||
           id == TOVA_OUTLINE_TYPEID_CDATASECTION;
}

// Drops the two references each namespace item owns. The handles in the items are not cleared, so
// this may run just once and right before the tree itself goes, as TPageOutline_Tidy does.
void ReleaseNamespaces(TPageOutline* self)
{
    for (tova_pix ns = TTree_FirstChild(&self->fTree, self->fNamespaceList); ns != tova_pix_nil;
         ns = TTree_Next(&self->fTree, ns)) {
        TOutlineNamespace copy;
        TVarBag_CopyOut(&self->fTree.fBag, ns, 0, sizeof(copy), &copy);
        if (copy.fURI)
            TFixedString_AddRefCount(copy.fURI, -1);
        if (copy.fPrefix)
            TFixedString_AddRefCount(copy.fPrefix, -1);
    }
}

void ReleaseNamesUnder(TPageOutline* self, tova_pix top)
{
    TTreeTraverse walk;
    TTreeTraverse_Initialize(&walk, top, TOVA_DOWN);
    tova_pix pix = tova_pix_nil;
    int32_t dir = 0;
    for (;;) {
        TTreeTraverse_Next(&walk, &self->fTree, &pix, &dir);
        // The walk ends when it comes back up to the top item or runs out of items. The check
        // comes before the direction test, as the arrival at the top is itself an upward step.
        if (pix == tova_pix_nil || TTreeTraverse_IsDone(&walk, top, TOVA_UP))
            break;
        // An item with children is met again on the way up. Acting on the downward visit alone
        // keeps its name from being released twice.
        if (dir != TOVA_DOWN)
            continue;
        auto* item = static_cast<TOutlineItem*>(TTree_LockItem(&self->fTree, pix));
        const int32_t id = item->uObject.fType ? item->uObject.fType->fID : -1;
        tova_pix attrs = tova_pix_nil;
        if (TOutline_IsElementID(id)) {
            TMarkupName_Tidy(&item->uSimpleElement.fName);
            // The attribute list is noted under the lock but walked after the unlock, so one item
            // is locked at a time.
            attrs = item->uSimpleElement.fAttrPix;
        }
        TTree_UnlockItem(&self->fTree, pix);
        // Attribute lists hang below their element only through fAttrPix.
        for (tova_pix list = attrs; list != tova_pix_nil; list = TTree_FirstChild(&self->fTree, list)) {
            auto* data = static_cast<TOutlineAttrList*>(TTree_LockItem(&self->fTree, list));
            for (int32_t i = 0; i < data->fCount; ++i)
                TMarkupName_Tidy(&data->fEntries[i].fName);
            TTree_UnlockItem(&self->fTree, list);
        }
    }
}

}  // namespace outline_detail

using namespace outline_detail;

// Gives a snapshot that stays valid after the item is unlocked or the tree moves its blocks. The
// item must have a type record, so the small list heads for namespaces, ids and classes can't be
// passed here. The text ranges in the copy are offsets, not text.
TOutlineItem TPageOutline_CopyItem(TPageOutline* self, tova_pix pix)
{
    TOutlineItem copy;
    memset(&copy, 0, sizeof(copy));
    const auto* item = static_cast<const TOutlineItem*>(TTree_LockItem(&self->fTree, pix));
    const int32_t id = item->uObject.fType->fID;
    // Items are allocated at the size of their kind, so copying the full union would read past a
    // small one. The rest of the copy stays zero from the memset. The last branch serves text,
    // comment and CDATA, which share one layout.
    size_t size = sizeof(TOutlineObject);
    if (id == TOVA_OUTLINE_TYPEID_ELEMENT)
        size = sizeof(TOutlineElement);
    else if (id == TOVA_OUTLINE_TYPEID_SIMPLE_ELEMENT)
        size = sizeof(TOutlineSimpleElement);
    else if (id == TOVA_OUTLINE_TYPEID_PI)
        size = sizeof(TOutlinePI);
    else if (id != TOVA_OUTLINE_TYPEID_ROOT)
        size = sizeof(TOutlineText);
    memcpy(&copy, item, size);
    TTree_UnlockItem(&self->fTree, pix);
    return copy;
}

// ---- Lifecycle -------------------------------------------------------------------------------
void TOutlineEnv_Init(TOutlineEnv* env, const TxxMLSchema* schema)
{
    env->fSchema = schema;
    // With a width of 1 an expanded tab becomes exactly one space, since the next multiple of 1 is
    // the next column.
    env->fTabWidth = 1;
}

void TOutlineEnv_Finalize(TOutlineEnv*) {}

void TPageOutline_SetEnv(TPageOutline* self, TOutlineEnv* env) { self->fEnv = env; }

// Releases nothing. The content string, the tree and the string references are given up in
// TPageOutline_Tidy, which has to be called for that.
void TPageOutline_Finalize(TPageOutline*) {}

// Maps an id and, for text, a variant to the shared static record. The element variant is not
// looked at here: the leaf and implicit records are picked in TPageOutline_NewElement. Records are
// compared by address elsewhere, as in TPageOutline_AddRawText, so the same object must be
// returned each time.
const TOutlineTypeRecord* TPageOutline_TypeRecord(int32_t type_id, uint32_t variant)
{
    switch (type_id) {
    case TOVA_OUTLINE_TYPEID_ROOT:
        return &kRoot;
    case TOVA_OUTLINE_TYPEID_SIMPLE_ELEMENT:
        return &kSimpleElement;
    case TOVA_OUTLINE_TYPEID_ELEMENT:
        return &kElement;
    case TOVA_OUTLINE_TYPEID_TEXT:
        if (variant == TOVA_OUTLINE_VARIANT_NBSP)
            return &kTextNbsp;
        if (variant == TOVA_OUTLINE_VARIANT_SHY)
            return &kTextShy;
        TOVA_ASSERT(variant == 0);
        return &kText;
    default:
        TOVA_ASSERT(type_id >= 0 && type_id <= 3);
        return nullptr;
    }
}

// Sets the fields, then allocates the string, the tree and the fixed items in that order, undoing
// the earlier steps when a later one fails. A failure leaves fContentString nil, which makes a
// later Tidy return early. fEnv is not touched, so an environment set before survives
// TPageOutline_Reinitialize.
tova_bool TPageOutline_Initialize(TPageOutline* self, TOutlineItemSizeProc item_size)
{
    self->fFlag = 0;
    self->fNamedTokens[0] = self->fNamedTokens[1] = 0;
    self->fItemSize = item_size;
    self->fContentLanguage = tova_handle_nil;
    self->fDocTypeName = tova_handle_nil;
    self->fDocTypePublicID = tova_handle_nil;
    self->fDocTypeSystemID = tova_handle_nil;
    self->fContentHold = nullptr;
    tova_memory_push_from(TOVA_MEMFROM_TDOCTREE);
    self->fContentString = tova_std_vhandle_alloc(TOVA_OUTLINE_CONTSTR_STEP);
    tova_memory_pop_from();
    if (!self->fContentString)
        return tova_false;
    self->fSourceOffset = 0;
    self->fContentStringLen = 0;
    self->fContentStringCloseLen = 0;
    // Offset 0 is a valid place in the string, so -1 stands for "none" in the free list, the
    // collapsed range and the raw end.
    self->fFreeList = -1;
    self->fCollapsedOffset = -1;
    self->fCollapsedLength = 0;
    self->fCollapsedKeepsSpace = tova_false;
    self->fRawEnd = -1;
    self->fArchCharSet = -1;
    self->fCharSet = -1;
    self->fDocKind = 0;
    tova_memory_push_from(TOVA_MEMFROM_TDOCTREE);
    const tova_bool tree_ok = TTree_Initialize(&self->fTree);
    tova_memory_pop_from();
    if (!tree_ok) {
        tova_std_vhandle_free(self->fContentString);
        self->fContentString = tova_vhandle_nil;
        return tova_false;
    }
    tova_memory_push_from(TOVA_MEMFROM_TDOCTREE);
    // The three roots and three list heads are made in a chain where each needs the one before. A
    // failure anywhere runs through to fClassList, so the single check below covers all of them,
    // and TTree_Finalize removes those that were made.
    const tova_pix root = NewItem(self, 0, nullptr, TOVA_OUTLINE_SIZE_ROOT, &kRoot, -1);
    self->fUnchainRoot = root ? NewItem(self, 0, nullptr, TOVA_OUTLINE_SIZE_ROOT, &kRoot, -1) : tova_pix_nil;
    self->fDeleteRoot = self->fUnchainRoot ? NewItem(self, 0, nullptr, TOVA_OUTLINE_SIZE_ROOT, &kRoot, -1)
                                           : tova_pix_nil;
    self->fNamespaceList = self->fDeleteRoot ? TTree_NewZeroItem(&self->fTree, 1) : tova_pix_nil;
    self->fIdList = self->fNamespaceList ? TTree_NewZeroItem(&self->fTree, 1) : tova_pix_nil;
    self->fClassList = self->fIdList ? TTree_NewZeroItem(&self->fTree, 1) : tova_pix_nil;
    tova_memory_pop_from();
    if (self->fClassList == tova_pix_nil) {
        TTree_Finalize(&self->fTree);
        tova_std_vhandle_free(self->fContentString);
        self->fContentString = tova_vhandle_nil;
        return tova_false;
    }
    TTree_SetRoot(&self->fTree, root);
    // Runs after the last step that can fail, so the failure paths above have no index tables to
    // tidy.
    iTPageOutline_InitIndexTables(self);
    for (tova_pix& bucket : self->fNamespaceBuckets)
        bucket = tova_pix_nil;
    return tova_true;
}

void TPageOutline_Tidy(TPageOutline* self)
{
    // The hold must let go before the string is freed. Clearing the pointers on both sides also
    // turns a later TPageOutline_EndContentHold on the same hold into a no-op.
    if (TOutlineContentHold* hold = self->fContentHold) {
        SettleContentHold(self, hold);
        hold->fOutline = nullptr;
        self->fContentHold = nullptr;
    }
    // A nil string means that setup failed or that Tidy has already run; returning here makes a
    // second call harmless to the reference counts below.
    if (!self->fContentString)
        return;
    // The names and namespaces are reached through tree items, so they are released before
    // TTree_Finalize. The walk over the three roots is skipped for a tree in which no element name
    // was kept as a string, which is what the flag records.
    if (self->fFlag & TOVA_OUTLINE_STRINGNAMES) {
        ReleaseNamesUnder(self, TTree_Root(&self->fTree));
        ReleaseNamesUnder(self, self->fUnchainRoot);
        ReleaseNamesUnder(self, self->fDeleteRoot);
    }
    ReleaseNamespaces(self);
    iTPageOutline_TidyIndex(self);
    TTree_Finalize(&self->fTree);
    tova_std_vhandle_free(self->fContentString);
    self->fContentString = tova_vhandle_nil;
    TFixedString* strings[] = {&self->fContentLanguage, &self->fDocTypeName, &self->fDocTypePublicID,
                               &self->fDocTypeSystemID};
    for (TFixedString* s : strings) {
        if (*s)
            TFixedString_AddRefCount(*s, -1);
        *s = tova_handle_nil;
    }
}

tova_bool TPageOutline_Reinitialize(TPageOutline* self)
{
    TPageOutline_Tidy(self);
    // fItemSize is still set, as Tidy does not clear it, so the new tree sizes its items by the
    // same callback.
    return TPageOutline_Initialize(self, self->fItemSize);
}

tova_pix TPageOutline_Reset(TPageOutline* self, int32_t doc_kind)
{
    self->fDocKind = doc_kind;
    self->fDOMUnreadablePix = TTree_Root(&self->fTree);
    self->fDOMUnreadableDir = TOVA_UP;
    self->fDOMReadableLimit = INT_MAX;
    return TTree_Root(&self->fTree);
}

// The doctype can be set once; a second call gets -1 and changes nothing. Null and empty texts
// both end up as a nil handle, so they can't be told apart later.
int32_t TPageOutline_SetDocType(TPageOutline* self, const char* name, int32_t name_length, const char* public_id,
                                int32_t public_length, const char* system_id, int32_t system_length)
{
    if (self->fFlag & TOVA_OUTLINE_DOCTYPE)
        return -1;
    const char* texts[3] = {name, public_id, system_id};
    const int32_t lengths[3] = {name_length, public_length, system_length};
    // The new strings are gathered here and moved into the outline only when all of them exist. A
    // failure on the third releases the first two and leaves the fields and the flag as they were,
    // so the call can be repeated.
    TFixedString made[3] = {tova_handle_nil, tova_handle_nil, tova_handle_nil};
    for (int32_t i = 0; i < 3; ++i) {
        if (texts[i] == nullptr || lengths[i] <= 0)
            continue;
        made[i] = FixedString_NewSS(texts[i], lengths[i]);
        if (!made[i]) {
            for (int32_t j = 0; j < i; ++j)
                if (made[j])
                    TFixedString_AddRefCount(made[j], -1);
            return TOVA_E_NOMEM;
        }
    }
    self->fDocTypeName = made[0];
    self->fDocTypePublicID = made[1];
    self->fDocTypeSystemID = made[2];
    self->fFlag |= TOVA_OUTLINE_DOCTYPE;
    return TOVA_E_OK;
}

// Switches the string from plain appending to managed blocks. The current end is rounded up and
// becomes fContentStringCloseLen: with 13 bytes stored, both lengths become 16. Text below that
// mark may lie unaligned and back to back, so it can't be handed to the list later.
void TPageOutline_EnableFreeList(TPageOutline* self)
{
    OUTLINE_CHECK(!(self->fFlag & TOVA_OUTLINE_ENABLE_FREELIST), "!(self->fFlag & TOVA_OUTLINE_ENABLE_FREELIST)");
    if (self->fFlag & TOVA_OUTLINE_ENABLE_FREELIST)
        return;
    self->fFlag |= TOVA_OUTLINE_ENABLE_FREELIST;
    self->fContentStringLen = Round(self->fContentStringLen, TOVA_OUTLINE_CONTSTR_ALIGN);
    self->fContentStringCloseLen = self->fContentStringLen;
    self->fFreeList = -1;
}

tova_bool TPageOutline_CloseDocument(TPageOutline* self)
{
    OUTLINE_CHECK(!(self->fFlag & TOVA_OUTLINE_CLOSEDOCUMENT), "!(self->fFlag & TOVA_OUTLINE_CLOSEDOCUMENT)");
    self->fFlag |= TOVA_OUTLINE_CLOSEDOCUMENT;
    // Turning the list on also rounds the length, so the size passed to the resize below is a
    // multiple of the alignment. If the list was on already, the length covers the free blocks too
    // and they are kept.
    if (!(self->fFlag & TOVA_OUTLINE_ENABLE_FREELIST))
        TPageOutline_EnableFreeList(self);
    // The rounded length can pass the allocation only when nothing was ever
    // stored beyond it; never shrink below what the free blocks describe.
    return ResizeContentString(self, self->fContentStringLen);
}

// The two modes are separate bits and each call sets or clears both, so an earlier value doesn't
// linger. Nothing here keeps them from being set together.
void TPageOutline_SetDocMode(TPageOutline* self, tova_bool standards, tova_bool quirks)
{
    if (standards)
        self->fFlag |= TOVA_OUTLINE_STANDARDSMODE;
    else
        self->fFlag &= ~uint32_t(TOVA_OUTLINE_STANDARDSMODE);
    if (quirks)
        self->fFlag |= TOVA_OUTLINE_QUIRKSMODE;
    else
        self->fFlag &= ~uint32_t(TOVA_OUTLINE_QUIRKSMODE);
}

// ---- Content string --------------------------------------------------------------------------
const char* TPageOutline_LockContent(TPageOutline* self)
{
    return LockContentString(self);
}

void TPageOutline_UnlockContent(TPageOutline* self) { UnlockContentString(self); }

// Attaches a hold but takes no lock yet; the first access does that. One hold can be attached at a
// time. A nested call gets a hold with a null fOutline, which TPageOutline_EndContentHold ignores,
// so inner and outer callers can each pair their calls without cutting the outer hold short. The
// struct must stay alive until it is ended or the outline is tidied.
void TPageOutline_BeginContentHold(TPageOutline* self, TOutlineContentHold* out_hold)
{
    out_hold->fOutline = nullptr;
    out_hold->fBase = nullptr;
    out_hold->fUses = 0;
    if (self->fContentHold || !self->fContentString)
        return;
    out_hold->fOutline = self;
    self->fContentHold = out_hold;
}

void TPageOutline_EndContentHold(TOutlineContentHold* io_hold)
{
    TPageOutline* outline = io_hold->fOutline;
    if (!outline || outline->fContentHold != io_hold)
        return;
    SettleContentHold(outline, io_hold);
    outline->fContentHold = nullptr;
    io_hold->fOutline = nullptr;
}

// Stores a text and reports where it lies and how long it became, which may differ from n. A null
// text reserves n bytes for the caller to fill. Before the free list is on, texts are appended
// back to back; afterwards the first free block with enough room is used, and the string grows
// when there is none. Growth may move the string, so addresses from an earlier lock can't be
// relied on.
tova_bool TPageOutline_StoreString(TPageOutline* self, const char* text, int32_t n, uint32_t flags,
                                   int32_t* out_offset, int32_t* out_length)
{
    if (out_offset)
        *out_offset = self->fContentStringLen;
    if (out_length)
        *out_length = 0;
    TOVA_ASSERT(n >= 0);
    if (n <= 0)
        return tova_true;
    const int32_t tab_width = self->fEnv && self->fEnv->fTabWidth > 0 ? self->fEnv->fTabWidth : 1;
    int64_t room64 = n;
    // The worst case is a text made of tabs that each grow to the full width: 10 bytes at width 8
    // need 80. Without tab expansion the text can't become longer than n.
    if ((flags & TOVA_OUTLINE_STORE_EXPANDTABS) && text)
        room64 = int64_t(n) * tab_width;
    // The bound leaves headroom in an int32_t for the rounding that follows.
    if (room64 > INT32_MAX / 2)
        return tova_false;
    int32_t room = int32_t(room64);
    const bool freelist = (self->fFlag & TOVA_OUTLINE_ENABLE_FREELIST) != 0;
    int32_t found = -1;
    int32_t prev = -1;
    FreeBlock found_block = {-1, 0};
    // The content string stays locked from the list walk to the last list
    // change, except around a growth (which allocates, and a locked block
    // cannot grow where it stands).
    char* base = nullptr;
    if (freelist) {
        room = Round(room, TOVA_OUTLINE_CONTSTR_ALIGN);
        if (self->fFreeList >= 0) {
            base = LockContentString(self);
            for (int32_t off = self->fFreeList; off >= 0;) {
                const FreeBlock block = ReadBlock(base, off);
                if (!BlockIsSane(self, off, block)) {
                    UnlockContentString(self);
                    return tova_false;
                }
                // First fit, judged by the worst-case room, as the real length is known only after
                // writing. What is left over goes back to the list below.
                if (block.fLen >= room) {
                    found = off;
                    found_block = block;
                    break;
                }
                prev = off;
                off = block.fNext;
            }
        }
    }
    // With no block found the text goes to the end of the string, even if a free block that is too
    // small lies just before it.
    const int32_t pos = found >= 0 ? found : self->fContentStringLen;
    if (found < 0) {
        int32_t end = pos + room;
        if (freelist)
            end = Round(end, TOVA_OUTLINE_CONTSTR_ALIGN);
        if (tova_std_vhandle_size(self->fContentString) < end) {
            if (base) {
                UnlockContentString(self);
                base = nullptr;
            }
            if (!GrowContentString(self, end))
                return tova_false;
        }
    }
    if (!text)
        ForgetCollapsed(self, pos, n);
    // A plain reservation just moves the end. The bytes keep whatever they held until the caller
    // fills them, as TPageOutline_CopyString does.
    if (!text && !freelist) {
        if (out_offset)
            *out_offset = pos;
        if (out_length)
            *out_length = n;
        self->fContentStringLen += n;
        return tova_true;
    }
    if (!base)
        base = LockContentString(self);
    const int32_t written = text ? WriteText(base + pos, text, n, flags, tab_width) : n;
    // A text whose bytes do not depend on the column it starts at can grow in
    // place later; one with tabs expanded cannot.
    if (text && !(flags & TOVA_OUTLINE_STORE_EXPANDTABS)) {
        self->fCollapsedOffset = pos;
        self->fCollapsedLength = written;
        self->fCollapsedKeepsSpace = (flags & TOVA_OUTLINE_STORE_KEEPSPACE) ? tova_true : tova_false;
    } else if (text) {
        // Expanded tabs can make the text longer than n, and collapsing can make it shorter, so
        // the larger of the two is taken as the range touched.
        ForgetCollapsed(self, pos, n > written ? n : written);
    }
    if (out_offset)
        *out_offset = pos;
    if (out_length)
        *out_length = written;
    if (!freelist) {
        UnlockContentString(self);
        self->fContentStringLen += written;
        return tova_true;
    }
    // The block is charged for what was written, not for the worst case. A 20-byte text needs a
    // block of 24; if it collapses to 10 bytes it keeps 16, and a block of 40 leaves 24 free.
    const int32_t w = Round(written, TOVA_OUTLINE_CONTSTR_ALIGN);
    if (pos < self->fContentStringLen) {
        OUTLINE_CHECK(pos >= self->fContentStringCloseLen, "off >= self->fContentStringCloseLen");
        OUTLINE_CHECK(found_block.fLen >= w, "found_block.fLen >= written_len");
        // An exact fit drops the block from the list; otherwise its tail becomes a block in the
        // same place of the list. Both sizes are multiples of the alignment, so a tail that exists
        // has room for its header. The order by offset is kept, as the tail starts before the next
        // block.
        if (found_block.fLen == w) {
            SetLink(self, base, prev, found_block.fNext);
        } else {
            const int32_t rest = found_block.fLen - w;
            OUTLINE_CHECK(rest >= TOVA_OUTLINE_CONTSTR_ALIGN && rest <= self->fContentStringLen,
                          "block2->fLen >= TOVA_OUTLINE_CONTSTR_ALIGN && block2->fLen <= self->fContentStringLen");
            WriteBlock(base, pos + w, found_block.fNext, rest);
            SetLink(self, base, prev, pos + w);
        }
        UnlockContentString(self);
        return tova_true;
    }
    OUTLINE_CHECK(pos == self->fContentStringLen, "off == self->fContentStringLen");
    // In free-list mode the string claims its whole allocation at this point. With the old end at
    // 64, 16 bytes taken and 128 allocated, the free block is 48 bytes at 80 and the length
    // becomes 128.
    const int32_t sz = tova_std_vhandle_size(self->fContentString) & ~(TOVA_OUTLINE_CONTSTR_ALIGN - 1);
    OUTLINE_CHECK(sz >= pos + w, "sz >= (off + written_len)");
    if (pos + w < sz) {
        WriteBlock(base, pos + w, -1, sz - pos - w);
        // The new block lies behind all others, so it is linked after the last one; with an empty
        // list, last stays -1 and SetLink makes it the head.
        int32_t last = -1;
        for (int32_t off = self->fFreeList; off >= 0; off = ReadBlock(base, off).fNext)
            last = off;
        SetLink(self, base, last, pos + w);
    }
    UnlockContentString(self);
    self->fContentStringLen = sz;
    return tova_true;
}

// Grows a stored text without moving it, so items that name its offset stay right. False means
// that the text can't grow in place; each such return comes before the first write, leaving the
// string and the list as they were. The new length is passed back, and the item's own length is
// for the caller to update.
tova_bool TPageOutline_AppendToText(TPageOutline* self, int32_t offset, int32_t length, const char* text, int32_t n,
                                    uint32_t flags, int32_t* out_length)
{
    // Only the block last stored in the free-list era can grow (its rounded
    // room is its own, and storing it again would not change it), stored the
    // same way, and only into the free block that starts where that room ends.
    const bool keep_space = (flags & TOVA_OUTLINE_STORE_KEEPSPACE) != 0;
    if (offset != self->fCollapsedOffset || length != self->fCollapsedLength ||
        keep_space != (self->fCollapsedKeepsSpace != 0) || (flags & TOVA_OUTLINE_STORE_EXPANDTABS) ||
        !(self->fFlag & TOVA_OUTLINE_ENABLE_FREELIST) || n <= 0 ||
        length <= 0 || offset < self->fContentStringCloseLen || offset % TOVA_OUTLINE_CONTSTR_ALIGN != 0 ||
        int64_t(length) + n > INT32_MAX / 2)
        return tova_false;
    const int32_t room = Round(length, TOVA_OUTLINE_CONTSTR_ALIGN);
    const int32_t end = offset + room;
    if (end > self->fContentStringLen)
        return tova_false;
    // Extra room in the worst case. A text of 13 bytes has room for 16, so 3 more bytes need
    // nothing, while 10 more need Round(23, 8) - 16 = 8 from the block behind it.
    const int32_t extra = Round(length + n, TOVA_OUTLINE_CONTSTR_ALIGN) - room;
    char* base = LockContentString(self);
    if (!base)
        return tova_false;
    int32_t prev = -1;
    FreeBlock next = {-1, 0};
    if (extra > 0) {
        int32_t off = self->fFreeList;
        // The list is ordered by offset, so the walk can stop at the first block that starts at or
        // after the end of the room. If that is not exactly at the end, other text lies in between
        // and the append is refused.
        while (off >= 0 && off < end) {
            const FreeBlock block = ReadBlock(base, off);
            if (!BlockIsSane(self, off, block)) {
                UnlockContentString(self);
                return tova_false;
            }
            prev = off;
            off = block.fNext;
        }
        if (off != end) {
            UnlockContentString(self);
            return tova_false;
        }
        next = ReadBlock(base, off);
        if (!BlockIsSane(self, off, next) || next.fLen < extra) {
            UnlockContentString(self);
            return tova_false;
        }
    }
    // The last stored byte tells whether the old text ended in a space, so a run of spaces split
    // over two calls still gives one. If the addition is nothing but spaces after a space, written
    // is 0 and the call still succeeds.
    const int32_t written = WriteText(base + offset + length, text, n, flags, 1, base[offset + length - 1] == ' ');
    // Counted again from the bytes really written; it can't exceed extra. When no extra room was
    // needed it is zero, so the unset next block is not used.
    const int32_t taken = Round(length + written, TOVA_OUTLINE_CONTSTR_ALIGN) - room;
    if (taken > 0) {
        if (taken == next.fLen) {
            SetLink(self, base, prev, next.fNext);
        } else {
            // The free block's start moves up past the bytes taken: with 8 taken from a 48-byte
            // block at 80, a 40-byte block at 88 replaces it, and the link before it must follow.
            WriteBlock(base, end + taken, next.fNext, next.fLen - taken);
            SetLink(self, base, prev, end + taken);
        }
    }
    UnlockContentString(self);
    self->fCollapsedOffset = offset;
    self->fCollapsedLength = length + written;
    *out_length = length + written;
    return tova_true;
}

tova_bool TPageOutline_CopyString(TPageOutline* self, TPageOutline* source, int32_t offset, int32_t length,
                                  int32_t* out_offset, int32_t* out_length)
{
    int32_t at = 0;
    int32_t len = 0;
    // The room is reserved before any address is taken, because storing may move the string. When
    // source and self are the same outline, offset still names the right bytes after such a move.
    if (!TPageOutline_StoreString(self, nullptr, length, 0, &at, &len))
        return tova_false;
    OUTLINE_CHECK(len == length, "*out_len == in_len");
    if (length > 0) {
        char* dest = LockContentString(self);
        const char* src = dest;
        // Within one outline the single lock serves both ends. For two outlines each string needs
        // its own lock.
        if (source != self)
            src = LockContentString(source);
        memmove(dest + at, src + offset, size_t(length));
        if (source != self)
            UnlockContentString(source);
        UnlockContentString(self);
    }
    if (out_offset)
        *out_offset = at;
    if (out_length)
        *out_length = len;
    return tova_true;
}

namespace {

// Links r bytes at `offset` into the free list, merged with their neighbours.
void ReturnBlock(TPageOutline* self, char* base, int32_t offset, int32_t r)
{
    int32_t prev = -1;
    FreeBlock prev_block = {-1, 0};
    int32_t next = self->fFreeList;
    FreeBlock next_block = {-1, 0};
    while (next >= 0) {
        next_block = ReadBlock(base, next);
        if (!BlockIsSane(self, next, next_block))
            return;
        if (next > offset)
            break;
        prev = next;
        prev_block = next_block;
        next = next_block.fNext;
    }
    if (next >= 0 && offset + r > next) {
        OUTLINE_CHECK(false, "next_off < 0 || (in_off + in_len <= next_off)");
        return;
    }
    // Also catches a range given back twice: a free block that starts at the same offset ends up
    // as prev, and its end lies past the offset.
    if (prev >= 0 && prev + prev_block.fLen > offset) {
        OUTLINE_CHECK(false, "prev_off + prev_block->fLen <= in_off");
        return;
    }
    const bool joins_next = next >= 0 && next == offset + r;
    // The previous block absorbs the range, so no link before it changes. With blocks of 16 at 64
    // and 24 at 88, giving back 8 bytes at 80 leaves one block of 48 at 64.
    if (prev >= 0 && prev + prev_block.fLen == offset) {
        int32_t len = prev_block.fLen + r;
        int32_t link = prev_block.fNext;
        if (joins_next) {
            len += next_block.fLen;
            link = next_block.fNext;
        }
        WriteBlock(base, prev, link, len);
    } else {
        if (joins_next)
            WriteBlock(base, offset, next_block.fNext, r + next_block.fLen);
        else
            WriteBlock(base, offset, next, r);
        SetLink(self, base, prev, offset);
    }
    // Checks the order of the whole list after the change and alters nothing. The comparison is
    // strict, as blocks that touch should have become one.
    for (int32_t off = self->fFreeList; off >= 0;) {
        const FreeBlock block = ReadBlock(base, off);
        OUTLINE_CHECK(block.fNext < 0 || off + block.fLen < block.fNext,
                      "block->fNext < 0 || off + block->fLen < block->fNext");
        if (!(block.fNext < 0 || off + block.fLen < block.fNext))
            break;
        off = block.fNext;
    }
}

}  // namespace

// Gives a range back to the list. If the list is not on yet, this turns it on, which puts
// everything stored so far below fContentStringCloseLen; the range itself is then left in place
// and not reused. Only text stored after that point can be recovered.
void TPageOutline_FreeString(TPageOutline* self, int32_t offset, int32_t n)
{
    if (!(self->fFlag & TOVA_OUTLINE_ENABLE_FREELIST))
        TPageOutline_EnableFreeList(self);
    if (offset < self->fContentStringCloseLen || n <= 0)
        return;
    // The range is given back with its padding, so the caller passes the text's own length: 13
    // bytes return 16.
    const int32_t r = Round(n, TOVA_OUTLINE_CONTSTR_ALIGN);
    // A range outside the string or overlapping a free block is a caller's
    // fault; linking it would corrupt the list, so it is refused.
    if (offset % TOVA_OUTLINE_CONTSTR_ALIGN != 0 || int64_t(offset) + r > self->fContentStringLen) {
        OUTLINE_CHECK(false, "in_off + in_len <= self->fContentStringLen");
        return;
    }
    ForgetCollapsed(self, offset, r);
    // Nothing here allocates: one lock serves the whole walk.
    char* base = LockContentString(self);
    ReturnBlock(self, base, offset, r);
    UnlockContentString(self);
}

namespace {

// Tells whether more raw bytes can simply follow this text. It must end where the last raw write
// ended, and the string must end right after that text's padding. A raw text of 13 bytes at 64
// gives fRawEnd 77 with a string length of 80; once something is stored behind it, the length no
// longer matches.
bool RawTextGoesOn(const TPageOutline* self, int32_t offset, int32_t length)
{
    return self->fRawEnd >= 0 && offset + length == self->fRawEnd &&
           Round(self->fRawEnd, TOVA_OUTLINE_CONTSTR_ALIGN) == self->fContentStringLen;
}

// Raw bytes at `start`; once the free list is on they take their length raised
// to a multiple of 8, as every range then does: a range is given back with
// that room, which must not hold the start of another text.
bool PutRaw(TPageOutline* self, int32_t start, const char* text, int32_t length)
{
    int32_t end = start + length;
    if (self->fFlag & TOVA_OUTLINE_ENABLE_FREELIST)
        end = Round(end, TOVA_OUTLINE_CONTSTR_ALIGN);
    if (tova_std_vhandle_size(self->fContentString) < end) {
        if (!GrowContentString(self, end))
            return false;
    }
    ForgetCollapsed(self, start, end - start);
    char* base = LockContentString(self);
    memcpy(base + start, text, size_t(length));
    UnlockContentString(self);
    self->fContentStringLen = end;
    // Holds the end without the padding, so the next raw piece can start directly behind the last
    // byte.
    self->fRawEnd = start + length;
    return true;
}

int32_t RawStart(const TPageOutline* self)
{
    return (self->fFlag & TOVA_OUTLINE_ENABLE_FREELIST) ? Round(self->fContentStringLen, TOVA_OUTLINE_CONTSTR_ALIGN)
                                                        : self->fContentStringLen;
}

}  // namespace

// Makes no item and reports no offset. A caller who needs the place works it out beforehand with
// RawStart, as TPageOutline_NewRawText does.
tova_bool TPageOutline_AppendRawString(TPageOutline* self, const char* text, int32_t length)
{
    if (length <= 0)
        return tova_true;
    return PutRaw(self, RawStart(self), text, length) ? tova_true : tova_false;
}

void TPageOutline_DumpFreeList(TPageOutline* self)
{
    if (!(self->fFlag & TOVA_OUTLINE_ENABLE_FREELIST))
        return;
    tovaDebugPrintfPeer("FreeList: ");
    int32_t count = 0;
    int32_t total = 0;
    const char* base = LockContentString(self);
    for (int32_t off = self->fFreeList; off >= 0;) {
        const FreeBlock block = ReadBlock(base, off);
        tovaDebugPrintfPeer("[%d %d]", off, block.fLen);
        ++count;
        total += block.fLen;
        // Tested after printing, so a damaged block still shows up in the output before the walk
        // stops.
        if (!BlockIsSane(self, off, block))
            break;
        off = block.fNext;
    }
    UnlockContentString(self);
    tovaDebugPrintfPeer("\n\tFreeListLength = %d, fContentStringLen = %d, total_of_free = %d, used = %d\n", count,
                        self->fContentStringLen, total, self->fContentStringLen - total);
}

// ---- Creating items --------------------------------------------------------------------------
namespace outline_detail {

// Makes either kind of element. The name and attribute fields are written through uSimpleElement
// for both, which relies on the two structs starting alike. On failure the attribute list is not
// touched.
tova_pix NewNamed(TPageOutline* self, int32_t type_id, const TMarkupName* name, tova_pix attrs, int32_t serial,
                  const TOutlineTypeRecord* type)
{
    const int32_t base = type_id == TOVA_OUTLINE_TYPEID_ELEMENT ? TOVA_OUTLINE_SIZE_ELEMENT
                                                                : TOVA_OUTLINE_SIZE_SIMPLE_ELEMENT;
    tova_memory_push_from(TOVA_MEMFROM_TDOCTREE);
    const tova_pix pix = NewItem(self, type_id, name, base, type, serial);
    tova_memory_pop_from();
    if (pix == tova_pix_nil)
        return pix;
    TMarkupName copy = {nullptr, 0};
    // The name copy is the second step that can fail; the bare item is then taken out of the tree
    // again, so the caller sees nil and no stray item.
    if (!TMarkupName_Copy(&copy, name)) {
        TTree_Remove(&self->fTree, pix);
        return tova_pix_nil;
    }
    auto* item = static_cast<TOutlineItem*>(TTree_LockItem(&self->fTree, pix));
    item->uSimpleElement.fName = copy;
    item->uSimpleElement.fAttrPix = attrs;
    TPageOutline_NoteHTMLName(self, item);
    TTree_UnlockItem(&self->fTree, pix);
    // Marks that at least one name needs releasing. Without this flag Tidy skips the walk over the
    // names and the string would stay referenced.
    if (TMarkupName_IsString(&copy))
        self->fFlag |= TOVA_OUTLINE_STRINGNAMES;
    return pix;
}

// Makes an item over a range that is already stored. If that fails the range is not given back:
// StoreAndMake does so for its own, and users of TPageOutline_NewTextItem keep theirs.
tova_pix NewRanged(TPageOutline* self, int32_t type_id, const TOutlineTypeRecord* type, int32_t offset,
                   int32_t length, int32_t serial)
{
    tova_memory_push_from(TOVA_MEMFROM_TDOCTREE);
    const tova_pix pix = NewItem(self, type_id, nullptr, TOVA_OUTLINE_SIZE_TEXT, type, serial);
    tova_memory_pop_from();
    if (pix == tova_pix_nil)
        return pix;
    auto* item = static_cast<TOutlineItem*>(TTree_LockItem(&self->fTree, pix));
    item->uText.fOffset = offset;
    item->uText.fLength = length;
    TTree_UnlockItem(&self->fTree, pix);
    return pix;
}

tova_pix NewPIOver(TPageOutline* self, int32_t target_offset, int32_t target_length, int32_t data_offset,
                   int32_t data_length, int32_t serial)
{
    tova_memory_push_from(TOVA_MEMFROM_TDOCTREE);
    const tova_pix pix = NewItem(self, TOVA_OUTLINE_TYPEID_PI, nullptr, TOVA_OUTLINE_SIZE_PI, &kPI, serial);
    tova_memory_pop_from();
    // Unlike NewRanged, this gives both ranges back on failure, so a caller must not free them
    // again.
    if (pix == tova_pix_nil) {
        TPageOutline_FreeString(self, target_offset, target_length);
        TPageOutline_FreeString(self, data_offset, data_length);
        return pix;
    }
    auto* item = static_cast<TOutlineItem*>(TTree_LockItem(&self->fTree, pix));
    item->uPI.fTargetOffset = target_offset;
    item->uPI.fTargetLength = target_length;
    item->uPI.fDataOffset = data_offset;
    item->uPI.fDataLength = data_length;
    TTree_UnlockItem(&self->fTree, pix);
    return pix;
}

tova_pix StoreAndMake(TPageOutline* self, int32_t type_id, const TOutlineTypeRecord* type, const char* text,
                      int32_t length, uint32_t flags, int32_t serial)
{
    int32_t off = 0;
    int32_t len = 0;
    if (!TPageOutline_StoreString(self, text, length, flags, &off, &len))
        return tova_pix_nil;
    const tova_pix pix = NewRanged(self, type_id, type, off, len, serial);
    if (pix == tova_pix_nil)
        TPageOutline_FreeString(self, off, len);
    return pix;
}

// Passing nil through lets the Add functions wrap a New call directly: a failed creation links
// nothing and is reported as it is. With no sibling named to go before, the item is added as the
// last child.
tova_pix Chain(TPageOutline* self, tova_pix parent, tova_pix pix)
{
    if (pix != tova_pix_nil)
        TTree_ChainChildBefore(&self->fTree, parent, tova_pix_nil, pix);
    return pix;
}

}  // namespace outline_detail

tova_pix TPageOutline_NewElement(TPageOutline* self, const TMarkupName* name, tova_pix attrs, int32_t serial,
                                 uint32_t variant)
{
    const TOutlineTypeRecord* type = &kElement;
    // A leaf has to be implicit as well, so the check expects both bits together. The leaf test
    // comes first, as the implicit test would match that pair too.
    if (variant & TOVA_OUTLINE_VARIANT_LEAF) {
        OUTLINE_CHECK(variant == (TOVA_OUTLINE_VARIANT_LEAF | TOVA_OUTLINE_VARIANT_IMPLICIT),
                      "in_variant_flag == (TOVA_OUTLINE_VARIANT_LEAF|TOVA_OUTLINE_VARIANT_IMPLICIT)");
        type = &kElementLeaf;
    } else if (variant & TOVA_OUTLINE_VARIANT_IMPLICIT) {
        type = &kElementImplicit;
    } else {
        OUTLINE_CHECK(variant == TOVA_FLAG_NONE, "in_var_flag == TOVA_FLAG_NONE");
    }
    return NewNamed(self, TOVA_OUTLINE_TYPEID_ELEMENT, name, attrs, serial, type);
}

tova_pix TPageOutline_AddElement(TPageOutline* self, tova_pix parent, const TMarkupName* name, tova_pix attrs,
                                 int32_t serial)
{
    return Chain(self, parent, TPageOutline_NewElement(self, name, attrs, serial, 0));
}

// The namespace is found or made first, so an element is not left without one. If the element then
// fails, the pair remains in the outline's list and serves later calls.
tova_pix TPageOutline_AddElementNS(TPageOutline* self, tova_pix parent, const TMarkupName* name, const char* uri,
                                   int32_t uri_length, const char* prefix, int32_t prefix_length, tova_pix attrs,
                                   int32_t serial)
{
    const tova_pix ns = TPageOutline_Namespace(self, uri, uri_length, prefix, prefix_length);
    if (ns == tova_pix_nil)
        return tova_pix_nil;
    const tova_pix pix = TPageOutline_NewElement(self, name, attrs, serial, 0);
    if (pix == tova_pix_nil)
        return pix;
    auto* item = static_cast<TOutlineItem*>(TTree_LockItem(&self->fTree, pix));
    item->uElement.fNamespace = ns;
    TTree_UnlockItem(&self->fTree, pix);
    return Chain(self, parent, pix);
}

tova_pix TPageOutline_NewSimpleElement(TPageOutline* self, const TMarkupName* name, tova_pix attrs, int32_t serial)
{
    return NewNamed(self, TOVA_OUTLINE_TYPEID_SIMPLE_ELEMENT, name, attrs, serial, &kSimpleElement);
}

namespace {

// What a namespace item keeps behind its pair: the next item of its bucket and
// the pair's hash.
struct NamespaceLink {
    tova_pix fNext;
    uint32_t fHash;
};

uint32_t NamespaceHash(const char* uri, int32_t uri_length, const char* prefix, int32_t prefix_length)
{
    // An empty prefix and none are different pairs, and so hash apart.
    const uint32_t uri_hash = uri_length > 0 ? uint32_t(tova_ss_hash(uri, uri_length)) : 0;
    // Adding 1 sets a present prefix apart from a missing one, which counts as 0, even if the hash
    // of an empty text is 0.
    const uint32_t prefix_hash = prefix ? uint32_t(tova_ss_hash(prefix, prefix_length > 0 ? prefix_length : 0)) + 1 : 0;
    return uri_hash * 31u + prefix_hash;
}

}  // namespace

// Returns one shared item for each distinct pair of URI and prefix, so items of one outline can be
// compared by pix. The bucket chain is searched first and a new item is made if nothing matches.
// An empty URI counts as none, but an empty prefix differs from a missing one. The item owns a
// reference to each string.
tova_pix TPageOutline_Namespace(TPageOutline* self, const char* uri, int32_t uri_length, const char* prefix,
                                int32_t prefix_length)
{
    const uint32_t hash = NamespaceHash(uri, uri_length, prefix, prefix_length);
    // The reference points into the outline's own array, not into a tree item, so it stays valid
    // while a new item is allocated below.
    tova_pix& bucket = self->fNamespaceBuckets[hash % uint32_t(TOVA_OUTLINE_HASH_BUCKETS)];
    for (tova_pix ns = bucket; ns != tova_pix_nil;) {
        struct {
            TOutlineNamespace fPair;
            NamespaceLink fLink;
        } copy;
        // Pair and link are read with one copy but written with two, the link at
        // sizeof(TOutlineNamespace). Padding between them in this struct would make the read miss
        // the link.
        static_assert(offsetof(decltype(copy), fLink) == sizeof(TOutlineNamespace));
        TVarBag_CopyOut(&self->fTree.fBag, ns, 0, sizeof(copy), &copy);
        // The hash is compared before the texts, so other pairs that share the bucket are passed
        // over without a string comparison.
        if (copy.fLink.fHash == hash) {
            const bool uri_same = copy.fPair.fURI ? uri_length > 0 &&
                                                        TFixedString_IsEqualSS(copy.fPair.fURI, uri, uri_length)
                                                  : uri_length <= 0;
            const bool prefix_same =
                copy.fPair.fPrefix ? prefix != nullptr && TFixedString_IsEqualSS(copy.fPair.fPrefix, prefix, prefix_length)
                                   : prefix == nullptr;
            if (uri_same && prefix_same)
                return ns;
        }
        ns = copy.fLink.fNext;
    }
    TOutlineNamespace made = {tova_handle_nil, tova_handle_nil};
    if (uri_length > 0) {
        made.fURI = FixedString_NewSS(uri, uri_length);
        if (!made.fURI)
            return tova_pix_nil;
    }
    if (prefix) {
        made.fPrefix = FixedString_NewSS(prefix, prefix_length);
        if (!made.fPrefix) {
            if (made.fURI)
                TFixedString_AddRefCount(made.fURI, -1);
            return tova_pix_nil;
        }
    }
    tova_memory_push_from(TOVA_MEMFROM_TDOCTREE);
    const tova_pix ns = TTree_NewZeroItem(&self->fTree, int32_t(sizeof(TOutlineNamespace) + sizeof(NamespaceLink)));
    tova_memory_pop_from();
    if (ns == tova_pix_nil) {
        if (made.fURI)
            TFixedString_AddRefCount(made.fURI, -1);
        if (made.fPrefix)
            TFixedString_AddRefCount(made.fPrefix, -1);
        return ns;
    }
    const NamespaceLink link = {bucket, hash};
    // The item is filled completely before it is linked anywhere. It then joins the list that
    // ReleaseNamespaces walks and becomes the head of its bucket, with the old head as its next.
    TVarBag_CopyIn(&self->fTree.fBag, ns, 0, sizeof(made), &made);
    TVarBag_CopyIn(&self->fTree.fBag, ns, int32_t(sizeof(made)), sizeof(link), &link);
    TTree_ChainChildBefore(&self->fTree, self->fNamespaceList, tova_pix_nil, ns);
    bucket = ns;
    return ns;
}

// The handle is returned without a new reference. It lives as long as the namespace item's own,
// which is dropped in TPageOutline_Tidy.
TFixedString TPageOutline_NamespacePrefix(TPageOutline* self, tova_pix ns)
{
    if (ns == tova_pix_nil)
        return tova_handle_nil;
    TOutlineNamespace copy;
    TVarBag_CopyOut(&self->fTree.fBag, ns, 0, sizeof(copy), &copy);
    return copy.fPrefix;
}

void TPageOutline_ElementNamespace(TPageOutline* self, tova_pix element, TFixedString* out_uri,
                                   TFixedString* out_prefix)
{
    *out_uri = tova_handle_nil;
    *out_prefix = tova_handle_nil;
    const TOutlineItem item = TPageOutline_CopyItem(self, element);
    // Other kinds of item hold different data where an element has its namespace, so the id is
    // tested before the field is read. Both results stay nil for them and for an element without a
    // namespace.
    if (!TOutline_IsElementID(item.uObject.fType->fID) || item.uSimpleElement.fNamespace == tova_pix_nil)
        return;
    TOutlineNamespace copy;
    TVarBag_CopyOut(&self->fTree.fBag, item.uSimpleElement.fNamespace, 0, sizeof(copy), &copy);
    *out_uri = copy.fURI;
    *out_prefix = copy.fPrefix;
}

tova_pix TPageOutline_NewText(TPageOutline* self, const char* text, int32_t length, uint32_t flags, int32_t serial)
{
    return StoreAndMake(self, TOVA_OUTLINE_TYPEID_TEXT, &kText, text, length, flags, serial);
}

tova_pix TPageOutline_AddText(TPageOutline* self, tova_pix parent, const char* text, int32_t length, uint32_t flags,
                              int32_t serial)
{
    return Chain(self, parent, TPageOutline_NewText(self, text, length, flags, serial));
}

tova_pix TPageOutline_NewTextItem(TPageOutline* self, int32_t offset, int32_t length, int32_t serial)
{
    return NewRanged(self, TOVA_OUTLINE_TYPEID_TEXT, &kText, offset, length, serial);
}

// An ordinary text item apart from its type record, which is what tells it from other text. Flags
// of 0 mean that spaces are collapsed.
tova_pix TPageOutline_NewNbspText(TPageOutline* self, const char* text, int32_t length, int32_t serial)
{
    return StoreAndMake(self, TOVA_OUTLINE_TYPEID_TEXT, &kTextNbsp, text, length, 0, serial);
}

tova_pix TPageOutline_AddNbspText(TPageOutline* self, tova_pix parent, const char* text, int32_t length,
                                  int32_t serial)
{
    return Chain(self, parent, TPageOutline_NewNbspText(self, text, length, serial));
}

// The text passed in is ignored; the item stores a single "-", and its type record marks it as
// this kind of text.
tova_pix TPageOutline_NewShyText(TPageOutline* self, const char*, int32_t, int32_t serial)
{
    return StoreAndMake(self, TOVA_OUTLINE_TYPEID_TEXT, &kTextShy, "-", 1, 0, serial);
}

tova_pix TPageOutline_AddShyText(TPageOutline* self, tova_pix parent, const char* text, int32_t length,
                                 int32_t serial)
{
    return Chain(self, parent, TPageOutline_NewShyText(self, text, length, serial));
}

// Stored with flags 0, so line breaks and runs of spaces inside the comment become single spaces.
tova_pix TPageOutline_NewComment(TPageOutline* self, const char* text, int32_t length, int32_t serial)
{
    return StoreAndMake(self, TOVA_OUTLINE_TYPEID_COMMENT, &kComment, text, length, 0, serial);
}

tova_pix TPageOutline_AddComment(TPageOutline* self, tova_pix parent, const char* text, int32_t length,
                                 int32_t serial)
{
    return Chain(self, parent, TPageOutline_NewComment(self, text, length, serial));
}

tova_pix TPageOutline_NewCDATA(TPageOutline* self, const char* text, int32_t length, uint32_t flags, int32_t serial)
{
    return StoreAndMake(self, TOVA_OUTLINE_TYPEID_CDATASECTION, &kCDATA, text, length, flags, serial);
}

tova_pix TPageOutline_AddCDATA(TPageOutline* self, tova_pix parent, const char* text, int32_t length, uint32_t flags,
                               int32_t serial)
{
    return Chain(self, parent, TPageOutline_NewCDATA(self, text, length, flags, serial));
}

// The second store may move the string, but the first range is kept as an offset and stays right.
// If the second store fails, the first range is given back here; after that NewPIOver takes care
// of both.
tova_pix TPageOutline_NewPI(TPageOutline* self, const char* target, int32_t target_length, const char* data,
                            int32_t data_length, int32_t serial)
{
    int32_t toff = 0, tlen = 0, doff = 0, dlen = 0;
    if (!TPageOutline_StoreString(self, target, target_length, 0, &toff, &tlen))
        return tova_pix_nil;
    if (!TPageOutline_StoreString(self, data, data_length, 0, &doff, &dlen)) {
        TPageOutline_FreeString(self, toff, tlen);
        return tova_pix_nil;
    }
    return NewPIOver(self, toff, tlen, doff, dlen, serial);
}

tova_pix TPageOutline_AddPI(TPageOutline* self, tova_pix parent, const char* target, int32_t target_length,
                            const char* data, int32_t data_length, int32_t serial)
{
    return Chain(self, parent, TPageOutline_NewPI(self, target, target_length, data, data_length, serial));
}

tova_pix TPageOutline_NewRawText(TPageOutline* self, const char* text, int32_t length)
{
    const int32_t before = self->fContentStringLen;
    const int32_t raw_end = self->fRawEnd;
    // Worked out before the append, with the same rule the append uses, because the append moves
    // the end of the string. An empty text gets the current end and length 0, and writes nothing.
    const int32_t start = length > 0 ? RawStart(self) : before;
    if (!TPageOutline_AppendRawString(self, text, length))
        return tova_pix_nil;
    const tova_pix pix = NewRanged(self, TOVA_OUTLINE_TYPEID_TEXT, &kText, start, length > 0 ? length : 0, -1);
    if (pix == tova_pix_nil) {
        // The bytes were just added at the end, so resetting the two marks takes them back.
        // FreeString would not do here: it could turn the free list on as a side effect.
        self->fContentStringLen = before;
        self->fRawEnd = raw_end;
    }
    return pix;
}

tova_pix TPageOutline_AddRawText(TPageOutline* self, tova_pix parent, const char* text, int32_t length)
{
    // With the free list on, raw texts no longer lie back to back; the bytes
    // that would have followed the last child's raw text join it instead, as
    // merging the two adjacent texts would.
    const tova_pix last = (self->fFlag & TOVA_OUTLINE_ENABLE_FREELIST) && length > 0
                              ? TTree_LastChild(&self->fTree, parent)
                              : tova_pix_nil;
    if (last != tova_pix_nil) {
        const TOutlineItem item = TPageOutline_CopyItem(self, last);
        // Compares the record itself, not the id, so nbsp and shy texts are not extended.
        if (item.uObject.fType == &kText && RawTextGoesOn(self, item.uText.fOffset, item.uText.fLength)) {
            // Starts at fRawEnd, inside the padding. For a text of 13 bytes at 64, 5 more go to
            // 77, fRawEnd becomes 82 and the string length 88. The item's length is raised to 18
            // afterwards, so a failed write leaves it correct.
            if (!PutRaw(self, self->fRawEnd, text, length))
                return tova_pix_nil;
            auto* data = static_cast<TOutlineItem*>(TTree_LockItem(&self->fTree, last));
            data->uText.fLength += length;
            TTree_UnlockItem(&self->fTree, last);
            // The result is the existing last child, not a new item, so the caller can't count on
            // a fresh pix for each call.
            return last;
        }
    }
    return Chain(self, parent, TPageOutline_NewRawText(self, text, length));
}
