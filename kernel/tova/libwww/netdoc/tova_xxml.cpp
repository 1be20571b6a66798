// Markup-language schema: registration, lookups, namespace and public-identifier tests.
#include "tova/libwww/netdoc/tova_xxml.h"

#include <cstring>
#include <iterator>

#include "tova/libtova/clib/tova_clib_slice.h"
#include "tova/libtova/coll/tova_coll_token_gen.h"
#include "tova/libwww/netdoc/tova_outline.h"

namespace {

constexpr const char* kNamespaceURIs[] = {
    "http://www.w3.org/1999/xhtml",
    "http://www.w3.org/XML/1998/namespace",
    "http://www.w3.org/2000/xmlns/",
    "http://www.w3.org/1999/02/22-rdf-syntax-ns#",
    "http://purl.org/rss/1.0/",
    "http://my.netscape.com/rdf/simple/0.9/",
    "http://purl.org/rss/1.0/modules/rss091#",
    "http://purl.org/dc/elements/1.1/",
    "http://purl.org/rss/1.0/modules/syndication/",
    "http://purl.org/rss/1.0/modules/content/",
    "http://purl.org/atom/ns#",
    "http://www.w3.org/TR/REC-smil",
    "http://www.w3.org/2001/SMIL20/Language",
    "http://www.w3.org/2005/SMIL21/Language",
    "http://www.w3.org/2000/svg",
    "http://www.w3.org/2001/vxml",
    "http://www.w3.org/2001/xml-events",
    "http://www.voicexml.org/2002/xhtml+voice",
};
// The token is the index, the fourth word the namespace type. Two URIs may
// share a type: RSS 1.0 and the older netscape one, the SMIL versions.
constexpr TxxMLNamespaceToken kNamespaceRows[] = {
    {{0, 0, 0, 0, 0}, 1},
    {{0, 0, 0, 1, 0}, 4},
    {{0, 0, 0, 2, 0}, 5},
    {{0, 0, 0, 3, 0}, 6},
    {{0, 0, 0, 4, 0}, 7},
    {{0, 0, 0, 5, 0}, 7},
    {{0, 0, 0, 6, 0}, 8},
    {{0, 0, 0, 7, 0}, 9},
    {{0, 0, 0, 8, 0}, 10},
    {{0, 0, 0, 9, 0}, 11},
    {{0, 0, 0, 10, 0}, 12},
    {{0, 0, 0, 11, 0}, 15},
    {{0, 0, 0, 12, 0}, 15},
    {{0, 0, 0, 13, 0}, 15},
    {{0, 0, 0, 14, 0}, 16},
    {{0, 0, 0, 15, 0}, 17},
    {{0, 0, 0, 16, 0}, 18},
    {{0, 0, 0, 17, 0}, 19},
};
static_assert(std::size(kNamespaceRows) == std::size(kNamespaceURIs));
constexpr auto kNamespaceTable =
    TToken_Generate<16, TToken_PoolBytes(kNamespaceURIs), false>(kNamespaceURIs, kNamespaceRows);
static_assert(kNamespaceTable.fSpec.fMask == 15 && sizeof(TxxMLNamespaceToken) == 16);

tova_bool UnknownElementText(const TxxMLInfo* info, TxxMLNameValue value, const char** out_text, int32_t* out_length)
{
    if (TxxMLInfo_DoesUseFS(info) && value != 0)
        return xxMLInfo_FixedStringText(info, value, out_text, out_length);
    *out_text = "<UNKNOWN>";
    *out_length = 9;
    return tova_true;
}

tova_bool UnknownAttrText(const TxxMLInfo* info, TxxMLNameValue value, const char** out_text, int32_t* out_length)
{
    if (TxxMLInfo_DoesUseFS(info) && value != 0)
        return xxMLInfo_FixedStringText(info, value, out_text, out_length);
    *out_text = ">UNKNOWN<";
    *out_length = 9;
    return tova_true;
}

void UnknownRelease(const TxxMLInfo* info, TxxMLNameValue value)
{
    if (TxxMLInfo_DoesUseFS(info) && value != 0)
        xxMLInfo_FixedStringRelease(info, value);
}

uint32_t NoCategory(const TxxMLInfo*, TxxMLNameValue, const TxxMLInfo*, TxxMLNameValue, int32_t* out_extra)
{
    *out_extra = 0;
    return 0;
}

const void* NoElement(const char*, int32_t) { return nullptr; }
const void* NoAttr(void*, int32_t, const char*, int32_t) { return nullptr; }

void FillUnknown(TxxMLInfo* info, int32_t ml, uint32_t flags, const TxxMLSchemaEntry* entry)
{
    TxxMLInfo_Fill(info, ml, flags, nullptr, UnknownElementText, UnknownRelease, nullptr, UnknownAttrText,
                   UnknownRelease, NoCategory, nullptr, entry);
}

}  // namespace

