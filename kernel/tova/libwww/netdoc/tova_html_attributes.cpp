// HTML parser: the element words, the attribute collector, the attributes a tag
// brings to its element and the element's event handlers.
#include "tova/libwww/netdoc/tova_html_parser.h"

#include <cstring>

#include "tova/libinet/content/tova_mime.h"
#include "tova/libtova/clib/tova_clib_ctype.h"
#include "tova/libtova/clib/tova_clib_memory.h"
#include "tova/libtova/clib/tova_clib_slice.h"
#include "tova/libtova/i18n/tova_i18n_convert.h"
#include "tova/libtova/i18n/tova_i18n_unicode.h"
#include "tova/libtova/tank/tova_memory.h"
#include "tova/libtova/util/tova_www_util.h"
#include "tova/libwww/browser/tova_browser.h"
#include "tova/libwww/depot/tova_depot_script.h"
#include "tova/libwww/netdoc/tova_html_parser_internal.h"
#include "tova/libwww/netdoc/tova_xml_names.h"

using namespace tova_html_parser;

// ---- Element words ----------------------------------------------------------------------------

namespace {

// Bytes of the words an element item carries beyond the tree's own.
int32_t WordBytes(TTextHTMLParser* parser, tova_pix element)
{
    TPageOutline* outline = Outline(parser);
    // Without a size procedure the outline lays out plain records, so no element has words and
    // both the read and the write leave early.
    if (outline->fItemSize == nullptr)
        return 0;
    const auto* item = static_cast<const TOutlineItem*>(TTree_LockItem(&outline->fTree, element));
    // Name and type are taken by value under the lock, because fItemSize is asked only after the
    // item has been unlocked.
    const TMarkupName name = item->uSimpleElement.fName;
    const int32_t type = item->uObject.fType->fID;
    TTree_UnlockItem(&outline->fTree, element);
    const int32_t base = type == TOVA_OUTLINE_TYPEID_ELEMENT ? TOVA_OUTLINE_SIZE_ELEMENT
                                                             : TOVA_OUTLINE_SIZE_SIMPLE_ELEMENT;
    // The procedure gets the plain record's size and answers the size of the whole item, so the
    // difference is the room behind the record. For a base of B and an answer of B + 8 the element
    // has 8 bytes of words.
    return outline->fItemSize(type, &name, base) - base;
}

// The offset in the item at which the words start, directly behind its record. The choice between
// the two record sizes has to match the one in WordBytes: with another base, reads and writes
// would run into the record or past the end of the item.
int32_t WordBase(TTextHTMLParser* parser, tova_pix element)
{
    TPageOutline* outline = Outline(parser);
    const auto* item = static_cast<const TOutlineItem*>(TTree_LockItem(&outline->fTree, element));
    const int32_t type = item->uObject.fType->fID;
    TTree_UnlockItem(&outline->fTree, element);
    return type == TOVA_OUTLINE_TYPEID_ELEMENT ? TOVA_OUTLINE_SIZE_ELEMENT : TOVA_OUTLINE_SIZE_SIMPLE_ELEMENT;
}

}  // namespace

// Copies the element's words out of its item. False means that the element has room for fewer than
// two words; the output is zero then, since it is cleared before anything is tested.
tova_bool TextHTMLParser_ReadWords(TTextHTMLParser* parser, tova_pix element, THTMLElementWords* out_words)
{
    memset(out_words, 0, sizeof(*out_words));
    const int32_t bytes = WordBytes(parser, element);
    if (bytes < 2 * kWord)
        return tova_false;
    // An item may hold fewer words than the structure, or more. Only the common part is copied,
    // and fields the item has no room for keep the zero from above.
    const int32_t n = bytes < int32_t(sizeof(*out_words)) ? bytes : int32_t(sizeof(*out_words));
    TPageOutline* outline = Outline(parser);
    const int32_t base = WordBase(parser, element);
    const auto* item = static_cast<const uint8_t*>(TTree_LockItem(&outline->fTree, element));
    memcpy(out_words, item + base, size_t(n));
    TTree_UnlockItem(&outline->fTree, element);
    return tova_true;
}

