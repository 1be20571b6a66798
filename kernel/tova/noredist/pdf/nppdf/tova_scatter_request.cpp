// The network side of the sparse store: wanted ranges become Range requests,
// answers become blocks that point into the response bodies, and a server
// that will not serve ranges turns the store to one whole-body download.
#include <cctype>
#include <cstdio>
#include <cstring>
#include <string>

#include "tova/libinet/content/tova_content.h"
#include "tova/libinet/content/tova_contentclass.h"
#include "tova/libinet/content/tova_contentload.h"
#include "tova/libinet/content/tova_contentrequest.h"
#include "tova/libinet/util/tova_inet_util.h"
#include "tova/libtova/clib/tova_clib_time.h"
#include "tova/libwww/browser/tova_browser_pane.h"
#include "tova/noredist/pdf/nppdf/tova_scatter_content_private.h"

namespace {

// Sends the store's requests and turns their answers into blocks. A request goes out with a Range
// header unless the store is in no-range mode, and later receive passes choose the whole-body or
// the range path by its WHOLE flag. Range answers are checked against the wanted ranges, trimmed
// and added as blocks, multipart bodies being cut into parts first by a small line reader. A block
// holds no bytes of its own but names its request and an offset in that body. So a handled request
// is aborted, which keeps the content, while closing also deletes it.
enum : int32_t {
    kHeaderUnmodifiedSince = 23,
    kHeaderRange = 26,
    kHeaderAcceptRanges = 31,
    kHeaderContentLength = 47,
};

constexpr uint32_t kRequestFlags = 0x10080200;
constexpr int32_t kRequestKind = 1;
// A 200 answer is taken as the whole document once this much of it is in.
constexpr int32_t kWholeBodyProof = 1024;
// Longest header value, in bytes, accepted as a validator or a content coding; longer ones are
// passed over.
constexpr int32_t kValidatorMax = 128;

// Every +1, from opening or adopting a content, needs its one -1, which comes from the abort of a
// request that is still open. A pane without a window counts nothing.
void CountProgress(TScatterContent* self, int32_t delta, TContent* content)
{
    auto* pane = static_cast<TBrowserPane*>(self->fPane);
    if (TBrowserWindow* window = TBrowserPane_Window(pane))
        TBrowserWindow_CountDocumentProgress(window, delta, pane, content, 1);
}

void WriteRequest(TScatterContent* self, tova_pix pix, const TScatterRequest& request)
{
    // Puts back a copy taken with iTScatterContent_ReadRequest; without this the changes stay in
    // the copy.
    TTree_WriteItem(&self->fTree, pix, request);
}

// The value of a response header, false when it is absent.
bool HeaderValue(TContent* content, const char* name, int32_t id, std::string* out)
{
    const TContentSpec* spec = TContent_ContentSpec(content);
    int32_t offset = 0, length = 0;
    if (!spec || !spec->fCoreSpec || !TContentSpec_FindHTTPHeader(spec, name, id, &offset, &length)) return false;
    // The offset and length found above are places in the header text, so it is locked while they
    // are used, and the value is copied out to outlast the lock.
    TovaLocked<const char, TString> text(spec->fCoreSpec->fHeader);
    out->assign(text.get() + offset, size_t(length));
    return true;
}

std::string Trim(const std::string& text)
{
    size_t from = 0, to = text.size();
    while (from < to && isspace(static_cast<unsigned char>(text[from]))) from++;
    while (to > from && isspace(static_cast<unsigned char>(text[to - 1]))) to--;
    // Text of nothing but white space gives an empty string, as `from` has then run up to `to`.
    return text.substr(from, to - from);
}

bool StartsWithNoCase(const char* text, size_t length, const char* prefix)
{
    const size_t n = strlen(prefix);
    // The length is tested first because the text need not end in a terminator; the comparison
    // then stays within it.
    return length >= n && strncasecmp(text, prefix, n) == 0;
}

// A decimal number after optional white space that uses up the whole text.
bool ParseNumber(const std::string& text, int32_t* out)
{
    size_t at = 0;
    while (at < text.size() && isspace(static_cast<unsigned char>(text[at]))) at++;
    // Empty or blank text is not a number, and must not pass as 0.
    if (at == text.size()) return false;
    // Wide, so that the step before the check cannot overflow: 2147483648 is refused rather than
    // wrapped to a negative number.
    int64_t value = 0;
    for (; at < text.size(); at++) {
        // A sign or a trailing blank fails here too, so "42 " is refused unless the caller trims
        // it.
        if (!isdigit(static_cast<unsigned char>(text[at]))) return false;
        value = value * 10 + (text[at] - '0');
        if (value > INT32_MAX) return false;
    }
    *out = int32_t(value);
    // The result is written on success only; on failure the caller's value stands.
    return true;
}

TString NewString(const std::string& text) { return String_NewSS(text.data(), int32_t(text.size())); }

tova_pix NewRequest(TScatterContent* self)
{
    // The zeroed item is a valid request: not opened, without content and not locked. It is
    // chained last, so requests are handled in the order they were made.
    const tova_pix req = TTree_NewZeroItem(&self->fTree, int32_t(sizeof(TScatterRequest)));
    if (req)
        TTree_ChainChildAfter(&self->fTree, self->fRequestRoot, TTree_LastChild(&self->fTree, self->fRequestRoot), req);
    return req;
}

void CallResponseProc(TScatterContent* self, TContent* content)
{
    if (self->fResponseProc) self->fResponseProc(self->fClientData, content);
}

// Sends one request. One that was opened before counts as success, even if it has ended, so the
// whole list can be passed through again. On failure the item is left as it was, still unopened,
// and a later call tries it again.
tova_bool OpenRequest(TScatterContent* self, tova_pix pix)
{
    TScatterRequest request = iTScatterContent_ReadRequest(self, pix);
    if (request.fFlag & TOVA_SCTREQ_FLAG_OPENED) return tova_true;
    TContentRequest content_request{};
    // After a redirect has been seen, further ranges are asked from the new address directly.
    const TURLString url = self->fRedirectURL ? self->fRedirectURL : self->fURL;
    if (TContentRequest_InitWithURL(&content_request, self->fContentClass, kRequestFlags, kRequestKind, self->fReferer,
                                    url, 0, nullptr) != 0)
        return tova_false;
    // From here on the request record has to be tidied on each way out. In no-range mode the plain
    // body is asked for, so neither the range nor the validator is sent.
    const bool whole = TScatterContent_IsNoRange(self);
    if (!whole) {
        // The header text is this function's to free, after a failure as after success.
        char* range = nullptr;
        if (!iTScatterContent_MakeRangeHeader(self, pix, &range) ||
            !TContentRequest_AddHTTPHeaderX(&content_request, nullptr, kHeaderRange, -1, range, int32_t(strlen(range)))) {
            tova_std_memory_free(range);
            TContentRequest_Tidy(&content_request);
            return tova_false;
        }
        tovaDebugPrintfPeer("range: %s\n", range);
        tova_std_memory_free(range);
        // Lets the server refuse the range if the document has changed, so that bytes of two
        // states do not end up in one store. Such a refusal, status 412, ends the request in the
        // default case of WriteRangeData.
        if (self->fLastModified) {
            TovaLocked<const char, TString> validator(self->fLastModified);
            // The answer is still usable without the validator; only a changed document would be missed.
            (void)TContentRequest_AddHTTPHeaderX(&content_request, nullptr, kHeaderUnmodifiedSince, -1, validator.get(),
                                                 TString_Length(self->fLastModified));
        }
    }
    TContent* content = nullptr;
    const int32_t opened = TContent_OpenRequest(self->fContentClass, &content_request, &content);
    TContentRequest_Tidy(&content_request);
    if (opened != 0 || !content) return tova_false;
    request.fContent = content;
    // The mode is noted per request, since the store can turn to no-range while range requests are
    // still in flight.
    request.fFlag |= TOVA_SCTREQ_FLAG_OPENED | (whole ? uint32_t(TOVA_SCTREQ_FLAG_WHOLE) : 0u);
    WriteRequest(self, pix, request);
    // Matched by the -1 in iTScatterContent_AbortRequest, which acts only on a request marked as
    // opened.
    CountProgress(self, +1, content);
    return tova_true;
}

// Ends the range requests and puts the store in no-range mode. `whole` names a request whose
// answer already is the full document and which lives on as the download; nil means there is none.
void SwitchToNoRange(TScatterContent* self, tova_pix whole)
{
    // Neither closing nor aborting takes an item out of the tree, so stepping on from `req` still
    // works.
    for (tova_pix req = TTree_FirstChild(&self->fTree, self->fRequestRoot); req; req = TTree_Next(&self->fTree, req)) {
        TScatterRequest request = iTScatterContent_ReadRequest(self, req);
        if (req == whole) {
            // The body now counts from offset 0, so the wanted ranges are dropped and the next
            // receive pass takes the no-range path.
            request.fFlag |= TOVA_SCTREQ_FLAG_WHOLE;
            WriteRequest(self, req, request);
            while (const tova_pix wanted = TTree_FirstChild(&self->fTree, req)) TTree_Remove(&self->fTree, wanted);
        } else if (request.fLockCount == 0 && !(request.fFlag & TOVA_SCTREQ_FLAG_KEEP)) {
            // Closing deletes the content, so it is left to requests that are not locked and were
            // not asked to keep their data.
            iTScatterContent_CloseRequest(self, req);
        } else {
            // Stops the transfer but leaves the content in place for whoever holds a lock or needs
            // the kept blocks.
            iTScatterContent_AbortRequest(self, req);
        }
    }
    TScatterContent_SetNoRange(self);
}

// Ends a request whose answer came in full but has no usable range. The error code is set before
// the callback so that the client can see it, and the close comes last because it deletes the
// content.
int32_t FailRequest(TScatterContent* self, tova_pix pix, TContent* content)
{
    TContentSpec_SetErrorCode(TContent_ContentSpec(content), -1);
    CallResponseProc(self, content);
    iTScatterContent_CloseRequest(self, pix);
    return TOVA_E_GENERIC;
}

// Stores one answered range without copying its bytes. For a part that starts at document offset
// 5000 and 120 bytes into the body, `off` is 5000 and `body_offset` is 120. Returns false when no
// block item can be made.
bool AddReceivedBlock(TScatterContent* self, tova_pix req, int32_t off, int32_t len, int32_t body_offset)
{
    const TScatterRequest request = iTScatterContent_ReadRequest(self, req);
    const int32_t flag = (request.fFlag & TOVA_SCTREQ_FLAG_KEEP) ? TOVA_SCTBLK_FLAG_PINNED : 0;
    const tova_pix pix = iTScatterContent_NewBlockItem(self, TScatterRange{off, len}, flag);
    if (!pix) return false;
    TScatterBlock* record = iTScatterContent_BlockRecord(self, pix);
    // The whole-body path finds its block again by this link on each pass.
    record->fRequestPix = iTScatterContent_PixWord(req);
    record->fContentOffset = body_offset;
    iTScatterContent_InsertBlock(self, pix, TScatterRange{off, len});
    tovaDebugPrintfPeer("available [%d %d]\n", off, off + len - 1);
    // Ranges can come in any order, so a block at a lower offset must not pull the mark back.
    if (off + len - 1 > self->fLastOffset) self->fLastOffset = off + len - 1;
    return true;
}

// What an answer's range puts in the store: no more than arrived, than was
// asked from its first byte (`asked`), or than the document holds. A server
// may send more than asked; those bytes would lie over blocks the store
// already holds and be counted twice, or lie past the document's end. The
// range is counted wide, as a server may name the last byte the offsets can hold.
int32_t StoredLength(const TScatterContent* self, int32_t first, int32_t last, int32_t arrived, int32_t asked)
{
    // For first 0 and last 2147483647 this is 2147483648, one more than int32_t can hold.
    int64_t length = int64_t(last) - first + 1;
    if (arrived < length) length = arrived;
    if (asked < length) length = asked;
    // With a known length of 1000, a range from 900 keeps at most 100 bytes. An unknown, negative
    // length sets no limit.
    if (self->fContentLength >= 0 && int64_t(self->fContentLength) - first < length)
        length = int64_t(self->fContentLength) - first;
    // A range that starts behind the end stores nothing: first 1200 in 1000 bytes gives -200 above
    // and 0 here.
    return length > 0 ? int32_t(length) : 0;
}

// The length the request asked from `off`, -1 when it asked nothing there.
int32_t WantedLength(TScatterContent* self, tova_pix req, int32_t off)
{
    for (tova_pix w = TTree_FirstChild(&self->fTree, req); w; w = TTree_Next(&self->fTree, w)) {
        const TScatterRange wanted = iTScatterContent_ReadWanted(self, w);
        // Only an exact start counts. If 100 to 199 was asked, an answer that begins at 150 finds
        // nothing.
        if (wanted.off == off) return wanted.len;
    }
    return -1;
}

}  // namespace

