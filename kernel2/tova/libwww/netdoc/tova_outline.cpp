// The document tree, its attribute names and lists, node lists and the
// markup-language schema registry.
#include "tova/libwww/netdoc/tova_outline.h"

#include "tova/libtova/clib/tova_clib.h"
#include "tova/libtova/token/tova_token_tables.h"
#include "tova/libwww/netdoc/tova_html_elements.h"

namespace tova2 {

// Keeps a parsed document as a tree of items, with all text and attribute values in one growing
// byte buffer that items refer to by offset and length. Setup makes the buffer, tree and root; the
// Make functions create free items, the Add functions also chain them under a parent, and Teardown
// releases everything. Attribute lists and node lists are nodes of the same tree, so they depend
// on the outline's life. Names are either token entries or counted fixed strings, which must be
// tidied before their nodes go. The schema registry maps languages to the lookups that supply
// those entries.
const TXXMLLanguage cTova_XXMLLanguages[TOVA_XXML_LANGUAGE_COUNT] = {
    {"UNKNOWN", 0},      {"ANON", 3}, {"HTML", 9}, {"XHTML", 8},      {"WML", 0},
    {"SMIL", 0},         {"SVG", 0},  {"VXML", 0}, {"XML-EVENTS", 0}, {"XHTML+VOICE", 0},
};

// The 9 matches the nine characters of the name; TAttrName_LockText hands out an entry's name with
// its stored length, so the two must agree.
const TToken cTova_UnknownAttrEntry = {">UNKNOWN<", 0, TOVA_TOKEN_CHAIN_END, -1, 9};

namespace {

// Items point at these shared records instead of holding a copy. TPageOutline_JoinTexts compares
// the addresses, so each kind of text needs exactly one record.
constexpr TOutlineItemType kRootType = {TOVA_OUTLINE_TYPEID_ROOT, 0};
constexpr TOutlineItemType kElementType = {TOVA_OUTLINE_TYPEID_ELEMENT, 0};
constexpr TOutlineItemType kTextType = {TOVA_OUTLINE_TYPEID_TEXT, TOVA_OUTLINE_TEXT_PLAIN};
constexpr TOutlineItemType kLiteralType = {TOVA_OUTLINE_TYPEID_TEXT, TOVA_OUTLINE_TEXT_LITERAL};
constexpr TOutlineItemType kSoftHyphenType = {TOVA_OUTLINE_TYPEID_TEXT, TOVA_OUTLINE_TEXT_SOFT_HYPHEN};

// The condition text shown by the assertions in TPageOutline_AttrListOf and ElementList.
constexpr const char* kNotElement =
    "item->uObject.fType->fID == TOVA_OUTLINE_TYPEID_ELEMENT || item->uObject.fType->fID == "
    "TOVA_OUTLINE_TYPEID_SIMPLE_ELEMENT";

// Takes an unsigned byte on purpose: with a signed char, bytes from 0x80 up would be negative and
// count as white, which would eat parts of UTF-8 characters. The control characters, zero
// included, do count as white.
bool IsWhite(uint8_t c) { return c <= 0x20 || c == 0x7F; }
bool IsElementType(const TOutlineItem* item)
{
    return item->fType->fID == TOVA_OUTLINE_TYPEID_ELEMENT || item->fType->fID == TOVA_OUTLINE_TYPEID_SIMPLE_ELEMENT;
}

// A missing, zero or negative width becomes 8. The result is therefore at least 1, which the
// division in Lines depends on.
int32_t TabWidth(const TPageOutline* outline)
{
    const int32_t w = outline->fTabWidth ? *outline->fTabWidth : 8;
    return w > 0 ? w : 8;
}

// The size procedure may enlarge an item, for data kept behind the base record, but a smaller
// answer is raised to the base, so the fields written here fit.
int32_t ItemSize(TPageOutline* outline, int32_t kind, const TAttrName* name, int32_t base)
{
    if (!outline->fItemSize)
        return base;
    const int32_t size = outline->fItemSize(kind, name, base);
    return size < base ? base : size;
}

// Grows the buffer to hold `need` bytes, in steps of 4096.
bool Reserve(TPageOutline* outline, int64_t need)
{
    // The limit leaves room for one more step, so that rounding up below cannot pass the int32_t
    // range.
    if (need > INT32_MAX - TOVA_OUTLINE_TEXT_STEP)
        return false;
    if (need <= tova_std_vhandle_size(outline->fText))
        return true;
    // Rounds up to whole steps: a need of 4097 gives (4097 + 4095) / 4096 = 2 steps, or 8192
    // bytes.
    const int32_t size = int32_t((need + TOVA_OUTLINE_TEXT_STEP - 1) / TOVA_OUTLINE_TEXT_STEP * TOVA_OUTLINE_TEXT_STEP);
    TovaMemoryFromScope from(TOVA_MEMFROM_TDOCTREE);
    return tova_std_vhandle_realloc(outline->fText, size) != 0;
}

// The three store modes, into `out` (room checked by the caller); the bytes written.
int32_t Collapse(const char* text, int32_t length, char* out)
{
    // Each run of white bytes becomes one space, at the ends too: two spaces, "a", a tab, a
    // newline and "b" give " a b". The output cannot be longer than the input, so `length` bytes
    // of room are enough.
    int32_t n = 0;
    for (int32_t i = 0; i < length;) {
        if (IsWhite(uint8_t(text[i]))) {
            while (i < length && IsWhite(uint8_t(text[i])))
                ++i;
            out[n++] = ' ';
        } else {
            out[n++] = text[i++];
        }
    }
    return n;
}

// Turns CR LF, a lone CR and a lone LF into one LF each, and can replace tabs by spaces. The
// column is counted in bytes and starts at 0 on each call, so tab stops are relative to the start
// of the text passed in, not to what was stored before it.
int32_t Lines(const char* text, int32_t length, bool expand_tabs, int32_t width, char* out)
{
    int32_t n = 0;
    int32_t column = 0;
    for (int32_t i = 0; i < length; ++i) {
        const char c = text[i];
        if (c == '\r' || c == '\n') {
            if (c == '\r' && i + 1 < length && text[i + 1] == '\n')
                ++i;
            out[n++] = '\n';
            column = 0;
        } else if (c == '\t' && expand_tabs) {
            // Moves to the next multiple of the width: at column 3 with width 8 the stop is 11 / 8
            // * 8 = 8, five spaces. At column 8 it is 16, so a tab on a stop still adds a full
            // eight.
            const int32_t stop = (column + width) / width * width;
            for (; column < stop; ++column)
                out[n++] = ' ';
        } else {
            out[n++] = c;
            ++column;
        }
    }
    return n;
}

// The node comes back zeroed and not chained to a parent. Its fType is still nil, so the caller
// must set it before anything asks for the item's kind.
tova_pix NewItem(TPageOutline* outline, int32_t kind, const TAttrName* name, int32_t base)
{
    TovaMemoryFromScope from(TOVA_MEMFROM_TDOCTREE);
    return TTree_AddZeroNode(&outline->fTree, ItemSize(outline, kind, name, base));
}

// Makes an item over bytes already in the buffer. The range is not checked, so offset and length
// must come from an earlier store.
tova_pix MakeTextOfType(TPageOutline* outline, const TOutlineItemType* type, int32_t offset, int32_t length)
{
    const tova_pix pix = NewItem(outline, TOVA_OUTLINE_TYPEID_TEXT, nullptr, TOVA_OUTLINE_TEXT_SIZE);
    if (!pix)
        return tova_pix_nil;
    auto* text = static_cast<TOutlineText*>(TTree_LockItem(&outline->fTree, pix));
    text->fType = type;
    text->fOffset = offset;
    text->fLength = length;
    TTree_UnlockItem(&outline->fTree, pix);
    return pix;
}

// Stores and makes an item over what was stored; the space goes back on failure.
tova_pix StoreAndMake(TPageOutline* outline, const TOutlineItemType* type, const char* text, int32_t length,
                      bool convert, bool tab_flag, bool expand)
{
    // Remembered so that a failed item can give its bytes back by resetting fUsed. This works
    // because stores only append. A failed store has not moved fUsed and needs no undoing.
    const int32_t used = outline->fUsed;
    int32_t offset = 0;
    int32_t stored = 0;
    if (!TPageOutline_StoreText(outline, text, length, convert, tab_flag, expand, &offset, &stored))
        return tova_pix_nil;
    const tova_pix pix = MakeTextOfType(outline, type, offset, stored);
    if (!pix)
        outline->fUsed = used;
    return pix;
}

// Appends as the last child, which is what the nil "before" argument asks for. A nil item passes
// straight through, so the Add functions can hand on the result of a Make function unchecked.
tova_pix Chain(TPageOutline* outline, tova_pix parent, tova_pix pix)
{
    if (pix)
        TTree_ChainChildBefore(&outline->fTree, parent, tova_pix_nil, pix);
    return pix;
}

TOutlineItem* LockItem(TPageOutline* outline, tova_pix pix)
{
    return static_cast<TOutlineItem*>(TTree_LockItem(&outline->fTree, pix));
}
void UnlockItem(TPageOutline* outline, tova_pix pix) { TTree_UnlockItem(&outline->fTree, pix); }

TAttrListData* LockList(TPageOutline* outline, tova_pix list)
{
    return static_cast<TAttrListData*>(TTree_LockItem(&outline->fTree, list));
}

}  // namespace

// ---- Attribute names -------------------------------------------------------------------

tova_bool TAttrName_InitKnown(TAttrName* name, const TXXMLLanguage* language, const TToken* entry)
{
    // Stores the entry's address, not a copy, so the entry must outlive the name. Languages
    // flagged TOVA_XXML_LANG_TEXT are refused: that flag decides whether fWord is read as a
    // pointer or as a fixed string id.
    name->fLanguage = language;
    name->fWord = 0;
    if (!language || (language->fFlags & TOVA_XXML_LANG_TEXT) || !entry)
        return tova_false;
    name->fWord = reinterpret_cast<uintptr_t>(entry);
    return tova_true;
}

tova_bool TAttrName_InitText(TAttrName* name, const TXXMLLanguage* language, const char* text, int32_t length)
{
    // The counterpart for text languages. The name holds a reference to the fixed string until
    // TAttrName_Tidy. On failure fWord is 0, so the name counts as unset and may still be tidied.
    name->fLanguage = language;
    name->fWord = 0;
    if (!language || !(language->fFlags & TOVA_XXML_LANG_TEXT) || !text || length < 0)
        return tova_false;
    TovaMemoryFromScope from(TOVA_MEMFROM_TDOCTREE);
    const TFixedString fixed = FixedString_NewSS(text, length);
    if (!fixed)
        return tova_false;
    name->fWord = fixed.fId;
    return tova_true;
}

tova_bool TAttrName_IsText(const TAttrName* name)
{
    return name->fLanguage && (name->fLanguage->fFlags & TOVA_XXML_LANG_TEXT) ? tova_true : tova_false;
}

const TToken* TAttrName_Entry(const TAttrName* name)
{
    return TAttrName_IsText(name) ? nullptr : reinterpret_cast<const TToken*>(name->fWord);
}

TFixedString TAttrName_Text(const TAttrName* name)
{
    return TAttrName_IsText(name) ? TFixedString{uint32_t(name->fWord)} : TFixedString{0};
}

// The plain assignment copies the id, and FixedString_NewFS then takes a reference for the copy.
// Without it, tidying both names would release the string twice. Whatever dst held before is
// overwritten without being released, so it must be unset or tidied.
tova_bool TAttrName_Copy(TAttrName* dst, const TAttrName* src)
{
    *dst = *src;
    if (TAttrName_IsText(src) && src->fWord) {
        TovaMemoryFromScope from(TOVA_MEMFROM_TDOCTREE);
        FixedString_NewFS(TAttrName_Text(src));
    }
    return tova_true;
}

// Clearing fWord makes a second call do nothing and makes the name unset, so lookups pass over it.
// The language stays.
void TAttrName_Tidy(TAttrName* name)
{
    if (TAttrName_IsText(name) && name->fWord)
        TFixedString_Delete(TAttrName_Text(name));
    name->fWord = 0;
}

tova_bool TAttrName_IsSet(const TAttrName* name) { return name->fWord != 0 ? tova_true : tova_false; }

// An unset name yields an empty text and false, not nil pointers. For a fixed string the text is
// held by a lock, so each call needs its TAttrName_UnlockText, which takes no action for unset
// names and token entries.
tova_bool TAttrName_LockText(const TAttrName* name, const char** out_text, int32_t* out_length)
{
    if (!name->fWord) {
        *out_text = "";
        *out_length = 0;
        return tova_false;
    }
    if (TAttrName_IsText(name)) {
        const TFixedString fixed = TAttrName_Text(name);
        auto* block = static_cast<TFixedStringBlock*>(tova_std_handle_lock(fixed));
        *out_text = block->fText;
        *out_length = block->fLength;
    } else {
        const TToken* entry = TAttrName_Entry(name);
        *out_text = entry->fName;
        *out_length = entry->fLength;
    }
    return tova_true;
}

void TAttrName_UnlockText(const TAttrName* name)
{
    if (name->fWord && TAttrName_IsText(name))
        tova_std_handle_unlock(TAttrName_Text(name));
}

namespace {

// The anonymous language agrees with every other one, so a name without a known language can still
// be compared by its text.
bool SameLanguages(const TXXMLLanguage* a, const TXXMLLanguage* b)
{
    return a == b || a == cTova_LangAnonymous || b == cTova_LangAnonymous;
}

bool TextsEqual(const TXXMLLanguage* language, const char* a, int32_t a_length, const char* b, int32_t b_length)
{
    const bool nocase = language && (language->fFlags & TOVA_XXML_LANG_NOCASE);
    return nocase ? tova_ss_iequal_ss(a, a_length, b, b_length) : tova_ss_equal_ss(a, a_length, b, b_length);
}

}  // namespace

// Two ways to match. With a nil text, the name must be a token entry with the given id and exactly
// the same language; the anonymous language gets no exception there. With a text, the spelling
// decides, in the case rule of the name's own language. An unset name matches nothing, which is
// how removed attributes stay out of searches.
tova_bool TAttrName_Matches(const TAttrName* name, const char* text, int32_t length, int32_t token,
                            const TXXMLLanguage* language)
{
    if (!name->fWord)
        return tova_false;
    if (!text) {
        const TToken* entry = TAttrName_Entry(name);
        return entry && name->fLanguage == language && entry->fID == token ? tova_true : tova_false;
    }
    if (!SameLanguages(name->fLanguage, language))
        return tova_false;
    const char* own = nullptr;
    int32_t own_length = 0;
    TAttrName_LockText(name, &own, &own_length);
    const bool equal = TextsEqual(name->fLanguage, own, own_length, text, length);
    TAttrName_UnlockText(name);
    return equal ? tova_true : tova_false;
}

// Two unset names are not equal. Two text names compare by fixed string id and two token names by
// token id, neither touching the characters. Only a mixed pair needs its spelling compared.
tova_bool TAttrName_Equals(const TAttrName* a, const TAttrName* b)
{
    if (!a->fWord || !b->fWord || !SameLanguages(a->fLanguage, b->fLanguage))
        return tova_false;
    const bool a_text = TAttrName_IsText(a);
    const bool b_text = TAttrName_IsText(b);
    if (a_text && b_text)
        return a->fWord == b->fWord ? tova_true : tova_false;
    if (!a_text && !b_text)
        return TAttrName_Entry(a)->fID == TAttrName_Entry(b)->fID ? tova_true : tova_false;
    const char* b_name = nullptr;
    int32_t b_length = 0;
    TAttrName_LockText(b, &b_name, &b_length);
    // The languages were found compatible above, so a's own language is passed to get through the
    // same test in TAttrName_Matches; b's name is given as text, and the token 0 goes unused.
    const tova_bool equal = TAttrName_Matches(a, b_name, b_length, 0, a->fLanguage);
    TAttrName_UnlockText(b);
    return equal;
}

// ---- Tree life cycle -------------------------------------------------------------------

tova_pix TPageOutline_MakeRoot(TPageOutline* outline)
{
    // Used by TPageOutline_Setup, and installs the new node as the tree's root without removing an
    // earlier one.
    const tova_pix root = NewItem(outline, TOVA_OUTLINE_TYPEID_ROOT, nullptr, TOVA_OUTLINE_ROOT_SIZE);
    if (!root)
        return tova_pix_nil;
    LockItem(outline, root)->fType = &kRootType;
    UnlockItem(outline, root);
    TTree_SetRoot(&outline->fTree, root);
    return root;
}

// Overwrites the whole record without releasing anything, so the outline must be fresh or torn
// down. fTabWidth is the one field carried over, which means it has to hold a valid pointer or nil
// even before the first call.
tova_bool TPageOutline_Setup(TPageOutline* outline, TOutlineItemSizeProc item_size)
{
    const int32_t* tab_width = outline->fTabWidth;
    *outline = TPageOutline{};
    outline->fTabWidth = tab_width;
    outline->fItemSize = item_size;
    outline->fCharSet = -1;
    outline->fDeclaredCharSet = -1;
    TovaMemoryFromScope from(TOVA_MEMFROM_TDOCTREE);
    outline->fText = tova_std_vhandle_alloc(TOVA_OUTLINE_TEXT_STEP);
    if (!outline->fText)
        return tova_false;
    // From here on a failure undoes the steps already taken, in reverse order, and leaves fText
    // nil, so the caller gets false and an outline without a text buffer.
    if (!TTree_Init(&outline->fTree)) {
        tova_std_vhandle_free(outline->fText);
        outline->fText = tova_vhandle_nil;
        return tova_false;
    }
    if (!TPageOutline_MakeRoot(outline)) {
        TTree_Reset(&outline->fTree);
        TMemNode_Done(&outline->fTree.fBag.fNode);
        tova_std_vhandle_free(outline->fText);
        outline->fText = tova_vhandle_nil;
        return tova_false;
    }
    outline->fReadable = outline->fTree.fRootPix;
    return tova_true;
}

namespace {

int32_t TidyStep(tova_pix, int32_t, void* data, void* user)
{
    // Only elements own names, their own and those in their lists; text items and the root have
    // nothing to release. Returning 0 keeps the walk going.
    auto* item = static_cast<TOutlineItem*>(data);
    if (item && IsElementType(item))
        TOutlineItem_TidyNames(item, static_cast<TPageOutline*>(user));
    return 0;
}

}  // namespace

// Fixed strings live outside the tree, so their references must be given back while the nodes can
// still be walked. The flag saves that walk for a document whose names are all token entries,
// which own nothing.
void TPageOutline_Teardown(TPageOutline* outline)
{
    if ((outline->fFlag & TOVA_OUTLINE_TEXT_NAMES) && outline->fTree.fRootPix)
        TTree_ForEach(&outline->fTree, TOVA_TREE_FOREACH_DOWN, outline->fTree.fRootPix, TidyStep, outline, nullptr);
    TTree_Reset(&outline->fTree);
    TMemNode_Done(&outline->fTree.fBag.fNode);
    if (outline->fText)
        tova_std_vhandle_free(outline->fText);
    // fItemSize and fTabWidth are left in place, and TPageOutline_Restart relies on that to set up
    // again with the same procedure and tab width.
    outline->fText = tova_vhandle_nil;
    outline->fUsed = 0;
    outline->fFlag = 0;
    outline->fReadable = tova_pix_nil;
}

// All item numbers, offsets and locked pointers from before are void afterwards. If the setup
// fails, the old document is gone as well.
tova_bool TPageOutline_Restart(TPageOutline* outline)
{
    const TOutlineItemSizeProc item_size = outline->fItemSize;
    TPageOutline_Teardown(outline);
    return TPageOutline_Setup(outline, item_size);
}

tova_pix TPageOutline_RootForWriting(TPageOutline* outline, int32_t value)
{
    outline->fWrite = value;
    return outline->fTree.fRootPix;
}

void TPageOutline_FitText(TPageOutline* outline)
{
    // Drops the unused tail of the last step, and asks for at least 1 byte so that the handle is
    // not resized to nothing. The result is ignored because this only saves memory. Text can still
    // be stored later: Reserve looks at the real size and grows again.
    if (outline->fText && tova_std_vhandle_size(outline->fText) > outline->fUsed)
        (void)tova_std_vhandle_realloc(outline->fText, outline->fUsed > 0 ? outline->fUsed : 1);
}

// The pointer holds until the unlock. A later store may move the buffer, which is why items and
// attributes keep offsets and not pointers.
const char* TPageOutline_LockText(TPageOutline* outline)
{
    return static_cast<const char*>(tova_std_vhandle_lock(outline->fText));
}
void TPageOutline_UnlockText(TPageOutline* outline) { tova_std_vhandle_unlock(outline->fText); }

// ---- Text ------------------------------------------------------------------------------

tova_bool TPageOutline_StoreText(TPageOutline* outline, const char* text, int32_t length, tova_bool convert,
                                 tova_bool tab_flag, tova_bool expand, int32_t* out_offset, int32_t* out_length)
{
    // Set before the early return, so an empty or nil text succeeds with a valid offset and length
    // 0. Such a store takes no bytes.
    if (out_offset)
        *out_offset = outline->fUsed;
    if (out_length)
        *out_length = 0;
    if (length <= 0 || !text)
        return tova_true;
    const int32_t width = TabWidth(outline);
    // Tabs become spaces only when lines are converted, expansion is asked for and tab_flag is
    // off. Otherwise a converted text keeps its tabs as they are.
    const bool tabs = convert && expand && !tab_flag;
    // The room is taken for the worst case, where each byte is a tab: 10 bytes at width 8 reserve
    // 80. The sum is made in 64 bits because length * width can pass the int32_t range. fUsed then
    // grows by the bytes really written.
    const int64_t worst = int64_t(outline->fUsed) + (tabs ? int64_t(length) * width : int64_t(length));
    if (!Reserve(outline, worst))
        return tova_false;
    char* buffer = static_cast<char*>(tova_std_vhandle_lock(outline->fText));
    char* out = buffer + outline->fUsed;
    const int32_t written = !convert ? Collapse(text, length, out) : Lines(text, length, tabs, width, out);
    tova_std_vhandle_unlock(outline->fText);
    outline->fUsed += written;
    if (out_length)
        *out_length = written;
    return tova_true;
}

tova_bool TPageOutline_CopyPreformatted(TPageOutline* outline, const char* text, int32_t length, tova_bool tab_flag,
                                        int32_t* out_offset, int32_t* out_length)
{
    // Line breaks are normalised, and tabs expanded unless tab_flag is set. The caller gets the
    // range and makes the item later, for instance with TPageOutline_MakeTextItem.
    return TPageOutline_StoreText(outline, text, length, tova_true, tab_flag, tova_true, out_offset, out_length);
}

tova_pix TPageOutline_MakeText(TPageOutline* outline, const char* text, int32_t length, tova_bool preformatted,
                               tova_bool tab_flag)
{
    // One argument sets both conversion and expansion: preformatted text keeps its spaces and
    // lines, other text has its white runs collapsed as it is stored.
    return StoreAndMake(outline, &kTextType, text, length, preformatted != 0, tab_flag != 0, preformatted != 0);
}

tova_pix TPageOutline_MakeLiteral(TPageOutline* outline, const char* text, int32_t length)
{
    // White runs are collapsed here too, since conversion is off. The literal type matters later:
    // TPageOutline_JoinTexts leaves such items apart and TPageOutline_CollectText adds them
    // untrimmed.
    return StoreAndMake(outline, &kLiteralType, text, length, false, false, false);
}

tova_pix TPageOutline_MakeSoftHyphen(TPageOutline* outline)
{
    // Each soft hyphen stores a "-" of its own, so its item has a real range in the buffer like
    // any other text.
    return StoreAndMake(outline, &kSoftHyphenType, "-", 1, false, false, false);
}

tova_pix TPageOutline_MakeTextItem(TPageOutline* outline, int32_t offset, int32_t length)
{
    // For text that is already stored. Several items may cover the same bytes, since none of them
    // owns its range.
    return MakeTextOfType(outline, &kTextType, offset, length);
}
tova_pix TPageOutline_MakeLiteralItem(TPageOutline* outline, int32_t offset, int32_t length)
{
    return MakeTextOfType(outline, &kLiteralType, offset, length);
}
tova_pix TPageOutline_MakeSoftHyphenItem(TPageOutline* outline, int32_t offset, int32_t length)
{
    return MakeTextOfType(outline, &kSoftHyphenType, offset, length);
}

tova_pix TPageOutline_AddText(TPageOutline* outline, tova_pix parent, const char* text, int32_t length,
                              tova_bool preformatted, tova_bool tab_flag)
{
    return Chain(outline, parent, TPageOutline_MakeText(outline, text, length, preformatted, tab_flag));
}
tova_pix TPageOutline_AddLiteral(TPageOutline* outline, tova_pix parent, const char* text, int32_t length)
{
    return Chain(outline, parent, TPageOutline_MakeLiteral(outline, text, length));
}
tova_pix TPageOutline_AddSoftHyphen(TPageOutline* outline, tova_pix parent)
{
    return Chain(outline, parent, TPageOutline_MakeSoftHyphen(outline));
}

// Merges neighbouring plain text children whose bytes lie end to end in the buffer, so no text is
// moved. It goes from the last child to the first: with (0,5), (5,3) and (8,2), the third joins
// the second to (5,5), and that joins the first to (0,10).
void TPageOutline_JoinTexts(TPageOutline* outline, tova_pix item)
{
    TTree* tree = &outline->fTree;
    tova_pix child = TTree_LastChild(tree, item);
    while (child) {
        // The first child is recognised by comparison, which ends the walk there. The neighbour is
        // fetched before any removal, because the removed child can no longer be asked for it.
        const tova_pix prev = TTree_FirstChild(tree, item) == child ? tova_pix_nil : TTree_Prev(tree, child);
        if (!prev)
            break;
        auto* a = static_cast<TOutlineText*>(TTree_LockItem(tree, prev));
        auto* b = static_cast<TOutlineText*>(TTree_LockItem(tree, child));
        // Both must be plain, and the second must start where the first ends. Anything stored
        // between them leaves a gap, and the two then stay apart.
        const bool join = a->fType == &kTextType && b->fType == &kTextType && a->fOffset + a->fLength == b->fOffset;
        if (join)
            a->fLength += b->fLength;
        TTree_UnlockItem(tree, child);
        TTree_UnlockItem(tree, prev);
        // Removed only after both locks are given back.
        if (join)
            TTree_Remove(tree, child);
        child = prev;
    }
}

// Adds one run of a longer text, so it has to look at what earlier runs left in the editor.
// Leading white is dropped only while nothing has been written yet, and trailing white only in the
// run marked `last`; white between runs is thus kept. A run that trims down to nothing is a
// success.
tova_bool TPageOutline_AppendTrimmed(TString string, TStringEditor* editor, const char* text, int32_t length,
                                     int32_t flags, tova_bool last)
{
    const bool trim_lead = (flags & TOVA_OUTLINE_COLLECT_TRIM) != 0;
    const bool trim_tail = trim_lead && last;
    const bool collapse = (flags & TOVA_OUTLINE_COLLECT_COLLAPSE) != 0;
    if (trim_lead && editor->fOffset == 0)
        while (length > 0 && IsWhite(uint8_t(*text))) {
            ++text;
            --length;
        }
    if (trim_tail)
        while (length > 0 && IsWhite(uint8_t(text[length - 1])))
            --length;
    if (length <= 0)
        return tova_true;
    if (!collapse)
        return TStringEditor_InsertSS(string, editor, text, length);
    // A run right after a white byte already written adds nothing.
    for (int32_t i = 0; i < length;) {
        if (IsWhite(uint8_t(text[i]))) {
            while (i < length && IsWhite(uint8_t(text[i])))
                ++i;
            // Looks at the last byte written, which may come from the run before: "a " followed by
            // " b" gives "a b", with one space.
            const bool after_white = editor->fOffset > 0 && IsWhite(uint8_t(editor->fBuffer[editor->fOffset - 1]));
            if (!after_white && !TStringEditor_InsertChar(string, editor, ' '))
                return tova_false;
        } else {
            // Copies the whole stretch up to the next white byte in one insert.
            int32_t j = i;
            while (j < length && !IsWhite(uint8_t(text[j])))
                ++j;
            if (!TStringEditor_InsertSS(string, editor, text + i, j - i))
                return tova_false;
            i = j;
        }
    }
    return tova_true;
}

// Collects the first unbroken row of text children: items before it are skipped, and the first
// child of another kind after it ends the collection. On success the caller owns *out_string; on
// an error it is nil, with TOVA_E_NOTFOUND when the item has no text child.
int32_t TPageOutline_CollectText(TPageOutline* outline, tova_pix item, TString* out_string, int32_t flags)
{
    *out_string = tova_vhandle_nil;
    TTree* tree = &outline->fTree;
    tova_pix child = TTree_FirstChild(tree, item);
    while (child) {
        const bool text = LockItem(outline, child)->fType->fID == TOVA_OUTLINE_TYPEID_TEXT;
        UnlockItem(outline, child);
        if (text)
            break;
        child = TTree_Next(tree, child);
    }
    if (!child)
        return TOVA_E_NOTFOUND;
    TovaMemoryFromScope from(TOVA_MEMFROM_TDOCTREE);
    TString string = String_NewSS(nullptr, 0);
    if (!string)
        return TOVA_E_NOMEM;
    TStringEditor editor;
    TStringEditor_Open(string, &editor);
    bool ok = true;
    while (ok && child) {
        const auto* text = static_cast<const TOutlineText*>(TTree_LockItem(tree, child));
        const TOutlineText copy = *text;
        TTree_UnlockItem(tree, child);
        if (copy.fType->fID != TOVA_OUTLINE_TYPEID_TEXT)
            break;
        const tova_pix next = TTree_Next(tree, child);
        // `last` tells the trimming that no text follows directly, so trailing white may go. It
        // needs the next sibling's kind, which is why that sibling is found before the current
        // text is added.
        bool last = true;
        if (next) {
            last = LockItem(outline, next)->fType->fID != TOVA_OUTLINE_TYPEID_TEXT;
            UnlockItem(outline, next);
        }
        // The buffer is copied out: the editor may allocate and move it.
        const char* buffer = TPageOutline_LockText(outline);
        // Literals and soft hyphens go in byte for byte. They still count as written, so the plain
        // text after them keeps its leading white.
        if (copy.fType->fVariant != TOVA_OUTLINE_TEXT_PLAIN)
            ok = TStringEditor_InsertSS(string, &editor, buffer + copy.fOffset, copy.fLength) != 0;
        else
            ok = TPageOutline_AppendTrimmed(string, &editor, buffer + copy.fOffset, copy.fLength, flags, last) != 0;
        TPageOutline_UnlockText(outline);
        child = next;
    }
    TStringEditor_Close(string, &editor);
    if (!ok) {
        // The editor is closed first, then the half-built string is released, so an error hands
        // nothing to the caller.
        tova_std_vhandle_free(string);
        return TOVA_E_NOMEM;
    }
    *out_string = string;
    return TOVA_E_OK;
}

// ---- Elements --------------------------------------------------------------------------

tova_pix TPageOutline_MakeElement(TPageOutline* outline, const TAttrName* name, tova_pix attr_list, int32_t position)
{
    // The element comes back unchained and takes the given list as its own, without copying it;
    // one list must not serve two elements. When no node can be made, nil is returned and the list
    // is still the caller's. The name is copied with its own reference, so the caller tidies its
    // original.
    const tova_pix pix = NewItem(outline, TOVA_OUTLINE_TYPEID_ELEMENT, name, TOVA_OUTLINE_ELEMENT_SIZE);
    if (!pix)
        return tova_pix_nil;
    auto* element = static_cast<TOutlineElement*>(TTree_LockItem(&outline->fTree, pix));
    element->fType = &kElementType;
    const bool copied = TAttrName_Copy(&element->fName, name) != 0;
    element->fAttrList = attr_list;
    element->fPosition = position;
    element->fEditorElement = tova_pix_nil;
    element->fStyleResult = tova_pix_nil;
    UnlockItem(outline, pix);
    if (!copied) {
        TTree_Remove(&outline->fTree, pix);
        return tova_pix_nil;
    }
    // Tells TPageOutline_Teardown that there are counted names to release. Without the flag it
    // would skip the walk and leave the strings behind.
    if (TAttrName_IsText(name))
        outline->fFlag |= TOVA_OUTLINE_TEXT_NAMES;
    return pix;
}

int32_t TPageOutline_KindOf(TPageOutline* outline, tova_pix item)
{
    TOVA_ASSERT_MSG(item != tova_pix_nil, "in_pix");
    if (!item)
        return -1;
    const int32_t kind = LockItem(outline, item)->fType->fID;
    UnlockItem(outline, item);
    return kind;
}

// Nil has several causes: no item, an item that is not an element, or an element without
// attributes. Only the second one trips the assertion.
tova_pix TPageOutline_AttrListOf(TPageOutline* outline, tova_pix item)
{
    if (!item)
        return tova_pix_nil;
    auto* element = reinterpret_cast<TOutlineElement*>(LockItem(outline, item));
    tova_pix list = tova_pix_nil;
    const bool ok = IsElementType(reinterpret_cast<TOutlineItem*>(element));
    TOVA_ASSERT_MSG(ok, kNotElement);
    if (ok)
        list = element->fAttrList;
    UnlockItem(outline, item);
    return list;
}

namespace {

// What FindStep needs for each item, passed through the walk's user pointer.
struct FindName {
    tova_pix fStart;
    const char* fText;
    int32_t fLength;
    int32_t fToken;
    const TXXMLLanguage* fLanguage;
};

int32_t FindStep(tova_pix pix, int32_t direction, void* data, void* user)
{
    const auto* find = static_cast<const FindName*>(user);
    // The start item is left out, so an element does not find itself, and only the downward visit
    // counts, which tests parents before their children.
    if (pix == find->fStart || direction != TOVA_DOWN || !data)
        return 0;
    const auto* item = static_cast<const TOutlineItem*>(data);
    if (!IsElementType(item))
        return 0;
    const auto* element = static_cast<const TOutlineElement*>(data);
    return TAttrName_Matches(&element->fName, find->fText, find->fLength, find->fToken, find->fLanguage) ? 1 : 0;
}

}  // namespace

// Searches the descendants in document order, or with `ancestors` the parents upwards from the
// nearest. The start itself is excluded both ways, and the upward walk stops before the root. A
// nil text searches by token, as in TAttrName_Matches.
tova_bool TPageOutline_FindElementNamed(TPageOutline* outline, tova_pix start, const char* text, int32_t length,
                                        int32_t token, const TXXMLLanguage* language, tova_pix* out_item,
                                        tova_bool ancestors)
{
    *out_item = tova_pix_nil;
    if (!start)
        return tova_false;
    FindName find{start, text, length, token, language};
    if (!ancestors)
        return TTree_ForEach(&outline->fTree, TOVA_TREE_FOREACH_DOWN, start, FindStep, &find, out_item);
    // The ancestors' walk hands no data: each one is locked here.
    TTree* tree = &outline->fTree;
    for (tova_pix pix = TTree_Parent(tree, start); pix && pix != tree->fRootPix; pix = TTree_Parent(tree, pix)) {
        // Passes TOVA_DOWN because FindStep turns down any other direction.
        const int32_t found = FindStep(pix, TOVA_DOWN, TTree_LockItem(tree, pix), &find);
        TTree_UnlockItem(tree, pix);
        if (found) {
            *out_item = pix;
            return tova_true;
        }
    }
    return tova_false;
}

// ---- Attribute lists -------------------------------------------------------------------

tova_pix TAttrList_New(TPageOutline* outline, int32_t n)
{
    // The room is fixed when the list is made: a list cannot grow, so adding to a full one means
    // copying it, as TOutlineItem_SetAttr does. The node is not chained to the element that uses
    // it, so removing a list takes its own step.
    if (n < 0 || n > TOVA_ATTRLIST_MAX)
        return tova_pix_nil;
    TovaMemoryFromScope from(TOVA_MEMFROM_TDOCTREE);
    const tova_pix list = TTree_AddZeroNode(&outline->fTree, TAttrList_Size(n));
    if (list) {
        TAttrListData* data = LockList(outline, list);
        data->fCount = 0;
        data->fRoom = n;
        UnlockItem(outline, list);
    }
    return list;
}

namespace {

// A value into (offset, length): raw, none or stored with line breaks normalised.
bool StoreValue(TPageOutline* outline, const char* value, int32_t length, bool raw, int32_t* offset, int32_t* out)
{
    // A raw value is an offset already in the buffer, carried in the pointer argument: nothing is
    // read through it and nothing is stored. This lets TOutlineItem_MergeAttrs move entries
    // without copying their text.
    if (raw) {
        *offset = int32_t(reinterpret_cast<intptr_t>(value));
        *out = length;
        return true;
    }
    // Offset -1 marks an attribute without a value. An empty value differs: it gets a real offset
    // with length 0.
    if (!value) {
        *offset = -1;
        *out = 0;
        return true;
    }
    return TPageOutline_StoreText(outline, value, length, tova_true, tova_false, tova_false, offset, out) != 0;
}

}  // namespace

int32_t TAttrList_Count(TPageOutline* outline, tova_pix list)
{
    if (!list)
        return 0;
    const int32_t count = LockList(outline, list)->fCount;
    UnlockItem(outline, list);
    return count;
}

// An index of 0 or more replaces the value of that entry and ignores the name; a negative index
// appends a new entry. A full list refuses the append. A replaced value's old bytes stay in the
// text buffer, which only grows.
tova_bool TAttrList_SetAt(tova_pix list, TPageOutline* outline, const TAttrName* name, const char* value,
                          int32_t length, tova_bool raw, int32_t index)
{
    if (!list)
        return tova_false;
    int32_t offset = -1;
    int32_t stored = 0;
    if (!StoreValue(outline, value, length, raw != 0, &offset, &stored))
        return tova_false;
    TAttrListData* data = LockList(outline, list);
    if (index >= 0) {
        if (index < data->fCount) {
            data->fEntries[index].fOffset = offset;
            data->fEntries[index].fLength = stored;
        }
        UnlockItem(outline, list);
        return index < data->fCount ? tova_true : tova_false;
    }
    if (data->fCount >= data->fRoom) {
        UnlockItem(outline, list);
        return tova_false;
    }
    TAttrEntry* entry = &data->fEntries[data->fCount];
    // The entry gets its own reference to the name, and fCount is raised once the entry is
    // complete.
    TAttrName_Copy(&entry->fName, name);
    entry->fOffset = offset;
    entry->fLength = stored;
    data->fCount++;
    UnlockItem(outline, list);
    if (TAttrName_IsText(name))
        outline->fFlag |= TOVA_OUTLINE_TEXT_NAMES;
    return tova_true;
}

// The first match wins, so a later duplicate is hidden by the earlier one. The result is a
// position in the list, or -1 for no match or a nil list.
int32_t TAttrList_IndexOf(TPageOutline* outline, tova_pix list, const char* text, int32_t length, int32_t token,
                          const TXXMLLanguage* language)
{
    if (!list)
        return -1;
    TAttrListData* data = LockList(outline, list);
    int32_t found = -1;
    for (int32_t i = 0; i < data->fCount && found < 0; ++i)
        if (TAttrName_Matches(&data->fEntries[i].fName, text, length, token, language))
            found = i;
    UnlockItem(outline, list);
    return found;
}

tova_bool TAttrList_Find(TPageOutline* outline, tova_pix list, const char* text, int32_t length, int32_t token,
                         const TXXMLLanguage* language, int32_t* out_offset, int32_t* out_length)
{
    // True with an offset of -1 means that the attribute is there but has no value; false means
    // that it is missing. The out values are left alone when it is missing.
    const int32_t index = TAttrList_IndexOf(outline, list, text, length, token, language);
    if (index < 0)
        return tova_false;
    const TAttrListData* data = LockList(outline, list);
    if (out_offset)
        *out_offset = data->fEntries[index].fOffset;
    if (out_length)
        *out_length = data->fEntries[index].fLength;
    UnlockItem(outline, list);
    return tova_true;
}

void TAttrList_Remove(TPageOutline* outline, tova_pix list, const char* text, int32_t length, int32_t token,
                      const TXXMLLanguage* language)
{
    const int32_t index = TAttrList_IndexOf(outline, list, text, length, token, language);
    if (index < 0)
        return;
    // The entry is emptied, not closed up, so the other positions and fCount stay the same. Its
    // unset name keeps it out of searches, but a TAttrListReader still returns it, so a reader's
    // caller should test the name with TAttrName_IsSet.
    TAttrEntry* entry = &LockList(outline, list)->fEntries[index];
    TAttrName_Tidy(&entry->fName);
    entry->fOffset = 0;
    entry->fLength = 0;
    UnlockItem(outline, list);
}

// Releases the names but keeps the node and the count. Calling it twice does no harm, since tidied
// names are unset.
void TAttrList_Tidy(TPageOutline* outline, tova_pix list)
{
    if (!list)
        return;
    TAttrListData* data = LockList(outline, list);
    for (int32_t i = 0; i < data->fCount; ++i)
        TAttrName_Tidy(&data->fEntries[i].fName);
    UnlockItem(outline, list);
}

// Writes each entry as name = "value" with a space behind it, so one attribute a with value 1
// gives a = "1" and a final space. A nil list gives an empty string, and nil means that memory ran
// out. The caller frees the string.
TString TAttrList_ToText(tova_pix list, TPageOutline* outline)
{
    TovaMemoryFromScope from(TOVA_MEMFROM_TDOCTREE);
    TString string = String_NewSS(nullptr, 0);
    if (!string || !list)
        return string;
    TStringEditor editor;
    TStringEditor_Open(string, &editor);
    bool ok = true;
    const int32_t count = TAttrList_Count(outline, list);
    for (int32_t i = 0; ok && i < count; ++i) {
        // Copied out of the list: the editor may allocate and move the pages.
        const TAttrEntry entry = LockList(outline, list)->fEntries[i];
        UnlockItem(outline, list);
        const char* name = nullptr;
        int32_t name_length = 0;
        TAttrName_LockText(&entry.fName, &name, &name_length);
        ok = TStringEditor_InsertSS(string, &editor, name, name_length) &&
             TStringEditor_InsertCS(string, &editor, " = \"");
        TAttrName_UnlockText(&entry.fName);
        // A missing value and an empty one look alike here: both give an empty pair of quotes.
        if (ok && entry.fOffset >= 0 && entry.fLength > 0) {
            const char* buffer = TPageOutline_LockText(outline);
            ok = TStringEditor_InsertSS(string, &editor, buffer + entry.fOffset, entry.fLength) != 0;
            TPageOutline_UnlockText(outline);
        }
        ok = ok && TStringEditor_InsertCS(string, &editor, "\" ");
    }
    TStringEditor_Close(string, &editor);
    if (!ok) {
        tova_std_vhandle_free(string);
        return tova_vhandle_nil;
    }
    return string;
}

TString TOutlineItem_AttrText(TPageOutline* outline, tova_pix list) { return TAttrList_ToText(list, outline); }

tova_bool TOutlineItem_FindAttr(TPageOutline* outline, tova_pix item, const char* text, int32_t length,
                                int32_t token, const TXXMLLanguage* language, int32_t* out_offset,
                                int32_t* out_length)
{
    const tova_pix list = TPageOutline_AttrListOf(outline, item);
    return list ? TAttrList_Find(outline, list, text, length, token, language, out_offset, out_length) : tova_false;
}

namespace {

// The item's attribute list, checked to belong to an element.
bool ElementList(TPageOutline* outline, tova_pix item, tova_pix* out_list)
{
    // Unlike TPageOutline_AttrListOf, this separates an element without a list (true, nil list)
    // from an item that is no element (false). The item must not be nil.
    auto* element = reinterpret_cast<TOutlineElement*>(LockItem(outline, item));
    const bool ok = IsElementType(reinterpret_cast<TOutlineItem*>(element));
    TOVA_ASSERT_MSG(ok, kNotElement);
    *out_list = ok ? element->fAttrList : tova_pix_nil;
    UnlockItem(outline, item);
    return ok;
}

// Overwrites the field without checking the kind or releasing the old list, so callers come here
// after ElementList and deal with the old list themselves.
void SetList(TPageOutline* outline, tova_pix item, tova_pix list)
{
    reinterpret_cast<TOutlineElement*>(LockItem(outline, item))->fAttrList = list;
    UnlockItem(outline, item);
}

// A new list of `room` entries holding copies of the old list's entries.
tova_pix CopyList(TPageOutline* outline, tova_pix old, int32_t room)
{
    // Names are copied with their own references, so either list can be removed alone; the values
    // are shared by offset. `room` must be at least the old count. A nil old list just gives an
    // empty new one.
    const tova_pix list = TAttrList_New(outline, room);
    if (!list || !old)
        return list;
    const int32_t count = TAttrList_Count(outline, old);
    for (int32_t i = 0; i < count; ++i) {
        const TAttrEntry entry = LockList(outline, old)->fEntries[i];
        UnlockItem(outline, old);
        TAttrListData* data = LockList(outline, list);
        TAttrName_Copy(&data->fEntries[i].fName, &entry.fName);
        data->fEntries[i].fOffset = entry.fOffset;
        data->fEntries[i].fLength = entry.fLength;
        // The count follows entry by entry, so it covers exactly the names filled in so far, which
        // is what TAttrList_Tidy goes through.
        data->fCount = i + 1;
        UnlockItem(outline, list);
    }
    return list;
}

// The names must be released first: removing the node frees the entries, and with them the ids
// needed to release the strings.
void RemoveList(TPageOutline* outline, tova_pix list)
{
    TAttrList_Tidy(outline, list);
    TTree_Remove(&outline->fTree, list);
}

int32_t IndexOfName(TPageOutline* outline, tova_pix list, const TAttrName* name)
{
    if (!list)
        return -1;
    TAttrListData* data = LockList(outline, list);
    int32_t found = -1;
    for (int32_t i = 0; i < data->fCount && found < 0; ++i)
        if (TAttrName_Equals(&data->fEntries[i].fName, name))
            found = i;
    UnlockItem(outline, list);
    return found;
}

}  // namespace

// Replaces the value in place when the name is present. Otherwise it builds a list one entry
// longer: from two attributes comes a list with room for three, the new one at index 2. The old
// list goes only after the new one is complete, so a failure leaves the element's attributes as
// they were. At TOVA_ATTRLIST_MAX entries no further name can be added.
tova_bool TOutlineItem_SetAttr(TPageOutline* outline, tova_pix item, const TAttrName* name, const char* value,
                               int32_t length, tova_bool raw)
{
    tova_pix old = tova_pix_nil;
    if (!item || !ElementList(outline, item, &old))
        return tova_false;
    const int32_t index = IndexOfName(outline, old, name);
    if (index >= 0)
        return TAttrList_SetAt(old, outline, name, value, length, raw, index);
    const tova_pix list = CopyList(outline, old, TAttrList_Count(outline, old) + 1);
    if (!list)
        return tova_false;
    if (!TAttrList_SetAt(list, outline, name, value, length, raw, -1)) {
        RemoveList(outline, list);
        return tova_false;
    }
    if (old)
        RemoveList(outline, old);
    SetList(outline, item, list);
    return tova_true;
}

// Adds the attributes the element does not have yet; for names in both lists the element's own
// value stays. With a and b on the element and b and c in the new list, the result is a, b, c. The
// new list is used up on every path, failures included, so the caller must not touch it
// afterwards.
tova_bool TOutlineItem_MergeAttrs(TPageOutline* outline, tova_pix item, tova_pix new_list)
{
    tova_pix old = tova_pix_nil;
    if (!item || !ElementList(outline, item, &old)) {
        if (new_list)
            RemoveList(outline, new_list);
        return tova_false;
    }
    if (!new_list)
        return tova_true;
    const int32_t old_count = TAttrList_Count(outline, old);
    const int32_t new_count = TAttrList_Count(outline, new_list);
    int32_t remaining = 0;
    // Counts first, because a list's room is fixed when it is made. The loop below applies the
    // same test against the same old list, so the room fits exactly.
    for (int32_t i = 0; i < new_count; ++i) {
        const TAttrName name = LockList(outline, new_list)->fEntries[i].fName;
        UnlockItem(outline, new_list);
        if (TAttrName_IsSet(&name) && IndexOfName(outline, old, &name) < 0)
            ++remaining;
    }
    tova_bool ok = tova_true;
    if (remaining > 0) {
        const tova_pix list = CopyList(outline, old, old_count + remaining);
        ok = list ? tova_true : tova_false;
        for (int32_t i = 0; ok && i < new_count; ++i) {
            const TAttrEntry entry = LockList(outline, new_list)->fEntries[i];
            UnlockItem(outline, new_list);
            // The entry's offset travels as a raw value, so the stored text is shared and not
            // written again. An offset of -1 survives the trip and still means no value.
            if (TAttrName_IsSet(&entry.fName) && IndexOfName(outline, old, &entry.fName) < 0)
                TAttrList_SetAt(list, outline, &entry.fName, reinterpret_cast<const char*>(intptr_t(entry.fOffset)),
                                entry.fLength, tova_true, -1);
        }
        if (ok) {
            // The element is switched over only when the new list exists; otherwise it keeps the
            // old one.
            if (old)
                RemoveList(outline, old);
            SetList(outline, item, list);
        }
    }
    RemoveList(outline, new_list);
    return ok;
}

// Works on an item the caller has locked, and expects an element. The list's node stays in the
// tree and goes when the tree is reset.
void TOutlineItem_TidyNames(TOutlineItem* item, TPageOutline* outline)
{
    auto* element = reinterpret_cast<TOutlineElement*>(item);
    if (element->fAttrList)
        TAttrList_Tidy(outline, element->fAttrList);
    TAttrName_Tidy(&element->fName);
}

// ---- Attribute list reader -------------------------------------------------------------

tova_bool TAttrListReader_Begin(TAttrListReader* reader, TPageOutline* outline, tova_pix list)
{
    *reader = TAttrListReader{};
    // Set before the checks, so that a reader that failed to begin is still valid: fList is nil,
    // Next returns false and End does nothing.
    reader->fIndex = -1;
    if (!outline || !list)
        return tova_false;
    reader->fOutline = outline;
    reader->fListPix = list;
    // Both the text buffer and the list stay locked until TAttrListReader_End. The values handed
    // out point into that buffer, so no text should be stored in between and no value used after
    // the end.
    reader->fText = TPageOutline_LockText(outline);
    reader->fList = LockList(outline, list);
    return tova_true;
}

tova_bool TAttrListReader_Next(TAttrListReader* reader, const TAttrName** out_name, const char** out_value,
                               int32_t* out_length)
{
    // The index starts at -1 and is raised before use, so the first call reads entry 0.
    if (!reader->fList || reader->fIndex + 1 >= reader->fList->fCount)
        return tova_false;
    const TAttrEntry* entry = &reader->fList->fEntries[++reader->fIndex];
    // The name is copied into the reader without a reference of its own: it is good until the next
    // call and must not be tidied.
    reader->fName = entry->fName;
    // A nil value means the attribute has none. Other values have no terminating zero, so the
    // length must be used.
    reader->fValue = entry->fOffset >= 0 ? reader->fText + entry->fOffset : nullptr;
    reader->fLength = entry->fOffset >= 0 ? entry->fLength : 0;
    if (out_name)
        *out_name = &reader->fName;
    if (out_value)
        *out_value = reader->fValue;
    if (out_length)
        *out_length = reader->fLength;
    return tova_true;
}

void TAttrListReader_End(TAttrListReader* reader)
{
    // Unlocks in the reverse order of Begin. Clearing fList makes a second call harmless.
    if (reader->fList) {
        UnlockItem(reader->fOutline, reader->fListPix);
        TPageOutline_UnlockText(reader->fOutline);
    }
    reader->fList = nullptr;
    reader->fText = nullptr;
}

// ---- Outline node lists ----------------------------------------------------------------

tova_bool TOutlineNodeList_Init(TOutlineNodeList* list, TPageOutline* outline)
{
    // The list is kept inside the outline's tree: fHead is a free node whose children each hold
    // one item number. It therefore ends with the outline, and Teardown or Restart leaves fHead
    // pointing at nothing.
    list->fCount = 0;
    list->fOutline = outline;
    TovaMemoryFromScope from(TOVA_MEMFROM_TDOCTREE);
    list->fHead = TTree_AddZeroNode(&outline->fTree, 1);
    return list->fHead ? tova_true : tova_false;
}

TOutlineNodeList* TOutlineNodeList_New(TPageOutline* outline)
{
    TovaMemoryFromScope from(TOVA_MEMFROM_TDOCTREE);
    auto* list = static_cast<TOutlineNodeList*>(tova_std_memory_alloc(int32_t(sizeof(TOutlineNodeList))));
    if (!list)
        return nullptr;
    if (!TOutlineNodeList_Init(list, outline)) {
        tova_std_memory_free(list);
        return nullptr;
    }
    return list;
}

tova_bool TOutlineNodeList_Append(TOutlineNodeList* list, tova_pix item)
{
    TOVA_ASSERT_MSG(item != tova_pix_nil, "in_node_pix != tova_pix_nil");
    if (!item || !list->fHead)
        return tova_false;
    TTree* tree = &list->fOutline->fTree;
    TovaMemoryFromScope from(TOVA_MEMFROM_TDOCTREE);
    // The node stores the item's number only. The item is neither moved nor kept alive by it, and
    // adding the same item twice gives two entries.
    const tova_pix node = TTree_AddNode(tree, int32_t(sizeof(tova_pix)));
    if (!node)
        return tova_false;
    *static_cast<tova_pix*>(TTree_LockItem(tree, node)) = item;
    TTree_UnlockItem(tree, node);
    TTree_ChainChildBefore(tree, list->fHead, tova_pix_nil, node);
    list->fCount++;
    return tova_true;
}

// Walks from the first child each time, so reading a whole list by index takes time with the
// square of its length.
tova_pix TOutlineNodeList_NthNode(TOutlineNodeList* list, int32_t n)
{
    if (n < 0 || n >= list->fCount || !list->fHead)
        return tova_pix_nil;
    TTree* tree = &list->fOutline->fTree;
    tova_pix node = TTree_FirstChild(tree, list->fHead);
    for (int32_t i = 0; i < n && node; ++i)
        node = TTree_Next(tree, node);
    if (!node)
        return tova_pix_nil;
    const tova_pix item = *static_cast<tova_pix*>(TTree_LockItem(tree, node));
    TTree_UnlockItem(tree, node);
    return item;
}

// Removes the head, and the nodes chained below it, but not the items they name. With fHead nil,
// TOutlineNodeList_Append refuses until the list is set up again.
void TOutlineNodeList_Clear(TOutlineNodeList* list)
{
    if (list->fHead)
        TTree_Remove(&list->fOutline->fTree, list->fHead);
    list->fHead = tova_pix_nil;
    list->fCount = 0;
}

// For lists from TOutlineNodeList_New, since the record itself is freed. The outline must still be
// set up, because the nodes are removed from its tree.
void TOutlineNodeList_Delete(TOutlineNodeList* list)
{
    if (!list)
        return;
    TOutlineNodeList_Clear(list);
    tova_std_memory_free(list);
}

// ---- Schema registry -------------------------------------------------------------------

void TXXMLSchema_InitEntry(TXXMLSchemaEntry* entry, const TXXMLLanguage* language, TXXMLElementLookup element,
                           TXXMLAttrLookup attr, TXXMLDetect detect, TXXMLDetect word)
{
    *entry = TXXMLSchemaEntry{language, element, attr, detect, word};
}

void TXXMLSchema_Init(TXXMLSchema* schema)
{
    *schema = TXXMLSchema{};
    // The default entry stands outside the slots and has no lookups. TXXMLSchema_Find hands it out
    // when nothing fits, so callers get a usable entry, and the return value 0 tells them it is no
    // match.
    TXXMLSchema_InitEntry(&schema->fDefault, cTova_LangUnknown, nullptr, nullptr, nullptr, nullptr);
}

// `key` and `key2` change with the mode: a language pointer, or a text and its length. The return
// value is 1 for a match by language, detection, word or empty slot, and the found entry's address
// for element and attribute lookups.
intptr_t TXXMLSchema_Find(TXXMLSchema* schema, int32_t mode, const void* key, intptr_t key2,
                          TXXMLSchemaEntry** out_entry)
{
    if (mode < TOVA_XXMLSCHEMA_FIND_LANGUAGE || mode > TOVA_XXMLSCHEMA_FIND_ATTR) {
        TOVA_ASSERT_MSG(false, "tova_false");
        if (out_entry)
            *out_entry = &schema->fDefault;
        return 0;
    }
    const auto* text = static_cast<const char*>(key);
    const int32_t length = int32_t(key2);
    int32_t seen = 0;
    for (int32_t i = 0; i < TOVA_XXMLSCHEMA_SLOTS; ++i) {
        TXXMLSchemaEntry* slot = &schema->fSlots[i];
        const bool empty = slot->fLanguage == nullptr;
        if (mode == TOVA_XXMLSCHEMA_FIND_EMPTY) {
            if (empty) {
                if (out_entry)
                    *out_entry = slot;
                return 1;
            }
            continue;
        }
        // Stops once all filled slots have been seen: with two entries in slots 0 and 3, the loop
        // ends at slot 4. This holds only while fCount equals the number of filled slots. The
        // search for an empty slot is dealt with above, since it must go past that point.
        if (seen >= schema->fCount)
            break;
        if (empty)
            continue;
        ++seen;
        intptr_t found = 0;
        switch (mode) {
        case TOVA_XXMLSCHEMA_FIND_LANGUAGE:
            found = slot->fLanguage == key;
            break;
        case TOVA_XXMLSCHEMA_FIND_DETECT:
            found = slot->fDetect && slot->fDetect(text, length);
            break;
        case TOVA_XXMLSCHEMA_FIND_WORD:
            found = slot->fWord && slot->fWord(text, length);
            break;
        case TOVA_XXMLSCHEMA_FIND_ELEMENT:
            // The text must be checked here: with a nil text the HTML lookup takes the length as
            // an id and could return an entry for it.
            if (slot->fElementLookup && text)
                found = reinterpret_cast<intptr_t>(slot->fElementLookup(text, length));
            break;
        case TOVA_XXMLSCHEMA_FIND_ATTR:
            if (slot->fAttrLookup && text)
                found = reinterpret_cast<intptr_t>(slot->fAttrLookup(nullptr, -2, text, length));
            break;
        }
        if (found) {
            if (out_entry)
                *out_entry = slot;
            return found;
        }
    }
    if (out_entry)
        *out_entry = &schema->fDefault;
    return 0;
}

// A language occupies one slot: adding it again replaces its entry and leaves the count alone.
// False means that the entry has no language or that all slots are taken.
tova_bool TXXMLSchema_AddName(TXXMLSchema* schema, const TXXMLSchemaEntry* entry)
{
    if (!entry->fLanguage)
        return tova_false;
    TXXMLSchemaEntry* slot = nullptr;
    if (TXXMLSchema_Find(schema, TOVA_XXMLSCHEMA_FIND_LANGUAGE, entry->fLanguage, 0, &slot)) {
        *slot = *entry;
        return tova_true;
    }
    if (!TXXMLSchema_Find(schema, TOVA_XXMLSCHEMA_FIND_EMPTY, nullptr, 0, &slot))
        return tova_false;
    *slot = *entry;
    schema->fCount++;
    return tova_true;
}

namespace {

const TToken* ById(const TTokenTable& table, int32_t id, int32_t count)
{
    if (id < 0 || id >= count)
        return nullptr;
    // Steps in bytes by the table's own entry size, because entries may be larger than the TToken
    // they begin with. With entries of 40 bytes, id 3 starts at byte 120.
    return reinterpret_cast<const TToken*>(static_cast<const uint8_t*>(table.fEntries) + id * table.fEntrySize);
}

}  // namespace

// Works both ways: a text is looked up without regard to case, while a nil text makes `length` the
// element's id. An id out of range gives nil.
const TToken* HTMLSchema_ElementLookup(const char* text, int32_t length)
{
    if (!text)
        return ById(cTova_HTMLElementInfo, length, TOVA_HTML_ELEMENT_COUNT);
    return TToken_LookupICS(&cTova_HTMLElementInfo, text, length);
}

const TToken* HTMLSchema_AttrLookup(void*, int32_t element, const char* text, int32_t length)
{
    // For a nil text the id comes in `element`, not in `length` as in HTMLSchema_ElementLookup.
    // With a text the element is ignored, so attributes are found whatever element they stand on.
    if (!text)
        return ById(cTova_HTMLAttrInfo, element, TOVA_HTML_ATTR_COUNT);
    return HTMLAttributeInfo_Find(text, length);
}

tova_bool XHTMLSchema_Detect(const char* text, int32_t length)
{
    return text && tova_ss_equal_cs(text, length, "http://www.w3.org/1999/xhtml") ? tova_true : tova_false;
}

void TXXMLSchema_InitHTMLEntry(TXXMLSchemaEntry* entry)
{
    // HTML has no detect procedure, so a search by detection passes this entry over; it is found
    // by its language or through the lookups.
    TXXMLSchema_InitEntry(entry, cTova_LangHTML, HTMLSchema_ElementLookup, HTMLSchema_AttrLookup, nullptr, nullptr);
}

void TXXMLSchema_InitXHTMLEntry(TXXMLSchemaEntry* entry)
{
    // Shares the HTML tables and adds detection by the XHTML namespace name, which must match in
    // full.
    TXXMLSchema_InitEntry(entry, cTova_LangXHTML, HTMLSchema_ElementLookup, HTMLSchema_AttrLookup,
                          XHTMLSchema_Detect, nullptr);
}

}  // namespace tova2
