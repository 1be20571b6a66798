// DOM bindings: navigation, document writing and scrolling services.
#include "tova/libwww/dom/tova_dom_nav.h"

#include <algorithm>
#include <climits>
#include <cstring>

#include "script/tjs_builtin.h"
#include "script/tjs_interp.h"
#include "script/tjs_string.h"
#include "tova/libinet/content/tova_content.h"
#include "tova/libinet/content/tova_contentrequest.h"
#include "tova/libinet/tova_urlstring.h"
#include "tova/libtova/string/tova_string.h"
#include "tova/libtova/tank/tova_memory.h"
#include "tova/libwww/browser/tova_browser_cmdmake.h"
#include "tova/libwww/browser/tova_browser.h"
#include "tova/libwww/browser/tova_browser_historymove.h"
#include "tova/libwww/browser/tova_browser_page.h"
#include "tova/libwww/browser/tova_browser_pane.h"
#include "tova/libwww/browser/tova_browser_panetree.h"
#include "tova/libwww/browser/tova_browser_panegeom.h"
#include "tova/libwww/browser/tova_browser_renovate.h"
#include "tova/libwww/browser/tova_browser_scriptrequest.h"
#include "tova/libwww/browser/tova_browser_window.h"
#include "tova/libwww/depot/tova_depot_listener.h"
#include "tova/libwww/depot/tova_depot_script.h"
#include "tova/libwww/depot/tova_page_depot.h"
#include "tova/libwww/depot/tova_page_depot_input.h"
#include "tova/libwww/depot/tova_page_depot_submit.h"
#include "tova/libwww/dom/tova_dom_access.h"
#include "tova/libwww/dom/tova_dom_bind.h"
#include "tova/libwww/dom/tova_dom_error.h"
#include "tova/libwww/dom/tova_dom_objinfo.h"
#include "tova/libwww/dom/tova_dom_window.h"
#include "tova/libwww/layout/tova_editor_elementbox.h"
#include "tova/libwww/layout/tova_editor_format.h"
#include "tova/libwww/layout/tova_htmlpmaker.h"
#include "tova/libwww/layout/tova_layout.h"
#include "tova/libwww/netdoc/tova_html_words.h"
#include "tova/libwww/netdoc/tova_netdoc.h"

namespace {

// Pane flags: a pane in a restricted mode loads nothing its own script asks
// for itself; an ancestor with either frame bit lends an about:blank
// document its URL.
constexpr uint32_t kPane_Restricted = 0xC00;
constexpr uint32_t kPane_LendsURL = 0x24;
// The layout still has to format what a scroll may reach.
constexpr uint32_t kLayout_WantsFormat = 0x8000;
// The kind of an open-window command whose new pane a script waits for.
constexpr int32_t kOpenedByScript = 8;

TBrowserPane* PaneOf(TJSThread* thread, TJSObject window)
{
    return window ? TDOMObj_GetPane(thread->fClass, window) : nullptr;
}

// A kernel status of a DOM call: memory short marks the thread.
int32_t Marked(TJSThread* thread, int32_t err)
{
    if (err == TOVA_E_NOMEM)
        TJSThread_SetMemoryError(thread);
    return err;
}

}  // namespace

TFixedString TDOMBind_BaseURLOfPane(TBrowserPane* pane)
{
    TFixedString url{TBrowserPane_DocURL(pane)};
    if (!url || !TFixedString_IsEqualSS(url, "about:blank", 11))
        return url;
    for (TBrowserPane* up = TBrowserPane_ParentPane(pane); up; up = TBrowserPane_ParentPane(up))
        if (TBrowserPane_Flags(up) & kPane_LendsURL)
            return TFixedString{TBrowserPane_DocURL(up)};
    return url;
}

void TDOMBind_RequestOrigin(TJSThread* thread, TRequestOrigin* out)
{
    TRequestOrigin_Clear(out);
    TPageScriptContext* scripts = TDOMBind_PageScriptContext(thread);
    TPageThread* page = scripts ? TPageDepot_FindPageThread(scripts, thread) : nullptr;
    if (!page)
        return;
    TPageDepot* depot = scripts->fPane ? TBrowserPane_PageDepot(scripts->fPane) : nullptr;
    if (depot && page->fEventEntry)
        (void)TPageDepot_ScriptEntryOrigin(depot, page->fEventEntry, out);
    int32_t kind;
    int32_t value = 0;
    switch (page->fType) {
    case TOVA_PAGETHREAD_EVENT:
        kind = TOVA_DOM_ORIGIN_EVENT;
        value = int32_t((uint32_t(page->fEventType) << 12) & 0xFFF000u);
        break;
    case TOVA_PAGETHREAD_ELEMENT: {
        const TPageScript* script = static_cast<const TPageScript*>(page->fScriptThread);
        kind = script && script->fDeferred ? TOVA_DOM_ORIGIN_DEFERRED_SCRIPT : TOVA_DOM_ORIGIN_SCRIPT;
        break;
    }
    case TOVA_PAGETHREAD_TIMER: kind = TOVA_DOM_ORIGIN_TIMER; break;
    case TOVA_PAGETHREAD_USERSCRIPT: kind = TOVA_DOM_ORIGIN_USER_SCRIPT; break;
    default:
        kind = TOVA_DOM_ORIGIN_SOURCE_KIND;
        value = page->fType;
        break;
    }
    TRequestOrigin_Set(out, kind, value, tova_pix(reinterpret_cast<uintptr_t>(thread)));
}

