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
#include "script/tjs_string.h"
#include "tova/libinet/content/tova_content.h"
#include "tova/libinet/tova_urlscheme.h"
#include "tova/libinet/tova_urlstring.h"
#include "tova/libtova/string/tova_string.h"
#include "tova/libtova/tank/tova_memory.h"
#include "tova/libwww/browser/tova_browser_historymove.h"
#include "tova/libwww/browser/tova_browser_pane.h"
#include "tova/libwww/browser/tova_browser_panetree.h"
#include "tova/libwww/browser/tova_browser.h"
#include "tova/libwww/dom/tova_dom0_module.h"
#include "tova/libwww/dom/tova_dom1_node.h"
#include "tova/libwww/dom/tova_dom1_nodeattr.h"
#include "tova/libwww/dom/tova_dom_bind.h"
#include "tova/libwww/dom/tova_dom_nav.h"
#include "tova/libwww/dom/tova_dom_window.h"

namespace {

// Whether the own property's name is the text.
bool NameIs(TJSFixed name, const char* text)
{
    char copy[16];
    const int32_t n = TJSCore_FixedCopy(name, copy, int32_t(sizeof copy));
    return n > 0 && n < int32_t(sizeof copy) && std::strlen(text) == size_t(n) && std::memcmp(copy, text, size_t(n)) == 0;
}


// The pane of the window the receiver belongs to: a location's, a history's
// or a window's own, never the calling script's; nil for an object of no
// window, which then moves nothing.
TBrowserPane* PaneOfSelf(TJSThread* thr, const TJSValue* self) { return TDOMObj_GetPane(thr->fClass, TDOMObj_Self(self)); }

TBrowserPane* OwnPane(TJSThread* thr)
{
    const TDOMBind* bind = TDOMBind_OfThread(thr);
    return bind ? bind->fSelfPane : nullptr;
}

// The address a location reads: its document's URL (none for a page the
// program wrote) and, kept apart by the content, the fragment.
struct Address {
    TFixedString fURL = tova_handle_nil;
    std::string fFragment;
};
Address AddressOf(const TBrowserPane* pane)
{
    Address at;
    const TContent* content = pane ? pane->fPageContent : nullptr;
    if (!pane || (content && (content->fFlag & TOVA_CONTENT_FLAG_PROGRAM_WRITTEN)))
        return at;
    at.fURL = TFixedString{TBrowserPane_DocURL(pane)};
    if (const TString fragment = content ? TContent_Fragment(content) : tova_vhandle_nil) {
        at.fFragment.assign(static_cast<const char*>(tova_std_vhandle_lock(fragment)), size_t(TString_Length(fragment)));
        tova_std_vhandle_unlock(fragment);
    }
    return at;
}

// The target's pane loads the URL text for the running script, resolved
// against the script's own page: 1 when asked (a URL no request is made of
// included), 0 short of memory.
int32_t LoadAssigned(TJSThread* thr, TJSObject target, TBrowserPane* pane, const char* text, int32_t length)
{
    TBrowserPane* own = OwnPane(thr);
    const TFixedString base = own ? TDOMBind_BaseURLOfPane(own) : tova_handle_nil;
    const int32_t err = TDOMBind_Navigate(thr, target, TBrowserPane_Browser(pane), pane, base, 0, text, length);
    return err == TOVA_E_NOMEM ? 0 : 1;
}

}  // namespace

int32_t TDOMBind_SetLocation(TJSThread* thr, TJSObject target, const TJSValue* value)
{
    TBrowserPane* pane = TDOMObj_GetPane(thr->fClass, target);
    if (!pane || TDOMBind_PaneBeingReplaced(pane))
        return 0;
    int32_t length = 0;
    const TJSString given = TJSBuiltin_ToString(thr, value, &length);
    if (!given)
        return 0;
    // A copy: the load allocates, and the engine's text may move meanwhile.
    const std::string text(TJSList_Lock(given), size_t(length));
    TJSString_Unlock(given);
    TJSString_Release(given, -1);
    if (text.empty())
        return 1;
    return LoadAssigned(thr, target, pane, text.data(), int32_t(text.size()));
}