// ---- The multipart reader ----

struct TScatterMultipart {
    // This and the other pointers refer to the caller's body and boundary text, nothing is copied,
    // so both must outlive the reader.
    const char* fCursor;
    int32_t fRemain;
    const char* fToken;
    int32_t fTokenLength;
    // Without the two dashes that stand before it in the body.
    const char* fBoundary;
    int32_t fBoundaryLength;
    // The first byte after the latest boundary line, null before the first one. While it is set, a
    // part is under way that the next boundary will end.
    const char* fPartStart;
    // Bit 1 is set when the last part ran to the end of the bytes with no boundary line after it.
    uint32_t fFlag;
};

struct TScatterMultipartPart {
    // Null when there was no further part.
    const char* fBytes;
    int32_t fLength;
    const char* fHeaderCursor;  // the part's unread header lines and body
    int32_t fHeaderRemain;
};

namespace {

// Cuts the next line (without its break) off the reader's cursor; false at the end.
bool NextLine(const char** cursor, int32_t* remain, const char** out_line, int32_t* out_length)
{
    if (*remain <= 0) return false;
    const char* start = *cursor;
    int32_t n = 0;
    while (n < *remain && start[n] != '\n') n++;
    int32_t length = n;
    if (length > 0 && start[length - 1] == '\r') length--;
    // Counts the break even though the returned length does not: "abc\r\n" gives a length of 3 and
    // moves the cursor by 5. A last line without a break is still returned.
    const int32_t used = n < *remain ? n + 1 : n;
    *cursor += used;
    *remain -= used;
    *out_line = start;
    *out_length = length;
    return true;
}

}  // namespace

