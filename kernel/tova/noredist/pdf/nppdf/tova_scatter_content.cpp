#include "tova/noredist/pdf/nppdf/tova_scatter_content_private.h"

#include <cstdio>
#include <cstring>

#include "tova/libinet/content/tova_content.h"
#include "tova/libtova/tank/tova_memory.h"

TScatterBlockItem iTScatterContent_ReadBlock(TScatterContent* self, tova_pix pix)
{
    const iTScatterBlockSlot slot = TTree_ReadItem<iTScatterBlockSlot>(&self->fTree, pix);
    TScatterBlockItem item{};
    if (slot.fRecord) item.fBlock = *slot.fRecord;
    item.fBuffer = slot.fBuffer;
    return item;
}

TScatterBlock* iTScatterContent_BlockRecord(TScatterContent* self, tova_pix pix)
{
    return TTree_ReadItem<iTScatterBlockSlot>(&self->fTree, pix).fRecord;
}

TScatterRange iTScatterContent_ReadWanted(TScatterContent* self, tova_pix pix)
{
    return TTree_ReadItem<TScatterRange>(&self->fTree, pix);
}

TScatterRequest iTScatterContent_ReadRequest(TScatterContent* self, tova_pix pix)
{
    return TTree_ReadItem<TScatterRequest>(&self->fTree, pix);
}

static void ReportBlock(TScatterContent* self, const TScatterRange& range, int32_t delta)
{
    if (self->fBlockProc) self->fBlockProc(self->fClientData, range.off, range.len, self->fContentLength, delta);
}

void iTScatterContent_InsertBlock(TScatterContent* self, tova_pix pix, const TScatterRange& range)
{
    self->fCurrentLength += range.len;
    tova_pix after = TTree_LastChild(&self->fTree, self->fBlockRoot);
    while (after && iTScatterContent_ReadBlock(self, after).fBlock.fRange.off > range.off) after = TTree_Prev(&self->fTree, after);
    TTree_ChainChildAfter(&self->fTree, self->fBlockRoot, after, pix);
    ReportBlock(self, range, +1);
}

void iTScatterContent_RemoveBlock(TScatterContent* self, tova_pix pix)
{
    const iTScatterBlockSlot slot = TTree_ReadItem<iTScatterBlockSlot>(&self->fTree, pix);
    TScatterBlock* record = slot.fRecord;
    TOVA_ASSERT(!(slot.fBuffer && record->fRequestPix));
    // The glue still holding the block must let go of the record before it is freed.
    if (record->fLockCount > 0 && self->fDeleteProc) self->fDeleteProc(self->fClientData, record->fDataBlock);
    self->fCurrentLength -= record->fRange.len;
    ReportBlock(self, record->fRange, -1);
    if (slot.fBuffer) {
        for (; record->fLockCount > 0; record->fLockCount--) tova_std_handle_unlock(slot.fBuffer);
        tova_std_handle_free(slot.fBuffer);
    }
    tova_std_memory_free(record);
    TTree_Remove(&self->fTree, pix);
}

void iTScatterContent_RemoveRequest(TScatterContent* self, tova_pix request)
{
    tova_pix pix = TTree_FirstChild(&self->fTree, self->fBlockRoot);
    while (pix) {
        const tova_pix next = TTree_Next(&self->fTree, pix);
        if (iTScatterContent_WordPix(iTScatterContent_ReadBlock(self, pix).fBlock.fRequestPix) == request)
            iTScatterContent_RemoveBlock(self, pix);
        pix = next;
    }
    iTScatterContent_CloseRequest(self, request);
    TTree_Remove(&self->fTree, request);
}

tova_pix iTScatterContent_NewBlockItem(TScatterContent* self, const TScatterRange& range, int32_t flag)
{
    auto* record = static_cast<TScatterBlock*>(tova_std_memory_zeroalloc(int32_t(sizeof(TScatterBlock))));
    if (!record) return tova_pix_nil;
    const tova_pix pix = TTree_NewZeroItem(&self->fTree, int32_t(sizeof(iTScatterBlockSlot)));
    if (!pix) {
        tova_std_memory_free(record);
        return tova_pix_nil;
    }
    record->fFlag = flag;
    record->fRange = range;
    record->fOwner = self->fSelf;
    record->fBlockPix = iTScatterContent_PixWord(pix);
    TTree_WriteItem(&self->fTree, pix, iTScatterBlockSlot{record, 0});
    return pix;
}

