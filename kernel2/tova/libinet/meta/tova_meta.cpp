// Meta HTTP equivalents: what a page's "refresh:" header and its meta
// elements change of the page's refresh, the content's cache information
// and the cookie store.
#include "tova/libinet/meta/tova_meta.h"

#include <cstring>

#include "kernel/tova/libtova/util/text/tova_www_text.h"
#include "tova/libinet/content/tova_content_hub.h"
#include "tova/libinet/http/tova_http_channel.h"
#include "tova/libinet/http/tova_http_cookie.h"
#include "tova/libtova/clib/tova_clib.h"
#include "tova/libtova/memory/tova_memory.h"
#include "tova/libtova/string/tova_string.h"
#include "tova/libtova/util/tova_inet_header.h"
#include "tova/libtova/util/tova_www_util.h"
#include "tova/libwww/browser/tova_page_depot.h"
#include "tova/libwww/browser/tova_page_depot_timer.h"
#include "tova/libwww/layout/tova_pmaker_html.h"
#include "tova/libwww/layout/tova_pmaker_html_attr.h"
#include "tova/libwww/layout/tova_pmaker_neighbours.h"
#include "tova/libwww/netdoc/tova_netdoc.h"

namespace tova2 {

namespace {

// The page's load: its response, times, flags and cache information.
TContentSpec* LoadOf(const THTMLPageMaker* maker)
{
    const TNetDoc* doc = maker->fNetDoc;
    return doc && doc->fContent ? doc->fContent->fSpec : nullptr;
}

TURLString Base(const THTMLPageMaker* maker) { return maker->fBaseURL ? maker->fBaseURL : maker->fContentURL; }

// A text copied out of the document tree or the response header, which may
// move while the copy is used; freed with the record.
struct CopiedText {
    char* fText = nullptr;
    int32_t fLength = 0;
    CopiedText() = default;
    CopiedText(const CopiedText&) = delete;
    CopiedText& operator=(const CopiedText&) = delete;
    ~CopiedText()
    {
        if (fText) tova_std_memory_free(fText);
    }
    bool Take(const char* text, int32_t length)
    {
        fText = static_cast<char*>(tova_std_memory_alloc(length + 1));
        if (!fText) return false;
        std::memcpy(fText, text, size_t(length));
        fText[length] = '\0';
        fLength = length;
        return true;
    }
};

// An attribute of the element: -1 absent, 0 no memory, 1 copied.
int32_t ReadAttribute(THTMLPageMaker* maker, tova_pix element, int32_t id, CopiedText* out)
{
    int32_t result = -1;
    THTMLAttr_Each(maker->fOutline, element, [&](int32_t attr, const char* value, int32_t length) {
        if (attr != id) return true;
        result = out->Take(value, length) ? 1 : 0;
        return false;
    });
    return result;
}

// The value of the response header field `name` (no colon): -1 absent, 0 no
// memory, 1 copied.
int32_t ReadHeader(const TContentSpec* load, const char* name, int32_t name_length, CopiedText* out)
{
    if (!load || !load->fCore || !load->fCore->fHeader) return -1;
    const TString header = load->fCore->fHeader;
    const char* text = static_cast<const char*>(tova_std_vhandle_lock(header));
    TInetHeaderCursor cursor{text, TString_Length(header), nullptr, 0, nullptr, 0};
    int32_t result = -1;
    if (tova_inet_find_header_field(&cursor, name, name_length))
        result = out->Take(cursor.fValue, cursor.fValueLength) ? 1 : 0;
    tova_std_vhandle_unlock(header);
    return result;
}

bool HasHeader(const TContentSpec* load, const char* name, int32_t length)
{
    if (!load || !load->fCore || !load->fCore->fHeader) return false;
    const TString header = load->fCore->fHeader;
    const char* text = static_cast<const char*>(tova_std_vhandle_lock(header));
    TInetHeaderCursor cursor{text, TString_Length(header), nullptr, 0, nullptr, 0};
    const bool found = tova_inet_find_header_field(&cursor, name, length) != 0;
    tova_std_vhandle_unlock(header);
    return found;
}

bool RefreshIsSet(const THTMLPageMaker* maker) { return maker->fDepot && maker->fDepot->fRefreshDelay != -1; }

bool NameIs(const CopiedText& text, const char* name)
{
    return tova_ss_iequal_ss(text.fText, text.fLength, name, int32_t(std::strlen(name))) != 0;
}

// The content's local receipt time and its response's "Date:", each when
// known.
struct PageTimes {
    bool fHasReceipt = false;
    TTimeStamp fReceipt{};
    bool fHasDate = false;
    TTimeStamp fDate{};
};

PageTimes ReadTimes(const TContentSpec* load)
{
    PageTimes times;
    if (!load || !load->fCore) return times;
    times.fReceipt = load->fCore->fTime;
    times.fHasReceipt = times.fReceipt.day != 0 || times.fReceipt.msec != 0;
    CopiedText date;
    times.fHasDate = ReadHeader(load, "Date", 4, &date) == 1 &&
                     tova_time_from_text(date.fText, date.fLength, 0, &times.fDate);
    return times;
}

}  // namespace

// ---- Refresh ------------------------------------------------------------------------------

tova_bool MetaRefresh_Store(THTMLPageMaker* maker, int32_t delay, const char* url, int32_t length)
{
    TPageDepot* depot = maker->fDepot;
    if (!depot) return tova_true;
    TURLString target = tova_handle_nil;
    if (url && length > 0) {
        TFixedString resolved = tova_handle_nil;
        const int32_t made = TPageDepot_ResolveURL(depot, Base(maker), url, length, &resolved);
        if (made == TOVA_E_NOMEM) return tova_false;
        // The depot keeps its own reference until its tidy.
        if (made == TOVA_E_OK && resolved) {
            target = FixedString_NewFS(resolved);
            if (!target) return tova_false;
        }
    }
    if (!target && maker->fContentURL) {
        // No URL of its own, or none that resolves: the page refreshes itself.
        target = FixedString_NewFS(maker->fContentURL);
        if (!target) return tova_false;
    }
    if (depot->fRefreshURL) TFixedString_Delete(depot->fRefreshURL);
    depot->fRefreshURL = target;
    depot->fRefreshDelay = delay;
    TPageDepot_StartRefresh(depot);
    return tova_true;
}

tova_bool MetaRefresh_Apply(THTMLPageMaker* maker, const char* value, int32_t length)
{
    int32_t delay = -1;
    tova_slice url{};
    if (!WWWUtil_ParseRefresh(value, length, &delay, &url)) return tova_true;
    const int32_t url_length = url.s ? int32_t(url.len) : 0;
    const TPageMakerRefreshProc own = maker->fClass ? maker->fClass->fRefreshProc : nullptr;
    if (own) return own(maker, delay, url.s ? int32_t(url.s - value) : -1, value, length);
    return MetaRefresh_Store(maker, delay, url.s, url_length);
}

tova_bool MetaRefresh_FromHeader(THTMLPageMaker* maker)
{
    if (!(maker->fBrowserFlags & TOVA_PAGEMAKER_PREF_HEADER_REFRESH) && RefreshIsSet(maker)) return tova_true;
    // The whole value: a URL cut to a buffer's size would refresh to another page.
    CopiedText value;
    const int32_t read = ReadHeader(LoadOf(maker), "refresh", 7, &value);
    if (read < 0) return tova_true;
    return read == 1 && MetaRefresh_Apply(maker, value.fText, value.fLength) ? tova_true : tova_false;
}

// ---- Meta elements ------------------------------------------------------------------------

void MetaHTTPEquiv_SetCacheInfo(THTMLPageMaker* maker, const char* name, int32_t length, const TTimeStamp* expiry,
                                tova_bool from_max_age, tova_bool no_cache, tova_bool no_store)
{
    TContentSpec* load = LoadOf(maker);
    if (!load || !load->fCore) return;
    if ((maker->fBrowserFlags & TOVA_PAGEMAKER_PREF_HEADER_WINS) && name && HasHeader(load, name, length)) return;
    TContentCoreSpec* core = load->fCore;
    // A max-age replaces an Expires; an Expires never replaces a max-age;
    // the first of a kind wins.
    if (expiry && !(load->fFlags & TOVA_SPEC_EXPIRY_FROM_MAX_AGE) &&
        (from_max_age || !(load->fFlags & TOVA_SPEC_EXPIRY_FROM_EXPIRES))) {
        TContentCoreSpec_StoreExpires(core, TOVA_CONTENT_EXPIRE_TIME, expiry);
        load->fFlags |= from_max_age ? TOVA_SPEC_EXPIRY_FROM_MAX_AGE : TOVA_SPEC_EXPIRY_FROM_EXPIRES;
    }
    // The bits the HTTP channel and cache read: fetch again, keep no copy.
    if (no_cache) core->fFlags |= http::TOVA_HTTP_CACHEINFO_MUST_FETCH;
    if (no_store) core->fFlags |= TOVA_CORESPEC_FLAG_NO_STORE;
}

void MetaRobots_Apply(THTMLPageMaker* maker, tova_pix element)
{
    CopiedText name, content;
    if (ReadAttribute(maker, element, kAttrName, &name) != 1 || !NameIs(name, "robots") ||
        ReadAttribute(maker, element, kAttrContent, &content) != 1)
        return;
    if (WWWUtil_RobotsNoFollow(content.fText, content.fLength)) TPageDepot_SetNoFollow(maker->fDepot);
}

namespace {

// The Set-Cookie text to the cookie store for the document's URL; false
// only when the store ran out of memory.
tova_bool OfferCookie(THTMLPageMaker* maker, const CopiedText& text)
{
    if (!maker->fCookieJar || !maker->fContentURL) return tova_true;
    return THTTPCookieJar_Receive(maker->fCookieJar, maker->fContentURL, text.fText, text.fLength) != TOVA_E_NOMEM
               ? tova_true
               : tova_false;
}

void ApplyExpires(THTMLPageMaker* maker, const CopiedText& content, const PageTimes& times)
{
    TTimeStamp expires{};
    if (!tova_time_from_text(content.fText, content.fLength, 0, &expires)) return;
    TTimeStamp expiry = expires;
    if (times.fHasReceipt && times.fHasDate) {
        // The server's clock may differ from ours: only the distance counts.
        int32_t seconds = tova_time_diff_secs(&expires, &times.fDate);
        if (seconds < 0) seconds = 0;
        expiry = times.fReceipt;
        tova_time_add_secs(&expiry, seconds);
    }
    MetaHTTPEquiv_SetCacheInfo(maker, "Expires", 7, &expiry, tova_false, tova_false, tova_false);
}

void ApplyCacheDirectives(THTMLPageMaker* maker, const CopiedText& name, const CopiedText& content,
                          const PageTimes& times)
{
    int32_t max_age = -1;
    tova_bool no_cache = tova_false, no_store = tova_false, must_revalidate = tova_false;
    (void)tova_inet_parse_cache_control(content.fText, content.fLength, &max_age, &no_cache, &no_store,
                                        &must_revalidate);
    TTimeStamp expiry{};
    const TTimeStamp* given = nullptr;
    if (max_age >= 0) {
        if (times.fHasReceipt)
            expiry = times.fReceipt;
        else if (times.fHasDate)
            expiry = times.fDate;
        else
            max_age = 0;
        tova_time_add_secs(&expiry, max_age);
        given = &expiry;
    }
    MetaHTTPEquiv_SetCacheInfo(maker, name.fText, name.fLength, given, tova_true, no_cache, no_store);
}

}  // namespace

tova_bool MetaHTTPEquiv_Apply(THTMLPageMaker* maker, tova_pix element)
{
    CopiedText name, content;
    const int32_t got_name = ReadAttribute(maker, element, kAttrHttpEquiv, &name);
    const int32_t got_content = got_name == 1 ? ReadAttribute(maker, element, kAttrContent, &content) : -1;
    if (got_name == 0 || got_content == 0) return tova_false;
    if (got_name < 0 || got_content < 0) return tova_true;
    const PageTimes times = ReadTimes(LoadOf(maker));
    if (NameIs(name, "refresh")) {
        // The first refresh of a page wins.
        if (RefreshIsSet(maker)) return tova_true;
        return MetaRefresh_Apply(maker, content.fText, content.fLength);
    }
    if (NameIs(name, "expires")) {
        ApplyExpires(maker, content, times);
        return tova_true;
    }
    if (NameIs(name, "pragma") || NameIs(name, "cache-control")) {
        ApplyCacheDirectives(maker, name, content, times);
        return tova_true;
    }
    if (NameIs(name, "set-cookie")) return OfferCookie(maker, content);
    return tova_true;
}

}  // namespace tova2
