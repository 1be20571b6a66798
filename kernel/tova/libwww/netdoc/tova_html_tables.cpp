// HTML tables: the element, attribute and named-entity tables and their lookups.
#include "tova/libwww/netdoc/tova_html_tables.h"

#include <cstring>
#include <iterator>
#include <type_traits>

#include "tova/libtova/clib/tova_clib_slice.h"
#include "tova/libtova/coll/tova_coll_token_gen.h"

namespace {

// ---- Elements ------------------------------------------------------------------------------
struct ElementRow {
    const char* fName;
    // A TOVA_HTELEM_GROUP_* value written as its number: 18 on "td" is TOVA_HTELEM_GROUP_CELL.
    uint32_t fGroup;
    // TOVA_HTELEM_PARSER_* bits joined together. The 0x4044 of "td" is SKIPSPACE_END (0x4000),
    // TCELL (0x40) and TABLEPART (0x4).
    uint32_t fFlag;
    uint32_t fIfType;
};

// The position of a row is its token, so the order here must match the TOVA_HTML_TAG_* values: "a"
// is row 0 and "xmp" is row 105. Adding, removing or moving a row shifts the tokens after it, and
// the enum and the count have to change with it.
constexpr ElementRow kElementRows[] = {
    {"a", 11, 0x0, 0x139},
    {"abbr", 2, 0x0, 0x114},
    {"acronym", 2, 0x0, 0x114},
    {"address", 3, 0x20002, 0x114},
    {"applet", 36, 0x28080, 0x13D},
    {"area", 38, 0x1, 0x140},
    {"b", 2, 0x0, 0x114},
    {"base", 9, 0x2001, 0x11A},
    {"basefont", 1, 0x2001, 0x135},
    {"bdo", 2, 0x0, 0x114},
    {"bgsound", 1, 0x2001, 0x114},
    {"big", 2, 0x0, 0x114},
    {"blink", 2, 0x0, 0x114},
    {"blockquote", 3, 0x20202, 0x12E},
    {"body", 10, 0x104081, 0x11D},
    {"br", 1, 0x80, 0x134},
    {"button", 27, 0x20000, 0x124},
    {"caption", 13, 0x400C, 0x143},
    {"_x_caption", 13, 0x400C, 0x114},
    {"center", 3, 0x20002, 0x114},
    {"cite", 2, 0x0, 0x114},
    {"code", 2, 0x0, 0x114},
    {"col", 15, 0x2004, 0x144},
    {"colgroup", 14, 0x600C, 0x144},
    {"dd", 24, 0x402, 0x114},
    {"del", 2, 0x0, 0x138},
    {"dfn", 2, 0x0, 0x114},
    {"dir", 23, 0x20202, 0x12B},
    {"div", 3, 0x20002, 0x12F},
    {"dl", 3, 0x20402, 0x12A},
    {"dt", 24, 0x402, 0x114},
    {"em", 2, 0x0, 0x114},
    {"embed", 1, 0x80, 0x13E},
    {"fieldset", 3, 0x20802, 0x126},
    {"font", 2, 0x0, 0x136},
    {"form", 25, 0x2, 0x11E},
    {"_end-form", 25, 0x0, 0x114},
    {"frame", 20, 0x2101, 0x149},
    {"frameset", 19, 0x106101, 0x148},
    {"h1", 3, 0x20002, 0x131},
    {"h2", 3, 0x20002, 0x131},
    {"h3", 3, 0x20002, 0x131},
    {"h4", 3, 0x20002, 0x131},
    {"h5", 3, 0x20002, 0x131},
    {"h6", 3, 0x20002, 0x131},
    {"head", 8, 0x86001, 0x116},
    {"hr", 1, 0x82, 0x137},
    {"html", 7, 0xC2001, 0x115},
    {"i", 2, 0x0, 0x114},
    {"iframe", 21, 0x0, 0x14A},
    {"image", 1, 0x80, 0x13A},
    {"img", 1, 0x80, 0x13A},
    {"input", 26, 0x80, 0x122},
    {"ins", 2, 0x0, 0x138},
    {"isindex", 1, 0x0, 0x11B},
    {"kbd", 2, 0x0, 0x114},
    {"label", 2, 0x0, 0x125},
    {"legend", 28, 0x800, 0x127},
    {"li", 22, 0x202, 0x12D},
    {"link", 40, 0x2001, 0x117},
    {"map", 37, 0x0, 0x13F},
    {"marquee", 3, 0x20002, 0x114},
    {"menu", 23, 0x20202, 0x12C},
    {"meta", 39, 0x2001, 0x119},
    {"nobr", 2, 0x0, 0x114},
    {"noembed", 41, 0x1, 0x114},
    {"noframes", 42, 0x1, 0x114},
    {"noscript", 43, 0x1, 0x114},
    {"object", 3, 0x80, 0x13B},
    {"ol", 23, 0x20202, 0x129},
    {"optgroup", 29, 0x7000, 0x120},
    {"option", 30, 0x3000, 0x121},
    {"p", 3, 0x2, 0x130},
    {"param", 1, 0x8000, 0x13C},
    {"plaintext", 33, 0x10000, 0x114},
    {"pre", 35, 0x30002, 0x133},
    {"q", 2, 0x0, 0x132},
    {"s", 2, 0x0, 0x114},
    {"samp", 2, 0x0, 0x114},
    {"script", 5, 0x1005, 0x141},
    {"select", 31, 0x3080, 0x11F},
    {"small", 2, 0x0, 0x114},
    {"span", 2, 0x0, 0x114},
    {"strike", 2, 0x0, 0x114},
    {"strong", 2, 0x0, 0x114},
    {"style", 6, 0x1, 0x11C},
    {"sub", 2, 0x0, 0x114},
    {"sup", 2, 0x0, 0x114},
    {"table", 12, 0x22004, 0x142},
    {"tbody", 16, 0x602C, 0x145},
    {"td", 18, 0x4044, 0x147},
    {"_x_td", 18, 0x4044, 0x114},
    {"textarea", 32, 0x10080, 0x123},
    {"tfoot", 16, 0x602C, 0x145},
    {"th", 18, 0x4044, 0x147},
    {"thead", 16, 0x602C, 0x145},
    {"title", 4, 0x4001, 0x118},
    {"tr", 17, 0x6014, 0x146},
    {"_x_tr", 17, 0x4014, 0x114},
    {"tt", 2, 0x0, 0x114},
    {"u", 2, 0x0, 0x114},
    {"ul", 23, 0x20202, 0x128},
    {"var", 2, 0x0, 0x114},
    {"wbr", 1, 0x0, 0x114},
    {"xml", 44, 0x1, 0x114},
    {"xmp", 34, 0x10000, 0x114},
};
// This catches a missing or extra row, but two swapped rows keep the count and still compile.
static_assert(std::size(kElementRows) == TOVA_HTML_ELEMENT_COUNT);

// Names and entries sit in two parallel arrays because TToken_Generate takes them as separate
// arguments; index i in both belongs to token i.
template <typename Entry, size_t N>
struct TableSource {
    const char* fNames[N];
    Entry fEntries[N];
};

// A token table's names and entries from its rows: row i is token i, and
// `fill` copies the row's other fields into its entry.
template <typename Entry, size_t N, typename Row, typename Fill>
constexpr TableSource<Entry, N> SourceOf(const Row (&rows)[N], Fill fill)
{
    // The braces give every member a value first, since constant evaluation cannot return a table
    // with indeterminate fields.
    TableSource<Entry, N> s{};
    for (size_t i = 0; i < N; ++i) {
        s.fNames[i] = rows[i].fName;
        // The token comes from the row's position, not from a column of the row. The largest table
        // here has 260 rows, so the narrowing to int16_t loses nothing.
        s.fEntries[i].fToken.fID = int16_t(i);
        fill(rows[i], s.fEntries[i]);
    }
    return s;
}

// Only the entry type is spelled out; the row count, row type and copier are deduced. The lambda
// captures nothing and can run during constant evaluation.
constexpr auto kElementSource = SourceOf<THTMLElementInfo>(kElementRows, [](const ElementRow& r, THTMLElementInfo& e) {
    e.fGroup = r.fGroup;
    e.fFlag = r.fFlag;
    e.fIfType = r.fIfType;
});

// The pool size is computed from the names themselves, so a longer or added name needs no size
// edited by hand.
constexpr auto kElementTable = TToken_Generate<TOVA_HTML_TABLE_BUCKETS, TToken_PoolBytes(kElementSource.fNames), true>(
    kElementSource.fNames, kElementSource.fEntries);

// A table record found through a name holder is the record of its own token.
constexpr bool EntriesInTokenOrder()
{
    // HTMLElement_Find and HTMLElement_TokenName index fEntries directly with a token. That works
    // only if the generator left entry i at position i, so the build stops if it did not.
    for (int32_t i = 0; i < TOVA_HTML_ELEMENT_COUNT; ++i)
        if (kElementTable.fEntries[i].fToken.fID != i)
            return false;
    return true;
}
static_assert(EntriesInTokenOrder());

// ---- Attributes ----------------------------------------------------------------------------
constexpr const char* kAttrNames[] = {
    "abbr",
    "accept-charset",
    "accept",
    "accesskey",
    "action",
    "align",
    "alink",
    "alt",
    "archive",
    "axis",
    "background",
    "balance",
    "bgcolor",
    "bgproperties",
    "border",
    "bordercolor",
    "bottommargin",
    "cellpadding",
    "cellspacing",
    "char",
    "charoff",
    "charset",
    "checked",
    "cite",
    "class",
    "classid",
    "clear",
    "code",
    "codebase",
    "codetype",
    "color",
    "cols",
    "colspan",
    "compact",
    "content",
    "coords",
    "data",
    "datetime",
    "declare",
    "defer",
    "dir",
    "disabled",
    "enctype",
    "face",
    "for",
    "frame",
    "frameborder",
    "headers",
    "height",
    "hidden",
    "href",
    "hreflang",
    "hspace",
    "http-equiv",
    "id",
    "ismap",
    "label",
    "lang",
    "language",
    "leftmargin",
    "link",
    "longdesc",
    "lowsrc",
    "marginheight",
    "marginwidth",
    "maxlength",
    "media",
    "method",
    "multiple",
    "name",
    "nohref",
    "noresize",
    "noshade",
    "nowrap",
    "object",
    "onabort",
    "onblur",
    "onchange",
    "onclick",
    "oncontextmenu",
    "ondblclick",
    "onerror",
    "onfocus",
    "onkeydown",
    "onkeypress",
    "onkeyup",
    "onload",
    "onmousedown",
    "onmousemove",
    "onmouseout",
    "onmouseover",
    "onmouseup",
    "onmousewheel",
    "onreset",
    "onselect",
    "onsubmit",
    "onunload",
    "profile",
    "prompt",
    "readonly",
    "rel",
    "rev",
    "rightmargin",
    "rows",
    "rowspan",
    "rules",
    "scheme",
    "scope",
    "scroll",
    "scrolling",
    "selected",
    "shape",
    "size",
    "span",
    "src",
    "standby",
    "start",
    "style",
    "summary",
    "tabbable",
    "tabindex",
    "target",
    "text",
    "title",
    "topmargin",
    "type",
    "usemap",
    "valign",
    "value",
    "valuetype",
    "version",
    "vlink",
    "volume",
    "vspace",
    "width",
    "wrap",
    "behavior",
    "direction",
    "loop",
    "scrollamount",
    "scrolldelay",
    "xmlns",
    "jad",
    "datasrc",
    "datafld",
    "dataformatas",
    "datapagesize",
};
// As with the elements, this guards the number of names; their order must follow the
// TOVA_HTML_ATTR_* values.
static_assert(std::size(kAttrNames) == TOVA_HTML_ATTR_COUNT);

// Attributes have no fields beyond the token, so no entry array is passed and the table's entries
// are bare TToken values.
constexpr auto kAttrTable =
    TToken_Generate<TOVA_HTML_TABLE_BUCKETS, TToken_PoolBytes(kAttrNames), true>(kAttrNames);

// ---- Short names ---------------------------------------------------------------------------
// Every tag and attribute of a page is looked up by name, and nearly all of
// them are ASCII names of up to eight bytes: such a name is one lower-case
// word, found with a multiply and a probe or two. Other names take the table.
namespace {

// Eight bytes is what fits in the uint64_t key, so this limit cannot grow without changing the key
// type.
constexpr int32_t kQuickBytes = 8;
// Nine bits give 512 slots. Even the 147 attributes fill less than a third of them, which keeps
// probe runs short and guarantees the empty slot that ends an unsuccessful search.
constexpr int32_t kQuickSlotBits = 9;
constexpr int32_t kQuickSlots = 1 << kQuickSlotBits;

// An open-addressed hash table with linear probing, held as three parallel arrays. fEntry is an
// index into the entries of the full table, and it means something only where fKey is not 0.
struct QuickNames {
    uint64_t fKey[kQuickSlots];   // 0 for an empty slot
    int8_t fLength[kQuickSlots];
    int16_t fEntry[kQuickSlots];
};

// The product wraps modulo 2^64 and its top nine bits are the slot, 0 to 511. The top bits are
// used because every byte of the key can affect them, while the low bits depend on the first
// characters alone.
constexpr uint32_t QuickSlot(uint64_t key) { return uint32_t((key * 0x9E3779B97F4A7C15ull) >> (64 - kQuickSlotBits)); }

// Lets MakeQuickNames read both table shapes. The choice must be `if constexpr`, because the
// branch not taken would otherwise have to compile for the other entry type too.
template <typename Entry>
constexpr const TToken& TokenOfEntry(const Entry& entry)
{
    if constexpr (std::is_same_v<Entry, TToken>)
        return entry;
    else
        return entry.fToken;
}

// Builds the quick index from the finished table, so its entry numbers are those of fEntries. It
// runs at compile time, and lookups do not change the result.
template <typename Table>
constexpr QuickNames MakeQuickNames(const Table& table)
{
    QuickNames quick{};
    for (int32_t e = 0; e < int32_t(std::size(table.fEntries)); ++e) {
        const TToken& token = TokenOfEntry(table.fEntries[e]);
        // Longer names such as "blockquote" are left out and are found through the full table.
        // "textarea", with exactly eight bytes, still goes in.
        if (token.fNameLength > kQuickBytes)
            continue;
        // The first character goes into the lowest byte: "td" becomes 0x6474, from 't' 0x74 and
        // 'd' 0x64. FindQuick must pack its bytes in the same order.
        uint64_t key = 0;
        for (int32_t i = 0; i < token.fNameLength; ++i) {
            uint8_t c = uint8_t(table.fPool[token.fNameOffset + i]);
            // Stored keys are lower case because FindQuick lowers the name it is given before
            // comparing.
            if (c >= 'A' && c <= 'Z')
                c = uint8_t(c + ('a' - 'A'));
            key |= uint64_t(c) << (8 * i);
        }
        uint32_t slot = QuickSlot(key);
        // The first entry of a name is the one the table finds.
        while (quick.fKey[slot] != 0 && !(quick.fKey[slot] == key && quick.fLength[slot] == token.fNameLength))
            slot = (slot + 1) & (kQuickSlots - 1);
        // The probe stops at an empty slot or at the same name. In the second case nothing is
        // written, so a repeated name keeps its earlier entry.
        if (quick.fKey[slot] == 0) {
            quick.fKey[slot] = key;
            quick.fLength[slot] = int8_t(token.fNameLength);
            quick.fEntry[slot] = int16_t(e);
        }
    }
    return quick;
}

constexpr QuickNames kQuickElements = MakeQuickNames(kElementTable);
constexpr QuickNames kQuickAttrs = MakeQuickNames(kAttrTable);

// The entry of a name of 1-8 bytes, -1 none; false when the name is not
// ASCII (the table decides those).
bool FindQuick(const QuickNames& quick, const char* name, int32_t length, int32_t* out_entry)
{
    // Unused high bytes stay 0. The caller guarantees a length of 1 to 8; a ninth byte would need
    // a shift by 64, which is undefined.
    uint64_t key = 0;
    // The cast to uint8_t comes first because a plain char may be signed, and a byte of 0x80 or
    // more would then spread ones over all the higher bytes.
    for (int32_t i = 0; i < length; ++i)
        key |= uint64_t(uint8_t(name[i])) << (8 * i);
    constexpr uint64_t kOnes = 0x0101010101010101ull;
    constexpr uint64_t kHighs = kOnes * 0x80;
    // One test covers all eight bytes. On this path *out_entry is left untouched, and the caller
    // goes on to the full table.
    if (key & kHighs)
        return false;
    // Bytes below 0x80 cannot carry into their neighbours here.
    const uint64_t upper = (key + kOnes * (0x80 - 'A')) & ~(key + kOnes * (0x80 - 'Z' - 1)) & kHighs;
    // `upper` has 0x80 in each byte from 'A' to 'Z', and shifting by 2 turns that into 0x20, the
    // ASCII case bit. For 'T' (0x54), adding 0x3F gives 0x93 with the high bit set, adding 0x25
    // gives 0x79 without it, so the byte is marked and becomes 0x74, 't'. For '[' (0x5B) the
    // second sum is 0x80, so it is not marked. Zero padding bytes are not marked either.
    key |= upper >> 2;
    *out_entry = -1;
    // An empty slot proves the name absent, because MakeQuickNames would have placed it there at
    // the latest. The mask wraps the probe from slot 511 to slot 0.
    for (uint32_t slot = QuickSlot(key); quick.fKey[slot] != 0; slot = (slot + 1) & (kQuickSlots - 1)) {
        // The length matters because NUL bytes add nothing to the key: "a" and "a" followed by a
        // NUL both pack to 0x61.
        if (quick.fKey[slot] == key && quick.fLength[slot] == length) {
            *out_entry = quick.fEntry[slot];
            break;
        }
    }
    // True means the answer is final, even when it is -1: every table name of up to eight bytes is
    // in the index, so searching the full table again would find nothing more.
    return true;
}

}  // namespace

// ---- Entities ------------------------------------------------------------------------------
struct EntityRow {
    const char* fName;
    uint32_t fCode;
    uint32_t fFlag;
};

// The row order in the included list sets the entity tokens, which HTMLEntity_Find accepts as an
// index when the name is nil.
constexpr EntityRow kEntityRows[] = {
#include "tova/libwww/netdoc/tova_html_entities.inc"
};
static_assert(std::size(kEntityRows) == TOVA_HTML_ENTITY_COUNT);

// Same construction as for the elements, with the code point and flags as the extra fields.
constexpr auto kEntitySource = SourceOf<THTMLEntityInfo>(kEntityRows, [](const EntityRow& r, THTMLEntityInfo& e) {
    e.fCode = r.fCode;
    e.fFlag = r.fFlag;
});

// Hashed ignoring case so that both the exact and the caseless search find a name.
constexpr auto kEntityTable = TToken_Generate<TOVA_HTML_TABLE_BUCKETS, TToken_PoolBytes(kEntitySource.fNames), true>(
    kEntitySource.fNames, kEntitySource.fEntries);

// ---- Shared unknown records and the tokens outside the tables ------------------------------
constexpr TToken UnknownToken() { return TToken{0, 0, TOVA_TOKEN_END, -1, 0}; }
// The name offset and length stay 0 because these tokens have no text in a table's pool; the
// TokenName functions take their names from separate constants.
constexpr TToken SpecialToken(int32_t id) { return TToken{0, 0, TOVA_TOKEN_END, int16_t(id), 0}; }

// Carries token -1, no parser flags, and the same interface type 0x114 as plain elements such as
// "b".
constexpr THTMLElementInfo kUnknownElement = {UnknownToken(), TOVA_HTELEM_GROUP_UNKNOWN, 0, 0x114};
constexpr THTMLAttrInfo kUnknownAttr = {UnknownToken()};

struct SpecialName {
    int32_t fToken;
    const char* fName;
};
// Names for HTMLElement_TokenName. Each token listed here also has a record in
// kSpecialElementInfos, and a new special token needs both.
constexpr SpecialName kSpecialElements[] = {
    {TOVA_HTML_TAG_REMOVED, ">REMOVED<"},          {TOVA_HTML_TAG_IGNORED, ">IGNORED<"},
    {TOVA_HTML_TAG_VIEWER_ROOT, "ViewerRoot"},     {TOVA_HTML_TAG_VIEWER_SYSTEM, "ViewerSystem"},
    {TOVA_HTML_TAG_VIEWER_USER, "ViewerUser"},
};
// Found by comparing fID rather than by index, as these tokens start at 107 and not at 0.
constexpr THTMLElementInfo kSpecialElementInfos[] = {
    {SpecialToken(TOVA_HTML_TAG_REMOVED), TOVA_HTELEM_GROUP_UNKNOWN, 0, 0x114},
    {SpecialToken(TOVA_HTML_TAG_IGNORED), TOVA_HTELEM_GROUP_UNKNOWN, 0, 0x114},
    {SpecialToken(TOVA_HTML_TAG_VIEWER_ROOT), TOVA_HTELEM_GROUP_UNKNOWN, 0, 0x114},
    {SpecialToken(TOVA_HTML_TAG_VIEWER_SYSTEM), TOVA_HTELEM_GROUP_UNKNOWN, 0, 0x114},
    {SpecialToken(TOVA_HTML_TAG_VIEWER_USER), TOVA_HTELEM_GROUP_UNKNOWN, 0, 0x114},
};
constexpr THTMLAttrInfo kVwrContentIdxAttr = {SpecialToken(TOVA_HTML_ATTR_VWR_CONTENT_IDX)};
// Declared as an array, not a pointer, so that sizeof minus the terminator gives the length, 13.
constexpr char kVwrContentIdxName[] = "VwrContentIdx";
constexpr char kUnknownName[] = ">UNKNOWN<";

// Tells whether an arbitrary address is the start of an array element, without reading through it.
// The pointer may therefore be nil or point to something else entirely.
template <typename T, size_t N>
bool InArray(const void* p, const T (&array)[N])
{
    // The comparison is done on integers because ordering pointers into unrelated objects has no
    // specified result in C++.
    const uintptr_t a = reinterpret_cast<uintptr_t>(p);
    const uintptr_t first = reinterpret_cast<uintptr_t>(&array[0]);
    const uintptr_t end = reinterpret_cast<uintptr_t>(&array[0] + N);
    // The remainder rejects addresses inside a record. With 24-byte element records, offset 48 is
    // record 2 while offset 50 is refused.
    return a >= first && a < end && (a - first) % sizeof(T) == 0;
}

// Shared failure result of both TokenName functions, so a caller that ignores the return value
// still gets printable text. Either output may be nil.
void SetUnknownName(const char** out_text, int32_t* out_length)
{
    if (out_text)
        *out_text = kUnknownName;
    if (out_length)
        *out_length = int32_t(sizeof(kUnknownName) - 1);
}

}  // namespace

