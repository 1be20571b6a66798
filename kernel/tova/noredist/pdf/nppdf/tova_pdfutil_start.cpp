// A document from its first bytes to its first page: the viewer's states, and
// the instance timer that gives the store and the glue their time slices.
#include <climits>

#include "tova/libinet/content/tova_content.h"
#include "tova/libinet/content/tova_contentload.h"
#include "tova/libtova/string/tova_fixedstring.h"
#include "tova/libwww/nsplugin/tova_nsplugin_funcs.h"
#include "tova/noredist/pdf/nppdf/tova_pdfutil.h"
#include "tova/noredist/pdf/nppdf/tova_scatter_content.h"

namespace {

constexpr NPError kUserBreak = 2;

bool Pending(int32_t result) { return result == TOVA_E_WOULDBLOCK || result == TOVA_E_IOSLEEP; }

void StopAt(TPDFUtil* self, int32_t code)
{
    self->fFlag |= TOVA_PDFUTIL_STOP_PROGRESS;
    TPDFUtil_RecordState(self, TOVA_PDFSTATE_DONE);
    if (code >= 0) TPDFUtil_NotifyCode(self, code);
}

int32_t OpenWholeContent(TPDFUtil* self)
{
    if (!TScatterContent_IsComplete(self->fScatterContent))
        return TScatterContent_IsIdle(self->fScatterContent) ? TOVA_E_GENERIC : TOVA_E_IOSLEEP;
    const int32_t result = TDocJoin_NewDocScatterContent(self->fHandle, self->fScatterContent);
    if (result != 0) {
        TPDFUtil_GlueResult(self, result);
        return result;
    }
    // The glue may have reported the document opened already.
    if (self->fState == TOVA_PDFSTATE_WHOLE_CONTENT) TPDFUtil_RecordState(self, TOVA_PDFSTATE_OPENED);
    return TOVA_E_OK;
}

// A document the glue took but could not read has no pages once the glue is
// idle; left alone it would end as if shown.
int32_t CheckPage(TPDFUtil* self)
{
    const int32_t count = TDocJoin_NumPages(self->fHandle);
    if (count < 0) {
        if (TDocJoin_Flag(self->fHandle) & 0x4) return TOVA_E_WOULDBLOCK;
        TPDFUtil_GlueResult(self, -14);
        return TOVA_E_OK;
    }
    if (count > 0 && self->fPendingPage >= count) self->fPendingPage = -1;
    TPDFUtil_RecordState(self, TOVA_PDFSTATE_DISPLAY);
    return TOVA_E_OK;
}

// The page's bytes are all held when read whole; without them the store's
// answers are still on their way.
int32_t RequestPage(TPDFUtil* self)
{
    int32_t page = self->fPendingPage;
    if (page < 0) page = TDocJoin_FirstPage(self->fHandle);
    if (page < 0) page = 0;
    tova_bool ready = tova_false;
    if (TPDFUtil_IsPageReady(self, page, &ready) == 0 && !ready) return TOVA_E_IOSLEEP;
    if (page != TDocJoin_CurrentPage(self->fHandle)) TDocJoin_SetCurrentPage(self->fHandle, page);
    TPDFUtil_RecordState(self, TOVA_PDFSTATE_DONE);
    return TOVA_E_WOULDBLOCK;
}

}  // namespace

int32_t TPDFUtil_Start(TPDFUtil* self, NPStream* stream)
{
    TContent* content = TNPNFunc_StreamContent(self->fNPP, stream);
    if (!content) return TOVA_E_GENERIC;
    self->fNPStream = stream;
    return TPDFUtil_StartContent(self, content);
}

int32_t TPDFUtil_StartContent(TPDFUtil* self, TContent* content)
{
    TOVA_ASSERT(!self->fScatterContent);
    if (self->fScatterContent) return TOVA_E_GENERIC;
    TScatterContent* store = TScatterContent_New(nullptr, nullptr);
    if (!store) return TOVA_E_NOMEM;
    const TURLString url = TContent_ContentSpec(content)->fURL;
    if (url) {
        const TFixedString copy = FixedString_NewFS(url);
        if (!copy) {
            TScatterContent_Delete(store);
            return TOVA_E_NOMEM;
        }
        TScatterContent_SetURL(store, copy);
    }
    self->fScatterContent = store;
    // Read by ranges only once the first response's headers are examined;
    // until then every document is read whole.
    const int32_t adopted = TScatterContent_AdoptContent(store, content);
    if (adopted != TOVA_E_OK) return adopted;
    TPDFUtil_RecordState(self, TOVA_PDFSTATE_WHOLE_CONTENT);
    return TPDFUtil_Advance(self);
}

int32_t TPDFUtil_Advance(TPDFUtil* self)
{
    for (;;) {
        switch (self->fState) {
        case TOVA_PDFSTATE_WHOLE_CONTENT: {
            const int32_t result = OpenWholeContent(self);
            if (result != TOVA_E_OK) return result;
            break;
        }
        case TOVA_PDFSTATE_OPENED: {
            const int32_t result = CheckPage(self);
            if (result != TOVA_E_OK || self->fState == TOVA_PDFSTATE_DONE) return result;
            break;
        }
        case TOVA_PDFSTATE_DISPLAY:
            return RequestPage(self);
        default:
            return TOVA_E_OK;
        }
    }
}

