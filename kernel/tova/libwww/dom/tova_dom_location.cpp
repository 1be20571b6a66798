// DOM bindings: the window's location and history, and its scrolling.
#include "tova/libwww/dom/tova_dom_location.h"

#include <algorithm>
#include <cctype>
#include <climits>
#include <cstring>
#include <string>

#include "script/tjs_builtin.h"
#include "script/tjs_core.h"
#include "script/tjs_interp.h"
#include "script/tjs_object.h"
#include "tova/libinet/content/tova_content.h"
#include "tova/libinet/tova_urlscheme.h"
#include "tova/libinet/tova_urlstring.h"
#include "tova/libtova/string/tova_string.h"
#include "tova/libtova/tank/tova_memory.h"
#include "tova/libwww/browser/tova_browser_historymove.h"
#include "tova/libwww/browser/tova_browser_pane.h"
#include "tova/libwww/browser/tova_browser.h"
#include "tova/libwww/dom/tova_dom1_node.h"
#include "tova/libwww/dom/tova_dom_bind.h"
#include "tova/libwww/dom/tova_dom_nav.h"
#include "tova/libwww/dom/tova_dom_window.h"

namespace {

constexpr const char* kParts[] = {"hash", "host", "hostname", "href", "pathname", "port", "protocol", "search"};

// Whether the own property's name is the text.
bool NameIs(TJSFixed name, const char* text)
{
    char copy[16];
    const int32_t n = TJSCore_FixedCopy(name, copy, int32_t(sizeof copy));
    return n > 0 && n < int32_t(sizeof copy) && std::strlen(text) == size_t(n) && std::memcmp(copy, text, size_t(n)) == 0;
}

// The location part the name stands for; nil for any other name.
const char* PartOf(TJSFixed name)
{
    for (const char* part : kParts)
        if (NameIs(name, part))
            return part;
    return nullptr;
}

// The window the running script's location and history move: its own.
TJSObject WindowOf(TJSThread* thr)
{
    const TDOMBind* bind = TDOMBind_OfThread(thr);
    return bind ? TDOMBind_GlobalObject(bind) : 0;
}

TFixedString URLOf(TJSThread* thr)
{
    const TDOMBind* bind = TDOMBind_OfThread(thr);
    return bind && bind->fSelfPane ? TFixedString{TBrowserPane_DocURL(bind->fSelfPane)} : tova_handle_nil;
}

bool LocationGet(TJSThread* thr, TJSObject obj, TJSFixed name, TJSValue* out)
{
    const char* part = PartOf(name);
    const TFixedString url = part ? URLOf(thr) : tova_handle_nil;
    if (!url)
        return TJSObjObj_Get(thr, obj, name, out);
    // The document's URL keeps no fragment: its content does.
    const TDOMBind* bind = TDOMBind_OfThread(thr);
    const TContent* content = bind->fSelfPane->fPageContent;
    const TString fragment = content ? TContent_Fragment(content) : tova_vhandle_nil;
    char extra[256] = "";
    if (fragment && TString_Length(fragment) < int32_t(sizeof extra)) {
        std::memcpy(extra, tova_std_vhandle_lock(fragment), size_t(TString_Length(fragment)));
        tova_std_vhandle_unlock(fragment);
    }
    return TDOMBind_LocationURLPart(thr, part, url, extra, out, tova_true, nullptr) == TOVA_E_OK;
}

// Writing a part moves the window to the URL with that part changed.
bool LocationPut(TJSThread* thr, TJSObject obj, TJSFixed name, const TJSValue* v, uint32_t attrs)
{
    const char* part = PartOf(name);
    const TFixedString url = part ? URLOf(thr) : tova_handle_nil;
    if (!url)
        return TJSObjObj_Put(thr, obj, name, v, attrs);
    TJSValue value = *v;
    TFixedString next = tova_handle_nil;
    if (TDOMBind_LocationURLPart(thr, part, url, "", &value, tova_false, &next) != TOVA_E_OK)
        return false;
    const TDOMBind* bind = TDOMBind_OfThread(thr);
    int32_t err;
    {
        TURLStringText text(next);
        err = TDOMBind_Navigate(thr, WindowOf(thr), TBrowserPane_Browser(bind->fSelfPane), bind->fSelfPane, url, 0,
                                text.Text(), text.Length());
    }
    (void)TFixedString_Delete(next);
    return err != TOVA_E_NOMEM;
}

}  // namespace