// ---- Lookups ---------------------------------------------------------------------------------
const THTMLElementInfo* HTMLElement_Find(const char* name, int32_t length)
{
    // Here `length` is a token: a nil name with 90 gives the "td" record. Special tokens such as
    // 107 are out of range and give nil.
    if (name == nullptr)
        return length >= 0 && length < TOVA_HTML_ELEMENT_COUNT ? &kElementTable.fEntries[length] : nullptr;
    if (length <= 0)
        return nullptr;
    int32_t entry = -1;
    // The quick index decides ASCII names of up to eight bytes. Longer names skip it, and short
    // names with a byte of 0x80 or more make FindQuick return false; both go on to the caseless
    // table search.
    if (length <= kQuickBytes && FindQuick(kQuickElements, name, length, &entry))
        return entry >= 0 ? &kElementTable.fEntries[entry] : nullptr;
    // The search yields a token, and EntryOf leads from it to the element record that contains it.
    return kElementTable.EntryOf(kElementTable.FindICS(name, length));
}

const THTMLAttrInfo* HTMLAttribute_Find(const char* name, int32_t length)
{
    // The casts in this function rely on THTMLAttrInfo being nothing but a TToken, 12 bytes in
    // both cases. A field added to THTMLAttrInfo would need a real entry array, as the elements
    // have.
    if (name == nullptr)
        return length >= 0 && length < TOVA_HTML_ATTR_COUNT
                   ? reinterpret_cast<const THTMLAttrInfo*>(&kAttrTable.fEntries[length])
                   : nullptr;
    if (length <= 0)
        return nullptr;
    int32_t entry = -1;
    if (length <= kQuickBytes && FindQuick(kQuickAttrs, name, length, &entry))
        return entry >= 0 ? reinterpret_cast<const THTMLAttrInfo*>(&kAttrTable.fEntries[entry]) : nullptr;
    return reinterpret_cast<const THTMLAttrInfo*>(kAttrTable.FindICS(name, length));
}

