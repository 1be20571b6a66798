// Page maker: what every HTML-like page maker shares about document-level meta
// data: http-equiv refresh, expires, pragma and cache-control, robots, and the
// Refresh response header at page completion.
#include <cstring>

#include "tova/libinet/content/tova_content.h"
#include "tova/libinet/util/tova_inet_util.h"
#include "tova/libtova/clib/tova_clib_slice.h"
#include "tova/libtova/clib/tova_clib_time.h"
#include "tova/libtova/util/tova_www_url.h"
#include "tova/libtova/util/text/tova_www_text.h"
#include "tova/libtova/util/tova_www_util.h"
#include "tova/libwww/depot/tova_page_depot.h"
#include "tova/libwww/layout/tova_pmaker.h"
#include "tova/libwww/netdoc/tova_netdoc.h"

namespace {

// The content spec's attribute bits that say where the page's expiry came from.
enum : uint32_t {
    // Kept in the content spec's fAttrFlag, so they outlast a single meta element and let a later
    // one see what has already been set. Both can be set at once.
    kExpiryFromMaxAge = 0x4,
    kExpiryFromExpires = 0x8,
};

TNetDoc* Doc(TPageMaker* self) { return static_cast<TNetDoc*>(self->fNetDoc); }
TBrowserPane* Pane(TPageMaker* self) { return static_cast<TBrowserPane*>(self->fPane); }

// Nil without a pane or while its page has no depot; the callers take that as nothing to do and
// report success.
TPageDepot* Depot(TPageMaker* self)
{
    TBrowserPane* pane = Pane(self);
    return pane ? pane->fPage.fPageDepot : nullptr;
}

// Nil without a document or its content. A spec may still lack its core spec, which the users of
// this function test separately.
TContentSpec* Spec(TPageMaker* self)
{
    TNetDoc* doc = Doc(self);
    return doc && doc->fContent ? TContent_ContentSpec(doc->fContent) : nullptr;
}

// A text copied out of the document tree or the response header, freed with the record.
struct CopiedText {
    // Nil until a copy succeeds, which is also how the destructor knows that there is nothing to
    // free.
    char* fText = nullptr;
    int32_t fLength = 0;
    CopiedText() = default;
    // Copying is barred because two records would free the same block.
    CopiedText(const CopiedText&) = delete;
    CopiedText& operator=(const CopiedText&) = delete;
    ~CopiedText()
    {
        if (fText)
            tova_std_memory_free(fText);
    }
    // 0 no memory, 1 copied.
    int32_t Take(const char* text, int32_t length)
    {
        // The extra byte holds the terminator, and it makes an empty text a real allocation:
        // length 0 gives 1 (copied), not 0 (no memory). Call it once per record, since an earlier
        // block is not freed here.
        fText = static_cast<char*>(tova_std_memory_alloc(length + 1));
        if (fText == nullptr)
            return 0;
        memcpy(fText, text, size_t(length));
        fText[length] = '\0';
        fLength = length;
        return 1;
    }
    // An attribute's value: -1 missing, 0 no memory, 1 read.
    int32_t Read(TPageOutline* outline, tova_pix element, const char* name)
    {
        int32_t offset = 0, length = 0;
        if (!TPageOutline_GetAttribute(outline, element, name, int32_t(strlen(name)), -1, &offset, &length) ||
            offset < 0)
            return -1;
        // The offset counts from the start of the outline's content, whose address is used only
        // between lock and unlock. The copy lets callers go on using the text afterwards.
        const char* base = TPageOutline_LockContent(outline);
        const int32_t taken = Take(base + offset, length);
        TPageOutline_UnlockContent(outline);
        return taken;
    }
    // A header of the page's response, whole: -1 absent, 0 no memory, 1 read.
    int32_t ReadHeader(TContentSpec* spec, const char* name)
    {
        int32_t offset = 0, length = 0;
        // A response without a core spec has no header block to search, so it reads as absent
        // rather than as an error.
        if (spec == nullptr || spec->fCoreSpec == nullptr ||
            !TContentSpec_FindHTTPHeader(spec, name, int32_t(strlen(name)), &offset, &length))
            return -1;
        const char* text = static_cast<const char*>(tova_std_vhandle_lock(spec->fCoreSpec->fHeader));
        const int32_t taken = Take(text + offset, length);
        tova_std_vhandle_unlock(spec->fCoreSpec->fHeader);
        return taken;
    }
};

// Asks only whether the header is there; its value is not looked at.
bool HasHeader(TContentSpec* spec, const char* name)
{
    int32_t offset = 0, length = 0;
    return spec && spec->fCoreSpec && TContentSpec_FindHTTPHeader(spec, name, int32_t(strlen(name)), &offset, &length);
}

// The receipt time and the Date header of the page's response, each when present.
struct PageTimes {
    bool fHasReceipt = false;
    TTime fReceipt = {0, 0};
    bool fHasDate = false;
    TTime fDate = {0, 0};
};

PageTimes ReadTimes(TContentSpec* spec)
{
    PageTimes times;
    if (spec == nullptr || spec->fCoreSpec == nullptr)
        return times;
    const TTime received = spec->fCoreSpec->fTime;
    // A receipt time of all zeros stands for none recorded.
    times.fHasReceipt = received.day != 0 || received.msec != 0;
    times.fReceipt = received;
    CopiedText date;
    // A missing Date, an unreadable one and a failed copy all leave fHasDate false. The expiry is
    // then worked out without it, and the page goes on.
    times.fHasDate = date.ReadHeader(spec, "Date") == 1 &&
                     tova_time_parse(date.fText, date.fLength, TOVA_TIME_YEAR_CORRECT_DYNAMIC | TOVA_TIME_ASSUME_UTC,
                                     &times.fDate);
    return times;
}

bool NameIs(const CopiedText& text, const char* name)
{
    return tova_ss_istreq_cs(text.fText, text.fLength, name) != 0;
}

}  // namespace

