// The sparse store of one PDF document's bytes: blocks that have arrived, in
// offset order, and the requests still fetching more. The glue reaches it
// through the host-service table, so blocks and ranges share its records.
#pragma once

#include "common/docjoin_interface.h"
#include "tova/libtova/coll/tova_coll_bag.h"
#include "tova/libtova/coll/tova_coll_tree.h"
#include "tova/libtova/string/tova_string.h"
#include "tova/libinet/tova_urlstring.h"
#include "tova/noredist/pdf/range/tova_scatter_range.h"

// Keeps a document's bytes as separate ranges while they arrive in any order. A caller adds the
// ranges it wants, opens the requests, then runs the receive step again for as long as it reports
// waiting; that step turns answers into blocks and tells the client through the callbacks. Blocks
// and requests hang under two roots of one tree, and the ranges a request wants are its child
// items. In no-range mode the document comes instead as one body, held as a single growing block.
struct TContent;
struct TContentClass;

enum : uint32_t {
    TOVA_SCTCNT_FLAG_NO_RANGE = 0x1,
};

enum : int32_t {
    // Given to the blocks of a request that carries TOVA_SCTREQ_FLAG_KEEP.
    TOVA_SCTBLK_FLAG_PINNED = 0x1,
};

enum : uint32_t {
    // Stays set after the request has ended, so a request is in flight only while this is set and
    // DONE is not.
    TOVA_SCTREQ_FLAG_OPENED = 0x1,
    // Set on abort, which is also how a fully handled answer ends, so it does not tell success
    // from failure.
    TOVA_SCTREQ_FLAG_DONE = 0x2,
    // The body is the document from offset 0; the receive step then takes the no-range path and
    // ignores wanted ranges.
    TOVA_SCTREQ_FLAG_WHOLE = 0x4,
    // Pins the request's blocks, and lets its content survive the switch to no-range mode: the
    // request is aborted there, not closed.
    TOVA_SCTREQ_FLAG_KEEP = 0x10,
};


using TScatterContentNoBlockProc = void (*)(void* client, int32_t offset);
using TScatterContentResponseProc = void (*)(void* client, TContent* content);
using TScatterContentBlockProc = void (*)(void* client, int32_t off, int32_t len, int32_t content_length,
                                          int32_t delta);
using TScatterContentDeleteProc = void (*)(void* client, void* data_block);

// A block as the glue sees it, copied out, with the store's own buffer.
struct TScatterBlockItem {
    TScatterBlock fBlock;
    tova_handle fBuffer;
};

struct TScatterRequest {
    // Requests are read from the tree as copies; a changed flag or content counts only once the
    // copy is written back.
    uint32_t fFlag;
    // Held from opening until the close deletes it. A done request can still have it, as its
    // blocks point into the body.
    TContent* fContent;
    // Must be zero when the content is deleted. A locked request is aborted, not closed, when the
    // store gives up ranges.
    int32_t fLockCount;
};

struct TScatterContent {
    uint32_t fFlag;
    TScatterContent* fSelf;
    TTree fTree;
    tova_pix fBlockRoot;
    // Requests are chained in the order they were made.
    tova_pix fRequestRoot;
    TContentClass* fContentClass;
    void* fPane;
    TURLString fURL;
    TURLString fReferer;
    // Once set, requests go here instead of to fURL.
    TURLString fRedirectURL;
    // Negative while unknown. From zero up it also limits what a range answer may store.
    int32_t fContentLength;
    int32_t fCurrentLength;
    TString fLastModified;
    void* fClientData;
    TScatterContentNoBlockProc fNoBlockProc;
    // May be null. It is called before the request is closed, while the request still holds the
    // content.
    TScatterContentResponseProc fResponseProc;
    // Null for a moment while a stopped whole-body load drops its blocks, so those removals go
    // unreported.
    TScatterContentBlockProc fBlockProc;
    TScatterContentDeleteProc fDeleteProc;
    int32_t fRedirectStatus;
    // A range block raises this to its last byte, inclusive: offset 100 with 50 bytes gives 149.
    int32_t fLastOffset;
};

// Items carry a TScatterRange as their data.
using TScatterRangeListK = TList;

