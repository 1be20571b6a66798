// Page inclusions: how a request becomes an inclusion (sharing between equal
// requests, the mixed-content check, the host's query, the URL check),
// searching, binding, sharing, re-requesting and tidying them, their share
// in the window's progress, and the virus check of their URLs.
#include "tova/libtova/clib/tova_clib.h"
#include "tova/libtova/i18n/tova_i18n.h"
#include "tova/libtova/memory/tova_memory.h"
#include "tova/libwww/browser/tova_browser_app.h"
#include "tova/libwww/browser/tova_browser_cmd.h"
#include "tova/libwww/browser/tova_browser_pane.h"
#include "tova/libwww/browser/tova_browser_window.h"
#include "tova/libwww/browser/tova_page_depot.h"
#include "tova/libwww/browser/tova_depot_image.h"
#include "tova/libwww/browser/tova_page_depot_items.h"
#include "tova/libwww/browser/tova_page_save_neighbours.h"
#include "tova/libtova/util/tova_www_util.h"

namespace tova2 {

namespace {

// This field holds one value, not separate bits, so it is cleared before a new value is or-ed in.
// The 0x400 and 0x1800 used in RequestInclusion are values inside it.
constexpr uint32_t kCacheModeField = 0x3C00;
constexpr uint32_t kHistoryOriginBits = 0x30000;
constexpr uint32_t kInclusionRequestBit = 0x4000;
constexpr uint32_t kScriptContextBit = 0x100000;
constexpr int32_t kUnicodeLanguageSet = TOVA_I18N_LANGSET_UNIVERSAL;
constexpr int32_t kUTF8 = 30;
constexpr int32_t kForInclusion = 1;  // the virus commands' value for an inclusion (0: the page)

// Null for a depot without a pane; CountProgress then counts nothing.
TBrowserWindow* WindowOf(const TPageDepot* depot) { return depot->fPane ? depot->fPane->fWindow : nullptr; }

// Each +1 has to be matched by one -1. The contents' pairs are kept by the END_COUNTED bit, the
// virus check's own unit by HOLDS_PROGRESS.
void CountProgress(TPageDepot* depot, int32_t n, TContent* content)
{
    if (TBrowserWindow* window = WindowOf(depot))
        TBrowserWindow_AddDocProgress(window, n, depot->fPane, content, TOVA_DOCPROGRESS_QUIET);
}

// Counts the content's end once.
void CountEnd(TPageDepot* depot, TPageInclusion* incl)
{
    // The bit is set in the caller's copy of the record, so the caller has to write the record
    // back; otherwise the same content would be counted down again at the next tidy or re-request.
    if (!(incl->fFlag & TOVA_PAGEINCL_FLAG_END_COUNTED)) {
        incl->fFlag |= TOVA_PAGEINCL_FLAG_END_COUNTED;
        CountProgress(depot, -1, incl->fContent);
    }
}

tova_pix FirstInclusion(TPageDepot* depot)
{
    return depot->fInclusionRoot ? TTree_FirstChild(&depot->fTree, depot->fInclusionRoot) : tova_pix_nil;
}

tova_pix NextInclusion(TPageDepot* depot, tova_pix pix) { return TTree_Next(&depot->fTree, pix); }

// The type rule of the loose match: bound to the type, or unbound and made as it or as type 4.
bool LooseType(const TPageInclusion& incl, int32_t type)
{
    // Example: a record made as type 4 and still unbound matches a request for a script as well as
    // one for an image. Once bound to the image type it matches image requests alone.
    return incl.fInclusionType == type ||
           (incl.fInclusionType == -1 &&
            (incl.fRequestedType == type || incl.fRequestedType == TOVA_PAGEINCL_TYPE_OBJECT));
}

bool Matches(TPageDepot* depot, tova_pix pix, const TPageInclusion& incl, const TPageInclusionMatch* match)
{
    // The URL handles themselves are compared, not their characters, and a record or a match
    // without a URL matches nothing. A tidied record has a nil URL, so it can't be found again.
    if (!match->fURL || !incl.fURL || incl.fURL != match->fURL)
        return false;
    switch (match->fMode) {
    case TOVA_PAGEINCL_MATCH_TYPE:
        return incl.fInclusionType == match->fType;
    case TOVA_PAGEINCL_MATCH_LOOSE:
        return LooseType(incl, match->fType);
    case TOVA_PAGEINCL_MATCH_IMAGE: {
        TPageImageFields image;
        // The image fields lie behind the common head and mean something just for a record bound
        // as an image, so the type is tested before they are read.
        if (incl.fInclusionType != TOVA_PAGEINCL_TYPE_IMAGE || !DepotItem_ReadFields(depot, pix, &image))
            return false;
        return image.fMode == 1 ? image.fContentWord != 0 : image.fTypeWord != 0;
    }
    case TOVA_PAGEINCL_MATCH_SHARE:
        // Both halves are needed: the wait bit picks the records that a reply has to serve, and
        // the type rule keeps apart requests for the same URL made as another type.
        return (incl.fFlag & TOVA_PAGEINCL_FLAG_WAIT_SHARE) && LooseType(incl, match->fType);
    default:
        return false;
    }
}

void PostCheckFailure(TPageDepot* depot, int32_t code, TFixedString url)
{
    (void)TBrowser_PostVirusCheckFailure(depot->fPane, code, url);
}

// Opens the request's content with the browser's opener context: 0 or the opener's error.
int32_t OpenContent(TBrowserPane* pane, const TContentRequest* request, TContent** out)
{
    // Two zero words are passed as the opener's extra values. Without a pane or class the hub goes
    // to the opener as null.
    intptr_t values[2] = {0, 0};
    TContentHub* hub = pane && pane->fClass ? pane->fClass->fOpenerContext : nullptr;
    return TBrowserPane_DefaultOpenContent(hub, request, out, values);
}

// Releases the progress unit the check holds.
void ReleaseCheckUnit(TPageDepot* depot)
{
    // The flag is tested and cleared before counting, so the paths that end a check may each call
    // this and the unit is still given back once.
    if (depot->fVirusFlag & TOVA_DEPOT_VIRUS_HOLDS_PROGRESS) {
        depot->fVirusFlag &= ~TOVA_DEPOT_VIRUS_HOLDS_PROGRESS;
        CountProgress(depot, -1, nullptr);
    }
}

}  // namespace

// ---- Records ---------------------------------------------------------------------------------
int32_t TPageInclusion_RecordSize(int32_t type)
{
    // The size is fixed by the type a record is made as. BindInclusionType compares these sizes
    // before it binds a record to another type, and 0 marks a type that has no record.
    constexpr int32_t base = int32_t(sizeof(TPageInclusion));
    switch (type) {
    case TOVA_PAGEINCL_TYPE_IMAGE:
    case TOVA_PAGEINCL_TYPE_OBJECT:  // an object's content may turn out an image
        return TOVA_IMAGEINC_RECORD_SIZE;
    case TOVA_PAGEINCL_TYPE_NSP_STREAM:
        return base + int32_t(sizeof(TPageStreamFields));
    case TOVA_PAGEINCL_TYPE_STYLESHEET:
    case TOVA_PAGEINCL_TYPE_SCRIPT:
        return base;
    case TOVA_PAGEINCL_TYPE_PROC:
        return int32_t(sizeof(TPageProcInclusion));
    default:
        return 0;
    }
}
// These hold the size order that binding relies on: image fields outgrow stream fields, and a
// record made for a stream is longer than a proc record, so it has room for one.
static_assert(sizeof(TPageImageFields) > sizeof(TPageStreamFields));
static_assert(sizeof(TPageInclusion) + sizeof(TPageStreamFields) > sizeof(TPageProcInclusion));

tova_bool TPageDepot_ReadInclusion(TPageDepot* depot, tova_pix handle, TPageInclusion* out)
{
    // The caller gets a copy. Changes to it reach the tree when the copy is written back, and a
    // copy held across a call that writes the same record is stale.
    return DepotItem_Read(depot, handle, out);
}

void TPageDepot_WriteInclusion(TPageDepot* depot, tova_pix handle, const TPageInclusion* incl)
{
    DepotItem_Write(depot, handle, incl);
}

// On success the record takes over the caller's reference to the content; on failure the content
// still belongs to the caller, who must release it. The progress is not counted here.
int32_t TPageDepot_NewInclusion(TPageDepot* depot, int32_t type, TFixedString url, TContent* content, uint32_t flag,
                                tova_pix* out_handle)
{
    *out_handle = tova_pix_nil;
    const int32_t size = TPageInclusion_RecordSize(type);
    if (size == 0)
        return TOVA_E_INVAL;
    // A depot that isn't started or has no inclusion root reports the same error as a failed
    // allocation, so callers treat both alike.
    if (!(depot->fFlag & TOVA_DEPOT_STARTED) || !depot->fInclusionRoot)
        return TOVA_E_NOMEM;
    TovaMemoryFromScope from(TOVA_MEMFROM_TPAGEDEPOT);
    TPageInclusion incl{};
    // The requested type stays for the record's life and sets its size. The inclusion type starts
    // as -1, unbound, until BindInclusionType gives it one.
    incl.fRequestedType = int16_t(type);
    incl.fInclusionType = -1;
    // The record gets a URL handle of its own, so the caller may delete its handle after the call.
    incl.fURL = url ? FixedString_NewFS(url) : FixedString_NewSS("", 0);
    if (!incl.fURL)
        return TOVA_E_NOMEM;
    incl.fContent = content;
    incl.fFlag = flag;
    const tova_pix pix = DepotItem_Append(depot, depot->fInclusionRoot, &incl, size);
    if (!pix) {
        // No record took the URL handle, so it has to be freed here.
        TFixedString_Delete(incl.fURL);
        return TOVA_E_NOMEM;
    }
    *out_handle = pix;
    return TOVA_E_OK;
}

int32_t TPageDepot_NewProcInclusion(TPageDepot* depot, TPageInclusionReleaseProc release, void* argument,
                                    tova_pix* out_handle)
{
    // The record stays unbound. TidyInclusions recognises it by its requested type and calls the
    // release function with the argument stored here.
    const int32_t result = TPageDepot_NewInclusion(depot, TOVA_PAGEINCL_TYPE_PROC, tova_handle_nil, nullptr, 0,
                                                   out_handle);
    if (result != TOVA_E_OK)
        return result;
    // The longer record is read whole before its two fields are filled in, so that writing it back
    // keeps the head NewInclusion stored, with its URL.
    TPageProcInclusion record;
    (void)DepotItem_Read(depot, *out_handle, &record);
    record.fArgument = argument;
    record.fRelease = release;
    DepotItem_Write(depot, *out_handle, &record);
    return TOVA_E_OK;
}

// ---- Searching and binding ---------------------------------------------------------------------
tova_pix TPageDepot_MatchInclusion(TPageDepot* depot, tova_pix start, const TPageInclusionMatch* match)
{
    if (!(depot->fFlag & TOVA_DEPOT_STARTED))
        return tova_pix_nil;
    // The start item itself is tested too, not just those after it; nil starts at the first
    // inclusion.
    for (tova_pix pix = start ? start : FirstInclusion(depot); pix; pix = NextInclusion(depot, pix)) {
        TPageInclusion incl;
        if (!DepotItem_Read(depot, pix, &incl) || !Matches(depot, pix, incl, match))
            continue;
        // For the share mode a match is work to do, not a result: the walk goes on and serves each
        // waiting record. Its return value is then the record whose copy failed, or nil when none
        // did.
        if (match->fMode != TOVA_PAGEINCL_MATCH_SHARE)
            return pix;
        // The wait bit is cleared with or without a content. After a refused request there is
        // nothing to copy, and the waiting records just stop waiting.
        incl.fFlag &= ~TOVA_PAGEINCL_FLAG_WAIT_SHARE;
        TOVA_ASSERT_MSG(incl.fContent == nullptr, "incl->fContent == tova_nil");
        if (match->fContent && !incl.fContent) {
            incl.fContent = TBrowserContent_Duplicate(match->fContent);
            // The record is written before the copy is tested, so the cleared wait bit is stored
            // on failure too. The walk ends there and the later records are not reached.
            DepotItem_Write(depot, pix, &incl);
            if (!incl.fContent)
                return pix;
            // Each copy is a content of its own and is counted on its own; CountEnd later takes
            // the unit back for this record.
            CountProgress(depot, +1, incl.fContent);
        } else {
            DepotItem_Write(depot, pix, &incl);
        }
    }
    return tova_pix_nil;
}

tova_pix TPageDepot_FindInclusionByURL(TPageDepot* depot, int32_t type, TFixedString url, tova_bool loose)
{
    if (!url)
        return tova_pix_nil;
    // The loose mode also finds records that are not bound yet; the strict mode needs the bound
    // type to be equal.
    const TPageInclusionMatch match{loose ? TOVA_PAGEINCL_MATCH_LOOSE : TOVA_PAGEINCL_MATCH_TYPE, url, type, nullptr};
    return TPageDepot_MatchInclusion(depot, tova_pix_nil, &match);
}

tova_pix TPageDepot_SearchInclusion(TPageDepot* depot, tova_pix start, TPageInclusionPredicate predicate,
                                    void* user)
{
    if (!(depot->fFlag & TOVA_DEPOT_STARTED))
        return tova_pix_nil;
    for (tova_pix pix = start ? start : FirstInclusion(depot); pix; pix = NextInclusion(depot, pix)) {
        TPageInclusion incl;
        // The predicate is given a local copy, so what it changes there is not stored in the tree.
        if (DepotItem_Read(depot, pix, &incl) && predicate(pix, &incl, user))
            return pix;
    }
    return tova_pix_nil;
}

tova_bool TPageDepot_BindInclusionType(TPageDepot* depot, tova_pix handle, int32_t type)
{
    TPageInclusion incl;
    if (!DepotItem_Read(depot, handle, &incl))
        return tova_false;
    // Binding to the present type or unbinding with -1 needs no room and skips the size test.
    if (type != incl.fInclusionType && type != -1) {
        // A record can't grow after it is made. One made as a stylesheet has just the base size
        // and refuses the stream type, which needs the stream fields on top; one made as a stream
        // can be bound as a script.
        const int32_t size = TPageInclusion_RecordSize(type);
        if (size == 0 || size > TPageInclusion_RecordSize(incl.fRequestedType))
            return tova_false;
    }
    incl.fInclusionType = int16_t(type);
    DepotItem_Write(depot, handle, &incl);
    // Indexed by the type's value, so the order must follow types 0 to 3. Type 4 and above, and
    // -1, leave the depot's flags alone. Unbinding doesn't take a flag back.
    constexpr uint32_t bits[] = {TOVA_DEPOT_USES_IMAGE, TOVA_DEPOT_USES_NSP_STREAM, TOVA_DEPOT_LOADS_STYLESHEET,
                                 TOVA_DEPOT_LOADS_SCRIPT};
    if (type >= 0 && type < 4)
        depot->fFlag |= bits[type];
    return tova_true;
}

tova_bool TPageDepot_ShareInclusionContent(TPageDepot* depot, tova_pix handle)
{
    TPageInclusion incl;
    if (!DepotItem_Read(depot, handle, &incl))
        return tova_true;
    // The match is built from the record as stored in the tree, so its content has to be written
    // before this is called.
    const TPageInclusionMatch match{TOVA_PAGEINCL_MATCH_SHARE, incl.fURL, incl.fRequestedType, incl.fContent};
    // The walk starts at this record and goes forward, which is enough: the waiting ones were
    // appended after it. False means that a copy could not be made.
    return TPageDepot_MatchInclusion(depot, handle, &match) ? tova_false : tova_true;
}

// ---- Requests -----------------------------------------------------------------------------------
int32_t TPageDepot_URLCharSet(TPageDepot* depot)
{
    const int32_t charset = depot->fPane ? TBrowserPane_DocCharSet(depot->fPane, 0) : -1;
    const TCharSetInfo* info = charset >= 0 ? CharSetInfo_IDToInfo(charset) : nullptr;
    // A page in any set of the universal language group gives 30, UTF-8, for its URLs. Other sets
    // are returned as they are, and -1 stays -1 for SetupRequest to handle.
    return info && info->fLangSet == kUnicodeLanguageSet ? kUTF8 : charset;
}

int32_t TPageDepot_SetupRequest(TPageDepot* depot, TContentRequest* request, TURLString url, uint32_t flags,
                                int32_t charset)
{
    const TBrowserPane* pane = depot->fPane;
    TContentHub* hub = pane && pane->fClass ? pane->fClass->fOpenerContext : nullptr;
    // Without an opener context no request can be set up; the caller's request is left empty
    // rather than uninitialised.
    if (!hub) {
        *request = TContentRequest{};
        return TOVA_E_INVAL;
    }
    // A page whose set is not decided yet names none: its URLs are taken as
    // US-ASCII (0), as the network's reloads take theirs.
    return TContentRequest_Setup(request, hub, flags, TOVA_CONTENT_METHOD_GET, tova_handle_nil, url,
                                 charset < 0 ? 0 : charset, nullptr);
}

int32_t TPageDepot_CheckMixedContent(TBrowserPane* pane, TFixedString incl_url, TFixedString page_url)
{
    // Just a secure page with an inclusion that isn't HTTPS is stopped. An HTTPS inclusion in a
    // plain page passes, as does a plain one in a plain page.
    if (!TURLString_IsHTTPS(page_url) || TURLString_IsHTTPS(incl_url))
        return 1;
    TBrowser* browser = pane->fClass ? pane->fClass->fBrowser : nullptr;
    // The two refusals differ in whether the host was told: -2 when the error was posted, -1 when
    // there was no browser or the post failed. RequestInclusion returns them unchanged.
    const bool posted = browser && TBrowser_PostLoadError(browser, 3, 7, pane->fWindow, pane, incl_url, 0);
    return posted ? -2 : -1;
}

// Returns 0 for a shared inclusion that is already bound, 1 for one the caller still has to bind,
// found or new, and a negative value when there is none. -1 mostly stands for memory or posting
// failures, -2 for a refused or failed load.
int32_t TPageDepot_RequestInclusion(TPageDepot* depot, TContentRequest* request, int32_t type, int32_t kind,
                                    int32_t share_mode, tova_pix* out_handle)
{
    *out_handle = tova_pix_nil;
    if (share_mode < TOVA_DEPOT_REQINCL_SHARE || share_mode > TOVA_DEPOT_REQINCL_NEW) {
        TOVA_ASSERT_MSG(share_mode == TOVA_DEPOT_REQINCL_SHARE_CONT, "in_share_mode == TOVA_DEPOT_REQINCL_SHARE_CONT");
        return -1;
    }
    TBrowserPane* pane = depot->fPane;
    TContent* content = nullptr;
    bool opened_here = false;
    bool wait_share = false;
    int32_t level = 0;
    tova_pix found = tova_pix_nil;
    TPageInclusion found_incl{};
    // With REQINCL_NEW no search is made, so an equal inclusion is ignored and the request runs
    // through all the checks below.
    if (share_mode != TOVA_DEPOT_REQINCL_NEW) {
        found = TPageDepot_FindInclusionByURL(depot, type, request->fURL, tova_true);
        // SHARE takes whatever is found. SHARE_CONT takes a found record just while it is unbound;
        // a bound one leads to a second record that shares the content.
        if (found && DepotItem_Read(depot, found, &found_incl) &&
            (share_mode == TOVA_DEPOT_REQINCL_SHARE || found_incl.fInclusionType == -1)) {
            *out_handle = found;
            return found_incl.fInclusionType == -1 ? 1 : 0;
        }
    }
    if (found) {
        // An equal inclusion is bound: this one gets a content of its own from it.
        if (found_incl.fContent) {
            content = TBrowserContent_Duplicate(found_incl.fContent);
            if (!content)
                return -1;
            // The copy comes from a record that may have been requested with another fragment, so
            // this request's own is stored in it.
            if (request->fFragment && !TContent_StoreRequestFragment(content, request)) {
                TContent_Release(content);
                return -1;
            }
        } else if (found_incl.fFlag & TOVA_PAGEINCL_FLAG_WAIT_REPLY) {
            // The one asked about may already share with earlier requests
            // (its WAIT_SHARE is set then): the reply serves them all.
            wait_share = true;
        }
    } else {
        // The checks from here on are for a URL that has to be loaded. A record made from an equal
        // one skips them, as its load was already decided.
        const TFixedString page_url = pane ? TBrowserPane_ContentURL(pane) : tova_handle_nil;
        if ((TURLString_IsHTTPS(request->fURL) || TURLString_IsHTTPS(page_url)) && depot->fClass->fMixedContent) {
            const int32_t r = depot->fClass->fMixedContent(pane, request->fURL, page_url);
            if (r != 1)
                return r;
        }
        uint32_t flags = TContentRequest_Flags(request) | kInclusionRequestBit;
        // The inclusion takes over the page's history bits, or-ed to its own.
        if (pane)
            flags |= TBrowserPane_ContentFlags(pane) & kHistoryOriginBits;
        // Value 0x400 means "as the page". RequestScript's 0x440 has 0x400 in the field, so the
        // field is replaced by the pane's value and the 0x40 outside it stays. Without a pane the
        // field becomes 0.
        if ((flags & kCacheModeField) == 0x400) {
            flags &= ~kCacheModeField;
            if (pane)
                flags |= TBrowserPane_ContentOrigin(pane) & kCacheModeField;
        }
        // This follows the step above so that an aborted pane overrides the mode taken from the
        // page.
        if (pane && (pane->fPaneFlag & TOVA_PANE_ABORT))
            flags = (flags & ~kCacheModeField) | 0x1800;
        if (depot->fRequestContext[0])
            flags |= kScriptContextBit;
        TContentRequest_SetFlags(request, flags);
        // The pane prepares the request after its flags are final.
        if (pane && pane->fClass)
            TBrowserPane_PrepareRequest(pane, request);
        // Negative stops the request, 0 lets it load, and a positive value is a finding's level:
        // the record is still made, but without a content, and waits for the user's answer.
        const int32_t checked = TPageDepot_CheckInclusionURL(depot, request);
        if (checked < 0)
            return checked == TOVA_E_NOMEM ? -1 : -2;
        level = checked;
        if (level == 0) {
            // The mask's bits are not in the order of the types: type 1 is asked about when bit
            // 0x8 is set, type 2 when bit 0x2 is set. The range test before the lookup keeps the
            // index within the five entries.
            constexpr uint32_t query_bits[] = {0x1, 0x8, 0x2, 0x4, 0x10};
            if (pane && type >= 0 && type <= TOVA_PAGEINCL_TYPE_OBJECT &&
                (pane->fSettings.fQueryMask & query_bits[type])) {
                tova_pix made = tova_pix_nil;
                // The record is made before the host is asked, because the query carries its
                // handle and StoreInclusionContent later finds the record by it.
                if (TPageDepot_NewInclusion(depot, type, request->fURL, nullptr, 0, &made) != TOVA_E_OK)
                    return -1;
                TBrowser* browser = DepotBrowser(depot);
                if (!browser || !TBrowser_PostInclusionQuery(browser, type, pane, request, made, kind, nullptr,
                                                             depot->fRequestContext[0], depot->fRequestContext[1])) {
                    // Tidying comes first, since it reads the record to free the URL; removing the
                    // item alone would leave that handle behind.
                    TPageDepot_TidyInclusion(depot, made);
                    TTree_Remove(&depot->fTree, made);
                    return -1;
                }
                TPageInclusion incl;
                (void)DepotItem_Read(depot, made, &incl);
                // While this bit is set, equal requests don't ask the host again but wait to share
                // the reply. No progress is counted yet; StoreInclusionContent does that when a
                // content arrives.
                incl.fFlag |= TOVA_PAGEINCL_FLAG_WAIT_REPLY;
                DepotItem_Write(depot, made, &incl);
                *out_handle = made;
                return 1;
            }
            const int32_t opened = OpenContent(pane, request, &content);
            if (opened != TOVA_E_OK || !content)
                return opened == TOVA_E_NOMEM ? -1 : -2;
            // Remembered for the failure path below, which treats an opened content and a
            // duplicated one differently.
            opened_here = true;
        }
    }
    tova_pix made = tova_pix_nil;
    if (TPageDepot_NewInclusion(depot, type, request->fURL, content, 0, &made) != TOVA_E_OK) {
        if (content) {
            // A load started here has no other user and is aborted. A duplicate is just released,
            // without an abort, as the inclusion it was copied from goes on using its content.
            if (opened_here)
                TContent_Abort(content);
            TContent_Release(content);
        }
        return -1;
    }
    TPageInclusion incl;
    (void)DepotItem_Read(depot, made, &incl);
    if (wait_share) {
        // The bit is set on both records: on the found one it tells StoreInclusionContent that
        // others wait, and on the new one it marks who is to get a copy.
        found_incl.fFlag |= TOVA_PAGEINCL_FLAG_WAIT_SHARE;
        DepotItem_Write(depot, found, &found_incl);
        incl.fFlag |= TOVA_PAGEINCL_FLAG_WAIT_SHARE;
    }
    if (level > 0) {
        // The level replaces the record's four level bits, so a level of 3 is stored as 3 beside
        // the other virus flags. The request's flags are kept because the request itself is gone
        // when VirusReply loads the URL after all.
        incl.fVirusFlag = (incl.fVirusFlag & ~TOVA_PAGEINCL_VIRUS_LEVEL) | uint32_t(level & 0xF);
        incl.fRequestFlags = TContentRequest_Flags(request);
        // A new finding reopens the check: the stopped bit is set, and the over and log bits are
        // cleared so that PostNextVirus walks again and a log that includes this finding can be
        // posted.
        depot->fVirusFlag = (depot->fVirusFlag | TOVA_DEPOT_VIRUS_STOPPED) &
                            ~(TOVA_DEPOT_VIRUS_LOG_POSTED | TOVA_DEPOT_VIRUS_OVER);
    }
    DepotItem_Write(depot, made, &incl);
    // A record stopped by the check or waiting to share has no content and holds no progress unit.
    if (content)
        CountProgress(depot, +1, content);
    *out_handle = made;
    return 1;
}

int32_t TPageDepot_RerequestInclusion(TPageDepot* depot, tova_pix handle, uint32_t request_flags)
{
    TPageInclusion incl;
    if (!DepotItem_Read(depot, handle, &incl))
        return TOVA_E_INVAL;
    TBrowserPane* pane = depot->fPane;
    TContentRequest request{};
    int32_t result;
    if (incl.fContent) {
        // The old content's unit is given back before the new one is counted, so a re-request
        // leaves the window's total balanced.
        CountEnd(depot, &incl);
        // Written at once because the request may still fail below. The old content then stays in
        // the record, and the stored bit keeps TidyInclusion from counting its end a second time.
        DepotItem_Write(depot, handle, &incl);
        TContent_Abort(incl.fContent);
        result = TContentRequest_InitByContent(&request, request_flags, incl.fContent);
    } else {
        result = TPageDepot_SetupRequest(depot, &request, incl.fURL, request_flags, TPageDepot_URLCharSet(depot));
    }
    if (result != TOVA_E_OK)
        return result;
    if (pane && pane->fClass)
        TBrowserPane_PrepareRequest(pane, &request);
    // Released after the request was built from it and prepared, not at the abort above.
    if (incl.fContent)
        TContent_Release(incl.fContent);
    incl.fContent = nullptr;
    result = OpenContent(pane, &request, &incl.fContent);
    TContentRequest_Clear(&request);
    if (result != TOVA_E_OK) {
        // The record stays in the tree with its URL but without a content, which TidyInclusions
        // drops even when it keeps others.
        incl.fContent = nullptr;
        DepotItem_Write(depot, handle, &incl);
        return result;
    }
    // Cleared for the new content, whose end has to be counted again.
    incl.fFlag &= ~TOVA_PAGEINCL_FLAG_END_COUNTED;
    DepotItem_Write(depot, handle, &incl);
    CountProgress(depot, +1, incl.fContent);
    return TOVA_E_OK;
}

namespace {

// Requests the URL as an inclusion of the type, shared with an equal one,
// and binds it: the request's result, or -6 or -8 when no request is made.
int32_t RequestAndBind(TPageDepot* depot, TURLString url, uint32_t flags, int32_t charset, int16_t type, int32_t kind,
                       tova_pix* out_handle)
{
    TContentRequest request{};
    int32_t result = TPageDepot_SetupRequest(depot, &request, url, flags, charset);
    if (result != TOVA_E_OK)
        return result == TOVA_E_NOMEM ? TOVA_E_NOMEM : TOVA_E_INVAL;
    result = TPageDepot_RequestInclusion(depot, &request, type, kind, TOVA_DEPOT_REQINCL_SHARE, out_handle);
    // The request is cleared on success and failure alike; the record has its own URL handle and
    // doesn't need it any more.
    TContentRequest_Clear(&request);
    // A found or new inclusion made as this type or as type 4 always fits.
    if (result >= 0) {
        TOVA_ASSERT_MSG(*out_handle, "*out_pix");
        (void)TPageDepot_BindInclusionType(depot, *out_handle, type);
    } else
        *out_handle = tova_pix_nil;
    return result;
}

}  // namespace

int32_t TPageDepot_RequestAndBind(TPageDepot* depot, TURLString url, uint32_t flags, int32_t charset, int16_t type,
                                  int32_t kind, tova_pix* out_handle)
{
    // Gives other parts of the program the function that RequestScript and RequestObject use
    // inside this file.
    return RequestAndBind(depot, url, flags, charset, type, kind, out_handle);
}

int32_t TPageDepot_RequestScript(TPageDepot* depot, TURLString url, tova_pix* out_handle)
{
    *out_handle = tova_pix_nil;
    // Set before the URL is looked at, so the depot is marked as loading scripts even if this one
    // is refused.
    depot->fFlag |= TOVA_DEPOT_LOADS_SCRIPT;
    const TFixedString page_url = depot->fPane ? TBrowserPane_ContentURL(depot->fPane) : tova_handle_nil;
    if (!url || (page_url && TURLString_CompareUS(url, page_url, 63)))
        return TOVA_E_INVAL;
    const int32_t result = RequestAndBind(depot, url, 0x440, TPageDepot_URLCharSet(depot), TOVA_PAGEINCL_TYPE_SCRIPT,
                                          8, out_handle);
    if (result >= 0)
        return TOVA_E_OK;
    // Both -1 and the memory error become TOVA_E_NOMEM. Everything else, such as the -2 of a
    // refused or failed load, becomes TOVA_E_INVAL.
    return result == -1 || result == TOVA_E_NOMEM ? TOVA_E_NOMEM : TOVA_E_INVAL;
}

int32_t TPageDepot_RequestObject(TPageDepot* depot, TURLString base, const char* text, int32_t length,
                                 tova_pix* out_handle)
{
    *out_handle = tova_pix_nil;
    TBrowser* browser = DepotBrowser(depot);
    const int32_t internal = depot->fPane ? TBrowserPane_DocCharSet(depot->fPane, 1) : -1;
    TURLString resolved = tova_handle_nil;
    int32_t charset = 0;
    // Resolving also yields the set that the request has to use, so URLCharSet is not called on
    // this path.
    int32_t result = WWWUtil_ResolveURLText(base, text, length, internal, browser ? &browser->fSchemes : nullptr,
                                            depot->fPane, &resolved, &charset);
    if (result != TOVA_E_OK)
        return result == TOVA_E_NOMEM ? TOVA_E_NOMEM : TOVA_E_INVAL;
    result = RequestAndBind(depot, resolved, 0x460, charset, TOVA_PAGEINCL_TYPE_OBJECT, -1, out_handle);
    // Deleted whatever the result is; a new record keeps a handle of its own.
    TFixedString_Delete(resolved);
    if (result >= 0)
        return TOVA_E_OK;
    // The mapping is turned round here: -2 and TOVA_E_INVAL are invalid, and any other failure is
    // reported as lack of memory.
    return result == -2 || result == TOVA_E_INVAL ? TOVA_E_INVAL : TOVA_E_NOMEM;
}

// ---- Tidying ------------------------------------------------------------------------------------
void TPageDepot_TidyInclusion(TPageDepot* depot, tova_pix handle)
{
    TPageInclusion incl;
    if (!DepotItem_Read(depot, handle, &incl))
        return;
    // Empties the record but leaves the item in the tree, so a caller that wants it gone removes
    // it afterwards. A second call finds neither content nor URL and changes nothing.
    if (incl.fContent) {
        // The end is counted while the content is still held, because the count names it.
        CountEnd(depot, &incl);
        TContent_Abort(incl.fContent);
        TContent_Release(incl.fContent);
        incl.fContent = nullptr;
    }
    if (incl.fURL)
        TFixedString_Delete(incl.fURL);
    incl.fURL = tova_handle_nil;
    DepotItem_Write(depot, handle, &incl);
}

void TPageDepot_TidyInclusions(TPageDepot* depot, tova_bool keep)
{
    if (!(depot->fFlag & TOVA_DEPOT_STARTED))
        return;
    for (tova_pix pix = FirstInclusion(depot); pix;) {
        // Taken before the item may be removed, as a removed item no longer leads to its
        // neighbour.
        const tova_pix next = NextInclusion(depot, pix);
        TPageInclusion incl;
        if (DepotItem_Read(depot, pix, &incl)) {
            bool remove = false;
            // The image code decides itself whether its record goes. Records bound as streams are
            // passed over with or without keep.
            if (incl.fInclusionType == TOVA_PAGEINCL_TYPE_IMAGE) {
                remove = TPageDepot_DropImageInclusion(depot, pix, &incl, 0, keep) != 0;
            } else if (incl.fInclusionType != TOVA_PAGEINCL_TYPE_NSP_STREAM) {
                // The requested type is tested because a proc record is normally unbound.
                if (incl.fRequestedType == TOVA_PAGEINCL_TYPE_PROC) {
                    TPageProcInclusion record;
                    (void)DepotItem_Read(depot, pix, &record);
                    if (record.fRelease)
                        record.fRelease(record.fArgument);
                }
                // Unbound again, so that the rebuilt page finds the record by the loose match and
                // binds it anew.
                incl.fInclusionType = -1;
                DepotItem_Write(depot, pix, &incl);
                const bool has_url = incl.fURL && TFixedString_Length(incl.fURL) > 0;
                // With keep, a record that has a URL and a content stays for reuse. One with a URL
                // and no content has nothing to offer and goes. Without keep, both go.
                remove = !keep || (has_url && !incl.fContent);
            }
            if (remove) {
                TPageDepot_TidyInclusion(depot, pix);
                TTree_Remove(&depot->fTree, pix);
            }
        }
        pix = next;
    }
}

// ---- Progress -------------------------------------------------------------------------------------
void TPageDepot_SumInclusionProgress(TPageDepot* depot, TBrowserProgressInfo* record)
{
    // State bit 0x4 can just be cleared here, not set: it survives if the depot is started and no
    // summed content or stream is unfinished.
    if (!(depot->fFlag & TOVA_DEPOT_STARTED)) {
        record->fState &= ~0x4;
        return;
    }
    const TContent* own = depot->fPane ? depot->fPane->fContent : nullptr;
    bool unfinished = false;
    for (tova_pix pix = FirstInclusion(depot); pix; pix = NextInclusion(depot, pix)) {
        TPageInclusion incl;
        // Left out are records marked as not summed and one whose content is the pane's own, which
        // belongs to the page and not to its inclusions.
        if (!DepotItem_Read(depot, pix, &incl) || (incl.fFlag & TOVA_PAGEINCL_FLAG_NOT_SUMMED) ||
            (incl.fContent && incl.fContent == own))
            continue;
        if (incl.fContent) {
            TBrowserProgressInfo_AddContent(record, incl.fContent);
            unfinished = unfinished || !TContent_CheckDone(incl.fContent);
            continue;
        }
        // Without a content, a record can still add to the sum through its stream, which is read
        // from the fields behind the head.
        TPageStreamFields fields;
        if (incl.fInclusionType != TOVA_PAGEINCL_TYPE_NSP_STREAM || !DepotItem_ReadFields(depot, pix, &fields) ||
            !fields.fStream)
            continue;
        const TNSPStream* stream = fields.fStream;
        record->fCounters[0] += stream->fCounters[0];
        record->fCounters[1] += stream->fCounters[1];
        // A negative length means undeclared. 300 bytes received of 1000 declared add 1, 300 and
        // 1000 to the declared sums; 300 bytes with -1 add 1 and 300 to the undeclared ones, with
        // no total. A declared 0 still counts as declared.
        if (stream->fDeclared >= 0) {
            record->fDeclaredCount += 1;
            record->fDeclaredReceived += stream->fReceived;
            record->fDeclaredTotal += stream->fDeclared;
        } else {
            record->fUndeclaredCount += 1;
            record->fUndeclaredReceived += stream->fReceived;
        }
        unfinished = unfinished || !stream->fDone;
    }
    if (unfinished)
        record->fState &= ~0x4;
}

// ---- The virus check --------------------------------------------------------------------------------
void TPageDepot_StartVirusCheck(TPageDepot* depot, tova_bool keep)
{
    // With keep, the running checker, its cursor and its flags carry on unchanged.
    if (keep)
        return;
    depot->fVirusFlag = 0;
    depot->fVirusCursor = tova_pix_nil;
    depot->fChecker = nullptr;
    TBrowser* browser = DepotBrowser(depot);
    // With no factory, or on a local page, fChecker stays null. CheckInclusionURL then reports no
    // finding and marks the check as over.
    if (!browser || !browser->fVirusCheckerFactory || TPageDepot_IsLocalPage(depot->fPane))
        return;
    TScanChecker* checker = nullptr;
    const int32_t code = TScanChecker_New(browser->fVirusCheckerFactory, TOVA_SCANCHECKER_URL, &checker);
    if (code != TOVA_E_OK || !checker) {
        PostCheckFailure(depot, code, tova_handle_nil);
        return;
    }
    depot->fChecker = checker;
    // The older handsets report the document done while a check still runs.
    if (TPageDepot_OlderRules(depot))
        return;
    // One unit without a content keeps the window's progress open until the check ends. The flag
    // records that it is owed, and ReleaseCheckUnit returns it.
    CountProgress(depot, +1, nullptr);
    depot->fVirusFlag |= TOVA_DEPOT_VIRUS_HOLDS_PROGRESS;
}

void TPageDepot_EndVirusCheck(TPageDepot* depot, tova_bool keep)
{
    // Reset even with keep: the next walk begins at the first inclusion, and findings already
    // posted are skipped by their own bit.
    depot->fVirusCursor = tova_pix_nil;
    if (keep)
        return;
    // Must come before the flags are zeroed, as it looks there for the held unit.
    ReleaseCheckUnit(depot);
    if (depot->fChecker)
        TScanChecker_Delete(depot->fChecker);
    depot->fChecker = nullptr;
    depot->fVirusFlag = 0;
}

int32_t TPageDepot_CheckInclusionURL(TPageDepot* depot, const TContentRequest* request)
{
    if (!depot->fChecker) {
        depot->fVirusFlag |= TOVA_DEPOT_VIRUS_OVER;
        return 0;
    }
    // One failure is final for this check: later URLs are refused without asking the checker
    // again, and the host is told just once.
    if (depot->fVirusFlag & TOVA_DEPOT_VIRUS_FAILED)
        return -1;
    const TFixedString url = request->fURL;
    if (!url)
        return 0;
    const int32_t charset = depot->fPane ? TBrowserPane_DocCharSet(depot->fPane, 0) : -1;
    // The text pointer is used between lock and unlock, so the check has to finish before the
    // handle is unlocked.
    const auto* block = static_cast<const TFixedStringBlock*>(tova_std_handle_lock(url));
    const int32_t result = TScanChecker_CheckURL(depot->fChecker, block->fText, block->fLength, charset);
    tova_std_handle_unlock(url);
    if (result < 0) {
        PostCheckFailure(depot, result, url);
        depot->fVirusFlag |= TOVA_DEPOT_VIRUS_FAILED;
    }
    // A positive result is the finding's level and goes to RequestInclusion as it is.
    return result;
}

int32_t TPageDepot_WriteVirusData(TPageDepot* depot, const void* bytes, int32_t length, tova_bool final)
{
    if (!depot->fChecker) {
        depot->fVirusFlag |= TOVA_DEPOT_VIRUS_OVER;
        return 0;
    }
    if (depot->fVirusFlag & TOVA_DEPOT_VIRUS_FAILED)
        return -1;
    // The data is read in the set the pane's document was received in.
    TScanChecker_SetCharSet(depot->fChecker, depot->fPane ? TBrowserPane_DocCharSet(depot->fPane, 0) : -1);
    // A failure here sets the same flag as a failed URL check, so inclusions requested afterwards
    // are refused too.
    const int32_t result = TScanChecker_WriteData(depot->fChecker, bytes, length, final, depot);
    if (result < 0) {
        PostCheckFailure(depot, result, tova_handle_nil);
        depot->fVirusFlag |= TOVA_DEPOT_VIRUS_FAILED;
    }
    return result;
}

int32_t TPageDepot_PostNextVirus(TPageDepot* depot)
{
    const bool maker_done = depot->fPane && (depot->fPane->fPaneFlag & TOVA_PANE_PAGEMAKER_DONE);
    // A reference to the depot's own word, so changes made by ReleaseCheckUnit and those made here
    // are seen by both.
    uint32_t& word = depot->fVirusFlag;
    if (TPageDepot_OlderRules(depot)) {
        // The older handsets post only while findings wait; a failed check
        // is not over for them, and no progress unit is held.
        if (!(word & TOVA_DEPOT_VIRUS_STOPPED) || (word & TOVA_DEPOT_VIRUS_OVER))
            return 1;
    } else {
        // A failed check has nothing more to report. Otherwise the check is over when the page is
        // completely made and no inclusion was stopped.
        if (word & TOVA_DEPOT_VIRUS_FAILED)
            word |= TOVA_DEPOT_VIRUS_OVER;
        if (!(word & TOVA_DEPOT_VIRUS_STOPPED) && maker_done)
            word |= TOVA_DEPOT_VIRUS_OVER;
    }
    if (word & TOVA_DEPOT_VIRUS_OVER) {
        // With stopped inclusions the unit is held on, and PostVirusLog or VirusReply gives it
        // back.
        if (!(word & TOVA_DEPOT_VIRUS_STOPPED))
            ReleaseCheckUnit(depot);
        return 1;
    }
    // One report is out at a time. InclusionVirusAnswer clears the pending bit, and the next call
    // then posts the next finding.
    if ((word & TOVA_DEPOT_VIRUS_REPORT_PENDING) || !(depot->fFlag & TOVA_DEPOT_STARTED))
        return 1;
    // The walk resumes behind the last item handled, so inclusions already passed are not read
    // again at each step.
    tova_pix last = depot->fVirusCursor;
    for (tova_pix pix = last ? NextInclusion(depot, last) : FirstInclusion(depot); pix;
         pix = NextInclusion(depot, pix)) {
        last = pix;
        TPageInclusion incl;
        if (!DepotItem_Read(depot, pix, &incl) || TPageInclusion_VirusLevel(&incl) == 0 ||
            (incl.fVirusFlag & (TOVA_PAGEINCL_REREQUESTED | TOVA_PAGEINCL_POSTED_DETECTVIRUS)))
            continue;
        TOVA_ASSERT_MSG(TPageInclusion_VirusLevel(&incl) > 0 && !(incl.fVirusFlag & TOVA_PAGEINCL_POSTED_DETECTVIRUS),
                        "TPageInclusion_VirusLevel(incl) > 0 && !(incl->fVirusFlag & TOVA_PAGEINCL_POSTED_DETECTVIRUS)");
        // Written before the post: VirusReply considers just records with this bit, and the bit
        // keeps a finding from being posted twice.
        incl.fVirusFlag |= TOVA_PAGEINCL_POSTED_DETECTVIRUS;
        DepotItem_Write(depot, pix, &incl);
        if (word & TOVA_DEPOT_VIRUS_ANSWERED_ALL)
            continue;  // the user refused every finding: marked without asking
        TBrowser* browser = DepotBrowser(depot);
        const tova_bool posted =
            browser && TBrowser_PostVirusFound(browser, kForInclusion, depot->fPane, 0, incl.fURL, TPageInclusion_VirusLevel(&incl));
        depot->fVirusCursor = pix;
        word |= TOVA_DEPOT_VIRUS_REPORT_PENDING;
        return posted;
    }
    // The end of the list is the end of the check just when the page maker is done; until then
    // more inclusions may be appended.
    if (maker_done)
        word |= TOVA_DEPOT_VIRUS_OVER;
    if (depot->fInclusionRoot) {
        // The cursor is put on the last item. With five inclusions walked it rests on the fifth,
        // and a sixth appended later is the first one looked at next time.
        const tova_pix final = TTree_LastChild(&depot->fTree, depot->fInclusionRoot);
        depot->fVirusCursor = final ? final : last;
    }
    return 1;
}

void TPageDepot_VirusReply(TPageDepot* depot, TFixedString url, int32_t answer)
{
    // Refusing all just sets the flag; PostNextVirus then marks the remaining findings without
    // asking about them.
    if (answer == TOVA_DEPOT_VIRUS_ANSWER_ALL) {
        depot->fVirusFlag |= TOVA_DEPOT_VIRUS_ANSWERED_ALL;
        return;
    }
    if (depot->fFlag & TOVA_DEPOT_STARTED) {
        for (tova_pix pix = FirstInclusion(depot); pix; pix = NextInclusion(depot, pix)) {
            TPageInclusion incl;
            if (!DepotItem_Read(depot, pix, &incl) || !(incl.fVirusFlag & TOVA_PAGEINCL_POSTED_DETECTVIRUS) ||
                TPageInclusion_VirusLevel(&incl) == 0 || (incl.fVirusFlag & TOVA_PAGEINCL_REREQUESTED))
                continue;
            // -1 loads every posted finding. A positive answer is the highest level accepted: 2
            // loads levels 1 and 2 and leaves 3 stopped. 0 loads those whose URL handle is the one
            // given, and other negative values load none.
            const bool load = answer == -1 || (answer > 0 && TPageInclusion_VirusLevel(&incl) <= answer) ||
                              (answer == 0 && url && incl.fURL == url);
            if (!load)
                continue;
            TOVA_ASSERT_MSG(incl.fVirusFlag & TOVA_PAGEINCL_POSTED_DETECTVIRUS,
                            "in_incl->fVirusFlag & TOVA_PAGEINCL_POSTED_DETECTVIRUS");
            (void)TPageDepot_RerequestInclusion(depot, pix, incl.fRequestFlags);
            (void)DepotItem_Read(depot, pix, &incl);
            // Set on the record as read again after the re-request, because that call stored a new
            // content and flags which the earlier copy lacks. The bit is set even if the
            // re-request failed, so it is not tried twice.
            incl.fVirusFlag |= TOVA_PAGEINCL_REREQUESTED;
            DepotItem_Write(depot, pix, &incl);
        }
    }
    // Once the log is posted no later step is left to return the unit, so the answer does it.
    // Before that, PostVirusLog still will.
    if (depot->fVirusFlag & TOVA_DEPOT_VIRUS_LOG_POSTED)
        ReleaseCheckUnit(depot);
}

TContent* TBrowserPane_OpenInclusionContent(TBrowserPane* pane, const TContentRequest* request, TCacheEntry*)
{
    TContent* content = nullptr;
    // Any opener error gives null; the error code itself is dropped.
    return pane && OpenContent(pane, request, &content) == TOVA_E_OK ? content : nullptr;
}

void TBrowserPane_StoreInclusionContent(TBrowserPane* pane, tova_pix inclusion, TContent* content)
{
    // The content passed in belongs to this function from here on: it is stored in the record, or
    // aborted and released when the record no longer exists.
    TPageDepot* depot = pane ? &pane->fPageDepot : nullptr;
    TPageInclusion incl;
    if (!depot || !(depot->fFlag & TOVA_DEPOT_STARTED) || !DepotItem_Read(depot, inclusion, &incl)) {
        // The page the query was for is gone.
        if (content) {
            TContent_Abort(content);
            TContent_Release(content);
        }
        return;
    }
    // Read before the bit is cleared below, as it decides whether others are served.
    const bool shared = (incl.fFlag & TOVA_PAGEINCL_FLAG_WAIT_SHARE) != 0;
    if (incl.fContent)
        TContent_Release(incl.fContent);
    // A null content means the request was refused; the record then stays without one.
    incl.fContent = content;
    // Clearing the share bit here also keeps the record out of the share walk, which starts at
    // this very record. END_COUNTED is cleared because the new content's end is still to come.
    incl.fFlag &= ~(TOVA_PAGEINCL_FLAG_WAIT_REPLY | TOVA_PAGEINCL_FLAG_WAIT_SHARE | TOVA_PAGEINCL_FLAG_END_COUNTED);
    // Stored before sharing, since ShareInclusionContent reads the content from the tree.
    DepotItem_Write(depot, inclusion, &incl);
    if (content)
        CountProgress(depot, +1, content);
    // Those waiting to share get their copies (or, refused, stop waiting).
    if (shared)
        (void)TPageDepot_ShareInclusionContent(depot, inclusion);
}

int32_t TBrowserPane_InclusionVirusAnswer(TBrowserPane* pane, TFixedString url, intptr_t answer)
{
    if (!pane)
        return 1;
    TPageDepot_VirusReply(&pane->fPageDepot, url, int32_t(answer));
    // Cleared after the answer was applied, whatever it was, so that PostNextVirus may report the
    // next finding.
    pane->fPageDepot.fVirusFlag &= ~TOVA_DEPOT_VIRUS_REPORT_PENDING;
    return 1;
}

int32_t TPageDepot_PostVirusLog(TPageDepot* depot)
{
    const uint32_t word = depot->fVirusFlag;
    // The log is due when something was stopped, the check is over and the log hasn't been posted
    // since the last finding.
    if (!(word & TOVA_DEPOT_VIRUS_STOPPED) || !(word & TOVA_DEPOT_VIRUS_OVER) || (word & TOVA_DEPOT_VIRUS_LOG_POSTED))
        return 1;
    int32_t result = 0;
    TVirusCheckLog* log = nullptr;
    if (!depot->fChecker || TScanChecker_GetLog(depot->fChecker, &log) != TOVA_E_OK || !log) {
        PostCheckFailure(depot, TOVA_E_GENERIC, tova_handle_nil);
        depot->fVirusFlag |= TOVA_DEPOT_VIRUS_FAILED;
    } else {
        TBrowser* browser = DepotBrowser(depot);
        if (browser && TBrowser_PostVirusLog(browser, kForInclusion, depot->fPane, 0, log)) {
            result = 1;
            // The unit is kept in this case and the log bit set, so the next reply that reaches
            // the end of VirusReply releases it.
            if (depot->fVirusFlag & TOVA_DEPOT_VIRUS_ANSWERED_ALL) {
                depot->fVirusFlag |= TOVA_DEPOT_VIRUS_LOG_POSTED;
                return result;
            }
        } else {
            // A posted log belongs to the receiver; one that could not be posted is deleted here.
            TVirusCheckLog_Delete(log);
        }
    }
    ReleaseCheckUnit(depot);
    // Set after a failure as well, so the log is tried once and not at each step. A new finding in
    // RequestInclusion clears it again.
    depot->fVirusFlag |= TOVA_DEPOT_VIRUS_LOG_POSTED;
    return result;
}

}  // namespace tova2
