// Saved-page archive: one flat byte archive of a page's loaded resources (its
// documents and their inclusions), written and read piece by piece through
// one state record, so that a caller streams it to or from any store with a
// buffer of its own size. Nothing here touches files.
//
// Layout, all integers 32-bit little-endian, no padding: "SK32PS00" (or the
// older "SK30PS00") and the item count; then per item a record of 13 words
// (8 in the older form) followed by its URL, alias, header, body and
// certificate blocks, each exactly as long as its length word.
#pragma once

#include "tova/libtova/clib/tova_clib_time.h"
#include "tova/libtova/coll/tova_coll_hash.h"
#include "tova/libtova/string/tova_fixedstring.h"
#include "tova/libtova/string/tova_string.h"

struct TPageSaveProcs;
struct TTree;
struct URLSchemeInfo;
struct TVirusChecker;
struct TVirusCheckerFactory;

inline constexpr uint32_t TOVA_PAGESAVE_TYPE_MASK = 0xFFFFu;
inline constexpr int32_t kPageSave_Part = 0x10000;  // type 0, the current version
inline constexpr int32_t kPageSave_HeaderBytes = 12;
inline constexpr int32_t kPageSave_RecordBytes = 52;
inline constexpr int32_t kPageSave_OldRecordBytes = 32;
inline constexpr uint32_t kPageSave_ContentFlagMask = 0x216u;
// A record whose type is this or below names an earlier item (index -1000 - type).
inline constexpr int32_t kPageSave_ReferenceType = -1000;

// The core spec's flags an archive item keeps.
inline constexpr uint32_t kPageSave_ItemContentFlags = 0x216u;

struct TBrowserPageSaveItem {
    int32_t fType;  // MIME type id; TOVA_MIME_UNCERTAIN (-2) in a reset item
    const char* fCharsetName;  // in memory only
    int32_t fURLLength;
    int32_t fHeaderLength;
    int32_t fContentLength;  // -1 in a reset item
    int32_t fEntityLength;   // -1 when the network announced none
    int32_t fCertLength;
    TTime fTime;
    TFixedString fURL;
    TString fHeader;
    uint32_t fContentFlags;
    TTime fExpiryTime;
    int32_t fExpiryKind;  // 0 none, 1 at the time, 2 must revalidate
    tova_vhandle fContent;  // the body; while a record or text block is read, its bytes so far
    tova_handle fCerts;     // the serialized certificate list, none
    uint32_t fSaveFlags;
    tova_bool fHeaderAllocated;
};

struct TBrowserPageSaveCtx {
    uint32_t fFormat;
    int32_t fCurrentOffset;
    int32_t fPendingLength;
    int32_t fCurItem;
    int32_t fCurOff;
    int32_t fState;  // 0 start, 1 record, 2 URL, 3 alias, 4 header, 5 body, 6 certificates, 7 end
    int32_t fPosition;
    tova_bool fEnded;
    int32_t fItemStart;
    int32_t fItemEnd;
    int32_t fAliasLength;
    int32_t fMode;  // 1 writing, 2 reading
    int32_t fDeclaredItems;  // the count a read archive gives; its items are made as their records come
};

// The other URLs an item's resource goes by: for each primary URL its aliases,
// each of a type. Type 1, the only one in use, is the URL the resource was
// first asked for before the network sent it elsewhere. URLs are the same
// when their interned strings are. A table without a tree takes nothing.
inline constexpr int32_t TOVA_ALIAS_URL_TYPE_ALL = -1;  // any type, in lookups only
inline constexpr int32_t TOVA_ALIAS_URL_TYPE_ORIGINAL = 1;
inline constexpr int32_t TOVA_ALIAS_URL_INDEX_BUCKETS = 512;
struct TAliasURLTable {
    URLSchemeInfo* fURLs;
    TTree* fTree;
    tova_pix fRootPix;  // nil until the first alias
    // The primary entries by the hash of the parts the URL comparison
    // compares, so that finding one does not walk them all. Its buckets
    // travel with it: the table may be copied, never its index alone.
    THashTable fIndex;
    THashEntry fBuckets[TOVA_ALIAS_URL_INDEX_BUCKETS];
};
void TAliasURLTable_Initialize(TAliasURLTable* table, URLSchemeInfo* urls, TTree* tree);
// Drops every URL and item; the table stays usable.
void TAliasURLTable_Clear(TAliasURLTable* table);
// Adds the alias of the type to the URL (once); false without memory.
tova_bool TAliasURLTable_Add(TAliasURLTable* table, TFixedString url, TFixedString alias, int32_t type);
// The first alias of the URL of *type (any with TOVA_ALIAS_URL_TYPE_ALL,
// *type then takes its type), or the next one after `previous`; nil none.
// The table keeps the string.
TFixedString TAliasURLTable_FindAlias(TAliasURLTable* table, TFixedString url, TFixedString previous, int32_t* type);
TFixedString TAliasURLTable_FirstOriginal(TAliasURLTable* table, TFixedString url);
// The URL that has the alias (of any type, its type in *type when given), nil none.
TFixedString TAliasURLTable_FindPrimary(TAliasURLTable* table, TFixedString alias, int32_t* type);

