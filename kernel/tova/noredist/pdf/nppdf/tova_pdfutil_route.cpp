// How a network document is read: the first response's headers decide between
// range requests and the whole body; the store's procedures for each way; the
// answers to range requests, and the fall-back when a server ignores ranges.
#include <cstring>

#include "tova/libtova/string/tova_fixedstring.h"

#include "tova/libinet/content/tova_content.h"
#include "tova/libinet/content/tova_contentload.h"
#include "tova/libwww/nsplugin/tova_nsplugin_funcs.h"
#include "tova/noredist/pdf/nppdf/tova_pdfutil.h"
#include "tova/noredist/pdf/nppdf/tova_scatter_content.h"

namespace {

constexpr int32_t kFirstLook = 4096;

auto* Viewer(void* viewer) { return static_cast<TPDFUtil*>(viewer); }

void DeleteRequestProc(void* viewer, void* block) { TDocJoin_NotifyDeleteRequest(Viewer(viewer)->fHandle, block); }

void DebugBarProc(void* viewer, int32_t off, int32_t len, int32_t content_length, int32_t amount)
{
    TPDFUtil_DebugBarProc(Viewer(viewer), off, len, content_length, amount);
}

void Procedures(TPDFUtil* self, TScatterContentNoBlockProc no_block, TScatterContentResponseProc response)
{
    TScatterContent_SetClient(self->fScatterContent, self, no_block, response);
    TScatterContent_SetBlockProc(self->fScatterContent, DebugBarProc);
    TScatterContent_SetDeleteProc(self->fScatterContent, DeleteRequestProc);
}

bool IsRedirect(int32_t status) { return status == 301 || status == 302 || status == 303 || status == 307; }

// The stream's received bytes, copied into the store in pieces.
int32_t CopyReceived(TPDFUtil* self, TContent* content, int32_t received)
{
    const tova_vhandle body = TContent_Content(content);
    if (!body || received <= 0) return TOVA_E_OK;
    const auto* bytes = static_cast<const uint8_t*>(tova_std_vhandle_lock(body));
    int32_t result = TOVA_E_OK;
    for (int32_t off = 0; off < received && result == TOVA_E_OK; off += kFirstLook) {
        const int32_t len = received - off < kFirstLook ? received - off : kFirstLook;
        if (!TScatterContent_FindBlock(self->fScatterContent, off) &&
            !TScatterContent_AddBlock(self->fScatterContent, off, len, bytes + off, 0))
            result = TOVA_E_NOMEM;
    }
    tova_std_vhandle_unlock(body);
    return result;
}

int32_t ReadHeaders(TPDFUtil* self, TContent* content)
{
    int32_t length = TScatterContent_ReadContentLength(content);
    // An encoded body's length is not the document's.
    if (TScatterContent_ReadContentEncoded(content)) length = -1;
    TScatterContent_SetContentLength(self->fScatterContent, length);
    TString validator{};
    const int32_t read = TScatterContent_ReadLastModified(content, &validator);
    if (read == TOVA_E_NOMEM) return read;
    if (validator) TScatterContent_SetLastModified(self->fScatterContent, validator);
    return TOVA_E_OK;
}

void Own(TPDFUtil* self, TContent* content)
{
    const TContentSpec* spec = TContent_ContentSpec(content);
    TScatterContent_SetOwner(self->fScatterContent, spec ? spec->fClass : nullptr,
                             self->fNPP ? TNPNFunc_InstancePane(self->fNPP) : nullptr);
}

}  // namespace

void TPDFUtil_SetLocalMode(TPDFUtil* self)
{
    self->fModeFlag &= ~(uint32_t(TOVA_PDFUTIL_MODEFLAG_RANGE) | TOVA_PDFUTIL_MODEFLAG_NO_RANGE);
    Procedures(self, nullptr, nullptr);
}

void TPDFUtil_SetNoRangeMode(TPDFUtil* self)
{
    self->fModeFlag = (self->fModeFlag & ~uint32_t(TOVA_PDFUTIL_MODEFLAG_RANGE)) | TOVA_PDFUTIL_MODEFLAG_NO_RANGE;
    Procedures(self, TPDFUtil_NoRangeNoBlockProc, TPDFUtil_ResponseProc);
}

