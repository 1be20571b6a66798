// Generic XML names: the XML and xmlns namespace languages, and the HTML attribute tests.
#include "tova/libwww/netdoc/tova_xml_names.h"

#include "tova/libtova/coll/tova_coll_token_gen.h"
#include "tova/libtova/util/tova_www_util.h"
#include "tova/libwww/netdoc/tova_html_tables.h"

namespace {

constexpr const char* kXMLAttrNames[] = {"base", "id", "lang", "space"};
constexpr auto kXMLAttrTable = TToken_Generate<4, TToken_PoolBytes(kXMLAttrNames), false>(kXMLAttrNames);
static_assert(kXMLAttrTable.fSpec.fMask == 3 && sizeof(TToken) == 12);

// The feed vocabularies, each in byte order so that the token is the index.
constexpr const char* kDublinCoreNames[] = {"contributor", "coverage", "creator",  "date",     "description",
                                            "format",      "identifier", "language", "publisher", "relation",
                                            "rights",      "source",   "subject",  "title",    "type"};
constexpr auto kDublinCoreTable = TToken_Generate<16, TToken_PoolBytes(kDublinCoreNames), false>(kDublinCoreNames);
constexpr const char* kSyndicationNames[] = {"updateBase", "updateFrequency", "updatePeriod"};
constexpr auto kSyndicationTable =
    TToken_Generate<2, TToken_PoolBytes(kSyndicationNames), false>(kSyndicationNames);
constexpr const char* kContentModuleNames[] = {"encoded", "encoding", "format", "item", "items"};
constexpr auto kContentModuleTable =
    TToken_Generate<4, TToken_PoolBytes(kContentModuleNames), false>(kContentModuleNames);

// The category bits of the XML namespace's attributes.
constexpr uint32_t kXMLAttrCategory[TOVA_XMLATTR_COUNT] = {64, TOVA_OUTLINE_ATTRKIND_ID, 0, 0};
constexpr uint32_t kXMLAttrLangCategory = 16;

template <typename Table>
const TToken* FindExact(const Table& table, const char* name, int32_t length)
{
    return name && length > 0 ? table.FindSS(name, length) : nullptr;
}

const TToken* TokenOf(TxxMLNameValue value)
{
    const auto* token = reinterpret_cast<const TToken*>(value);
    // Only this table's records may be read as ours.
    for (const TToken& entry : kXMLAttrTable.fEntries)
        if (&entry == token)
            return token;
    return nullptr;
}

const void* NeverAsked(const TxxMLInfo* info, TxxMLNameValue)
{
    TOVA_ASSERT(info->fxxMLID == TOVA_xxML_UNKNOWN);
    return nullptr;
}

tova_bool NoText(const TxxMLInfo*, TxxMLNameValue, const char**, int32_t*) { return tova_false; }
void NoRelease(const TxxMLInfo*, TxxMLNameValue) {}

const void* XMLAttrInfo(const TxxMLInfo*, TxxMLNameValue value) { return TokenOf(value); }

tova_bool XMLAttrText(const TxxMLInfo*, TxxMLNameValue value, const char** out_text, int32_t* out_length)
{
    const TToken* token = TokenOf(value);
    if (!token) {
        *out_text = "<UNKNOWN>";
        *out_length = 9;
        return tova_true;
    }
    *out_text = kXMLAttrTable.fPool + token->fNameOffset;
    *out_length = token->fNameLength;
    return tova_true;
}

uint32_t XMLAttrCategory(const TxxMLInfo*, TxxMLNameValue, const TxxMLInfo* attr_info, TxxMLNameValue attr_value,
                         int32_t* out_extra)
{
    *out_extra = 0;
    const TToken* token = attr_info && attr_info->fxxMLID == TOVA_xxML_XML ? TokenOf(attr_value) : nullptr;
    if (!token)
        return 0;
    if (token->fID == TOVA_XMLATTR_LANG)
        return kXMLAttrLangCategory;
    if (token->fID == TOVA_XMLATTR_ID)
        *out_extra = 1;
    return kXMLAttrCategory[token->fID];
}

int32_t XMLAttrValueKind(const TxxMLInfo*, TxxMLNameValue, const TxxMLInfo*, TxxMLNameValue, const char*, int32_t)
{
    return TOVA_HTML_VALUE_TEXT;
}

uint32_t NoCategory(const TxxMLInfo*, TxxMLNameValue, const TxxMLInfo*, TxxMLNameValue, int32_t* out_extra)
{
    *out_extra = 0;
    return 0;
}

int32_t NoValueKind(const TxxMLInfo*, TxxMLNameValue, const TxxMLInfo*, TxxMLNameValue, const char*, int32_t)
{
    return 0;
}

const void* NoElement(const char*, int32_t) { return nullptr; }
const void* NoAttribute(void*, int32_t, const char*, int32_t) { return nullptr; }

// Without a name, `length` is the token number.
const void* XMLAttrLookup(void*, int32_t, const char* name, int32_t length)
{
    if (!name)
        return length >= 0 && length < TOVA_XMLATTR_COUNT ? &kXMLAttrTable.fEntries[length] : nullptr;
    return XMLAttribute_Find(name, length);
}

// The attribute namespace's entry names the attribute when it knows it;
// otherwise the element's entry (this one) answers with its own lookup.
int32_t XMLNamespacedAttr(const TxxMLSchemaEntry* elem_entry, const char*, int32_t, const char* elem_name,
                          int32_t elem_length, const TxxMLSchemaEntry* attr_entry, const char*, int32_t,
                          const char* name, int32_t length, const TxxMLSchemaEntry** out_entry,
                          const void** out_token)
{
    if (attr_entry && attr_entry->fAttrLookup) {
        if (const void* token = attr_entry->fAttrLookup(nullptr, elem_length, name, length)) {
            *out_entry = attr_entry;
            *out_token = token;
            return 0;
        }
    }
    (void)elem_name;
    *out_entry = elem_entry;
    *out_token = elem_entry && elem_entry->fAttrLookup ? elem_entry->fAttrLookup(nullptr, elem_length, name, length)
                                                        : nullptr;
    return 0;
}

template <int32_t Type> tova_bool NamespaceIs(const char* uri, int32_t length)
{
    return xxMLNamespace_Type(uri, length) == Type ? tova_true : tova_false;
}

}  // namespace