// Same lookup with an untyped result, so that the schema can hold it beside the lookups of other
// languages.
const void* HTMLSchema_ElementLookup(const char* name, int32_t length) { return HTMLElement_Find(name, length); }

// The two unnamed parameters are ignored: an HTML attribute is found by name alone, whatever the
// context or kind.
const void* HTMLSchema_AttrLookup(void*, int32_t, const char* name, int32_t length)
{
    return HTMLAttribute_Find(name, length);
}

// An empty name or a token outside the table also ends at the shared record, so the result can be
// dereferenced without a check.
const THTMLElementInfo* HTMLElementInfo_GetAny(const char* name, int32_t length)
{
    const THTMLElementInfo* info = HTMLElement_Find(name, length);
    return info ? info : &kUnknownElement;
}

const THTMLAttrInfo* HTMLAttrInfo_GetAny(const char* name, int32_t length)
{
    const THTMLAttrInfo* info = HTMLAttribute_Find(name, length);
    return info ? info : &kUnknownAttr;
}

// Callers can compare addresses with this to recognise the unknown record, because there is a
// single instance of it.
const THTMLElementInfo* HTMLElementInfo_Unknown() { return &kUnknownElement; }
const THTMLAttrInfo* HTMLAttrInfo_Unknown() { return &kUnknownAttr; }