// ---- Life and settings ----
TScatterContent* TScatterContent_New(TContentClass* content_class, void* pane);
void TScatterContent_SetOwner(TScatterContent* self, TContentClass* content_class, void* pane);
void TScatterContent_Delete(TScatterContent* self);
// Each is set once; the store takes over the caller's reference.
void TScatterContent_SetURL(TScatterContent* self, TURLString url);
void TScatterContent_SetReferer(TScatterContent* self, TURLString referer);
void TScatterContent_SetLastModified(TScatterContent* self, TString validator);
inline TURLString TScatterContent_URL(const TScatterContent* self) { return self->fURL; }
inline TURLString TScatterContent_RedirectURL(const TScatterContent* self) { return self->fRedirectURL; }
void TScatterContent_SetContentLength(TScatterContent* self, int32_t length);
inline int32_t TScatterContent_ContentLength(const TScatterContent* self) { return self->fContentLength; }
inline int32_t TScatterContent_CurrentLength(const TScatterContent* self) { return self->fCurrentLength; }
inline int32_t TScatterContent_LastOffset(const TScatterContent* self) { return self->fLastOffset; }
inline int32_t TScatterContent_RedirectStatus(const TScatterContent* self) { return self->fRedirectStatus; }
void TScatterContent_SetClient(TScatterContent* self, void* client, TScatterContentNoBlockProc no_block,
                               TScatterContentResponseProc response);
void TScatterContent_SetBlockProc(TScatterContent* self, TScatterContentBlockProc proc);
void TScatterContent_SetDeleteProc(TScatterContent* self, TScatterContentDeleteProc proc);
tova_bool TScatterContent_IsNoRange(const TScatterContent* self);
// Called after a 200 or 416 answer to a range request, and when a running download is adopted.
void TScatterContent_SetNoRange(TScatterContent* self);

// ---- Blocks ----
tova_pix TScatterContent_AddBlock(TScatterContent* self, int32_t off, int32_t len, const void* data, int32_t flag);
tova_pix TScatterContent_FindBlock(TScatterContent* self, int32_t offset);
TScatterBlock* TScatterContent_LockBlock(TScatterContent* self, tova_pix block, uint8_t** out_data);
void TScatterContent_UnlockBlock(TScatterContent* self, tova_pix block);
void TScatterContent_ReleaseBlock(TScatterContent* self, tova_pix block);
tova_bool TScatterContent_IsRequested(TScatterContent* self, int32_t offset);
tova_bool TScatterContent_FindRequested(TScatterContent* self, int32_t offset);

// ---- Whole-document queries ----
int32_t TScatterContent_Purge(TScatterContent* self);
tova_bool TScatterContent_IsComplete(TScatterContent* self);
tova_bool TScatterContent_IsIdle(TScatterContent* self);
int32_t TScatterContent_GapLength(TScatterContent* self, int32_t offset);
tova_bool TScatterContent_SubtractStored(TScatterContent* self, TScatterRangeListK* list);
void TScatterContent_CallNoBlockProc(TScatterContent* self, int32_t offset);
int32_t TScatterContent_DebugCurrentLength(TScatterContent* self);
void TScatterContent_DebugDump(TScatterContent* self);
void TScatterContent_GetProgress(TScatterContent* self, int32_t* out_open, int32_t* out_counted, int32_t* out_total,
                                 int32_t* out_received);
void TScatterContent_StopLoading(TScatterContent* self);
int32_t TScatterContent_AdoptContent(TScatterContent* self, TContent* content);
tova_pix TScatterContent_FindRequestByURL(TScatterContent* self, TURLString url);

// ---- Range requests ----
tova_bool TScatterContent_AddRange(TScatterContent* self, int32_t off, int32_t len, tova_bool keep);
tova_bool TScatterContent_OpenRequests(TScatterContent* self);
tova_bool TScatterContent_OpenNoRangeRequest(TScatterContent* self);
int32_t TScatterContent_WriteReceivedData(TScatterContent* self);
int32_t TScatterContent_ReadContentRange(TContent* content, int32_t* out_first, int32_t* out_last, int32_t* out_total);
int32_t TScatterContent_ReadContentLength(TContent* content);
int32_t TScatterContent_ReadAcceptRanges(TContent* content, tova_bool* out_none);
// Whether the body is sent gzip or deflate encoded, its length then not the document's.
tova_bool TScatterContent_ReadContentEncoded(TContent* content);
int32_t TScatterContent_ReadLastModified(TContent* content, TString* out_string);

// ---- Range lists ----
tova_bool TScatterRangeList_Initialize(TScatterRangeListK* list);
void TScatterRangeList_Clear(TScatterRangeListK* list);
tova_pix TScatterRangeList_Add(TScatterRangeListK* list, const TScatterRange* range);
int32_t TScatterRangeList_TotalLength(TScatterRangeListK* list);
void TScatterRangeList_Clip(TScatterRangeListK* list, const TScatterRange* range);
tova_bool TScatterRangeList_Subtract(TScatterRangeListK* list, const TScatterRange* range);