int32_t DOM0_RWAttr_DOMString_url(TJSThread* thr, TDOMBind*, TJSObject obj, int32_t interface_id,
                                  const TDOMAttrRecord* record, TJSValue* v, int32_t mode)
{
    TDOMAttr_TraceFamily(thr, interface_id, record, "DOM0_RWAttr_DOMString_url");
    if (!v)
        return 1;
    TBrowserPane* pane = TDOMObj_GetPane(thr->fClass, obj);
    if (!pane)
        return 0;
    if (mode == TOVA_DOM_MODE_READ) {
        const Address at = AddressOf(pane);
        return TDOMBind_LocationURLPart(thr, record->fName, at.fURL, at.fFragment.c_str(), v, tova_true, nullptr) ==
                       TOVA_E_OK
                   ? 1
                   : 0;
    }
    // A pane with no page yet changes the calling page's address.
    TBrowserPane* own = OwnPane(thr);
    const TBrowserPane* source = pane->fPageContent || !own ? pane : own;
    TFixedString next = tova_handle_nil;
    if (TDOMBind_LocationURLPart(thr, record->fName, TFixedString{TBrowserPane_DocURL(source)}, "", v, tova_false,
                                 &next) != TOVA_E_OK)
        return 0;
    int32_t done = 1;
    if (pane != own || !TDOMBind_PaneBeingReplaced(own)) {
        TURLStringText text(next);
        done = LoadAssigned(thr, obj, pane, text.Text(), text.Length());
    }
    (void)TFixedString_Delete(next);
    return done;
}

namespace {

int32_t Answer(TJSThread* thr, int32_t err)
{
    if (err == TOVA_E_WOULDBLOCK)
        return TJSBuiltin_Pending(thr);
    if (err == TOVA_E_NOMEM)
        return -1;
    return TJSThread_ResultUndefined(thr) ? 0 : -1;
}

int32_t Move(TJSThread* thr, const TJSValue* self, int32_t n)
{
    return Answer(thr, TDOMBind_HistoryMove(thr, TDOMObj_Self(self), n));
}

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
    // The older handsets navigate to any URL.
    const TDOMBindClass* klass = TDOMBindClass_OfEngine(thr->fClass);
    const bool older = klass && (klass->fFlags & TOVA_DOM_CLASS_OLDER_METHODS);
    if (!older && thr->fContext && (thr->fContext->fOptions & kTJSOption_Extended)) {
        TDOMArgText url;
        if (!url.Read(thr, regs, 0))
            return TJSBuiltin_Pending(thr);
        const TBrowserPane* pane = PaneOfSelf(thr, self);
        const TBrowser* browser = pane ? TBrowserPane_Browser(pane) : nullptr;
        if (url.fText && !SchemeKnownOrNone(browser, url.fText, url.fLength)) {
            TJSThread_RaiseErrorMessage(thr, kTJSError_URI, "", 0);
            return -1;
        }
    }
    return Answer(thr, TDOMBind_AssignLocation(thr, TDOMObj_Self(self), regs, tova_true));
}
int32_t DOM0_Method_replace(TJSThread* thr, TJSValue* self, TJSObject, TJSRegArray* regs)
{
    if (!TDOM1_MethodBegin(thr, self, "replace()", 1))
        return TJSThread_ResultUndefined(thr) ? 0 : -1;
    return Answer(thr, TDOMBind_AssignLocation(thr, TDOMObj_Self(self), regs, tova_false));
}
int32_t DOM0_Method_reload(TJSThread* thr, TJSValue* self, TJSObject, TJSRegArray* regs)
{
    (void)TDOM1_MethodBegin(thr, self, "reload()", 0);
    return Answer(thr, TDOMBind_Reload(thr, TDOMObj_Self(self), regs));
}
int32_t DOM0_LocationText(TJSThread* thr, TJSValue* self, TJSObject, TJSRegArray*)
{
    const Address at = AddressOf(PaneOfSelf(thr, self));
    if (!at.fURL)
        return TJSThread_ReturnText(thr, "", 0) ? 0 : -1;
    std::string text;
    {
        TURLStringText url(at.fURL);
        text.assign(url.Text(), size_t(url.Length()));
    }
    text += at.fFragment;
    return TJSThread_ReturnText(thr, text.data(), int32_t(text.size())) ? 0 : -1;
}