// The complement of HTMLElement_Find for tokens 107 to 111. Tokens of the table, and 106, which
// belongs to neither, give nil.
const THTMLElementInfo* HTMLElementInfo_Special(int32_t token)
{
    for (const THTMLElementInfo& info : kSpecialElementInfos)
        if (info.fToken.fID == token)
            return &info;
    return nullptr;
}

const THTMLAttrInfo* HTMLAttrInfo_Special(int32_t token)
{
    return token == TOVA_HTML_ATTR_VWR_CONTENT_IDX ? &kVwrContentIdxAttr : nullptr;
}

const THTMLEntityInfo* HTMLEntity_Find(const char* name, int32_t length, tova_bool exact)
{
    if (name == nullptr)
        return length >= 0 && length < TOVA_HTML_ENTITY_COUNT ? &kEntityTable.fEntries[length] : nullptr;
    if (length <= 0)
        return nullptr;
    // HTML entity names are case-sensitive (Eacute and eacute are different letters), so the exact
    // search matters for text. Both searches use the one table because its hash ignores case.
    return kEntityTable.EntryOf(exact ? kEntityTable.FindIHashSS(name, length) : kEntityTable.FindICS(name, length));
}

tova_bool HTMLEntity_Lookup(const char* name, int32_t length, tova_bool terminated, uint32_t* out_code)
{
    // The length is tested before name[0] is read, so an empty name is never dereferenced.
    if (name == nullptr || length <= 0 || name[0] == '#')
        return tova_false;
    const THTMLEntityInfo* entity = HTMLEntity_Find(name, length, tova_true);
    // Without a ';' a known name is accepted only if its record has the NOSEMICOLON flag. With a
    // ';' the flag plays no part.
    if (!entity || (!terminated && !(entity->fFlag & TOVA_HTMLENTITY_NOSEMICOLON)))
        return tova_false;
    // Written only on success; after a false result the caller's variable keeps its old value.
    if (out_code)
        *out_code = entity->fCode;
    return tova_true;
}