// When the response header wins by preference, the whole meta element is dropped: expiry, no-cache
// and no-store together. A nil `header` skips that test, and a nil `expiry` leaves the stored
// expiry alone.
void TPageMaker_ApplyCacheDirectives(TPageMaker* self, const char* header, const TTime* expiry, tova_bool from_max_age,
                                     tova_bool no_cache, tova_bool no_store)
{
    TContentSpec* spec = Spec(self);
    if (spec == nullptr || spec->fCoreSpec == nullptr)
        return;
    // The response's own header of that name wins when the preference says so.
    if ((self->fPrefs & TOVA_PAGEMAKER_PREF_HEADERS_FIRST) && header && HasHeader(spec, header))
        return;
    TContentCoreSpec* core = spec->fCoreSpec;
    // A max-age replaces an Expires; an Expires never replaces a max-age; the first of a kind wins.
    if (expiry && !(spec->fAttrFlag & kExpiryFromMaxAge) && (from_max_age || !(spec->fAttrFlag & kExpiryFromExpires))) {
        // Example: an Expires comes first and sets 0x8; a max-age then still passes, overwrites
        // the time and makes the flags 0xC; after that neither kind gets through.
        core->fExpires = *expiry;
        core->fExpiresType = TOVA_CONTENT_EXPIRE_TIME;
        spec->fAttrFlag |= from_max_age ? kExpiryFromMaxAge : kExpiryFromExpires;
    }
    // The two flags are only added, so directives from several meta elements pile up and a later
    // one cannot lift an earlier one.
    if (no_cache)
        core->fFlag |= TOVA_CORESPEC_FLAG_NOCACHE;
    if (no_store)
        core->fFlag |= TOVA_CORESPEC_FLAG_NOSTORE;
}

tova_bool TPageMaker_SetRefresh(TPageMaker* self, const char* url, int32_t length, int32_t delay)
{
    TPageDepot* depot = Depot(self);
    TNetDoc* doc = Doc(self);
    if (depot == nullptr || doc == nullptr)
        return tova_true;
    TURLString target = tova_handle_nil;
    if (url != nullptr && length > 0) {
        // A relative refresh URL is resolved against the document's base URL, or against the
        // content's own URL when no base is set.
        const TURLString base = doc->fBaseURL ? doc->fBaseURL : (doc->fContent ? TContent_URL(doc->fContent)
                                                                              : tova_handle_nil);
        int32_t charset = -1;
        const int32_t made = WWWUtil_MakeURLFromText(&target, url, length, doc->fOutline.fCharSet, base, Pane(self),
                                                     nullptr, &charset);
        // Only a lack of memory is passed on as failure, and the depot keeps its previous refresh
        // in that case.
        if (made == TOVA_E_NOMEM)
            return tova_false;
        // Text that makes no URL is treated like a missing one: the block below then puts in the
        // page's own URL.
        if (made != 0)
            target = tova_handle_nil;
    }
    if (!target) {
        // No URL of its own: the page refreshes itself.
        const TURLString own = doc->fContent ? TContent_URL(doc->fContent) : tova_handle_nil;
        target = own ? FixedString_NewFS(own) : tova_handle_nil;
        if (!target)
            return tova_false;
    }
    // The old URL is released only now that the new target exists, so the failure returns above
    // leave the earlier refresh whole.
    if (depot->fRefreshURL)
        TFixedString_AddRefCount(depot->fRefreshURL, -1);
    depot->fRefreshURL = target;
    // Also marks the refresh as set: TPageMaker_HandleHTTPEquiv and TPageMaker_ApplyRefreshHeader
    // compare this field with -1 to see whether the page has one.
    depot->fRefreshDelay = delay;
    if (delay == 0)
        depot->fFlag |= TOVA_DEPOT_REFRESH_AT_ONCE;
    return tova_true;
}

