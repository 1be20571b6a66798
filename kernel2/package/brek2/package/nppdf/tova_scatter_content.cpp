// The sparse content cache: blocks, requests and what the responses bring.
#include "tova_scatter_content.h"

#include "tova/libtova/clib/tova_clib.h"
#include "tova/libtova/memory/tova_memory.h"
#include "tova/libtova/util/tova_inet_header.h"
#include "tova/libwww/browser/tova_content_standin.h"
#include "kernel/generation.h"

#include "tova_scatter_content_neighbours.h"

namespace tova2 {

namespace {

constexpr int32_t kWholeSwitchBytes = 1024;  // a 200 answer this long is taken as the document
constexpr int32_t kHeaderContentType = 51;

// The pointer is followed without a test, so the table must be set before a request is sent,
// adopted or ended.
const TScatterContentNet& Net() { return *gTova2ScatterContentNet; }

// Tree items are 4-byte aligned: records with pointers are copied in and out.
template <class T>
T ItemGet(TTree* tree, tova_pix pix)
{
    // The item is locked only for the copy, so the caller gets a value and no pointer into the
    // tree. A changed copy has no effect until it is written back.
    T value{};
    const void* at = TTree_LockItem(tree, pix);
    tova_mem_copy(&value, at, int32_t(sizeof(T)));
    TTree_UnlockItem(tree, pix);
    return value;
}

template <class T>
void ItemPut(TTree* tree, tova_pix pix, const T& value)
{
    void* at = TTree_LockItem(tree, pix);
    tova_mem_copy(at, &value, int32_t(sizeof(T)));
    TTree_UnlockItem(tree, pix);
}

// Gives nil when the node cannot be made. The new node has no parent yet; the caller has to chain
// it.
template <class T>
tova_pix ItemNew(TTree* tree, const T& value)
{
    TovaMemoryFromScope from(TOVA_SCTCNT_MEMFROM);
    const tova_pix pix = TTree_AddNode(tree, int32_t(sizeof(T)));
    if (pix) ItemPut(tree, pix, value);
    return pix;
}

// The tree holds a pointer to each block's record, so this gives the record itself and changes to
// it count at once.
TScatterBlock* BlockOf(TScatterContent* self, tova_pix pix) { return ItemGet<TScatterBlock*>(&self->fTree, pix); }
// Gives a copy, unlike BlockOf: a change is lost unless PutRequest stores it.
TScatterRequest RequestOf(TScatterContent* self, tova_pix pix) { return ItemGet<TScatterRequest>(&self->fTree, pix); }
void PutRequest(TScatterContent* self, tova_pix pix, const TScatterRequest& r) { ItemPut(&self->fTree, pix, r); }
TScatterWanted WantedOf(TScatterContent* self, tova_pix pix) { return ItemGet<TScatterWanted>(&self->fTree, pix); }

// Sent and not finished. A request still waiting to be sent and one that has ended both answer
// false.
bool IsOutstanding(uint32_t flag)
{
    return (flag & (TOVA_SCTREQ_FLAG_SENT | TOVA_SCTREQ_FLAG_FINISHED)) == TOVA_SCTREQ_FLAG_SENT;
}

// One past the last byte, in 64 bits: an open-ended range has the length TOVA_INT_MAX, and any
// offset above 0 would overflow an int32.
int64_t EndOf(const TByteRange& r) { return int64_t(r.off) + r.len; }

void ResponseDone(TScatterContent* self, TContent* content)
{
    if (self->fResponseDoneProc) self->fResponseDoneProc(self->fUserData, content);
}

// Ranges can arrive in any order, so a lower offset leaves the highest one in place.
void RaiseLastOffset(TScatterContent* self, int32_t last)
{
    if (self->fLastOffset < last) self->fLastOffset = last;
}

// ---- Blocks ---------------------------------------------------------------------------

tova_pix InsertBlock(TScatterContent* self, const TScatterBlock& block, bool received)
{
    TovaMemoryFromScope from(TOVA_SCTCNT_MEMFROM);
    // The record lies outside the tree, so TScatterContent_LockBlock can hand out its address
    // while nodes come and go.
    auto* record = static_cast<TScatterBlock*>(tova_std_memory_zeroalloc(int32_t(sizeof(TScatterBlock))));
    if (!record) return tova_pix_nil;
    const tova_pix pix = ItemNew<TScatterBlock*>(&self->fTree, record);
    // On failure the caller's buffer is left alone, so the caller still has to free it.
    if (!pix) {
        tova_std_memory_free(record);
        return tova_pix_nil;
    }
    *record = block;
    // Set after the copy, which would otherwise overwrite both fields.
    record->fOwner = self->fSelf;
    record->fPix = pix;
    // After every block whose offset is not greater: equal offsets keep their order.
    tova_pix after = TTree_LastChild(&self->fTree, self->fBlockRoot);
    while (after && BlockOf(self, after)->fRange.off > block.fRange.off) after = TTree_Prev(&self->fTree, after);
    // With blocks at 0, 100 and 300, a new one at 100 passes 300 from the end and stops behind the
    // old 100, giving 0, 100, 100, 300. TScatterContent_IsComplete depends on this rising order.
    TTree_ChainChildAfter(&self->fTree, self->fBlockRoot, after, pix);
    // Counts block lengths and not distinct bytes, so overlapping blocks count twice.
    self->fCurrentLength += block.fRange.len;
    if (self->fBlockProc)
        self->fBlockProc(self->fUserData, block.fRange.off, block.fRange.len, self->fContentLength, 1);
    // The printed end is inclusive: offset 0 with length 100 prints [0 99].
    if (received)
        tovaDebugPrintfPeer("available [%d %d]\n", block.fRange.off, int32_t(EndOf(block.fRange) - 1));
    return pix;
}

// Makes a block without a buffer: its bytes stay in the request's response, `content_offset` bytes
// into the data. The block is therefore readable only while the request keeps its content.
tova_pix AddReceived(TScatterContent* self, tova_pix request, int32_t off, int32_t len, int32_t content_offset)
{
    const TScatterRequest r = RequestOf(self, request);
    TScatterBlock block{};
    // The pin comes from the request as a whole, not from the single range that asked for these
    // bytes.
    block.fFlag = (r.fFlag & TOVA_SCTREQ_FLAG_PINNED) ? TOVA_SCTBLK_FLAG_PINNED : 0;
    block.fRange = {off, len};
    block.fRequestPix = request;
    block.fContentOffset = content_offset;
    return InsertBlock(self, block, true);
}

// Does not test the lock count; callers must know that no reader holds the record, since it is
// freed here.
void RemoveBlockNode(TScatterContent* self, tova_pix pix)
{
    TScatterBlock* block = BlockOf(self, pix);
    // A block's bytes lie either in its own buffer or in a request's response, not in both.
    TOVA_ASSERT(!(block->fBuffer && block->fRequestPix));
    self->fCurrentLength -= block->fRange.len;
    // Reported with -1, the counterpart of the 1 on insertion, while the record can still be read.
    if (self->fBlockProc)
        self->fBlockProc(self->fUserData, block->fRange.off, block->fRange.len, self->fContentLength, -1);
    if (block->fBuffer) tova_std_handle_free(block->fBuffer);
    TTree_Remove(&self->fTree, pix);
    tova_std_memory_free(block);
}

// The first match is enough for a whole-document request, which has a single block that grows.
tova_pix BlockOfRequest(TScatterContent* self, tova_pix request)
{
    for (tova_pix b = TTree_FirstChild(&self->fTree, self->fBlockRoot); b; b = TTree_Next(&self->fTree, b))
        if (BlockOf(self, b)->fRequestPix == request) return b;
    return tova_pix_nil;
}

// ---- Requests -------------------------------------------------------------------------

void FinishRequest(TScatterContent* self, tova_pix pix)
{
    TScatterRequest r = RequestOf(self, pix);
    // Lets callers end a request without knowing its state, and takes the progress count back once
    // for each request that raised it.
    if (!IsOutstanding(r.fFlag)) return;
    if (r.fContent) {
        Net().fProgress(self->fPane, r.fContent, -1);
        // Stops the transfer only. The content stays, because blocks may still read what has
        // arrived.
        Net().fAbort(r.fContent);
    }
    r.fFlag |= TOVA_SCTREQ_FLAG_FINISHED;
    PutRequest(self, pix, r);
}

void ReleaseRequest(TScatterContent* self, tova_pix pix)
{
    // Ended first, so that the progress count is taken back while the content still exists.
    FinishRequest(self, pix);
    // Read after FinishRequest, which stores its own changed copy; writing back an older one would
    // lose the finished flag.
    TScatterRequest r = RequestOf(self, pix);
    TOVA_ASSERT(r.fLockCount == 0);
    // A content whose data a reader holds locked stays until that lock ends.
    if (r.fLockCount != 0 || !r.fContent) return;
    Net().fRelease(r.fContent);
    // The null pointer marks the content as gone, and TScatterContent_LockBlock tests for it
    // before reading.
    r.fContent = nullptr;
    PutRequest(self, pix, r);
}

// With every block that reads from it; false (nothing removed) while one of
// them is locked, since its reader still holds the record.
bool RemoveRequest(TScatterContent* self, tova_pix pix)
{
    // The first pass only checks. A locked block found late would otherwise leave the request with
    // part of its blocks removed.
    for (tova_pix b = TTree_FirstChild(&self->fTree, self->fBlockRoot); b; b = TTree_Next(&self->fTree, b)) {
        const TScatterBlock* block = BlockOf(self, b);
        const bool remove = block->fRequestPix == pix;
        TOVA_IF_THEN(remove, block->fLockCount == 0);
        if (remove && block->fLockCount != 0) return false;
    }
    tova_pix b = TTree_FirstChild(&self->fTree, self->fBlockRoot);
    while (b) {
        // Taken before the removal, after which `b` is no longer a node to walk on from.
        const tova_pix next = TTree_Next(&self->fTree, b);
        if (BlockOf(self, b)->fRequestPix == pix) RemoveBlockNode(self, b);
        b = next;
    }
    // After the blocks, so that none is left pointing at a released content.
    ReleaseRequest(self, pix);
    TScatterRequest r = RequestOf(self, pix);
    if (r.fContent) {  // kept by a lock that was never undone
        Net().fRelease(r.fContent);
        r.fContent = nullptr;
    }
    TTree_Remove(&self->fTree, pix);
    return true;
}

// The request starts without flags, which makes it a waiting one until SendRequest marks it as
// sent.
tova_pix NewRequest(TScatterContent* self)
{
    const tova_pix pix = ItemNew(&self->fTree, TScatterRequest{});
    if (pix) TTree_ChainChildBefore(&self->fTree, self->fRequestRoot, tova_pix_nil, pix);
    return pix;
}

// TScatterContent_RequestWhole asks this so that two transfers of the whole document do not run at
// once.
tova_pix OutstandingWhole(TScatterContent* self)
{
    for (tova_pix q = TTree_FirstChild(&self->fTree, self->fRequestRoot); q; q = TTree_Next(&self->fTree, q)) {
        const TScatterRequest r = RequestOf(self, q);
        if (IsOutstanding(r.fFlag) && (r.fFlag & TOVA_SCTREQ_FLAG_WHOLE)) return q;
    }
    return tova_pix_nil;
}

// Appends the decimal text of a non-negative value.
int32_t PutDecimal(char* at, int32_t value)
{
    char digits[12];
    int32_t n = 0;
    // Runs at least once, so that 0 yields a digit.
    do {
        digits[n++] = char('0' + value % 10);
        value /= 10;
    } while (value > 0);
    // The digits were cut off from the right: 305 was stored as 5, 0, 3 and is written back to
    // front.
    for (int32_t i = 0; i < n; ++i) at[i] = digits[n - 1 - i];
    return n;
}

// "bytes=a-b,c-" of the request's ranges, NUL-terminated, in a new block.
char* MakeRangeValue(TScatterContent* self, tova_pix request)
{
    // Ranges are counted first to size the block in one allocation; the caller frees it.
    int32_t count = 0;
    for (tova_pix w = TTree_FirstChild(&self->fTree, request); w; w = TTree_Next(&self->fTree, w)) ++count;
    TovaMemoryFromScope from(TOVA_SCTCNT_MEMFROM);
    // A range takes at most 10 digits, a dash, 10 digits and a comma, which is 22 and fits the 23
    // set aside for each. The rest is for the prefix and the final NUL.
    auto* text = static_cast<char*>(tova_std_memory_alloc(7 + count * 23 + 1));
    if (!text) return nullptr;
    tova_mem_copy(text, "bytes=", 6);
    int32_t at = 6;
    for (tova_pix w = TTree_FirstChild(&self->fTree, request); w; w = TTree_Next(&self->fTree, w)) {
        const TByteRange r = WantedOf(self, w).fRange;
        // `at` is still 6 before the first range, so commas come only between ranges.
        if (at > 6) text[at++] = ',';
        at += PutDecimal(text + at, r.off);
        text[at++] = '-';
        // The end in the header is inclusive: offset 100 with length 50 becomes 100-149. A length
        // of TOVA_INT_MAX means up to the end of the document and stops after the dash.
        if (r.len != TOVA_INT_MAX) at += PutDecimal(text + at, int32_t(EndOf(r) - 1));
    }
    text[at] = 0;
    return text;
}

// On false the request is left without the sent flag, so it still counts as waiting.
bool SendRequest(TScatterContent* self, tova_pix pix)
{
    // In no-range mode the request goes out without a range, and its answer is read by TakeWhole.
    const bool whole = TScatterContent_IsNoRange(self);
    char* range = nullptr;
    if (!whole) {
        range = MakeRangeValue(self, pix);
        if (!range) return false;
        tovaDebugPrintfPeer("range: %s\n", range);
    }
    // Once a redirect is known, further requests go straight to its target.
    const TFixedString url = self->fRedirectURL ? self->fRedirectURL : self->fURL;
    TContent* content = nullptr;
    // The stored validator goes along only with a range request, where the bytes must fit those
    // already held.
    const int32_t opened = Net().fOpen(self->fBrowser, url, range, whole ? TString{} : self->fLastModified, &content);
    // Freed before the outcome is tested, so a failed opening does not leak the text.
    if (range) tova_std_memory_free(range);
    if (opened != TOVA_E_OK || !content) return false;
    TScatterRequest r = RequestOf(self, pix);
    r.fContent = content;
    // The whole flag later decides between TakeWhole and TakeRange, so it is set together with the
    // sent flag.
    r.fFlag |= TOVA_SCTREQ_FLAG_SENT | (whole ? TOVA_SCTREQ_FLAG_WHOLE : 0);
    PutRequest(self, pix, r);
    // Counted up only after success; FinishRequest counts it down again.
    Net().fProgress(self->fPane, content, 1);
    return true;
}

// Keeps `keep` (or none) as the whole-content request and drops the rest.
void SwitchToWhole(TScatterContent* self, tova_pix keep)
{
    for (tova_pix q = TTree_FirstChild(&self->fTree, self->fRequestRoot); q; q = TTree_Next(&self->fTree, q)) {
        TScatterRequest r = RequestOf(self, q);
        if (q == keep) {
            // The kept request stays outstanding, so its running transfer goes on and later passes
            // read it with TakeWhole. Its wanted ranges are dropped, as the answer is no longer
            // tied to them.
            r.fFlag |= TOVA_SCTREQ_FLAG_WHOLE;
            PutRequest(self, q, r);
            while (const tova_pix w = TTree_FirstChild(&self->fTree, q)) TTree_Remove(&self->fTree, w);
        } else if (r.fLockCount == 0 && !(r.fFlag & TOVA_SCTREQ_FLAG_PINNED)) {
            ReleaseRequest(self, q);
        } else {
            // A locked or pinned request only has its transfer stopped; its content stays for the
            // blocks that read from it.
            FinishRequest(self, q);
        }
    }
    // From here on TScatterContent_AddRange and TScatterContent_SendRequests refuse, and
    // TScatterContent_RequestWhole is allowed.
    self->fFlag |= TOVA_SCTCNT_FLAG_NO_RANGE;
}

// ---- Received data --------------------------------------------------------------------

struct TLine {
    int32_t fStart;
    int32_t fLength;  // without the line break
    int32_t fNext;    // after the line break, or the end
    bool fBroken;     // a line break ended it
};

// The line at `at` as the core's line cutter cuts it (CR, LF, CR LF).
TLine LineAt(const char* data, int32_t length, int32_t at)
{
    TLine line{at, 0, length, false};
    for (int32_t i = at; i < length; ++i) {
        if (data[i] == '\r' || data[i] == '\n') {
            line.fLength = i - at;
            line.fBroken = true;
            // CR LF counts as one break: in a line of two characters ended by CR LF the next line
            // starts at 4, after a lone CR or LF at 3.
            line.fNext = (data[i] == '\r' && i + 1 < length && data[i + 1] == '\n') ? i + 2 : i + 1;
            return line;
        }
    }
    // No break before the end: the line takes the rest and fNext stays at `length`, which ends the
    // callers' loops.
    line.fLength = length - at;
    return line;
}

// When no delimiter is found, both positions are the length of the data.
struct TDelimiter {
    bool fFound;
    // Two dashes follow the boundary, which ends the last part.
    bool fClosing;
    int32_t fStart;  // of the delimiter line
    int32_t fNext;   // after it
};

TDelimiter FindDelimiter(const char* data, int32_t length, int32_t at, const char* boundary, int32_t boundary_length)
{
    while (at < length) {
        const TLine line = LineAt(data, length, at);
        // Tested at line starts only. With the boundary abc, the line --abc opens a part and
        // --abc-- closes the body.
        if (line.fLength >= 2 + boundary_length && data[at] == '-' && data[at + 1] == '-' &&
            tova_ss_equal_ss(data + at + 2, boundary_length, boundary, boundary_length)) {
            const int32_t rest = line.fLength - 2 - boundary_length;
            const char* after = data + at + 2 + boundary_length;
            return {true, rest >= 2 && after[0] == '-' && after[1] == '-', at, line.fNext};
        }
        // The next line starts at least one byte further on, so the loop comes to an end.
        at = line.fNext;
    }
    return {false, false, length, length};
}

// The "boundary" parameter of a Content-Type value, quotes removed.
bool FindBoundary(const char* value, int32_t length, const char** out, int32_t* out_length)
{
    int32_t at = -1;
    // The name is found anywhere in the value and in any letter case; the next loop then skips to
    // its equals sign.
    for (int32_t i = 0; i + 8 <= length; ++i)
        if (tova_ss_iequal_ss(value + i, 8, "boundary", 8)) {
            at = i + 8;
            break;
        }
    if (at < 0) return false;
    while (at < length && value[at] != '=') ++at;
    if (at >= length) return false;
    const char* text = value + at + 1;
    // The parameter runs to the next semicolon or the end. The result points into `value` and is
    // no copy, so it lives only as long as that text.
    int32_t n = 0;
    while (at + 1 + n < length && text[n] != ';') ++n;
    tova_ss_strip(&text, &n);
    if (n > 0 && text[0] == '"') {
        ++text;
        --n;
    }
    if (n > 0 && text[n - 1] == '"') --n;
    // An empty boundary is refused, since every line beginning with two dashes would then pass for
    // a delimiter.
    if (n <= 0) return false;
    *out = text;
    *out_length = n;
    return true;
}

// One part: its headers, then its data; -6 when its block cannot be stored.
// `restart` becomes the offset of a delimiter that follows an unterminated
// part's range data without a line break, or -1.
int32_t TakePart(TScatterContent* self, tova_pix request, const char* data, int32_t start, int32_t end,
                 bool unterminated, int32_t* restart)
{
    *restart = -1;
    int32_t first = -1, last = -1, total = -1;
    int32_t at = start;
    // Stays at the end, meaning no data, unless an empty line closes the headers.
    int32_t body = end;
    while (at < end) {
        const TLine line = LineAt(data, end, at);
        if (line.fLength == 0) {
            body = line.fNext;
            break;
        }
        const char* text = data + at;
        int32_t colon = 0;
        while (colon < line.fLength && text[colon] != ':') ++colon;
        if (colon < line.fLength) {
            const char* name = text;
            int32_t name_length = colon;
            tova_ss_strip(&name, &name_length);
            // Either header name may carry the range that tells where the part's data belongs in
            // the document.
            if (tova_ss_iequal_ss(name, name_length, "content-range", 13) || tova_ss_iequal_ss(name, name_length, "range", 5))
                TContentRange_Parse(text + colon + 1, line.fLength - colon - 1, &first, &last, &total);
        }
        at = line.fNext;
    }
    if (at >= end) body = end;
    const int32_t data_length = end - body;
    // A part without a usable range is passed over and is no error, so the parts after it are
    // still read.
    if (first < 0 || last < first) return TOVA_E_OK;
    // Both ends are inclusive: 100 to 149 is 50 bytes.
    const int64_t wanted = int64_t(last) - first + 1;
    // The smaller of the announced and the present length. With 50 bytes announced and 52 present,
    // the line break before the next delimiter stays out of the block; with 30 present, a cut-off
    // answer gives a block of 30.
    const int32_t n = int32_t(wanted < data_length ? wanted : data_length);
    if (n <= 0) return TOVA_E_OK;
    // `body` is the place of the data inside the whole response, so the block needs no copy of the
    // bytes.
    if (!AddReceived(self, request, first, n, body)) return TOVA_E_NOMEM;
    RaiseLastOffset(self, first + n - 1);
    // FindDelimiter sees line starts only. When the data runs straight into the next delimiter,
    // the announced length shows where that begins, and the caller searches again from there.
    if (unterminated && data_length - n >= 2 && data[body + n] == '-' && data[body + n + 1] == '-') *restart = body + n;
    return TOVA_E_OK;
}

int32_t TakeMultipart(TScatterContent* self, tova_pix request, TContent* content, const char* type, int32_t type_length)
{
    const char* boundary = nullptr;
    int32_t boundary_length = 0;
    if (!FindBoundary(type, type_length, &boundary, &boundary_length)) return TOVA_E_GENERIC;
    // The boundary lives in the header string: copied before anything allocates.
    char kept[128];
    // A longer boundary is refused and not cut, since a shortened one would no longer be the name
    // the parts use.
    if (boundary_length > int32_t(sizeof kept)) return TOVA_E_GENERIC;
    tova_mem_copy(kept, boundary, boundary_length);
    const tova_vhandle handle = TScatterNet_Data(content);
    int32_t length = TScatterNet_CurrentLength(content);
    const int32_t size = tova_std_vhandle_size(handle);
    // The reported length is limited to what the handle holds, so the parsing stays inside the
    // locked bytes.
    if (length > size) length = size;
    const auto* data = static_cast<const char*>(tova_std_vhandle_lock(handle));
    int32_t result = TOVA_E_OK;
    // Whatever stands before the first delimiter belongs to no part and is skipped.
    TDelimiter d = FindDelimiter(data, length, 0, kept, boundary_length);
    while (d.fFound && !d.fClosing) {
        const TDelimiter next = FindDelimiter(data, length, d.fNext, kept, boundary_length);
        int32_t restart = -1;
        // A part reaches to the start of the next delimiter line, or to the end of the data when
        // none follows.
        result = TakePart(self, request, data, d.fNext, next.fFound ? next.fStart : length, !next.fFound, &restart);
        if (result != TOVA_E_OK) break;
        if (next.fFound) {
            d = next;
        } else if (restart >= 0) {
            // The restart lies behind the data just stored, so the loop moves forward.
            d = FindDelimiter(data, length, restart, kept, boundary_length);
        } else {
            break;
        }
    }
    // Errors leave the loop by a break and also come through here, so the lock is undone once. The
    // blocks keep offsets and no addresses, so they remain usable after it.
    tova_std_vhandle_unlock(handle);
    return result;
}

int32_t TakeSingle(TScatterContent* self, tova_pix request, TContent* content)
{
    int32_t first = -1, last = -1, total = -1;
    if (TContentRange_Read(content, &first, &last, &total) != TOVA_E_OK) return TOVA_E_NOMEM;
    const tova_pix w = TTree_FirstChild(&self->fTree, request);
    // A single-range answer has to begin where the request's first wanted range begins. An answer
    // for another place, or one with its ends reversed, stores nothing and is no error.
    if (!w || WantedOf(self, w).fRange.off != first || first > last) return TOVA_E_OK;
    const int64_t wanted = int64_t(last) - first + 1;
    const int32_t body = TScatterNet_CurrentLength(content);
    // A body shorter than the announced range gives a shorter block: 100 to 149 announced with 30
    // bytes received stores 30.
    const int32_t n = int32_t(wanted < body ? wanted : body);
    if (n <= 0) return TOVA_E_OK;
    // The content offset is 0, because here the body is nothing but the range itself.
    if (!AddReceived(self, request, first, n, 0)) return TOVA_E_NOMEM;
    RaiseLastOffset(self, first + n - 1);
    return TOVA_E_OK;
}

int32_t TakePartial(TScatterContent* self, tova_pix pix, TContent* content)
{
    // After a network error no block is made and the content is given up, but the owner still
    // hears that the response ended.
    if (TScatterNet_HasNetworkError(content)) {
        ResponseDone(self, content);
        ReleaseRequest(self, pix);
        return TOVA_E_OK;
    }
    if (!TScatterNet_Data(content)) {
        ReleaseRequest(self, pix);
        return TOVA_E_OK;
    }
    const char* type = nullptr;
    int32_t type_length = 0;
    int32_t result;
    if (TByteRange_ContentHeader(content, kHeaderContentType, &type, &type_length) &&
        tova_ss_iprefix_ss(type, type_length, "multipart", 9) &&
        !tova_ss_iprefix_ss(type, type_length, "application/pdf", 15)) {
        char kept[512];
        // A header value longer than the buffer is cut to 512 bytes.
        const int32_t n = type_length < int32_t(sizeof kept) ? type_length : int32_t(sizeof kept);
        tova_mem_copy(kept, type, n);
        result = TakeMultipart(self, pix, content, kept, n);
    } else {
        result = TakeSingle(self, pix, content);
        // This way out releases the content at once. The multipart branch instead passes its error
        // on after the common ending below.
        if (result == TOVA_E_NOMEM) {
            ReleaseRequest(self, pix);
            return result;
        }
    }
    // Only the first redirect is kept. The object holds the reference to the address and drops it
    // when it is deleted.
    if (!self->fRedirectURL && TScatterNet_IsRedirected(content)) {
        self->fRedirectURL = FixedString_NewFS(TScatterNet_FinalURL(content));
        self->fRedirectStatus = TScatterNet_StatusCode(content);
    }
    ResponseDone(self, content);
    // Finished and not released: the blocks just added still read from this content.
    FinishRequest(self, pix);
    return result;
}

int32_t TakeRange(TScatterContent* self, tova_pix pix)
{
    const TScatterRequest r = RequestOf(self, pix);
    // Requests that still wait or have ended are passed over, so each pass can go through all of
    // them.
    if (!IsOutstanding(r.fFlag) || !r.fContent) return TOVA_E_OK;
    TContent* content = r.fContent;
    const bool done = TScatterNet_IsDone(content);
    switch (const int32_t status = TScatterNet_StatusCode(content)) {
    // The server ignored the ranges and sends the whole document. This pass only switches the
    // mode; TakeWhole reads the data on a later one, since the request now carries the whole flag.
    case 200:
        // While loading, 1023 bytes still wait and 1024 switch. A shorter document switches once
        // it is done.
        if (done || TScatterNet_CurrentLength(content) >= kWholeSwitchBytes) {
            ResponseDone(self, content);
            SwitchToWhole(self, pix);
            return TOVA_E_OK;
        }
        tovaDebugPrintfPeer("iTScatterContent_WriteReceivedData() : WOULDBLOCK\n");
        return TOVA_E_WOULDBLOCK;
    case 301:
    case 302:
    case 303:
    case 307:
        // Only a finished answer that still has a redirect status counts as a failure; until then
        // the status may change.
        if (!done) return TOVA_E_WOULDBLOCK;
        ResponseDone(self, content);
        ReleaseRequest(self, pix);
        return TOVA_E_GENERIC;
    case 401:
    case 206:
    case -1:
        if (!done) return TOVA_E_WOULDBLOCK;
        return TakePartial(self, pix, content);
    // The server cannot serve the ranges, so the whole document is asked for instead. The order
    // matters: TScatterContent_RequestWhole refuses until SwitchToWhole has set the no-range flag.
    case 416:
        ResponseDone(self, content);
        SwitchToWhole(self, tova_pix_nil);
        return TScatterContent_RequestWhole(self) ? TOVA_E_OK : TOVA_E_NOMEM;
    // Any other status fails the request at once, without waiting for the rest of the answer.
    default:
        (void)status;
        ResponseDone(self, content);
        ReleaseRequest(self, pix);
        return TOVA_E_GENERIC;
    }
}

// Follows a growing body with one block. `forced` takes what has arrived and ends the request
// without waiting for the transfer to be done.
int32_t TakeWhole(TScatterContent* self, tova_pix pix, bool forced)
{
    const TScatterRequest r = RequestOf(self, pix);
    if (!IsOutstanding(r.fFlag) || !r.fContent) return TOVA_E_OK;
    TContent* content = r.fContent;
    if (TScatterNet_HasNetworkError(content)) {
        ResponseDone(self, content);
        ReleaseRequest(self, pix);
        return TOVA_E_OK;
    }
    const uint32_t state = TScatterNet_State(content);
    if (state & 0x8) {
        tova_pix block = BlockOfRequest(self, pix);
        if (!block) {
            // The block starts empty at offset 0 and gets its length below, on this pass and the
            // later ones.
            block = AddReceived(self, pix, 0, 0, 0);
            if (!block) {
                ReleaseRequest(self, pix);
                return TOVA_E_NOMEM;
            }
        }
        TScatterBlock* record = BlockOf(self, block);
        int32_t received = TScatterNet_CurrentLength(content);
        const int32_t size = TScatterNet_Data(content) ? tova_std_vhandle_size(TScatterNet_Data(content)) : 0;
        if (received > size) received = size;  // never more than the data holds
        // Only the growth is added: a block of 4000 with 6500 bytes received adds 2500. This keeps
        // the total equal to the sum of the block lengths.
        self->fCurrentLength += received - record->fRange.len;
        record->fRange.len = received;
        // The whole body is the document: its length is the last offset reached.
        self->fLastOffset = received;
    }
    // The block is up to date by now, so readers can use the first part of the document while the
    // rest is loading.
    if (!forced && !TScatterNet_IsDone(content)) return TOVA_E_WOULDBLOCK;
    if (TScatterNet_Data(content)) {
        ResponseDone(self, content);
        FinishRequest(self, pix);
        // A content length known earlier is kept; only -1, meaning unknown, is replaced by the
        // size of the body.
        if (self->fContentLength == -1 && (TScatterNet_State(content) & 7) == 1)
            self->fContentLength = TScatterNet_CurrentLength(content);
        return TOVA_E_OK;
    }
    ReleaseRequest(self, pix);
    return TOVA_E_OK;
}

// `format` must take a length and then a text, because the length is passed along with the
// characters.
void PrintFixed(const char* format, TFixedString fixed)
{
    const auto* block = static_cast<const TFixedStringBlock*>(tova_std_handle_lock(fixed));
    tovaDebugPrintfPeer(format, block->fLength, block->fText);
    tova_std_handle_unlock(fixed);
}

}  // namespace

// ---- Life and settings ------------------------------------------------------------------

TScatterContent* TScatterContent_New(TBrowser* browser, TBrowserPane* pane)
{
    TovaMemoryFromScope from(TOVA_SCTCNT_MEMFROM);
    auto* self = static_cast<TScatterContent*>(tova_std_memory_zeroalloc(int32_t(sizeof(TScatterContent))));
    if (!self) return nullptr;
    self->fSelf = self;
    self->fBrowser = browser;
    self->fPane = pane;
    // -1 means unknown, while 0 is a known empty document, which TScatterContent_IsComplete
    // reports as complete.
    self->fContentLength = -1;
    self->fLastOffset = -1;
    if (TTree_Init(&self->fTree)) {
        self->fBlockRoot = TTree_AddZeroNode(&self->fTree, 4);
        // Blocks and requests are children of two roots in one tree. If either root cannot be
        // made, tree and object are given back and the caller gets null.
        self->fRequestRoot = self->fBlockRoot ? TTree_AddZeroNode(&self->fTree, 4) : tova_pix_nil;
        if (self->fRequestRoot) return self;
        TSpecArray_Release(&self->fTree.fBag.fNode);
    }
    tova_std_memory_free(self);
    return nullptr;
}

void TScatterContent_Delete(TScatterContent* self)
{
    if (!self) return;
    TScatterContent* iself = self;
    TOVA_ASSERT(iself->fCurrentLength == TScatterContent_DebugCurrentLength(iself->fSelf));
    if (self->fURL) TFixedString_ChangeRefCount(self->fURL, -1);
    if (self->fRedirectURL) TFixedString_ChangeRefCount(self->fRedirectURL, -1);
    if (self->fLastModified) tova_std_vhandle_free(self->fLastModified);
    // The tree holds only pointers to the block records, so the records and their buffers are
    // freed here, before the tree's storage goes.
    for (tova_pix b = TTree_FirstChild(&self->fTree, self->fBlockRoot); b; b = TTree_Next(&self->fTree, b)) {
        TScatterBlock* block = BlockOf(self, b);
        TOVA_ASSERT(block->fLockCount == 0);
        if (block->fBuffer) tova_std_handle_free(block->fBuffer);
        tova_std_memory_free(block);
    }
    for (tova_pix q = TTree_FirstChild(&self->fTree, self->fRequestRoot); q; q = TTree_Next(&self->fTree, q)) {
        FinishRequest(self, q);
        const TScatterRequest r = RequestOf(self, q);
        // The request's lock count is not looked at, so readers must have unlocked their blocks
        // before the object is deleted.
        if (r.fContent) Net().fRelease(r.fContent);
    }
    TSpecArray_Release(&self->fTree.fBag.fNode);
    tova_std_memory_free(self);
}

void TScatterContent_SetOwner(TScatterContent* self, TBrowser* browser, TBrowserPane* pane)
{
    self->fBrowser = browser;
    self->fPane = pane;
}

// Takes over the caller's reference: the count is not raised here, and TScatterContent_Delete
// drops it. The address is meant to be set once.
void TScatterContent_SetURL(TScatterContent* self, TFixedString url)
{
    TOVA_ASSERT(self->fURL == tova_handle_nil);
    if (self->fURL) TFixedString_ChangeRefCount(self->fURL, -1);
    self->fURL = url;
}

void TScatterContent_SetLastModified(TScatterContent* self, TString validator)
{
    // Also meant to be set once; the string handle is taken over and freed with the object.
    TOVA_ASSERT(self->fLastModified == tova_vhandle_nil);
    if (self->fLastModified) tova_std_vhandle_free(self->fLastModified);
    self->fLastModified = validator;
}

void TScatterContent_SetNotifyProcs(TScatterContent* self, void* user, TScatterContentDataNeededProc data_needed,
                                    TScatterContentResponseDoneProc response_done)
{
    self->fUserData = user;
    self->fDataNeededProc = data_needed;
    self->fResponseDoneProc = response_done;
}

// The procedure gets the user pointer given to TScatterContent_SetNotifyProcs, so that one has to
// be set too.
void TScatterContent_SetBlockProc(TScatterContent* self, TScatterContentBlockProc proc) { self->fBlockProc = proc; }

// Only tells the owner; it neither queues nor sends a request itself.
void TScatterContent_NotifyDataNeeded(TScatterContent* self, int32_t offset)
{
    if (self->fDataNeededProc) self->fDataNeededProc(self->fUserData, offset);
}

tova_bool TScatterContent_IsNoRange(const TScatterContent* self) { return (self->fFlag & TOVA_SCTCNT_FLAG_NO_RANGE) != 0; }

void TScatterContent_SetNoRange(TScatterContent* self) { self->fFlag |= TOVA_SCTCNT_FLAG_NO_RANGE; }

// ---- Requests ---------------------------------------------------------------------------

tova_bool TScatterContent_AddRange(TScatterContent* self, int32_t offset, int32_t length, tova_bool pinned)
{
    TOVA_ASSERT(!TScatterContent_IsNoRange(self));
    // A range needs a length of at least 1, and in no-range mode there is nothing to add it to.
    if (TScatterContent_IsNoRange(self) || offset < 0 || length <= 0) return tova_false;
    // The first request not sent yet collects the ranges, so those added between two calls of
    // TScatterContent_SendRequests go out together in one header.
    tova_pix request = TTree_FirstChild(&self->fTree, self->fRequestRoot);
    while (request && (RequestOf(self, request).fFlag & TOVA_SCTREQ_FLAG_SENT)) request = TTree_Next(&self->fTree, request);
    if (!request && !(request = NewRequest(self))) return tova_false;
    const tova_pix wanted = ItemNew(&self->fTree, TScatterWanted{pinned ? TOVA_SCTBLK_FLAG_PINNED : 0, {offset, length}});
    if (!wanted) return tova_false;
    // One pinned range pins the whole request, which keeps TScatterContent_Purge from removing it.
    if (pinned) {
        TScatterRequest r = RequestOf(self, request);
        r.fFlag |= TOVA_SCTREQ_FLAG_PINNED;
        PutRequest(self, request, r);
    }
    TTree_ChainChildBefore(&self->fTree, request, tova_pix_nil, wanted);
    return tova_true;
}

tova_bool TScatterContent_SendRequests(TScatterContent* self)
{
    TOVA_ASSERT(!TScatterContent_IsNoRange(self));
    if (TScatterContent_IsNoRange(self)) return tova_false;
    for (tova_pix q = TTree_FirstChild(&self->fTree, self->fRequestRoot); q; q = TTree_Next(&self->fTree, q)) {
        if (RequestOf(self, q).fFlag & TOVA_SCTREQ_FLAG_SENT) continue;
        // Stops at the first failure. Requests already sent stay sent, and the others still wait
        // for another call.
        if (!SendRequest(self, q)) return tova_false;
    }
    return tova_true;
}

tova_bool TScatterContent_RequestWhole(TScatterContent* self)
{
    TOVA_ASSERT(TScatterContent_IsNoRange(self));
    // Also false while a whole-document transfer is running, so a caller cannot tell from the
    // result alone that sending failed.
    if (!TScatterContent_IsNoRange(self) || OutstandingWhole(self)) return tova_false;
    const tova_pix request = NewRequest(self);
    if (!request) return tova_false;
    if (SendRequest(self, request)) return tova_true;
    // A request that could not be sent is taken out again, since TScatterContent_SendRequests does
    // not send it in no-range mode.
    TTree_Remove(&self->fTree, request);
    return tova_false;
}

// Takes on a transfer begun elsewhere as the source of the whole document, without opening one.
// The cache works on a duplicate of its own and releases that with the request.
int32_t TScatterContent_AdoptContent(TScatterContent* self, TContent* content)
{
    TOVA_ASSERT(!TScatterContent_IsNoRange(self));
    if (TScatterContent_IsNoRange(self)) return TOVA_E_GENERIC;
    const tova_pix request = NewRequest(self);
    if (!request) return TOVA_E_NOMEM;
    TContent* kept = Net().fDuplicate(content);
    if (!kept) {
        // Without a content the new request has no use, so the list is put back as it was.
        TTree_Remove(&self->fTree, request);
        return TOVA_E_NOMEM;
    }
    PutRequest(self, request, TScatterRequest{TOVA_SCTREQ_FLAG_SENT | TOVA_SCTREQ_FLAG_WHOLE, kept, 0});
    // Counted up as for a request sent from here, because FinishRequest will count it down.
    Net().fProgress(self->fPane, kept, 1);
    self->fFlag |= TOVA_SCTCNT_FLAG_NO_RANGE;
    return TOVA_E_OK;
}

int32_t TScatterContent_WriteReceivedData(TScatterContent* self)
{
    int32_t result = TOVA_E_OK;
    // One request's error does not end the walk, so the others still take what has arrived for
    // them.
    for (tova_pix q = TTree_FirstChild(&self->fTree, self->fRequestRoot); q; q = TTree_Next(&self->fTree, q)) {
        const int32_t one = (RequestOf(self, q).fFlag & TOVA_SCTREQ_FLAG_WHOLE) ? TakeWhole(self, q, false)
                                                                             : TakeRange(self, q);
        if (one == TOVA_E_WOULDBLOCK) {
            if (result == TOVA_E_OK) result = one;
        } else if (one != TOVA_E_IOSLEEP && one != TOVA_E_NOMEM) {
            result = one;
        }
    }
    return result;
}

void TScatterContent_FinishAll(TScatterContent* self)
{
    for (tova_pix q = TTree_FirstChild(&self->fTree, self->fRequestRoot); q; q = TTree_Next(&self->fTree, q)) {
        // A whole-document request first stores what has arrived. A range request is only ended,
        // and data not yet taken from it makes no block.
        if (RequestOf(self, q).fFlag & TOVA_SCTREQ_FLAG_WHOLE)
            TakeWhole(self, q, true);
        else
            FinishRequest(self, q);
    }
}

// ---- Blocks -----------------------------------------------------------------------------

tova_pix TScatterContent_AddBlock(TScatterContent* self, int32_t offset, int32_t length, const void* bytes,
                                  tova_bool pinned)
{
    // The end is checked in 64 bits, so later sums of offset and length fit an int32.
    if (offset < 0 || length < 0 || int64_t(offset) + length > TOVA_INT_MAX) return tova_pix_nil;
    tova_handle buffer;
    {
        TovaMemoryFromScope from(TOVA_SCTCNT_MEMFROM);
        // An empty block still gets a buffer of one byte, because a block with neither buffer nor
        // request cannot be locked for reading.
        buffer = tova_std_handle_alloc(length > 0 ? length : 1);
    }
    if (!buffer) return tova_pix_nil;
    // Without `bytes` the buffer is kept but left unfilled.
    if (bytes && length > 0) {
        tova_mem_copy(tova_std_handle_lock(buffer), bytes, length);
        tova_std_handle_unlock(buffer);
    }
    TScatterBlock block{};
    block.fFlag = pinned ? TOVA_SCTBLK_FLAG_PINNED : 0;
    block.fRange = {offset, length};
    block.fBuffer = buffer;
    const tova_pix pix = InsertBlock(self, block, false);
    // Only a successful insertion takes over the buffer.
    if (!pix) tova_std_handle_free(buffer);
    return pix;
}

tova_pix TScatterContent_FindBlock(TScatterContent* self, int32_t offset)
{
    for (tova_pix b = TTree_FirstChild(&self->fTree, self->fBlockRoot); b; b = TTree_Next(&self->fTree, b)) {
        const TByteRange r = BlockOf(self, b)->fRange;
        // A block at 100 with length 50 answers for 100 to 149. Where blocks overlap, the one
        // first in the list wins, and an empty block matches no offset.
        if (r.off <= offset && offset < EndOf(r)) return b;
    }
    return tova_pix_nil;
}

// The result is the node of a wanted range and not of a block. Requests still waiting to be sent
// count as well as running ones.
tova_pix iTScatterContent_FindRequestedBlock(TScatterContent* self, int32_t offset)
{
    for (tova_pix q = TTree_FirstChild(&self->fTree, self->fRequestRoot); q; q = TTree_Next(&self->fTree, q)) {
        if (RequestOf(self, q).fFlag & TOVA_SCTREQ_FLAG_FINISHED) continue;
        for (tova_pix w = TTree_FirstChild(&self->fTree, q); w; w = TTree_Next(&self->fTree, w)) {
            const TByteRange r = WantedOf(self, w).fRange;
            if (offset >= r.off && offset < EndOf(r)) return w;
        }
    }
    return tova_pix_nil;
}

tova_bool TScatterContent_IsRequested(TScatterContent* self, int32_t offset)
{
    // In no-range mode the offset does not matter: a running whole-document transfer will bring
    // every byte.
    if (TScatterContent_IsNoRange(self)) return OutstandingWhole(self) != tova_pix_nil;
    // The older handsets ask every live request and leave an ended one for
    // the tidying; the master takes the first request that covers the byte.
    if (Kernel_Generation().fPDFViewerOlder) return iTScatterContent_FindRequestedBlock(self, offset) != tova_pix_nil;
    for (tova_pix q = TTree_FirstChild(&self->fTree, self->fRequestRoot); q; q = TTree_Next(&self->fTree, q)) {
        for (tova_pix w = TTree_FirstChild(&self->fTree, q); w; w = TTree_Next(&self->fTree, w)) {
            const TByteRange r = WantedOf(self, w).fRange;
            if (offset < r.off || offset >= EndOf(r)) continue;
            // An ended request brings nothing more, so it is removed together with its blocks,
            // unless one is locked, and the caller may ask for the byte again. The return follows
            // at once because the walk cannot go on from a removed node.
            if (RequestOf(self, q).fFlag & TOVA_SCTREQ_FLAG_FINISHED) {
                RemoveRequest(self, q);
                return tova_false;
            }
            return tova_true;
        }
    }
    return tova_false;
}

// A lock has to be undone with TScatterContent_UnlockBlock for the same block, even when null is
// answered, because the block's count goes up before the later tests.
TScatterBlock* TScatterContent_LockBlock(TScatterContent* self, tova_pix block, uint8_t** out_address)
{
    *out_address = nullptr;
    if (!block) return nullptr;
    TScatterBlock* record = BlockOf(self, block);
    ++record->fLockCount;
    if (record->fBuffer) {
        *out_address = static_cast<uint8_t*>(tova_std_handle_lock(record->fBuffer));
        return record;
    }
    if (!record->fRequestPix) return nullptr;
    TScatterRequest r = RequestOf(self, record->fRequestPix);
    if (!r.fContent) return nullptr;
    // Besides the block's own count, the request is counted too, which keeps ReleaseRequest from
    // releasing the content under a reader.
    ++r.fLockCount;
    PutRequest(self, record->fRequestPix, r);
    // The data is the entire response, so a block whose part data begins 210 bytes in is read at
    // the locked address plus 210.
    const tova_vhandle data = TScatterNet_Data(r.fContent);
    if (!data) return nullptr;
    *out_address = static_cast<uint8_t*>(tova_std_vhandle_lock(data)) + record->fContentOffset;
    return record;
}

void TScatterContent_UnlockBlock(TScatterContent* self, tova_pix block)
{
    if (!block) return;
    TScatterBlock* record = BlockOf(self, block);
    TOVA_ASSERT(record->fLockCount > 0);
    // An unlock too many is ignored, so the count stays at 0 and a later lock still protects the
    // block.
    if (record->fLockCount <= 0) return;
    --record->fLockCount;
    // Undoes what the lock did by the same test: a buffer is unlocked by itself, a response
    // together with its request's count.
    if (record->fBuffer) {
        tova_std_handle_unlock(record->fBuffer);
        return;
    }
    if (!record->fRequestPix) return;
    TScatterRequest r = RequestOf(self, record->fRequestPix);
    // A lock taken without a content raised no request count.
    if (!r.fContent || r.fLockCount <= 0) return;
    --r.fLockCount;
    PutRequest(self, record->fRequestPix, r);
    if (const tova_vhandle data = TScatterNet_Data(r.fContent)) tova_std_vhandle_unlock(data);
}

int32_t TScatterContent_GapLength(TScatterContent* self, int32_t offset)
{
    // Starts with the distance to the document's end, the answer when no block follows. An unknown
    // length of -1 gives 0.
    int64_t gap = int64_t(self->fContentLength) - offset;
    if (gap < 0) gap = 0;
    for (tova_pix b = TTree_FirstChild(&self->fTree, self->fBlockRoot); b; b = TTree_Next(&self->fTree, b)) {
        const TByteRange r = BlockOf(self, b)->fRange;
        // With a length of 1000, blocks at 0 to 99 and 300 to 399 and offset 150, the first block
        // ends too early and the second gives a gap of 150. At offset 320 the second block covers
        // the byte and the gap is 0.
        if (EndOf(r) <= offset) continue;
        const int64_t candidate = r.off < offset ? 0 : int64_t(r.off) - offset;
        if (candidate < gap) gap = candidate;
    }
    return int32_t(gap);
}

// ---- Whole-document queries -------------------------------------------------------------

tova_bool TScatterContent_IsComplete(TScatterContent* self)
{
    // Without a known length there is nothing to measure the blocks against.
    if (self->fContentLength < 0) return tova_false;
    int64_t covered = 0;
    for (tova_pix b = TTree_FirstChild(&self->fTree, self->fBlockRoot); b; b = TTree_Next(&self->fTree, b)) {
        const TByteRange r = BlockOf(self, b)->fRange;
        // Blocks come in rising offset order, so one that starts beyond the covered part proves a
        // hole. After 0 to 99, a block at 150 fails, since 150 > 100.
        if (r.off > covered) return tova_false;
        // A block lying inside the covered part must not pull the end back.
        if (EndOf(r) > covered) covered = EndOf(r);
    }
    return covered >= self->fContentLength;
}

// Requests waiting to be sent do not count, so this can be true while ranges are still queued.
tova_bool TScatterContent_IsIdle(TScatterContent* self)
{
    for (tova_pix q = TTree_FirstChild(&self->fTree, self->fRequestRoot); q; q = TTree_Next(&self->fTree, q))
        if (IsOutstanding(RequestOf(self, q).fFlag)) return tova_false;
    return tova_true;
}

void TScatterContent_Progress(TScatterContent* self, int32_t* out_active, int32_t* out_known, int32_t* out_total,
                              int32_t* out_received)
{
    *out_active = *out_known = *out_total = *out_received = 0;
    for (tova_pix q = TTree_FirstChild(&self->fTree, self->fRequestRoot); q; q = TTree_Next(&self->fTree, q)) {
        const TScatterRequest r = RequestOf(self, q);
        if (!IsOutstanding(r.fFlag)) continue;
        ++*out_active;
        if (!r.fContent) continue;
        const int32_t announced = TScatterNet_ContentLength(r.fContent);
        // A transfer without an announced length counts as active only, so total and received
        // cover the same transfers and can be compared.
        if (announced < 0) continue;
        ++*out_known;
        *out_total += announced;
        *out_received += TScatterNet_CurrentLength(r.fContent);
    }
}

// Drops what is neither locked nor pinned and answers the block bytes left.
int32_t TScatterContent_Purge(TScatterContent* self)
{
    tova_pix b = TTree_FirstChild(&self->fTree, self->fBlockRoot);
    while (b) {
        const tova_pix next = TTree_Next(&self->fTree, b);
        const TScatterBlock* block = BlockOf(self, b);
        // Only blocks with their own buffer go here; those that read from a response go with their
        // request in the second loop.
        if (block->fBuffer && block->fLockCount == 0 && !(block->fFlag & TOVA_SCTBLK_FLAG_PINNED))
            RemoveBlockNode(self, b);
        b = next;
    }
    tova_pix q = TTree_FirstChild(&self->fTree, self->fRequestRoot);
    while (q) {
        const tova_pix next = TTree_Next(&self->fTree, q);
        const TScatterRequest r = RequestOf(self, q);
        // This takes waiting and running requests as well; a running transfer is ended first.
        if (r.fLockCount == 0 && !(r.fFlag & TOVA_SCTREQ_FLAG_PINNED)) RemoveRequest(self, q);
        q = next;
    }
    return self->fCurrentLength;
}

tova_bool TScatterContent_SubtractAvailable(TScatterContent* self, TByteRangeList* list)
{
    // While the length is unknown it counts as 0, so the list is clipped to an empty document.
    const TByteRange document{0, self->fContentLength < 0 ? 0 : self->fContentLength};
    TByteRangeList_Clip(list, &document);
    for (tova_pix b = TTree_FirstChild(&self->fTree, self->fBlockRoot); b; b = TTree_Next(&self->fTree, b)) {
        const TByteRange r = BlockOf(self, b)->fRange;
        // On false the blocks before this one have already been taken out of the list.
        if (!TByteRangeList_Subtract(list, &r)) return tova_false;
    }
    return tova_true;
}

// Counts afresh from the blocks, as a check on the running total that insertion, removal and the
// growing whole-document block keep.
int32_t TScatterContent_DebugCurrentLength(TScatterContent* self)
{
    int64_t total = 0;
    for (tova_pix b = TTree_FirstChild(&self->fTree, self->fBlockRoot); b; b = TTree_Next(&self->fTree, b))
        total += BlockOf(self, b)->fRange.len;
    return int32_t(total);
}

void TScatterContent_DebugPrint(TScatterContent* self)
{
    TScatterContent* iself = self;
    if (self->fURL) PrintFixed("url = %.*s\n", self->fURL);
    if (self->fRedirectURL) PrintFixed("redirect url = %.*s\n", self->fRedirectURL);
    if (self->fLastModified) {
        const auto* text = static_cast<const char*>(tova_std_vhandle_lock(self->fLastModified));
        tovaDebugPrintfPeer("last modified = %.*s\n", TString_Length(self->fLastModified), text);
        tova_std_vhandle_unlock(self->fLastModified);
    }
    tovaDebugPrintfPeer("CurrentLength / ContentLength = %d/%d\n", self->fCurrentLength, self->fContentLength);
    for (tova_pix b = TTree_FirstChild(&self->fTree, self->fBlockRoot); b; b = TTree_Next(&self->fTree, b)) {
        const TScatterBlock* block = BlockOf(self, b);
        // Shows offset, length, lock count and the pin bit of each block.
        tovaDebugPrintfPeer("[%d,%d(%d:%d)]", block->fRange.off, block->fRange.len, block->fLockCount,
                            block->fFlag & TOVA_SCTBLK_FLAG_PINNED);
    }
    tovaDebugPrintfPeer("\n");
    TOVA_ASSERT(iself->fCurrentLength == TScatterContent_DebugCurrentLength(iself->fSelf));
}

// With TScatterContent_NextBlock this walks the blocks in rising offset order.
tova_pix TScatterContent_FirstBlock(TScatterContent* self) { return TTree_FirstChild(&self->fTree, self->fBlockRoot); }

// `block` must still be in the tree, so take the next one before removing it.
tova_pix TScatterContent_NextBlock(TScatterContent* self, tova_pix block) { return TTree_Next(&self->fTree, block); }

// A copy without a lock: later changes to the block do not show in it, and it does not keep the
// block's bytes in place.
TScatterBlock TScatterContent_BlockInfo(TScatterContent* self, tova_pix block) { return *BlockOf(self, block); }

void TScatterContent_RemoveBlock(TScatterContent* self, tova_pix block)
{
    TOVA_ASSERT(BlockOf(self, block)->fLockCount == 0);
    // A locked block stays, since its reader still holds the record that would be freed.
    if (BlockOf(self, block)->fLockCount != 0) return;
    RemoveBlockNode(self, block);
}

}  // namespace tova2