tova_bool HTMLElement_TokenName(int32_t token, const char** out_text, int32_t* out_length)
{
    if (token >= 0 && token < TOVA_HTML_ELEMENT_COUNT) {
        const TToken& t = kElementTable.fEntries[token].fToken;
        // The text points into the table's constant pool, so the caller must not free it and it
        // stays valid for the whole run.
        if (out_text)
            *out_text = kElementTable.fPool + t.fNameOffset;
        if (out_length)
            *out_length = t.fNameLength;
        return tova_true;
    }
    // Reached by negative tokens and those from 106 up; 107 to 111 match here, and the rest fall
    // through to ">UNKNOWN<".
    for (const SpecialName& special : kSpecialElements)
        if (special.fToken == token) {
            if (out_text)
                *out_text = special.fName;
            if (out_length)
                *out_length = int32_t(strlen(special.fName));
            return tova_true;
        }
    SetUnknownName(out_text, out_length);
    return tova_false;
}

tova_bool HTMLAttr_TokenName(int32_t token, const char** out_text, int32_t* out_length)
{
    if (token >= 0 && token < TOVA_HTML_ATTR_COUNT) {
        const TToken& t = kAttrTable.fEntries[token];
        if (out_text)
            *out_text = kAttrTable.fPool + t.fNameOffset;
        if (out_length)
            *out_length = t.fNameLength;
        return tova_true;
    }
    // Token 148 lies just past the table's range and has its name in a constant. Token 147 and the
    // dialect tokens 149 to 166 have no name here and return false.
    if (token == TOVA_HTML_ATTR_VWR_CONTENT_IDX) {
        if (out_text)
            *out_text = kVwrContentIdxName;
        if (out_length)
            *out_length = int32_t(sizeof(kVwrContentIdxName) - 1);
        return tova_true;
    }
    SetUnknownName(out_text, out_length);
    return tova_false;
}

