// CSS dictionary: the rules of a page's style sheets, grouped under the element
// name of their key compound, with interned selectors, values and match lists.
//
// Every record is an item of the dictionary's own bag and names the others by
// 32-bit pix, never by address, so the records keep their handset sizes and
// are compared byte by byte. Items are pinned only inside a call.
#pragma once

#include "tova/libtova/coll/tova_coll_hash.h"
#include "tova/libtova/coll/tova_coll_vbag.h"
#include "tova/libtova/string/tova_fixedstring.h"
#include "tova/libtova/tova_base.h"
#include "tova/libwww/css/tova_cssprops.h"
#include "tova/libwww/css/tova_style.h"

// ---- Records --------------------------------------------------------------------------------------
enum : uint32_t {
    TOVA_CSS_SELKIND_TOKEN = 1,
    TOVA_CSS_SELKIND_STRING = 2,
};
enum : uint8_t {
    TOVA_CSS_COMBINATOR_DESCENDANT = 0,
    TOVA_CSS_COMBINATOR_SIBLING = 1,
    TOVA_CSS_COMBINATOR_CHILD = 2,
};
enum : uint32_t {
    TOVA_CSS_SEL_NONE = 0,
    TOVA_CSS_SEL_ID = 1,
    TOVA_CSS_SEL_CLASS = 2,
    TOVA_CSS_SEL_ATTR = 3,
    TOVA_CSS_SEL_ATTR_EQUAL = 4,
    TOVA_CSS_SEL_ATTR_INCLUDE = 5,
    TOVA_CSS_SEL_ATTR_DASHMATCH = 6,
    TOVA_CSS_SEL_PSEUDO = 7,
    TOVA_CSS_SEL_PSEUDO_FUNC = 8,
};
enum : uint16_t {
    TOVA_CSS_DECL_IMPORTANT = 1,
    TOVA_CSS_DECL_SHORTHAND_DEFAULT = 2,
};
enum : uint32_t {
    TOVA_CSS_DICT_NAMES_AS_STRINGS = 1,
    TOVA_CSS_DICT_HAS_ANCESTORS = 2,
};
enum : int32_t {
    TOVA_CSS_STYLE_TYPE_DEFAULT = 0,
    TOVA_CSS_STYLE_TYPE_USER = 1,
    TOVA_CSS_STYLE_TYPE_AUTHOR = 2,
    TOVA_CSS_STYLE_TYPE_STYLEATTR = 3,
};

// fSelId: an element token number (1 and up) or a fixed-string id; 0 is the universal selector.
struct TCSSRuleEntry {
    uint32_t fSelId;
    uint32_t fSelKind;
    tova_pix fSel;
    tova_pix fHashNext;
};
static_assert(sizeof(TCSSRuleEntry) == 16);

struct TCSSSelector {
    uint32_t fSpecificity;
    uint32_t fPseudo;
    uint32_t fPedigree;
    uint32_t fSelFlags;
    uint32_t fKeyMask;
    tova_pix fPrecSel;
    tova_pix fDeclList;
    tova_pix fNextSel;
    uint32_t fSelHash;
    tova_pix fHashLink;
};
static_assert(sizeof(TCSSSelector) == 40);

struct TCSSPreciseSelector {
    uint32_t fSelId;
    uint8_t fSelKind;
    uint8_t fCombinator;
    uint16_t fCompoundFlags;
    tova_pix fPrecSelInfo;
    tova_pix fNextPrecSel;
};
static_assert(sizeof(TCSSPreciseSelector) == 16);

// Strings are (offset, length) pairs in the text pool: fVal[0..1] the id,
// class or attribute name (or the pseudo-class id in fVal[0]), fVal[2..3] the
// attribute value or the pseudo-class argument; an id or class keeps its
// interned fixed string in fVal[2].
struct TCSSPreciseSelectorInfo {
    uint32_t fType;
    uint32_t fVal[4];
    tova_pix fNextPrecSelInfo;
};
static_assert(sizeof(TCSSPreciseSelectorInfo) == 24);

struct TCSSDeclList {
    tova_pix fDecl;
    tova_pix fNextDeclList;
    tova_pix fShares;
};
static_assert(sizeof(TCSSDeclList) == 12);