void TPDFUtil_Stop(TPDFUtil* self, int32_t code)
{
    // A stop for a length or ranges the server lacks keeps the store's
    // procedures while nothing can be read without them.
    const bool keep = self->fNMax == 0 && (code == TOVA_PDFMES_ERROR_NO_LENGTH || code == TOVA_PDFMES_ERROR_NO_RANGE);
    if (self->fScatterContent && !keep) TPDFUtil_SetLocalMode(self);
    TPDFUtil_NotifyCode(self, code);
    self->fFlag |= TOVA_PDFUTIL_STOP_PROGRESS;
    TPDFUtil_RecordState(self, TOVA_PDFSTATE_DONE);
}

void TPDFUtil_HTTPError(TPDFUtil* self, int32_t error, int32_t status)
{
    self->fFlag |= TOVA_PDFUTIL_STOP_PROGRESS;
    TPDFUtil_RecordState(self, TOVA_PDFSTATE_DONE);
    TPDFUtil_NotifyValues(self, TOVA_PDFMES_ERROR_HTTP, error, status);
}

int32_t TPDFUtil_CheckHTTPHeader(TPDFUtil* self)
{
    TContent* content = self->fStreamContent;
    TOVA_ASSERT(content);
    if (!content) {
        TPDFUtil_RecordState(self, TOVA_PDFSTATE_DONE);
        return TOVA_E_GENERIC;
    }
    const int32_t received = TContent_CurrentLength(content);
    if (!TContent_IsComplete(content) && received < kFirstLook) return TOVA_E_IOSLEEP;
    if (CopyReceived(self, content, received) != TOVA_E_OK) {
        tovaDebugPrintfPeer("No memory at CheckHTTPHeader\n");
        return TOVA_E_NOMEM;
    }
    if (self->fCheckContentProc) {
        const int32_t refused = self->fCheckContentProc(self, content);
        if (refused != TOVA_E_OK) {
            TPDFUtil_RecordState(self, TOVA_PDFSTATE_DONE);
            return refused;
        }
    }
    const int32_t headers = ReadHeaders(self, content);
    if (headers != TOVA_E_OK) {
        TPDFUtil_RecordState(self, TOVA_PDFSTATE_DONE);
        return headers;
    }
    if (TScatterContent_ContentLength(self->fScatterContent) < 0) {
        TPDFUtil_ReleaseStream(self);
        TPDFUtil_Stop(self, TOVA_PDFMES_ERROR_NO_LENGTH);
        return TOVA_E_OK;
    }
    tova_bool none = tova_false;
    if (TScatterContent_ReadAcceptRanges(content, &none) != TOVA_E_OK || !none) {
        Own(self, content);
        TPDFUtil_ReleaseStream(self);
        TPDFUtil_RecordState(self, TOVA_PDFSTATE_CHECK_CONTENT_LENGTH);
        self->fModeFlag |= TOVA_PDFUTIL_MODEFLAG_RANGE;
        Procedures(self, PDFUtil_NotifyNoBlockProc, TPDFUtil_ResponseProc);
        return TOVA_E_WOULDBLOCK;
    }
    Own(self, content);
    const int32_t adopted = TScatterContent_AdoptContent(self->fScatterContent, content);
    if (adopted != TOVA_E_OK) {
        TPDFUtil_RecordState(self, TOVA_PDFSTATE_DONE);
        return adopted;
    }
    TPDFUtil_RecordState(self, TOVA_PDFSTATE_NO_RANGE);
    TPDFUtil_SetNoRangeMode(self);
    return TOVA_E_WOULDBLOCK;
}

void TPDFUtil_NoRangeNoBlockProc(void* viewer, int32_t offset)
{
    TPDFUtil* self = Viewer(viewer);
    TOVA_ASSERT(offset >= 0 && (self->fModeFlag & TOVA_PDFUTIL_MODEFLAG_NO_RANGE));
    // The bytes of the first page come with the whole body; nothing later is read.
    const int32_t first = TDocJoin_FirstPageSize(self->fHandle);
    if (first < 0 || offset < first) self->fFlag |= TOVA_PDFUTIL_WORK_PENDING;
}