int32_t TDOMBind_Navigate(TJSThread* thread, TJSObject, TBrowser* browser, TBrowserPane* pane, TFixedString base,
                          uint32_t flags, const char* text, int32_t length)
{
    TPageDepot* depot = TBrowserPane_PageDepot(pane);
    // The script's own page asks: a javascript: URL sent to another window
    // is checked against the page that sent it, not against its target, and
    // the load is that page's (a file: page may send a frame to its files,
    // whatever the frame showed before). That page refers to the new one
    // too: the target's page as referrer would tell the new page's server
    // an address the asking script may not even read.
    const TDOMBind* self = TDOMBind_OfThread(thread);
    TBrowserPane* requester = self && self->fSelfPane ? self->fSelfPane : pane;
    TContentRequest request;
    const int32_t made = TContentRequest_InitWithRelativeURL(
        &request, TBrowser_ContentClass(browser), flags | TOVA_DOM_NAV_BY_SCRIPT, TOVA_CONTENT_METHOD_GET,
        TFixedString{TBrowserPane_DocURL(requester)}, base, text, length,
        depot ? TPageDepot_RequestCharset(depot) : thread->fContext->fCharSet,
        TBrowser_PaneContent(browser, requester));
    if (made != TOVA_E_OK)
        return Marked(thread, made);
    TRequestOrigin origin;
    TDOMBind_RequestOrigin(thread, &origin);
    // A frame sent on is a step of the frameset page, as when a link takes
    // it there: back shows the frame as it was.
    TBrowserWindow* window = pane->fWindow;
    const int32_t err = window && pane != &window->fRootPane
                            ? TBrowser_FrameStepRequest(browser, window, pane, requester, &request, &origin)
                            : TBrowserPane_RequestLocation(pane, requester, &request, nullptr, &origin);
    TContentRequest_Tidy(&request);
    return Marked(thread, err);
}

int32_t TDOMBind_PostOpenWindow(TJSThread* thread, TDOMBind* bind, TBrowserPane* pane, const char* name,
                                const char* features, const char* url, int32_t length,
                                TBrowserCommandCancelProc cancel)
{
    TBrowser* browser = TBrowserPane_Browser(pane);
    TContentRequest request;
    const bool loads = url != nullptr;
    if (loads) {
        TPageDepot* depot = TBrowserPane_PageDepot(pane);
        const TFixedString document{TBrowserPane_DocURL(pane)};
        // The URL is the window's to resolve; the page whose script asks,
        // maybe another window's, is the one that refers to it.
        const TFixedString caller{TBrowserPane_DocURL(bind->fSelfPane ? bind->fSelfPane : pane)};
        const int32_t made = TContentRequest_InitWithRelativeURL(
            &request, TBrowser_ContentClass(browser), TOVA_DOM_NAV_BY_SCRIPT, TOVA_CONTENT_METHOD_GET, caller,
            document, url, length, depot ? TPageDepot_RequestCharset(depot) : thread->fContext->fCharSet,
            TBrowser_PaneContent(browser, pane));
        if (made != TOVA_E_OK)
            return Marked(thread, made == TOVA_E_NOMEM ? made : TOVA_E_INVAL);
    }
    TRequestOrigin origin;
    TDOMBind_RequestOrigin(thread, &origin);
    const int32_t posted = TBrowser_PostOpenWindow(browser, pane, name, tova_handle_nil, kOpenedByScript,
                                                   loads ? &request : nullptr, nullptr, bind, &origin, cancel,
                                                   features);
    if (loads)
        TContentRequest_Tidy(&request);
    return posted ? TOVA_E_OK : Marked(thread, TOVA_E_NOMEM);
}

tova_bool TDOMBind_PaneBeingReplaced(const TBrowserPane* pane)
{
    return pane && (TBrowserPane_Flags(pane) & (TOVA_PANE_UNLOAD_FIRED | TOVA_PANE_UNLOAD_DONE)) ? tova_true
                                                                                               : tova_false;
}