const TxxMLNamespaceToken* XMLNamespace_Find(const char* uri, int32_t length)
{
    if (uri == nullptr || length <= 0)
        return nullptr;
    return kNamespaceTable.EntryOf(kNamespaceTable.FindSS(uri, length));
}

int32_t xxMLNamespace_Type(const char* uri, int32_t length)
{
    const TxxMLNamespaceToken* row = XMLNamespace_Find(uri, length);
    return row ? row->fType : 0;
}

int32_t TxxMLSchemaEntry_DefaultNamespacedAttr(const TxxMLSchemaEntry* elem_entry, const char*, int32_t,
                                               const char*, int32_t, const TxxMLSchemaEntry* attr_entry,
                                               const char*, int32_t, const char* name, int32_t length,
                                               const TxxMLSchemaEntry** out_entry, const void** out_token)
{
    const void* token = attr_entry && attr_entry->fAttrLookup && name && length > 0
                            ? attr_entry->fAttrLookup(nullptr, -2, name, length)
                            : nullptr;
    *out_entry = token || !elem_entry ? attr_entry : elem_entry;
    *out_token = token;
    return TOVA_E_OK;
}

void TxxMLInfo_Fill(TxxMLInfo* info, int32_t ml, uint32_t flags, TxxMLNameInfoProc element_info,
                    TxxMLNameTextProc element_text, TxxMLNameReleaseProc element_release,
                    TxxMLNameInfoProc attr_info, TxxMLNameTextProc attr_text, TxxMLNameReleaseProc attr_release,
                    TxxMLAttrCategoryProc attr_category, TxxMLAttrValueKindProc attr_value_kind,
                    const TxxMLSchemaEntry* entry)
{
    info->fxxMLID = ml;
    info->fFlag = flags;
    info->fElementInfo = element_info;
    info->fElementText = element_text;
    info->fElementRelease = element_release;
    info->fAttrInfo = attr_info;
    info->fAttrText = attr_text;
    info->fAttrRelease = attr_release;
    info->fAttrCategory = attr_category;
    info->fAttrValueKind = attr_value_kind;
    info->fEntry = entry;
}

void TxxMLSchemaEntry_Init(TxxMLSchemaEntry* entry, int32_t key, int32_t ml, TxxMLElementLookupProc element_lookup,
                           TxxMLAttrLookupProc attr_lookup, TxxMLTextTestProc namespace_test,
                           TxxMLTextTestProc publicid_test)
{
    entry->fKey = key;
    entry->fMLID = ml;
    entry->fElementLookup = element_lookup;
    entry->fAttrLookup = attr_lookup;
    entry->fNamespacedAttr = TxxMLSchemaEntry_DefaultNamespacedAttr;
    entry->fNamespaceTest = namespace_test;
    entry->fPublicIDTest = publicid_test;
}

