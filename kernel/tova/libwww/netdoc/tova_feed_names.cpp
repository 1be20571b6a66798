// Feed vocabularies: RSS, RDF and Atom names and their schema languages.
#include "tova/libwww/netdoc/tova_feed_names.h"

#include "tova/libtova/clib/tova_clib_slice.h"
#include "tova/libtova/coll/tova_coll_token_gen.h"
#include "tova/libwww/netdoc/tova_html_tables.h"
#include "tova/libwww/netdoc/tova_outline.h"
#include "tova/libwww/netdoc/tova_xml_names.h"

namespace {

constexpr const char* kRSSElements[] = {
    "author",   "category",    "Channel",  "channel",   "cloud",         "comments",       "copyright", "day",
    "description", "docs",     "enclosure", "expirationDate", "generator", "guid",         "height",    "hour",
    "image",    "item",        "items",    "language",  "lastBuildDate", "link",           "managingEditor",
    "name",     "pubDate",     "rating",   "rss",       "skipDays",      "skipHours",      "source",    "textinput",
    "title",    "ttl",         "url",      "webMaster", "width"};
constexpr uint32_t kRSSElementMasks[] = {64, 76, 32, 95, 76, 64, 78, 78, 127, 78, 76, 8,   64, 64, 78, 78, 127, 127,
                                         16, 78, 78, 127, 78, 127, 78, 78, 78, 78, 78, 64, 95, 127, 64, 127, 78, 78};
constexpr const char* kRSSAttrs[] = {"domain", "isPermaLink", "length", "path", "port",
                                     "protocol", "registerProcedure", "type", "url", "version"};
constexpr uint32_t kRSSAttrMasks[] = {76, 64, 76, 76, 76, 76, 76, 76, 76, 78};
constexpr const char* kRDFNames[] = {"Alt",      "Bag",       "Description", "ID",        "List",      "Property",
                                     "RDF",      "Seq",       "Statement",   "XMLLiteral", "about",    "aboutEach",
                                     "aboutEachPrefix", "bagID", "dataType",  "first",     "li",        "nil",
                                     "nodeID",   "object",    "parseType",   "predicate", "resource",  "rest",
                                     "subject",  "value"};
constexpr const char* kAtomElements[] = {"author",   "content", "contributor", "copyright", "created",
                                         "edit",     "email",   "entry",       "feed",      "generator",
                                         "head",     "host",    "id",          "info",      "introspection",
                                         "issued",   "link",    "modified",    "name",      "origin",
                                         "post",     "published", "summary",   "tagline",   "title",
                                         "updated",  "uri"};
constexpr const char* kAtomAttrs[] = {"href", "hreflang", "label", "length", "mode",  "rel",
                                      "scheme", "src",    "term",  "type",   "title", "version"};

// The meta document's element kinds, in token order, and its one attribute name.
constexpr const char* kMetaElements[] = {"ITEM",   "TEXT",   "LINK",  "CONTENT", "CATEGORY", "PERSON", "DATE",
                                         "INTEGER", "HEADER", "BODY", "FOOTER",  "BLOCK",    "ANCHOR", "IFRAME"};
constexpr const char* kMetaAttrs[] = {">dummy<"};

static_assert(sizeof(kMetaElements) / sizeof(kMetaElements[0]) == TOVA_META_ELEMENT_COUNT);
static_assert(sizeof(kRSSElements) / sizeof(kRSSElements[0]) == TOVA_RSS_ELEMENT_COUNT);
static_assert(sizeof(kRSSElementMasks) / sizeof(kRSSElementMasks[0]) == TOVA_RSS_ELEMENT_COUNT);
static_assert(sizeof(kRSSAttrs) / sizeof(kRSSAttrs[0]) == TOVA_RSS_ATTR_COUNT);
static_assert(sizeof(kRDFNames) / sizeof(kRDFNames[0]) == TOVA_RDF_NAME_COUNT);
static_assert(sizeof(kAtomElements) / sizeof(kAtomElements[0]) == TOVA_ATOM_ELEMENT_COUNT);
static_assert(sizeof(kAtomAttrs) / sizeof(kAtomAttrs[0]) == TOVA_ATOM_ATTR_COUNT);

constexpr auto kRSSElementTable = TToken_Generate<64, TToken_PoolBytes(kRSSElements), false>(kRSSElements);
constexpr auto kRSSAttrTable = TToken_Generate<16, TToken_PoolBytes(kRSSAttrs), false>(kRSSAttrs);
constexpr auto kRDFTable = TToken_Generate<32, TToken_PoolBytes(kRDFNames), false>(kRDFNames);
constexpr auto kAtomElementTable = TToken_Generate<32, TToken_PoolBytes(kAtomElements), false>(kAtomElements);
constexpr auto kAtomAttrTable = TToken_Generate<16, TToken_PoolBytes(kAtomAttrs), false>(kAtomAttrs);
constexpr auto kMetaElementTable = TToken_Generate<16, TToken_PoolBytes(kMetaElements), false>(kMetaElements);
constexpr auto kMetaAttrTable = TToken_Generate<1, TToken_PoolBytes(kMetaAttrs), false>(kMetaAttrs);

// One table seen through its entries and names.
struct Vocabulary {
    const TToken* fEntries;
    int32_t fCount;
    const char* fPool;