int32_t TDOMBind_AssignLocation(TJSThread* thread, TJSObject window, TJSRegArray* regs, tova_bool assign)
{
    TBrowserPane* pane = PaneOf(thread, window);
    if (TJSBuiltin_Argc(thread) < 1 || !pane)
        return 0;
    TDOMArgText url;
    if (!url.Read(thread, regs, 0))
        return TOVA_E_WOULDBLOCK;
    const TDOMBind* self = TDOMBind_OfThread(thread);
    TBrowserPane* own = self ? self->fSelfPane : nullptr;
    if (!own)
        return 0;
    if ((TBrowserPane_Flags(own) & kPane_Restricted) && own == pane)
        return 0;
    const int32_t err = TDOMBind_Navigate(thread, window, TBrowserPane_Browser(pane), pane, TDOMBind_BaseURLOfPane(own),
                                          assign ? 0u : uint32_t(TOVA_DOM_NAV_REPLACE), url.fText ? url.fText : "null",
                                          url.fText ? url.fLength : 4);
    if (err == TOVA_E_NOMEM)
        return err;
    TOVA_ASSERT_MSG(err == TOVA_E_OK || err == TOVA_E_INVAL, "err == TOVA_E_OK || err == TOVA_E_INVAL");
    return 0;
}

namespace {

// A reload's cache mode by its argument: true from the server, false the
// mode given, none neither.
uint32_t ReloadFlags(TJSThread* thread, TJSRegArray* regs, uint32_t when_false)
{
    if (!regs || TJSBuiltin_Argc(thread) < 1)
        return 0;
    TJSValue v;
    TJSBuiltin_Arg(thread, regs, 0, &v);
    return TJSValue_ToBoolean(&v) ? uint32_t(TOVA_DOM_NAV_RELOAD_FROM_SERVER) : when_false;
}

}  // namespace

int32_t TDOMBind_ReloadAsNewRequest(TJSThread* thread, TJSObject window, TJSRegArray* regs)
{
    TBrowserPane* pane = PaneOf(thread, window);
    if (!pane || TDOMBind_PaneBeingReplaced(pane))
        return 0;
    // A page the browser wrote itself has no address to ask again.
    if (pane->fPageContent && (pane->fPageContent->fFlag & TOVA_CONTENT_FLAG_PROGRAM_WRITTEN))
        return 0;
    const uint32_t flags = ReloadFlags(thread, regs, TOVA_DOM_NAV_RELOAD_CACHED);
    // A pane without an address of its own is reloaded with the one of the
    // page whose script asks.
    const TDOMBind* self = TDOMBind_OfThread(thread);
    TBrowserPane* requester = self && self->fSelfPane ? self->fSelfPane : pane;
    TFixedString base{TBrowserPane_DocURL(pane)};
    if (!base)
        base = TFixedString{TBrowserPane_DocURL(requester)};
    if (!base)
        return 0;
    TBrowser* browser = TBrowserPane_Browser(pane);
    TPageDepot* depot = TBrowserPane_PageDepot(pane);
    TContentRequest request;
    const int32_t made = TContentRequest_InitWithURL(
        &request, TBrowser_ContentClass(browser), flags | TOVA_DOM_NAV_BY_SCRIPT, TOVA_CONTENT_METHOD_GET,
        TFixedString{TBrowserPane_DocURL(requester)}, base,
        depot ? TPageDepot_RequestCharset(depot) : thread->fContext->fCharSet, TBrowser_PaneContent(browser, requester));
    if (made != TOVA_E_OK)
        return Marked(thread, made);
    TRequestOrigin origin;
    TDOMBind_RequestOrigin(thread, &origin);
    const int32_t err = TBrowserPane_RequestLocation(pane, requester, &request, nullptr, &origin);
    TContentRequest_Tidy(&request);
    return Marked(thread, err);
}

int32_t TDOMBind_Reload(TJSThread* thread, TJSObject window, TJSRegArray* regs)
{
    const TDOMBindClass* klass = TDOMBindClass_OfEngine(thread->fClass);
    if (klass && klass->fReloadAsNewRequest)
        return TDOMBind_ReloadAsNewRequest(thread, window, regs);
    TBrowserPane* pane = PaneOf(thread, window);
    if (!pane || TDOMBind_PaneBeingReplaced(pane))
        return 0;
    const uint32_t flags = ReloadFlags(thread, regs, TOVA_DOM_NAV_RELOAD_REVALIDATE);
    TRequestOrigin origin;
    TDOMBind_RequestOrigin(thread, &origin);
    TBrowserPane* holder = pane->fPage.fParent ? pane->fPage.fParent : pane;
    return Marked(thread, TBrowserPane_ReloadTree(pane, holder, flags | TOVA_DOM_NAV_BY_SCRIPT, nullptr, 0, &origin));
}