tova_pix iTScatterContent_NewWantedItem(TScatterContent* self, const TScatterRange& range)
{
    const tova_pix pix = TTree_NewZeroItem(&self->fTree, int32_t(sizeof(TScatterRange)));
    if (pix) TTree_WriteItem(&self->fTree, pix, range);
    return pix;
}

// The request whose wanted ranges hold the offset, or nil.
static tova_pix RequestCovering(TScatterContent* self, int32_t offset)
{
    for (tova_pix req = TTree_FirstChild(&self->fTree, self->fRequestRoot); req; req = TTree_Next(&self->fTree, req)) {
        for (tova_pix w = TTree_FirstChild(&self->fTree, req); w; w = TTree_Next(&self->fTree, w)) {
            const TScatterRange r = iTScatterContent_ReadWanted(self, w);
            if (offset >= r.off && offset < iTScatterRange_End(r)) return req;
        }
    }
    return tova_pix_nil;
}

static TScatterRange RangeAt(TScatterRangeListK* list, tova_pix pix)
{
    TScatterRange r{};
    TBag_GetSpec(&list->fBag, pix, &r);
    return r;
}

// ---- Life and settings ----

TScatterContent* TScatterContent_New(TContentClass* content_class, void* pane)
{
    auto* self = static_cast<TScatterContent*>(tova_std_memory_zeroalloc(int32_t(sizeof(TScatterContent))));
    if (!self) return nullptr;
    if (!TTree_Initialize(&self->fTree)) {
        tova_std_memory_free(self);
        return nullptr;
    }
    self->fBlockRoot = TTree_NewZeroItem(&self->fTree, 4);
    self->fRequestRoot = TTree_NewZeroItem(&self->fTree, 4);
    if (!self->fBlockRoot || !self->fRequestRoot) {
        TTree_Finalize(&self->fTree);
        tova_std_memory_free(self);
        return nullptr;
    }
    self->fSelf = self;
    self->fContentClass = content_class;
    self->fPane = pane;
    self->fContentLength = -1;
    self->fLastOffset = -1;
    return self;
}

void TScatterContent_SetOwner(TScatterContent* self, TContentClass* content_class, void* pane)
{
    self->fContentClass = content_class;
    self->fPane = pane;
}

void TScatterContent_Delete(TScatterContent* self)
{
    if (!self) return;
    for (tova_pix pix = TTree_FirstChild(&self->fTree, self->fBlockRoot); pix; pix = TTree_Next(&self->fTree, pix)) {
        const iTScatterBlockSlot slot = TTree_ReadItem<iTScatterBlockSlot>(&self->fTree, pix);
        if (slot.fBuffer) tova_std_handle_free(slot.fBuffer);
        tova_std_memory_free(slot.fRecord);
    }
    for (tova_pix req = TTree_FirstChild(&self->fTree, self->fRequestRoot); req; req = TTree_Next(&self->fTree, req)) {
        TScatterRequest request = iTScatterContent_ReadRequest(self, req);
        request.fLockCount = 0;
        TTree_WriteItem(&self->fTree, req, request);
        iTScatterContent_CloseRequest(self, req);
    }
    if (self->fURL) TFixedString_Delete(self->fURL);
    if (self->fReferer) TFixedString_Delete(self->fReferer);
    if (self->fRedirectURL) TFixedString_Delete(self->fRedirectURL);
    if (self->fLastModified) tova_std_vhandle_free(self->fLastModified);
    TTree_Finalize(&self->fTree);
    tova_std_memory_free(self);
}

void TScatterContent_SetURL(TScatterContent* self, TURLString url)
{
    TOVA_ASSERT(!self->fURL);
    self->fURL = url;
}

void TScatterContent_SetReferer(TScatterContent* self, TURLString referer)
{
    TOVA_ASSERT(!self->fReferer);
    self->fReferer = referer;
}

void TScatterContent_SetLastModified(TScatterContent* self, TString validator)
{
    TOVA_ASSERT(!self->fLastModified);
    self->fLastModified = validator;
}

void TScatterContent_SetContentLength(TScatterContent* self, int32_t length) { self->fContentLength = length; }

