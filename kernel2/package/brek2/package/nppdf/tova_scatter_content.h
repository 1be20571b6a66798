// The sparse content cache of one remote PDF document: the byte ranges that
// have arrived (available blocks, in offset order) and the range requests
// still fetching more. In range mode every request names byte ranges; in
// whole-content mode (TOVA_SCTCNT_FLAG_NO_RANGE) one request fetches the
// whole document, whose body grows as one block from offset 0. The cache
// goes from range mode to whole-content mode once and never back.
//
// Blocks keep their record in fixed memory, so that the record a lock hands
// out stays where it is until the matching unlock; requests and requested
// ranges live in the node store itself.
#pragma once

#include "tova/libtova/tova_base.h"
#include "tova/libtova/coll/tova_coll_tree.h"
#include "tova/libtova/string/tova_fixed_string.h"
#include "tova/libtova/string/tova_string.h"

#include "tova_byterange.h"

namespace tova2 {

struct TBrowser;
struct TBrowserPane;
struct TContent;

inline constexpr uint32_t TOVA_SCTCNT_FLAG_NO_RANGE = 0x1;

inline constexpr int32_t TOVA_SCTBLK_FLAG_PINNED = 0x1;

inline constexpr uint32_t TOVA_SCTREQ_FLAG_SENT = 0x1;
inline constexpr uint32_t TOVA_SCTREQ_FLAG_FINISHED = 0x2;
inline constexpr uint32_t TOVA_SCTREQ_FLAG_WHOLE = 0x4;
inline constexpr uint32_t TOVA_SCTREQ_FLAG_PINNED = 0x10;

// The request flags and method the cache sets its requests up with.
inline constexpr uint32_t TOVA_SCTCNT_REQUEST_FLAGS = 0x40200800;
inline constexpr int32_t TOVA_SCTCNT_REQUEST_METHOD = 1;

// Block buffers and the cache's records are of the plug-in category.
inline constexpr uint32_t TOVA_SCTCNT_MEMFROM = 61;

using TScatterContentDataNeededProc = void (*)(void* user, int32_t offset);
using TScatterContentResponseDoneProc = void (*)(void* user, TContent* content);
// +1 for a block added, -1 for one removed.
using TScatterContentBlockProc = void (*)(void* user, int32_t offset, int32_t length, int32_t document_length,
                                          int32_t delta);

// An available block.
struct TScatterBlock {
    int32_t fFlag;  // TOVA_SCTBLK_FLAG_PINNED: never purged
    TByteRange fRange;
    tova_handle fBuffer;     // its own copy of its bytes, or nil
    tova_pix fRequestPix;    // the request whose content holds its bytes, or nil
    int32_t fContentOffset;  // of its first byte in that content's data
    int32_t fLockCount;
    struct TScatterContent* fOwner;
    tova_pix fPix;
};

struct TScatterRequest {
    uint32_t fFlag;  // TOVA_SCTREQ_FLAG_*
    TContent* fContent;  // nil once released
    int32_t fLockCount;  // block locks holding its content's data
};

// A requested range under a request.
struct TScatterWanted {
    int32_t fFlag;  // TOVA_SCTBLK_FLAG_PINNED
    TByteRange fRange;
};

struct TScatterContent {
    uint32_t fFlag;
    TScatterContent* fSelf;
    TTree fTree;
    tova_pix fBlockRoot;
    tova_pix fRequestRoot;
    TBrowser* fBrowser;
    TBrowserPane* fPane;
    TFixedString fURL;
    TFixedString fRedirectURL;
    int32_t fContentLength;  // -1 while unknown
    int32_t fCurrentLength;  // the available blocks' lengths
    TString fLastModified;
    void* fUserData;
    TScatterContentDataNeededProc fDataNeededProc;
    TScatterContentResponseDoneProc fResponseDoneProc;
    TScatterContentBlockProc fBlockProc;
    int32_t fRedirectStatus;
    int32_t fLastOffset;  // -1 until a byte arrived
};

// ---- Life and settings ------------------------------------------------------------------
[[nodiscard]] TScatterContent* TScatterContent_New(TBrowser* browser, TBrowserPane* pane);
void TScatterContent_Delete(TScatterContent* self);
void TScatterContent_SetOwner(TScatterContent* self, TBrowser* browser, TBrowserPane* pane);
// Each once; the cache takes the caller's reference.
void TScatterContent_SetURL(TScatterContent* self, TFixedString url);
void TScatterContent_SetLastModified(TScatterContent* self, TString validator);
inline TFixedString TScatterContent_URL(const TScatterContent* self) { return self->fURL; }
inline TString TScatterContent_LastModified(const TScatterContent* self) { return self->fLastModified; }
inline void TScatterContent_SetContentLength(TScatterContent* self, int32_t length) { self->fContentLength = length; }
inline int32_t TScatterContent_ContentLength(const TScatterContent* self) { return self->fContentLength; }
inline TFixedString TScatterContent_RedirectURL(const TScatterContent* self) { return self->fRedirectURL; }
inline int32_t TScatterContent_RedirectStatus(const TScatterContent* self) { return self->fRedirectStatus; }
inline int32_t TScatterContent_LastOffset(const TScatterContent* self) { return self->fLastOffset; }
inline int32_t TScatterContent_CurrentLength(const TScatterContent* self) { return self->fCurrentLength; }
void TScatterContent_SetNotifyProcs(TScatterContent* self, void* user, TScatterContentDataNeededProc data_needed,
                                    TScatterContentResponseDoneProc response_done);
void TScatterContent_SetBlockProc(TScatterContent* self, TScatterContentBlockProc proc);
void TScatterContent_NotifyDataNeeded(TScatterContent* self, int32_t offset);
tova_bool TScatterContent_IsNoRange(const TScatterContent* self);
void TScatterContent_SetNoRange(TScatterContent* self);

// ---- Requests ---------------------------------------------------------------------------
// Range mode only. Ranges added before the next send travel in one request.
tova_bool TScatterContent_AddRange(TScatterContent* self, int32_t offset, int32_t length, tova_bool pinned);
// 1 when every unsent request was sent; a request that failed stays unsent.
tova_bool TScatterContent_SendRequests(TScatterContent* self);
// Whole-content mode only, with no whole-content request outstanding.
tova_bool TScatterContent_RequestWhole(TScatterContent* self);
// Keeps (a duplicate of) the content the browser opened for the document as
// the whole-content request; range mode only, switches to whole-content mode.
int32_t TScatterContent_AdoptContent(TScatterContent* self, TContent* content);
// Takes what the outstanding requests received: the result of the last one
// that ended with 0 or a failure, -2 when only -2 was reported.
int32_t TScatterContent_WriteReceivedData(TScatterContent* self);
void TScatterContent_FinishAll(TScatterContent* self);

// ---- Blocks -----------------------------------------------------------------------------
tova_pix TScatterContent_AddBlock(TScatterContent* self, int32_t offset, int32_t length, const void* bytes,
                                  tova_bool pinned);
tova_pix TScatterContent_FindBlock(TScatterContent* self, int32_t offset);
// Whether the byte is still coming (a request that is out covers it).
tova_bool TScatterContent_IsRequested(TScatterContent* self, int32_t offset);
// The older handsets' look-up: the first wanted range of a request that has
// not ended that covers the offset, nil none.
tova_pix iTScatterContent_FindRequestedBlock(TScatterContent* self, int32_t offset);
// The record (valid until the matching unlock) and the address of its first
// byte; nil when the bytes are gone. Every lock is paired with an unlock,
// also when it answered nil.
TScatterBlock* TScatterContent_LockBlock(TScatterContent* self, tova_pix block, uint8_t** out_address);
void TScatterContent_UnlockBlock(TScatterContent* self, tova_pix block);
int32_t TScatterContent_GapLength(TScatterContent* self, int32_t offset);

// ---- Whole-document queries -------------------------------------------------------------
tova_bool TScatterContent_IsComplete(TScatterContent* self);
tova_bool TScatterContent_IsIdle(TScatterContent* self);
void TScatterContent_Progress(TScatterContent* self, int32_t* out_active, int32_t* out_known, int32_t* out_total,
                              int32_t* out_received);
// Frees unlocked, unpinned data; the current length after it.
int32_t TScatterContent_Purge(TScatterContent* self);
// Leaves in the list the parts of (0, document length) not available.
tova_bool TScatterContent_SubtractAvailable(TScatterContent* self, TByteRangeList* list);
int32_t TScatterContent_DebugCurrentLength(TScatterContent* self);
void TScatterContent_DebugPrint(TScatterContent* self);

// The available blocks in offset order (nil after the last).
tova_pix TScatterContent_FirstBlock(TScatterContent* self);
tova_pix TScatterContent_NextBlock(TScatterContent* self, tova_pix block);
// A copy of a block's record.
TScatterBlock TScatterContent_BlockInfo(TScatterContent* self, tova_pix block);
// Removes an available block (unlocked) with its data.
void TScatterContent_RemoveBlock(TScatterContent* self, tova_pix block);

}  // namespace tova2
