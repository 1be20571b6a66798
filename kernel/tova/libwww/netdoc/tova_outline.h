// Document tree: the parsed form of one network document.
//
// Items live in one relocatable tree bag and are named by pix; every text,
// comment, processing instruction and attribute value is a range of one shared
// content string. Items and the content string are locked only across code
// that does not allocate: the tank moves unlocked blocks.
#pragma once

#include <climits>

#include "tova/libtova/coll/tova_coll_hash.h"
#include "tova/libtova/coll/tova_coll_tree.h"
#include "tova/libtova/string/tova_string.h"
#include "tova/libwww/netdoc/tova_xxml.h"

// Records that live in bag items: the bag aligns items to 4 bytes only, so
// their pointer words must not ask for more.
#define TOVA_BAG_RECORD __attribute__((packed, aligned(4)))

// ---- Name holders ------------------------------------------------------------------------
struct TOVA_BAG_RECORD TMarkupName {
    const TxxMLInfo* fInfo;
    TxxMLNameValue fValue;  // a TToken record or a fixed-string id; 0: no name
};

enum : int32_t { TOVA_MARKUPNAME_ATTR = 0, TOVA_MARKUPNAME_ELEMENT = 1 };

tova_bool TMarkupName_Init(TMarkupName* name, const TxxMLInfo* info, const void* token);
tova_bool TMarkupName_InitString(TMarkupName* name, const TxxMLInfo* info, const char* text, int32_t length);
tova_bool TMarkupName_Copy(TMarkupName* dest, const TMarkupName* src);
void TMarkupName_Tidy(TMarkupName* name);
tova_bool TMarkupName_IsString(const TMarkupName* name);
tova_bool TMarkupName_LockString(const TMarkupName* name, int32_t which, const char** out_text, int32_t* out_length);
void TMarkupName_UnlockString(const TMarkupName* name, int32_t which);
// Without a text, `length` is a token id.
tova_bool TMarkupName_Matches(const TMarkupName* name, const char* text, int32_t length, int32_t ml, int32_t which);
tova_bool TMarkupName_Equals(const TMarkupName* a, const TMarkupName* b, int32_t which);
// The text procedures of names held as fixed strings (the default records use them).
tova_bool xxMLInfo_FixedStringText(const TxxMLInfo* info, TxxMLNameValue value, const char** out_text,
                                   int32_t* out_length);
void xxMLInfo_FixedStringRelease(const TxxMLInfo* info, TxxMLNameValue value);

// ---- Items ---------------------------------------------------------------------------------
enum : int32_t {
    TOVA_OUTLINE_TYPEID_ROOT = 0,
    TOVA_OUTLINE_TYPEID_SIMPLE_ELEMENT = 1,
    TOVA_OUTLINE_TYPEID_ELEMENT = 2,
    TOVA_OUTLINE_TYPEID_TEXT = 3,
    TOVA_OUTLINE_TYPEID_COMMENT = 4,
    TOVA_OUTLINE_TYPEID_CDATASECTION = 5,
    TOVA_OUTLINE_TYPEID_PI = 6,
};

enum : uint32_t {
    TOVA_FLAG_NONE = 0,
    TOVA_OUTLINE_VARIANT_NBSP = 0x01,
    TOVA_OUTLINE_VARIANT_SHY = 0x02,
    TOVA_OUTLINE_VARIANT_LEAF = 0x04,
    TOVA_OUTLINE_VARIANT_IMPLICIT = 0x08,
};

enum : uint32_t {
    TOVA_OUTLINE_DOCTREEREADY = 0x01,
    TOVA_OUTLINE_PARSED = 0x02,
    TOVA_OUTLINE_BODYATTRS = 0x08,
    TOVA_OUTLINE_STRINGNAMES = 0x10,
    TOVA_OUTLINE_CLOSEDOCUMENT = 0x20,
    TOVA_OUTLINE_DOCTYPE = 0x40,
    TOVA_OUTLINE_HOLD_UNREADABLE = 0x80,
    TOVA_OUTLINE_QUIRKSMODE = 0x100,
    TOVA_OUTLINE_STANDARDSMODE = 0x200,
    TOVA_OUTLINE_FRAMESET = 0x400,
    TOVA_OUTLINE_ENABLE_FREELIST = 0x800,
    // An element of no HTML record was made (never cleared): its id and
    // name attributes need not be in the index under those kinds.
    TOVA_OUTLINE_OTHERNAMES = 0x1000,
};