void TScatterContent_SetClient(TScatterContent* self, void* client, TScatterContentNoBlockProc no_block,
                               TScatterContentResponseProc response)
{
    self->fClientData = client;
    self->fNoBlockProc = no_block;
    self->fResponseProc = response;
}

void TScatterContent_SetBlockProc(TScatterContent* self, TScatterContentBlockProc proc) { self->fBlockProc = proc; }

void TScatterContent_SetDeleteProc(TScatterContent* self, TScatterContentDeleteProc proc)
{
    if (self) self->fDeleteProc = proc;
}

tova_bool TScatterContent_IsNoRange(const TScatterContent* self)
{
    return (self->fFlag & TOVA_SCTCNT_FLAG_NO_RANGE) ? tova_true : tova_false;
}

void TScatterContent_SetNoRange(TScatterContent* self) { self->fFlag |= TOVA_SCTCNT_FLAG_NO_RANGE; }

// ---- Blocks ----

tova_pix TScatterContent_AddBlock(TScatterContent* self, int32_t off, int32_t len, const void* data, int32_t flag)
{
    if (len < 0) return tova_pix_nil;
    tova_handle buffer;
    {
        const TovaMemoryFromScope from(TOVA_MEMFROM_NSPLUGIN_PLUGIN);
        buffer = tova_std_handle_alloc(len > 0 ? len : 1);
    }
    if (!buffer) return tova_pix_nil;
    const TScatterRange range{off, len};
    const tova_pix pix = iTScatterContent_NewBlockItem(self, range, flag);
    if (!pix) {
        tova_std_handle_free(buffer);
        return tova_pix_nil;
    }
    if (data && len > 0) {
        memcpy(tova_std_handle_lock(buffer), data, size_t(len));
        tova_std_handle_unlock(buffer);
    }
    TTree_WriteItem(&self->fTree, pix, iTScatterBlockSlot{iTScatterContent_BlockRecord(self, pix), buffer});
    iTScatterContent_InsertBlock(self, pix, range);
    return pix;
}

tova_pix TScatterContent_FindBlock(TScatterContent* self, int32_t offset)
{
    for (tova_pix pix = TTree_FirstChild(&self->fTree, self->fBlockRoot); pix; pix = TTree_Next(&self->fTree, pix)) {
        const TScatterRange r = iTScatterContent_ReadBlock(self, pix).fBlock.fRange;
        if (r.off > offset) break;
        if (offset < iTScatterRange_End(r)) return pix;
    }
    return tova_pix_nil;
}

TScatterBlock* TScatterContent_LockBlock(TScatterContent* self, tova_pix block, uint8_t** out_data)
{
    if (out_data) *out_data = nullptr;
    const iTScatterBlockSlot slot = TTree_ReadItem<iTScatterBlockSlot>(&self->fTree, block);
    TScatterBlock* record = slot.fRecord;
    if (!record) return nullptr;
    if (slot.fBuffer) {
        record->fLockCount += 1;
        if (out_data) *out_data = static_cast<uint8_t*>(tova_std_handle_lock(slot.fBuffer));
        return record;
    }
    const tova_pix req = iTScatterContent_WordPix(record->fRequestPix);
    TScatterRequest request = iTScatterContent_ReadRequest(self, req);
    if (!request.fContent) return nullptr;
    record->fLockCount += 1;
    request.fLockCount += 1;
    TTree_WriteItem(&self->fTree, req, request);
    auto* body = static_cast<uint8_t*>(tova_std_vhandle_lock(TContent_Content(request.fContent)));
    if (out_data && body) *out_data = body + record->fContentOffset;
    return record;
}

void TScatterContent_UnlockBlock(TScatterContent* self, tova_pix block)
{
    const iTScatterBlockSlot slot = TTree_ReadItem<iTScatterBlockSlot>(&self->fTree, block);
    TScatterBlock* record = slot.fRecord;
    if (!record || record->fLockCount <= 0) return;
    record->fLockCount -= 1;
    if (slot.fBuffer) {
        tova_std_handle_unlock(slot.fBuffer);
        return;
    }
    const tova_pix req = iTScatterContent_WordPix(record->fRequestPix);
    TScatterRequest request = iTScatterContent_ReadRequest(self, req);
    if (request.fContent) {
        request.fLockCount -= 1;
        TTree_WriteItem(&self->fTree, req, request);
        tova_std_vhandle_unlock(TContent_Content(request.fContent));
    }
}