// Covers all three homes of an element record: the table, the special records and the unknown one.
// The address itself is tested, so a copy of a record does not count.
tova_bool HTMLElementInfo_IsRecord(const void* record)
{
    return InArray(record, kElementTable.fEntries) || InArray(record, kSpecialElementInfos) ||
           record == &kUnknownElement;
}

// Narrower than HTMLElementInfo_IsRecord: special and unknown records give nil, so the token of a
// non-nil result is an index from 0 to 105.
const THTMLElementInfo* HTMLElementInfo_TableRecord(const void* record)
{
    return InArray(record, kElementTable.fEntries) ? static_cast<const THTMLElementInfo*>(record) : nullptr;
}

tova_bool HTMLAttrInfo_IsRecord(const void* record)
{
    return InArray(record, kAttrTable.fEntries) || record == &kVwrContentIdxAttr || record == &kUnknownAttr;
}

// ---- Attribute kinds -------------------------------------------------------------------------
namespace {

// Attributes whose values HTMLAttr_ValueKind reports as compared without regard to ASCII case.
// TYPE is listed too, but list elements are excepted before this list is consulted.
constexpr int32_t kKeywordAttrs[] = {
    TOVA_HTML_ATTR_ACCEPT_CHARSET, TOVA_HTML_ATTR_ACCEPT,     TOVA_HTML_ATTR_ALIGN,       TOVA_HTML_ATTR_ALINK,
    TOVA_HTML_ATTR_AXIS,           TOVA_HTML_ATTR_BGCOLOR,    TOVA_HTML_ATTR_BGPROPERTIES, TOVA_HTML_ATTR_BORDERCOLOR,
    TOVA_HTML_ATTR_CHARSET,        TOVA_HTML_ATTR_CHECKED,    TOVA_HTML_ATTR_CLEAR,       TOVA_HTML_ATTR_CODETYPE,
    TOVA_HTML_ATTR_COLOR,          TOVA_HTML_ATTR_COMPACT,    TOVA_HTML_ATTR_DECLARE,     TOVA_HTML_ATTR_DEFER,
    TOVA_HTML_ATTR_DIR,            TOVA_HTML_ATTR_DISABLED,   TOVA_HTML_ATTR_ENCTYPE,     TOVA_HTML_ATTR_FACE,
    TOVA_HTML_ATTR_FRAME,          TOVA_HTML_ATTR_HIDDEN,     TOVA_HTML_ATTR_HREFLANG,    TOVA_HTML_ATTR_HTTP_EQUIV,
    TOVA_HTML_ATTR_ISMAP,          TOVA_HTML_ATTR_LANG,       TOVA_HTML_ATTR_LANGUAGE,    TOVA_HTML_ATTR_LINK,
    TOVA_HTML_ATTR_MEDIA,          TOVA_HTML_ATTR_METHOD,     TOVA_HTML_ATTR_MULTIPLE,    TOVA_HTML_ATTR_NOHREF,
    TOVA_HTML_ATTR_NORESIZE,       TOVA_HTML_ATTR_NOSHADE,    TOVA_HTML_ATTR_NOWRAP,      TOVA_HTML_ATTR_READONLY,
    TOVA_HTML_ATTR_REL,            TOVA_HTML_ATTR_REV,        TOVA_HTML_ATTR_RULES,       TOVA_HTML_ATTR_SCOPE,
    TOVA_HTML_ATTR_SCROLL,         TOVA_HTML_ATTR_SCROLLING,  TOVA_HTML_ATTR_SELECTED,    TOVA_HTML_ATTR_SHAPE,
    TOVA_HTML_ATTR_TABBABLE,       TOVA_HTML_ATTR_TEXT,       TOVA_HTML_ATTR_TYPE,        TOVA_HTML_ATTR_VALIGN,
    TOVA_HTML_ATTR_VALUETYPE,      TOVA_HTML_ATTR_VLINK,      TOVA_HTML_ATTR_WRAP,        TOVA_HTML_ATTR_BEHAVIOR,
    TOVA_HTML_ATTR_DIRECTION,      TOVA_HTML_ATTR_LOOP,       TOVA_HTML_ATTR_DATAFORMATAS,
};
constexpr int32_t kIdRefAttrs[] = {TOVA_HTML_ATTR_CLASS, TOVA_HTML_ATTR_FOR, TOVA_HTML_ATTR_HEADERS,
                                   TOVA_HTML_ATTR_ID, TOVA_HTML_ATTR_USEMAP};
// List types such as a and A differ.
constexpr int32_t kListElements[] = {TOVA_HTML_TAG_DIR, TOVA_HTML_TAG_LI, TOVA_HTML_TAG_MENU, TOVA_HTML_TAG_OL,
                                     TOVA_HTML_TAG_UL};

// A linear scan is enough for these short fixed lists, which therefore need no particular order.
template <size_t N>
constexpr bool Contains(const int32_t (&list)[N], int32_t value)
{
    for (int32_t v : list)
        if (v == value)
            return true;
    return false;
}

}  // namespace