void TScatterMultipart_Initialize(TScatterMultipart* self, const char* bytes, int32_t length, const char* boundary,
                                  int32_t boundary_length)
{
    *self = TScatterMultipart{bytes, length, nullptr, 0, boundary, boundary_length, nullptr, 0};
}

// Reads on from a place inside a part that was already handed out. With the part start cleared,
// `at` has to stand on a boundary, as bytes before the next boundary are skipped.
void TScatterMultipart_Restart(TScatterMultipart* self, const char* at, int32_t remain)
{
    self->fCursor = at;
    self->fRemain = remain;
    self->fPartStart = nullptr;
    self->fFlag = 0;
}

// Hands out the bytes between one boundary line and the next; text before the first boundary is
// skipped. TOVA_E_WOULDBLOCK means that another part follows, not that data is missing. TOVA_E_OK
// means this was the last one, or that there was none if fBytes is null.
int32_t TScatterMultipart_NextPart(TScatterMultipart* self, TScatterMultipartPart* out_part)
{
    *out_part = TScatterMultipartPart{};
    self->fFlag = 0;
    for (;;) {
        // Remembered before the line is read, because a part ends where its boundary line begins.
        const char* line = self->fCursor;
        const char* text = nullptr;
        int32_t length = 0;
        if (!NextLine(&self->fCursor, &self->fRemain, &text, &length)) break;
        self->fToken = text;
        self->fTokenLength = length;
        const bool boundary = length >= 2 && text[0] == '-' && text[1] == '-' &&
                              length >= 2 + self->fBoundaryLength &&
                              memcmp(text + 2, self->fBoundary, size_t(self->fBoundaryLength)) == 0;
        if (!boundary) continue;
        const char* after = text + 2 + self->fBoundaryLength;
        // With the boundary `abc`, the line `--abc` starts a part and `--abc--` closes the body.
        const bool closing = length - 2 - self->fBoundaryLength >= 2 && after[0] == '-' && after[1] == '-';
        // One boundary line ends a part and starts the next, so the old start is taken out before
        // it is moved on.
        const char* pending = self->fPartStart;
        self->fPartStart = self->fCursor;
        if (pending) {
            out_part->fBytes = pending;
            // Still includes the line break in front of the boundary; WriteMultipart takes that
            // off where it matters.
            out_part->fLength = int32_t(line - pending);
            out_part->fHeaderCursor = pending;
            out_part->fHeaderRemain = out_part->fLength;
            if (closing) self->fRemain = 0;
            return closing ? TOVA_E_OK : TOVA_E_WOULDBLOCK;
        }
        if (closing) {
            self->fRemain = 0;
            return TOVA_E_OK;
        }
    }
    // The bytes ran out with a part under way, and the rest is handed out as the last part. The
    // flag lets the caller look for a boundary that stands in the middle of a line.
    if (self->fPartStart) {
        out_part->fBytes = self->fPartStart;
        out_part->fLength = int32_t(self->fCursor - self->fPartStart);
        out_part->fHeaderCursor = self->fPartStart;
        out_part->fHeaderRemain = out_part->fLength;
        self->fPartStart = nullptr;
        self->fFlag |= 1;
    }
    return TOVA_E_OK;
}

