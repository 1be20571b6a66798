// Markup-language schema: the languages whose names fill document trees, the
// registered entries that claim namespaces and public identifiers, and the
// information records that turn names into text and attribute kinds.
#pragma once

#include "tova/libtova/tova_base.h"
#include "tova/libtova/coll/tova_coll_hash.h"

struct TxxMLInfo;
struct TxxMLSchemaEntry;

enum : int32_t {
    TOVA_xxML_UNKNOWN = -2,
    TOVA_xxML_DEFAULT = -1,
    TOVA_xxML_HTML = 0,
    TOVA_xxML_XHTML = 1,
    TOVA_xxML_XML = 2,
    TOVA_xxML_XMLNS = 3,
    TOVA_xxML_META = 4,
    TOVA_xxML_RDF = 5,
    TOVA_xxML_RSS = 6,
    TOVA_xxML_DC = 7,
    TOVA_xxML_SY = 8,
    TOVA_xxML_CONTENT = 9,
    TOVA_xxML_ATOM = 10,
    TOVA_xxMLINFO_MAX_ITEMS = 24,
    TOVA_xxMLSCHEMA_MAX_ENTRIES = 32,
};

enum : uint32_t {
    TOVA_xxMLINFO_FLAG_NOCASE = 0x1,
    TOVA_xxMLINFO_FLAG_USEFS = 0x2,
    TOVA_xxMLINFO_FLAG_TOKENS = 0x8,
};

// A name value is a token record of the language's table or a fixed-string
// id, as the info's flags say; 0 is no name.
using TxxMLNameValue = uintptr_t;

using TxxMLNameInfoProc = const void* (*)(const TxxMLInfo* info, TxxMLNameValue value);
// The text of a name; false when there is none. Released with the matching
// release procedure.
using TxxMLNameTextProc = tova_bool (*)(const TxxMLInfo* info, TxxMLNameValue value, const char** out_text,
                                        int32_t* out_length);
using TxxMLNameReleaseProc = void (*)(const TxxMLInfo* info, TxxMLNameValue value);
using TxxMLAttrCategoryProc = uint32_t (*)(const TxxMLInfo* elem_info, TxxMLNameValue elem_value,
                                           const TxxMLInfo* attr_info, TxxMLNameValue attr_value, int32_t* out_extra);
using TxxMLAttrValueKindProc = int32_t (*)(const TxxMLInfo* elem_info, TxxMLNameValue elem_value,
                                           const TxxMLInfo* attr_info, TxxMLNameValue attr_value, const char* text,
                                           int32_t length);

struct TxxMLInfo {
    int32_t fxxMLID;
    uint32_t fFlag;
    TxxMLNameInfoProc fElementInfo;
    TxxMLNameTextProc fElementText;
    TxxMLNameReleaseProc fElementRelease;
    TxxMLNameInfoProc fAttrInfo;
    TxxMLNameTextProc fAttrText;
    TxxMLNameReleaseProc fAttrRelease;
    TxxMLAttrCategoryProc fAttrCategory;
    TxxMLAttrValueKindProc fAttrValueKind;
    const TxxMLSchemaEntry* fEntry;
};

inline tova_bool TxxMLInfo_DoesUseFS(const TxxMLInfo* info)
{
    return (info->fFlag & TOVA_xxMLINFO_FLAG_USEFS) ? tova_true : tova_false;
}

// With no name (nil), `length` is a token number and gives its entry directly.
using TxxMLElementLookupProc = const void* (*)(const char* name, int32_t length);
using TxxMLAttrLookupProc = const void* (*)(void* context, int32_t kind, const char* name, int32_t length);
// Which entry and token an attribute in a namespace takes on an element: the
// element's entry, namespace and name (nil name: `elem_length` is its token), the
// entry that claims the attribute's namespace (nil when none does), the
// attribute's namespace and local name. 0 with the entry and its token record
// (nil for a name to keep as text); any other answer skips the attribute.
using TxxMLNamespacedAttrProc = int32_t (*)(const TxxMLSchemaEntry* elem_entry, const char* elem_ns,
                                            int32_t elem_ns_length, const char* elem_name, int32_t elem_length,
                                            const TxxMLSchemaEntry* attr_entry, const char* ns, int32_t ns_length,
                                            const char* name, int32_t length, const TxxMLSchemaEntry** out_entry,
                                            const void** out_token);
using TxxMLTextTestProc = tova_bool (*)(const char* text, int32_t length);

