// DOM bindings: cross-window access rules and the document domain.
#include "tova/libwww/dom/tova_dom_access.h"

#include <cstring>

#include "script/tjs_builtin.h"
#include "script/tjs_engine.h"
#include "script/tjs_object.h"
#include "script/tjs_string.h"
#include "tova/libinet/content/tova_content.h"
#include "tova/libinet/http/tova_httpchannel.h"
#include "tova/libinet/tova_urlscheme.h"
#include "tova/libtova/string/tova_fixedstring.h"
#include "tova/libtova/tank/tova_memory.h"
#include "tova/libwww/browser/tova_browser.h"
#include "tova/libwww/browser/tova_browser_pane.h"
#include "tova/libwww/depot/tova_depot_script.h"
#include "tova/libwww/dom/tova_dom_class.h"
#include "tova/libwww/dom/tova_dom_error.h"

namespace {

// What a script may do to a window of another origin.
constexpr const char* kWindowReads[] = {"closed", "document", "frames", "history", "length", "parent",
                                        "self",   "top",      "window", "location", "opener"};
constexpr const char* kWindowWrites[] = {"location"};
constexpr const char* kWindowCalls[] = {"blur", "close", "focus"};

template <size_t N>
bool Listed(const char* const (&list)[N], const char* name)
{
    for (const char* row : list)
        if (std::strcmp(row, name) == 0)
            return true;
    return false;
}

bool WindowAllows(const char* record, int32_t mode)
{
    if (!record)
        return false;
    switch (mode) {
    case TOVA_DOM_MODE_READ: return Listed(kWindowReads, record);
    case TOVA_DOM_MODE_WRITE: return Listed(kWindowWrites, record);
    default: return Listed(kWindowCalls, record);
    }
}

bool LocationAllows(const char* record, int32_t mode)
{
    switch (mode) {
    case TOVA_DOM_MODE_WRITE: return true;
    case TOVA_DOM_MODE_CALL:
        return !record || (std::strcmp(record, "toString") != 0 && std::strcmp(record, "valueOf") != 0);
    default: return false;
    }
}

// The leading part of a URL, from its start to the start of its path.
TURLRange Leading(const TURLStringParts& p, const char* text)
{
    const TURLRange& path = p.fPart[TOVA_URLPART_PATH];
    return {text, int32_t(path.fText - text)};
}

// The directory part of a path: up to and with its last "/".
int32_t DirectoryLength(const TURLRange& path)
{
    for (int32_t i = path.fLength - 1; i >= 0; --i)
        if (path.fText[i] == '/')
            return i + 1;
    return 0;
}

bool IsFileScheme(const TURLRange& scheme)
{
    static constexpr char kFile[] = "FILE:";
    if (scheme.fLength != 5)
        return false;
    for (int32_t i = 0; i < 5; ++i) {
        char c = scheme.fText[i];
        if (c >= 'a' && c <= 'z')
            c = char(c - 'a' + 'A');
        if (c != kFile[i])
            return false;
    }
    return true;
}

PublicDomainTable* DomainTable(TDOMBind* bind)
{
    TBrowser* browser = bind->fClass ? bind->fClass->fBrowser : nullptr;
    return browser && browser->fHTTPChannel ? &browser->fHTTPChannel->fStreamClass.fDomainTable : nullptr;
}

// The origin a document goes by. A blank document, or one a script wrote
// that has no address of its own, is its frame's holder's: that page made or
// wrote it, and another site must not read through it what the page put
// there, nor a script written there reach past the page. A holder with no
// scripts has no binding and goes by its own address. A window with no page
// above it (a blank popup) stays anyone's.
class HolderOrigin {
public:
    HolderOrigin(const TDOMBind* bind, const TBrowserPane* pane)
    {
        while (true) {
            if (bind && !(bind->fFlags & TOVA_DOM_BIND_ABOUT_BLANK) && bind->fOrigin) {
                fText = bind->fOrigin;
                fDomainSet = (bind->fFlags & TOVA_DOM_BIND_DOMAIN_SET) != 0;
                return;
            }
            if (!bind && pane) {
                const TFixedString url = pane->fPageContent ? TContent_URL(pane->fPageContent) : tova_handle_nil;
                if (!TDOMBind_AddressOrigin(url, &fText)) {
                    fShort = true;
                    return;
                }
                if (fText) {
                    fOwned = true;
                    return;
                }
            }
            pane = TBrowserPane_ParentPane(pane);
            if (!pane)
                return;
            const TPageScriptContext* scripts = pane->fScriptContext;
            bind = scripts ? scripts->fDOMBind : nullptr;
        }
    }
    ~HolderOrigin()
    {
        if (fOwned)
            (void)TFixedString_Delete(fText);
    }
    HolderOrigin(const HolderOrigin&) = delete;
    HolderOrigin& operator=(const HolderOrigin&) = delete;

    TFixedString fText = tova_handle_nil;  // nil: anyone's
    bool fDomainSet = false;
    bool fShort = false;  // memory ran out finding it
private:
    bool fOwned = false;
};

}  // namespace