// Each result is a separate bit, so kinds can be joined in a mask. A token outside these six,
// including -1, has no bit.
uint32_t HTMLAttr_Kind(int32_t attr_token)
{
    switch (attr_token) {
    case TOVA_HTML_ATTR_ID: return TOVA_HTML_ATTRKIND_ID;
    case TOVA_HTML_ATTR_NAME: return TOVA_HTML_ATTRKIND_NAME;
    case TOVA_HTML_ATTR_CLASS: return TOVA_HTML_ATTRKIND_CLASS;
    case TOVA_HTML_ATTR_STYLE: return TOVA_HTML_ATTRKIND_STYLE;
    case TOVA_HTML_ATTR_LANG: return TOVA_HTML_ATTRKIND_LANG;
    case TOVA_HTML_ATTR_TITLE: return TOVA_HTML_ATTRKIND_TITLE;
    default: return 0;
    }
}

int32_t HTMLAttr_ValueKind(int32_t element_token, int32_t attr_token)
{
    // This must come before the keyword test, which also contains TYPE. On "ol" the attribute is
    // compared exactly, so "a" and "A" stay different; on "input" it reaches the next test and is
    // a keyword.
    if (attr_token == TOVA_HTML_ATTR_TYPE && Contains(kListElements, element_token))
        return TOVA_HTML_VALUE_TEXT;
    if (Contains(kKeywordAttrs, attr_token))
        return TOVA_HTML_VALUE_KEYWORD;
    if (Contains(kIdRefAttrs, attr_token))
        return TOVA_HTML_VALUE_IDREF;
    // Attributes in neither list, and unknown tokens, are compared exactly.
    return TOVA_HTML_VALUE_TEXT;
}