struct TCSSDecl {
    uint32_t fPropId;
    uint32_t fSpecificity;
    uint16_t fFlag;
    int16_t fOrder;  // the running declaration number; presentational rules lie 32767 below
    tova_pix fNextDecl;
    tova_pix fValue;
};
static_assert(sizeof(TCSSDecl) == 20);

struct TCSSValue {
    tova_pix fLink;
    TStyleTuple fTuple;
};
static_assert(sizeof(TCSSValue) == 28);

struct TCSSKeptString {
    tova_pix fNext;
    uint32_t fFlags;
    TFixedString fString;
    tova_pix fHashLink;  // the kept strings' table: each string is kept once
};
static_assert(sizeof(TCSSKeptString) == 16);

// A match list: link, count, header word, then three words per element.
struct TCSSMatchListHead {
    tova_pix fLink;
    int32_t fCount;
    uint32_t fHeader;
};
static_assert(sizeof(TCSSMatchListHead) == 12);

// ---- Dictionary --------------------------------------------------------------------------------------
enum : int32_t {
    TOVA_CSS_RULE_BUCKETS = 89,
    TOVA_CSS_SELECTOR_BUCKETS = 59,
    TOVA_CSS_VALUE_BUCKETS = 23,
    TOVA_CSS_MATCH_BUCKETS = 23,
    TOVA_CSS_KEPT_BUCKETS = 64,
};

using TCSSDictPrintProc = int (*)(const char* format, ...);
struct TCSSParser;
struct TPageOutline;
struct TCSSDict;
// Whether a declaration applies to an element: the dictionary, the declaration,
// the state mask it was matched with, the element's document tree and item.
using TCSSDeclFilterProc = tova_bool (*)(TCSSDict* dict, tova_pix decl, uint32_t state_mask, TPageOutline* tree,
                                         tova_pix item);

// A selector as the dictionary finds it again: a hash of all its compounds,
// and the last declaration list of its chain.
struct TCSSSelectorSlot {
    uint32_t fHash;
    tova_pix fSel;
    tova_pix fLastList;
};

struct TCSSDict {
    TVarBag fBag;
    TCSSParser* fOwner;
    uint32_t fDictFlags;
    tova_bool fPrivateValues;  // the owner's class keeps a private value chain per declaration
    tova_pix fKeptStrings;
    tova_vhandle fStringPool;
    int32_t fStringPoolLength;
    // Each table finds its buckets at a fixed distance from itself, so a
    // dictionary is used where it was initialised and never copied.
    THashTable fRuleTable;
    THashTable fSelectorTable;
    THashTable fValueTable;
    THashTable fMatchTable;
    // The kept strings by handle: a page reads its style attributes again at
    // every lookup, and each reading would otherwise keep their strings anew.
    THashTable fKeptTable;
    THashEntry fRuleBuckets[TOVA_CSS_RULE_BUCKETS];
    THashEntry fSelectorBuckets[TOVA_CSS_SELECTOR_BUCKETS];
    THashEntry fValueBuckets[TOVA_CSS_VALUE_BUCKETS];
    THashEntry fMatchBuckets[TOVA_CSS_MATCH_BUCKETS];
    THashEntry fKeptBuckets[TOVA_CSS_KEPT_BUCKETS];
    // The selector table hashes the key compound alone, so rules that end in
    // the same compound share one bucket and an added rule would be compared
    // with every one before it: past a few dozen selectors each is found here
    // too, by all its compounds. Nil before that, and once the tank had no
    // room for it (fSelectorsUnindexed) until the dictionary is cleared.
    TCSSSelectorSlot* fSelectorIndex;
    int32_t fSelectorIndexCapacity;  // a power of two
    int32_t fSelectorCount;          // in the selector table
    // Rules entered: a few selectors of many rules each are indexed too, so
    // that a rule finds the end of its selector's list without walking it.
    int32_t fRuleCount;
    tova_bool fSelectorsUnindexed;
    int32_t fWorkEntries;  // n of the work arrays
    tova_vhandle fCascade;
    tova_vhandle fWork1;
    tova_vhandle fWork2;
    tova_vhandle fWork3;
    TCSSDictPrintProc fDictPrint;
    TCSSDeclFilterProc fDeclFilter;  // nil: every declaration applies
    // The element token record of a token number, for the dump only; may be nil.
    const void* (*fElementTokenRecord)(uint32_t token);
};

