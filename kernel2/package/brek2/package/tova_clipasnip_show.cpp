// Showing a snippet card: a deferred load of its page typed as a snippet card.
#include "package/brek2/package/tova_clipasnip.h"

#include "package/brek2/package/tova_brek2_content.h"
#include "package/brek2/package/tova_nuvoviewer_loadreq.h"
#include "tova/libwww/browser/tova_browser_app.h"

namespace tova2 {

// Turns the URL and the registered name of the card type into two strings and posts them to the
// window as one GET load request; once both strings exist they travel in the request, and nothing
// here deletes them afterwards, whatever the post returns.
tova_bool ClipaSnip_Show(TBrowser* browser, TBrowserWindow* window, const char* url, int32_t length)
{
    if (!browser || !url || length < 0)
        return tova_false;
    const char* name = MIMEInfo_FindRegistered(&browser->fMIMEInfo, TOVA_BREK2_MIME_CLIPA)
                           ? MIMEInfo_IDToCS(&browser->fMIMEInfo, TOVA_BREK2_MIME_CLIPA)
                           : nullptr;
    if (!name)
        return tova_false;
    const TFixedString address = FixedString_NewSS(url, length);
    // Made only when the address exists, so a nil type stands for either failure and at most the
    // address is left to delete.
    const TString type = address ? String_NewCS(name) : tova_vhandle_nil;
    if (!type) {
        if (address)
            TFixedString_Delete(address);
        return tova_false;
    }
    TLoadRequest request{};
    request.fURL = address;
    request.fMethod = TOVA_LOADREQUEST_METHOD_GET;
    request.fType = type;
    return TLoadRequest_Post(browser, window, &request);
}

}  // namespace tova2