// The counterpart of TextHTMLParser_ReadWords, with the same base and the same clipping, so a read
// followed by a write changes only the fields the caller changed. On an element without words it
// does nothing and tells nobody.
void TextHTMLParser_WriteWords(TTextHTMLParser* parser, tova_pix element, const THTMLElementWords* words)
{
    const int32_t bytes = WordBytes(parser, element);
    if (bytes < 2 * kWord)
        return;
    const int32_t n = bytes < int32_t(sizeof(*words)) ? bytes : int32_t(sizeof(*words));
    TPageOutline* outline = Outline(parser);
    const int32_t base = WordBase(parser, element);
    auto* item = static_cast<uint8_t*>(TTree_LockItem(&outline->fTree, element));
    memcpy(item + base, words, size_t(n));
    TTree_UnlockItem(&outline->fTree, element);
}

// Reads an attribute by its token as a new string, which the caller frees. False has two meanings:
// with *out_nomem false the attribute is not there, with it true the string could not be made. An
// attribute without stored text succeeds with an empty string.
tova_bool TextHTMLParser_AttrValue(TTextHTMLParser* parser, tova_pix element, int32_t attr_token,
                                   TString* out_value, tova_bool* out_nomem)
{
    *out_value = tova_vhandle_nil;
    if (out_nomem)
        *out_nomem = tova_false;
    TPageOutline* outline = Outline(parser);
    const char* name = nullptr;
    int32_t name_length = 0;
    // The outline is searched by name, so a token outside the name table ends here as an attribute
    // that is not there.
    if (!HTMLAttr_TokenName(attr_token, &name, &name_length))
        return tova_false;
    int32_t offset = -1;
    int32_t length = 0;
    if (!TPageOutline_GetAttribute(outline, element, name, name_length, TOVA_xxML_HTML, &offset, &length))
        return tova_false;
    // The outline answers with an offset into its content and not with a pointer. The pointer is
    // formed under the content lock and is not used after the unlock.
    const char* base = TPageOutline_LockContent(outline);
    *out_value = String_NewSS(offset >= 0 ? base + offset : "", offset >= 0 ? length : 0);
    TPageOutline_UnlockContent(outline);
    if (!*out_value) {
        if (out_nomem)
            *out_nomem = tova_true;
        return tova_false;
    }
    return tova_true;
}

// ---- Attribute collector ----------------------------------------------------------------------

void TMarkupTag_Reset(TMarkupTag* tag)
{
    // The pointer may be null, so a zeroed tag can be reset as its first use. Only an array that
    // TMarkupTag_Add allocated is freed, as fFixed is part of the tag itself.
    if (tag->fEntries && tag->fEntries != tag->fFixed)
        tova_std_memory_free(tag->fEntries);
    tag->fEntries = tag->fFixed;
    tag->fCapacity = TOVA_MARKUPTAG_CAPACITY;
    tag->fCount = 0;
    memset(tag->fTokenSet, 0, sizeof(tag->fTokenSet));
}

// Appends one attribute and returns its index, -1 for a known attribute the tag already has, or
// TOVA_E_NOMEM. The first of two equal attributes therefore wins. Name and value are kept as
// pointers, so the text behind them must stay in place until the list is built and the events are
// registered.
int32_t TMarkupTag_Add(TMarkupTag* tag, const THTMLAttrInfo* attr, const char* name, int32_t name_length,
                       const char* value, int32_t value_length)
{
    const int32_t token = attr->fToken.fID;
    if (token >= 0 && token < 256) {
        // One bit per token, 32 to a word: token 37 is bit 5 of word 1. Unknown attributes have a
        // negative token and are not tested for duplicates, so a tag can hold several of them.
        if (tag->fTokenSet[token >> 5] & (1u << (token & 31)))
            return -1;
    }
    if (tag->fCount >= tag->fCapacity) {
        // The new array is filled before the old one is let go, and the token's bit is set only
        // after the growth. A failed allocation therefore leaves the tag as it was, still usable.
        const int32_t capacity = tag->fCapacity * 2;
        auto* grown = static_cast<TMarkupTagEntry*>(tova_std_memory_alloc(capacity * int32_t(sizeof(TMarkupTagEntry))));
        if (grown == nullptr)
            return TOVA_E_NOMEM;
        memcpy(grown, tag->fEntries, sizeof(TMarkupTagEntry) * size_t(tag->fCount));
        if (tag->fEntries != tag->fFixed)
            tova_std_memory_free(tag->fEntries);
        tag->fEntries = grown;
        tag->fCapacity = capacity;
    }
    if (token >= 0 && token < 256)
        tag->fTokenSet[token >> 5] |= 1u << (token & 31);
    TMarkupTagEntry* entry = &tag->fEntries[tag->fCount];
    entry->fAttr = attr;
    entry->fName = name;
    entry->fNameLength = name_length;
    entry->fValue = value;
    entry->fValueLength = value_length;
    entry->fKind = token >= 0 ? HTMLAttr_Kind(token) : 0;
    return tag->fCount++;
}