void TScatterContent_ReleaseBlock(TScatterContent* self, tova_pix block)
{
    const TScatterBlockItem item = iTScatterContent_ReadBlock(self, block);
    const bool held = item.fBlock.fLockCount > 0 || (item.fBlock.fFlag & TOVA_SCTBLK_FLAG_PINNED);
    if (held) return;
    if (item.fBuffer) {
        iTScatterContent_RemoveBlock(self, block);
        return;
    }
    const tova_pix req = iTScatterContent_WordPix(item.fBlock.fRequestPix);
    const TScatterRequest request = iTScatterContent_ReadRequest(self, req);
    if (request.fLockCount > 0 || (request.fFlag & TOVA_SCTREQ_FLAG_KEEP)) return;
    iTScatterContent_RemoveRequest(self, req);
}

tova_bool TScatterContent_IsRequested(TScatterContent* self, int32_t offset)
{
    if (TScatterContent_IsNoRange(self)) return iTScatterContent_OpenWholeBodyRequest(self) ? tova_true : tova_false;
    const tova_pix req = RequestCovering(self, offset);
    if (!req) return tova_false;
    if (iTScatterContent_ReadRequest(self, req).fFlag & TOVA_SCTREQ_FLAG_DONE) {
        iTScatterContent_RemoveRequest(self, req);
        return tova_false;
    }
    return tova_true;
}

tova_bool TScatterContent_FindRequested(TScatterContent* self, int32_t offset)
{
    if (TScatterContent_IsNoRange(self)) return iTScatterContent_OpenWholeBodyRequest(self) ? tova_true : tova_false;
    const tova_pix req = RequestCovering(self, offset);
    return req && !(iTScatterContent_ReadRequest(self, req).fFlag & TOVA_SCTREQ_FLAG_DONE) ? tova_true : tova_false;
}

// ---- Whole-document queries ----

int32_t TScatterContent_Purge(TScatterContent* self)
{
    tova_pix pix = TTree_FirstChild(&self->fTree, self->fBlockRoot);
    while (pix) {
        const tova_pix next = TTree_Next(&self->fTree, pix);
        const TScatterBlockItem item = iTScatterContent_ReadBlock(self, pix);
        if (item.fBuffer && item.fBlock.fLockCount == 0 && !(item.fBlock.fFlag & TOVA_SCTBLK_FLAG_PINNED))
            iTScatterContent_RemoveBlock(self, pix);
        pix = next;
    }
    tova_pix req = TTree_FirstChild(&self->fTree, self->fRequestRoot);
    while (req) {
        const tova_pix next = TTree_Next(&self->fTree, req);
        const TScatterRequest request = iTScatterContent_ReadRequest(self, req);
        if (request.fLockCount == 0 && !(request.fFlag & TOVA_SCTREQ_FLAG_KEEP)) iTScatterContent_RemoveRequest(self, req);
        req = next;
    }
    return self->fCurrentLength;
}

tova_bool TScatterContent_IsComplete(TScatterContent* self)
{
    if (self->fContentLength < 0) return tova_false;
    int32_t mark = 0;
    for (tova_pix pix = TTree_FirstChild(&self->fTree, self->fBlockRoot); pix; pix = TTree_Next(&self->fTree, pix)) {
        const TScatterRange r = iTScatterContent_ReadBlock(self, pix).fBlock.fRange;
        if (r.off > mark) return tova_false;
        const int32_t end = iTScatterRange_End(r);
        if (end > mark) mark = end;
    }
    return mark >= self->fContentLength ? tova_true : tova_false;
}

tova_bool TScatterContent_IsIdle(TScatterContent* self)
{
    for (tova_pix req = TTree_FirstChild(&self->fTree, self->fRequestRoot); req; req = TTree_Next(&self->fTree, req)) {
        const uint32_t flag = iTScatterContent_ReadRequest(self, req).fFlag;
        if (iTScatterRequest_IsOpen(flag)) return tova_false;
    }
    return tova_true;
}