enum : uint32_t {
    TOVA_OUTLINE_STORE_KEEPSPACE = 1,
    TOVA_OUTLINE_STORE_EXPANDTABS = 2,
    TOVA_OUTLINE_STORE_KEEPTABS = 4,
    // The text is in a set of ISO-2022's escape sequences: its escape bytes
    // shift the set and are no white space.
    TOVA_OUTLINE_STORE_ESCAPES = 8,
};

enum : uint32_t { TOVA_OUTLINE_TEXT_TRIM = 1, TOVA_OUTLINE_TEXT_COLLAPSE = 2 };

inline constexpr int32_t TOVA_OUTLINE_CONTSTR_ALIGN = 8;
inline constexpr int32_t TOVA_OUTLINE_CONTSTR_STEP = 1024;
inline constexpr int32_t TOVA_OUTLINE_HASH_BUCKETS = 89;
inline constexpr int32_t TOVA_OUTLINE_ATTRLIST_MAX = 24;

struct TOutlineTypeRecord {
    int32_t fID;
    uint32_t fVariant;
};

// Every type record an item can name, in the order of their numbers.
inline constexpr int32_t TOVA_OUTLINE_TYPE_RECORDS = 11;
inline constexpr TOutlineTypeRecord kOutlineTypeRecords[TOVA_OUTLINE_TYPE_RECORDS] = {
    {TOVA_OUTLINE_TYPEID_ROOT, 0},
    {TOVA_OUTLINE_TYPEID_SIMPLE_ELEMENT, 0},
    {TOVA_OUTLINE_TYPEID_ELEMENT, 0},
    {TOVA_OUTLINE_TYPEID_ELEMENT, TOVA_OUTLINE_VARIANT_IMPLICIT},
    {TOVA_OUTLINE_TYPEID_ELEMENT, TOVA_OUTLINE_VARIANT_LEAF | TOVA_OUTLINE_VARIANT_IMPLICIT},
    {TOVA_OUTLINE_TYPEID_TEXT, TOVA_OUTLINE_VARIANT_LEAF},
    {TOVA_OUTLINE_TYPEID_TEXT, TOVA_OUTLINE_VARIANT_LEAF | TOVA_OUTLINE_VARIANT_NBSP},
    {TOVA_OUTLINE_TYPEID_TEXT, TOVA_OUTLINE_VARIANT_LEAF | TOVA_OUTLINE_VARIANT_SHY},
    {TOVA_OUTLINE_TYPEID_COMMENT, TOVA_OUTLINE_VARIANT_LEAF},
    {TOVA_OUTLINE_TYPEID_CDATASECTION, TOVA_OUTLINE_VARIANT_LEAF},
    {TOVA_OUTLINE_TYPEID_PI, TOVA_OUTLINE_VARIANT_LEAF},
};

// An item's type as one 32-bit word whatever the width of an address, as on
// the handset: every node of a page pays for it, so the record is named by its
// number (0 none, else its index in kOutlineTypeRecords plus 1).
class TOVA_BAG_RECORD TOutlineTypeRef {
public:
    TOutlineTypeRef() = default;
    // A record outside kOutlineTypeRecords has no number and reads back as none.
    TOutlineTypeRef(const TOutlineTypeRecord* record)  // NOLINT: implicit, read and written as a record address
        : fNumber(Number(record))
    {
    }
    operator const TOutlineTypeRecord*() const  // NOLINT
    {
        return fNumber > 0 && fNumber <= uint32_t(TOVA_OUTLINE_TYPE_RECORDS) ? &kOutlineTypeRecords[fNumber - 1]
                                                                             : nullptr;
    }
    const TOutlineTypeRecord* operator->() const { return *this; }

private:
    static uint32_t Number(const TOutlineTypeRecord* record)
    {
        // Addresses compared as integers: the record may lie outside the table.
        const uintptr_t offset = reinterpret_cast<uintptr_t>(record) - reinterpret_cast<uintptr_t>(kOutlineTypeRecords);
        const uintptr_t index = offset / sizeof(TOutlineTypeRecord);
        return offset % sizeof(TOutlineTypeRecord) == 0 && index < uintptr_t(TOVA_OUTLINE_TYPE_RECORDS)
                   ? uint32_t(index) + 1
                   : 0;
    }
    uint32_t fNumber;
};
static_assert(sizeof(TOutlineTypeRef) == 4);