int32_t TDOMBind_HistoryMove(TJSThread* thread, TJSObject window, int32_t n)
{
    TBrowserPane* pane = PaneOf(thread, window);
    if (!pane || !pane->fWindow || TDOMBind_PaneBeingReplaced(pane))
        return 0;
    if (n == 0)
        return TDOMBind_Reload(thread, window, nullptr);
    TRequestOrigin origin;
    TDOMBind_RequestOrigin(thread, &origin);
    (void)TBrowserHistory_BackForw(&pane->fWindow->fHistory, n, 0, &origin);
    return 0;
}

// ---- Location URL parts ---------------------------------------------------------------
namespace {

enum Part { kHash, kHost, kHostname, kHref, kPathname, kPort, kProtocol, kSearch, kNone };

Part PartNamed(const char* name)
{
    static const char* const kNames[] = {"hash", "host", "hostname", "href", "pathname", "port", "protocol", "search"};
    for (int32_t i = 0; i < kNone; ++i)
        if (std::strcmp(kNames[i], name) == 0)
            return Part(i);
    return kNone;
}

struct Range {
    const char* fText;
    int32_t fLength;
};

bool Append(TString s, Range r) { return r.fLength <= 0 || TString_AppendSS(s, r.fText, r.fLength); }
bool Append(TString s, const char* text) { return TString_AppendCS(s, text); }

bool StartsWith(Range r, char c) { return r.fLength > 0 && r.fText[0] == c; }
bool EndsWith(Range r, char c) { return r.fLength > 0 && r.fText[r.fLength - 1] == c; }

// The URL again from its parts, with the set part's own punctuation
// supplied where its value lacks it.
TString Rebuild(Range (&p)[TOVA_URLPART_COUNT], Part set)
{
    TString s = String_NewSS(nullptr, 0);
    if (!s)
        return s;
    Range scheme = p[TOVA_URLPART_SCHEME];
    bool ok = Append(s, scheme);
    if (set == kProtocol && !EndsWith(scheme, ':'))
        ok = ok && Append(s, ":");
    if (p[TOVA_URLPART_HOST].fLength > 0) {
        ok = ok && Append(s, "//");
        if (p[TOVA_URLPART_USER].fLength > 0)
            ok = ok && Append(s, p[TOVA_URLPART_USER]) && Append(s, "@");
        ok = ok && Append(s, p[TOVA_URLPART_HOST]);
        if (p[TOVA_URLPART_PORT].fLength > 0)
            ok = ok && Append(s, ":") && Append(s, p[TOVA_URLPART_PORT]);
    }
    if (set == kPathname && !StartsWith(p[TOVA_URLPART_PATH], '/'))
        ok = ok && Append(s, "/");
    ok = ok && Append(s, p[TOVA_URLPART_PATH]);
    if (p[TOVA_URLPART_QUERY].fLength > 0) {
        if (!StartsWith(p[TOVA_URLPART_QUERY], '?'))
            ok = ok && Append(s, "?");
        ok = ok && Append(s, p[TOVA_URLPART_QUERY]);
    }
    if (p[TOVA_URLPART_FRAGMENT].fLength > 0) {
        if (!StartsWith(p[TOVA_URLPART_FRAGMENT], '#'))
            ok = ok && Append(s, "#");
        ok = ok && Append(s, p[TOVA_URLPART_FRAGMENT]);
    }
    if (!ok) {
        tova_std_vhandle_free(s);
        return tova_vhandle_nil;
    }
    return s;
}

}  // namespace

