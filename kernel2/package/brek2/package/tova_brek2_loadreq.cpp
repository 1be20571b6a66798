// Deferred link requests and the host's reply to them.
#include "package/brek2/package/tova_brek2_loadreq.h"

#include "package/brek2/package/tova_brek2_animparams.h"
#include "package/brek2/package/tova_brek2_content.h"
#include "tova/libinet/content/tova_mime.h"
#include "tova/libtova/clib/tova_clib.h"
#include "tova/libtova/memory/tova_memory.h"
#include "tova/libtova/string/tova_fixed_string.h"
#include "tova/libwww/browser/tova_browser_app.h"
#include "tova/libwww/browser/tova_browser_cmd_neighbours.h"
#include "tova/libwww/browser/tova_browser_pane.h"
#include "tova/libwww/browser/tova_content_standin.h"

namespace tova2 {

namespace {

constexpr int32_t kNoDocumentCharset = 4;

TBrowser* BrowserOf(const TBrowserPane* pane)
{
    return pane != nullptr && pane->fClass != nullptr ? pane->fClass->fBrowser : nullptr;
}

void ReleaseRecord(TBrek2LoadRequest* record)
{
    TContentRequest_Clear(&record->fRequest);
    if (record->fLog != nullptr) TVirusCheckLog_Delete(record->fLog);
    record->fLog = nullptr;
}

TBrek2LoadRequest* RecordOf(const TBrowserCommand* command)
{
    return static_cast<TBrek2LoadRequest*>(command->fUser.fData);
}

// The types whose content takes the type the host named.
bool TakesNamedType(int32_t type)
{
    return type == TOVA_BREK2_MIME_JAM || type == TOVA_BREK2_MIME_AUDIO_3GPP || type == TOVA_BREK2_MIME_VIDEO_3GPP ||
           type == TOVA_BREK2_MIME_CLIPA;
}

}  // namespace

tova_bool TBrowser_BREK2_PostLoadRequest(TBrowserPane* pane, const TContentRequest* request, tova_pix element,
                                         tova_bool replace)
{
    TOVA_ASSERT(pane != nullptr && request != nullptr);
    TBrowser* browser = BrowserOf(pane);
    if (browser == nullptr || request == nullptr) return tova_false;
    TBrek2LoadRequest record{};
    record.fPane = pane;
    record.fElement = element;
    record.fReplace = replace;
    if (!TContentRequest_Copy(&record.fRequest, request)) return tova_false;
    // An empty body is none.
    if (record.fRequest.fBody && record.fRequest.fBodyLength <= 0) {
        tova_std_vhandle_free(record.fRequest.fBody);
        record.fRequest.fBody = tova_vhandle_nil;
        record.fRequest.fBodyLength = 0;
    }
    bool ok = true;
    if (request->fURL) {
        const int32_t charset = TBrowserPane_DocCharSet(pane, 0);
        const auto* block = static_cast<const TFixedStringBlock*>(tova_std_handle_lock(request->fURL));
        const int32_t outcome = TBrowser_CheckURLForVirus(browser, block->fText, block->fLength,
                                                          charset >= 0 ? charset : kNoDocumentCharset, &record.fLog);
        tova_std_handle_unlock(request->fURL);
        ok = outcome >= 0;
        record.fURLChecked = outcome > 0 ? tova_true : tova_false;
    }
    if (ok && TBrowser_PostUserCommandCopy(browser, TOVA_BREK2_CMD_LOAD_REQUEST, 0, nullptr,
                                           TBrowser_BREK2_LoadRequestReply, TBrowser_BREK2_LoadRequestRelease,
                                           TBrowser_BREK2_LoadRequestMatch, &record, int32_t(sizeof record)))
        return tova_true;
    ReleaseRecord(&record);
    return tova_false;
}

int32_t TBrowser_BREK2_LoadRequestReply(TBrowser* browser, TBrowserCommand* command, const TBrowserReply* reply)
{
    TBrek2LoadRequest* record = RecordOf(command);
    if (record == nullptr || reply == nullptr || !reply->fR[TOVA_BREK2_REPLY_PRESENT]) return 1;
    TBrowserPane* pane = record->fPane;
    if (const auto* url = reinterpret_cast<const char*>(reply->fR[TOVA_BREK2_REPLY_URL])) {
        const int32_t length = tova_strlen(url);
        int32_t end = 0;
        while (end < length && url[end] != '#') ++end;
        // The host's URL names the fragment too (with its "#"), or none.
        const TFixedString fixed = FixedString_NewSS(url, end);
        const TString fragment = end < length ? String_NewSS(url + end, length - end) : tova_vhandle_nil;
        if (!fixed || (end < length && !fragment)) {
            if (fixed) TFixedString_Delete(fixed);
            if (fragment) tova_std_vhandle_free(fragment);
            return 0;
        }
        if (record->fRequest.fURL) TFixedString_Delete(record->fRequest.fURL);
        record->fRequest.fURL = fixed;
        if (record->fRequest.fFragment) tova_std_vhandle_free(record->fRequest.fFragment);
        record->fRequest.fFragment = fragment;
    }
    int32_t type = -1;
    if (const auto* name = reinterpret_cast<const char*>(reply->fR[TOVA_BREK2_REPLY_MIME_TYPE]))
        type = MIMEInfo_IDFindByX(&browser->fMIMEInfo, name, tova_strlen(name), TOVA_MIMEFIND_NAME);
    const auto* params = reinterpret_cast<const TBrek2ParamList*>(reply->fR[TOVA_BREK2_REPLY_PARAMS]);
    TBrowserWindow_CountProgress(TBrowserPane_Window(pane), 0, +1);
    const tova_bool opened = TBrowserPane_OpenContentRequest(pane, &record->fRequest);
    TBrowserWindow_CountProgress(TBrowserPane_Window(pane), 0, -1);
    if (!opened) return 0;
    if (type == TOVA_BREK2_MIME_FLASH) {
        (void)TBrowser_BREK2_StoreAnimationParams(browser, pane, params);
    } else if (TakesNamedType(type) && pane->fNextContent != nullptr) {
        TContent_StoreContentType(pane->fNextContent, type, tova_true);
        TContent_StoreContentType(pane->fNextContent, type, tova_false);
    }
    return 1;
}

void TBrowser_BREK2_LoadRequestRelease(TBrowserCommand* command)
{
    if (TBrek2LoadRequest* record = RecordOf(command)) ReleaseRecord(record);
}

tova_bool TBrowser_BREK2_LoadRequestMatch(const TBrowserCommand* command, const TBrowserCommandFilter* filter)
{
    const TBrek2LoadRequest* record = RecordOf(command);
    if (record == nullptr || filter == nullptr) return tova_false;
    switch (filter->fKind) {
        case TOVA_BROWSER_FILTER_PANE:
        case TOVA_BROWSER_FILTER_PANE_MODE:
            return filter->fKey == uintptr_t(record->fPane) ? tova_true : tova_false;
        case TOVA_BROWSER_FILTER_WINDOW:
        case TOVA_BROWSER_FILTER_WINDOW_CANCEL:
            return record->fPane != nullptr && filter->fKey == uintptr_t(record->fPane->fWindow) ? tova_true
                                                                                                 : tova_false;
        default:
            return tova_false;
    }
}

}  // namespace tova2