struct TOVA_BAG_RECORD TOutlineObject {
    TOutlineTypeRef fType;
    int32_t fSerial;
};

struct TOVA_BAG_RECORD TOutlineSimpleElement {
    TOutlineTypeRef fType;
    int32_t fSerial;
    TMarkupName fName;
    tova_pix fNamespace;
    tova_pix fAttrPix;
};

struct TOVA_BAG_RECORD TOutlineElement {
    TOutlineTypeRef fType;
    int32_t fSerial;
    TMarkupName fName;
    tova_pix fNamespace;
    tova_pix fAttrPix;
    tova_pix fEditorElement;
};

struct TOVA_BAG_RECORD TOutlineText {
    TOutlineTypeRef fType;
    int32_t fSerial;
    int32_t fOffset;
    int32_t fLength;
};

struct TOVA_BAG_RECORD TOutlinePI {
    TOutlineTypeRef fType;
    int32_t fSerial;
    int32_t fTargetOffset;
    int32_t fTargetLength;
    int32_t fDataOffset;
    int32_t fDataLength;
    int32_t fReserved[2];
};

union TOVA_BAG_RECORD TOutlineItem {
    TOutlineObject uObject;
    TOutlineSimpleElement uSimpleElement;
    TOutlineElement uElement;
    TOutlineText uText;
    TOutlinePI uPI;
};

// Base body sizes of the item kinds in this build.
inline constexpr int32_t TOVA_OUTLINE_SIZE_ROOT = int32_t(sizeof(TOutlineObject));
inline constexpr int32_t TOVA_OUTLINE_SIZE_SIMPLE_ELEMENT = int32_t(sizeof(TOutlineSimpleElement));
inline constexpr int32_t TOVA_OUTLINE_SIZE_ELEMENT = int32_t(sizeof(TOutlineElement));
inline constexpr int32_t TOVA_OUTLINE_SIZE_TEXT = int32_t(sizeof(TOutlineText));
inline constexpr int32_t TOVA_OUTLINE_SIZE_PI = int32_t(sizeof(TOutlinePI));
// Every body starts with the handset's two words: a wider start would cost every node of a page.
static_assert(TOVA_OUTLINE_SIZE_ROOT == 8 && TOVA_OUTLINE_SIZE_TEXT == 16 && TOVA_OUTLINE_SIZE_PI == 32);

struct TOutlineNamespace {
    TFixedString fURI;     // nil for an empty name
    TFixedString fPrefix;  // nil when no prefix was given
};

// ---- Attributes ------------------------------------------------------------------------------
struct TOVA_BAG_RECORD TOutlineAttr {
    TMarkupName fName;
    int32_t fValueOffset;  // -1: no value
    int32_t fValueLength;
    tova_pix fNamespace;
};

struct TOVA_BAG_RECORD TOutlineAttrList {
    uint32_t fCategory;  // bit 31: the class value indexed last held several names
    int32_t fCount;
    TOutlineAttr fEntries[1];  // capacity entries
};

inline constexpr int32_t TOutlineAttrList_Size(int32_t capacity)
{
    return int32_t(offsetof(TOutlineAttrList, fEntries)) + capacity * int32_t(sizeof(TOutlineAttr));
}
inline constexpr uint32_t TOVA_OUTLINE_ATTRLIST_MULTICLASS = 0x80000000u;

enum : uint32_t {
    TOVA_OUTLINE_ATTRKIND_ID = 1,
    TOVA_OUTLINE_ATTRKIND_NAME = 2,
    TOVA_OUTLINE_ATTRKIND_CLASS = 4,
};

// ---- The tree record -------------------------------------------------------------------------
struct TOutlineEnv {
    const TxxMLSchema* fSchema;
    int32_t fTabWidth;
};

using TOutlineItemSizeProc = int32_t (*)(int32_t type_id, const TMarkupName* name, int32_t base_size);

// The id and class lists by the hash of their value: 89 buckets of its own,
// then, once there are more lists than buckets, a power of two of them
// doubled as the lists grow, so that a lookup reads about one list however
// many values the page has. When memory for more buckets runs out the lists
// share the buckets there are.
struct TOutlineHashTable {
    THashEntry fBuckets[TOVA_OUTLINE_HASH_BUCKETS];
    // Per bucket of its own, one bit (of 64, chosen by the key's hash) of every key linked
    // into it since the bucket was last empty: a text whose bit is clear is not in the bucket, found
    // without reading its chain (most values of a page are new, and a page of
    // a thousand ids puts a dozen in each bucket).
    uint64_t fHashBits[TOVA_OUTLINE_HASH_BUCKETS];
    THashEntry* fGrown;  // nil: fBuckets
    int32_t fGrownCount;
    int32_t fLists;    // linked in
    tova_bool fExact;  // values compared exactly, else ignoring case
};