[[nodiscard]] tova_bool TCSSDict_Initialize(TCSSDict* dict, TCSSParser* owner, tova_bool names_as_strings);
void TCSSDict_Finalize(TCSSDict* dict);
void TCSSDict_Clear(TCSSDict* dict);

TFixedString TCSSDict_KeepString(TCSSDict* dict, TFixedString string, uint32_t flags);
void TCSSDict_ReleaseStrings(TCSSDict* dict, tova_pix chain, tova_bool keep);
void TCSSDict_ResetStringRecord(TCSSKeptString* record);

// Appends text to the text pool (made on first use); false without memory.
[[nodiscard]] tova_bool TCSSDict_PoolAppend(TCSSDict* dict, const char* text, int32_t length, uint32_t* out_offset);

uint32_t TCSSDict_SelectorKeyMask(TCSSDict* dict, tova_pix selector, uint32_t* out_hash);

void TCSSRuleEntry_Init(TCSSRuleEntry* entry);
void TCSSSelector_Init(TCSSSelector* selector);
void TCSSPreciseSelector_Init(TCSSPreciseSelector* compound);
void TCSSPreciseSelectorInfo_Init(TCSSPreciseSelectorInfo* info);
void TCSSDeclList_Init(TCSSDeclList* list);
void TCSSDecl_Init(TCSSDecl* decl, const TCSSPropertyEntry* property);
void TCSSDecl_SetImportant(TCSSDecl* decl, int32_t origin);
void TCSSValue_Init(TCSSValue* value, const TCSSDecl* decl);

// Record access: a new zeroed item of a record, and copies in and out.
tova_pix TCSSDict_NewRecord(TCSSDict* dict, int32_t size);
void TCSSDict_Read(TCSSDict* dict, tova_pix pix, void* out_record, int32_t size);
void TCSSDict_Write(TCSSDict* dict, tova_pix pix, const void* record, int32_t size);

// Interns a value: the stored equal value or a new one; 0 without memory.
tova_pix TCSSDict_InternValue(TCSSDict* dict, const TCSSValue* value);
// Interns a match list of `count` elements of three words each; 0 without memory.
tova_pix TCSSDict_InternMatchList(TCSSDict* dict, uint32_t header, const uint32_t* words, int32_t count);
uint32_t TCSSDict_MatchListHash(const uint32_t* words, int32_t count);

// The dictionary's part of adding a rule: enters `selector` (with its
// compounds) for the declaration chain `decls`. `group_prev` is the list made
// for the previous selector of the same comma-separated group, or 0. An equal
// stored selector takes the new list and `selector` is freed. False without
// memory: the dictionary is as before and the caller still owns both.
[[nodiscard]] tova_bool TCSSDict_AddRule(TCSSDict* dict, tova_pix selector, tova_pix decls, tova_pix group_prev,
                                         tova_pix* out_list);

void TCSSDict_FreeEntries(TCSSDict* dict, tova_pix chain);
void TCSSDict_FreeSelectors(TCSSDict* dict, tova_pix chain);
void TCSSDict_FreePreciseSelectors(TCSSDict* dict, tova_pix chain);
void TCSSDict_FreePreciseInfos(TCSSDict* dict, tova_pix chain);
void TCSSDict_FreeDeclLists(TCSSDict* dict, tova_pix chain);
void TCSSDict_FreeDecls(TCSSDict* dict, tova_pix chain);
void TCSSDict_FreeValues(TCSSDict* dict, tova_pix chain);

void TCSSDict_Dump(TCSSDict* dict, tova_bool verbose);
// One declaration with its value, or every declaration of a chain, as the dump writes them.
void TCSSDict_DumpDeclaration(TCSSDict* dict, tova_pix decl);
void TCSSDict_DumpDeclarationList(TCSSDict* dict, tova_pix list);