int32_t TDOMBind_LocationURLPart(TJSThread* thread, const char* part, TFixedString url, const char* extra,
                                 TJSValue* value, tova_bool get, TFixedString* out_url)
{
    const Part which = PartNamed(part);
    if (which == kNone) {
        TOVA_ASSERT_MSG(tova_false, "a location part");
        return TOVA_E_INVAL;
    }
    TURLStringText text(url);
    TURLStringParts parts;
    URLString_Parse(text.Text(), text.Length(), &parts);
    Range p[TOVA_URLPART_COUNT];
    for (int32_t i = 0; i < TOVA_URLPART_COUNT; ++i)
        p[i] = Range{parts.fPart[i].fText, parts.fPart[i].fLength};
    if (get) {
        TString made = String_NewSS(nullptr, 0);
        bool ok = made != tova_vhandle_nil;
        switch (which) {
        case kHash:
            ok = ok && (p[TOVA_URLPART_FRAGMENT].fLength > 0 ? Append(made, p[TOVA_URLPART_FRAGMENT])
                                                              : !extra || Append(made, extra));
            break;
        case kHost:
            ok = ok && Append(made, p[TOVA_URLPART_HOST]);
            if (p[TOVA_URLPART_PORT].fLength > 0)
                ok = ok && Append(made, ":") && Append(made, p[TOVA_URLPART_PORT]);
            break;
        case kHostname: ok = ok && Append(made, p[TOVA_URLPART_HOST]); break;
        case kHref:
            // The shown place is the content's fragment, which the URL of a
            // page moved within keeps apart, as for the hash.
            ok = ok && Append(made, Range{text.Text(), text.Length()}) &&
                 (p[TOVA_URLPART_FRAGMENT].fLength > 0 || !extra || Append(made, extra));
            break;
        case kPathname: ok = ok && Append(made, p[TOVA_URLPART_PATH]); break;
        case kPort: ok = ok && Append(made, p[TOVA_URLPART_PORT]); break;
        case kProtocol: ok = ok && Append(made, p[TOVA_URLPART_SCHEME]); break;
        default: ok = ok && Append(made, p[TOVA_URLPART_QUERY]); break;
        }
        int32_t err = ok ? TOVA_E_OK : TOVA_E_NOMEM;
        if (ok) {
            const char* chars = static_cast<const char*>(tova_std_vhandle_lock(made));
            err = DOM_SetStringResult(thread, value, chars, TString_Length(made)) ? TOVA_E_OK : TOVA_E_NOMEM;
            tova_std_vhandle_unlock(made);
        } else {
            TJSThread_SetMemoryError(thread);
        }
        if (made)
            tova_std_vhandle_free(made);
        return err;
    }
    *out_url = tova_handle_nil;
    int32_t length = 0;
    const TJSString given = value ? TJSBuiltin_ToString(thread, value, &length) : TJSString(0);
    if (!given)
        return Marked(thread, TOVA_E_NOMEM);
    const Range v{TJSList_Lock(given), length};
    switch (which) {
    case kHash: p[TOVA_URLPART_FRAGMENT] = v; break;
    case kHost:
        p[TOVA_URLPART_HOST] = v;
        p[TOVA_URLPART_PORT] = Range{v.fText, 0};
        break;
    case kHostname: p[TOVA_URLPART_HOST] = v; break;
    case kPathname: p[TOVA_URLPART_PATH] = v; break;
    case kPort: p[TOVA_URLPART_PORT] = v; break;
    case kProtocol: p[TOVA_URLPART_SCHEME] = v; break;
    case kSearch: p[TOVA_URLPART_QUERY] = v; break;
    default: break;
    }
    TString made = tova_vhandle_nil;
    if (which == kHref) {
        made = String_NewSS(v.fText, v.fLength);
    } else {
        made = Rebuild(p, which);
    }
    TJSString_Unlock(given);
    TJSString_Release(given, -1);
    if (made) {
        const char* chars = static_cast<const char*>(tova_std_vhandle_lock(made));
        TovaMemoryFromScope from(TOVA_MEMFROM_TDOMBIND);
        *out_url = FixedString_NewSS(chars, TString_Length(made));
        tova_std_vhandle_unlock(made);
        tova_std_vhandle_free(made);
    }
    return *out_url ? TOVA_E_OK : Marked(thread, TOVA_E_NOMEM);
}

// ---- javascript: URLs -------------------------------------------------------------------
namespace {

// The address a pane's document goes by: a blank one, or one a script wrote
// without an address, is the nearest page's above that has its own (the page
// that holds and fills it), as the access rules take it; a blank window with
// no page above keeps its own.
TFixedString OwnerDocURL(const TBrowserPane* pane)
{
    for (const TBrowserPane* at = pane; at; at = TBrowserPane_ParentPane(at)) {
        const TFixedString url{TBrowserPane_DocURL(at)};
        if (url && !TFixedString_IsEqualSS(url, "about:blank", 11))
            return url;
    }
    return TFixedString{TBrowserPane_DocURL(pane)};
}

}  // namespace