int32_t TScatterContent_GapLength(TScatterContent* self, int32_t offset)
{
    int32_t gap = self->fContentLength - offset;
    if (gap < 0) gap = 0;
    auto consider = [&](const TScatterRange& r) {
        if (iTScatterRange_End(r) <= offset) return;
        if (r.off <= offset) gap = 0;
        else if (r.off - offset < gap) gap = r.off - offset;
    };
    for (tova_pix pix = TTree_FirstChild(&self->fTree, self->fBlockRoot); pix; pix = TTree_Next(&self->fTree, pix))
        consider(iTScatterContent_ReadBlock(self, pix).fBlock.fRange);
    const bool whole_mode = TScatterContent_IsNoRange(self);
    const tova_pix whole = whole_mode ? iTScatterContent_OpenWholeBodyRequest(self) : tova_pix_nil;
    for (tova_pix req = TTree_FirstChild(&self->fTree, self->fRequestRoot); req; req = TTree_Next(&self->fTree, req)) {
        if (whole_mode && req != whole) continue;
        for (tova_pix w = TTree_FirstChild(&self->fTree, req); w; w = TTree_Next(&self->fTree, w))
            consider(iTScatterContent_ReadWanted(self, w));
    }
    return gap;
}

tova_bool TScatterContent_SubtractStored(TScatterContent* self, TScatterRangeListK* list)
{
    const TScatterRange document{0, self->fContentLength < 0 ? 0 : self->fContentLength};
    TScatterRangeList_Clip(list, &document);
    for (tova_pix pix = TTree_FirstChild(&self->fTree, self->fBlockRoot); pix; pix = TTree_Next(&self->fTree, pix)) {
        const TScatterRange r = iTScatterContent_ReadBlock(self, pix).fBlock.fRange;
        if (!TScatterRangeList_Subtract(list, &r)) return tova_false;
    }
    return tova_true;
}

void TScatterContent_CallNoBlockProc(TScatterContent* self, int32_t offset)
{
    if (self->fNoBlockProc) self->fNoBlockProc(self->fClientData, offset);
}

int32_t TScatterContent_DebugCurrentLength(TScatterContent* self)
{
    int32_t sum = 0;
    for (tova_pix pix = TTree_FirstChild(&self->fTree, self->fBlockRoot); pix; pix = TTree_Next(&self->fTree, pix))
        sum += iTScatterContent_ReadBlock(self, pix).fBlock.fRange.len;
    return sum;
}

void TScatterContent_DebugDump(TScatterContent* self)
{
    auto print_url = [](const char* label, TURLString url) {
        if (!url) return;
        TURLStringText text(url);
        tovaDebugPrintfPeer("%s = %.*s\n", label, int(text.Length()), text.Text());
    };
    print_url("url", self->fURL);
    print_url("redirect url", self->fRedirectURL);
    if (self->fLastModified) {
        TovaLocked<const char, TString> text(self->fLastModified);
        tovaDebugPrintfPeer("last modified = %s\n", text.get());
    }
    tovaDebugPrintfPeer("CurrentLength / ContentLength = %d/%d\n", self->fCurrentLength, self->fContentLength);
    for (tova_pix pix = TTree_FirstChild(&self->fTree, self->fBlockRoot); pix; pix = TTree_Next(&self->fTree, pix)) {
        const TScatterBlock block = iTScatterContent_ReadBlock(self, pix).fBlock;
        tovaDebugPrintfPeer("[%d,%d(%d:%d)]\n", block.fRange.off, block.fRange.len, block.fLockCount,
                            block.fFlag & TOVA_SCTBLK_FLAG_PINNED);
    }
    tovaDebugPrintfPeer("\n");
    TOVA_ASSERT(self->fCurrentLength == TScatterContent_DebugCurrentLength(self));
}

// ---- Range requests ----

tova_bool TScatterContent_AddRange(TScatterContent* self, int32_t off, int32_t len, tova_bool keep)
{
    tova_pix req = TTree_FirstChild(&self->fTree, self->fRequestRoot);
    while (req && (iTScatterContent_ReadRequest(self, req).fFlag & TOVA_SCTREQ_FLAG_OPENED)) req = TTree_Next(&self->fTree, req);
    if (!req) {
        req = TTree_NewZeroItem(&self->fTree, int32_t(sizeof(TScatterRequest)));
        if (!req) return tova_false;
        TTree_ChainChildAfter(&self->fTree, self->fRequestRoot, TTree_LastChild(&self->fTree, self->fRequestRoot), req);
    }
    const tova_pix wanted = iTScatterContent_NewWantedItem(self, TScatterRange{off, len});
    if (!wanted) return tova_false;
    if (keep) {
        TScatterRequest request = iTScatterContent_ReadRequest(self, req);
        request.fFlag |= TOVA_SCTREQ_FLAG_KEEP;
        TTree_WriteItem(&self->fTree, req, request);
    }
    TTree_ChainChildAfter(&self->fTree, req, TTree_LastChild(&self->fTree, req), wanted);
    return tova_true;
}