void TPDFUtil_ResponseProc(void* viewer, TContent* content)
{
    TPDFUtil* self = Viewer(viewer);
    if (self->fCheckContentProc && self->fCheckContentProc(self, content) != TOVA_E_OK) return;
    const int32_t error = TContent_ErrorCode(content);
    const int32_t status = TContent_ContentSpec(content)->fStatusCode;
    const auto failed = [&] {
        if (self->fModeFlag & TOVA_PDFUTIL_MODEFLAG_FILLUP) self->fModeFlag |= TOVA_PDFUTIL_MODEFLAG_FILLUP_ERROR;
        TPDFUtil_HTTPError(self, error, status);
    };
    if (error != 0 && !IsRedirect(status)) {
        failed();
        return;
    }
    TDocJoin_NotifyContent(self->fHandle);
    if (status == 206) return;
    if (status == -1) {
        tovaDebugPrintfPeer("ErrorCode = %d, StatusCode = %d\n", error, status);
        return;
    }
    if (status != 200 && status != 416) {
        failed();
        return;
    }
    if (self->fModeFlag & TOVA_PDFUTIL_MODEFLAG_FILLUP) {
        failed();
        return;
    }
    if (self->fModeFlag & TOVA_PDFUTIL_MODEFLAG_NO_RANGE) {
        tovaDebugPrintfPeer("********** %d **********\n", status);
        return;
    }
    if (self->fNMax == 0 && TPDFUtil_HasWanted(self)) TPDFUtil_AbortContent(self);
    TPDFUtil_RecordState(self, TOVA_PDFSTATE_NO_RANGE);
    TPDFUtil_SetNoRangeMode(self);
    tovaDebugPrintfPeer("********** %d **********, change to no range mode\n", status);
    const int32_t length = TScatterContent_ContentLength(self->fScatterContent);
    TOVA_ASSERT(length >= 0);
    if (self->fNMax != 0 && length >= self->fNMax) {
        TPDFUtil_RecordState(self, TOVA_PDFSTATE_READ_ONLY_FIRSTPAGE);
        return;
    }
    if (self->fDisplayBits & TOVA_PDFUTIL_DISPLAY_BEGUN) {
        TPDFUtil_NotifyCode(self, TOVA_PDFMES_DISPLAY_END);
        self->fDisplayBits &= ~uint32_t(TOVA_PDFUTIL_DISPLAY_BEGIN_SENT);
        self->fDisplayNesting = 0;
        TPDFUtil_ClearRedraw(self);
    }
    TPDFUtil_ReleaseStream(self);
    TPDFUtil_AbortContent(self);
    TPDFUtil_Stop(self, TOVA_PDFMES_ERROR_NO_RANGE);
}

TURLString TPDFUtil_ContentURL(TPDFUtil* self)
{
    const TScatterContent* store = self->fScatterContent;
    if (!store) return TURLString{};
    return TScatterContent_RedirectURL(store) ? TScatterContent_RedirectURL(store) : TScatterContent_URL(store);
}

void TPDFUtil_ReloadResponseProc(void* viewer, TContent* content)
{
    TPDFUtil* self = Viewer(viewer);
    TScatterContent* store = self->fScatterContent;
    const int32_t status = TContent_ContentSpec(content)->fStatusCode;
    if (TContent_ErrorCode(content) == 0 && (status == 200 || status == 416)) {
        const int32_t length = TScatterContent_ReadContentLength(content);
        if (length >= 0) TScatterContent_SetContentLength(store, length);
        if (self->fCheckContentProc && self->fCheckContentProc(self, content) != TOVA_E_OK) return;
        if (TScatterContent_ContentLength(store) < 0) {
            TPDFUtil_Stop(self, TOVA_PDFMES_ERROR_NO_LENGTH);
            return;
        }
    } else if (TContent_ErrorCode(content) == 0 && status == 206) {
        int32_t first = 0, last = 0, total = -1;
        if (TScatterContent_ReadContentRange(content, &first, &last, &total) != 0) return;
        TScatterContent_SetContentLength(store, total);
        // The layer checks the document it is told of against what it knows of it.
        if (self->fCheckContentProc && self->fCheckContentProc(self, content) != TOVA_E_OK) return;
        TString modified = tova_vhandle_nil;
        const int32_t read = TScatterContent_ReadLastModified(content, &modified);
        if (read == 0)
            TScatterContent_SetLastModified(store, modified);
        else if (read != TOVA_E_NOTFOUND)
            return;
        if (TScatterContent_ContentLength(store) < 0) {
            TPDFUtil_Stop(self, TOVA_PDFMES_ERROR_NO_LENGTH);
            return;
        }
        // The document is read by ranges from here, its size known.
        TPDFUtil_SetRangeMode(self, store);
        TPDFUtil_RecordState(self, TOVA_PDFSTATE_CHECK_CONTENT_LENGTH);
        return;
    }
    TPDFUtil_ResponseProc(viewer, content);
}

