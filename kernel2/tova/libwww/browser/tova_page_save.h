// Saved-page archive: the documents of a window's panes and their
// sub-resources as one flat byte archive, written and read piece by piece
// through one info record, so the host streams it to or from any store with
// buffers of any size, one byte at a time included.
//
// Layout, all integers 32-bit little-endian and signed, no padding: the
// magic "SK32PS00" (written and read) or "SK30PS00" (read only) and the item
// count; then per item a record of 13 words (8 in the older form) and its
// URL, alias, header, content and certificate blocks, each as long as its
// length word. A record whose first word is -1000 or less stands for a copy
// of an item read before it, with no blocks.
#pragma once

#include "tova/libtova/coll/tova_coll_tree.h"
#include "tova/libwww/browser/tova_page_save_neighbours.h"

namespace tova2 {

struct TMIMERegistry;

inline constexpr uint32_t TOVA_PAGESAVE_TYPE_MASK = 0xFFFFu;
inline constexpr uint32_t TOVA_PAGESAVE_FORMAT_UNKNOWN = 0xFFFF0000u;
inline constexpr uint32_t TOVA_PAGESAVE_VERSION_SK30 = 0x0u << 16;
inline constexpr uint32_t TOVA_PAGESAVE_VERSION_SK32 = 0x1u << 16;
inline constexpr uint32_t TOVA_PAGESAVE_FORMAT = TOVA_PAGESAVE_VERSION_SK32;  // type 0, the version written

inline constexpr int32_t TOVA_PAGESAVE_HEADER_BYTES = 12;
inline constexpr int32_t TOVA_PAGESAVE_RECORD_BYTES = 52;
inline constexpr int32_t TOVA_PAGESAVE_SK30_RECORD_BYTES = 32;
inline constexpr int32_t TOVA_PAGESAVE_DUPLICATE = -1000;  // this and below: a copy of item -word0 - 1000

// Results of a read checked by a scan checker.
inline constexpr int32_t TOVA_PAGESAVE_E_FOUND = -100;
inline constexpr int32_t TOVA_PAGESAVE_E_CHECK = -101;

// Save flags of the item-list maker.
enum : uint32_t {
    TOVA_PAGESAVE_WHOLE_HEADER = 0x1,
    TOVA_PAGESAVE_CERTIFICATES = 0x2,
    TOVA_PAGESAVE_FULL_REDUCED_HEADER = 0x4,  // status line, Content-Type, ETag, Last-Modified
};

// Steps of the writer and the reader.
enum : int32_t {
    TOVA_PAGESAVE_STEP_HEADER = 0,
    TOVA_PAGESAVE_STEP_RECORD = 1,
    TOVA_PAGESAVE_STEP_URL = 2,
    TOVA_PAGESAVE_STEP_ALIAS = 3,
    TOVA_PAGESAVE_STEP_RESPONSE = 4,
    TOVA_PAGESAVE_STEP_CONTENT = 5,
    TOVA_PAGESAVE_STEP_CERTS = 6,
    TOVA_PAGESAVE_STEP_END = 7,
};

// ---- Alias table -----------------------------------------------------------------------
// The other URLs a content goes by: under one node per primary URL, one node
// per alias with its type. The archive uses type 1 for the other URL of a
// redirected content. URLs are fixed strings, compared by identity. A table
// without a tree takes nothing.
inline constexpr int32_t TOVA_ALIAS_URL_TYPE_ALL = -1;  // any, in look-ups only
inline constexpr int32_t TOVA_ALIAS_URL_TYPE_REDIRECT = 1;

struct TURLAliasTable {
    TTree* fTree;
    tova_pix fRoot;  // nil until the first alias
};
void TURLAliasTable_Initialize(TURLAliasTable* table, TTree* tree);
void TURLAliasTable_Finalize(TURLAliasTable* table);
// Adds the alias of the type to the URL once; false without memory.
tova_bool TURLAliasTable_Add(TURLAliasTable* table, TFixedString url, TFixedString alias, int32_t type);
// The URL's first alias of the type (any with TOVA_ALIAS_URL_TYPE_ALL), nil none.
TFixedString TURLAliasTable_FindAlias(const TURLAliasTable* table, TFixedString url, int32_t type);

// ---- Items and info --------------------------------------------------------------------
struct TPageSaveItem {
    int32_t fKind;              // MIME type id
    const char* fCharsetName;   // run-time only
    int32_t fURLLength;
    int32_t fHeaderLength;
    int32_t fContentLength;
    int32_t fDeclaredLength;    // -1 none announced
    int32_t fCertLength;
    TTimeStamp fVisitTime;
    TFixedString fURL;
    TString fHeader;
    uint32_t fCoreFlags;
    TTimeStamp fExpiryTime;
    int32_t fExpiryKind;        // 0 none, 1 at the expiry time, 2 must revalidate
    tova_vhandle fContent;      // the content's own data when made, the info's when read
    tova_handle fCerts;         // stored certificate list, nil none
    uint32_t fItemFlags;        // run-time only
    tova_bool fHeaderOwned;
};

struct TBrowserPageSaveInfo;
// After each item, then with nil at the end; a negative result ends the call with it.
using TPageSaveItemDoneProc = int32_t (*)(TBrowserPageSaveInfo* info, TPageSaveItem* item);
// May refuse (false) a change of the data id; either id may be nil.
using TPageSaveIDChangeProc = tova_bool (*)(TBrowserPageSaveInfo* info, TFixedString old_id, TFixedString new_id);
using TPageSaveFinalizeHook = void (*)(TBrowserPageSaveInfo* info);

struct TPageSaveProcs {
    const TMIMERegistry* fMimeTypes;
    TTree* fAliasTree;  // where the infos' alias tables keep their nodes
    int32_t (*fMake)(TBrowserPageSaveInfo* info, TBrowserWindow* window, uint32_t save_flags);  // nil: the default maker
    TPageSaveFinalizeHook fFinalize;
};

struct TPageSaveCtx {
    uint32_t fFormat;  // low 16 bits the type (0), high 16 the version
    int32_t fCurItem;
    int32_t fCurOff;
};

struct TBrowserPageSaveInfo {
    const TPageSaveProcs* fProcs;
    tova_bool fItemsOwned;
    tova_bool fSkipContent;
    TTimeStamp fMadeAt;
    int32_t fItems;
    TPageSaveItem* fItemArray;
    TURLAliasTable fAliases;
    TFixedString fDataID;
    TPageSaveCtx fCtx;
    int32_t fStep;
    int32_t fPosition;
    tova_bool fEnded;
    int32_t fEndResult;  // what an ended info answers again
    int32_t fItemStart;
    int32_t fItemEnd;
    int32_t fAliasLength;
    TScanChecker* fScanChecker;
    TPageSaveItemDoneProc fItemDone;
    TPageSaveIDChangeProc fIDChange;
    uint8_t fRecord[TOVA_PAGESAVE_RECORD_BYTES];  // a record being read in pieces
    tova_vhandle fBlock;  // the URL, alias or header bytes read so far
};

// Zero-fills the info: no procedures, format not yet known.
TBrowserPageSaveInfo* TBrowserPageSaveInfo_Initialize(TBrowserPageSaveInfo* info);
TBrowserPageSaveInfo* TBrowserPageSaveInfo_InitializeWithProcs(TBrowserPageSaveInfo* info,
                                                               const TPageSaveProcs* procs);
// Runs the finalize hook, then releases the items (URLs and contents only
// when owned, owned headers, certificates), the alias table, the scan
// checker and the data id; the info is initialised again with its procedures.
void TBrowserPageSaveInfo_Finalize(TBrowserPageSaveInfo* info);

// The browser's forms: the info with the browser's procedures, and its end.
TBrowserPageSaveInfo* TBrowser_InitializePageSaveInfo(TBrowser* browser, TBrowserPageSaveInfo* info);
void TBrowser_FinalizePageSaveInfo(TBrowser* browser, TBrowserPageSaveInfo* info);

// Replaces the data id by one of the text (nil clears it) unless the
// id-change procedure refuses; false when refused or without memory.
tova_bool TBrowserPageSaveInfo_SetDataID(TBrowserPageSaveInfo* info, const char* text, int32_t length);

// Whether the URL is a "data:" one, which saved pages neither keep nor answer.
tova_bool iTBrowserPageSave_IsDataURL(TFixedString url);

// Adds an item for the content unless it has no received bytes, its URL is
// a "data:" one (the root document excepted) or the array holds the URL
// already; the array must have room (fItems counts the items made).
// TOVA_E_OK, 1 when the content was passed over, TOVA_E_NOMEM.
int32_t iTBrowserPageSaveInfo_AddContent(TBrowserPageSaveInfo* info, int32_t capacity, const TContent* content,
                                         tova_bool root_document, tova_bool pane_document, uint32_t item_flags,
                                         uint32_t save_flags);

// Fills the info with the items of the window's page: the documents of its
// panes, then their sub-resources, each URL once. 0; -1 without a window or
// for a viewer window; -5 when no pane has a document; -6 without memory
// (the info then holds no items). The procedures' make procedure, when
// set, replaces the default one.
int32_t TBrowser_WindowMakePageSaveInfo(TBrowser* browser, TBrowserWindow* window, TBrowserPageSaveInfo* info,
                                        uint32_t save_flags);
int32_t TBrowserPageSaveInfo_StandardMake(TBrowserPageSaveInfo* info, TBrowserWindow* window, uint32_t save_flags);

// Writes the next piece into the buffer: bytes written, 0 once complete, -1
// on failure (format type not 0, a buffer that cannot take the 12-byte
// header, or the 52-byte record when nothing else fits). A nil buffer gives
// the size of the whole archive.
int32_t TBrowserPageSaveInfo_Serialize(TBrowserPageSaveInfo* info, uint32_t format, void* buffer, int32_t length);
// Takes a piece of an archive: bytes consumed, 0 once complete, -2 when
// nothing could be taken (offer the bytes again with more), -1 invalid, -6
// no memory; after a complete read with a scan checker, -100 found or -101
// check failed.
int32_t TBrowserPageSaveInfo_Deserialize(TBrowserPageSaveInfo* info, uint32_t format, const void* bytes,
                                         int32_t length);
int32_t TBrowserPageSaveInfo_CurrentOffset(const TBrowserPageSaveInfo* info);

}  // namespace tova2