// Cuts one header line at its first colon. TOVA_E_WOULDBLOCK means that another header follows;
// TOVA_E_OK comes with the last one, so name and value have to be looked at in that case too. The
// value keeps the blank after the colon, and a line without a colon gives a name and an empty
// value.
int32_t TScatterMultipart_NextHeader(TScatterMultipartPart* part, std::string* out_name, std::string* out_value)
{
    out_name->clear();
    out_value->clear();
    const char* line = nullptr;
    int32_t length = 0;
    if (!NextLine(&part->fHeaderCursor, &part->fHeaderRemain, &line, &length) || length == 0) return TOVA_E_OK;
    const char* colon = static_cast<const char*>(memchr(line, ':', size_t(length)));
    if (colon) {
        out_name->assign(line, size_t(colon - line));
        out_value->assign(colon + 1, size_t(line + length - colon - 1));
    } else {
        out_name->assign(line, size_t(length));
    }
    // Is the following line the blank one that ends the headers?
    const char* peek = part->fHeaderCursor;
    int32_t remain = part->fHeaderRemain;
    const char* next = nullptr;
    int32_t next_length = 0;
    // Only the copies of the cursor move here, so the blank line stays unread and the caller has
    // to skip it before the body.
    if (!NextLine(&peek, &remain, &next, &next_length) || next_length == 0) return TOVA_E_OK;
    return TOVA_E_WOULDBLOCK;
}

void TScatterMultipart_Finalize(TScatterMultipart* self) { *self = TScatterMultipart{}; }

// ---- Requests ----

tova_pix iTScatterContent_OpenWholeBodyRequest(TScatterContent* self)
{
    for (tova_pix req = TTree_FirstChild(&self->fTree, self->fRequestRoot); req; req = TTree_Next(&self->fTree, req)) {
        const uint32_t flag = iTScatterContent_ReadRequest(self, req).fFlag;
        // DONE is in the mask but not in the value compared, so it must be clear for a match.
        if ((flag & (TOVA_SCTREQ_FLAG_OPENED | TOVA_SCTREQ_FLAG_DONE | TOVA_SCTREQ_FLAG_WHOLE)) ==
            (TOVA_SCTREQ_FLAG_OPENED | TOVA_SCTREQ_FLAG_WHOLE))
            return req;
    }
    return tova_pix_nil;
}

// Ends the transfer but leaves the content with the request, so blocks can go on pointing into the
// body. Fully handled answers end here as well. A request that is not open is left alone, which
// keeps the progress count from being taken back twice.
void iTScatterContent_AbortRequest(TScatterContent* self, tova_pix pix)
{
    TScatterRequest request = iTScatterContent_ReadRequest(self, pix);
    if (!iTScatterRequest_IsOpen(request.fFlag)) return;
    CountProgress(self, -1, request.fContent);
    if (request.fContent) TContent_Abort(request.fContent);
    request.fFlag |= TOVA_SCTREQ_FLAG_DONE;
    WriteRequest(self, pix, request);
}

// Ends the transfer and deletes the content, but leaves the item in the tree. A second call finds
// no content and does nothing.
void iTScatterContent_CloseRequest(TScatterContent* self, tova_pix pix)
{
    // Comes first, as the progress count and the abort still need the content.
    iTScatterContent_AbortRequest(self, pix);
    // Has to be read after the abort: writing back an older copy would lose the DONE flag.
    TScatterRequest request = iTScatterContent_ReadRequest(self, pix);
    if (!request.fContent) return;
    TOVA_ASSERT(request.fLockCount == 0);
    TContent_Delete(request.fContent);
    request.fContent = nullptr;
    WriteRequest(self, pix, request);
}

tova_bool TScatterContent_OpenRequests(TScatterContent* self)
{
    // Stops at the first failure. The requests before it stay open and are passed over on the next
    // call.
    for (tova_pix req = TTree_FirstChild(&self->fTree, self->fRequestRoot); req; req = TTree_Next(&self->fTree, req))
        if (!OpenRequest(self, req)) return tova_false;
    return tova_true;
}

tova_bool TScatterContent_OpenNoRangeRequest(TScatterContent* self)
{
    // An open whole-body request is enough; a second one would fetch the same document twice.
    if (!TScatterContent_IsNoRange(self) || iTScatterContent_OpenWholeBodyRequest(self)) return tova_false;
    const tova_pix req = NewRequest(self);
    return req && OpenRequest(self, req) ? tova_true : tova_false;
}

