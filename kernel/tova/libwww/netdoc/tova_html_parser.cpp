// HTML parser: the class, start and end, the content input, the parse step, the
// token handler and every token kind but tags, the attribute collector, the
// DOCTYPE modes, the charset switch, namespaces and the restart.
#include "tova/libwww/netdoc/tova_html_parser.h"

#include <cstring>

#include "tova/libinet/content/tova_mime.h"
#include "tova/libtova/clib/tova_clib_ctype.h"
#include "tova/libtova/clib/tova_clib_memory.h"
#include "tova/libtova/clib/tova_clib_slice.h"
#include "tova/libtova/i18n/tova_i18n_convert.h"
#include "tova/libtova/i18n/tova_i18n_unicode.h"
#include "tova/libtova/tank/tova_memory.h"
#include "tova/libwww/browser/tova_browser.h"
#include "tova/libwww/depot/tova_depot_script.h"

namespace {

constexpr int32_t kWord = int32_t(sizeof(uintptr_t));

bool IsSpace(uint8_t c) { return (tova_ctype_table[c] & (TOVA_CTYPE_SPACE | TOVA_CTYPE_NEWLINE | TOVA_CTYPE_TAB)) != 0; }
bool IsLineBreak(uint8_t c) { return c == '\n' || c == '\r'; }

bool AllSpace(const char* text, int32_t length)
{
    for (int32_t i = 0; i < length; ++i)
        if (!IsSpace(uint8_t(text[i])))
            return false;
    return true;
}

const THTMLElementInfo* ElementOf(int32_t token) { return HTMLElementInfo_Get(nullptr, token); }

TPageOutline* Outline(TTextHTMLParser* parser) { return parser->fBase.fOutline; }

bool External(const TTextHTMLParser* parser) { return parser->fBase.fExternalParsingContents > 0; }

bool EngineStarting(const TTextHTMLParser* parser)
{
    return TPageDepot_ScriptEngineState(TextHTMLParser_Scripts(parser)) == TOVA_PAGEDEPOT_ENGINE_STARTING;
}

void SetProgressPosition(TTextHTMLParser* parser, tova_pix item, int32_t direction)
{
    TPageOutline* outline = Outline(parser);
    outline->fUnreadablePix = item;
    outline->fUnreadableDir = direction;
    outline->fFlag |= TOVA_OUTLINE_HOLD_UNREADABLE;
}

}  // namespace

// ---- Parser context ---------------------------------------------------------------------------

TBrowserPane* TextHTMLParser_Pane(const TTextHTMLParser* parser)
{
    const TNetDoc* doc = TextHTMLParser_NetDoc(parser);
    return doc ? TNetDoc_Pane(doc) : nullptr;
}

uint32_t TextHTMLParser_PaneOption(const TTextHTMLParser* parser, int32_t word)
{
    const TBrowserPane* pane = TextHTMLParser_Pane(parser);
    return pane && word >= 0 && word < 14 ? pane->fOptionWords[word] : 0;
}

uint32_t TextHTMLParser_FrameOptions(const TTextHTMLParser* parser)
{
    const THTMLParserClass* cls = TextHTMLParser_Class(parser);
    return cls && cls->fFrameOptions ? *cls->fFrameOptions : 0;
}

TPageScriptContext* TextHTMLParser_Scripts(const TTextHTMLParser* parser)
{
    const TBrowserPane* pane = TextHTMLParser_Pane(parser);
    return pane ? pane->fScriptContext : nullptr;
}

TBrowser* TextHTMLParser_Browser(const TTextHTMLParser* parser)
{
    const TNetDoc* doc = TextHTMLParser_NetDoc(parser);
    return doc && doc->fClass ? doc->fClass->fBrowser : nullptr;
}

const TPageObserverTable* TextHTMLParser_Observers(const TTextHTMLParser* parser)
{
    const TBrowser* browser = TextHTMLParser_Browser(parser);
    return browser ? browser->fPageObservers : nullptr;
}

int32_t TextHTMLParser_CharSet(const TTextHTMLParser* parser)
{
    const int32_t charset = parser->fBase.fCharSetState.fCharSet;
    return charset >= 0 ? charset : TOVA_CHARSET_SHIFT_JIS;
}

int32_t TextHTMLParser_Offset(TTextHTMLParser* parser, const char* at)
{
    return TContentParser_SourceOffset(&parser->fBase, at);
}

int32_t TextHTMLParser_LineNumber(TTextHTMLParser* parser, const char* at)
{
    if (External(parser) || parser->fLineMark == nullptr || at < parser->fLineMark)
        return parser->fLineBase + 1;
    int32_t lines = 0;
    for (const char* p = parser->fLineMark; p < at; ++p) {
        if (*p == '\n' || (*p == '\r' && !(p + 1 < at && p[1] == '\n')))
            ++lines;
    }
    return parser->fLineBase + lines + 1;
}

uint32_t TextHTMLParser_RawKind(const TTextHTMLParser* parser)
{
    const uint32_t bits = parser->fTokenizer.fFlags & TOVA_XXML_F_RAW_MASK;
    return bits;
}

void TextHTMLParser_SetRawKind(TTextHTMLParser* parser, uint32_t kind, int32_t token)
{
    parser->fTokenizer.fFlags = (parser->fTokenizer.fFlags & ~TOVA_XXML_F_RAW_MASK) | (kind & TOVA_XXML_F_RAW_MASK);
    parser->fRawTextToken = int16_t(kind ? token : -1);
}

// ---- Element words ----------------------------------------------------------------------------

namespace {

// Bytes of the words an element item carries beyond the tree's own.
int32_t WordBytes(TTextHTMLParser* parser, tova_pix element)
{
    TPageOutline* outline = Outline(parser);
    if (outline->fItemSize == nullptr)
        return 0;
    const auto* item = static_cast<const TOutlineItem*>(TTree_LockItem(&outline->fTree, element));
    const TMarkupName name = item->uSimpleElement.fName;
    const int32_t type = item->uObject.fType->fID;
    TTree_UnlockItem(&outline->fTree, element);
    const int32_t base = type == TOVA_OUTLINE_TYPEID_ELEMENT ? TOVA_OUTLINE_SIZE_ELEMENT
                                                             : TOVA_OUTLINE_SIZE_SIMPLE_ELEMENT;
    return outline->fItemSize(type, &name, base) - base;
}

int32_t WordBase(TTextHTMLParser* parser, tova_pix element)
{
    TPageOutline* outline = Outline(parser);
    const auto* item = static_cast<const TOutlineItem*>(TTree_LockItem(&outline->fTree, element));
    const int32_t type = item->uObject.fType->fID;
    TTree_UnlockItem(&outline->fTree, element);
    return type == TOVA_OUTLINE_TYPEID_ELEMENT ? TOVA_OUTLINE_SIZE_ELEMENT : TOVA_OUTLINE_SIZE_SIMPLE_ELEMENT;
}

}  // namespace

tova_bool TextHTMLParser_ReadWords(TTextHTMLParser* parser, tova_pix element, THTMLElementWords* out_words)
{
    memset(out_words, 0, sizeof(*out_words));
    const int32_t bytes = WordBytes(parser, element);
    if (bytes < 2 * kWord)
        return tova_false;
    const int32_t n = bytes < int32_t(sizeof(*out_words)) ? bytes : int32_t(sizeof(*out_words));
    TPageOutline* outline = Outline(parser);
    const int32_t base = WordBase(parser, element);
    const auto* item = static_cast<const uint8_t*>(TTree_LockItem(&outline->fTree, element));
    memcpy(out_words, item + base, size_t(n));
    TTree_UnlockItem(&outline->fTree, element);
    return tova_true;
}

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

tova_bool TextHTMLParser_AttrValue(TTextHTMLParser* parser, tova_pix element, int32_t attr_token,
                                   TString* out_value, tova_bool* out_nomem)
{
    *out_value = tova_vhandle_nil;
    if (out_nomem)
        *out_nomem = tova_false;
    TPageOutline* outline = Outline(parser);
    const char* name = nullptr;
    int32_t name_length = 0;
    if (!HTMLAttr_TokenName(attr_token, &name, &name_length))
        return tova_false;
    int32_t offset = -1;
    int32_t length = 0;
    if (!TPageOutline_GetAttribute(outline, element, name, name_length, TOVA_xxML_HTML, &offset, &length))
        return tova_false;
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
    if (tag->fEntries && tag->fEntries != tag->fFixed)
        tova_std_memory_free(tag->fEntries);
    tag->fEntries = tag->fFixed;
    tag->fCapacity = TOVA_MARKUPTAG_CAPACITY;
    tag->fCount = 0;
    memset(tag->fTokenSet, 0, sizeof(tag->fTokenSet));
}

int32_t TMarkupTag_Add(TMarkupTag* tag, const THTMLAttrInfo* attr, const char* name, int32_t name_length,
                       const char* value, int32_t value_length)
{
    const int32_t token = attr->fToken.fID;
    if (token >= 0 && token < 256) {
        if (tag->fTokenSet[token >> 5] & (1u << (token & 31)))
            return -1;
    }
    if (tag->fCount >= tag->fCapacity) {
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
        if (entry.fAttr->fToken.fID >= 0)
            HTMLAttr_TokenName(entry.fAttr->fToken.fID, &text, &text_length);
        if (tova_ss_istreq_ss(text, text_length, name, length))
            return i;
    }
    return -2;
}

void TMarkupTag_Remove(TMarkupTag* tag, int32_t index)
{
    if (index < 0 || index >= tag->fCount)
        return;
    TMarkupTagEntry* entry = &tag->fEntries[index];
    const int32_t token = entry->fAttr ? entry->fAttr->fToken.fID : -1;
    if (token >= 0 && token < 256)
        tag->fTokenSet[token >> 5] &= ~(1u << (token & 31));
    entry->fAttr = nullptr;
}

tova_bool TMarkupTag_Build(TMarkupTag* tag, TPageOutline* outline, tova_pix* out_list, uint32_t* out_kinds)
{
    *out_list = tova_pix_nil;
    *out_kinds = 0;
    int32_t live = 0;
    for (int32_t i = 0; i < tag->fCount; ++i)
        if (tag->fEntries[i].fAttr)
            ++live;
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
            tova_pix first = tova_pix_nil;
            TOutlineAttrBuilder_End(&builder, &first);
            if (first)
                TPageOutline_DeleteAttrLists(outline, first);
            return tova_false;
        }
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