    const TToken* ByToken(int32_t token) const { return token >= 0 && token < fCount ? &fEntries[token] : nullptr; }
    // The record at the address when it is one of this table's.
    const TToken* Own(TxxMLNameValue value) const
    {
        const auto* record = reinterpret_cast<const TToken*>(value);
        return record >= fEntries && record < fEntries + fCount ? record : nullptr;
    }
};

template <typename Table> constexpr Vocabulary Of(const Table& table, int32_t count)
{
    return {table.fEntries, count, table.fPool};
}

const Vocabulary kRSSElementWords = Of(kRSSElementTable, TOVA_RSS_ELEMENT_COUNT);
const Vocabulary kRSSAttrWords = Of(kRSSAttrTable, TOVA_RSS_ATTR_COUNT);
const Vocabulary kRDFWords = Of(kRDFTable, TOVA_RDF_NAME_COUNT);
const Vocabulary kAtomElementWords = Of(kAtomElementTable, TOVA_ATOM_ELEMENT_COUNT);
const Vocabulary kAtomAttrWords = Of(kAtomAttrTable, TOVA_ATOM_ATTR_COUNT);
const Vocabulary kMetaElementWords = Of(kMetaElementTable, TOVA_META_ELEMENT_COUNT);
const Vocabulary kMetaAttrWords = Of(kMetaAttrTable, 1);

template <typename Table>
const TToken* Find(const Table& table, int32_t count, const char* name, int32_t length)
{
    if (!name)
        return length >= 0 && length < count ? &table.fEntries[length] : nullptr;
    return length > 0 ? table.FindSS(name, length) : nullptr;
}

// ---- Schema entries' lookups --------------------------------------------------------------
const TToken* Masked(const TToken* token, uint32_t mask)
{
    return token && (kRSSElementMasks[token->fID] & mask) ? token : nullptr;
}

const void* RDFElement(const char* name, int32_t length) { return RDFName_Find(name, length); }
const void* RDFAttr(void*, int32_t, const char* name, int32_t length) { return RDFName_Find(name, length); }
const void* RSS10Element(const char* name, int32_t length)
{
    return Masked(RSSElement_Find(name, length), TOVA_RSS_MASK_RDF);
}
const void* RSSElement(const char* name, int32_t length)
{
    return Masked(RSSElement_Find(name, length), TOVA_RSS_MASK_PLAIN);
}
const void* RSSAttr(void*, int32_t, const char* name, int32_t length) { return RSSAttribute_Find(name, length); }
const void* DCElement(const char* name, int32_t length)
{
    return name ? DublinCore_Find(name, length) : nullptr;
}
const void* SYElement(const char* name, int32_t length)
{
    return name ? Syndication_Find(name, length) : nullptr;
}
const void* ContentElement(const char* name, int32_t length)
{
    return name ? ContentModule_Find(name, length) : nullptr;
}
const void* AtomElement(const char* name, int32_t length) { return AtomElement_Find(name, length); }
const void* AtomAttr(void*, int32_t, const char* name, int32_t length) { return AtomAttribute_Find(name, length); }
const void* NoAttr(void*, int32_t, const char*, int32_t) { return nullptr; }

template <int32_t Type> tova_bool NamespaceIs(const char* uri, int32_t length)
{
    return xxMLNamespace_Type(uri, length) == Type ? tova_true : tova_false;
}

tova_bool IsRSS091PublicID(const char* text, int32_t length)
{
    static constexpr char kRSS091[] = "-//Netscape Communications//DTD RSS 0.91//EN";
    return tova_ss_streq_ss(text, length, kRSS091, int32_t(sizeof(kRSS091) - 1));
}

// ---- Information records --------------------------------------------------------------------
// The vocabularies of one language: its elements and its attributes.
struct Language {
    int32_t fML;
    const Vocabulary* fElements;
    const Vocabulary* fAttrs;
};

constexpr Vocabulary kNone = {nullptr, 0, nullptr};
const Language kLanguages[] = {
    {TOVA_xxML_RDF, &kRDFWords, &kRDFWords},
    {TOVA_xxML_RSS, &kRSSElementWords, &kRSSAttrWords},
    {TOVA_xxML_ATOM, &kAtomElementWords, &kAtomAttrWords},
    {TOVA_xxML_META, &kMetaElementWords, &kMetaAttrWords},
};

const Language* LanguageOf(const TxxMLInfo* info)
{
    for (const Language& l : kLanguages)
        if (info && l.fML == info->fxxMLID)
            return &l;
    return nullptr;
}

bool Text(const Vocabulary* words, TxxMLNameValue value, const char** out_text, int32_t* out_length)
{
    const TToken* token = words ? words->Own(value) : nullptr;
    if (!token) {
        *out_text = "<UNKNOWN>";
        *out_length = 9;
        return true;
    }
    *out_text = words->fPool + token->fNameOffset;
    *out_length = token->fNameLength;
    return true;
}

const void* ElementInfo(const TxxMLInfo* info, TxxMLNameValue value)
{
    const Language* l = LanguageOf(info);
    return l ? l->fElements->Own(value) : nullptr;
}
const void* AttrInfo(const TxxMLInfo* info, TxxMLNameValue value)
{
    const Language* l = LanguageOf(info);
    return l ? l->fAttrs->Own(value) : nullptr;
}
tova_bool ElementText(const TxxMLInfo* info, TxxMLNameValue value, const char** out_text, int32_t* out_length)
{
    const Language* l = LanguageOf(info);
    return Text(l ? l->fElements : nullptr, value, out_text, out_length) ? tova_true : tova_false;
}
tova_bool AttrText(const TxxMLInfo* info, TxxMLNameValue value, const char** out_text, int32_t* out_length)
{
    const Language* l = LanguageOf(info);
    return Text(l ? l->fAttrs : nullptr, value, out_text, out_length) ? tova_true : tova_false;
}
void NoRelease(const TxxMLInfo*, TxxMLNameValue) {}

// The attribute's token in its own language, -1 for another language's.
int32_t TokenIn(const TxxMLInfo* attr_info, TxxMLNameValue value, int32_t ml)
{
    if (!attr_info || attr_info->fxxMLID != ml)
        return -1;
    const Language* l = LanguageOf(attr_info);
    const TToken* token = l ? l->fAttrs->Own(value) : nullptr;
    return token ? token->fID : -1;
}

// The generic XML names' kinds, which every feed language gives them (the
// modules' too, which have no attribute names of their own).
uint32_t XMLNameCategory(const TxxMLInfo* elem_info, TxxMLNameValue elem_value, const TxxMLInfo* attr_info,
                         TxxMLNameValue attr_value, int32_t* out_extra)
{
    *out_extra = 0;
    if (attr_info && attr_info->fxxMLID == TOVA_xxML_XML && attr_info->fAttrCategory)
        return attr_info->fAttrCategory(elem_info, elem_value, attr_info, attr_value, out_extra);
    return 0;
}

// The generic XML names' kinds, and RDF "ID" and Atom "title".
uint32_t AttrCategory(const TxxMLInfo* elem_info, TxxMLNameValue elem_value, const TxxMLInfo* attr_info,
                      TxxMLNameValue attr_value, int32_t* out_extra)
{
    if (const uint32_t kind = XMLNameCategory(elem_info, elem_value, attr_info, attr_value, out_extra); kind != 0)
        return kind;
    if (TokenIn(attr_info, attr_value, TOVA_xxML_RDF) == TOVA_RDF_ID)
        return TOVA_HTML_ATTRKIND_ID;
    if (TokenIn(attr_info, attr_value, TOVA_xxML_ATOM) == TOVA_ATOM_ATTR_TITLE)
        return TOVA_HTML_ATTRKIND_TITLE;
    return 0;
}

// Values compared ignoring case: xml:lang, RSS "type", Atom "rel" and "type".
int32_t AttrValueKind(const TxxMLInfo*, TxxMLNameValue, const TxxMLInfo* attr_info, TxxMLNameValue attr_value,
                      const char*, int32_t)
{
    const auto* xml = attr_info && attr_info->fxxMLID == TOVA_xxML_XML ? reinterpret_cast<const TToken*>(attr_value)
                                                                       : nullptr;
    const bool keyword = (xml && xml == XMLAttribute_Find("lang", 4)) ||
                         TokenIn(attr_info, attr_value, TOVA_xxML_RSS) == 7 ||
                         TokenIn(attr_info, attr_value, TOVA_xxML_ATOM) == 5 ||
                         TokenIn(attr_info, attr_value, TOVA_xxML_ATOM) == 9;
    return keyword ? TOVA_HTML_VALUE_KEYWORD : TOVA_HTML_VALUE_TEXT;
}

// The meta document's names: no kinds at all.
uint32_t NoCategory(const TxxMLInfo*, TxxMLNameValue, const TxxMLInfo*, TxxMLNameValue, int32_t* out_extra)
{
    *out_extra = 0;
    return 0;
}
int32_t ModuleValueKind(const TxxMLInfo*, TxxMLNameValue, const TxxMLInfo*, TxxMLNameValue, const char*, int32_t)
{
    return TOVA_HTML_VALUE_TEXT;
}

// The modules' elements: records of the tables of the generic XML names.
const void* ModuleInfo(const TxxMLInfo*, TxxMLNameValue value)
{
    const char* text = nullptr;
    int32_t length = 0;
    const auto* record = reinterpret_cast<const TToken*>(value);
    return FeedModule_Name(record, &text, &length) ? record : nullptr;
}

tova_bool ModuleText(const TxxMLInfo*, TxxMLNameValue value, const char** out_text, int32_t* out_length)
{
    if (!FeedModule_Name(reinterpret_cast<const TToken*>(value), out_text, out_length)) {
        *out_text = "<UNKNOWN>";
        *out_length = 9;
    }
    return tova_true;
}

tova_bool NoText(const TxxMLInfo*, TxxMLNameValue, const char**, int32_t*) { return tova_false; }
const void* NoInfo(const TxxMLInfo*, TxxMLNameValue) { return nullptr; }

}  // namespace