struct TBrowserPageSaveInfo;
using TPageSaveItemProc = void (*)(TBrowserPageSaveInfo* info, TBrowserPageSaveItem* item);
// Told of each alias the reader takes back into the table.
using TPageSaveAliasProc = void (*)(TBrowserPageSaveInfo* info, TFixedString url, TFixedString alias, int32_t type);
// Asked before the text slot changes (either text may be nil); false keeps the old text.
using TPageSaveTextChangeProc = tova_bool (*)(TBrowserPageSaveInfo* info, TFixedString old_text,
                                              TFixedString new_text);

struct TBrowserPageSaveInfo {
    const TPageSaveProcs* fProcs;
    tova_bool fItemsOwned;  // the reader's items: their URLs and bodies belong to the info
    tova_bool fSkipData;    // the reader passes bodies and certificates over
    TTime fSaveTime;
    int32_t fItems;
    TBrowserPageSaveItem* fItem;
    TBrowserPageSaveCtx fCtx;
    TPageSaveItemProc fItemProc;  // each item done, then nil at the end
    TPageSaveAliasProc fAliasProc;
    TAliasURLTable fAliases;       // written as each item's alias block, read back from it
    TVirusChecker* fVirusChecker;  // run over the first item once the archive is read; none
    TFixedString fText;            // the owner's text slot, changed through TBrowserPageSaveInfo_SetText
    TPageSaveTextChangeProc fTextChangeProc;
    uint8_t fRecord[kPageSave_RecordBytes];  // a record being read in pieces
};

void TBrowserPageSaveInfo_InitializeWithProcs(TBrowserPageSaveInfo* info, const TPageSaveProcs* procs);
void TBrowserPageSaveInfo_Initialize(TBrowserPageSaveInfo* info);
// Calls the record's finalize procedure first, then frees everything the info holds.
void TBrowserPageSaveInfo_Finalize(TBrowserPageSaveInfo* info);
// Tidies and frees the items alone (a make starts again from none).
void iTBrowserPageSaveInfo_DropItems(TBrowserPageSaveInfo* info);
// Resets an item (reset only) or frees what it holds first.
void TBrowserPageSaveItem_Tidy(TBrowserPageSaveItem* item, tova_bool owned, tova_bool reset_only);

// The next piece of the archive into the buffer: its bytes, 0 when the
// archive is done, -1 when the buffer cannot take the header (12) or the
// next record (52) or the format is not type 0. A nil buffer gives the size
// of the whole archive.
int32_t TBrowserPageSaveInfo_Serialize(TBrowserPageSaveInfo* info, uint32_t format, void* buffer, int32_t length);
// Takes a piece of an archive: the bytes consumed; 0 once the last item is
// complete; -2 when nothing could be taken (offer the pending bytes again
// with more); -1 bad data, -5 no items, -6 no memory.
int32_t TBrowserPageSaveInfo_Deserialize(TBrowserPageSaveInfo* info, uint32_t format, const void* data,
                                         int32_t length);
// Results of the read's last piece when the info checks what it read.
inline constexpr int32_t kPageSave_VirusFound = -100;
inline constexpr int32_t kPageSave_VirusCheckFailed = -101;
// Initialises the info for reading with a content checker from the factory,
// which checks the first item once the archive is read: the last piece then
// answers kPageSave_VirusFound for a positive verdict, kPageSave_VirusCheckFailed
// for the checker's -14. 0; the factory's -14 gives kPageSave_VirusCheckFailed,
// its other failures pass through (the info is initialised all the same).
int32_t TBrowserPageSaveInfo_InitializeVirusCheck(TBrowserPageSaveInfo* info, const TVirusCheckerFactory* factory);
// The log of the info's checker once it found something, none otherwise (the caller deletes it).
struct TVirusCheckLog;
TVirusCheckLog* TBrowserPageSaveInfo_VirusCheckLog(TBrowserPageSaveInfo* info);
// Replaces the text slot by a copy of the text (nil clears it). The same
// text changes nothing; the change procedure may refuse the change. False
// when refused or without memory.
tova_bool TBrowserPageSaveInfo_SetText(TBrowserPageSaveInfo* info, const char* text, int32_t length);
// What the operator package reads of an archive's first item (its page).
// The URL text of item 0 as a new string; nil without items or memory.
[[nodiscard]] TString TBrowserPageSaveInfo_FirstURLString(const TBrowserPageSaveInfo* info);
// The body of item 0 as a new string in the charset (-1: the bytes as they
// are): converted from the set guessed for it, unchanged when no guess
// holds. Nil for a type that is not text (when the info knows the types),
// without items or memory, or when the conversion fails.
[[nodiscard]] TString TBrowserPageSaveInfo_FirstContentText(const TBrowserPageSaveInfo* info, int32_t charset);
// The set the item's body is in, guessed over its first 4096 bytes once
// for the preferred set's language and once for every language, the
// surer of the two; TOVA_CHARSET_GUESS_NONE (-2) when neither holds or
// the item has no body.
int32_t TBrowserPageSaveInfo_GuessCharSet(const TBrowserPageSaveInfo* info, int32_t item, int32_t preferred);
int32_t TBrowserPageSaveInfo_CurrentOffset(const TBrowserPageSaveInfo* info);
int32_t TBrowserPageSaveInfo_PendingLength(const TBrowserPageSaveInfo* info);