// Finds a live entry by name or, when the name is null, by the token passed in `length`. Negative
// results mean not found: -1 when the token set alone rules it out, -2 after the entries were
// walked. Callers should test for >= 0 and not for one of the values.
int32_t TMarkupTag_FindAttribute(const TMarkupTag* tag, const char* name, int32_t length)
{
    if (name == nullptr) {
        if (length >= 0 && length < 256 && !(tag->fTokenSet[length >> 5] & (1u << (length & 31))))
            return -1;
        for (int32_t i = 0; i < tag->fCount; ++i)
            if (tag->fEntries[i].fAttr && tag->fEntries[i].fAttr->fToken.fID == length)
                return i;
        return -2;
    }
    for (int32_t i = 0; i < tag->fCount; ++i) {
        const TMarkupTagEntry& entry = tag->fEntries[i];
        if (entry.fAttr == nullptr)
            continue;
        const char* text = entry.fName;
        int32_t text_length = entry.fNameLength;
        // A known attribute was usually stored without a name of its own, so the name to compare
        // comes from its token. Unknown ones are compared by the text from the tag.
        if (entry.fAttr->fToken.fID >= 0)
            HTMLAttr_TokenName(entry.fAttr->fToken.fID, &text, &text_length);
        if (tova_ss_istreq_ss(text, text_length, name, length))
            return i;
    }
    return -2;
}

// Marks the entry empty instead of moving the later ones up, so indexes handed out before stay
// valid and fCount does not shrink. Every loop over the entries has to skip a null fAttr for this
// reason.
void TMarkupTag_Remove(TMarkupTag* tag, int32_t index)
{
    if (index < 0 || index >= tag->fCount)
        return;
    TMarkupTagEntry* entry = &tag->fEntries[index];
    const int32_t token = entry->fAttr ? entry->fAttr->fToken.fID : -1;
    // With the bit cleared the same attribute can be added again; it then gets a new entry at the
    // end.
    if (token >= 0 && token < 256)
        tag->fTokenSet[token >> 5] &= ~(1u << (token & 31));
    entry->fAttr = nullptr;
}

// Turns the live entries into an attribute list of the outline. A tag without live entries
// succeeds with a nil list, so callers must go by the return value and not by the list. The list
// belongs to the caller until an element takes it.
tova_bool TMarkupTag_Build(TMarkupTag* tag, TPageOutline* outline, tova_pix* out_list, uint32_t* out_kinds)
{
    *out_list = tova_pix_nil;
    *out_kinds = 0;
    int32_t live = 0;
    for (int32_t i = 0; i < tag->fCount; ++i)
        if (tag->fEntries[i].fAttr)
            ++live;
    // The builder has to be told the number of attributes at its start, which is why the live ones
    // are counted in a pass of their own.
    if (live == 0)
        return tova_true;
    TOutlineAttrBuilder builder;
    if (!TOutlineAttrBuilder_Begin(&builder, outline, live))
        return tova_false;
    uint32_t kinds = 0;
    for (int32_t i = 0; i < tag->fCount; ++i) {
        const TMarkupTagEntry& entry = tag->fEntries[i];
        if (!entry.fAttr)
            continue;
        if (!TOutlineAttrBuilder_AddHTML(&builder, entry.fAttr, entry.fName, entry.fNameLength, entry.fValue,
                                         entry.fValueLength)) {
            // The builder is ended even on failure, because only that hands out the part already
            // made, which is then deleted.
            tova_pix first = tova_pix_nil;
            TOutlineAttrBuilder_End(&builder, &first);
            if (first)
                TPageOutline_DeleteAttrLists(outline, first);
            return tova_false;
        }
        // The kinds of all attributes are joined, so the caller can see with one test whether the
        // element has an id, a name or a class to index.
        kinds |= entry.fKind;
    }
    TOutlineAttrBuilder_End(&builder, out_list);
    *out_kinds = kinds;
    return tova_true;
}