int32_t TDOMBind_JavascriptURLFilter(TPageScriptContext* scripts, TBrowserPane* pane, TBrowserPane* requester,
                                     TContentRequest* request, const TRequestOrigin* origin,
                                     tova_bool* out_not_handled)
{
    *out_not_handled = tova_true;
    const TURLString url = request ? TContentRequest_URL(request) : tova_handle_nil;
    if (!url)
        return 0;
    TURLStringText text(url);
    if (!tova_ss_iprefix_cs(text.Text(), text.Length(), "javascript:"))
        return 0;
    *out_not_handled = tova_false;
    TBrowser* browser = TBrowserPane_Browser(pane);
    // Another site's document does not run a script it was not given, also
    // one kept for when the page has an engine.
    const bool bound = scripts && scripts->fDOMBind;
    const TDOMBindClass* klass =
        bound ? scripts->fDOMBind->fClass : browser ? &browser->fScriptEngineClass.fBind : nullptr;
    const TFixedString doc_url = OwnerDocURL(pane);
    const TFixedString from = requester ? TFixedString{TBrowserPane_DocURL(requester)} : request->fReferer;
    TURLStringText doc_text(doc_url);
    TURLStringText from_text(from);
    if (!TDOMAccess_JavascriptURLAllowed(klass, doc_url ? doc_text.Text() : nullptr, doc_text.Length(),
                                         from ? from_text.Text() : nullptr, from_text.Length()))
        return 0;
    // A page complete without a script of its own never opens its engine:
    // the URL's thread opens it, as for the first page the browser shows.
    if (!bound && !(scripts && scripts->fPageComplete)) {
        // The page has no script engine yet: the script waits for the page.
        return browser && TBrowser_SetPendingScript(browser, pane, text.Text(), text.Length(), 0, origin)
                   ? 0
                   : TOVA_E_NOMEM;
    }
    TPageDepot* depot = TBrowserPane_PageDepot(pane);
    TPageThread* thread = nullptr;
    const int32_t charset = depot                ? TPageDepot_DocumentCharset(depot, 1)
                            : scripts->fJSContext ? int32_t(scripts->fJSContext->fCharSet)
                                                  : int32_t(TOVA_CHARSET_UTF_8);
    const int32_t queued = TPageDepot_RunSchemeScript(scripts, text.Text(), text.Length(), 0, charset, origin, &thread);
    return queued == TOVA_E_NOMEM ? TOVA_E_NOMEM : 0;
}

// ---- Document writing ---------------------------------------------------------------------
namespace {

// User word 0 of the call: set once the text went to the document, so that
// an entry after a nested script only continues the parse.
constexpr int32_t kWrittenWord = 0;

// A text of the net document's answer: a wait breaks the thread to run the
// call again, -10 is DOM exception 9.
int32_t WriteResult(TJSThread* thread, int32_t result)
{
    if (result == TOVA_E_WOULDBLOCK || result == TOVA_E_IOSLEEP) {
        TJSThread_SetFrameUserData(thread, kWrittenWord, 1);
        TJSThread_RequestBreak(thread);
        return 0;
    }
    if (result == TOVA_E_NOTSUPPORTED) {
        DOM_ThrowDOMException(thread, TOVA_DOM_NOT_SUPPORTED_ERR);
        return -1;
    }
    if (result == TOVA_E_NOMEM) {
        TJSThread_SetMemoryError(thread);
        return -1;
    }
    return TJSThread_ResultUndefined(thread) ? 0 : -1;
}

void PrintWrite(TJSThread* thread, const char* text, int32_t length)
{
    TDOMBindClass* klass = TDOMBindClass_OfEngine(thread->fClass);
    if (!klass || !klass->fDebugPrint)
        return;
    klass->fDebugPrint("DOMBind::docuementWrite ===========");
    klass->fDebugPrint("\r\n");
    klass->fDebugPrint("    %.*s", int(length), text);
    klass->fDebugPrint("\r\n");
}

// The written text is held as a NUL-ended string until it is parsed, so a
// NUL inside it would cut off everything after it: a NUL is no character a
// page shows, so it is left out and the text after it kept.
bool AppendWithoutNuls(TString text, const char* chars, int32_t length)
{
    int32_t start = 0;
    for (int32_t i = 0; i <= length; ++i) {
        if (i < length && chars[i] != 0)
            continue;
        if (i > start && !TString_AppendSS(text, chars + start, i - start))
            return false;
        start = i + 1;
    }
    return true;
}

}  // namespace

int32_t TDOMBind_WriteToDocument(TJSThread* thread, TNetDoc* doc, void* script, TJSRegArray* regs,
                                 tova_bool newline)
{
    if (!doc)
        return TJSThread_ResultUndefined(thread) ? 0 : -1;
    if (TJSThread_FrameUserData(thread, kWrittenWord))
        return WriteResult(thread, TNetDoc_ContinueWrite(doc, script));
    if (!TJSBuiltin_PrimitiveArgs(thread, regs, 0, 1))
        return TJSBuiltin_Pending(thread);
    // The texts are gathered in a kernel string first: converting an
    // argument may move the engine's own blocks.
    TString text = String_NewSS(nullptr, 0);
    if (!text) {
        TJSThread_SetMemoryError(thread);
        return -1;
    }
    const int32_t count = TJSBuiltin_Argc(thread);
    bool ok = true;
    for (int32_t i = 0; ok && i < count; ++i) {
        TJSValue part;
        if (!TJSBuiltin_ArgString(thread, regs, i, &part)) {
            tova_std_vhandle_free(text);
            return TJSBuiltin_Pending(thread);
        }
        const TJSString s = TJSString(part.fWord1);
        const char* chars = TJSList_Lock(s);
        ok = AppendWithoutNuls(text, chars, part.fWords.fWord2);
        TJSString_Unlock(s);
        TJSValue_Release(&part);
    }
    if (ok && newline)
        ok = TString_AppendSS(text, "\n", 1);
    if (!ok) {
        tova_std_vhandle_free(text);
        TJSThread_SetMemoryError(thread);
        return -1;
    }
    const int32_t length = TString_Length(text);
    const char* chars = static_cast<const char*>(tova_std_vhandle_lock(text));
    PrintWrite(thread, chars, length);
    TBrowserPane* pane = TNetDoc_Pane(doc);
    const int32_t result = TNetDoc_DocumentWrite(doc, chars, length, thread->fContext->fCharSet, script,
                                                 pane ? TFixedString{TBrowserPane_DocURL(pane)} : tova_handle_nil);
    tova_std_vhandle_unlock(text);
    tova_std_vhandle_free(text);
    return WriteResult(thread, result);
}