// Keeps a single block from offset 0 that grows with the body, and returns TOVA_E_WOULDBLOCK until
// the body is complete. With `stop` it drops the store's blocks and finishes at once. An error
// code on the content goes first in both cases: the client is told and the request is closed.
int32_t iTScatterContent_WriteNoRangeData(TScatterContent* self, tova_pix pix, tova_bool stop)
{
    TScatterRequest request = iTScatterContent_ReadRequest(self, pix);
    if (!(request.fFlag & TOVA_SCTREQ_FLAG_OPENED) || (request.fFlag & TOVA_SCTREQ_FLAG_DONE) || !request.fContent)
        return TOVA_E_OK;
    TContent* content = request.fContent;
    if (TContent_ErrorCode(content) != 0) {
        CallResponseProc(self, content);
        iTScatterContent_CloseRequest(self, pix);
        return TOVA_E_OK;
    }
    const TContentSpec* spec = TContent_ContentSpec(content);
    if (stop) {
        self->fCurrentLength = 0;
        self->fLastOffset = 0;
        // The callback is taken out while the blocks go, so the client does not hear of each
        // removal.
        const TScatterContentBlockProc quiet = self->fBlockProc;
        self->fBlockProc = nullptr;
        // Takes the first block again each time, as the removal changes the list. Blocks from
        // earlier range answers go too.
        while (const tova_pix block = TTree_FirstChild(&self->fTree, self->fBlockRoot)) {
            iTScatterContent_BlockRecord(self, block)->fRange.len = 0;  // the length was given up above
            iTScatterContent_RemoveBlock(self, block);
        }
        self->fBlockProc = quiet;
        self->fCurrentLength = 0;
    } else if (spec->fFlag & TOVA_CONTENTSPEC_FLAG_DATA) {
        const int32_t received = TContent_CurrentLength(content);
        tova_pix block = tova_pix_nil;
        // Looks for the block this request made on an earlier pass, by the link set in
        // AddReceivedBlock.
        for (tova_pix b = TTree_FirstChild(&self->fTree, self->fBlockRoot); b && !block; b = TTree_Next(&self->fTree, b))
            if (iTScatterContent_WordPix(iTScatterContent_ReadBlock(self, b).fBlock.fRequestPix) == pix) block = b;
        if (!block) {
            // The first bytes of this body. It covers from offset 0 what earlier ranges had
            // counted, so the count begins again.
            self->fCurrentLength = 0;
            if (!AddReceivedBlock(self, pix, 0, received, 0)) {
                iTScatterContent_CloseRequest(self, pix);
                return TOVA_E_NOMEM;
            }
        } else {
            TScatterBlock* record = iTScatterContent_BlockRecord(self, block);
            // Adds the growth only: a block of 4096 bytes with 10000 now received adds 5904.
            self->fCurrentLength += received - record->fRange.len;
            record->fRange.len = received;
        }
        self->fLastOffset = self->fCurrentLength;
    }
    if (!stop && !TContent_IsComplete(content)) return TOVA_E_WOULDBLOCK;
    // A finished answer without a body is closed with no callback.
    if (!TContent_Content(content)) {
        iTScatterContent_CloseRequest(self, pix);
        return TOVA_E_OK;
    }
    CallResponseProc(self, content);
    // Aborted, not closed, as the block still points into this body.
    iTScatterContent_AbortRequest(self, pix);
    const uint32_t status = spec->fFlag & 0x7;
    // Only a load that completed tells the document's length; a stopped one would give the length
    // of a fragment.
    if (self->fContentLength < 0 && status == TOVA_CONTENTSPEC_FLAG_COMPLETE)
        self->fContentLength = TContent_CurrentLength(content);
    return TOVA_E_OK;
}