struct TOutlineContentHold;

struct TPageOutline {
    TTree fTree;
    TOutlineEnv* fEnv;
    TOutlineItemSizeProc fItemSize;
    uint32_t fFlag;
    // A bit for each HTML token an element of this tree was ever named by
    // (never cleared): a climb looking for an ancestor of a kind no element
    // ever had ends at once, however deep the item.
    uint64_t fNamedTokens[2];
    int32_t fDocKind;
    TFixedString fContentLanguage;
    TFixedString fDocTypeName;
    TFixedString fDocTypePublicID;
    TFixedString fDocTypeSystemID;
    int32_t fSourceOffset;
    tova_vhandle fContentString;
    int32_t fContentStringLen;
    int32_t fArchCharSet;
    int32_t fContentStringCloseLen;
    int32_t fFreeList;
    // The range last stored with spaces collapsed, or kept without tabs
    // expanded (offset -1 for none): the one text that may grow where it stands.
    int32_t fCollapsedOffset;
    int32_t fCollapsedLength;
    tova_bool fCollapsedKeepsSpace;  // that range was stored with its spaces kept
    // Where the last raw text ended (-1 none): once the free list is on, the
    // next raw bytes join that text when nothing came after it.
    int32_t fRawEnd;
    int32_t fCharSet;
    tova_pix fUnreadablePix;
    int32_t fUnreadableDir;
    tova_pix fDOMUnreadablePix;
    int32_t fDOMUnreadableDir;
    int32_t fDOMReadableLimit;
    tova_pix fUnchainRoot;
    tova_pix fDeleteRoot;
    tova_pix fNamespaceList;
    // Namespace items by the hash of their pair: a document may declare a
    // namespace per element, and each is looked for before it is made.
    tova_pix fNamespaceBuckets[TOVA_OUTLINE_HASH_BUCKETS];
    tova_pix fIdList;
    TOutlineHashTable fIdTableNoCase;
    TOutlineHashTable fIdTable;
    tova_pix fClassList;
    TOutlineHashTable fClassTableNoCase;
    TOutlineHashTable fClassTable;
    TOutlineContentHold* fContentHold;  // the hold in force, nil when none
};

// A hold keeps the content string locked through a stretch of work (a parse
// slice stores and reads it at every text and attribute value), so that the
// outline's own accesses in the stretch take no tank lock. The string is let
// go for a growth whenever no access through the hold is open, as it would be
// without the hold, and the hold's count of open accesses is settled into
// locks of their own at its end, so the string's lock count ends as it would
// have. Holds are scoped: each Begin has its End in the same function.
struct TOutlineContentHold {
    TPageOutline* fOutline;  // nil when ended, or when an outer hold serves
    char* fBase;             // the string's address while the hold has it locked
    int32_t fUses;           // accesses through the hold not yet ended
};
void TPageOutline_BeginContentHold(TPageOutline* self, TOutlineContentHold* out_hold);
void TPageOutline_EndContentHold(TOutlineContentHold* io_hold);

struct TOutlineNodeList {
    int32_t fCount;
    tova_pix fHead;
    TPageOutline* fOutline;
    // The entry last read and its index (nil for none): lists are read in
    // order, and each read goes on from the one before.
    tova_pix fAtEntry;
    int32_t fAtIndex;
};

// ---- Lifecycle -------------------------------------------------------------------------------
void TOutlineEnv_Init(TOutlineEnv* env, const TxxMLSchema* schema);
void TOutlineEnv_Finalize(TOutlineEnv* env);
void TPageOutline_SetEnv(TPageOutline* self, TOutlineEnv* env);
void TPageOutline_Finalize(TPageOutline* self);
tova_bool TPageOutline_Initialize(TPageOutline* self, TOutlineItemSizeProc item_size);
void TPageOutline_Tidy(TPageOutline* self);
tova_bool TPageOutline_Reinitialize(TPageOutline* self);
tova_pix TPageOutline_Reset(TPageOutline* self, int32_t doc_kind);
int32_t TPageOutline_SetDocType(TPageOutline* self, const char* name, int32_t name_length, const char* public_id,
                                int32_t public_length, const char* system_id, int32_t system_length);