int32_t TDOMBind_OpenDocument(TJSThread* thread, TNetDoc* doc, void* script, int32_t mode)
{
    const int32_t err = doc ? TNetDoc_DocumentOpen(doc, script, mode) : TOVA_E_OK;
    if (err == TOVA_E_NOTSUPPORTED) {
        DOM_ThrowDOMException(thread, TOVA_DOM_NOT_SUPPORTED_ERR);
        return err;
    }
    if (err == TOVA_E_NOMEM)
        return Marked(thread, err);
    TOVA_ASSERT_MSG(err == TOVA_E_OK, "err == TOVA_E_OK");
    return TOVA_E_OK;
}

int32_t TDOMBind_CloseDocument(TJSThread* thread, TNetDoc* doc, void* script, TContent** out)
{
    if (out)
        *out = nullptr;
    const int32_t err = doc ? TNetDoc_DocumentClose(doc, script, out) : TOVA_E_OK;
    if (err == TOVA_E_NOTSUPPORTED) {
        DOM_ThrowDOMException(thread, TOVA_DOM_NOT_SUPPORTED_ERR);
        return err;
    }
    if (err == TOVA_E_NOMEM)
        return Marked(thread, err);
    TOVA_ASSERT_MSG(err == TOVA_E_OK || err == TOVA_E_WOULDBLOCK, "err == TOVA_E_OK");
    return err;
}

tova_bool TDOMBind_IsUnderOwnPane(const TJSThread* thread, TBrowserPane* pane)
{
    const TDOMBind* self = TDOMBind_OfThread(thread);
    for (TBrowserPane* up = pane; self && up; up = TBrowserPane_ParentPane(up))
        if (up == self->fSelfPane)
            return tova_true;
    return tova_false;
}

int32_t TDOMBind_WaitForPaneLoad(TJSThread* thread, TBrowserPane* pane, const TContent* content)
{
    if (!pane || !content)
        return 0;
    TNetDoc* doc = pane->fParts ? pane->fParts->fNetDocs.fCurrent : nullptr;
    const bool incomplete = doc && TNetDoc_State(doc) != TOVA_NETDOC_STATE_DONE;
    const bool loading = pane->fNextContent == content || (pane->fPageContent == content && incomplete);
    if (!loading || TDOMBind_IsUnderOwnPane(thread, pane))
        return 0;
    TJSThread_RequestBreak(thread);
    return TOVA_E_WOULDBLOCK;
}

// ---- Scrolling -----------------------------------------------------------------------------
namespace {

// In a script the parser waits for: whether the call waits for the page
// maker to come to the script element; once it has, what it made before is
// formatted at once, so the scroll reaches as far as the page has come.
bool AwaitsLayoutUpTo(TBrowserPane* pane, TPageLayout* layout, tova_pix script)
{
    if (!pane->fParts || !THTMLPageMaker_LayoutPassed(&pane->fParts->fPageMaker, script))
        return true;
    (void)TPageEditor_FormatAll(&layout->fEditor);
    return false;
}

// A script's place in the magnified view's device units, held within 32 bits.
int32_t DeviceUnits(int32_t v, int32_t scale)
{
    return int32_t(std::clamp<int64_t>(int64_t(v) * scale / 256, INT32_MIN, INT32_MAX));
}

}  // namespace