const TToken* RSSElement_Find(const char* name, int32_t length)
{
    return Find(kRSSElementTable, TOVA_RSS_ELEMENT_COUNT, name, length);
}
const TToken* RSSAttribute_Find(const char* name, int32_t length)
{
    return Find(kRSSAttrTable, TOVA_RSS_ATTR_COUNT, name, length);
}
const TToken* RDFName_Find(const char* name, int32_t length) { return Find(kRDFTable, TOVA_RDF_NAME_COUNT, name, length); }
const TToken* AtomElement_Find(const char* name, int32_t length)
{
    return Find(kAtomElementTable, TOVA_ATOM_ELEMENT_COUNT, name, length);
}
const TToken* AtomAttribute_Find(const char* name, int32_t length)
{
    return Find(kAtomAttrTable, TOVA_ATOM_ATTR_COUNT, name, length);
}
const TToken* MetaElement_Find(const char* name, int32_t length)
{
    return Find(kMetaElementTable, TOVA_META_ELEMENT_COUNT, name, length);
}

uint32_t RSSElement_Mask(int32_t token)
{
    return token >= 0 && token < TOVA_RSS_ELEMENT_COUNT ? kRSSElementMasks[token] : 0;
}
uint32_t RSSAttribute_Mask(int32_t token) { return token >= 0 && token < TOVA_RSS_ATTR_COUNT ? kRSSAttrMasks[token] : 0; }