struct TxxMLSchemaEntry {
    int32_t fKey;  // -1: a free slot
    int32_t fMLID;
    TxxMLElementLookupProc fElementLookup;
    TxxMLAttrLookupProc fAttrLookup;
    TxxMLNamespacedAttrProc fNamespacedAttr;
    TxxMLTextTestProc fNamespaceTest;
    TxxMLTextTestProc fPublicIDTest;
};

struct TxxMLSchema {
    TxxMLInfo fDefault;   // id -1
    TxxMLInfo fFallback;  // id -2
    TxxMLInfo fInfos[TOVA_xxMLINFO_MAX_ITEMS];
    int32_t fEntryCount;
    TxxMLSchemaEntry fOwnEntry;
    TxxMLSchemaEntry fEntries[TOVA_xxMLSCHEMA_MAX_ENTRIES];
};

enum : int32_t {
    TOVA_xxMLSCHEMA_FIND_KEY = 0,
    TOVA_xxMLSCHEMA_FIND_NAMESPACE = 1,
    TOVA_xxMLSCHEMA_FIND_PUBLICID = 2,
};

// A record of the table of known namespace URIs: the token and the URI's namespace type.
struct TxxMLNamespaceToken {
    TToken fToken;
    int32_t fType;
};

// The URI's record in the namespace table (compared exactly); nil when not listed.
const TxxMLNamespaceToken* XMLNamespace_Find(const char* uri, int32_t length);
// The namespace type of the URI's record; 0 for a URI the table does not list.
int32_t xxMLNamespace_Type(const char* uri, int32_t length);

void TxxMLSchema_Initialize(TxxMLSchema* schema);
// The namespaced-attribute procedure that entries get at init: the attribute
// namespace's entry is asked first; without an answer the name stays text.
int32_t TxxMLSchemaEntry_DefaultNamespacedAttr(const TxxMLSchemaEntry* elem_entry, const char* elem_ns,
                                               int32_t elem_ns_length, const char* elem_name, int32_t elem_length,
                                               const TxxMLSchemaEntry* attr_entry, const char* ns, int32_t ns_length,
                                               const char* name, int32_t length,
                                               const TxxMLSchemaEntry** out_entry, const void** out_token);
void TxxMLSchemaEntry_Init(TxxMLSchemaEntry* entry, int32_t key, int32_t ml, TxxMLElementLookupProc element_lookup,
                           TxxMLAttrLookupProc attr_lookup, TxxMLTextTestProc namespace_test,
                           TxxMLTextTestProc publicid_test);
void TxxMLInfo_Fill(TxxMLInfo* info, int32_t ml, uint32_t flags, TxxMLNameInfoProc element_info,
                    TxxMLNameTextProc element_text, TxxMLNameReleaseProc element_release,
                    TxxMLNameInfoProc attr_info, TxxMLNameTextProc attr_text, TxxMLNameReleaseProc attr_release,
                    TxxMLAttrCategoryProc attr_category, TxxMLAttrValueKindProc attr_value_kind,
                    const TxxMLSchemaEntry* entry);
// The stored entry, or nil when every slot is taken by another key.
TxxMLSchemaEntry* TxxMLSchema_RegisterEntry(TxxMLSchema* schema, const TxxMLSchemaEntry* entry);
void TxxMLSchema_SetInfo(TxxMLSchema* schema, const TxxMLInfo* info);
// Mode 0: `length` is the key; 1 by namespace test; 2 by public-identifier test.
const TxxMLSchemaEntry* TxxMLSchema_FindEntry(const TxxMLSchema* schema, const char* text, int32_t length,
                                              int32_t mode);
const void* TxxMLSchema_FindName(const TxxMLSchema* schema, const char* name, int32_t length, tova_bool element);
// The information record of an id: -1 default, -2 fallback, 0 to 23 the slots; nil otherwise.
const TxxMLInfo* TxxMLSchema_Info(const TxxMLSchema* schema, int32_t ml);
// The language of a namespace URI (by namespace) or of a public identifier, -2 when
// no registered entry claims it.
int32_t TxxMLSchema_DetectML(const TxxMLSchema* schema, const char* text, int32_t length, tova_bool by_namespace);

// The start-up registration of the built-in languages, in key order: HTML and
// XHTML with the HTML tables' procedures; the xml and xmlns namespaces; the feed
// meta page with lookups that know no names; RDF, RSS 1.0, RSS, the three RSS
// modules and Atom with their vocabularies; false when a registration finds no slot.
tova_bool TxxMLSchema_RegisterBuiltins(TxxMLSchema* schema);