void TPDFUtil_GlueResult(TPDFUtil* self, int32_t result)
{
    switch (result) {
    case 0:
        return;
    case -17:
        TPDFUtil_NotifyCode(self, TOVA_PDFMES_CONFIRM_DOWNLOAD);
        StopAt(self, -1);
        return;
    case -15:
        TDocJoin_GiveUpPassword(self->fHandle);
        self->fFlag |= TOVA_PDFUTIL_PASSWORD_GIVEN_UP;
        StopAt(self, TOVA_PDFMES_ERROR_PASSWORD);
        return;
    case -14:
        break;
    default:
        tovaDebugPrintfPeer("failed to newdoc\n");
        break;
    }
    StopAt(self, TOVA_PDFMES_ERROR_NEWDOC);
}

void TPDFUtil_ReleaseStream(TPDFUtil* self)
{
    if (!self->fNPStream) return;
    TNSPlugin_BrowserFuncs()->destroystream(self->fNPP, self->fNPStream, kUserBreak);
    self->fNPStream = nullptr;
}

void TPDFUtil_Abort(TPDFUtil* self)
{
    if (self->fScatterContent) {
        TScatterContent_StopLoading(self->fScatterContent);
        TDocJoin_NotifyContentAbort(self->fHandle);
    }
    if (!(self->fDisplayBits & TOVA_PDFUTIL_DISPLAY_DOCUMENT_SHOWN)) TPDFUtil_RecordState(self, TOVA_PDFSTATE_DONE);
    TPDFUtil_ReleaseStream(self);
    TNPNFunc_ClearTimer(self->fNPP);
    self->fFlag &= ~uint32_t(TOVA_PDFUTIL_DISPLAY_ACTIVITY | TOVA_PDFUTIL_LINK_PENDING | TOVA_PDFUTIL_OUTLINE_PENDING);
    self->fAbortWord = 0;
    self->fDisplayNesting = 0;
    self->fDisplayBits &= ~uint32_t(TOVA_PDFUTIL_DISPLAY_BEGIN_SENT);
}

void TPDFUtil_Schedule(TPDFUtil* self)
{
    self->fFlag |= TOVA_PDFUTIL_WORK_PENDING;
    if (!self->fNPP) return;
    TNPNFunc_SetTimer(self->fNPP, 0, TPDFUtil_IdleProc);
    if (self->fWakeProc) self->fWakeProc(reinterpret_cast<uintptr_t>(self->fHost));
}

void TPDFUtil_IdleProc(NPP npp)
{
    auto* self = npp ? static_cast<TPDFUtil*>(npp->pdata) : nullptr;
    if (!self) return;
    self->fFlag &= ~uint32_t(TOVA_PDFUTIL_WORK_PENDING);
    const int32_t result = TPDFUtil_Step(self);
    int32_t delay = Pending(result) ? 0 : INT_MAX;
    if (self->fFlag & TOVA_PDFUTIL_WORK_PENDING)
        delay = 0;
    else if (result != TOVA_E_OK && !Pending(result))
        TPDFUtil_Abort(self);
    if (self->fWindow && self->fWindow->window) {
        const TRect whole{0, 0, int32_t(self->fWindow->width), int32_t(self->fWindow->height)};
        TNPNFunc_InvalidateRect(npp, self->fWindow->window, &whole);
        TNPNFunc_UpdateWindow(npp, self->fWindow->window);
    }
    if (delay == INT_MAX)
        TNPNFunc_ClearTimer(npp);
    else
        TNPNFunc_SetTimer(npp, delay, TPDFUtil_IdleProc);
}

namespace {

constexpr uint32_t kGrey = 0x808080;

}  // namespace

// The view is drawn where the page host puts the window's origin: the glue's
// buffer where it has one, grey where it has none yet.
int32_t TPDFUtil_DrawView(TPDFUtil* self, void* port, const TRect* origin, const TRect* rect)
{
    int32_t width = 0, height = 0;
    TDocJoin_DeviceSize(self->fHandle, &width, &height);
    const TRect device{origin->fX + self->fViewRect.fX, origin->fY + self->fViewRect.fY, width, height};
    TDocJoinRect buffer{};
    void* map = (self->fDisplayBits & TOVA_PDFUTIL_DISPLAY_GEOMETRY_KNOWN) ? TDocJoin_GetBufferPtr(self->fHandle, &buffer)
                                                                          : nullptr;
    TRect part{};
    if (width <= 0 || height <= 0 || !TRect_IntersectRect(&device, rect, &part)) return 0;
    if (map)
        TNPNFunc_DrawPixelMap(self->fNPP, self->fWindow->window, port, map, &part, part.fX - device.fX,
                              part.fY - device.fY);
    else
        TNPNFunc_FillRect(self->fNPP, self->fWindow->window, port, &part, kGrey);
    return 0;
}

int32_t TPDFUtil_Paint(TPDFUtil* self, void* port, const TRect* rect)
{
    if (!self->fWindow || !self->fWindow->window || !rect) return TOVA_E_GENERIC;
    const TRect window{rect->fX, rect->fY, int32_t(self->fWindow->width), int32_t(self->fWindow->height)};
    const TRect view{window.fX + self->fViewRect.fX, window.fY + self->fViewRect.fY, self->fViewRect.fWidth,
                     self->fViewRect.fHeight};
    TRect part{};
    int32_t drawn = 0;
    if (TRect_IntersectRect(&view, rect, &part)) drawn = TPDFUtil_DrawView(self, port, &window, &part);
    TPDFUtil_DrawComponents(self, port, &window, rect);
    return drawn;
}