namespace {

// Stores the parts that start where the request asked. Returns TOVA_E_GENERIC without a boundary
// or with a range that cannot be read, and TOVA_E_NOTFOUND when there are no parts, the first one
// is unusable, or one starts where nothing was asked. The caller fails the request on both.
int32_t WriteMultipart(TScatterContent* self, tova_pix req, TContent* content, const std::string& type)
{
    const char* found = strcasestr(type.c_str(), "boundary");
    if (!found) return TOVA_E_GENERIC;
    const char* equals = strchr(found, '=');
    if (!equals) return TOVA_E_GENERIC;
    // Of `multipart/byteranges; boundary="abc"; x=1` this leaves `"abc"; x=1`, which is then cut
    // at the semicolon, trimmed and freed of its quotes to give `abc`.
    std::string boundary = equals + 1;
    boundary = Trim(boundary.substr(0, boundary.find(';')));
    if (boundary.size() >= 2 && boundary.front() == '"' && boundary.back() == '"')
        boundary = boundary.substr(1, boundary.size() - 2);
    // An empty boundary would match any line that begins with two dashes.
    if (boundary.empty()) return TOVA_E_GENERIC;

    // Kept for the whole call, as the reader and its parts point into these bytes. The blocks
    // store offsets, not pointers.
    const TContentBody body(content);
    TScatterMultipart reader;
    TScatterMultipart_Initialize(&reader, body.Bytes(), body.Length(), boundary.data(), int32_t(boundary.size()));
    int32_t taken = 0;
    for (;;) {
        TScatterMultipartPart part;
        const int32_t more = TScatterMultipart_NextPart(&reader, &part);
        if (!part.fBytes) return taken ? TOVA_E_OK : TOVA_E_NOTFOUND;
        // A part without a range header leaves `first` at -1, so it counts as not wanted below.
        int32_t first = -1, last = -1, total = -1;
        std::string name, value;
        // Starts as waiting to enter the loop. The last header arrives together with TOVA_E_OK and
        // is still examined before the loop ends.
        int32_t header = TOVA_E_WOULDBLOCK;
        while (header == TOVA_E_WOULDBLOCK) {
            header = TScatterMultipart_NextHeader(&part, &name, &value);
            if (strcasecmp(Trim(name).c_str(), "content-range") == 0 || strcasecmp(Trim(name).c_str(), "range") == 0) {
                if (iTScatterContent_ParseContentRange(value.data(), int32_t(value.size()), &first, &last, &total) != 0)
                    return TOVA_E_GENERIC;
            }
        }
        // Skip the blank line: the rest of the part is its body.
        const char* line = nullptr;
        int32_t line_length = 0;
        NextLine(&part.fHeaderCursor, &part.fHeaderRemain, &line, &line_length);
        const char* part_body = part.fHeaderCursor;
        const int32_t part_bytes = part.fHeaderRemain;
        const int32_t asked = first >= 0 ? WantedLength(self, req, first) : -1;
        const bool wanted = asked >= 0;
        // A total of 0 stands for a length the server does not know, so only a real total can rule
        // out the range.
        const bool good = wanted && last >= first && (total == 0 || last < total);
        if (good) {
            // If 100 bytes were asked, a part of 102 gives 100 here and its line break is left out
            // already. A part of 52 gives 52, and the two bytes of the break come off below,
            // leaving 50.
            int32_t len = StoredLength(self, first, last, part_bytes, asked);
            // The line break before a boundary line belongs to the boundary: a
            // part shorter than its range must not store it as the document's.
            if (len == part_bytes && !(reader.fFlag & 1) && len >= 1 && part_body[len - 1] == '\n') {
                len--;
                if (len >= 1 && part_body[len - 1] == '\r') len--;
            }
            if (len > 0 && !AddReceivedBlock(self, req, first, len, int32_t(part_body - body.Bytes())))
                return TOVA_E_NOMEM;
            taken++;
            // A part that ran to the end of the body may hold the parts after it as well. If the
            // bytes right after its range begin with two dashes, reading starts again from there;
            // otherwise those parts would be lost.
            const int32_t rest = part_bytes - len;
            if ((reader.fFlag & 1) && rest >= 2 && part_body[len] == '-' && part_body[len + 1] == '-') {
                // The boundary follows the data without a line break.
                TScatterMultipart_Restart(&reader, part_body + len, rest);
                continue;
            }
        } else if (taken == 0 || !wanted) {
            // A later part that starts where asked but has a bad end is passed over; a bad first
            // part, or an unasked one, fails the answer.
            return TOVA_E_NOTFOUND;
        }
        if (more == TOVA_E_OK) return TOVA_E_OK;
    }
}

// Handles the answer to one range request by its status. Blocks are added only from a complete
// answer, and until then the result is TOVA_E_WOULDBLOCK.
int32_t WriteRangeData(TScatterContent* self, tova_pix req)
{
    const TScatterRequest request = iTScatterContent_ReadRequest(self, req);
    if (!iTScatterRequest_IsOpen(request.fFlag) ||
        !request.fContent)
        return TOVA_E_OK;
    TContent* content = request.fContent;
    const int32_t status = TContent_StatusCode(content);
    const bool complete = TContent_IsComplete(content);
    switch (status) {
    case 200:
        // The server ignored the Range header and sends the document from its start. The other
        // requests are not given up before enough of it has come, or all of it if it is shorter.
        if (complete || TContent_CurrentLength(content) >= kWholeBodyProof) {
            CallResponseProc(self, content);
            // Nothing is stored yet: the request now carries WHOLE, and the next receive pass
            // takes its bytes from offset 0.
            SwitchToNoRange(self, req);
            return TOVA_E_OK;
        }
        tovaDebugPrintfPeer("iTScatterContent_WriteReceivedData() : WOULDBLOCK\n");
        return TOVA_E_WOULDBLOCK;
    case 416:
        CallResponseProc(self, content);
        // This answer does not carry the document, so no request is carried over; a new one
        // without a Range header is opened after the switch.
        SwitchToNoRange(self, tova_pix_nil);
        return TScatterContent_OpenNoRangeRequest(self) ? TOVA_E_OK : TOVA_E_NOMEM;
    case 301:
    case 302:
    case 303:
    case 307:
        // A redirect status that is still there on the finished answer is passed to the client,
        // and the request ends as failed.
        if (!complete) return TOVA_E_WOULDBLOCK;
        CallResponseProc(self, content);
        iTScatterContent_CloseRequest(self, req);
        return TOVA_E_GENERIC;
    case 206:
    case -1:
    case 401:
        break;
    default:
        // Other statuses, such as 404, end the request at once, without waiting for the body.
        CallResponseProc(self, content);
        iTScatterContent_CloseRequest(self, req);
        return TOVA_E_GENERIC;
    }
    if (!complete) return TOVA_E_WOULDBLOCK;
    if (TContent_ErrorCode(content) != 0) {
        CallResponseProc(self, content);
        iTScatterContent_CloseRequest(self, req);
        return TOVA_E_OK;
    }
    if (!TContent_Content(content)) {
        iTScatterContent_CloseRequest(self, req);
        return TOVA_E_OK;
    }
    int32_t result = TOVA_E_OK;
    std::string type;
    const bool has_type = HeaderValue(content, nullptr, TOVA_HPHDR_CONTENT_TYPE, &type);
    const std::string mime = Trim(type.substr(0, type.find(';')));
    if (has_type && strcasecmp(mime.c_str(), "application/pdf") != 0 &&
        StartsWithNoCase(type.data(), type.size(), "multipart")) {
        result = WriteMultipart(self, req, content, type);
        if (result == TOVA_E_GENERIC || result == TOVA_E_NOTFOUND) return FailRequest(self, req, content);
    } else {
        int32_t first = -1, last = -1, total = -1;
        const tova_pix wanted = TTree_FirstChild(&self->fTree, req);
        // Without a wanted range the start is -1, which a parsed range cannot equal, so the answer
        // is refused.
        const TScatterRange want = wanted ? iTScatterContent_ReadWanted(self, wanted) : TScatterRange{-1, 0};
        // The answer has to begin at the first wanted byte and end inside the document: `bytes
        // 100-199/150` is refused, as 199 lies behind the last byte, 149.
        if (TScatterContent_ReadContentRange(content, &first, &last, &total) != 0 || first != want.off ||
            last < first || (total != 0 && last >= total))
            return FailRequest(self, req, content);
        const int32_t received = TContent_CurrentLength(content);
        const int32_t len = StoredLength(self, first, last, received, want.len);
        if (len > 0 && !AddReceivedBlock(self, req, first, len, 0)) {
            iTScatterContent_CloseRequest(self, req);
            return TOVA_E_NOMEM;
        }
    }
    const TContentSpec* spec = TContent_ContentSpec(content);
    // Only the first such answer sets the address. The store takes its own reference, because the
    // content that holds the string may be deleted before the store is.
    if (!self->fRedirectURL && spec->fInitialURL && spec->fURL) {
        TFixedString_AddRefCount(spec->fURL, 1);
        self->fRedirectURL = spec->fURL;
        self->fRedirectStatus = status;
    }
    CallResponseProc(self, content);
    // Aborted and not closed, since the new blocks point into this body.
    iTScatterContent_AbortRequest(self, req);
    return result;
}

}  // namespace