bool AddFlatteningAttributes(TTextHTMLParser* parser, const THTMLElementInfo* element)
{
    TMarkupTag* tag = &parser->fTag;
    const int32_t token = element->fToken.fID;
    for (const FlatAttr& row : kFlatAttrs) {
        if (row.fElement != token)
            continue;
        if (TMarkupTag_Add(tag, HTMLAttrInfo_Get(nullptr, row.fAttr), nullptr, 0, row.fValue,
                           int32_t(strlen(row.fValue))) == TOVA_E_NOMEM)
            return false;
    }
    if (token == TOVA_HTML_TAG_TD && !(TextHTMLParser_FrameOptions(parser) & TOVA_BROWSER_FRAMES_INLINE)) {
        if (TMarkupTag_Add(tag, HTMLAttrInfo_Get(nullptr, TOVA_HTML_ATTR_STYLE), nullptr, 0, kFlatCellStyle,
                           int32_t(sizeof(kFlatCellStyle) - 1)) == TOVA_E_NOMEM)
            return false;
    }
    if (token == TOVA_HTML_TAG_A) {
        const int32_t src = TMarkupTag_FindAttribute(tag, nullptr, TOVA_HTML_ATTR_SRC);
        if (src >= 0) {
            const TMarkupTagEntry entry = tag->fEntries[src];
            if (TMarkupTag_Add(tag, HTMLAttrInfo_Get(nullptr, TOVA_HTML_ATTR_HREF), nullptr, 0, entry.fValue,
                               entry.fValueLength) == TOVA_E_NOMEM)
                return false;
        }
    }
    return true;
}

bool IsXmlnsName(const char* name, int32_t length)
{
    return tova_ss_streq_cs(name, length, "xmlns") || tova_ss_prefix_cs(name, length, "xmlns:");
}

}  // namespace

namespace {

// The entry that names the page's elements and attributes: the built-in HTML
// language's, or a derived class's (through the class's markup-info
// procedure), whose lookups may refuse a name.
const TxxMLSchemaEntry* FindDerivedNaming(TTextHTMLParser* parser)
{
    const TxxMLSchemaEntry* entry =
        TContentParser_NamingEntry(&parser->fBase, TContentParser_MLInfo(&parser->fBase, TOVA_xxML_HTML));
    return entry && entry->fElementLookup != HTMLSchema_ElementLookup ? entry : nullptr;
}

// The class and its schema stay bound while a step runs, so the entry found
// at the step's start answers for every tag in it.
const TxxMLSchemaEntry* DerivedNaming(TTextHTMLParser* parser)
{
    return parser->fStepNamingKnown ? parser->fStepNaming : FindDerivedNaming(parser);
}

// The built-in lookups know every name, those outside the tables as the
// unknown element; nil only when a derived language refuses the name (the
// tag is then ignored).
const THTMLElementInfo* LookupElement(TTextHTMLParser* parser, const char* name, int32_t length)
{
    const TxxMLSchemaEntry* derived = DerivedNaming(parser);
    if (!derived || !derived->fElementLookup)
        return HTMLElementInfo_GetAny(name, length);
    return static_cast<const THTMLElementInfo*>(derived->fElementLookup(name, length));
}

}  // namespace

tova_bool TextHTMLParser_CollectAttributes(TTextHTMLParser* parser, const THTMLElementInfo* element,
                                           const char* attrs, int32_t attrs_length)
{
    TMarkupTag* tag = &parser->fTag;
    TMarkupTag_Reset(tag);
    const bool namespaces = (parser->fFlag & TOVA_HTML_PARSER_FLAG_NAMESPACES) != 0;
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
        if (result != TOVA_XXML_ATTR_OK || scan.fCursor.len >= before)
            break;
        if (scan.fName.len <= 0)
            continue;
        if (namespaces && IsXmlnsName(scan.fName.s, scan.fName.len))
            continue;
        const THTMLAttrInfo* attr =
            derived && derived->fAttrLookup
                ? static_cast<const THTMLAttrInfo*>(
                      derived->fAttrLookup(nullptr, element_token, scan.fName.s, scan.fName.len))
                : HTMLAttrInfo_GetAny(scan.fName.s, scan.fName.len);
        if (!attr && !keeps_refused)
            continue;
        if (!attr)
            attr = HTMLAttrInfo_GetAny(nullptr, -1);
        const bool unknown = attr->fToken.fID < 0;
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
int32_t EventOfAttribute(int32_t element, int32_t attr)
{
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
    return row.fOnly < 0 || row.fOnly == element ? row.fEvent : -1;
}

}  // namespace

void TextHTMLParser_RegisterEvents(TTextHTMLParser* parser, const THTMLElementInfo* element, tova_pix item)
{
    if (!(parser->fFlag & (TOVA_HTML_PARSER_FLAG_INBODY | TOVA_HTML_PARSER_FLAG_FRAME)))
        return;
    TPageScriptContext* scripts = TextHTMLParser_Scripts(parser);
    if (scripts == nullptr)
        return;
    const tova_pix target =
        (element->fFlag & TOVA_HTELEM_PARSER_DOCEVENTS) ? TPageOutline_Root(Outline(parser)) : item;
    const TMarkupTag* tag = &parser->fTag;
    for (int32_t i = 0; i < tag->fCount; ++i) {
        const TMarkupTagEntry& entry = tag->fEntries[i];
        if (!entry.fAttr)
            continue;
        const int32_t event = EventOfAttribute(element->fToken.fID, entry.fAttr->fToken.fID);
        if (event < 0 || TPageDepot_FindListener(scripts, target, 7, event))
            continue;
        (void)TPageDepot_NewScriptListener(scripts, target, event, i);
    }
}