int32_t TDOMBind_Scroll(TJSThread* thread, TJSObject window, TJSRegArray* regs, tova_bool by)
{
    int32_t x = 0, y = 0;
    if (!TJSBuiltin_IntegerArg(thread, regs, 0, &x))
        return TJSBuiltin_Pending(thread);
    if (TJSBuiltin_Argc(thread) >= 2 && !TJSBuiltin_IntegerArg(thread, regs, 1, &y))
        return TJSBuiltin_Pending(thread);
    TBrowserPane* pane = PaneOf(thread, window);
    TPageLayout* layout = pane ? TBrowserPane_PageLayout(pane) : nullptr;
    if (layout) {
        const int32_t scale = TBrowser_WindowMagnification(TBrowserPane_Browser(pane), pane->fWindow);
        if (scale != 256) {
            // A place as far as numbers go stays as far in device units:
            // cut to 32 bits it would wrap round to the page's other side.
            x = DeviceUnits(x, scale);
            y = DeviceUnits(y, scale);
        }
        // A script's place may lie as far as numbers go: the sums must not wrap round before the page.
        const int64_t right = int64_t(by ? layout->fScrollX : 0) + x + TPageLayout_ViewWidth(layout);
        const int64_t bottom = int64_t(by ? layout->fScrollY : 0) + y + TPageLayout_ViewHeight(layout);
        const bool beyond = right > layout->fCanvasWidth || bottom > layout->fCanvasHeight;
        TNetDoc* doc = pane->fParts ? pane->fParts->fNetDocs.fCurrent : nullptr;
        // What is not formatted yet cannot be scrolled to: the layout goes
        // on first and the call runs again. A script the parser waits for
        // waits only for what came before it to be laid out, then scrolls
        // as far as there is: the rest comes only after it.
        if (beyond && doc && TNetDoc_State(doc) == TOVA_NETDOC_STATE_MORE) {
            const tova_pix awaited = TNetDoc_AwaitedScriptElement(doc, thread);
            if (awaited && AwaitsLayoutUpTo(pane, layout, awaited)) {
                TJSThread_RequestBreak(thread);
                return 0;
            }
            if (!TNetDoc_MustParserWaitFor(doc, thread)) {
                layout->fFlags |= kLayout_WantsFormat;
                TDOMBind_BreakForParser(thread);
                return 0;
            }
        }
        if (by)
            (void)TBrowserPane_ScrollBy(pane, x, y);
        else
            (void)TBrowserPane_ScrollTo(pane, x, y);
    }
    return TJSThread_ResultUndefined(thread) ? 0 : -1;
}

// ---- Forms ---------------------------------------------------------------------------------
int32_t TDOMBind_SubmitOrResetForm(TJSThread* thread, TJSObject form, tova_bool submit)
{
    TPageDepot* depot;
    tova_pix record;
    if (TDOMObj_GetForm(thread, form, &depot, &record) != 0)
        return 0;
    if (record && submit) {
        TRequestOrigin origin;
        TDOMBind_RequestOrigin(thread, &origin);
        TPageDepot_SubmitFormToPane(depot, record, tova_pix_nil, tova_false, 0, 0, tova_true, nullptr, &origin);
    } else if (record) {
        TPageDepot_ResetForm(depot, record);
    }
    return TJSThread_ResultUndefined(thread) ? 0 : -1;
}

// ---- Arguments -----------------------------------------------------------------------------
int32_t TDOMBind_ArgAsDOMObject(TJSThread* thread, TJSRegArray* regs, int32_t i, TJSObject* out)
{
    *out = 0;
    TJSValue v;
    TJSBuiltin_Arg(thread, regs, i, &v);
    if (v.fKind == JS_PRM_NULL)
        return 0;
    if (v.fKind == JS_PRM_OBJECT && TDOMObj_IsValidDOMObj(thread->fClass, TJSObject(v.fWord1))) {
        *out = TJSObject(v.fWord1);
        return 0;
    }
    return -1;
}

bool TDOMArgText::Read(TJSThread* thread, TJSRegArray* regs, int32_t i, bool null_is_none)
{
    if (!(null_is_none ? TDOMBind_ArgAsStringOrNull(thread, regs, i, &fValue) != 0
                       : TJSBuiltin_ArgString(thread, regs, i, &fValue)))
        return false;
    if (fValue.fKind == JS_PRM_STRING) {
        fLength = fValue.fWords.fWord2;
        fText = TJSList_Lock(TJSString(fValue.fWord1));
    }
    return true;
}

TDOMArgText::~TDOMArgText()
{
    if (fText)
        TJSString_Unlock(TJSString(fValue.fWord1));
    TJSValue_Release(&fValue);
}

int32_t TDOMBind_ArgAsStringOrNull(TJSThread* thread, TJSRegArray* regs, int32_t i, TJSValue* out)
{
    TJSValue_SetUndefined(out);
    TJSValue v;
    TJSBuiltin_Arg(thread, regs, i, &v);
    if (v.fKind == JS_PRM_NULL)
        return 1;
    return TJSBuiltin_ArgString(thread, regs, i, out) ? 1 : 0;
}