int32_t TScatterContent_WriteReceivedData(TScatterContent* self)
{
    int32_t result = TOVA_E_OK;
    tova_pix req = TTree_FirstChild(&self->fTree, self->fRequestRoot);
    while (req) {
        // Taken before the handling, so a request that a 416 answer adds behind the last one waits
        // for the next pass.
        const tova_pix next = TTree_Next(&self->fTree, req);
        // Read afresh for each request: an answer handled earlier in this pass may have ended this
        // one, and its handler then returns at once.
        const bool whole = iTScatterContent_ReadRequest(self, req).fFlag & TOVA_SCTREQ_FLAG_WHOLE;
        const int32_t one = whole ? iTScatterContent_WriteNoRangeData(self, req, tova_false) : WriteRangeData(self, req);
        if (one == TOVA_E_WOULDBLOCK) {
            if (result == TOVA_E_OK) result = TOVA_E_WOULDBLOCK;
        } else if (one == TOVA_E_NOMEM) {
            // Without memory the pass ends here, and the requests behind this one get no turn.
            return TOVA_E_NOMEM;
        } else if (one != TOVA_E_IOSLEEP) {
            result = one;
        }
        req = next;
    }
    return result;
}

// Ends the open requests. Aborting a range request leaves the stored blocks alone, while stopping
// a whole-body load drops them, those of earlier ranges included.
void TScatterContent_StopLoading(TScatterContent* self)
{
    for (tova_pix req = TTree_FirstChild(&self->fTree, self->fRequestRoot); req; req = TTree_Next(&self->fTree, req)) {
        const uint32_t flag = iTScatterContent_ReadRequest(self, req).fFlag;
        if (!iTScatterRequest_IsOpen(flag)) continue;
        if (flag & TOVA_SCTREQ_FLAG_WHOLE)
            iTScatterContent_WriteNoRangeData(self, req, tova_true);
        else
            iTScatterContent_AbortRequest(self, req);
    }
}

// Takes a download started elsewhere as the store's whole-body request. The request gets a clone,
// so the caller's own content is not used up. A store already in no-range mode takes nothing and
// returns TOVA_E_OK.
int32_t TScatterContent_AdoptContent(TScatterContent* self, TContent* content)
{
    if (TScatterContent_IsNoRange(self)) return TOVA_E_OK;
    const tova_pix req = NewRequest(self);
    if (!req) return TOVA_E_NOMEM;
    TContent* clone = TContent_Clone(content);
    if (!clone) {
        // The empty item must not stay: it is unopened, and TScatterContent_OpenRequests would
        // send it.
        TTree_Remove(&self->fTree, req);
        return TOVA_E_NOMEM;
    }
    // Written as if OpenRequest had sent it, so the receive, stop and abort paths need no special
    // case; the +1 below belongs to that.
    WriteRequest(self, req, TScatterRequest{TOVA_SCTREQ_FLAG_OPENED | TOVA_SCTREQ_FLAG_WHOLE, clone, 0});
    CountProgress(self, +1, clone);
    TScatterContent_SetNoRange(self);
    return TOVA_E_OK;
}

tova_pix TScatterContent_FindRequestByURL(TScatterContent* self, TURLString url)
{
    for (tova_pix req = TTree_FirstChild(&self->fTree, self->fRequestRoot); req; req = TTree_Next(&self->fTree, req)) {
        const TScatterRequest request = iTScatterContent_ReadRequest(self, req);
        // A finished request for the same address does not count.
        if (!iTScatterRequest_IsOpen(request.fFlag)) continue;
        if (request.fContent && TContent_ContentSpec(request.fContent)->fURL == url) return req;
    }
    return tova_pix_nil;
}