tova_bool TPageOutline_CloseDocument(TPageOutline* self);
void TPageOutline_EnableFreeList(TPageOutline* self);
void TPageOutline_SetDocMode(TPageOutline* self, tova_bool standards, tova_bool quirks);
inline tova_pix TPageOutline_Root(const TPageOutline* self) { return self->fTree.fRoot; }
const TOutlineTypeRecord* TPageOutline_TypeRecord(int32_t type_id, uint32_t variant);

// ---- Content string --------------------------------------------------------------------------
tova_bool TPageOutline_StoreString(TPageOutline* self, const char* text, int32_t length, uint32_t flags,
                                   int32_t* out_offset, int32_t* out_length);
tova_bool TPageOutline_CopyString(TPageOutline* self, TPageOutline* source, int32_t offset, int32_t length,
                                  int32_t* out_offset, int32_t* out_length);
void TPageOutline_FreeString(TPageOutline* self, int32_t offset, int32_t length);
// Appends `text`, stored as TPageOutline_StoreString stores it with `flags`
// (spaces collapsed, or kept without tabs expanded), to the text at
// `offset`/`length` where it stands, when that text is the one last stored and
// stored the same way and the room after it is free; false (nothing changed)
// otherwise. `out_length` is the text's new length.
tova_bool TPageOutline_AppendToText(TPageOutline* self, int32_t offset, int32_t length, const char* text, int32_t n,
                                    uint32_t flags, int32_t* out_length);
tova_bool TPageOutline_AppendRawString(TPageOutline* self, const char* text, int32_t length);
void TPageOutline_DumpFreeList(TPageOutline* self);
// The locked base of the content string; pair with TPageOutline_UnlockContent.
const char* TPageOutline_LockContent(TPageOutline* self);
void TPageOutline_UnlockContent(TPageOutline* self);

// ---- Creating items --------------------------------------------------------------------------
tova_pix TPageOutline_NewElement(TPageOutline* self, const TMarkupName* name, tova_pix attrs, int32_t serial,
                                 uint32_t variant);
tova_pix TPageOutline_AddElement(TPageOutline* self, tova_pix parent, const TMarkupName* name, tova_pix attrs,
                                 int32_t serial);
tova_pix TPageOutline_AddElementNS(TPageOutline* self, tova_pix parent, const TMarkupName* name, const char* uri,
                                   int32_t uri_length, const char* prefix, int32_t prefix_length, tova_pix attrs,
                                   int32_t serial);
tova_pix TPageOutline_NewSimpleElement(TPageOutline* self, const TMarkupName* name, tova_pix attrs, int32_t serial);
tova_pix TPageOutline_Namespace(TPageOutline* self, const char* uri, int32_t uri_length, const char* prefix,
                                int32_t prefix_length);
TFixedString TPageOutline_NamespacePrefix(TPageOutline* self, tova_pix ns);
void TPageOutline_ElementNamespace(TPageOutline* self, tova_pix element, TFixedString* out_uri,
                                   TFixedString* out_prefix);
tova_pix TPageOutline_NewText(TPageOutline* self, const char* text, int32_t length, uint32_t flags, int32_t serial);
tova_pix TPageOutline_AddText(TPageOutline* self, tova_pix parent, const char* text, int32_t length, uint32_t flags,
                              int32_t serial);
tova_pix TPageOutline_NewTextItem(TPageOutline* self, int32_t offset, int32_t length, int32_t serial);
tova_pix TPageOutline_NewNbspText(TPageOutline* self, const char* text, int32_t length, int32_t serial);
tova_pix TPageOutline_AddNbspText(TPageOutline* self, tova_pix parent, const char* text, int32_t length,
                                  int32_t serial);
tova_pix TPageOutline_NewShyText(TPageOutline* self, const char* text, int32_t length, int32_t serial);
tova_pix TPageOutline_AddShyText(TPageOutline* self, tova_pix parent, const char* text, int32_t length,
                                 int32_t serial);
tova_pix TPageOutline_NewComment(TPageOutline* self, const char* text, int32_t length, int32_t serial);
tova_pix TPageOutline_AddComment(TPageOutline* self, tova_pix parent, const char* text, int32_t length,
                                 int32_t serial);
tova_pix TPageOutline_NewCDATA(TPageOutline* self, const char* text, int32_t length, uint32_t flags, int32_t serial);
tova_pix TPageOutline_AddCDATA(TPageOutline* self, tova_pix parent, const char* text, int32_t length, uint32_t flags,
                               int32_t serial);