// ---- Attribute collection and elements ---------------------------------------------------------

namespace {

// The frame-flattening attributes, added after the tag's own (duplicates lose).
struct FlatAttr {
    // The token of the element the row belongs to; an element may have several rows.
    int32_t fElement;
    int32_t fAttr;
    const char* fValue;
};
constexpr FlatAttr kFlatAttrs[] = {
    {TOVA_HTML_TAG_IFRAME, TOVA_HTML_ATTR_WIDTH, "100%"}, {TOVA_HTML_TAG_IFRAME, TOVA_HTML_ATTR_HEIGHT, "50%"},
    {TOVA_HTML_TAG_TABLE, TOVA_HTML_ATTR_WIDTH, "100%"},  {TOVA_HTML_TAG_TABLE, TOVA_HTML_ATTR_BORDER, "1"},
    {TOVA_HTML_TAG_TABLE, TOVA_HTML_ATTR_FRAME, "void"},  {TOVA_HTML_TAG_TABLE, TOVA_HTML_ATTR_RULES, "all"},
    {TOVA_HTML_TAG_TABLE, TOVA_HTML_ATTR_CELLSPACING, "0"},
};
constexpr char kFlatCellStyle[] = "background-color: #ccf0ff; border-width: 1; border-color: white;";

// Adds the fixed attributes for elements that stand in for frames and framesets. It runs after the
// tag's own attributes are in, and TMarkupTag_Add refuses duplicates with -1, which is ignored
// here: a frameset's own border="0" stays and the row's "1" is dropped. Only lack of memory makes
// it fail.
bool AddFlatteningAttributes(TTextHTMLParser* parser, const THTMLElementInfo* element)
{
    TMarkupTag* tag = &parser->fTag;
    const int32_t token = element->fToken.fID;
    for (const FlatAttr& row : kFlatAttrs) {
        if (row.fElement != token)
            continue;
        if (TMarkupTag_Add(tag, HTMLAttribute_Find(nullptr, row.fAttr), nullptr, 0, row.fValue,
                           int32_t(strlen(row.fValue))) == TOVA_E_NOMEM)
            return false;
    }
    // The cell style is for cells that hold a link to the frame; with inline frames the cell holds
    // an iframe and is left plain.
    if (token == TOVA_HTML_TAG_TD && !(TextHTMLParser_FrameOptions(parser) & TOVA_BROWSER_FRAMES_INLINE)) {
        if (TMarkupTag_Add(tag, HTMLAttribute_Find(nullptr, TOVA_HTML_ATTR_STYLE), nullptr, 0, kFlatCellStyle,
                           int32_t(sizeof(kFlatCellStyle) - 1)) == TOVA_E_NOMEM)
            return false;
    }
    if (token == TOVA_HTML_TAG_A) {
        const int32_t src = TMarkupTag_FindAttribute(tag, nullptr, TOVA_HTML_ATTR_SRC);
        if (src >= 0) {
            // The entry is copied, not referenced: TMarkupTag_Add may grow the array and free the
            // one that the entry lies in.
            const TMarkupTagEntry entry = tag->fEntries[src];
            // A flattened frame becomes an anchor, so its src has to serve as href. The src stays
            // on the element, and FrameLabel can still fall back on it.
            if (TMarkupTag_Add(tag, HTMLAttribute_Find(nullptr, TOVA_HTML_ATTR_HREF), nullptr, 0, entry.fValue,
                               entry.fValueLength) == TOVA_E_NOMEM)
                return false;
        }
    }
    return true;
}

}  // namespace

namespace tova_html_parser {

// True for "xmlns" and for names such as "xmlns:a", but not for "xmlnsa", which is an ordinary
// attribute name.
bool IsXmlnsName(const char* name, int32_t length)
{
    return tova_ss_streq_cs(name, length, "xmlns") || tova_ss_prefix_cs(name, length, "xmlns:");
}

}  // namespace tova_html_parser

namespace {

// The entry that names the page's elements and attributes: the built-in HTML
// language's, or a derived class's (through the class's markup-info
// procedure), whose lookups may refuse a name.
const TxxMLSchemaEntry* FindDerivedNaming(TTextHTMLParser* parser)
{
    const TxxMLSchemaEntry* entry =
        TContentParser_NamingEntry(&parser->fBase, TContentParser_MLInfo(&parser->fBase, TOVA_xxML_HTML));
    // Nil stands for the built-in naming. An entry returned here may still lack a lookup
    // procedure, so its users test the procedure before they call it.
    return entry && entry->fElementLookup != HTMLSchema_ElementLookup ? entry : nullptr;
}

}  // namespace