void TScatterContent_GetProgress(TScatterContent* self, int32_t* out_open, int32_t* out_counted, int32_t* out_total,
                                 int32_t* out_received)
{
    // Received bytes are summed only for contents of known length, so they can be set against the
    // total. Open requests of 1000, 500 and unknown length give 3 open, 2 counted and a total of
    // 1500.
    int32_t open = 0, counted = 0, total = 0, received = 0;
    for (tova_pix req = TTree_FirstChild(&self->fTree, self->fRequestRoot); req; req = TTree_Next(&self->fTree, req)) {
        const TScatterRequest request = iTScatterContent_ReadRequest(self, req);
        if (!iTScatterRequest_IsOpen(request.fFlag)) continue;
        open++;
        if (!request.fContent) continue;
        const int32_t length = TContent_ContentLength(request.fContent);
        if (length < 0) continue;
        counted++;
        total += length;
        received += TContent_CurrentLength(request.fContent);
    }
    *out_open = open;
    *out_counted = counted;
    *out_total = total;
    *out_received = received;
}

// ---- Header readers ----

int32_t iTScatterContent_ParseContentRange(const char* text, int32_t length, int32_t* out_first, int32_t* out_last,
                                           int32_t* out_total)
{
    *out_first = *out_last = *out_total = -1;
    // `bytes 100-199/5000` gives 100, 199 and 5000.
    const std::string value = Trim(std::string(text, size_t(length)));
    if (!StartsWithNoCase(value.data(), value.size(), "bytes")) return TOVA_E_NOTFOUND;
    const std::string rest = value.substr(5);
    const size_t dash = rest.find('-');
    if (dash == std::string::npos) return TOVA_E_NOTFOUND;
    const size_t slash = rest.find('/', dash);
    if (slash == std::string::npos) return TOVA_E_NOTFOUND;
    // A failure further on leaves the numbers read so far in place, so callers have to go by the
    // result.
    if (!ParseNumber(rest.substr(0, dash), out_first)) return TOVA_E_NOTFOUND;
    // A blank before the slash is not trimmed, so `100-199 /5000` is refused.
    if (!ParseNumber(rest.substr(dash + 1, slash - dash - 1), out_last)) return TOVA_E_NOTFOUND;
    const std::string total_text = Trim(rest.substr(slash + 1));
    if (total_text == "*") {
        *out_total = 0;  // the server does not know the length either
    } else if (!ParseNumber(total_text, out_total)) {
        *out_total = -1;
        return TOVA_E_NOTFOUND;
    }
    return TOVA_E_OK;
}

int32_t TScatterContent_ReadContentRange(TContent* content, int32_t* out_first, int32_t* out_last, int32_t* out_total)
{
    std::string value;
    if (!HeaderValue(content, nullptr, TOVA_HPHDR_CONTENT_RANGE, &value)) {
        *out_first = *out_last = *out_total = -1;
        return TOVA_E_NOTFOUND;
    }
    return iTScatterContent_ParseContentRange(value.data(), int32_t(value.size()), out_first, out_last, out_total);
}

int32_t TScatterContent_ReadContentLength(TContent* content)
{
    std::string value;
    int32_t length = -1;
    // A missing header, text that is not a plain number and a value above INT32_MAX all give -1.
    if (!HeaderValue(content, nullptr, kHeaderContentLength, &value) || !ParseNumber(Trim(value), &length)) return -1;
    return length;
}

tova_bool TScatterContent_ReadContentEncoded(TContent* content)
{
    static constexpr char kName[] = "Content-Encoding";
    std::string value;
    // When a name is given, the id argument carries its length, 16 here, without the terminator.
    if (!HeaderValue(content, kName, int32_t(sizeof kName - 1), &value)) return tova_false;
    value = Trim(value);
    if (value.empty() || value.size() > size_t(kValidatorMax)) return tova_false;
    // Only a single coding matches; a list such as `gzip, deflate` gives false.
    return strcasecmp(value.c_str(), "gzip") == 0 || strcasecmp(value.c_str(), "deflate") == 0 ? tova_true
                                                                                                : tova_false;
}

int32_t TScatterContent_ReadAcceptRanges(TContent* content, tova_bool* out_none)
{
    std::string value;
    // `out_none` is left untouched when the header is absent, so the result has to be checked
    // first.
    if (!HeaderValue(content, nullptr, kHeaderAcceptRanges, &value)) return TOVA_E_NOTFOUND;
    *out_none = strcasecmp(Trim(value).c_str(), "none") == 0 ? tova_true : tova_false;
    return TOVA_E_OK;
}

// Finds a date to send later as the validator, trying Last-Modified, then Date, then the local
// clock. A server that sends neither header thus still gets one. TOVA_E_NOTFOUND is left for a
// clock that cannot be read or formatted.
int32_t TScatterContent_ReadLastModified(TContent* content, TString* out_string)
{
    *out_string = tova_vhandle_nil;
    std::string value;
    for (const int32_t id : {int32_t(TOVA_HPHDR_LAST_MODIFIED), int32_t(TOVA_HPHDR_DATE)}) {
        // An empty or overlong value is passed over like a missing one, and the next source is
        // tried.
        if (HeaderValue(content, nullptr, id, &value) && !value.empty() && value.size() <= size_t(kValidatorMax)) {
            *out_string = NewString(value);
            return *out_string ? TOVA_E_OK : TOVA_E_NOMEM;
        }
    }
    TTime now{};
    if (!tova_time_now(&now)) return TOVA_E_NOTFOUND;
    TDate date{};
    tova_time_utcdate(&now, &date);
    char text[64];
    // Written in UTC in the form of an HTTP date, as the text goes back to the server in a header.
    if (!tova_time_format(text, int32_t(sizeof(text)), "%a, %d %b %Y %H:%M:%S GMT", &date)) return TOVA_E_NOTFOUND;
    *out_string = String_NewCS(text);
    return *out_string ? TOVA_E_OK : TOVA_E_NOMEM;
}