tova_pix TPageOutline_NewPI(TPageOutline* self, const char* target, int32_t target_length, const char* data,
                            int32_t data_length, int32_t serial);
tova_pix TPageOutline_AddPI(TPageOutline* self, tova_pix parent, const char* target, int32_t target_length,
                            const char* data, int32_t data_length, int32_t serial);
tova_pix TPageOutline_NewRawText(TPageOutline* self, const char* text, int32_t length);
tova_pix TPageOutline_AddRawText(TPageOutline* self, tova_pix parent, const char* text, int32_t length);

// ---- Reading and changing items --------------------------------------------------------------
// Whether the item is in the document: what keeps an item's handle past the
// page's scripts (a request naming the anchor it came from) asks before reading it.
tova_bool TPageOutline_HoldsItem(TPageOutline* self, tova_pix item);
int32_t TPageOutline_ItemTypeID(TPageOutline* self, tova_pix item);
tova_bool TPageOutline_IsLeaf(TPageOutline* self, tova_pix item);
tova_pix TPageOutline_AttrListPix(TPageOutline* self, tova_pix element);
// A copy of the item's body head (type record and serial), and of its range for texts.
int32_t TPageOutline_ItemSerial(TPageOutline* self, tova_pix item);
uint32_t TPageOutline_ItemVariant(TPageOutline* self, tova_pix item);
tova_bool TPageOutline_TextRange(TPageOutline* self, tova_pix item, int32_t* out_offset, int32_t* out_length);
// The range of a plain text item (neither a no-break space nor a soft hyphen);
// false for any other item.
tova_bool TPageOutline_PlainTextRange(TPageOutline* self, tova_pix item, int32_t* out_offset, int32_t* out_length);
void TPageOutline_SetTextRange(TPageOutline* self, tova_pix item, int32_t offset, int32_t length,
                               int32_t* out_old_offset, int32_t* out_old_length);
int32_t TPageOutline_GetText(TPageOutline* self, tova_pix item, TString* out_string, uint32_t flags);
void TPageOutline_MergeTexts(TPageOutline* self, tova_pix item);
void TPageOutline_DeleteItem(TPageOutline* self, tova_pix item);
// Deletes an item with its whole subtree, leaves first, so that each item
// gives back its texts and attributes; a chained top is unchained first.
void TPageOutline_DeleteSubtree(TPageOutline* self, tova_pix top);
int32_t TPageOutline_CloneItem(TPageOutline* dest, TPageOutline* source, tova_pix item, tova_pix* out_new);

// ---- Relations -------------------------------------------------------------------------------
tova_bool TPageOutline_IsAncestorOf(TPageOutline* self, tova_pix ancestor, tova_pix item);
tova_bool TPageOutline_IsPrecedingSibling(TPageOutline* self, tova_pix a, tova_pix b);
tova_bool TPageOutline_CanInsertRange(TPageOutline* self, tova_pix parent, tova_pix reference, tova_pix first,
                                      tova_pix last);
tova_bool TPageOutline_AreChildrenOf(TPageOutline* self, tova_pix parent, tova_pix a, tova_pix b);
tova_bool TPageOutline_CanReplaceChild(TPageOutline* self, tova_pix parent, tova_pix first, tova_pix last,
                                       tova_pix old_child);
tova_pix TPageOutline_FindEditorAncestor(TPageOutline* self, tova_pix item, tova_pix layout_item);

// ---- Reading positions and script visibility -------------------------------------------------
void TPageOutline_FirstUnreadable(TPageOutline* self, tova_pix* out_item, int32_t* out_direction);
void TPageOutline_LastReadable(TPageOutline* self, tova_pix* out_item, int32_t* out_direction);
// A page maker's progress step over what the parse lets it read: where that
// part ends, the document's root, and the step's time slice (ms; -1: none).
struct TOutlineReadStep {
    tova_pix fLimit;
    int32_t fLimitDirection;
    tova_pix fRoot;
    int32_t fSlice;
    uint32_t fStarted;
};
// A step begun now, its slice the preference's (nil: none).
TOutlineReadStep TPageOutline_BeginReadStep(TPageOutline* self, const int32_t* slice_pref);
// Whether the step has used up its slice.
tova_bool TOutlineReadStep_SliceSpent(const TOutlineReadStep* step);
tova_bool TPageOutline_IsDOMReadableNode(TPageOutline* self, tova_pix item);
// At or past the position the parse lets scripts see: such an item is not
// theirs yet (its handlers wait too).
tova_bool TPageOutline_IsBeyondLimit(TPageOutline* self, tova_pix item);
tova_bool TPageOutline_IsDOMReadableItem(TPageOutline* self, const TOutlineItem* item);
tova_pix TPageOutline_DOMFirstChild(TPageOutline* self, tova_pix item);
tova_pix TPageOutline_DOMLastChild(TPageOutline* self, tova_pix item);
tova_pix TPageOutline_DOMNextSibling(TPageOutline* self, tova_pix item);
tova_pix TPageOutline_DOMPrevSibling(TPageOutline* self, tova_pix item);
void TPageOutline_DOMAppendPoint(TPageOutline* self, tova_pix parent, tova_pix* out_parent, tova_pix* out_before);