namespace {

int32_t Answer(TJSThread* thr, int32_t err)
{
    if (err == TOVA_E_WOULDBLOCK)
        return TJSBuiltin_Pending(thr);
    if (err == TOVA_E_NOMEM)
        return -1;
    return TJSThread_ResultUndefined(thr) ? 0 : -1;
}

int32_t Move(TJSThread* thr, int32_t n) { return Answer(thr, TDOMBind_HistoryMove(thr, WindowOf(thr), n)); }

// The offset of the oldest history entry whose URL holds the text, in any
// case of its ASCII letters: from the furthest one back, through the
// current page, to the last one ahead.
bool HistoryOffsetOfURL(TBrowserWindow* window, const std::string& text, int32_t* out)
{
    int32_t oldest = 0;
    while (TBrowserHistory_CanBackForw(window, oldest - 1))
        --oldest;
    for (int32_t offset = oldest;; ++offset) {
        const char* url = nullptr;
        if (!TBrowser_WindowHistoryEntry(window ? window->fBrowser : nullptr, window, offset, &url, nullptr))
            return false;
        const std::string entry = url ? url : "";
        const auto found = std::search(entry.begin(), entry.end(), text.begin(), text.end(), [](char a, char b) {
            return std::tolower(static_cast<unsigned char>(a)) == std::tolower(static_cast<unsigned char>(b));
        });
        if (found != entry.end() || text.empty()) {
            *out = offset;
            return true;
        }
    }
}

// In the extended mode an assigned URL must be relative or name a scheme
// the browser knows: the scheme is a letter, then letters, digits, plus
// signs, hyphens or full stops, up to a colon before any slash, question
// mark or number sign.
bool SchemeKnownOrNone(const TBrowser* browser, const char* text, int32_t length)
{
    while (length > 0 && static_cast<unsigned char>(*text) <= ' ')
        ++text, --length;
    while (length > 0 && static_cast<unsigned char>(text[length - 1]) <= ' ')
        --length;
    int32_t colon = 0;
    while (colon < length && !std::strchr(":/?#", text[colon]))
        ++colon;
    if (colon == length || text[colon] != ':')
        return true;
    if (colon == 0 || !std::isalpha(static_cast<unsigned char>(text[0])))
        return false;
    for (int32_t i = 1; i < colon; ++i)
        if (!std::isalnum(static_cast<unsigned char>(text[i])) && !std::strchr("+-.", text[i]))
            return false;
    return URLSchemeInfo_FindID(browser ? &browser->fURLSchemeInfo : nullptr, text, colon + 1) >= 0;
}

// The text read as one decimal integer, signed, with nothing else in it.
bool WholeInteger(const std::string& text, int32_t* out)
{
    size_t at = text[0] == '-' || text[0] == '+' ? 1 : 0;
    if (at >= text.size())
        return false;
    int64_t value = 0;
    for (; at < text.size(); ++at) {
        if (text[at] < '0' || text[at] > '9' || value > INT32_MAX)
            return false;
        value = value * 10 + (text[at] - '0');
    }
    *out = int32_t(text[0] == '-' ? -value : value);
    return value <= INT32_MAX;
}

}  // namespace

int32_t DOM0_Method_assign(TJSThread* thr, TJSValue* self, TJSObject, TJSRegArray* regs)
{
    if (!TDOM1_MethodBegin(thr, self, "assign()", 1))
        return TJSThread_ResultUndefined(thr) ? 0 : -1;
    if (thr->fContext && (thr->fContext->fOptions & kTJSOption_Extended)) {
        TDOMArgText url;
        if (!url.Read(thr, regs, 0))
            return TJSBuiltin_Pending(thr);
        const TDOMBind* bind = TDOMBind_OfThread(thr);
        const TBrowser* browser = bind && bind->fSelfPane ? TBrowserPane_Browser(bind->fSelfPane) : nullptr;
        if (url.fText && !SchemeKnownOrNone(browser, url.fText, url.fLength)) {
            TJSThread_RaiseErrorMessage(thr, kTJSError_URI, "", 0);
            return -1;
        }
    }
    return Answer(thr, TDOMBind_AssignLocation(thr, WindowOf(thr), regs, tova_true));
}
int32_t DOM0_Method_replace(TJSThread* thr, TJSValue* self, TJSObject, TJSRegArray* regs)
{
    if (!TDOM1_MethodBegin(thr, self, "replace()", 1))
        return TJSThread_ResultUndefined(thr) ? 0 : -1;
    return Answer(thr, TDOMBind_AssignLocation(thr, WindowOf(thr), regs, tova_false));
}
int32_t DOM0_Method_reload(TJSThread* thr, TJSValue*, TJSObject, TJSRegArray* regs)
{
    return Answer(thr, TDOMBind_Reload(thr, WindowOf(thr), regs));
}
int32_t DOM0_LocationText(TJSThread* thr, TJSValue*, TJSObject, TJSRegArray*)
{
    TJSValue v;
    const TFixedString url = URLOf(thr);
    if (!url)
        return TJSThread_ReturnText(thr, "", 0) ? 0 : -1;
    if (TDOMBind_LocationURLPart(thr, "href", url, "", &v, tova_true, nullptr) != TOVA_E_OK)
        return -1;
    return TJSBuiltin_Answer(thr, &v);
}