void TxxMLSchema_Initialize(TxxMLSchema* schema)
{
    memset(schema, 0, sizeof(*schema));
    FillUnknown(&schema->fDefault, TOVA_xxML_DEFAULT, TOVA_xxMLINFO_FLAG_NOCASE | TOVA_xxMLINFO_FLAG_USEFS, nullptr);
    FillUnknown(&schema->fFallback, TOVA_xxML_UNKNOWN, 0, nullptr);
    for (TxxMLInfo& info : schema->fInfos)
        FillUnknown(&info, TOVA_xxML_UNKNOWN, 0, nullptr);
    schema->fEntryCount = 0;
    TxxMLSchemaEntry_Init(&schema->fOwnEntry, -1, TOVA_xxML_UNKNOWN, NoElement, NoAttr, nullptr, nullptr);
    for (TxxMLSchemaEntry& entry : schema->fEntries)
        entry.fKey = -1;
}

TxxMLSchemaEntry* TxxMLSchema_RegisterEntry(TxxMLSchema* schema, const TxxMLSchemaEntry* entry)
{
    for (TxxMLSchemaEntry& slot : schema->fEntries) {
        if (slot.fKey == -1) {
            slot = *entry;
            ++schema->fEntryCount;
            return &slot;
        }
        if (slot.fKey == entry->fKey) {
            slot = *entry;
            return &slot;
        }
    }
    return nullptr;
}

void TxxMLSchema_SetInfo(TxxMLSchema* schema, const TxxMLInfo* info)
{
    TOVA_ASSERT(info->fxxMLID >= 0 && info->fxxMLID < TOVA_xxMLINFO_MAX_ITEMS);
    if (info->fxxMLID < 0 || info->fxxMLID >= TOVA_xxMLINFO_MAX_ITEMS)
        return;
    schema->fInfos[info->fxxMLID] = *info;
}

const TxxMLSchemaEntry* TxxMLSchema_FindEntry(const TxxMLSchema* schema, const char* text, int32_t length,
                                              int32_t mode)
{
    if (mode == TOVA_xxMLSCHEMA_FIND_KEY && length == -1)
        return &schema->fOwnEntry;
    for (const TxxMLSchemaEntry& entry : schema->fEntries) {
        if (entry.fKey == -1)
            continue;
        switch (mode) {
        case TOVA_xxMLSCHEMA_FIND_KEY:
            if (entry.fKey == length)
                return &entry;
            break;
        case TOVA_xxMLSCHEMA_FIND_NAMESPACE:
            if (entry.fNamespaceTest && entry.fNamespaceTest(text, length))
                return &entry;
            break;
        case TOVA_xxMLSCHEMA_FIND_PUBLICID:
            if (entry.fPublicIDTest && entry.fPublicIDTest(text, length))
                return &entry;
            break;
        default:
            return nullptr;
        }
    }
    return nullptr;
}

const void* TxxMLSchema_FindName(const TxxMLSchema* schema, const char* name, int32_t length, tova_bool element)
{
    for (const TxxMLSchemaEntry& entry : schema->fEntries) {
        if (entry.fKey == -1)
            continue;
        const void* found = element ? (entry.fElementLookup ? entry.fElementLookup(name, length) : nullptr)
                                    : (entry.fAttrLookup ? entry.fAttrLookup(nullptr, -2, name, length) : nullptr);
        if (found)
            return found;
    }
    return nullptr;
}

const TxxMLInfo* TxxMLSchema_Info(const TxxMLSchema* schema, int32_t ml)
{
    if (ml == TOVA_xxML_DEFAULT)
        return &schema->fDefault;
    if (ml == TOVA_xxML_UNKNOWN)
        return &schema->fFallback;
    TOVA_ASSERT(ml >= 0 && ml < TOVA_xxMLINFO_MAX_ITEMS);
    if (ml < 0 || ml >= TOVA_xxMLINFO_MAX_ITEMS)
        return nullptr;
    return &schema->fInfos[ml];
}

int32_t TxxMLSchema_DetectML(const TxxMLSchema* schema, const char* text, int32_t length, tova_bool by_namespace)
{
    const TxxMLSchemaEntry* entry = TxxMLSchema_FindEntry(
        schema, text, length, by_namespace ? TOVA_xxMLSCHEMA_FIND_NAMESPACE : TOVA_xxMLSCHEMA_FIND_PUBLICID);
    return entry ? entry->fMLID : TOVA_xxML_UNKNOWN;
}