// ---- Node lists ------------------------------------------------------------------------------
TOutlineNodeList* TOutlineNodeList_New(TPageOutline* outline);
tova_bool TOutlineNodeList_Append(TOutlineNodeList* list, tova_pix item);
tova_pix TOutlineNodeList_NthNode(TOutlineNodeList* list, int32_t n);
void TOutlineNodeList_Delete(TOutlineNodeList* list);

// ---- Debug -----------------------------------------------------------------------------------
void TPageOutline_Dump(TPageOutline* self);
void TPageOutline_DumpAttrList(TPageOutline* self, tova_pix attrs);

// ---- Attribute lists (tova_outline_attr.cpp) -------------------------------------------------
struct TOutlineAttrBuilder {
    TPageOutline* fOutline;
    int32_t fRest;
    tova_pix fFirstPix;
    tova_pix fCurrentPix;
    TOutlineAttrList* fCurrent;  // never kept: the list is locked only while an entry is written
    int32_t fCurrentCapacity;
};

struct TOutlineAttrIter {
    TOutlineAttr* fAt;
    TOutlineAttr* fEnd;
    TOutlineAttr* fEntry;
    const char* fValue;
    int32_t fValueLength;
    const char* fBase;
    tova_pix fListPix;
    uint32_t fCategory;
    TPageOutline* fOutline;
};

tova_bool TOutlineAttr_HasName(const TOutlineAttr* entry);
uint32_t TMarkupName_Category(const TMarkupName* element, const TOutlineAttr* entry, int32_t* out_extra);
tova_pix TPageOutline_NewAttrList(TPageOutline* self, int32_t capacity);
void TPageOutline_DeleteAttrLists(TPageOutline* self, tova_pix first);
tova_bool TOutlineAttrBuilder_Begin(TOutlineAttrBuilder* builder, TPageOutline* outline, int32_t count);
tova_bool TOutlineAttrBuilder_Add(TOutlineAttrBuilder* builder, const TMarkupName* name, const char* value,
                                  int32_t length, tova_bool raw, uint32_t category);
tova_bool TOutlineAttrBuilder_AddNS(TOutlineAttrBuilder* builder, const TMarkupName* name, const char* uri,
                                    int32_t uri_length, const char* prefix, int32_t prefix_length, const char* value,
                                    int32_t length, uint32_t category);
void TOutlineAttrBuilder_End(TOutlineAttrBuilder* builder, tova_pix* out_first);
tova_bool TOutlineAttrIter_Begin(TOutlineAttrIter* iter, TPageOutline* outline, tova_pix first);
tova_bool TOutlineAttrIter_Next(TOutlineAttrIter* iter, TOutlineAttr** out_entry, const char** out_value,
                                int32_t* out_length);
void TOutlineAttrIter_End(TOutlineAttrIter* iter);
tova_bool TPageOutline_AttrListHasRoom(TPageOutline* self, tova_pix list);
int32_t TPageOutline_AttributeCount(TPageOutline* self, tova_pix element);
tova_bool TPageOutline_AddAttribute(TPageOutline* self, tova_pix element, tova_pix last_list, const char* uri,
                                    int32_t uri_length, const char* prefix, int32_t prefix_length,
                                    const TMarkupName* name, const char* value, int32_t length, uint32_t category);
tova_bool TPageOutline_MergeAttributes(TPageOutline* self, tova_pix element, tova_pix chain);
// Asking for the value kind needs the located element and the locked content string.
tova_bool TPageOutline_FindAttribute(TPageOutline* self, tova_pix first, const char* name, int32_t length, int32_t ml,
                                     int32_t* out_offset, int32_t* out_length, const TOutlineItem* element = nullptr,
                                     const char* content = nullptr, int32_t* out_value_kind = nullptr);