namespace {

// User word 0 of history.go: how its argument is read.
constexpr int32_t kGoKindWord = 0;
constexpr uintptr_t kGoByURL = 1;
constexpr uintptr_t kGoByNumber = 2;

}  // namespace

int32_t DOM0_Method_go(TJSThread* thr, TJSValue* self, TJSObject, TJSRegArray* regs)
{
    if (!TDOM1_MethodBegin(thr, self, "go()", 1))
        return TJSThread_ResultUndefined(thr) ? 0 : -1;
    // Whether the argument came as a string is decided on the first entry:
    // an object's text, converted meanwhile, is in its register when the
    // call is entered again, and is read as a number all the same.
    uintptr_t kind = TJSThread_FrameUserData(thr, kGoKindWord);
    if (!kind) {
        TJSValue arg;
        TJSBuiltin_Arg(thr, regs, 0, &arg);
        kind = arg.fKind == JS_PRM_STRING || arg.fKind == JS_PRM_RAWSTRING ? kGoByURL : kGoByNumber;
        TJSThread_SetFrameUserData(thr, kGoKindWord, kind);
    }
    const bool by_url = kind == kGoByURL;
    TDOMArgText text;
    if (!text.Read(thr, regs, 0, false))
        return TJSBuiltin_Pending(thr);
    const TBrowserPane* pane = PaneOfSelf(thr, self);
    TBrowserWindow* window = pane ? pane->fWindow : nullptr;
    const std::string wanted(text.fText ? text.fText : "", size_t(text.fText ? text.fLength : 0));
    int32_t n = 0;
    if (by_url) {
        if (!HistoryOffsetOfURL(window, wanted, &n))
            return TJSThread_ResultUndefined(thr) ? 0 : -1;
    } else if (!WholeInteger(wanted, &n) || (n != 0 && !TBrowserHistory_CanBackForw(window, n))) {
        // A move by 0 is a reload, whatever the history holds.
        return TJSThread_ResultUndefined(thr) ? 0 : -1;
    }
    return Move(thr, self, n);
}
int32_t DOM0_Method_back(TJSThread* thr, TJSValue* self, TJSObject, TJSRegArray*)
{
    (void)TDOM1_MethodBegin(thr, self, "back()", 0);
    return Move(thr, self, -1);
}
int32_t DOM0_Method_forward(TJSThread* thr, TJSValue* self, TJSObject, TJSRegArray*)
{
    (void)TDOM1_MethodBegin(thr, self, "forward()", 0);
    return Move(thr, self, 1);
}

int32_t DOM0_Method_scrollTo(TJSThread* thr, TJSValue* self, TJSObject, TJSRegArray* regs)
{
    (void)TDOM1_MethodBegin(thr, self, "scrollTo()", 0);
    return TDOMBind_Scroll(thr, TDOMObj_Self(self), regs, tova_false);
}
int32_t DOM0_Method_scrollBy(TJSThread* thr, TJSValue* self, TJSObject, TJSRegArray* regs)
{
    (void)TDOM1_MethodBegin(thr, self, "scrollBy()", 0);
    return TDOMBind_Scroll(thr, TDOMObj_Self(self), regs, tova_true);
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

const TJSClassOps kLocationClass =
    ObjectClass("Location", kTJSPlainObjectClass.fGetOwn, kTJSPlainObjectClass.fPutOwn);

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

bool TDOMBind_PutLocationAndHistory(TJSThread* thread, TJSObject window)
{
    static const char* const kLocationNames[] = {"assign", "replace", "reload", "toString"};
    static const TJSNative kLocationRoutines[] = {DOM0_Method_assign, DOM0_Method_replace, DOM0_Method_reload, DOM0_LocationText};
    static const char* const kHistoryNames[] = {"go", "back", "forward"};
    static const TJSNative kHistoryRoutines[] = {DOM0_Method_go, DOM0_Method_back, DOM0_Method_forward};
    return PutObjectWithMethods(thread, window, "location", &kLocationClass, kLocationNames, kLocationRoutines, 4) &&
           PutObjectWithMethods(thread, window, "history", &kHistoryClass, kHistoryNames, kHistoryRoutines, 3);
}

int32_t DOM0_HistoryLength(const TBrowserPane* pane) { return CountHistory(pane); }