// The store fetches through its owner's content class: without one there
// is nothing to ask with.
int32_t TPDFUtil_OpenRangeContentWith(TPDFUtil* self, TURLString url, TContentClass* content_class, void* pane)
{
    if (!content_class) return TOVA_E_GENERIC;
    const int32_t made = TPDFUtil_NewScatterContent(self, url, -1);
    if (made != TOVA_E_OK) return made;
    TScatterContent* store = self->fScatterContent;
    TScatterContent_SetOwner(store, content_class, pane);
    TPDFUtil_SetRangeMode(self, store);
    // The first block tells the size, the date and whether ranges are served.
    TScatterContent_SetClient(store, self, nullptr, TPDFUtil_ReloadResponseProc);
    if (!TScatterContent_AddRange(store, 0, TOVA_PDFUTIL_BLOCK, tova_true) || !TScatterContent_OpenRequests(store))
        return TOVA_E_NOMEM;
    return TOVA_E_OK;
}

int32_t TPDFUtil_OpenRangeContent(TPDFUtil* self, TURLString url)
{
    const TScatterContent* store = self->fScatterContent;
    return TPDFUtil_OpenRangeContentWith(self, url, store ? store->fContentClass : nullptr, store ? store->fPane : nullptr);
}

tova_bool TPDFUtil_CanReload(TPDFUtil* self)
{
    const uint32_t ended_in_error =
        uint32_t(TOVA_PDFUTIL_MODEFLAG_DOWNLOAD_ENDED) | uint32_t(TOVA_PDFUTIL_MODEFLAG_DOWNLOAD_CONTENT_ERROR);
    const bool reloadable = (self->fModeFlag & ended_in_error) == ended_in_error ||
                            (self->fModeFlag & (uint32_t(TOVA_PDFUTIL_MODEFLAG_NO_RANGE) | TOVA_PDFUTIL_MODEFLAG_RANGE));
    return reloadable && TPDFUtil_ContentURL(self) ? tova_true : tova_false;
}

int32_t TPDFUtil_Reload(TPDFUtil* self)
{
    if (!TPDFUtil_CanReload(self)) return TOVA_E_GENERIC;
    // The store goes with the restart; its URL is kept apart.
    const TURLString url = FixedString_NewFS(TPDFUtil_ContentURL(self));
    if (!url) return TOVA_E_NOMEM;
    TContentClass* content_class = self->fScatterContent->fContentClass;
    void* pane = self->fScatterContent->fPane;
    int32_t result =
        TPDFUtil_DefaultRestart(self) ? TPDFUtil_OpenRangeContentWith(self, url, content_class, pane) : TOVA_E_NOMEM;
    TFixedString_AddRefCount(url, -1);
    if (result == TOVA_E_OK) TPDFUtil_Schedule(self);
    return result;
}

void TPDFUtil_DebugBarProc(TPDFUtil* self, int32_t off, int32_t len, int32_t content_length, int32_t amount)
{
    if (self->fDebugBarWidth <= 0 || content_length <= 0) return;
    uint8_t* map = TDocJoin_DebugBar(self->fHandle);
    if (!map) return;
    int64_t a = off, b = int64_t(off) + len, c = content_length;
    if (c > 0x100000) {
        a /= 1024;
        b /= 1024;
        c /= 1024;
    }
    // A block far past a small length (a server answering more than asked)
    // runs round the map many times: each whole round adds the same step to
    // every cell, so they are added at once and only the rest cell by cell.
    const int64_t start = a * 1024 / c, cells = b * 1024 / c - start;
    if (cells <= 0) return;
    const uint8_t rounds = uint8_t(int64_t(amount) * (cells / 1024));
    if (rounds != 0)
        for (int32_t cell = 0; cell < 1024; cell++) map[cell] = uint8_t(map[cell] + rounds);
    for (int64_t cell = start; cell < start + cells % 1024; cell++) map[cell % 1024] = uint8_t(map[cell % 1024] + amount);
}