tova_bool TPageMaker_HandleRefresh(TPageMaker* self, const char* text, int32_t length)
{
    // Text that the parser rejects is ignored and reported as success, because a malformed refresh
    // is no lack of memory.
    int32_t delay = -1;
    const char* url = nullptr;
    int32_t url_length = 0;
    // The parser clamps the seconds before they become milliseconds.
    if (!WWWUtil_ParseRefresh(text, length, &delay, &url, &url_length))
        return tova_true;
    // A class with this slot takes the refresh over completely. The depot is not written here, so
    // fRefreshDelay keeps its value unless the handler changes it.
    if (self->fClass && self->fClass->fRefreshHandler)
        return self->fClass->fRefreshHandler(self, url, url_length, delay) ? tova_true : tova_false;
    return TPageMaker_SetRefresh(self, url, url_length, delay);
}

tova_bool TPageMaker_HandleRobotsMeta(TPageMaker* self, tova_pix meta)
{
    TNetDoc* doc = Doc(self);
    TPageDepot* depot = Depot(self);
    if (doc == nullptr || depot == nullptr)
        return tova_true;
    CopiedText name, content;
    // The tests run left to right, so the content is copied only for a meta element that is named
    // robots.
    if (name.Read(&doc->fOutline, meta, "name") != 1 || !NameIs(name, "robots") ||
        content.Read(&doc->fOutline, meta, "content") != 1)
        return tova_true;
    // The flag is only ever set here, so one restrictive robots element holds even if a later one
    // lists nothing.
    if (WWWUtil_RobotsNoFollow(content.fText, content.fLength))
        depot->fFlag |= TOVA_DEPOT_NOFOLLOW;
    return tova_true;
}

namespace {

// The page's Set-Cookie text to the network's cookie store for the page's URL;
// false only when the store ran out of memory.
tova_bool OfferCookie(TPageMaker* self, const char* text, int32_t length)
{
    // `doc` is used without a test; TPageMaker_HandleHTTPEquiv has already returned when there is
    // none.
    TNetDoc* doc = Doc(self);
    const TBrowser* browser = TBrowserPane_Browser(Pane(self));
    // Without a cookie procedure or a page URL the cookie is dropped and the page carries on.
    if (browser == nullptr || browser->fMetaCookieProc == nullptr || doc->fContent == nullptr ||
        !TContent_URL(doc->fContent))
        return tova_true;
    const TURLStringText url(TContent_URL(doc->fContent));
    // A store that refuses the cookie for another reason still counts as success, so the page is
    // not failed for it.
    return browser->fMetaCookieProc(browser->fMetaCookieStore, url.Text(), url.Length(), text, length) != TOVA_E_NOMEM;
}

}  // namespace