int32_t TDOMAccess_Check(TJSThread* thread, TJSObject object, const char* record, int32_t mode)
{
    TJSClass* engine = thread->fClass;
    if (const TDOMBindClass* klass = TDOMBindClass_OfEngine(engine); klass && klass->fAccessHook)
        return klass->fAccessHook(thread, object, record, mode);
    const TDOMBind* self = TDOMBind_OfThread(thread);
    const TDOMWindowEntry* window = TDOMObj_GetWindowPix(engine, object);
    if (self && window == self->fSelfWindowPix)
        return 1;
    if (self && window && window->fPane && window->fPane == self->fSelfPane)
        return 1;
    const TDOMBind* other = window ? window->fBind : nullptr;
    if (!other || !self)
        return 1;
    const HolderOrigin theirs(other, (window->fFlags & TOVA_DOM_WINDOW_GONE) ? nullptr : window->fPane);
    const HolderOrigin ours(self, self->fSelfPane);
    if (theirs.fShort || ours.fShort)
        return 0;
    if (!theirs.fText || !ours.fText)
        return 1;
    // Equal origin texts are one shared string. A page that narrowed its
    // domain meets only pages that set theirs too: narrowing alone would let
    // a page of any host below a domain into the domain's own pages.
    if (ours.fText == theirs.fText && ours.fDomainSet == theirs.fDomainSet)
        return 1;
    if (TDOMObj_IsAnyClassObj(engine, object))
        return 0;
    const int32_t interface_id = TDOMObj_GetInterface(engine, object);
    if (interface_id == TOVA_DOM0_IF_WINDOW)
        return WindowAllows(record, mode) ? 1 : 0;
    if (interface_id == TOVA_DOM0_IF_LOCATION)
        return LocationAllows(record, mode) ? 1 : 0;
    if (interface_id == TOVA_DOM1_IF_HTMLDOCUMENT || DOMIF_GetModuleNum(interface_id) != 1)
        return 0;
    const TDOMBindClass* klass = self->fClass;
    // A collection is a list of the other page's nodes as much as a node
    // list is: its length and its items are that page's.
    if (DOMIF_IsKindOf(klass, interface_id, TOVA_DOM1_IF_NODE) ||
        DOMIF_IsKindOf(klass, interface_id, TOVA_DOM1_IF_NODELIST) ||
        DOMIF_IsKindOf(klass, interface_id, TOVA_DOM1_IF_HTMLCOLLECTION) ||
        DOMIF_IsKindOf(klass, interface_id, TOVA_DOM1_IF_HTMLOPTIONSCOLLECTION))
        return 0;
    return DOMIF_IsKindOf(klass, interface_id, TOVA_DOM1_IF_NAMEDNODEMAP) ? 0 : 1;
}

int32_t TDOMAccess_SameSite(const URLSchemeInfo* schemes, const char* a, int32_t a_length, const char* b,
                            int32_t b_length)
{
    if (a_length == 11 && std::memcmp(a, "about:blank", 11) == 0)
        return 1;
    TURLStringParts pa, pb;
    URLSchemeInfo_ParseURL(schemes, a, a_length, &pa, nullptr, nullptr, nullptr, nullptr);
    URLSchemeInfo_ParseURL(schemes, b, b_length, &pb, nullptr, nullptr, nullptr, nullptr);
    // The parts point into the texts, which the parse trimmed.
    const TURLRange la = Leading(pa, pa.fPart[TOVA_URLPART_SCHEME].fLength ? pa.fPart[TOVA_URLPART_SCHEME].fText
                                                                           : pa.fPart[TOVA_URLPART_PATH].fText);
    const TURLRange lb = Leading(pb, pb.fPart[TOVA_URLPART_SCHEME].fLength ? pb.fPart[TOVA_URLPART_SCHEME].fText
                                                                           : pb.fPart[TOVA_URLPART_PATH].fText);
    if (la.fLength != lb.fLength || std::memcmp(la.fText, lb.fText, size_t(la.fLength)) != 0)
        return 0;
    if (!IsFileScheme(pa.fPart[TOVA_URLPART_SCHEME]))
        return 1;
    // A file is reached from a page of its directory or of one above it.
    const TURLRange& path_a = pa.fPart[TOVA_URLPART_PATH];
    const TURLRange& path_b = pb.fPart[TOVA_URLPART_PATH];
    const int32_t dir_a = DirectoryLength(path_a);
    const int32_t n = DirectoryLength(path_b);
    if (dir_a < n || n == 0 || path_a.fText[n - 1] != '/')
        return 0;
    return std::memcmp(path_a.fText, path_b.fText, size_t(n)) == 0 ? 1 : 0;
}