tova_pix TextHTMLParser_OpenElement(TTextHTMLParser* parser, const THTMLElementInfo* element, const char* name,
                                    int32_t name_length, const char* attrs, int32_t attrs_length, int32_t offset)
{
    TPageOutline* outline = Outline(parser);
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
    const int32_t serial = External(parser) ? -1 : offset;
    const tova_pix item = TPageOutline_NewHTMLElement(outline, element, name, name_length, list, serial);
    if (item == tova_pix_nil) {
        if (list)
            TPageOutline_DeleteAttrLists(outline, list);
        return tova_pix_nil;
    }
    TTree_ChainChildBefore(&outline->fTree, parser->fWriterPix, tova_pix_nil, item);
    TextHTMLParser_RegisterEvents(parser, element, item);
    parser->fWriterPix = item;
    if (!(parser->fFlag & (TOVA_HTML_PARSER_FLAG_PARTIAL | TOVA_HTML_PARSER_FLAG_STOPREADABLE))) {
        const int32_t token = element->fToken.fID;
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
    if (doc && (indexed || doc->fMetainfoProc) && !TNetDoc_NotifyItem(doc, item, TOVA_NETDOC_NTFY_INSERTED))
        return tova_pix_nil;
    return item;
}

namespace {

void DropOwnedDeclarations(TTextHTMLParser* parser, tova_pix owner);

}  // namespace

void TextHTMLParser_CloseCurrent(TTextHTMLParser* parser)
{
    TPageOutline* outline = Outline(parser);
    const tova_pix parent = TTree_Parent(&outline->fTree, parser->fWriterPix);
    TOVA_ASSERT(parent != tova_pix_nil);
    if (parent == tova_pix_nil)
        return;
    parser->fWriterPix = parent;
    if (!(parser->fFlag & (TOVA_HTML_PARSER_FLAG_PARTIAL | TOVA_HTML_PARSER_FLAG_STOPREADABLE)))
        SetProgressPosition(parser, parent, TOVA_UP);
    parser->fFlag |= TOVA_HTML_PARSER_FLAG_TREECHANGED;
    if (parser->fFlag & TOVA_HTML_PARSER_FLAG_NAMESPACES)
        DropOwnedDeclarations(parser, parent);
}

// ---- Text -------------------------------------------------------------------------------------

namespace {

// Appends to the current node's last text when it is a plain one, so that text
// arriving in pieces makes the same tree as text arriving whole.
bool ExtendLastText(TTextHTMLParser* parser, const char* text, int32_t length, uint32_t flags)
{
    TPageOutline* outline = Outline(parser);
    const tova_pix last = TTree_LastChild(&outline->fTree, parser->fWriterPix);
    int32_t old_offset = 0;
    int32_t old_length = 0;
    if (last == tova_pix_nil || !TPageOutline_PlainTextRange(outline, last, &old_offset, &old_length))
        return false;
    int32_t grown = 0;
    if (TPageOutline_AppendToText(outline, old_offset, old_length, text, length, flags, &grown)) {
        TPageOutline_SetTextRange(outline, last, old_offset, grown, nullptr, nullptr);
        return true;
    }
    const int32_t total = old_length + length;
    // The joined text is copied out of the content string, which may move
    // while the join is stored; most joins are short and need no block.
    char near[256];
    auto* joined = total <= int32_t(sizeof(near)) ? near : static_cast<char*>(tova_std_memory_alloc(total));
    if (joined == nullptr)
        return false;
    const char* base = TPageOutline_LockContent(outline);
    memcpy(joined, base + old_offset, size_t(old_length));
    TPageOutline_UnlockContent(outline);
    memcpy(joined + old_length, text, size_t(length));
    int32_t offset = 0;
    int32_t stored = 0;
    const bool ok = TPageOutline_StoreString(outline, joined, total, flags, &offset, &stored) != 0;
    if (joined != near)
        tova_std_memory_free(joined);
    if (!ok)
        return false;
    int32_t previous_offset = 0;
    int32_t previous_length = 0;
    TPageOutline_SetTextRange(outline, last, offset, stored, &previous_offset, &previous_length);
    TPageOutline_FreeString(outline, previous_offset, previous_length);
    return true;
}

// The page's texts are kept in the archetype set of the document's language
// set (Shift_JIS for a Japanese page, whether it came as UTF-8 or EUC-JP):
// wrapping, measuring, drawing and the host all read them in that set.

// Room on the stack for the converted texts of most pages; longer ones take a
// block of the tank.
constexpr int32_t kArchetypeStackBytes = 512;

// A text of 0x01-0x7F bytes only is the same text in the archetype set when
// both sets keep ASCII bytes as they are and the converter has a way between
// them (without one the text disappears). A stateful set's escapes are ASCII
// bytes, so such a set never qualifies.
bool AsciiPassesThrough(const char* text, int32_t length, int32_t arch, int32_t source)
{
    for (int32_t i = 0; i < length; ++i)
        if (uint8_t(text[i]) - 1u >= 0x7Fu)
            return false;
    const TCharSetInfo* from = CharSetInfo_IDToInfo(source);
    const TCharSetInfo* to = CharSetInfo_IDToInfo(arch);
    constexpr uint8_t kNotPlain = TOVA_CHARSET_FLAG_ISO2022 | TOVA_CHARSET_FLAG_NOT_ASCII_SAFE;
    return from && to && !(from->fFlags & kNotPlain) && !(to->fFlags & kNotPlain) && CharSet_HasRoute(arch, source);
}

// Room enough for the text in the archetype set. Without shift states every
// source character takes at least one byte, so the target's longest character
// per source byte bounds what the converter writes (its measure gives no more),
// and a text that fits the stack needs no measuring walk of its own.
int32_t ArchetypeBound(const char* text, int32_t length, int32_t arch, int32_t source)
{
    const TCharSetInfo* from = CharSetInfo_IDToInfo(source);
    const TCharSetInfo* to = CharSetInfo_IDToInfo(arch);
    if (from && to && !TCharSetInfo_DoesUseISO2022(from) && !TCharSetInfo_DoesUseISO2022(to) && to->fMaxBytes > 0 &&
        int64_t(to->fMaxBytes) * length <= kArchetypeStackBytes)
        return int32_t(to->fMaxBytes) * length;
    TTextSlice measure{text, length};
    return CharSet_ConvertSS(nullptr, &measure, arch, source);
}

// Converts a text of another set into `stack` when it fits or else into a
// block of the tank, which the caller frees; false when memory ran out. The
// converter measures first: a stateful source writes a replacement mark
// beside a character that does not fit its shift (a line break inside a
// two-byte run), so the target's longest character per source byte is no
// bound.
bool ArchetypeText(TTextHTMLParser* parser, const char** io_text, int32_t* io_length, char* stack, char** out_block)
{
    *out_block = nullptr;
    // Text from outside the content (a script's writes, a range) is in that set already.
    if (External(parser))
        return true;
    const int32_t source = TextHTMLParser_CharSet(parser);
    const int32_t arch = TCharSetState_ArchCharSet(&parser->fBase.fCharSetState);
    if (arch <= 0 || arch == source || *io_length <= 0)
        return true;
    if (AsciiPassesThrough(*io_text, *io_length, arch, source))
        return true;
    const int32_t bound = ArchetypeBound(*io_text, *io_length, arch, source);
    if (bound < 0)
        return false;
    char* buffer = stack;
    if (bound > kArchetypeStackBytes) {
        TovaMemoryFromScope from(TOVA_MEMFROM_TDOCTREE);
        buffer = static_cast<char*>(tova_std_memory_alloc(bound));
        if (buffer == nullptr)
            return false;
        *out_block = buffer;
    }
    TTextSlice span{*io_text, *io_length};
    const int32_t written = CharSet_ConvertSS(buffer, &span, arch, source);
    if (written < 0) {
        if (*out_block)
            tova_std_memory_free(*out_block);
        *out_block = nullptr;
        return false;
    }
    *io_text = buffer;
    *io_length = written;
    return true;
}

tova_bool InsertArchetypeText(TTextHTMLParser* parser, const char* text, int32_t length, int32_t offset,
                              int32_t variant);

}  // namespace

tova_bool TextHTMLParser_InsertText(TTextHTMLParser* parser, const char* text, int32_t length, int32_t offset,
                                    tova_bool, int32_t variant)
{
    char stack[kArchetypeStackBytes];
    char* block = nullptr;
    if (variant != TOVA_HTML_TEXT_NBSP && variant != TOVA_HTML_TEXT_SHY &&
        !ArchetypeText(parser, &text, &length, stack, &block))
        return tova_false;
    const tova_bool inserted = InsertArchetypeText(parser, text, length, offset, variant);
    if (block)
        tova_std_memory_free(block);
    return inserted;
}

namespace {

tova_bool InsertArchetypeText(TTextHTMLParser* parser, const char* text, int32_t length, int32_t offset,
                              int32_t variant)
{
    TPageOutline* outline = Outline(parser);
    const uint32_t raw = TextHTMLParser_RawKind(parser);
    uint32_t flags = 0;
    if (raw == TOVA_HTML_RAW_SCRIPT) {
        flags = 1;
    } else if (raw == TOVA_HTML_RAW_PLAINTEXT || raw == TOVA_HTML_RAW_RCDATA) {
        flags = 3;
    } else if (parser->fPreNests > 0) {
        tova_pix pre = tova_pix_nil;
        const THTMLElementInfo* pre_info = nullptr;
        // The nearest pre-or-table ancestor decides.
        for (tova_pix at = parser->fWriterPix; at; at = TTree_Parent(&outline->fTree, at)) {
            const int32_t token = TPageOutline_HTMLToken(outline, at);
            if (token == TOVA_HTML_TAG_PRE || token == TOVA_HTML_TAG_TABLE) {
                pre = at;
                pre_info = ElementOf(token);
                break;
            }
        }
        if (pre && pre_info && pre_info->fToken.fID == TOVA_HTML_TAG_PRE)
            flags = 3;
    }
    // A title's text is collapsed whatever holds it (only other flags need the look).
    if (flags != 0 && TPageOutline_HTMLToken(outline, parser->fWriterPix) == TOVA_HTML_TAG_TITLE)
        flags = 0;
    if (raw == TOVA_HTML_RAW_RCDATA)
        flags |= 4;
    tova_pix item = tova_pix_nil;
    const int32_t serial = External(parser) ? -1 : offset;
    if (variant == TOVA_HTML_TEXT_NBSP) {
        item = TPageOutline_AddNbspText(outline, parser->fWriterPix, " ", 1, serial);
    } else if (variant == TOVA_HTML_TEXT_SHY) {
        item = TPageOutline_AddShyText(outline, parser->fWriterPix, nullptr, 0, serial);
    } else {
        if (ExtendLastText(parser, text, length, flags))
            return tova_true;
        item = TPageOutline_AddText(outline, parser->fWriterPix, text, length, flags, serial);
    }
    if (item == tova_pix_nil)
        return tova_false;
    if (parser->fFlag & TOVA_HTML_PARSER_FLAG_PARTIAL)
        return tova_true;
    if (!(parser->fFlag & TOVA_HTML_PARSER_FLAG_STOPREADABLE))
        SetProgressPosition(parser, item, TOVA_UP);
    TNetDoc* doc = TextHTMLParser_NetDoc(parser);
    return doc && doc->fMetainfoProc ? TNetDoc_NotifyItem(doc, item, TOVA_NETDOC_NTFY_INSERTED) : tova_true;
}

}  // namespace

namespace {

bool Preformatted(TTextHTMLParser* parser)
{
    if (TextHTMLParser_RawKind(parser))
        return true;
    if (parser->fPreNests <= 0)
        return false;
    if (parser->fTableNests <= 0)
        return true;
    TPageOutline* outline = Outline(parser);
    for (tova_pix at = parser->fWriterPix; at; at = TTree_Parent(&outline->fTree, at)) {
        const int32_t token = TPageOutline_HTMLToken(outline, at);
        if (token == TOVA_HTML_TAG_PRE)
            return true;
        if (token == TOVA_HTML_TAG_TABLE)
            return false;
    }
    return false;
}

bool HandleText(TTextHTMLParser* parser, const char* text, int32_t length, int32_t offset)
{
    if (!Preformatted(parser) &&
        (parser->fFlag & (TOVA_HTML_PARSER_FLAG_SKIPSPACE_START | TOVA_HTML_PARSER_FLAG_SKIPSPACE_END))) {
        parser->fFlag &= ~(TOVA_HTML_PARSER_FLAG_SKIPSPACE_START | TOVA_HTML_PARSER_FLAG_SKIPSPACE_END);
        while (length > 0 && IsSpace(uint8_t(*text))) {
            ++text;
            --length;
            if (offset >= 0)
                ++offset;
        }
    } else if (parser->fFlag & TOVA_HTML_PARSER_FLAG_SKIPNEWLINE) {
        parser->fFlag &= ~TOVA_HTML_PARSER_FLAG_SKIPNEWLINE;
        if (length >= 2 && text[0] == '\r' && text[1] == '\n') {
            text += 2;
            length -= 2;
        } else if (length >= 1 && IsLineBreak(uint8_t(text[0]))) {
            ++text;
            --length;
        }
    }
    if (length <= 0)
        return true;
    return TTextHTMLParser_TextInsert(parser, text, length, offset, AllSpace(text, length) ? tova_true : tova_false,
                                      TOVA_HTML_TEXT_PLAIN) != 0;
}

// Sites for the handsets write a pictogram in a Shift_JIS page as the decimal
// number of its Shift_JIS code (&#63647; for F89F): such a number, read as a
// character, would be one no font has, so it is taken as the code it names.
uint32_t PictogramOfDecimalCode(TTextHTMLParser* parser, const TXXMLToken* token, uint32_t code)
{
    const TTextSlice name = token->fName;
    const bool decimal = name.len >= 2 && name.s[0] == '#' && name.s[1] >= '0' && name.s[1] <= '9';
    if (!decimal || TextHTMLParser_CharSet(parser) != TOVA_CHARSET_SHIFT_JIS || code > 0xFFFF) return code;
    const int32_t pictogram = Pictogram_SJISToUnicode(int32_t(code));
    return pictogram >= 0 ? uint32_t(pictogram) : code;
}

bool HandleReference(TTextHTMLParser* parser, const TXXMLToken* token, int32_t offset)
{
    parser->fFlag &= ~TOVA_HTML_PARSER_SKIPFLAGS;
    const TTextSlice raw = token->fBase.fWhole;
    const bool terminated = raw.len > 0 && raw.s[raw.len - 1] == ';';
    uint32_t code = 0;
    TCDataFormatter* formatter = &parser->fBase.fFormatter;
    // Names match exactly: the formatter's own predefined names are strict too.
    const uint32_t flags = (TCDataFormatter_ContextFlags(formatter, TOVA_CDATA_CONTEXT_REFERENCE) | TOVA_CDATA_RESOLVE) &
                           ~uint32_t(TOVA_CDATA_LENIENT);
    const bool resolved = TCDataFormatter_ResolveReference(formatter, token->fName.s, token->fName.len,
                                                           terminated ? tova_true : tova_false, &code, flags) != 0;
    if (resolved && code == 160)
        return TTextHTMLParser_TextInsert(parser, " ", 1, offset, tova_false, TOVA_HTML_TEXT_NBSP) != 0;
    if (resolved && code == 173)
        return TTextHTMLParser_TextInsert(parser, "-", 1, offset, tova_false, TOVA_HTML_TEXT_SHY) != 0;
    if (resolved) code = PictogramOfDecimalCode(parser, token, code);
    char buffer[32];
    int32_t length = -1;
    if (resolved) {
        const int32_t needed = TCDataFormatter_FormatChar(formatter, nullptr, code, TextHTMLParser_CharSet(parser), flags);
        if (needed > 0 && needed <= int32_t(sizeof(buffer)))
            length = TCDataFormatter_FormatChar(formatter, buffer, code, TextHTMLParser_CharSet(parser), flags);
    }
    if (length <= 0)
        return HandleText(parser, raw.s, raw.len, offset);
    return HandleText(parser, buffer, length, offset);
}

bool InIframe(const TTextHTMLParser* parser)
{
    return (parser->fFlag & TOVA_HTML_PARSER_FLAG_INIFRAME) && !(parser->fFlag & TOVA_HTML_PARSER_FLAG_IS_XHTML);
}

// What comments and CDATA sections share: dropped inside an iframe (HTML), the
// raw text itself inside raw text (not XHTML); false in *out_go_on when that
// handled them.
bool LiteralPrelude(TTextHTMLParser* parser, const TXXMLToken* token, int32_t offset, bool* out_go_on)
{
    *out_go_on = false;
    if (InIframe(parser))
        return true;
    if (TextHTMLParser_RawKind(parser) && !(parser->fFlag & TOVA_HTML_PARSER_FLAG_IS_XHTML))
        return HandleText(parser, token->fBase.fWhole.s, token->fBase.fWhole.len, offset);
    parser->fFlag &= ~TOVA_HTML_PARSER_FLAG_SKIPNEWLINE;
    *out_go_on = true;
    return true;
}

// A comment or CDATA item appended to the current node; its notice outside a range parse.
bool Appended(TTextHTMLParser* parser, tova_pix item)
{
    if (item == tova_pix_nil)
        return false;
    if (parser->fFlag & TOVA_HTML_PARSER_FLAG_PARTIAL)
        return true;
    return TNetDoc_NotifyItem(TextHTMLParser_NetDoc(parser), item, TOVA_NETDOC_NTFY_INSERTED) != 0;
}

bool HandleComment(TTextHTMLParser* parser, const TXXMLToken* token, int32_t offset)
{
    bool go_on = false;
    const bool ok = LiteralPrelude(parser, token, offset, &go_on);
    if (!go_on)
        return ok;
    return Appended(parser, TPageOutline_AddComment(Outline(parser), parser->fWriterPix, token->fName.s,
                                                    token->fName.len, External(parser) ? -1 : offset));
}

bool HandleCDATA(TTextHTMLParser* parser, const TXXMLToken* token, int32_t offset)
{
    bool go_on = false;
    const bool ok = LiteralPrelude(parser, token, offset, &go_on);
    if (!go_on)
        return ok;
    TPageOutline* outline = Outline(parser);
    const uint32_t raw = TextHTMLParser_RawKind(parser);
    uint32_t flags = 0;
    if (TPageOutline_HTMLToken(outline, parser->fWriterPix) == TOVA_HTML_TAG_TITLE || raw == TOVA_HTML_RAW_SCRIPT)
        flags = 1;
    else if (raw == TOVA_HTML_RAW_PLAINTEXT || raw == TOVA_HTML_RAW_RCDATA || parser->fPreNests > 0)
        flags = 3;
    if (raw == TOVA_HTML_RAW_RCDATA)
        flags |= 4;
    return Appended(parser, TPageOutline_AddCDATA(outline, parser->fWriterPix, token->fName.s, token->fName.len,
                                                  flags, External(parser) ? -1 : offset));
}

bool NamesEqual(const TTextHTMLParser* parser, const char* a, int32_t a_length, const char* b)
{
    return (parser->fFlag & TOVA_HTML_PARSER_FLAG_IS_XHTML) ? tova_ss_streq_cs(a, a_length, b) != 0
                                                            : tova_ss_istreq_cs(a, a_length, b) != 0;
}

bool HandlePI(TTextHTMLParser* parser, const TXXMLToken* token, int32_t offset)
{
    if (InIframe(parser))
        return true;
    parser->fFlag &= ~TOVA_HTML_PARSER_SKIPFLAGS;
    TPageOutline* outline = Outline(parser);
    if (NamesEqual(parser, token->fName.s, token->fName.len, "xml")) {
        if ((parser->fFlag & (TOVA_HTML_PARSER_FLAG_PARTIAL | TOVA_HTML_PARSER_FLAG_CHARSETFIXED)) ||
            TextHTMLParser_TreeReady(parser))
            return true;
        TTextSlice encoding{nullptr, 0};
        if (!XXMLTokenizer_ScanXMLDecl(token->fData.s, token->fData.len, tova_false, nullptr, &encoding, nullptr) ||
            encoding.s == nullptr)
            return true;
        if (const TCharSetInfo* info = CharSetInfo_FindByName(encoding.s, encoding.len))
            (void)TextHTMLParser_SwitchCharSet(parser, info->fBase.fID);
        return true;
    }
    if (!(parser->fFlag & TOVA_HTML_PARSER_FLAG_IS_XHTML))
        return true;
    const tova_pix item = TPageOutline_AddPI(outline, parser->fWriterPix, token->fName.s, token->fName.len,
                                             token->fData.s, token->fData.len, External(parser) ? -1 : offset);
    if (item == tova_pix_nil)
        return false;
    if (!(parser->fFlag & TOVA_HTML_PARSER_FLAG_PARTIAL) &&
        !TNetDoc_NotifyItem(TextHTMLParser_NetDoc(parser), item, TOVA_NETDOC_NTFY_INSERTED))
        return false;
    if (NamesEqual(parser, token->fName.s, token->fName.len, "xml-stylesheet"))
        return HTMLHead_StyleSheetPI(parser, item, token->fData.s, token->fData.len) != 0;
    return true;
}

}  // namespace

// ---- DOCTYPE ----------------------------------------------------------------------------------

namespace {

const char* FindNoCase(const char* text, int32_t length, const char* word)
{
    const int32_t n = int32_t(strlen(word));
    for (int32_t i = 0; i + n <= length; ++i)
        if (tova_ss_istreq_ss(text + i, n, word, n))
            return text + i;
    return nullptr;
}

struct QuotedScan {
    bool fXHTML = false;
    bool fHTML = false;
    bool fSystem = false;
    bool fTransitional = false;
    int32_t fVersion = -1;
};

void ExamineIdentifier(const char* text, int32_t length, QuotedScan* out)
{
    if (FindNoCase(text, length, "http://")) {
        out->fSystem = true;
        return;
    }
    const char* found = FindNoCase(text, length, " xhtml");
    int32_t word = 6;
    if (found) {
        out->fXHTML = true;
    } else {
        found = FindNoCase(text, length, " html");
        word = 5;
        if (!found)
            return;
        out->fHTML = true;
    }
    const char* p = found + word;
    const char* e = text + length;
    const char* slash = p;
    while (slash < e && *slash != '/')
        ++slash;
    if (p == slash) {
        out->fVersion = 0;
        return;
    }
    if (!IsSpace(uint8_t(*p)))
        return;
    while (p < slash) {
        while (p < slash && IsSpace(uint8_t(*p)))
            ++p;
        const char* w = p;
        while (p < slash && !IsSpace(uint8_t(*p)))
            ++p;
        const int32_t n = int32_t(p - w);
        if (n <= 0)
            continue;
        if (tova_ctype_table[uint8_t(*w)] & TOVA_CTYPE_DIGIT) {
            int32_t version = 0;
            for (const char* d = w; d < p && (tova_ctype_table[uint8_t(*d)] & TOVA_CTYPE_DIGIT); ++d)
                version = version * 10 + (*d - '0');
            out->fVersion = version;
        } else if (tova_ss_istreq_cs(w, n, "transitional") || tova_ss_istreq_cs(w, n, "frameset")) {
            out->fTransitional = true;
        }
    }
}

}  // namespace

// The document mode of a DOCTYPE's raw text: 0 quirks, 1 almost standards, 2 standards.
int32_t TextHTMLParser_DoctypeMode(const char* text, int32_t length)
{
    if (length < 10 || !tova_ss_iprefix_cs(text, length, "<!DOCTYPE") || text[length - 1] != '>')
        return 2;
    QuotedScan scan;
    const char* p = text + 9;
    const char* e = text + length - 1;
    while (p < e) {
        if (*p != '"' && *p != '\'') {
            ++p;
            continue;
        }
        const char quote = *p++;
        const char* start = p;
        while (p < e && *p != quote)
            ++p;
        if (p >= e)
            break;
        ExamineIdentifier(start, int32_t(p - start), &scan);
        ++p;
    }
    if (scan.fXHTML)
        return scan.fTransitional ? 1 : 2;
    if (scan.fHTML) {
        if (scan.fVersion == 4)
            return scan.fTransitional ? (scan.fSystem ? 1 : 0) : 2;
        if (scan.fVersion < 0)
            return 2;
        return 0;
    }
    return 2;
}

namespace {

void ApplyDocMode(TTextHTMLParser* parser, int32_t mode)
{
    switch (TextHTMLParser_PaneOption(parser, 13)) {
    case 1:
        mode = 0;
        break;
    case 2:
        mode = 1;
        break;
    case 3:
        mode = 2;
        break;
    default:
        break;
    }
    parser->fDocMode = mode;
    if (mode == 0)
        parser->fFlag |= TOVA_HTML_PARSER_FLAG_QUIRKS;
    else
        parser->fFlag &= ~TOVA_HTML_PARSER_FLAG_QUIRKS;
    TPageOutline_SetDocMode(Outline(parser), mode == 2 ? tova_true : tova_false, mode == 0 ? tova_true : tova_false);
}

bool HandleDoctype(TTextHTMLParser* parser, const TXXMLToken* token)
{
    if (parser->fFlag & TOVA_HTML_PARSER_FLAG_SEENSTARTTAG)
        return true;
    ApplyDocMode(parser, TextHTMLParser_DoctypeMode(token->fBase.fWhole.s, token->fBase.fWhole.len));
    // The tree keeps the first declaration's names; a later one is refused
    // there and the parse goes on.
    return TPageOutline_SetDocType(Outline(parser), token->fName.s, token->fName.len, token->fData.s, token->fData.len,
                                   token->fSystemID.s, token->fSystemID.len) != TOVA_E_NOMEM;
}

}  // namespace

// ---- Charset switch ---------------------------------------------------------------------------

tova_bool TextHTMLParser_SwitchCharSet(TTextHTMLParser* parser, int32_t charset)
{
    if (parser->fFlag & TOVA_HTML_PARSER_FLAG_CHARSETFIXED)
        return tova_false;
    parser->fFlag |= TOVA_HTML_PARSER_FLAG_CHARSETFIXED;
    if (!TContentParser_ChangeCharSet(&parser->fBase, charset))
        return tova_false;
    parser->fFlag |= TOVA_HTML_PARSER_FLAG_RESTART | TOVA_HTML_PARSER_FLAG_BREAK;
    if (TNetDoc* doc = TextHTMLParser_NetDoc(parser))
        doc->fFlag |= TOVA_NETDOC_REWIND;
    return tova_true;
}

void TextHTMLParser_MarkTreeReady(TTextHTMLParser* parser)
{
    parser->fTreeReady = tova_true;
    TPageOutline* outline = Outline(parser);
    if (outline->fFlag & TOVA_OUTLINE_DOCTREEREADY)
        return;
    if (parser->fBase.fCharSetState.fCharSet < 0)
        TCharSetState_SetCharSet(&parser->fBase.fCharSetState, TextHTMLParser_CharSet(parser));
    TContentParser_ApplyCharSet(&parser->fBase);
    outline->fFlag |= TOVA_OUTLINE_DOCTREEREADY;
}

void TextHTMLParser_TellFrameMode(TTextHTMLParser* parser, bool frameset)
{
    if (TNetDoc* doc = TextHTMLParser_NetDoc(parser); doc && (doc->fFlag & TOVA_NETDOC_SPECULATIVE_PARSE)) {
        parser->fFlag |= TOVA_HTML_PARSER_FLAG_PANEPENDING;
        return;
    }
    if (TBrowserPane* pane = TextHTMLParser_Pane(parser))
        (void)TBrowserPane_SetFrameMode(pane, frameset ? 1 : 0);
}

// ---- Namespaces -------------------------------------------------------------------------------

namespace {

void FreeDeclaration(THTMLNamespaceDecl* decl)
{
    tova_std_memory_free(decl->fPrefix);
    tova_std_memory_free(decl->fURI);
    tova_std_memory_free(decl);
}

void DropOwnedDeclarations(TTextHTMLParser* parser, tova_pix owner)
{
    // Declarations of elements that are closed now were owned by their children;
    // the ones owned by the new current node stay until it closes in turn.
    TPageOutline* outline = Outline(parser);
    THTMLNamespaceDecl** link = &parser->fNamespaces;
    while (*link) {
        THTMLNamespaceDecl* decl = *link;
        const bool open = decl->fOwner == owner || decl->fOwner == tova_pix_nil ||
                          TTree_IsDescendant(&outline->fTree, owner, decl->fOwner) || decl->fOwner == TPageOutline_Root(outline);
        if (open) {
            link = &decl->fNext;
            continue;
        }
        *link = decl->fNext;
        FreeDeclaration(decl);
    }
}

void DropAllDeclarations(TTextHTMLParser* parser)
{
    while (THTMLNamespaceDecl* decl = parser->fNamespaces) {
        parser->fNamespaces = decl->fNext;
        FreeDeclaration(decl);
    }
}

char* CopyText(const char* text, int32_t length)
{
    auto* copy = static_cast<char*>(tova_std_memory_alloc(length + 1));
    if (copy == nullptr)
        return nullptr;
    if (length > 0)
        memcpy(copy, text, size_t(length));
    copy[length] = 0;
    return copy;
}

// Records the tag's xmlns declarations, without owner yet.
bool RecordDeclarations(TTextHTMLParser* parser, const TXXMLToken* token)
{
    TXXMLAttrScan scan;
    scan.fCursor = token->fData;
    while (scan.fCursor.len > 0) {
        const int32_t before = scan.fCursor.len;
        if (XXMLTokenizer_ScanAttribute(&scan, tova_true, parser->fTokenizer.fFlags & ~uint32_t(TOVA_XXML_F_ERRORS),
                                        nullptr, nullptr) != TOVA_XXML_ATTR_OK ||
            scan.fCursor.len >= before)
            break;
        if (scan.fName.len <= 0 || !IsXmlnsName(scan.fName.s, scan.fName.len))
            continue;
        const char* prefix = scan.fName.len > 6 ? scan.fName.s + 6 : "";
        const int32_t prefix_length = scan.fName.len > 6 ? scan.fName.len - 6 : 0;
        auto* decl = static_cast<THTMLNamespaceDecl*>(tova_std_memory_zeroalloc(sizeof(THTMLNamespaceDecl)));
        if (decl == nullptr)
            return false;
        decl->fPrefix = CopyText(prefix, prefix_length);
        decl->fURI = CopyText(scan.fValue.s ? scan.fValue.s : "", scan.fValue.s ? scan.fValue.len : 0);
        if (!decl->fPrefix || !decl->fURI) {
            FreeDeclaration(decl);
            return false;
        }
        decl->fNext = parser->fNamespaces;
        parser->fNamespaces = decl;
    }
    return true;
}

void OwnDeclarations(TTextHTMLParser* parser, tova_pix owner)
{
    for (THTMLNamespaceDecl* decl = parser->fNamespaces; decl; decl = decl->fNext)
        if (decl->fOwner == tova_pix_nil)
            decl->fOwner = owner;
}

// The language of a prefixed name; the default one without a prefix or for an unknown prefix.
const TxxMLInfo* ResolvePrefix(TTextHTMLParser* parser, const char* name, int32_t length)
{
    const TxxMLInfo* fallback = parser->fCurrentMLInfo;
    int32_t colon = -1;
    for (int32_t i = 0; i < length; ++i)
        if (name[i] == ':') {
            colon = i;
            break;
        }
    if (colon <= 0)
        return fallback;
    const bool exact = (parser->fFlag & TOVA_HTML_PARSER_FLAG_IS_XHTML) != 0;
    for (const THTMLNamespaceDecl* decl = parser->fNamespaces; decl; decl = decl->fNext) {
        const bool same = exact ? tova_ss_streq_cs(name, colon, decl->fPrefix) : tova_ss_istreq_cs(name, colon, decl->fPrefix);
        if (!same)
            continue;
        const TxxMLInfo* info = nullptr;
        TContentParser_DetectML(&parser->fBase, decl->fURI, int32_t(strlen(decl->fURI)), tova_true, &info);
        return info ? info : fallback;
    }
    return fallback;
}

bool HTMLLike(const TxxMLInfo* info) { return info && (info->fFlag & TOVA_xxMLINFO_FLAG_TOKENS); }

}  // namespace

// ---- Tags -------------------------------------------------------------------------------------

namespace {

const TxxMLInfo* DefaultInfo(TTextHTMLParser* parser)
{
    const TxxMLInfo* info = TContentParser_MLInfo(&parser->fBase, TOVA_xxML_HTML);
    return info;
}


bool DefaultStartTag(TTextHTMLParser* parser, TXXMLToken* token)
{
    parser->fFlag |= TOVA_HTML_PARSER_FLAG_SEENSTARTTAG;
    if (!HTMLLike(parser->fCurrentMLInfo))
        return true;
    // A tag without a name (the strict scan of XHTML gives one for "<>") is text.
    if (token->fName.len <= 0)
        return HandleText(parser, token->fBase.fWhole.s, token->fBase.fWhole.len,
                          TextHTMLParser_Offset(parser, token->fBase.fWhole.s));
    const THTMLElementInfo* element = LookupElement(parser, token->fName.s, token->fName.len);
    if (element == nullptr)
        return true;
    if ((TextHTMLParser_PaneOption(parser, 2) & TOVA_PANE_OPT2_TABLES_OFF) &&
        (element->fFlag & TOVA_HTELEM_PARSER_TABLEPART) && element->fToken.fID != TOVA_HTML_TAG_SCRIPT)
        return true;
    parser->fFlag &= ~TOVA_HTML_PARSER_FLAG_TREECHANGED;
    const int32_t tag_offset = TextHTMLParser_Offset(parser, token->fBase.fWhole.s);
    parser->fTagEndOffset = tag_offset >= 0 ? tag_offset + token->fBase.fWhole.len : -1;
    const bool unknown = element->fToken.fID < 0;
    if (!TTextHTMLParser_StartTag(parser, element, unknown ? token->fName.s : nullptr, unknown ? token->fName.len : 0,
                                  token->fData.s, token->fData.len, TextHTMLParser_Offset(parser, token->fBase.fWhole.s)))
        return false;
    if (parser->fFlag & TOVA_HTML_PARSER_FLAG_TREECHANGED) {
        parser->fFlag &= ~TOVA_HTML_PARSER_SKIPFLAGS;
        if (element->fFlag & TOVA_HTELEM_PARSER_SKIPSPACE_START)
            parser->fFlag |= TOVA_HTML_PARSER_FLAG_SKIPSPACE_START;
        if (element->fFlag & TOVA_HTELEM_PARSER_SKIPNEWLINE)
            parser->fFlag |= TOVA_HTML_PARSER_FLAG_SKIPNEWLINE;
    }
    return true;
}

bool DefaultEndTag(TTextHTMLParser* parser, TXXMLToken* token)
{
    if (!HTMLLike(parser->fCurrentMLInfo))
        return true;
    const THTMLElementInfo* element = LookupElement(parser, token->fName.s, token->fName.len);
    if (TextHTMLParser_RawKind(parser)) {
        if (element == nullptr || element->fToken.fID != parser->fRawTextToken ||
            TextHTMLParser_RawKind(parser) == TOVA_HTML_RAW_PLAINTEXT)
            return HandleText(parser, token->fBase.fWhole.s, token->fBase.fWhole.len,
                              TextHTMLParser_Offset(parser, token->fBase.fWhole.s));
    } else if (element == nullptr) {
        return true;
    }
    parser->fFlag &= ~TOVA_HTML_PARSER_FLAG_TREECHANGED;
    const int32_t tag_offset = TextHTMLParser_Offset(parser, token->fBase.fWhole.s);
    parser->fTagEndOffset = tag_offset >= 0 ? tag_offset + token->fBase.fWhole.len : -1;
    if (!TTextHTMLParser_EndTag(parser, element))
        return false;
    if (parser->fFlag & TOVA_HTML_PARSER_FLAG_TREECHANGED) {
        parser->fFlag &= ~TOVA_HTML_PARSER_SKIPFLAGS;
        if (element->fFlag & TOVA_HTELEM_PARSER_SKIPSPACE_END)
            parser->fFlag |= TOVA_HTML_PARSER_FLAG_SKIPSPACE_END;
    }
    return true;
}

bool RunStartTag(TTextHTMLParser* parser, TXXMLToken* token)
{
    const THTMLParserClass* cls = TextHTMLParser_Class(parser);
    parser->fCurrentMLInfo = DefaultInfo(parser);
    const bool namespaces = (parser->fFlag & TOVA_HTML_PARSER_FLAG_NAMESPACES) != 0;
    if (namespaces) {
        if (!RecordDeclarations(parser, token))
            return false;
        parser->fCurrentMLInfo = ResolvePrefix(parser, token->fName.s, token->fName.len);
    }
    const tova_pix before = parser->fWriterPix;
    const bool ok = cls && cls->fStartTag ? cls->fStartTag(parser, token) : DefaultStartTag(parser, token);
    if (namespaces) {
        // The declarations belong to the element the tag made (html and head and
        // body declare for the element above them).
        tova_pix owner = parser->fWriterPix != before ? parser->fWriterPix : before;
        const THTMLElementInfo* element = LookupElement(parser, token->fName.s, token->fName.len);
        if (element && HTMLLike(parser->fCurrentMLInfo)) {
            TPageOutline* outline = Outline(parser);
            if (element->fToken.fID == TOVA_HTML_TAG_HTML)
                owner = TPageOutline_Root(outline);
            else if (element->fToken.fID == TOVA_HTML_TAG_BODY || element->fToken.fID == TOVA_HTML_TAG_HEAD) {
                const tova_pix html = TPageOutline_HTMLElement(outline);
                if (html)
                    owner = html;
            }
        }
        OwnDeclarations(parser, owner);
    }
    return ok;
}

bool RunEndTag(TTextHTMLParser* parser, TXXMLToken* token)
{
    const THTMLParserClass* cls = TextHTMLParser_Class(parser);
    parser->fCurrentMLInfo = DefaultInfo(parser);
    if (parser->fFlag & TOVA_HTML_PARSER_FLAG_NAMESPACES)
        parser->fCurrentMLInfo = ResolvePrefix(parser, token->fName.s, token->fName.len);
    return cls && cls->fEndTag ? cls->fEndTag(parser, token) : DefaultEndTag(parser, token);
}

// A tag or declaration inside raw text is part of the text.
bool RawAsText(TTextHTMLParser* parser, const TXXMLToken* token)
{
    const uint32_t raw = TextHTMLParser_RawKind(parser);
    if (!raw)
        return false;
    switch (token->fBase.fType) {
    case TOVA_XXML_TOKEN_START_TAG:
    case TOVA_XXML_TOKEN_EMPTY_TAG:
    case TOVA_XXML_TOKEN_PI:
    case TOVA_XXML_TOKEN_DOCTYPE:
    case TOVA_XXML_TOKEN_ERROR:
        return true;
    case TOVA_XXML_TOKEN_REFERENCE:
        return raw != TOVA_HTML_RAW_RCDATA;
    default:
        return false;
    }
}

bool Dispatch(TTextHTMLParser* parser, TXXMLToken* token)
{
    const THTMLParserClass* cls = TextHTMLParser_Class(parser);
    const int32_t offset = TextHTMLParser_Offset(parser, token->fBase.fWhole.s);
    parser->fTokenAt = token->fBase.fWhole.s;
    if (RawAsText(parser, token))
        return HandleText(parser, token->fBase.fWhole.s, token->fBase.fWhole.len, offset);
    switch (token->fBase.fType) {
    case TOVA_XXML_TOKEN_START_TAG:
        return RunStartTag(parser, token);
    case TOVA_XXML_TOKEN_EMPTY_TAG: {
        if (!RunStartTag(parser, token))
            return false;
        if (!(parser->fFlag & TOVA_HTML_PARSER_FLAG_IS_XHTML) || (parser->fFlag & TOVA_HTML_PARSER_FLAG_BREAK))
            return true;
        return RunEndTag(parser, token);
    }
    case TOVA_XXML_TOKEN_END_TAG:
        return RunEndTag(parser, token);
    case TOVA_XXML_TOKEN_TEXT:
        return cls && cls->fText ? cls->fText(parser, token) : HandleText(parser, token->fName.s, token->fName.len, offset);
    case TOVA_XXML_TOKEN_REFERENCE:
        return cls && cls->fReference ? cls->fReference(parser, token) : HandleReference(parser, token, offset);
    case TOVA_XXML_TOKEN_PI:
        return cls && cls->fPI ? cls->fPI(parser, token) : HandlePI(parser, token, offset);
    case TOVA_XXML_TOKEN_COMMENT:
        return cls && cls->fComment ? cls->fComment(parser, token) : HandleComment(parser, token, offset);
    case TOVA_XXML_TOKEN_CDATA:
        return cls && cls->fCDATA ? cls->fCDATA(parser, token) : HandleCDATA(parser, token, offset);
    case TOVA_XXML_TOKEN_DOCTYPE:
        return cls && cls->fDoctype ? cls->fDoctype(parser, token) : HandleDoctype(parser, token);
    default:
        // A declaration the tokenizer does not know (<!ELEMENT ...>) is no
        // part of the page.
        return true;
    }
}

int32_t HandleToken(TReaderHandler* handler, TReaderToken* base_token, void*)
{
    TTextHTMLParser* parser = reinterpret_cast<THTMLReaderHandler*>(handler)->fParser;
    TNetDoc* doc = TextHTMLParser_NetDoc(parser);
    if (EngineStarting(parser))
        return TOVA_HANDLER_STOP;
    if (doc && !(doc->fFlag & TOVA_NETDOC_SPECULATIVE_PARSE) && (doc->fFlag & TOVA_NETDOC_SCRIPT_RUNNING) &&
        !(doc->fFlag & TOVA_NETDOC_PARTIALPARSE) && parser->fBase.fExternalParsingContents < doc->fScriptDepth)
        return TOVA_HANDLER_STOP;
    auto* token = reinterpret_cast<TXXMLToken*>(base_token);
    // Text that may go on in bytes still to come waits for them, so that the
    // content makes the same tree however it arrives.
    if (token->fBase.fType == TOVA_XXML_TOKEN_TEXT && !External(parser) && !TReaderInput_HasEOF(&parser->fInput)) {
        const char* end = TReaderInput_Unread(&parser->fInput) + TReaderInput_UnreadLength(&parser->fInput);
        const char* after = token->fBase.fWhole.s + token->fBase.fWhole.len;
        if (after >= end || (*after != '<' && *after != '&'))
            return TOVA_HANDLER_STOP;
    }
    int32_t result = Dispatch(parser, token) ? TOVA_HANDLER_OK : TOVA_HANDLER_NOMEM;
    if (parser->fFlag & TOVA_HTML_PARSER_FLAG_BREAK) {
        parser->fFlag &= ~TOVA_HTML_PARSER_FLAG_BREAK;
        if (result == TOVA_HANDLER_OK)
            result = TOVA_HANDLER_STOP;
    }
    return result;
}

// ---- The parse step -------------------------------------------------------------------------

// Every LF, and every CR not followed by an LF, ends a line. The slice is
// searched for each byte in turn, not stepped through byte by byte.
int32_t CountLineBreaks(const char* text, int32_t length)
{
    int32_t lines = 0;
    const char* end = text + length;
    for (const char* at = text; at < end; ++at) {
        at = static_cast<const char*>(memchr(at, '\n', size_t(end - at)));
        if (!at)
            break;
        ++lines;
    }
    for (const char* at = text; at < end; ++at) {
        at = static_cast<const char*>(memchr(at, '\r', size_t(end - at)));
        if (!at)
            break;
        if (!(at + 1 < end && at[1] == '\n'))
            ++lines;
    }
    return lines;
}

int32_t ParseStep(TTextHTMLParser* parser, const char* data, int32_t length, tova_bool eof, int32_t* out_consumed)
{
    if (EngineStarting(parser)) {
        *out_consumed = 0;
        return TOVA_E_WOULDBLOCK;
    }
    const THTMLParserClass* cls = TextHTMLParser_Class(parser);
    const int32_t slice = cls && cls->fBase.fTimeSlicePref ? *cls->fBase.fTimeSlicePref : -1;
    const bool external = External(parser);
    // The tokenizer keeps an open token's progress by content offset: text a
    // script wrote has none, so it is read without that and leaves none behind.
    const bool offsets = !external && parser->fBase.fInternalStart == data;
    if (!offsets)
        XXMLTokenizer_Forget(&parser->fTokenizer);
    TReaderInput_Initialize(&parser->fInput, data, length, TextHTMLParser_CharSet(parser), eof);
    parser->fInput.fBaseOffset = external ? 0 : parser->fContentOffset;
    const char* saved_mark = parser->fLineMark;
    if (!external)
        parser->fLineMark = data;
    // Building the tree reaches the outline's newest pages, the open elements'
    // pages and the content string over and over: they stay locked for the slice.
    TVarBagHold hold;
    hold.fBag = nullptr;
    TOutlineContentHold content;
    content.fOutline = nullptr;
    if (TPageOutline* outline = Outline(parser)) {
        TVarBag_BeginHold(&outline->fTree.fBag, &hold);
        TPageOutline_BeginContentHold(outline, &content);
    }
    // A step nested in another (text a script wrote) keeps the outer step's entry.
    const tova_bool naming_known = parser->fStepNamingKnown;
    const TxxMLSchemaEntry* naming = parser->fStepNaming;
    parser->fStepNaming = DerivedNaming(parser);
    parser->fStepNamingKnown = tova_true;
    const int32_t outcome = TReader_Parse(&parser->fReader, &parser->fInput, slice);
    parser->fStepNaming = naming;
    parser->fStepNamingKnown = naming_known;
    TPageOutline_EndContentHold(&content);
    TVarBag_EndHold(&hold);
    const int32_t read = TReaderInput_Ring(&parser->fInput)->fReadOff;
    int32_t result = TOVA_E_GENERIC;
    switch (outcome) {
    case TOVA_READER_CONTINUE:
        result = TOVA_E_WOULDBLOCK;
        *out_consumed = read;
        break;
    case TOVA_READER_DONE:
        result = TOVA_E_EOF;
        *out_consumed = length;
        break;
    case TOVA_READER_NEEDMORE:
        result = TOVA_E_IOSLEEP;
        *out_consumed = read;
        break;
    case TOVA_READER_NOMEM:
        result = TOVA_E_NOMEM;
        *out_consumed = -1;
        break;
    default:
        *out_consumed = -1;
        break;
    }
    if (!external && *out_consumed > 0 && !(TextHTMLParser_PaneOption(parser, 3) & TOVA_PANE_OPT3_NO_LINES))
        parser->fLineBase += CountLineBreaks(data, *out_consumed);
    if (external)
        parser->fLineMark = saved_mark;
    else
        parser->fLineMark = nullptr;
    TReaderInput_Finalize(&parser->fInput);
    if (!offsets)
        XXMLTokenizer_Forget(&parser->fTokenizer);
    return result;
}

int32_t ClassParse(TContentParser* self, const char* data, int32_t length, int32_t, tova_bool range,
                   int32_t* out_consumed)
{
    TTextHTMLParser* parser = TextHTMLParser_From(self);
    // Written text may continue in a later write; a fragment is whole.
    const tova_bool eof = External(parser) ? range : parser->fInputEnded;
    return ParseStep(parser, data, length, eof, out_consumed);
}

// ---- The content input ----------------------------------------------------------------------

constexpr int32_t kReadStep = 65536;

// The content input starts again elsewhere (or not at all).
void FreePending(TTextHTMLParser* parser)
{
    XXMLTokenizer_Forget(&parser->fTokenizer);
    if (parser->fPending)
        tova_std_vhandle_free(parser->fPending);
    parser->fPending = tova_vhandle_nil;
    parser->fPendingStart = 0;
    parser->fPendingLength = 0;
    parser->fPendingWritten = 0;
}

// Text inserted into the content input (what a finished script wrote and the
// parser could not take yet) goes before the content bytes already taken.
bool TakeWritten(TTextHTMLParser* parser)
{
    TContentReader* reader = &parser->fBase.fContentReader;
    const int32_t inserted = reader->fInserted ? reader->fInsertedLength - reader->fInsertedOff : 0;
    if (inserted <= 0)
        return true;
    const int32_t unread = parser->fPendingLength - parser->fPendingStart;
    const int32_t size = unread + inserted;
    TovaMemoryFromScope from(TOVA_MEMFROM_TDOCTREE);
    if (!parser->fPending) {
        parser->fPending = tova_std_vhandle_alloc(size);
        if (!parser->fPending)
            return false;
    } else if (tova_std_vhandle_size(parser->fPending) < size && !tova_std_vhandle_realloc(parser->fPending, size)) {
        return false;
    }
    auto* buffer = static_cast<char*>(tova_std_vhandle_lock(parser->fPending));
    memmove(buffer + inserted, buffer + parser->fPendingStart, size_t(unread));
    const int32_t got = TContentReader_Read(reader, buffer, inserted);
    tova_std_vhandle_unlock(parser->fPending);
    TOVA_ASSERT(got == inserted);
    parser->fPendingStart = 0;
    parser->fPendingLength = got + unread;
    parser->fPendingWritten += got;
    return true;
}

// Takes the next read step of what the content reader has; false when
// memory runs out. One step a call: the content's bytes are in the tank
// already, and a copy of a large page whole would need as much again before
// any of it is parsed.
bool TakeInput(TTextHTMLParser* parser)
{
    TContentReader* reader = &parser->fBase.fContentReader;
    if (!TakeWritten(parser))
        return false;
    const int32_t unread = parser->fPendingLength - parser->fPendingStart;
    if (parser->fPendingStart > 0 && parser->fPendingStart >= unread) {
        // Keep the unread bytes at the front so the buffer does not grow without end.
        auto* buffer = static_cast<char*>(tova_std_vhandle_lock(parser->fPending));
        memmove(buffer, buffer + parser->fPendingStart, size_t(unread));
        tova_std_vhandle_unlock(parser->fPending);
        parser->fPendingStart = 0;
        parser->fPendingLength = unread;
    }
    const int32_t available = parser->fBase.fContent ? TContent_CurrentLength(parser->fBase.fContent) - reader->fInput.fReadPosition : 0;
    const int32_t inserted = reader->fInserted ? reader->fInsertedLength - reader->fInsertedOff : 0;
    int32_t want = available + inserted;
    if (want <= 0)
        return true;
    if (want > kReadStep)
        want = kReadStep;
    const int32_t size = parser->fPendingLength + want;
    TovaMemoryFromScope from(TOVA_MEMFROM_TDOCTREE);
    if (!parser->fPending) {
        parser->fPending = tova_std_vhandle_alloc(size);
        if (!parser->fPending)
            return false;
    } else if (tova_std_vhandle_size(parser->fPending) < size &&
               !tova_std_vhandle_realloc(parser->fPending, size + size / 2) &&
               !tova_std_vhandle_realloc(parser->fPending, size)) {
        return false;
    }
    auto* buffer = static_cast<char*>(tova_std_vhandle_lock(parser->fPending));
    const int32_t got = TContentReader_Read(reader, buffer + parser->fPendingLength, want);
    tova_std_vhandle_unlock(parser->fPending);
    parser->fPendingLength += got;
    return true;
}

bool InputExhausted(TTextHTMLParser* parser)
{
    TContent* content = parser->fBase.fContent;
    if (content == nullptr)
        return true;
    const TContentReader* reader = &parser->fBase.fContentReader;
    const bool complete = (TContent_CheckDone(content) & (TOVA_CONTENT_DONE | TOVA_CONTENT_FAILED)) != 0;
    const bool inserted = reader->fInserted && reader->fInsertedOff < reader->fInsertedLength;
    return complete && !inserted && reader->fInput.fReadPosition >= TContent_CurrentLength(content);
}

// Decides the character set before the first byte is parsed; false while it
// has to wait for more of the content.
bool CharSetDecided(TTextHTMLParser* parser)
{
    if (parser->fBase.fCharSetState.fCharSet >= 0)
        return true;
    TContentSniffer* sniffer = &parser->fBase.fSniffer;
    const bool done = TContentSniffer_Progress(sniffer) == 1;
    if (!done && !InputExhausted(parser))
        return false;
    TCharSetState found;
    TCharSetState_Initialize(parser->fBase.fClass ? parser->fBase.fClass->fLangSetPref : nullptr, &found);
    TContentSniffer_Charset(sniffer, &found);
    TCharSetState_SetCharSet(&parser->fBase.fCharSetState, found.fCharSet >= 0 ? found.fCharSet : int32_t(TOVA_CHARSET_SHIFT_JIS));
    return true;
}

bool ScriptRunning(const TTextHTMLParser* parser)
{
    const TNetDoc* doc = TextHTMLParser_NetDoc(parser);
    return doc && (doc->fFlag & TOVA_NETDOC_SCRIPT_RUNNING);
}

// The content input's consumer: parses what arrived; the two-bit state.
int32_t FeedContent(TTextHTMLParser* parser)
{
    if (parser->fClosed)
        return TOVA_NETDOC_STATE_DONE;
    if (!CharSetDecided(parser))
        return TOVA_NETDOC_STATE_MORE;
    if (!TakeInput(parser)) {
        TTextHTMLParser_DoCloseAll(parser);
        parser->fClosed = tova_true;
        return TOVA_NETDOC_STATE_FAILED;
    }
    parser->fInputEnded = InputExhausted(parser) ? tova_true : tova_false;
    const int32_t unread = parser->fPendingLength - parser->fPendingStart;
    if (unread > 0 || parser->fInputEnded) {
        const char* buffer = parser->fPending ? static_cast<const char*>(tova_std_vhandle_lock(parser->fPending)) : "";
        const char* data = buffer + parser->fPendingStart;
        int32_t consumed = 0;
        const int32_t written = parser->fPendingWritten < unread ? parser->fPendingWritten : unread;
        const int32_t result = TContentParser_Parse(&parser->fBase, data, unread, data + written,
                                                    TextHTMLParser_CharSet(parser), tova_false, &consumed);
        if (parser->fPending)
            tova_std_vhandle_unlock(parser->fPending);
        if (result == TOVA_E_NOMEM || result == TOVA_E_GENERIC) {
            TTextHTMLParser_DoCloseAll(parser);
            parser->fClosed = tova_true;
            return TOVA_NETDOC_STATE_FAILED;
        }
        if (parser->fFlag & TOVA_HTML_PARSER_FLAG_RESTART)
            return TOVA_NETDOC_STATE_MORE;
        if (consumed > 0) {
            const int32_t from_script = consumed < parser->fPendingWritten ? consumed : parser->fPendingWritten;
            parser->fPendingWritten -= from_script;
            parser->fPendingStart += consumed;
            parser->fContentOffset += consumed - from_script;
        }
    }
    if (!TextHTMLParser_CheckSpeculation(parser)) {
        TTextHTMLParser_DoCloseAll(parser);
        parser->fClosed = tova_true;
        return TOVA_NETDOC_STATE_FAILED;
    }
    const bool all_consumed = parser->fPendingStart >= parser->fPendingLength;
    const TNetDoc* doc = TextHTMLParser_NetDoc(parser);
    const bool speculative = doc && (doc->fFlag & TOVA_NETDOC_SPECULATIVE_PARSE);
    if (parser->fInputEnded && all_consumed && !(parser->fFlag & TOVA_HTML_PARSER_FLAG_RESTART) &&
        !ScriptRunning(parser) && !speculative) {
        if (parser->fRewindOffset >= 0) {
            if (TNetDoc* d = TextHTMLParser_NetDoc(parser))
                d->fFlag |= TOVA_NETDOC_REWIND;
            return TOVA_NETDOC_STATE_MORE;
        }
        TTextHTMLParser_DoCloseAll(parser);
        parser->fClosed = tova_true;
        return TOVA_NETDOC_STATE_DONE;
    }
    return TOVA_NETDOC_STATE_MORE;
}

int32_t ClassProgress(TContentParser* self) { return FeedContent(TextHTMLParser_From(self)); }

// ---- Start, end, restart --------------------------------------------------------------------

void ResetFields(TTextHTMLParser* parser)
{
    parser->fFlag = 0;
    parser->fRawTextToken = -1;
    parser->fTableNests = 0;
    parser->fPreNests = 0;
    parser->fFormPix = tova_pix_nil;
    parser->fPartialRoot = tova_pix_nil;
    parser->fScriptStatePix = tova_pix_nil;
    parser->fSpeculationMarker = tova_pix_nil;
}

// Steps of the start that a restart repeats: the tree's root and progress position.
bool StartDocument(TTextHTMLParser* parser)
{
    TPageOutline* outline = Outline(parser);
    const tova_pix root = TPageOutline_Reset(outline, 10);
    if (root == tova_pix_nil)
        return false;
    outline->fSourceOffset = 0;
    parser->fWriterPix = root;
    SetProgressPosition(parser, root, TOVA_UP);
    parser->fStartedScripts = 0;
    parser->fLineBase = 0;
    parser->fRewindOffset = -1;
    parser->fTreeReady = tova_false;
    return true;
}

// The response's Content-Language is the document's language until a meta element names another.
bool TakeResponseLanguage(TTextHTMLParser* parser, TContent* content)
{
    TContentSpec* spec = content ? TContent_Spec(content) : nullptr;
    int32_t offset = 0, length = 0;
    if (!spec || !TContentSpec_FindHTTPHeader(spec, "Content-Language", 16, &offset, &length))
        return true;
    TovaLocked<const char, TString> header(spec->fCoreSpec->fHeader);
    return HTMLHead_SetLanguage(Outline(parser), header.get() + offset, length) != tova_false;
}

tova_bool ClassStart(TContentParser* self, const TContentParserClass* base_cls, TContent* content, void* netdoc,
                     TPageOutline*, tova_bool)
{
    TTextHTMLParser* parser = TextHTMLParser_From(self);
    const auto* cls = reinterpret_cast<const THTMLParserClass*>(base_cls);
    auto* doc = static_cast<TNetDoc*>(netdoc);
    ResetFields(parser);
    parser->fStepNaming = nullptr;
    parser->fStepNamingKnown = tova_false;
    parser->fNamespaces = nullptr;
    parser->fPending = tova_vhandle_nil;
    parser->fPendingStart = parser->fPendingLength = 0;
    parser->fPendingWritten = 0;
    parser->fContentOffset = 0;
    parser->fInputEnded = tova_false;
    parser->fClosed = tova_false;
    parser->fLineMark = nullptr;
    if (doc)
        doc->fFlag |= TOVA_NETDOC_HTML_TREE;
    const int32_t type = TContent_ContentType(content);
    const bool xml_type = cls->fBase.fMIMEInfo && type != TOVA_MIMEID_WAP_XHTML &&
                          MIMEInfo_IDTestFlags(cls->fBase.fMIMEInfo, type, TOVA_MIMEFLAG_XML) != 0;
    if (xml_type) {
        if (cls->fFlags & TOVA_HTML_CLASS_XHTML)
            parser->fFlag |= TOVA_HTML_PARSER_FLAG_IS_XHTML;
        if (cls->fFlags & TOVA_HTML_CLASS_NAMESPACES)
            parser->fFlag |= TOVA_HTML_PARSER_FLAG_NAMESPACES;
    } else if (TextHTMLParser_PaneOption(parser, 2) & TOVA_PANE_OPT2_NAMESPACES) {
        parser->fFlag |= TOVA_HTML_PARSER_FLAG_NAMESPACES;
    }
    const bool xhtml = (parser->fFlag & TOVA_HTML_PARSER_FLAG_IS_XHTML) != 0;
    if (!TTokenizer_Init(&parser->fTokenizer.fBase, &cls->fTokenizerClass->fBase))
        return tova_false;
    parser->fTokenizer.fRawDetect = 0;
    if (xhtml)
        parser->fTokenizer.fFlags |= TOVA_XXML_F_STRICT;
    TReaderHandler_Init(&parser->fHandler.fBase, &cls->fHandlerClass);
    parser->fHandler.fParser = parser;
    TReader_Init(&parser->fReader, &parser->fTokenizer.fBase, &parser->fHandler.fBase, parser);
    TReaderInput_Initialize(&parser->fInput, "", 0, -1, tova_false);
    parser->fTag.fEntries = nullptr;
    parser->fTag.fParser = parser;
    TMarkupTag_Reset(&parser->fTag);
    parser->fCurrentMLInfo = DefaultInfo(parser);
    ApplyDocMode(parser, xhtml ? 2 : 0);
    if (cls->fFlags & TOVA_HTML_CLASS_SPECULATIVE)
        parser->fFlag |= TOVA_HTML_PARSER_FLAG_SPECULATIVE;
    if (doc) {
        if (!xhtml) {
            doc->fFlag |= TOVA_NETDOC_DOCWRITE_SUPPORTED;
        } else if (cls->fFlags & TOVA_HTML_CLASS_XHTML_WRITE) {
            doc->fFlag |= TOVA_NETDOC_DOCWRITE_SUPPORTED;
            parser->fFlag &= ~TOVA_HTML_PARSER_FLAG_SPECULATIVE;
        } else {
            doc->fFlag &= ~TOVA_NETDOC_DOCWRITE_SUPPORTED;
        }
    }
    if ((TextHTMLParser_PaneOption(parser, 2) & TOVA_PANE_OPT2_FRAMES_OFF) ||
        (TextHTMLParser_FrameOptions(parser) & TOVA_BROWSER_FRAMES_FLATTEN))
        parser->fFlag |= TOVA_HTML_PARSER_FLAG_WITHOUT_FRAME;
    if (!TakeResponseLanguage(parser, content) || !StartDocument(parser)) {
        TMarkupTag_Reset(&parser->fTag);
        return tova_false;
    }
    if (cls->fBase.fReset)
        cls->fBase.fReset(self);
    if (doc && !TNetDoc_BeginMetainfo(doc)) {
        TMarkupTag_Reset(&parser->fTag);
        return tova_false;
    }
    return tova_true;
}

void EndCommon(TTextHTMLParser* parser)
{
    parser->fFlag &= ~TOVA_HTML_PARSER_FLAG_RESTART;
    parser->fRewindOffset = -1;
    TMarkupTag_Reset(&parser->fTag);
    DropAllDeclarations(parser);
    FreePending(parser);
}

// The parser leaves its document: the script state a speculative undo would
// return to goes with it (its record goes with the document's tree).
void ClassTidy(TContentParser* self)
{
    TTextHTMLParser* parser = TextHTMLParser_From(self);
    EndCommon(parser);
    parser->fScriptStatePix = tova_pix_nil;
}

// Stopping the document closes the tree with what was read.
void ClassFinish(TContentParser* self)
{
    TTextHTMLParser* parser = TextHTMLParser_From(self);
    parser->fFlag &= ~TOVA_HTML_PARSER_FLAG_RESTART;
    parser->fRewindOffset = -1;
    if (TNetDoc* doc = TextHTMLParser_NetDoc(parser))
        TNetDoc_ClearScripts(doc);
    // What was passed over speculatively stays as read: nothing hides it any more.
    TextHTMLParser_EndSpeculation(parser);
    if (!parser->fClosed) {
        TTextHTMLParser_DoCloseAll(parser);
        parser->fClosed = tova_true;
    }
}

void ClassStop(TContentParser* self) { EndCommon(TextHTMLParser_From(self)); }

void ClassCharSetHook(TContentParser* self)
{
    TCDataFormatter* formatter = &self->fFormatter;
    formatter->fResolveHook = TCDataFormatter_HTMLEntityHook;
    for (uint32_t& flags : formatter->fFlags)
        flags |= TOVA_CDATA_CP1252;
}

const TxxMLSchemaEntry* ClassMLInfo(TContentParser* self, int32_t ml, const TxxMLSchemaEntry* entry)
{
    if (ml == TOVA_xxML_DEFAULT || ml == TOVA_xxML_HTML || ml == TOVA_xxML_XHTML) {
        const TContentParserClass* cls = self->fClass;
        return cls && cls->fSchema ? TxxMLSchema_FindEntry(cls->fSchema, nullptr, TOVA_xxML_HTML, TOVA_xxMLSCHEMA_FIND_KEY)
                                   : nullptr;
    }
    return entry;
}

int32_t ClassCreateElement(TContentParser* self, const char* name, int32_t length, uint32_t, tova_pix* out_item)
{
    *out_item = tova_pix_nil;
    if (name == nullptr || length <= 0)
        return TOVA_E_INVAL;
    const THTMLElementInfo* element = LookupElement(TextHTMLParser_From(self), name, length);
    if (element == nullptr)
        return TOVA_E_INVAL;
    TPageOutline* outline = self->fOutline;
    const bool unknown = element->fToken.fID < 0;
    const tova_pix item =
        TPageOutline_NewHTMLElement(outline, element, unknown ? name : nullptr, unknown ? length : 0, tova_pix_nil, -1);
    if (item == tova_pix_nil)
        return TOVA_E_NOMEM;
    TTree_ChainChildBefore(&outline->fTree, outline->fUnchainRoot, tova_pix_nil, item);
    *out_item = item;
    return 0;
}

// Rewind: the restart after a charset switch, or the re-read after a title that
// the input left open.
int32_t ClassRewind(TContentParser* self)
{
    TTextHTMLParser* parser = TextHTMLParser_From(self);
    TNetDoc* doc = TextHTMLParser_NetDoc(parser);
    TPageOutline* outline = Outline(parser);
    if (parser->fFlag & TOVA_HTML_PARSER_FLAG_RESTART) {
        parser->fFlag &= ~TOVA_HTML_PARSER_FLAG_RESTART;
        TextHTMLParser_EndSpeculation(parser);
        if (doc)
            TNetDoc_ClearScripts(doc);
        TPageDepot_NotifyPaneReset(TextHTMLParser_Observers(parser), TextHTMLParser_Pane(parser), 0);
        if (doc)
            TNetDoc_EndMetainfo(doc);
        DropAllDeclarations(parser);
        if (!TPageOutline_Reinitialize(outline))
            return TOVA_E_NOMEM;
        const uint32_t kept = parser->fFlag & (TOVA_HTML_PARSER_FLAG_CHARSETFIXED | TOVA_HTML_PARSER_FLAG_HASBASE |
                                               TOVA_HTML_PARSER_FLAG_IS_XHTML | TOVA_HTML_PARSER_FLAG_NAMESPACES);
        ResetFields(parser);
        parser->fFlag = kept;
        TextHTMLParser_SetRawKind(parser, 0, -1);
        ApplyDocMode(parser, (kept & TOVA_HTML_PARSER_FLAG_IS_XHTML) ? 2 : 0);
        if (!StartDocument(parser))
            return TOVA_E_NOMEM;
        if (TBrowserPane* pane = TextHTMLParser_Pane(parser))
            TBrowserPane_SetTitle(pane, nullptr, 0, -1);
        FreePending(parser);
        parser->fContentOffset = 0;
        parser->fInputEnded = tova_false;
        parser->fBase.fContentReader.fInput.fReadPosition = 0;
        return 0;
    }
    if (parser->fRewindOffset < 0) {
        if (doc && (doc->fFlag & TOVA_NETDOC_SPECULATIVE_PARSE))
            return TextHTMLParser_UndoSpeculation(parser);
        return TOVA_E_GENERIC;
    }
    // An unterminated title: its text is dropped and what followed its start tag
    // is read again as markup.
    const int32_t offset = parser->fRewindOffset;
    parser->fRewindOffset = -1;
    tovaDebugPrintfPeer("[Trace] %s:%d\n", "tova_html_parser", __LINE__);
    const tova_pix title = parser->fWriterPix;
    TOVA_ASSERT(TPageOutline_HTMLToken(outline, title) == TOVA_HTML_TAG_TITLE);
    for (tova_pix child = TTree_FirstChild(&outline->fTree, title); child;) {
        const tova_pix next = TTree_Next(&outline->fTree, child);
        TPageOutline_DeleteItem(outline, child);
        child = next;
    }
    HTMLHead_TitleEnd(parser, title);
    TTextHTMLParser_Close(parser, 1);
    TextHTMLParser_ReadAgainFrom(parser, offset);
    return 0;
}

}  // namespace

void TextHTMLParser_ReadAgainFrom(TTextHTMLParser* parser, int32_t offset)
{
    FreePending(parser);
    parser->fContentOffset = offset;
    Outline(parser)->fSourceOffset = offset;
    parser->fInputEnded = tova_false;
    parser->fBase.fContentReader.fInput.fReadPosition = offset;
}

void TextHTMLParser_Initialize(THTMLParserClass* cls, const TXXMLTokenizerClass* tokenizer_class, void* url_module,
                               const TCDataFormatterClass* formatter_class,
                               const TContentSnifferConfig* sniffer_config, const TxxMLSchema* schema,
                               int32_t* time_slice_pref)
{
    memset(cls, 0, sizeof(*cls));
    TContentParserClass_Init(&cls->fBase, url_module, formatter_class, sniffer_config, schema, time_slice_pref);
    cls->fBase.fStart = ClassStart;
    cls->fBase.fParse = ClassParse;
    cls->fBase.fUnbind = ClassTidy;
    cls->fBase.fProgress = ClassProgress;
    cls->fBase.fStop = ClassFinish;
    cls->fBase.fSuspend = ClassStop;
    cls->fBase.fRewind = ClassRewind;
    cls->fBase.fPreStart = ClassCharSetHook;
    cls->fBase.fMLInfo = ClassMLInfo;
    cls->fBase.fCreateElement = ClassCreateElement;
    cls->fBase.fScriptSource = HTMLHead_ScriptSource;
    cls->fTokenizerClass = tokenizer_class;
    TReaderHandlerClass_Init(&cls->fHandlerClass, HandleToken);
    cls->fFlags = TOVA_HTML_CLASS_XHTML_WRITE;
    TextHTMLParser_InitializeRange(cls);
}

void TextHTMLParser_Finalize(THTMLParserClass* cls) { TReaderHandlerClass_Finalize(&cls->fHandlerClass); }