const TToken* XMLAttribute_Find(const char* name, int32_t length)
{
    return FindExact(kXMLAttrTable, name, length);
}

const TToken* DublinCore_Find(const char* name, int32_t length)
{
    return FindExact(kDublinCoreTable, name, length);
}

const TToken* Syndication_Find(const char* name, int32_t length)
{
    return FindExact(kSyndicationTable, name, length);
}

const TToken* ContentModule_Find(const char* name, int32_t length)
{
    return FindExact(kContentModuleTable, name, length);
}

tova_bool FeedModule_Name(const TToken* record, const char** out_text, int32_t* out_length)
{
    const auto own = [&](const auto& table, int32_t count) {
        if (!record || record < table.fEntries || record >= table.fEntries + count)
            return false;
        *out_text = table.fPool + record->fNameOffset;
        *out_length = record->fNameLength;
        return true;
    };
    return own(kDublinCoreTable, TOVA_DC_COUNT) || own(kSyndicationTable, TOVA_SYN_COUNT) ||
                   own(kContentModuleTable, TOVA_CONTENT_COUNT)
               ? tova_true
               : tova_false;
}

void XMLNamesEntry_Init(TxxMLSchemaEntry* entry, int32_t key)
{
    TxxMLSchemaEntry_Init(entry, key, TOVA_xxML_XML, NoElement, XMLAttrLookup, NamespaceIs<4>, nullptr);
    entry->fNamespacedAttr = XMLNamespacedAttr;
}

void XmlnsNamesEntry_Init(TxxMLSchemaEntry* entry, int32_t key)
{
    TxxMLSchemaEntry_Init(entry, key, TOVA_xxML_XMLNS, NoElement, NoAttribute, NamespaceIs<5>, nullptr);
    entry->fNamespacedAttr = XMLNamespacedAttr;
}

void XMLNamesInfo_Register(TxxMLSchema* schema, const TxxMLSchemaEntry* entry)
{
    TxxMLInfo info;
    TxxMLInfo_Fill(&info, TOVA_xxML_XML, 0, NeverAsked, NoText, NoRelease, XMLAttrInfo, XMLAttrText, NoRelease,
                   XMLAttrCategory, XMLAttrValueKind, entry);
    TxxMLSchema_SetInfo(schema, &info);
}

void XmlnsNamesInfo_Register(TxxMLSchema* schema, const TxxMLSchemaEntry* entry)
{
    TxxMLInfo info;
    TxxMLInfo_Fill(&info, TOVA_xxML_XMLNS, TOVA_xxMLINFO_FLAG_USEFS, NeverAsked, xxMLInfo_FixedStringText,
                   xxMLInfo_FixedStringRelease, NeverAsked, xxMLInfo_FixedStringText, xxMLInfo_FixedStringRelease,
                   NoCategory, NoValueKind, entry);
    TxxMLSchema_SetInfo(schema, &info);
}

tova_bool TPageOutline_IsRunnableScript(TPageOutline* outline, tova_pix element)
{
    const char* content = nullptr;
    int32_t offset = 0, length = 0;
    const struct {
        const char* fName;
        tova_bool fMIME;
    } kinds[] = {{"type", tova_true}, {"language", tova_false}};
    for (const auto& kind : kinds) {
        if (!TPageOutline_GetAttribute(outline, element, kind.fName, int32_t(__builtin_strlen(kind.fName)),
                                       TOVA_xxML_HTML, &offset, &length) ||
            length <= 0)
            continue;
        content = TPageOutline_LockContent(outline);
        const tova_bool runs = WWWUtil_IsScriptType(content + offset, length, kind.fMIME);
        TPageOutline_UnlockContent(outline);
        return runs;
    }
    return tova_true;
}

void TPageOutline_SetArrayNotify(tova_memnode_notify_proc proc) { TMemNode_SetDebugNotifyProc(proc); }