int32_t TDOMAccess_SameOrigin(TJSThread* thread, const char* url, int32_t length)
{
    if (const TDOMBindClass* klass = TDOMBindClass_OfEngine(thread->fClass); klass && klass->fOriginHook)
        return klass->fOriginHook(thread, url, length);
    const TDOMBind* bind = TDOMBind_OfThread(thread);
    if (!bind || !bind->fOrigin || !bind->fURL)
        return 1;
    const TFixedStringNilText document(bind->fURL);
    return TDOMAccess_SameSite(nullptr, url, length, document.Text(), document.Length());
}

int32_t TDOMAccess_JavascriptURLAllowed(const TDOMBindClass* klass, const char* document_url, int32_t document_length,
                                        const char* origin_url, int32_t origin_length)
{
    if (klass && klass->fJavascriptURLHook)
        return klass->fJavascriptURLHook(document_url, document_length, origin_url, origin_length);
    if (!document_url || !origin_url)
        return 1;
    return TDOMAccess_SameSite(nullptr, document_url, document_length, origin_url, origin_length);
}

int32_t TDOMAccess_Domain(TJSThread* thread, TDOMBind* bind, TJSValue* out)
{
    if (!bind->fOrigin)
        return DOM_SetStringResult(thread, out, "", 0) ? 0 : TOVA_E_NOMEM;
    const TFixedStringNilText origin(bind->fOrigin);
    TURLStringParts p;
    URLSchemeInfo_ParseURL(nullptr, origin.Text(), origin.Length(), &p, nullptr, nullptr, nullptr, nullptr);
    const TURLRange& host = p.fPart[TOVA_URLPART_HOST];
    return DOM_SetStringResult(thread, out, host.fText, host.fLength) ? 0 : TOVA_E_NOMEM;
}

int32_t TDOMAccess_SetDomain(TJSThread* thread, TDOMBind* bind, const TJSValue* value)
{
    const TJSString s = TJSValue_ToString(value);
    if (!s) {
        TJSThread_SetMemoryError(thread);
        return TOVA_E_NOMEM;
    }
    char wanted[256];
    const int32_t length = TJSList_Length(s);
    // Only a locked string is unlocked: an unpaired unlock would let the
    // tank move a block another holder has pinned.
    const bool fits = length < int32_t(sizeof wanted);
    if (fits) {
        std::memcpy(wanted, TJSList_Lock(s), size_t(length));
        TJSString_Unlock(s);
    }
    TJSString_Release(s, -1);
    if (!fits || !bind->fOrigin)
        return -1;
    TFixedString narrowed = tova_handle_nil;
    {
        const TFixedStringNilText origin(bind->fOrigin);
        if (length == origin.Length() && std::memcmp(wanted, origin.Text(), size_t(length)) == 0)
            return 0;
        PublicDomainTable* table = DomainTable(bind);
        if (!table || !PublicDomainTable_IsCookieDomain(table, wanted, length))
            return -1;
        TURLStringParts p;
        URLSchemeInfo_ParseURL(nullptr, origin.Text(), origin.Length(), &p, nullptr, nullptr, nullptr, nullptr);
        const TURLRange& host = p.fPart[TOVA_URLPART_HOST];
        if (length > host.fLength)
            return -1;
        const char* tail = host.fText + host.fLength - length;
        if (std::memcmp(tail, wanted, size_t(length)) != 0)
            return -1;
        if (length == host.fLength) {
            bind->fFlags |= TOVA_DOM_BIND_DOMAIN_SET;
            return 0;
        }
        if (tail[-1] != '.')
            return -1;
        char text[512];
        const int32_t before = int32_t(host.fText - origin.Text());
        const int32_t after = origin.Length() - before - host.fLength;
        if (before + length + after > int32_t(sizeof text))
            return -1;
        std::memcpy(text, origin.Text(), size_t(before));
        std::memcpy(text + before, wanted, size_t(length));
        std::memcpy(text + before + length, host.fText + host.fLength, size_t(after));
        TovaMemoryFromScope from(TOVA_MEMFROM_TDOMBIND);
        narrowed = FixedString_NewSS(text, before + length + after);
    }
    if (!narrowed) {
        TJSThread_SetMemoryError(thread);
        return TOVA_E_NOMEM;
    }
    (void)TFixedString_Delete(bind->fOrigin);
    bind->fOrigin = narrowed;
    bind->fFlags |= TOVA_DOM_BIND_DOMAIN_SET;
    return 0;
}

bool TDOMAccess_MethodCallCheck(TJSThread* thread, TJSObject object, int32_t module, const char* method)
{
    TJSClass* engine = thread->fClass;
    if (!object || !TDOMObj_IsValidDOMObj(engine, object) ||
        DOMIF_GetModuleNum(TDOMObj_GetInterface(engine, object)) != module) {
        DOM_ThrowInternalError(thread, 5);
        return false;
    }
    const TDOMBind* own = TDOMBind_OfThread(thread);
    const bool mine = own && own->fSelfWindowPix && TDOMObj_GetWindowPix(engine, object) == own->fSelfWindowPix;
    if (!mine && !TDOMAccess_Check(thread, object, method, TOVA_DOM_MODE_CALL)) {
        DOM_ThrowInhibitedError(thread);
        return false;
    }
    return true;
}