int32_t DOM0_Method_go(TJSThread* thr, TJSValue* self, TJSObject, TJSRegArray* regs)
{
    if (!TDOM1_MethodBegin(thr, self, "go()", 1))
        return TJSThread_ResultUndefined(thr) ? 0 : -1;
    TJSValue arg;
    TJSBuiltin_Arg(thr, regs, 0, &arg);
    const bool by_url = arg.fKind == JS_PRM_STRING || arg.fKind == JS_PRM_RAWSTRING;
    TDOMArgText text;
    if (!text.Read(thr, regs, 0, false))
        return TJSBuiltin_Pending(thr);
    const TDOMBind* bind = TDOMBind_OfThread(thr);
    TBrowserWindow* window = bind && bind->fSelfPane ? bind->fSelfPane->fWindow : nullptr;
    const std::string wanted(text.fText ? text.fText : "", size_t(text.fText ? text.fLength : 0));
    int32_t n = 0;
    if (by_url) {
        if (!HistoryOffsetOfURL(window, wanted, &n))
            return TJSThread_ResultUndefined(thr) ? 0 : -1;
    } else if (!WholeInteger(wanted, &n) || (n != 0 && !TBrowserHistory_CanBackForw(window, n))) {
        // A move by 0 is a reload, whatever the history holds.
        return TJSThread_ResultUndefined(thr) ? 0 : -1;
    }
    return Move(thr, n);
}
int32_t DOM0_Method_back(TJSThread* thr, TJSValue*, TJSObject, TJSRegArray*) { return Move(thr, -1); }
int32_t DOM0_Method_forward(TJSThread* thr, TJSValue*, TJSObject, TJSRegArray*) { return Move(thr, 1); }

int32_t DOM0_Method_scrollTo(TJSThread* thr, TJSValue*, TJSObject, TJSRegArray* regs)
{
    return TDOMBind_Scroll(thr, WindowOf(thr), regs, tova_false);
}
int32_t DOM0_Method_scrollBy(TJSThread* thr, TJSValue*, TJSObject, TJSRegArray* regs)
{
    return TDOMBind_Scroll(thr, WindowOf(thr), regs, tova_true);
}

namespace {

// The history's length counts the moves the window could make: back while
// one is possible, then the current page and forward likewise, so a history
// the browser holds busy has none.
int32_t CountHistory(const TBrowserPane* pane)
{
    TBrowserWindow* window = pane ? pane->fWindow : nullptr;
    int32_t count = 0;
    for (int32_t n = -1; TBrowserHistory_CanBackForw(window, n); --n)
        ++count;
    for (int32_t n = 0; TBrowserHistory_CanBackForw(window, n); ++n)
        ++count;
    return count;
}

bool HistoryGet(TJSThread* thr, TJSObject obj, TJSFixed name, TJSValue* out)
{
    if (!NameIs(name, "length"))
        return TJSObjObj_Get(thr, obj, name, out);
    const TDOMBind* bind = TDOMBind_OfThread(thr);
    TJSValue_SetInt(out, CountHistory(bind ? bind->fSelfPane : nullptr));
    return true;
}

// The length is read only: a write leaves it as the history gives it.
bool HistoryPut(TJSThread* thr, TJSObject obj, TJSFixed name, const TJSValue* v, uint32_t attrs)
{
    return NameIs(name, "length") || TJSObjObj_Put(thr, obj, name, v, attrs);
}

// A plain object's class whose own properties are read and written through the two.
TJSClassOps ObjectClass(const char* name, decltype(TJSClassOps::fGetOwn) get,
                        decltype(TJSClassOps::fPutOwn) put)
{
    TJSClassOps ops = kTJSPlainObjectClass;
    ops.fClassName = name;
    ops.fGetOwn = get;
    ops.fPutOwn = put;
    return ops;
}

const TJSClassOps kHistoryClass = ObjectClass("History", HistoryGet, HistoryPut);

const TJSClassOps kLocationClass = ObjectClass("Location", LocationGet, LocationPut);

// The object with its methods put on the window under the name.
bool PutObjectWithMethods(TJSThread* thr, TJSObject window, const char* name, const TJSClassOps* ops,
                          const char* const* names, const TJSNative* routines, int32_t count)
{
    const TJSObject object = TDOMBind_NewPermanentObject(thr, ops);
    if (!object)
        return false;
    bool ok = true;
    for (int32_t i = 0; ok && i < count; ++i)
        ok = TDOMBind_PutMethod(thr, object, names[i], routines[i]);
    ok = ok && TDOMBind_PutMemberObject(thr, window, name, object);
    TJSObject_AddGCLock(thr->fClass, object, -1);
    return ok;
}

}  // namespace

bool TDOMBind_PutLocationAndHistory(TJSThread* thread, TJSObject window, tova_bool history)
{
    static const char* const kLocationNames[] = {"assign", "replace", "reload", "toString"};
    static const TJSNative kLocationRoutines[] = {DOM0_Method_assign, DOM0_Method_replace, DOM0_Method_reload, DOM0_LocationText};
    static const char* const kHistoryNames[] = {"go", "back", "forward"};
    static const TJSNative kHistoryRoutines[] = {DOM0_Method_go, DOM0_Method_back, DOM0_Method_forward};
    return PutObjectWithMethods(thread, window, "location", &kLocationClass, kLocationNames, kLocationRoutines, 4) &&
           (!history ||
            PutObjectWithMethods(thread, window, "history", &kHistoryClass, kHistoryNames, kHistoryRoutines, 3));
}

int32_t DOM0_HistoryLength(const TBrowserPane* pane) { return CountHistory(pane); }