tova_bool HTMLElement_HoldsNoContent(int32_t token)
{
    // Listed by token because no single field of the element rows tells this: "br" is in group 1
    // (EMPTY), but "input" is in 26 and "frame" in 20. A new empty element must be added here as
    // well as to the rows.
    constexpr int32_t kEmpty[] = {TOVA_HTML_TAG_AREA,  TOVA_HTML_TAG_BASE,  TOVA_HTML_TAG_BASEFONT, TOVA_HTML_TAG_BGSOUND,
                                  TOVA_HTML_TAG_BR,    TOVA_HTML_TAG_COL,   TOVA_HTML_TAG_EMBED,    TOVA_HTML_TAG_FRAME,
                                  TOVA_HTML_TAG_HR,    TOVA_HTML_TAG_IMAGE, TOVA_HTML_TAG_IMG,      TOVA_HTML_TAG_INPUT,
                                  TOVA_HTML_TAG_ISINDEX, TOVA_HTML_TAG_LINK, TOVA_HTML_TAG_META,    TOVA_HTML_TAG_PARAM,
                                  TOVA_HTML_TAG_WBR};
    for (const int32_t empty : kEmpty)
        if (empty == token)
            return tova_true;
    return tova_false;
}

// "option", "label" and "fieldset" do not count, nor does the unknown token -1.
tova_bool HTMLElement_IsControl(int32_t token)
{
    return token == TOVA_HTML_TAG_BUTTON || token == TOVA_HTML_TAG_INPUT || token == TOVA_HTML_TAG_SELECT ||
                   token == TOVA_HTML_TAG_TEXTAREA
               ? tova_true
               : tova_false;
}
