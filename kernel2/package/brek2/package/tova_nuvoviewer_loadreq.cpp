// The message-service viewer's deferred loads (see tova_nuvoviewer_loadreq.h).
#include "package/brek2/package/tova_nuvoviewer_loadreq.h"

#include <initializer_list>

#include "package/brek2/package/tova_brek2_loadreq.h"
#include "tova/libtova/memory/tova_memory.h"
#include "tova/libtova/string/tova_string.h"
#include "tova/libwww/browser/tova_browser_app.h"
#include "tova/libwww/browser/tova_browser_window.h"

namespace tova2 {

namespace {

// Holds an owned copy of a deferred location command and later posts it as a load for a window's
// root pane. The empty state shared by all steps is all zero except for the method GET. Filling a
// request overwrites what it held without releasing it, so a used request must be tidied first.
// Posting ends in the tidy step, so one filled request posts at most once.
TLoadRequest EmptyRequest()
{
    TLoadRequest request{};
    request.fMethod = TOVA_LOADREQUEST_METHOD_GET;
    return request;
}

}  // namespace

void TLoadRequest_InitFromCommand(TLoadRequest* request, const TBrowserCommand* command)
{
    *request = EmptyRequest();
    if (!command || command->fCode != TOVA_BROWSER_CMD_DEFERRED_LOCATION)
        return;
    const TBrowserCmdDeferredLocation& location = command->fDeferredLocation;
    if (location.fURL)
        request->fURL = FixedString_NewFS(location.fURL);
    // A form's body is its post data: only a posted form carries one.
    if (location.fText) {
        // The method and the length change only once the copy exists, so a request filled here is
        // a POST exactly when fPostData is set. An empty text still makes it a POST, with length
        // 0.
        request->fPostData = String_NewCS(static_cast<const char*>(tova_std_vhandle_lock(location.fText)));
        tova_std_vhandle_unlock(location.fText);
        if (request->fPostData) {
            request->fMethod = TOVA_LOADREQUEST_METHOD_POST;
            request->fPostLength = TString_Length(request->fPostData);
        }
    }
}

void TLoadRequest_Tidy(TLoadRequest* request)
{
    if (request->fURL)
        TFixedString_Delete(request->fURL);
    for (TString* text : {&request->fPostData, &request->fType, &request->fTarget, &request->fExtra})
        if (*text)
            tova_std_vhandle_free(*text);
    if (request->fRecord)
        tova_std_memory_free(request->fRecord);
    *request = EmptyRequest();
}

tova_bool TLoadRequest_Post(TBrowser* browser, TBrowserWindow* window, TLoadRequest* request)
{
    tova_bool posted = tova_false;
    TBrowserPane* pane = window ? window->fRootPane : nullptr;
    if (browser && pane && request->fURL) {
        TContentRequest load{};
        load.fURL = request->fURL;
        load.fFlags = TOVA_LOADREQUEST_FLAG;
        load.fURLCharset = -1;
        load.fMethod = request->fMethod;
        // Post data of length 0 is left out of the load, while the method stays POST.
        if (request->fPostData && request->fPostLength > 0) {
            load.fBody = request->fPostData;
            load.fBodyLength = request->fPostLength;
        }
        // The posted command keeps copies of the URL and the data; the
        // request keeps its own.
        posted = TBrowser_BREK2_PostLoadRequest(pane, &load, tova_pix_nil, tova_false);
    }
    // This must come after the post, because load only borrows the request's handles.
    TLoadRequest_Tidy(request);
    if (browser)
        (void)TBrowser_CallWakeUp(browser);
    return posted;
}

}  // namespace tova2