namespace tova_html_parser {

// The class and its schema stay bound while a step runs, so the entry found
// at the step's start answers for every tag in it.
const TxxMLSchemaEntry* DerivedNaming(TTextHTMLParser* parser)
{
    // The flag is needed beside the pointer, because a nil entry is itself a valid answer and
    // could not tell "looked up, built-in" from "not looked up yet".
    return parser->fStepNamingKnown ? parser->fStepNaming : FindDerivedNaming(parser);
}

// The built-in lookups know every name, those outside the tables as the
// unknown element; nil only when a derived language refuses the name (the
// tag is then ignored).
const THTMLElementInfo* LookupElement(TTextHTMLParser* parser, const char* name, int32_t length)
{
    const TxxMLSchemaEntry* derived = DerivedNaming(parser);
    const THTMLElementInfo* info = !derived || !derived->fElementLookup
                                       ? HTMLElementInfo_GetAny(name, length)
                                       : static_cast<const THTMLElementInfo*>(derived->fElementLookup(name, length));
    // The BREK08-2nd handsets know no data islands: xml is a name like any
    // unknown one, its content shown.
    const THTMLParserClass* cls = TextHTMLParser_Class(parser);
    if (info && info->fToken.fID == TOVA_HTML_TAG_XML && cls && (cls->fFlags & TOVA_HTML_CLASS_OLDER_TREE))
        return HTMLElementInfo_Unknown();
    return info;
}

}  // namespace tova_html_parser

// Scans the text of a tag's attributes into parser->fTag. The order is fixed: first the tag's own
// attributes, then the flattening ones, which lose against them, and last the class's filter,
// which sees the complete set. False means no memory or a refusal by the filter, and the element
// is not opened then.
tova_bool TextHTMLParser_CollectAttributes(TTextHTMLParser* parser, const THTMLElementInfo* element,
                                           const char* attrs, int32_t attrs_length)
{
    TMarkupTag* tag = &parser->fTag;
    TMarkupTag_Reset(tag);
    const bool namespaces = (parser->fFlag & TOVA_HTML_PARSER_FLAG_NAMESPACES) != 0;
    // With namespaces the tokenizer's own flags apply, apart from error reporting; otherwise the
    // text is read by HTML's looser rules.
    const uint32_t scan_flags =
        namespaces ? (parser->fTokenizer.fFlags & ~uint32_t(TOVA_XXML_F_ERRORS)) : uint32_t(TOVA_XXML_F_HTML);
    const int32_t element_token = element->fToken.fID;
    // A name the language refuses stays as text on these, for their plug-ins.
    const bool keeps_refused = element_token == TOVA_HTML_TAG_APPLET || element_token == TOVA_HTML_TAG_EMBED ||
                               element_token == TOVA_HTML_TAG_OBJECT;
    const TxxMLSchemaEntry* derived = DerivedNaming(parser);
    TXXMLAttrScan scan;
    scan.fCursor = {attrs, attrs ? attrs_length : 0};
    while (scan.fCursor.len > 0) {
        const int32_t before = scan.fCursor.len;
        const int32_t result = XXMLTokenizer_ScanAttribute(&scan, tova_true, scan_flags, nullptr, nullptr);
        // A result that took no text would repeat for ever, so the scan also ends when the cursor
        // has not moved. Attributes collected up to that point are kept.
        if (result != TOVA_XXML_ATTR_OK || scan.fCursor.len >= before)
            break;
        if (scan.fName.len <= 0)
            continue;
        // With namespaces on, a declaration is not an attribute of the element and must not reach
        // its list.
        if (namespaces && IsXmlnsName(scan.fName.s, scan.fName.len))
            continue;
        const THTMLAttrInfo* attr =
            derived && derived->fAttrLookup
                ? static_cast<const THTMLAttrInfo*>(
                      derived->fAttrLookup(nullptr, element_token, scan.fName.s, scan.fName.len))
                : HTMLAttrInfo_GetAny(scan.fName.s, scan.fName.len);
        if (!attr && !keeps_refused)
            continue;
        // The record of the unknown attribute stands in, so that the refused name is stored with
        // its text instead of being lost.
        if (!attr)
            attr = HTMLAttrInfo_GetAny(nullptr, -1);
        const bool unknown = attr->fToken.fID < 0;
        // A known attribute is named by its token and goes in without text. Only an unknown one
        // needs the name as it was written.
        const int32_t added = TMarkupTag_Add(tag, attr, unknown ? scan.fName.s : nullptr,
                                             unknown ? scan.fName.len : 0, scan.fValue.s, scan.fValue.len);
        if (added == TOVA_E_NOMEM)
            return tova_false;
    }
    const bool flattening = (TextHTMLParser_FrameOptions(parser) & TOVA_BROWSER_FRAMES_FLATTEN) &&
                            (parser->fFlag & TOVA_HTML_PARSER_FLAG_FRAME);
    if (flattening && !AddFlatteningAttributes(parser, element))
        return tova_false;
    const THTMLParserClass* cls = TextHTMLParser_Class(parser);
    if (cls && cls->fAttrFilter && !cls->fAttrFilter(parser, element, tag))
        return tova_false;
    return tova_true;
}

