// Pending script requests: kept as a local parameter of the browser until the pane's page is made.
#include "tova/libwww/browser/tova_browser_scriptrequest.h"

#include <cstring>

#include "tova/libtova/string/tova_fixedstring.h"
#include "tova/libtova/coll/tova_coll_tree.h"

namespace {

// Keeps one script waiting for a pane as a local parameter of the browser. Setting it builds a
// record with its own string for the text and stores it under one id, together with the tidy
// procedure that gives that text reference back. Reading and dropping both go through Find, which
// looks the parameter up by id and then accepts it only for the pane that was asked about.
void TidyPendingScript(void* data)
{
    TBrowserPendingScript record;
    std::memcpy(&record, data, sizeof(record));
    if (record.fText)
        TFixedString_AddRefCount(record.fText, -1);
}

// A request waiting for another pane counts as none, and `out` is written only on a match.
tova_pix Find(TBrowser* browser, const TBrowserPane* pane, TBrowserPendingScript* out)
{
    const tova_pix item = TBrowser_FindLocalParam(browser, TOVA_LOCALPARAM_PENDING_SCRIPT, TBrowser_LocalParamRoot(browser));
    if (item == tova_pix_nil)
        return tova_pix_nil;
    const TBrowserPendingScript record = TTree_ReadItem<TBrowserPendingScript>(TBrowser_ItemTree(browser), item);
    // The stored pane is only compared here, not followed.
    if (record.fPane != pane)
        return tova_pix_nil;
    if (out)
        *out = record;
    return item;
}

}  // namespace

tova_bool TBrowser_SetPendingScript(TBrowser* browser, TBrowserPane* pane, const char* text, int32_t length,
                                    int32_t value, const TRequestOrigin* origin)
{
    const tova_pix holder = TBrowser_LocalParamRoot(browser);
    // An empty script (length 0) is accepted, a null text is not, whatever its length.
    if (holder == tova_pix_nil || pane == nullptr || text == nullptr || length < 0)
        return tova_false;
    TBrowserPendingScript record{};
    record.fHead = {TOVA_LOCALPARAM_PENDING_SCRIPT, TidyPendingScript};
    record.fPane = pane;
    record.fValue = value;
    if (origin)
        record.fOrigin = *origin;
    else
        TRequestOrigin_Clear(&record.fOrigin);
    record.fText = FixedString_NewSS(text, length);
    if (!record.fText)
        return tova_false;
    // When storing fails no parameter owns the text, so its reference is given back here.
    if (TBrowser_SetLocalParam(browser, &record, int32_t(sizeof(record)), holder) == tova_pix_nil) {
        TFixedString_AddRefCount(record.fText, -1);
        return tova_false;
    }
    return tova_true;
}

tova_bool TBrowser_PendingScript(TBrowser* browser, const TBrowserPane* pane, TBrowserPendingScript* out)
{
    return Find(browser, pane, out) != tova_pix_nil ? tova_true : tova_false;
}

void TBrowser_DropPendingScript(TBrowser* browser, const TBrowserPane* pane)
{
    // Relies on tova_pix_nil being zero: no match means nothing to remove.
    if (const tova_pix item = Find(browser, pane, nullptr))
        TBrowser_RemoveLocalParam(browser, item);
}