tova_bool iTScatterContent_MakeRangeHeader(TScatterContent* self, tova_pix request, char** out_value)
{
    *out_value = nullptr;
    int32_t count = 0;
    for (tova_pix w = TTree_FirstChild(&self->fTree, request); w; w = TTree_Next(&self->fTree, w)) count++;
    // "bytes=" plus at most 23 bytes per item: two 10-digit numbers, "-" and ",".
    const int32_t room = 8 + count * 24;
    auto* text = static_cast<char*>(tova_std_memory_alloc(room));
    if (!text) return tova_false;
    int32_t at = snprintf(text, size_t(room), "bytes=");
    for (tova_pix w = TTree_FirstChild(&self->fTree, request); w; w = TTree_Next(&self->fTree, w)) {
        const TScatterRange r = iTScatterContent_ReadWanted(self, w);
        const char* comma = w == TTree_FirstChild(&self->fTree, request) ? "" : ",";
        if (r.len == TOVA_SCTRANGE_TO_END)
            at += snprintf(text + at, size_t(room - at), "%s%d-", comma, r.off);
        else
            at += snprintf(text + at, size_t(room - at), "%s%d-%d", comma, r.off, iTScatterRange_End(r) - 1);
    }
    *out_value = text;
    return tova_true;
}

// ---- Range lists ----

tova_bool TScatterRangeList_Initialize(TScatterRangeListK* list)
{
    return TSpecList_Initialize(list, int32_t(sizeof(TScatterRange)));
}

void TScatterRangeList_Clear(TScatterRangeListK* list) { TList_Clear(list); }

tova_pix TScatterRangeList_Add(TScatterRangeListK* list, const TScatterRange* range)
{
    const int32_t end = iTScatterRange_End(*range);
    for (tova_pix pix = TList_Last(list); pix; pix = TList_Prev(list, pix)) {
        const TScatterRange item = RangeAt(list, pix);
        if (iTScatterRange_End(item) < range->off) return TSpecList_AppendAfter(list, pix, range);
        if (item.off > end) continue;
        TScatterRange merged{};
        TScatterRange_Union(&item, range, &merged);
        TBag_SetSpec(&list->fBag, pix, &merged);
        return pix;
    }
    return TSpecList_AppendAfter(list, tova_pix_nil, range);
}

int32_t TScatterRangeList_TotalLength(TScatterRangeListK* list)
{
    int32_t total = 0;
    for (tova_pix pix = TList_First(list); pix; pix = TList_Next(list, pix)) total += RangeAt(list, pix).len;
    return total;
}

void TScatterRangeList_Clip(TScatterRangeListK* list, const TScatterRange* range)
{
    tova_pix pix = TList_First(list);
    while (pix) {
        const tova_pix next = TList_Next(list, pix);
        const TScatterRange item = RangeAt(list, pix);
        TScatterRange common{};
        if (TScatterRange_Intersect(&item, range, &common))
            TBag_SetSpec(&list->fBag, pix, &common);
        else
            TList_DeleteItem(list, pix);
        pix = next;
    }
}

tova_bool TScatterRangeList_Subtract(TScatterRangeListK* list, const TScatterRange* range)
{
    tova_pix pix = TList_First(list);
    while (pix) {
        const tova_pix next = TList_Next(list, pix);
        const TScatterRange item = RangeAt(list, pix);
        TScatterRange parts[2]{};
        const int32_t count = TScatterRange_Subtract(&item, range, parts);
        if (count == 0) {
            TList_DeleteItem(list, pix);
        } else {
            TBag_SetSpec(&list->fBag, pix, &parts[0]);
            if (count == 2 && !TSpecList_AppendAfter(list, pix, &parts[1])) return tova_false;
        }
        pix = next;
    }
    return tova_true;
}