namespace {

// The page event of an event-handler attribute on an element, -1 none.
int32_t EventOfAttribute(int32_t element, int32_t attr, bool older)
{
    // Classes with the older tree have no events for these three attributes, whatever the element
    // is.
    if (older && (attr == TOVA_HTML_ATTR_ONDBLCLICK || attr == TOVA_HTML_ATTR_ONCONTEXTMENU ||
                  attr == TOVA_HTML_ATTR_ONMOUSEWHEEL))
        return -1;
    struct Row {
        int32_t fAttr;
        int32_t fEvent;
        int32_t fOnly;  // the one element it counts on, -1 any
    };
    static constexpr Row kRows[] = {
        {TOVA_HTML_ATTR_ONBLUR, 21, -1},      {TOVA_HTML_ATTR_ONCHANGE, 17, -1},
        {TOVA_HTML_ATTR_ONCLICK, 3, -1},      {TOVA_HTML_ATTR_ONCONTEXTMENU, 11, -1},
        {TOVA_HTML_ATTR_ONDBLCLICK, 4, -1},   {TOVA_HTML_ATTR_ONERROR, 15, -1},
        {TOVA_HTML_ATTR_ONFOCUS, 20, -1},     {TOVA_HTML_ATTR_ONKEYDOWN, 27, -1},
        {TOVA_HTML_ATTR_ONKEYPRESS, 26, -1},  {TOVA_HTML_ATTR_ONKEYUP, 28, -1},
        {TOVA_HTML_ATTR_ONLOAD, 12, -1},      {TOVA_HTML_ATTR_ONMOUSEDOWN, 5, -1},
        {TOVA_HTML_ATTR_ONMOUSEMOVE, 8, -1},  {TOVA_HTML_ATTR_ONMOUSEOUT, 9, -1},
        {TOVA_HTML_ATTR_ONMOUSEOVER, 7, -1},  {TOVA_HTML_ATTR_ONMOUSEUP, 6, -1},
        {TOVA_HTML_ATTR_ONMOUSEWHEEL, 10, -1}, {TOVA_HTML_ATTR_ONSELECT, 16, -1},
        {TOVA_HTML_ATTR_ONRESET, 19, TOVA_HTML_TAG_FORM}, {TOVA_HTML_ATTR_ONSUBMIT, 18, TOVA_HTML_TAG_FORM},
        {TOVA_HTML_ATTR_ONUNLOAD, 13, TOVA_HTML_TAG_BODY},
    };
    // Every attribute of every element in the body asks: the rows are found
    // by attribute number.
    struct ByAttr {
        int8_t fRow[TOVA_HTML_ATTR_COUNT];
    };
    // Built at compile time: each attribute number maps to its row or to -1. The rows are indexed
    // with int8_t, which has room for 128 of them.
    static constexpr ByAttr kByAttr = [] {
        ByAttr by{};
        for (int8_t& row : by.fRow)
            row = -1;
        for (int32_t i = 0; i < int32_t(sizeof(kRows) / sizeof(kRows[0])); ++i)
            by.fRow[kRows[i].fAttr] = int8_t(i);
        return by;
    }();
    if (attr < 0 || attr >= TOVA_HTML_ATTR_COUNT || kByAttr.fRow[attr] < 0)
        return -1;
    const Row& row = kRows[kByAttr.fRow[attr]];
    // A frameset page's frameset stands where a page's body would: the
    // body's own events are its too.
    const bool as_body = row.fOnly == TOVA_HTML_TAG_BODY && element == TOVA_HTML_TAG_FRAMESET;
    // onsubmit on a form gives 18 and on any other element -1. onunload gives 13 on body and on
    // frameset, and -1 elsewhere.
    return row.fOnly < 0 || row.fOnly == element || as_body ? row.fEvent : -1;
}

}  // namespace