tova_bool TPageOutline_GetAttribute(TPageOutline* self, tova_pix element, const char* name, int32_t length,
                                    int32_t ml, int32_t* out_offset, int32_t* out_length);
// An element's attribute value in the content string, locked while the view
// lives: fPresent when the element has the attribute, fFound when with a value.
struct TOutlineAttrText {
    TPageOutline* fOutline;
    const char* fText = nullptr;
    int32_t fLength = 0;
    bool fFound = false;
    bool fPresent = false;
    TOutlineAttrText(TPageOutline* outline, tova_pix element, const char* name);
    ~TOutlineAttrText();
    TOutlineAttrText(const TOutlineAttrText&) = delete;
    TOutlineAttrText& operator=(const TOutlineAttrText&) = delete;
};
int32_t TMarkupName_AttrValueKind(const TMarkupName* element, const TOutlineAttr* entry, const char* text,
                                  int32_t length);
void TOutlineAttr_Clear(TOutlineAttr* entry, TPageOutline* outline);
tova_bool TOutlineAttr_SetValue(TOutlineAttr* entry, TPageOutline* outline, const char* text, int32_t length);
tova_bool TOutlineAttr_SetValueNS(TOutlineAttr* entry, TPageOutline* outline, const char* uri, int32_t uri_length,
                                  const char* prefix, int32_t prefix_length, const char* text, int32_t length);
void TOutlineAttrIter_Namespace(TOutlineAttrIter* iter, TFixedString* out_uri, TFixedString* out_prefix);
int32_t TPageOutline_FindAttrByText(TPageOutline* self, tova_pix first, const char* text, int32_t length,
                                    int32_t* out_offset, int32_t* out_length, tova_pix* out_list);
int32_t TPageOutline_FindAttrNS(TPageOutline* self, tova_pix first, const char* uri, int32_t uri_length,
                                const char* local, int32_t local_length, int32_t* out_offset, int32_t* out_length,
                                tova_pix* out_list);
tova_bool TPageOutline_GetAttributeNS(TPageOutline* self, tova_pix element, const char* uri, int32_t uri_length,
                                      const char* local, int32_t local_length, int32_t* out_offset,
                                      int32_t* out_length);
tova_bool TPageOutline_NextAttrOfCategory(TPageOutline* self, uint32_t mask, const TMarkupName* element_name,
                                          tova_pix* io_list, int32_t* io_index, int32_t* out_offset,
                                          int32_t* out_length, int32_t* out_extra, uint32_t* out_category);
tova_bool TPageOutline_ElementNextAttrOfCategory(TPageOutline* self, tova_pix element, uint32_t mask,
                                                 tova_pix* io_list, int32_t* io_index, int32_t* out_offset,
                                                 int32_t* out_length, int32_t* out_extra, uint32_t* out_category);
tova_bool TPageOutline_FindAncestorElement(TPageOutline* self, tova_pix item, const char* name, int32_t length,
                                           int32_t ml, tova_pix* out_element, tova_bool ancestors);
TString TPageOutline_AttributesText(TPageOutline* self, tova_pix first);
// Releases every entry's name and value of the lists of a chain (the items stay).
void iTPageOutline_ReleaseAttrChain(TPageOutline* self, tova_pix first);

// ---- Id and class index (tova_outline_index.cpp) ----------------------------------------------
void iTPageOutline_InitIndexTables(TPageOutline* self);
void iTPageOutline_TidyIndex(TPageOutline* self);
struct TCDataFormatter;
// The values pass through `formatter` (nil: used as they are) in its attribute-value context.
tova_bool TPageOutline_IndexIdClass(TPageOutline* self, TCDataFormatter* formatter, tova_pix element, uint32_t mask);
tova_bool TPageOutline_UnindexIdClass(TPageOutline* self, TCDataFormatter* formatter, tova_pix element,
                                      uint32_t mask);
tova_pix TPageOutline_FindIdClassList(TPageOutline* self, TOutlineHashTable* table, const char* key,
                                      int32_t length);
tova_pix TPageOutline_NextIdClassElement(TPageOutline* self, tova_pix list, tova_bool exact, tova_pix current,
                                         tova_pix reference, int32_t relations, uint32_t kinds, uint32_t extras,
                                         tova_pix* out_element);