tova_bool FeedNames_Register(TxxMLSchema* schema)
{
    struct Row {
        int32_t fKey;
        int32_t fML;
        TxxMLElementLookupProc fElements;
        TxxMLAttrLookupProc fAttrs;
        TxxMLTextTestProc fNamespaceTest;
        TxxMLTextTestProc fPublicIDTest;
    };
    static constexpr Row kRows[] = {
        {6, TOVA_xxML_RDF, RDFElement, RDFAttr, NamespaceIs<6>, nullptr},
        {7, TOVA_xxML_RSS, RSS10Element, NoAttr, NamespaceIs<7>, nullptr},
        {8, TOVA_xxML_RSS, RSSElement, RSSAttr, NamespaceIs<8>, IsRSS091PublicID},
        {9, TOVA_xxML_DC, DCElement, NoAttr, NamespaceIs<9>, nullptr},
        {10, TOVA_xxML_SY, SYElement, NoAttr, NamespaceIs<10>, nullptr},
        {11, TOVA_xxML_CONTENT, ContentElement, NoAttr, NamespaceIs<11>, nullptr},
        {12, TOVA_xxML_ATOM, AtomElement, AtomAttr, NamespaceIs<12>, nullptr},
    };
    // The meta document's names have no schema entry: only the transformers make them.
    TxxMLInfo meta;
    TxxMLInfo_Fill(&meta, TOVA_xxML_META, 0, ElementInfo, ElementText, NoRelease, AttrInfo, AttrText, NoRelease,
                   NoCategory, ModuleValueKind, nullptr);
    TxxMLSchema_SetInfo(schema, &meta);
    for (const Row& row : kRows) {
        TxxMLSchemaEntry entry;
        TxxMLSchemaEntry_Init(&entry, row.fKey, row.fML, row.fElements, row.fAttrs, row.fNamespaceTest,
                              row.fPublicIDTest);
        const TxxMLSchemaEntry* stored = TxxMLSchema_RegisterEntry(schema, &entry);
        if (!stored)
            return tova_false;
        // RSS has one record for both of its entries: the plain one, which knows every name.
        if (row.fKey == 7)
            continue;
        TxxMLInfo info;
        if (row.fML == TOVA_xxML_RDF || row.fML == TOVA_xxML_RSS || row.fML == TOVA_xxML_ATOM)
            TxxMLInfo_Fill(&info, row.fML, 0, ElementInfo, ElementText, NoRelease, AttrInfo, AttrText, NoRelease,
                           AttrCategory, AttrValueKind, stored);
        else
            TxxMLInfo_Fill(&info, row.fML, 0, ModuleInfo, ModuleText, NoRelease, NoInfo, NoText, NoRelease,
                           XMLNameCategory, ModuleValueKind, stored);
        TxxMLSchema_SetInfo(schema, &info);
    }
    return tova_true;
}

int32_t AtomName_Element(const TMarkupName* name, const char** out_text, int32_t* out_length)
{
    const TxxMLInfo* info = name ? name->fInfo : nullptr;
    const TToken* token = nullptr;
    const char* pool = nullptr;
    if (info && name->fValue && info->fxxMLID == TOVA_xxML_DEFAULT && TMarkupName_IsString(name)) {
        const char* text = nullptr;
        int32_t length = 0;
        if (TMarkupName_LockString(name, TOVA_MARKUPNAME_ELEMENT, &text, &length)) {
            token = AtomElement_Find(text, length);
            TMarkupName_UnlockString(name, TOVA_MARKUPNAME_ELEMENT);
        }
        pool = kAtomElementWords.fPool;
    } else if (info && name->fValue && info->fElementInfo) {
        token = static_cast<const TToken*>(info->fElementInfo(info, name->fValue));
        if (const Language* language = LanguageOf(info))
            pool = language->fElements->fPool;
    }
    const bool named = token && pool;
    if (out_text)
        *out_text = named ? pool + token->fNameOffset : "<UNKNOWN>";
    if (out_length)
        *out_length = named ? token->fNameLength : 9;
    return named ? token->fID : -1;
}