// Makes a script listener for each event attribute in parser->fTag. It has to run while the tag
// still holds the entries of this element, before the next reset. Opening an element and merging a
// repeated tag both come through here.
void TextHTMLParser_RegisterEvents(TTextHTMLParser* parser, const THTMLElementInfo* element, tova_pix item)
{
    // Elements before the body get no listeners. The code that opens a body or a frameset sets its
    // flag first, so that the handlers on that very tag are taken.
    if (!(parser->fFlag & (TOVA_HTML_PARSER_FLAG_INBODY | TOVA_HTML_PARSER_FLAG_FRAME)))
        return;
    TPageScriptContext* scripts = TextHTMLParser_Scripts(parser);
    if (scripts == nullptr)
        return;
    const tova_pix target =
        (element->fFlag & TOVA_HTELEM_PARSER_DOCEVENTS) ? TPageOutline_Root(Outline(parser)) : item;
    const TMarkupTag* tag = &parser->fTag;
    const THTMLParserClass* cls = TextHTMLParser_Class(parser);
    const bool older = cls && (cls->fFlags & TOVA_HTML_CLASS_OLDER_TREE);
    for (int32_t i = 0; i < tag->fCount; ++i) {
        const TMarkupTagEntry& entry = tag->fEntries[i];
        if (!entry.fAttr)
            continue;
        const int32_t event = EventOfAttribute(element->fToken.fID, entry.fAttr->fToken.fID, older);
        // A listener already present for the event stays, so a repeated body tag cannot replace
        // the handler of the first.
        if (event < 0 || TPageDepot_FindListener(scripts, target, 7, event))
            continue;
        // The handler is the attribute's value, its character references
        // read in the page's set (onclick="f(&quot;a&quot;)" calls f("a")).
        const int32_t charset = TextHTMLParser_CharSet(parser);
        char* decoded = entry.fValue && entry.fValueLength > 0
                            ? WWWUtil_DecodeToBuffer(entry.fValue, entry.fValueLength, nullptr, charset, charset,
                                                     TOVA_DECODE_MODE_REFERENCES)
                            : nullptr;
        // If decoding gives nothing, the value goes in as written, and an attribute without a
        // value becomes an empty handler. The buffer is freed after the listener has been made.
        const char* text = decoded ? decoded : entry.fValue ? entry.fValue : "";
        const int32_t length = decoded ? int32_t(std::strlen(decoded)) : entry.fValue ? entry.fValueLength : 0;
        (void)TPageDepot_NewScriptListener(scripts, target, event, i, text, length, charset);
        if (decoded)
            tova_std_memory_free(decoded);
    }
}