tova_bool TPageMaker_HandleHTTPEquiv(TPageMaker* self, tova_pix meta)
{
    TNetDoc* doc = Doc(self);
    TBrowserPane* pane = Pane(self);
    // The pane flag switches off every http-equiv name at once, set-cookie included.
    if (doc == nullptr || (pane && (pane->fPage.fFlags & TOVA_PANE_FLAG_NO_HTTP_EQUIV)))
        return tova_true;
    CopiedText name, content;
    const int32_t got_name = name.Read(&doc->fOutline, meta, "http-equiv");
    // The content is read only once a name was found; otherwise -1 stands in for a missing one.
    const int32_t got_content = got_name == 1 ? content.Read(&doc->fOutline, meta, "content") : -1;
    // Tested before the missing case: a failed name copy leaves got_content at -1, and the other
    // order would report it as a plain meta element without http-equiv.
    if (got_name == 0 || got_content == 0)
        return tova_false;
    if (got_name < 0 || got_content < 0)
        return tova_true;
    TContentSpec* spec = Spec(self);
    const PageTimes times = ReadTimes(spec);
    if (NameIs(name, "refresh")) {
        // The first refresh of a page wins.
        TPageDepot* depot = Depot(self);
        // -1 means that no refresh has been set yet, so even an earlier refresh with a delay of 0
        // blocks this one.
        if (depot && depot->fRefreshDelay != -1)
            return tova_true;
        return TPageMaker_HandleRefresh(self, content.fText, content.fLength);
    }
    if (NameIs(name, "expires")) {
        TTime expires = {0, 0};
        TTime expiry = {0, 0};
        if (tova_time_parse(content.fText, content.fLength, TOVA_TIME_YEAR_CORRECT_DYNAMIC | TOVA_TIME_ASSUME_UTC,
                            &expires)) {
            // Stands as written when the receipt time or the Date header is missing, since no
            // distance can be measured then.
            expiry = expires;
            if (times.fHasReceipt && times.fHasDate) {
                // The server's clock may differ from ours: only the distance counts.
                int32_t seconds = tova_time_diff_seconds(&expires, &times.fDate);
                // A date before the response's own Date would put the expiry ahead of the receipt;
                // at 0 the page expires on arrival.
                if (seconds < 0)
                    seconds = 0;
                // Example: Date 12:00:00 and expires 12:10:00 are 600 seconds apart; a page
                // received at 11:55:00 by the local clock then expires at 12:05:00.
                expiry = times.fReceipt;
                tova_time_add_seconds(&expiry, seconds);
            }
        } else if (times.fHasReceipt) {
            expiry = times.fReceipt;  // already expired
        } else {
            // With neither a readable date nor a receipt time there is no moment to store, so the
            // element is ignored.
            return tova_true;
        }
        TPageMaker_ApplyCacheDirectives(self, "Expires", &expiry, tova_false, tova_false, tova_false);
        return tova_true;
    }
    const bool pragma = NameIs(name, "pragma");
    if (pragma || NameIs(name, "cache-control")) {
        int32_t max_age = -1;
        tova_bool no_cache = tova_false, no_store = tova_false, must_revalidate = tova_false;
        (void)tova_inet_parse_cache_control(content.fText, content.fLength, &max_age, &no_cache, &no_store,
                                            &must_revalidate);
        TTime expiry = {0, 0};
        const TTime* given = nullptr;
        // -1 means that no max-age was given, while 0 is a real value that expires the page at its
        // starting time.
        if (max_age >= 0) {
            if (times.fHasReceipt)
                expiry = times.fReceipt;
            else if (times.fHasDate)
                expiry = times.fDate;
            else
                max_age = 0;
            // Example: received at 12:00:00 with a max-age of 60, the page expires at 12:01:00.
            // With no starting time max_age was set to 0, so expiry stays the zero time and no
            // lifetime is granted.
            tova_time_add_seconds(&expiry, max_age);
            given = &expiry;
        }
        // `given` is nil without a max-age; the no-cache and no-store flags are applied all the
        // same, and the stored expiry is left alone.
        TPageMaker_ApplyCacheDirectives(self, pragma ? "Pragma" : "Cache-Control", given, tova_true, no_cache,
                                        no_store);
        return tova_true;
    }
    if (NameIs(name, "set-cookie"))
        return OfferCookie(self, content.fText, content.fLength);
    // Other http-equiv names are ignored, which is no failure.
    return tova_true;
}

tova_bool TPageMaker_ApplyRefreshHeader(TPageMaker* self)
{
    TPageDepot* depot = Depot(self);
    if (depot == nullptr)
        return tova_true;
    // By default a refresh from the page's meta data stands and the header is not even read. With
    // the preference set, the header goes on to replace it.
    if (!(self->fPrefs & TOVA_PAGEMAKER_PREF_REFRESH_HEADER_ALWAYS) && depot->fRefreshDelay != -1)
        return tova_true;
    // The whole value: a URL cut to a buffer's size would refresh to another page.
    CopiedText value;
    const int32_t read = value.ReadHeader(Spec(self), "refresh:");
    if (read < 0)
        return tova_true;
    // A failed copy gives false without reaching the handler; otherwise the header takes the same
    // path as a meta refresh, including the class's own fRefreshHandler.
    return read == 1 && TPageMaker_HandleRefresh(self, value.fText, value.fLength) ? tova_true : tova_false;
}