// Creates an element, links it as the last child of the current node and makes it the current one.
// Null `attrs` means an implied element, which skips the collector and with it the class's filter;
// an empty string means a real tag without attributes, which does not. Nil is failure.
tova_pix TextHTMLParser_OpenElement(TTextHTMLParser* parser, const THTMLElementInfo* element, const char* name,
                                    int32_t name_length, const char* attrs, int32_t attrs_length, int32_t offset)
{
    TPageOutline* outline = Outline(parser);
    // Cleared for implied elements too, since the list and the events below are made from this tag
    // and would otherwise repeat the attributes of the tag before.
    TMarkupTag_Reset(&parser->fTag);
    if (attrs != nullptr && !TextHTMLParser_CollectAttributes(parser, element, attrs, attrs_length))
        return tova_pix_nil;
    if (attrs == nullptr && (TextHTMLParser_FrameOptions(parser) & TOVA_BROWSER_FRAMES_FLATTEN) &&
        (parser->fFlag & TOVA_HTML_PARSER_FLAG_FRAME) && !AddFlatteningAttributes(parser, element))
        return tova_pix_nil;
    tova_pix list = tova_pix_nil;
    uint32_t kinds = 0;
    if (!TMarkupTag_Build(&parser->fTag, outline, &list, &kinds))
        return tova_pix_nil;
    // Text that did not come from the page's own source has no position in it, so its elements
    // carry -1.
    const int32_t serial = External(parser) ? -1 : offset;
    const tova_pix item = TPageOutline_NewHTMLElement(outline, element, name, name_length, list, serial);
    if (item == tova_pix_nil) {
        // The element takes over the list only when it is created; on failure the list is still
        // ours to delete.
        if (list)
            TPageOutline_DeleteAttrLists(outline, list);
        return tova_pix_nil;
    }
    TextHTMLParser_WillChange(parser);
    TTree_ChainChildBefore(&outline->fTree, parser->fWriterPix, tova_pix_nil, item);
    TextHTMLParser_RegisterEvents(parser, element, item);
    parser->fWriterPix = item;
    TextHTMLParser_CountOpen(parser, element, 1);
    if (!(parser->fFlag & (TOVA_HTML_PARSER_FLAG_PARTIAL | TOVA_HTML_PARSER_FLAG_STOPREADABLE))) {
        const int32_t token = element->fToken.fID;
        // These elements are of use only with their whole content. The readable position stays in
        // front of that content, and STOPREADABLE holds it there until TTextHTMLParser_Close takes
        // the flag off.
        const bool holds = token == TOVA_HTML_TAG_TITLE || token == TOVA_HTML_TAG_SCRIPT ||
                           token == TOVA_HTML_TAG_STYLE || token == TOVA_HTML_TAG_META ||
                           token == TOVA_HTML_TAG_LINK || token == TOVA_HTML_TAG_XML;
        SetProgressPosition(parser, item, holds ? TOVA_DOWN : TOVA_UP);
        if (holds)
            parser->fFlag |= TOVA_HTML_PARSER_FLAG_STOPREADABLE;
    }
    parser->fFlag |= TOVA_HTML_PARSER_FLAG_TREECHANGED;
    if (parser->fFlag & TOVA_HTML_PARSER_FLAG_PARTIAL)
        return item;
    TNetDoc* doc = TextHTMLParser_NetDoc(parser);
    const bool indexed = (kinds & (TOVA_HTML_ATTRKIND_ID | TOVA_HTML_ATTRKIND_NAME | TOVA_HTML_ATTRKIND_CLASS)) != 0;
    // The document is told of an item only if it has an id, name or class to index, or if a
    // metainfo procedure wants to see every item. The item is already linked and current when this
    // fails.
    if (doc && (indexed || doc->fMetainfoProc) && !TNetDoc_NotifyItem(doc, item, TOVA_NETDOC_NTFY_INSERTED))
        return tova_pix_nil;
    return item;
}

// Moves the writer up one level and does nothing else for the element: its end work is done by
// TTextHTMLParser_Close, which is the call to use unless that work is known to be none.
void TextHTMLParser_CloseCurrent(TTextHTMLParser* parser)
{
    TPageOutline* outline = Outline(parser);
    const tova_pix parent = TTree_Parent(&outline->fTree, parser->fWriterPix);
    TOVA_ASSERT(parent != tova_pix_nil);
    if (parent == tova_pix_nil)
        return;
    // The count goes down before the writer moves, because the element's record is read through
    // the writer position.
    TextHTMLParser_CountOpen(parser, TTextHTMLParser_ElementInfo(parser), -1);
    parser->fWriterPix = parent;
    if (!(parser->fFlag & (TOVA_HTML_PARSER_FLAG_PARTIAL | TOVA_HTML_PARSER_FLAG_STOPREADABLE)))
        SetProgressPosition(parser, parent, TOVA_UP);
    parser->fFlag |= TOVA_HTML_PARSER_FLAG_TREECHANGED;
    // Namespace declarations end with the element that made them, so those below the new current
    // node are dropped.
    if (parser->fFlag & TOVA_HTML_PARSER_FLAG_NAMESPACES)
        DropOwnedDeclarations(parser, parent);
}

// The event number for callers that have no parser. It answers for the newer tree, so ondblclick
// gives 4 here, while a page of an older-tree class registers nothing for it.
int32_t TOutlineAttr_HTMLEventType(int32_t element_token, int32_t attr_token)
{
    return EventOfAttribute(element_token, attr_token, false);
}
