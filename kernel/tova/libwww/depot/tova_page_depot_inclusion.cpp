// Page depot: inclusions (making, sharing, requesting, opening again, tidying)
// and the virus check of the page's URLs and of its style sheets and scripts.
#include "tova/libwww/depot/tova_page_depot_inclusion.h"

#include <cstring>

#include "tova/libinet/content/tova_contentrequest.h"
#include "tova/libinet/content/tova_viruschecker.h"
#include "tova/libinet/tova_urlops.h"
#include "tova/libinet/tova_urlscheme.h"
#include "tova/libtova/i18n/tova_charset.h"
#include "tova/libtova/tank/tova_memory.h"
#include "tova/libwww/browser/tova_browser_cmdmake.h"
#include "tova/libwww/browser/tova_browser_inclusion.h"
#include "tova/libwww/browser/tova_browser_progress.h"
#include "tova/libwww/depot/tova_depot_image.h"
#include "tova/libwww/netdoc/tova_sniffer.h"
#include "tova/libwww/nsplugin/tova_nsplugin.h"
#include "tova/libwww/nsplugin/tova_nsplugin_npstream.h"

namespace {

// Pins the tree item and hands out its record in place. The pointer holds until the matching
// Unlock, so each path out of a caller has to unlock first. Larger record kinds begin with this
// base record, which is why one cast serves for all of them.
TPageInclusion* Lock(TPageDepot* depot, tova_pix pix)
{
    return static_cast<TPageInclusion*>(TTree_LockItem(&depot->fTree, pix));
}
void Unlock(TPageDepot* depot, tova_pix pix) { TTree_UnlockItem(&depot->fTree, pix); }

// A copy of an inclusion's base record, for reading across calls.
TPageInclusion Read(TPageDepot* depot, tova_pix pix)
{
    // Copies the base part alone: an image or callback part behind it is not in the copy. The copy
    // takes no reference on the URL and does not own the content, and it does not follow later
    // writes. Code that changes the record and then needs the new flags has to read again, as the
    // data check does.
    TPageInclusion copy;
    const TPageInclusion* r = Lock(depot, pix);
    memcpy(&copy, r, sizeof(copy));
    Unlock(depot, pix);
    return copy;
}

// The load an inclusion counts for in the window's progress figures.
const TContent* CountedContent(const TPageInclusion* r)
{
    // An inclusion flagged as not counted answers nil, the same as one without a load, so giving
    // it a content later does not look like a change to Recounted.
    return r->fInclusionFlag & TOVA_PAGEINCL_FLAG_NOT_COUNTED ? nullptr : r->fContent;
}

// An inclusion of the figures' run that counts for another load than before
// leaves the run's sums wrong.
void Recounted(TPageDepot* depot, const TPageInclusion* r, const TContent* before)
{
    // Compares pointers, so a flag change on an inclusion whose load stays the same keeps the run.
    // `before` has to be taken ahead of the write.
    if ((r->fInclusionFlag & TOVA_PAGEINCL_FLAG_COUNTED_RUN) && CountedContent(r) != before)
        TBrowserWindow_ForgetCountedRun(depot);
}

// The usual way to write a record. After the change it does the two things a bare write under Lock
// leaves out: the progress run is dropped when the counted load differs, and the inclusion goes
// back on the step list. The places that must not wake an inclusion, such as the pruning of that
// list, use Lock and Unlock directly. The change runs with the item pinned, so it must not remove
// it.
template <typename Change>
void Update(TPageDepot* depot, tova_pix pix, Change change)
{
    TPageInclusion* r = Lock(depot, pix);
    const TContent* before = CountedContent(r);
    change(r);
    Recounted(depot, r, before);
    TPageDepot_WakeInclusion(depot, pix, r);
    Unlock(depot, pix);
}

TBrowser* Browser(const TPageDepot* depot) { return TBrowserPane_Browser(depot->fPane); }
TBrowserWindow* Window(const TPageDepot* depot) { return depot->fPane ? depot->fPane->fWindow : nullptr; }

// Each +1 for a content has to be met by one -1. TOVA_PAGEINCL_FLAG_DONE on the record tells that
// the -1 has been sent, so whoever counts a load off tests and sets that flag. The page's virus
// check counts itself off with a nil content.
void CountProgress(TPageDepot* depot, int32_t delta, TContent* content)
{
    TBrowserWindow_CountDocumentProgress(Window(depot), delta, depot->fPane, content, 1);
}

int32_t RequestCharset(const TPageDepot* depot) { return TPageDepot_RequestCharset(depot); }

TContent* PaneContent(const TPageDepot* depot)
{
    return TBrowser_PaneContent(Browser(depot), depot->fPane);
}

tova_bool IsStarted(const TPageDepot* depot) { return (depot->fFlag & TOVA_DEPOT_STARTED) != 0; }
// Wider than IsStarted: a kept page passes too, provided that it has an inclusion root.
tova_bool HasInclusions(const TPageDepot* depot)
{
    return (depot->fFlag & (TOVA_DEPOT_STARTED | TOVA_DEPOT_KEPT)) && depot->fInclusionRoot;
}

// NewInclusion stores an empty string for a missing URL, so a nil test alone would not find the
// inclusions without one.
bool EmptyURL(TFixedString url) { return !url || TFixedString_Length(url) == 0; }

// The allocation kinds whose records a type fits in: the type itself, or 4 (the largest).
bool AllocFits(int32_t alloc_kind, int32_t type) { return alloc_kind == type || alloc_kind == TOVA_PAGEINCL_TYPE_OBJECT; }

// Indexed by the inclusion type, image to script. The order has to follow the type numbers, and
// SetInclusionType checks the range before it looks here, since the later types have no entry.
constexpr uint32_t kHoldsFlags[4] = {TOVA_DEPOT_HAS_IMAGES, TOVA_DEPOT_HAS_PLUGINS, TOVA_DEPOT_HAS_STYLES,
                                     TOVA_DEPOT_HAS_SCRIPTS};
// Indexed by the inclusion type as well, here up to the callback type; InclusionTypeInMask checks
// the range.
constexpr uint32_t kMaskBits[6] = {TOVA_PAGEINCL_MASK_IMAGE,  TOVA_PAGEINCL_MASK_NPSTREAM, TOVA_PAGEINCL_MASK_STYLE,
                                   TOVA_PAGEINCL_MASK_SCRIPT, TOVA_PAGEINCL_MASK_OBJECT,   TOVA_PAGEINCL_MASK_CALLBACK};

// The load of `r` brings no content: those that waited to share it wait no
// more, and a plug-in stream among them ends as the host's answer (0 refused
// or stopped, else failed) ends the load's own.
void ReleaseSharers(TPageDepot* depot, const TPageInclusion& r, int32_t answer)
{
    // `r` is the caller's copy, so its URL and kind can be compared while the records in the tree
    // are rewritten. The walk also serves a kept page.
    for (tova_pix p = HasInclusions(depot) ? TTree_FirstChild(&depot->fTree, depot->fInclusionRoot) : tova_pix_nil; p;
         p = TTree_Next(&depot->fTree, p)) {
        const TPageInclusion w = Read(depot, p);
        // An inclusion that has its type is compared by it. One still untyped is compared by what
        // its record could hold: one allocated as an object fits a load of any kind, one allocated
        // as a script fits a script load alone.
        const bool same_kind = w.fInclusionType == r.fAllocKind ||
                               (w.fInclusionType == TOVA_PAGEINCL_UNTYPED && AllocFits(w.fAllocKind, r.fAllocKind));
        if (!(w.fInclusionFlag & TOVA_PAGEINCL_FLAG_WAIT_SHARE) || w.fURL != r.fURL || !same_kind) continue;
        // The flag goes first, so that the plug-in code called next finds an inclusion that no
        // longer waits.
        Update(depot, p, [](TPageInclusion* i) { i->fInclusionFlag &= ~TOVA_PAGEINCL_FLAG_WAIT_SHARE; });
        TNSPlugin_InclusionAnswered(depot, p, nullptr, answer);
    }
}

// Removes an inclusion after tidying its record.
void TidyAndRemove(TPageDepot* depot, tova_pix pix)
{
    // Tidying comes before the removal because the URL reference, the checker and the content are
    // reachable through the record alone, and the step list must not go on naming an item that is
    // gone.
    TPageDepot_TidyInclusionPix(depot, pix);
    // Page images still under it go with it.
    if (TTree_FirstChild(&depot->fTree, pix)) ++depot->fPageImageDetaches;
    TTree_Remove(&depot->fTree, pix);
}

// The match procedure for all built-in searches, called with the record locked. 1 takes the item
// and ends the walk, 0 goes on. Kind 0 wants the exact type, 1 also an untyped record that could
// hold the type, 2 a picture by its load state. Any other kind does not search but delivers a
// content to those waiting for it.
int32_t MatchBuiltIn(TPageDepot* depot, tova_pix pix, TPageInclusion* r, void* user)
{
    auto* m = static_cast<TPageInclusionMatch*>(user);
    // Compares the string handles, not the characters. It stands ahead of the kinds, so each of
    // them is limited to one URL.
    if (r->fURL != m->fURL) return 0;
    switch (m->fKind) {
    case 0:
        return r->fInclusionType == m->fValue;
    case 1:
        return r->fInclusionType == m->fValue ||
               (r->fInclusionType == TOVA_PAGEINCL_UNTYPED && AllocFits(r->fAllocKind, m->fValue));
    case 2: {
        if (r->fInclusionType != TOVA_PAGEINCL_TYPE_IMAGE) return 0;
        // The cast holds because SetInclusionType refuses the image type to a record too small for
        // the image part.
        const int32_t state = reinterpret_cast<TPageInclusionImage*>(r)->fImage.fState;
        // The two match fields serve as switches here: a picture not yet opened matches when the
        // search brings a content, one in another state when the search's value is not 0.
        return state == TOVA_IMAGEINC_NEEDOPEN ? (m->fContent != nullptr) : (m->fValue != 0);
    }
    default: {
        if (!(r->fInclusionFlag & TOVA_PAGEINCL_FLAG_WAIT_SHARE)) return 0;
        if (r->fInclusionType != m->fValue &&
            !(r->fInclusionType == TOVA_PAGEINCL_UNTYPED && AllocFits(r->fAllocKind, m->fValue)))
            return 0;
        TOVA_ASSERT_MSG(!r->fContent, "a share delivery to an inclusion that has a content");
        // The record stays pinned across the clone: that is what the item needs
        // to take it, and a pinned page does not move.
        TContent* clone = TContent_Clone(m->fContent);
        if (!clone) return 1;  // the walk reports the item that could not be served
        const TContent* before = CountedContent(r);
        // Written by hand because the record is locked already. The steps are those of Update:
        // note the old load, write, compare, wake.
        r->fContent = clone;
        r->fInclusionFlag &= ~TOVA_PAGEINCL_FLAG_WAIT_SHARE;
        Recounted(depot, r, before);
        TPageDepot_WakeInclusion(depot, pix, r);
        CountProgress(depot, +1, clone);
        // Not taken, although it was served: the walk goes on, so that each further waiting
        // inclusion gets its own clone.
        return 0;
    }
    }
}

}  // namespace

// ---- Records ------------------------------------------------------------------------------------

int32_t TPageDepot_InclusionRecordSize(int32_t type)
{
    // The size to allocate for a type, and the measure of what an allocated record may become.
    // Images and objects have the same size, so an object can turn into a picture in place. 0
    // stands for an unknown type, which NewInclusion and SetInclusionType refuse.
    switch (type) {
    case TOVA_PAGEINCL_TYPE_IMAGE:
    case TOVA_PAGEINCL_TYPE_OBJECT: return int32_t(sizeof(TPageInclusionImage));
    case TOVA_PAGEINCL_TYPE_NPSTREAM: return int32_t(sizeof(TPageInclusion_NPStream));
    case TOVA_PAGEINCL_TYPE_CALLBACK: return int32_t(sizeof(TPageInclusionCallback));
    case TOVA_PAGEINCL_TYPE_STYLE:
    case TOVA_PAGEINCL_TYPE_SCRIPT: return int32_t(sizeof(TPageInclusion));
    default: return 0;
    }
}

uint32_t TPageDepot_InclusionTypeInMask(int32_t type, uint32_t mask)
{
    // A type outside the table gives 0, so it belongs to no mask, not even one with all bits set.
    return type >= 0 && type <= TOVA_PAGEINCL_TYPE_CALLBACK ? (kMaskBits[type] & mask) : 0;
}

tova_pix TPageDepot_FindInclusion(TPageDepot* depot, tova_pix start, TPageInclusionMatchProc match, void* user)
{
    // `start` is itself tested. To search on behind a hit, the caller passes the item after it, or
    // the same one is found again. The item returned is no longer locked. On a page that is not
    // started nothing is found.
    if (!IsStarted(depot) || !depot->fInclusionRoot) return tova_pix_nil;
    for (tova_pix pix = start ? start : TTree_FirstChild(&depot->fTree, depot->fInclusionRoot); pix;
         pix = TTree_Next(&depot->fTree, pix)) {
        TPageInclusion* r = Lock(depot, pix);
        const int32_t taken = match(depot, pix, r, user);
        Unlock(depot, pix);
        if (taken == 1) return pix;
    }
    return tova_pix_nil;
}

tova_pix TPageDepot_MatchInclusion(TPageDepot* depot, tova_pix start, TPageInclusionMatch* match)
{
    // Every built-in match asks for the URL: none holds it, none matches.
    if (!match->fURL || !TPageDepotTally_MayHold(&depot->fInclusionURLs, match->fURL.fId)) return tova_pix_nil;
    // The tally has spared the walk when no inclusion holds the URL. It can only say that one may,
    // so the walk still compares.
    return TPageDepot_FindInclusion(depot, start, MatchBuiltIn, match);
}

tova_pix TPageDepot_FindInclusionByURL(TPageDepot* depot, int32_t type, TFixedString url, tova_bool loose)
{
    if (!url) return tova_pix_nil;
    // Loose search is match kind 1: it also takes an untyped inclusion whose record could hold the
    // type.
    TPageInclusionMatch match = {loose ? 1 : 0, url, type, nullptr};
    return TPageDepot_MatchInclusion(depot, tova_pix_nil, &match);
}

// Makes an untyped inclusion with a record sized for `type`. On success the record owns `content`;
// on failure nothing is left behind and the content stays the caller's to delete. The new
// inclusion joins the step list through Update. It does not count the content in the progress
// figures: the caller does.
int32_t TPageDepot_NewInclusion(TPageDepot* depot, int32_t type, int32_t expected_type, TFixedString url,
                                TContent* content, uint32_t flags, tova_pix* out_pix)
{
    *out_pix = tova_pix_nil;
    const int32_t size = TPageDepot_InclusionRecordSize(type);
    if (size <= 0) return TOVA_E_INVAL;
    TovaMemoryFromScope from(TOVA_MEMFROM_TPAGEDEPOT);
    // The record needs a reference of its own, given back in TidyInclusionPix. Without a URL an
    // empty string stands in, so a nil handle here means that memory ran out.
    const TFixedString held = url ? FixedString_NewFS(url) : FixedString_NewSS("", 0);
    if (!held) return TOVA_E_NOMEM;
    const tova_pix pix = TTree_NewZeroItem(&depot->fTree, size);
    // The tally is reached once the item exists, so a failure in either leaves no tally entry to
    // undo: just the item, if it was made, and the string reference.
    if (!pix || !TPageDepotTally_Add(&depot->fInclusionURLs, held.fId)) {
        if (pix) TTree_Remove(&depot->fTree, pix);
        TFixedString_AddRefCount(held, -1);
        return TOVA_E_NOMEM;
    }
    // The fields not set here (virus flags, checker, checked length) are zero from the allocation.
    // The record is filled before it is chained, so a walk does not meet a half-made inclusion.
    Update(depot, pix, [&](TPageInclusion* r) {
        // The allocation kind stays for the life of the record and limits which types it can take.
        // The type itself is set later by SetInclusionType.
        r->fAllocKind = int16_t(type);
        r->fInclusionType = TOVA_PAGEINCL_UNTYPED;
        r->fURL = held;
        r->fContent = content;
        r->fInclusionFlag = flags;
        r->fExpectedType = expected_type;
    });
    TTree_ChainChildBefore(&depot->fTree, depot->fInclusionRoot, tova_pix_nil, pix);
    *out_pix = pix;
    return TOVA_E_OK;
}

int32_t TPageDepot_InclusionType(TPageDepot* depot, tova_pix pix) { return Read(depot, pix).fInclusionType; }

// Gives the inclusion its type, or takes it away with TOVA_PAGEINCL_UNTYPED. Answers 0, with the
// type unchanged, when the record is too small or the type unknown. A record allocated as a
// script, for example, cannot become a picture: it has no room for the image part.
int32_t TPageDepot_SetInclusionType(TPageDepot* depot, tova_pix pix, int32_t type)
{
    TPageInclusion* r = Lock(depot, pix);
    int32_t result = 1;
    if (type == TOVA_PAGEINCL_UNTYPED) {
        r->fInclusionType = TOVA_PAGEINCL_UNTYPED;
    } else if (TPageDepot_InclusionRecordSize(r->fAllocKind) < TPageDepot_InclusionRecordSize(type) ||
               TPageDepot_InclusionRecordSize(type) <= 0) {
        result = 0;
    } else {
        r->fInclusionType = int16_t(type);
        // Tells the depot that it holds this kind. Taking the type away again does not clear the
        // flag, so it means that there has been one.
        if (type >= 0 && type <= TOVA_PAGEINCL_TYPE_SCRIPT) depot->fFlag |= kHoldsFlags[type];
    }
    // The type decides what a step does with the inclusion, so one that had left the step list has
    // to join it again.
    TPageDepot_WakeInclusion(depot, pix, r);
    Unlock(depot, pix);
    return result;
}

// ---- Requests ----------------------------------------------------------------------------------

int32_t TPageDepot_CheckRequestURL(TPageDepot* depot, TContentRequest* request)
{
    // Answers 0 when the URL may be loaded, a positive level when it is to be held for the host's
    // answer, and a negative value when the check failed or was stopped. Without a checker each
    // URL passes and there are no notices to wait for.
    if (!depot->fVirusChecker) {
        depot->fVirusCheckFlag |= TOVA_DEPOT_VIRUS_NOTICES_DONE;
        return 0;
    }
    // One failure or stop refuses the later URLs as well, without asking the checker. This also
    // keeps the error below from being posted again for each of them.
    if (depot->fVirusCheckFlag & (TOVA_DEPOT_VIRUS_CHECK_FAILED | TOVA_DEPOT_VIRUS_STOPPED)) return -1;
    TURLStringText url(request->fURL);
    const int32_t level = TVirusChecker_CheckURL(depot->fVirusChecker, url.Text(), url.Length(), RequestCharset(depot));
    if (level < 0) {
        (void)TBrowser_PostVirusCheckError(Browser(depot), 1, depot->fPane, nullptr, request->fURL.fId, level);
        depot->fVirusCheckFlag |= TOVA_DEPOT_VIRUS_CHECK_FAILED;
    }
    return level;
}

// Sends the request for an inclusion that exists already. TOVA_E_OK does not promise a content:
// the opener may bring it later. A URL held by the virus check answers 0 as well, with nothing
// opened. On an error the inclusion is left in the tree, and the caller decides whether to remove
// it.
int32_t TPageDepot_StartInclusionRequest(TPageDepot* depot, TContentRequest* request, int32_t type,
                                         int32_t expected_type, tova_pix pix)
{
    TBrowserPane* pane = depot->fPane;
    const uint32_t document_url = TBrowserPane_DocURL(pane);
    const TPageDepotURLCheckProc check = depot->fClass ? depot->fClass->fURLCheckProc : nullptr;
    // The class's check is asked when either side is HTTPS, the request or the document, so a
    // plain URL in an HTTPS page is checked too. When neither is, the check is skipped.
    if (check && ((request->fURL && TURLString_IsHTTPS(request->fURL)) ||
                  (document_url && TURLString_IsHTTPS(TURLString{document_url})))) {
        const int32_t verdict = check(pane, request->fURL.fId, document_url);
        // 1 lets the request through. -1 is told apart as lack of memory, so that callers do not
        // take it for a refused URL.
        if (verdict != 1) return verdict == -1 ? TOVA_E_NOMEM : TOVA_E_INVAL;
    }

    uint32_t flags = request->fFlag | 0x1000u | (TBrowserPane_RequestOptions(pane) & 0xC000u);
    // Bits 8 to 11 hold one value from 0 to 15. If it is 1, the pane's own value replaces it:
    // flags of 0x1140 become 0x1040 with the pane's bits added. The pane flag tested next sets the
    // value to 6 whatever was there, so it has to come second.
    if (((flags >> 8) & 0xF) == 1) flags = (flags & ~0xF00u) | uint32_t(TBrowserPane_DocContentBy(pane));
    if (TBrowserPane_Flags(pane) & 0x80000) flags = (flags & ~0xF00u) | 0x600u;
    if (depot->fRequestOrigin.fKind) flags |= 0x40000u;
    // Stored before the URL check: a held inclusion saves these flags and is opened with them once
    // the host has answered.
    request->fFlag = flags;
    TBrowserPane_SetupContentRequest(pane, request);

    // Style sheets and scripts are not held by their URL: CheckInclusionData reads their data as
    // it arrives.
    if (type != TOVA_PAGEINCL_TYPE_STYLE && type != TOVA_PAGEINCL_TYPE_SCRIPT) {
        const int32_t level = TPageDepot_CheckRequestURL(depot, request);
        if (level > 0) {
            // The held inclusion keeps its level in the low four bits and the flags of its
            // request. That is all NotifyVirusCheckResult needs to open it later, as the request
            // itself is not kept.
            Update(depot, pix, [&](TPageInclusion* r) {
                r->fVirusFlag = (r->fVirusFlag & ~TOVA_PAGEINCL_VIRUS_LEVEL) | uint32_t(level & 0xF);
                r->fRequestFlag = request->fFlag;
            });
            // A held URL opens the page's check again even if it had ended: the ended and
            // notices-done bits go, so that a notice is posted for this URL and a new log is made.
            depot->fVirusCheckFlag =
                (depot->fVirusCheckFlag | TOVA_DEPOT_VIRUS_URLS_HELD) &
                ~(TOVA_DEPOT_VIRUS_CHECK_ENDED | TOVA_DEPOT_VIRUS_NOTICES_DONE);
            return 0;
        }
        if (level < 0) return level;
    }

    TContent* content = nullptr;
    // A class with its own request procedure replaces the content module's opener altogether.
    const TPageDepotContentRequestProc open = depot->fClass ? depot->fClass->fContentRequestProc : nullptr;
    const int32_t opened = open ? open(depot, request, type, pix, expected_type, &content)
                                : TContent_OpenRequest(request->fClass, request, &content);
    if (opened != TOVA_E_OK) return opened;
    // Whatever step asked (a sheet's import, a script, a picture), the
    // content module must run once more to start it: a local file sends no
    // network event that would wake the browser for it.
    ++depot->fNewRequests;
    // The host is asked first: the content comes with its answer.
    if (!content) return TOVA_E_OK;
    // The released mark has to go with the new content, or the next RequestInclusion for this URL
    // would start a second load on the same record.
    Update(depot, pix, [&](TPageInclusion* r) {
        r->fContent = content;
        r->fInclusionFlag &= ~TOVA_PAGEINCL_FLAG_RELEASED;
    });
    CountProgress(depot, +1, content);
    return TOVA_E_OK;
}

// Finds or makes the inclusion for a request. 1: `out_pix` is new or still untyped, and the caller
// gives it a type. 0: it is a typed one already in use. -1: memory ran out or the share mode was
// negative. -2: the request was refused. The caller tidies the request in each case.
int32_t TPageDepot_RequestInclusion(TPageDepot* depot, TContentRequest* request, int32_t type, int32_t expected_type,
                                    int32_t share_mode, tova_pix* out_pix)
{
    *out_pix = tova_pix_nil;
    TOVA_ASSERT(share_mode >= 0);
    if (share_mode < 0) return -1;
    // Asked before the search, so a page that may not read the file does not get it through a
    // shared inclusion either.
    if (TContentRequest_ReadsFileForOtherPage(request, TBrowser_URLSettings(Browser(depot)), tova_true)) return -2;

    tova_pix found = tova_pix_nil;
    if (share_mode == TOVA_DEPOT_REQINCL_SHARE_ALL || share_mode == TOVA_DEPOT_REQINCL_SHARE_CONT) {
        TPageInclusionMatch match = {1, request->fURL, type, nullptr};
        found = TPageDepot_MatchInclusion(depot, tova_pix_nil, &match);
    }
    if (found) {
        const TPageInclusion r = Read(depot, found);
        const bool untyped = r.fInclusionType == TOVA_PAGEINCL_UNTYPED;
        // An untyped inclusion is handed over in both share modes, as it serves no one yet. A
        // typed one is itself handed over with TOVA_DEPOT_REQINCL_SHARE_ALL; with
        // TOVA_DEPOT_REQINCL_SHARE_CONT the caller gets an inclusion of its own that shares the
        // load.
        if (untyped || share_mode == TOVA_DEPOT_REQINCL_SHARE_ALL) {
            // A released inclusion kept its URL but lost its content. It is loaded again in place,
            // so those who hold the item see the new load.
            if (r.fInclusionFlag & TOVA_PAGEINCL_FLAG_RELEASED) {
                const int32_t started = TPageDepot_StartInclusionRequest(depot, request, type, expected_type, found);
                if (started != TOVA_E_OK) return started == TOVA_E_NOMEM ? -1 : -2;
            }
            *out_pix = found;
            return untyped ? 1 : 0;
        }

        // A typed inclusion shares its content as a clone, or the load it waits for.
        TContent* clone = nullptr;
        bool wait = false;
        if (r.fContent) {
            clone = TContent_Clone(r.fContent);
            if (!clone) return -1;
            TURLStringText fragment(tova_handle_nil);
            const char* text = nullptr;
            int32_t length = 0;
            if (request->fFragment) {
                text = static_cast<const char*>(tova_std_vhandle_lock(request->fFragment));
                length = TString_Length(request->fFragment);
            }
            // The clone comes from a load that may have been asked for with another fragment, so
            // this request's own is set, or an empty one when it has none.
            const tova_bool set = TContent_SetFragmentSS(clone, text ? text : "", length, request->fFragmentCharSet);
            // Unlocked before the result is looked at, so that the failure path does not leave the
            // fragment's handle locked.
            if (request->fFragment) tova_std_vhandle_unlock(request->fFragment);
            if (!set) {
                TContent_Delete(clone);
                return -1;
            }
        } else if (r.fInclusionFlag & TOVA_PAGEINCL_FLAG_QUEUED) {
            // The load found is still waiting for the host's answer and has no content to clone.
            // The new inclusion is made without one and gets its clone from ShareInclusionContent.
            wait = true;
        } else {
            TOVA_ASSERT_MSG(!(r.fInclusionFlag & TOVA_PAGEINCL_FLAG_WAIT_SHARE),
                            "a shared inclusion that waits itself");
        }
        tova_pix made;
        if (TPageDepot_NewInclusion(depot, type, expected_type, request->fURL, clone, 0, &made) != TOVA_E_OK) {
            // The record was not made, so the clone still belongs to this method.
            if (clone) TContent_Delete(clone);
            return -1;
        }
        if (wait) {
            Update(depot, found, [](TPageInclusion* f) { f->fInclusionFlag |= TOVA_PAGEINCL_FLAG_WAIT_SHARE; });
            Update(depot, made, [](TPageInclusion* m) { m->fInclusionFlag |= TOVA_PAGEINCL_FLAG_WAIT_SHARE; });
        }
        // Counted once the record owns the clone: the failure paths above have no count to take
        // back.
        if (clone) CountProgress(depot, +1, clone);
        *out_pix = made;
        return 1;
    }

    tova_pix made;
    if (TPageDepot_NewInclusion(depot, type, expected_type, request->fURL, nullptr, 0, &made) != TOVA_E_OK) return -1;
    const int32_t started = TPageDepot_StartInclusionRequest(depot, request, type, expected_type, made);
    if (started != TOVA_E_OK) {
        // A request that could not start leaves no record. One held by the virus check counts as
        // started, so its inclusion stays for the host's answer.
        TidyAndRemove(depot, made);
        return started == TOVA_E_NOMEM ? -1 : -2;
    }
    *out_pix = made;
    return 1;
}

// Starts the load of an existing inclusion, or starts it again from the content it has. `r` is the
// state at entry and is used throughout, also after the record has been written. The request goes
// to the host or straight to the content module, as the pane's query mask says for the type.
int32_t TPageDepot_OpenInclusion(TPageDepot* depot, void* glue, tova_pix pix, uint32_t request_flags)
{
    (void)glue;
    const TPageInclusion r = Read(depot, pix);
    TContentRequest request;
    int32_t made;
    if (r.fContent) {
        // A load still counted is counted off before it is aborted. One whose end has been seen
        // was counted off then, and a second -1 would spoil the figures.
        if (!(r.fInclusionFlag & TOVA_PAGEINCL_FLAG_DONE)) {
            CountProgress(depot, -1, r.fContent);
            Update(depot, pix, [](TPageInclusion* i) { i->fInclusionFlag |= TOVA_PAGEINCL_FLAG_DONE; });
        }
        TContent_Abort(r.fContent);
        // The new request takes its data from the old content, which therefore may be deleted only
        // after this.
        made = TContentRequest_InitFromContent(&request, request_flags, r.fContent);
    } else {
        TURLStringText url(r.fURL);
        // With no earlier content the request starts from the stored URL, resolved against the
        // document's, as a plain GET.
        made = TContentRequest_InitWithRelativeURL(&request, TBrowser_ContentClass(Browser(depot)), request_flags,
                                                   TOVA_CONTENT_METHOD_GET, tova_handle_nil,
                                                   TURLString{TBrowserPane_DocURL(depot->fPane)}, url.Text(),
                                                   url.Length(), RequestCharset(depot), PaneContent(depot));
    }
    // If no request could be made, the old content is aborted but still in the record, where
    // tidying finds it.
    if (made != TOVA_E_OK) return made;
    TBrowserPane_SetupContentRequest(depot->fPane, &request);
    if (r.fContent) {
        TContent_Delete(r.fContent);
        Update(depot, pix, [](TPageInclusion* i) { i->fContent = nullptr; });
    }

    // An inclusion without a type yet is asked for as the kind its record was allocated for.
    const int32_t type = r.fInclusionType >= 0 ? r.fInclusionType : r.fAllocKind;
    int32_t result = TOVA_E_OK;
    // A kind the host wants to be asked about is posted as a command. The inclusion is then queued
    // without a content, and IsInclusionReady answers 0 until that flag goes.
    if (TBrowserPane_InclusionQueryMask(depot->fPane) & TBrowser_InclusionQueryBit(type)) {
        if (!TBrowser_PostInclusionRequest(Browser(depot), depot->fPane, &request, pix, type, r.fExpectedType,
                                           depot->fRequestOrigin.fKind ? &depot->fRequestOrigin : nullptr))
            result = TOVA_E_NOMEM;
        else
            Update(depot, pix, [](TPageInclusion* i) { i->fInclusionFlag |= TOVA_PAGEINCL_FLAG_QUEUED; });
    } else {
        TContent* content = nullptr;
        const TPageDepotContentRequestProc open = depot->fClass ? depot->fClass->fContentRequestProc : nullptr;
        result = open ? open(depot, &request, type, pix, r.fExpectedType, &content)
                      : TContent_OpenRequest(request.fClass, &request, &content);
        // Success without a content is no error: the opener brings it later, and there is nothing
        // to count yet.
        if (result == TOVA_E_OK && content) {
            Update(depot, pix, [&](TPageInclusion* i) {
                i->fContent = content;
                // The done mark belonged to the old load. If it stayed, the end of the new one
                // would not be counted off.
                i->fInclusionFlag &= ~(TOVA_PAGEINCL_FLAG_DONE | TOVA_PAGEINCL_FLAG_RELEASED);
            });
            CountProgress(depot, +1, content);
        }
    }
    TContentRequest_Tidy(&request);
    return result;
}

// Hands the finished answer of a load to the inclusions that waited to share it. 1 when there is
// nothing more to do, 0 when a clone could not be made; those not yet served then still wait.
int32_t TPageDepot_ShareInclusionContent(TPageDepot* depot, tova_pix pix)
{
    const TPageInclusion r = Read(depot, pix);
    if (!r.fContent) {
        // The load came to nothing (answer 1: it failed).
        ReleaseSharers(depot, r, 1);
        return 1;
    }
    TPageInclusionMatch match = {3, r.fURL, r.fAllocKind, r.fContent};
    // Kind 3 returns an item for a failed clone alone, so finding nothing is the good result here.
    return TPageDepot_MatchInclusion(depot, tova_pix_nil, &match) ? 0 : 1;
}

// Ready means that there is nothing left to wait for, not that data came: an inclusion without a
// content that is neither queued nor sharing, such as a released one, is ready too.
int32_t TPageDepot_IsInclusionReady(TPageDepot* depot, tova_pix pix)
{
    const TPageInclusion r = Read(depot, pix);
    if (r.fInclusionFlag & (TOVA_PAGEINCL_FLAG_QUEUED | TOVA_PAGEINCL_FLAG_WAIT_SHARE)) {
        TOVA_ASSERT_MSG(!r.fContent, "a waiting inclusion that has a content");
        return 0;
    }
    return !r.fContent || (TContent_CheckDone(r.fContent) & TOVA_CONTENT_DONE) ? 1 : 0;
}

TContent* TPageDepot_InclusionContent(TPageDepot* depot, tova_pix pix)
{
    // The class's procedure, if there is one, decides alone: its nil is passed on, and the record
    // is not asked.
    if (depot->fClass && depot->fClass->fInclusionContentProc) return depot->fClass->fInclusionContentProc(depot, pix);
    return Read(depot, pix).fContent;
}

// Lets an inclusion read the document the pane itself is loading, through a clone. An inclusion
// that has a content keeps it and the answer is true. False when the pane has no content or the
// clone could not be made.
tova_bool TPageDepot_TakePaneContentClone(TPageDepot* depot, tova_pix pix)
{
    if (Read(depot, pix).fContent) return tova_true;
    TContent* source = PaneContent(depot);
    TContent* clone = source ? TContent_Clone(source) : nullptr;
    if (!clone) return tova_false;
    Update(depot, pix, [&](TPageInclusion* i) {
        i->fContent = clone;
        i->fInclusionFlag &= ~(TOVA_PAGEINCL_FLAG_DONE | TOVA_PAGEINCL_FLAG_RELEASED);
    });
    CountProgress(depot, +1, clone);
    return tova_true;
}

// Adds this page's loads to the window's progress. Bit 0x4 is just cleared here, never set: the
// caller sets it beforehand, and it survives if no counted load of the page is unfinished.
void TPageDepot_CheckWindowProgress(TPageDepot* depot, TPageWindowProgress* progress)
{
    if (!HasInclusions(depot)) {
        progress->fFlag &= ~0x4u;
        return;
    }
    const uint32_t document_url = TBrowserPane_DocURL(depot->fPane);
    bool unfinished = false;
    auto add_url = [progress](TFixedString url) {
        // URLs past the end of the array are left out. The unfinished test does not depend on it,
        // so the flag stays right for a page with more loads than the array holds.
        if (progress->fLoadingCount < int32_t(sizeof(progress->fLoadingURLs) / sizeof(progress->fLoadingURLs[0])))
            progress->fLoadingURLs[progress->fLoadingCount++] = url;
    };
    for (tova_pix pix = TTree_FirstChild(&depot->fTree, depot->fInclusionRoot); pix; pix = TTree_Next(&depot->fTree, pix)) {
        const TPageInclusion r = Read(depot, pix);
        if (r.fInclusionFlag & TOVA_PAGEINCL_FLAG_NOT_COUNTED) continue;
        if (r.fContent) {
            const TURLString url{TContent_URL(r.fContent)};
            // A clone of the pane's own document is passed over, for the URL list and for the
            // unfinished test alike.
            if (url && url.fId == document_url) continue;  // the pane's own document
            add_url(url);
            if (!(TContent_CheckDone(r.fContent) & TOVA_CONTENT_DONE)) unfinished = true;
        } else if (r.fInclusionType == TOVA_PAGEINCL_TYPE_NPSTREAM) {
            add_url(r.fURL);
            if (!TNSPlugin_StreamFinished(depot, pix)) unfinished = true;
        }
    }
    if (unfinished) progress->fFlag &= ~0x4u;
}

int32_t TPageDepot_AllInclusionsLoaded(TPageDepot* depot)
{
    // A page that is not started has nothing to load and answers 1. Pictures and plug-in streams
    // are the two kinds asked; sheets and scripts are the business of AllInclusionsReady.
    if (!IsStarted(depot)) return 1;
    for (tova_pix pix = TTree_FirstChild(&depot->fTree, depot->fInclusionRoot); pix; pix = TTree_Next(&depot->fTree, pix)) {
        const int32_t type = TPageDepot_InclusionType(depot, pix);
        if (type == TOVA_PAGEINCL_TYPE_IMAGE && !TPageDepot_ImageInclusionLoaded(depot, pix)) return 0;
        if (type == TOVA_PAGEINCL_TYPE_NPSTREAM && !TNSPlugin_StreamFinished(depot, pix)) return 0;
    }
    return 1;
}

tova_bool TPageDepot_SubresourcesLoading(TPageDepot* depot)
{
    if (!IsStarted(depot)) return tova_false;
    // Asked at every step of the pane: a page of pictures arriving one by one
    // would walk all those already in each time.
    const TTreeHold hold(&depot->fTree);
    // The list remembers how far the leading run of inclusions that load nothing reaches. With
    // five pictures of which the fourth is loading, the first call marks three and stops there;
    // the next call starts at the fourth. WakeInclusion drops the mark when one of the three loads
    // again.
    TPageDepotStepList& list = depot->fStepList;
    // A stream or a decoding picture found done stays out of the run: a
    // content's end can be lifted without a write of the record.
    bool run = true;
    for (tova_pix pix = list.fNotLoadingTo ? TTree_Next(&depot->fTree, list.fNotLoadingTo)
                                           : TTree_FirstChild(&depot->fTree, depot->fInclusionRoot);
         pix; pix = TTree_Next(&depot->fTree, pix)) {
        const int32_t type = TPageDepot_InclusionType(depot, pix);
        if (type == TOVA_PAGEINCL_TYPE_NPSTREAM) {
            if (!TNSPlugin_StreamFinished(depot, pix)) return tova_true;
            // The search for a loading one goes on, but the run ends before this stream, so the
            // next call asks it again.
            run = false;
        } else if (type == TOVA_PAGEINCL_TYPE_IMAGE) {
            // Asked for and not yet decoding; or decoding what has not all come.
            // An animation goes on decoding its frames long after its data came.
            const int32_t state = TPageDepot_ImageLoadState(depot, pix);
            if (state == TOVA_IMAGEINC_OPEN || state == TOVA_IMAGEINC_HEADER || state == TOVA_IMAGEINC_READY)
                return tova_true;
            TContent* content = Read(depot, pix).fContent;
            if (state == TOVA_IMAGEINC_DECODING && content && !(TContent_CheckDone(content) & TOVA_CONTENT_DONE))
                return tova_true;
            if (state == TOVA_IMAGEINC_DECODING) run = false;
        }
        if (!run) continue;
        // Written under a plain lock: Update would put an inclusion that has nothing to do back on
        // the step list.
        TPageInclusion* r = Lock(depot, pix);
        r->fInclusionFlag |= TOVA_PAGEINCL_FLAG_NOT_LOADING;
        Unlock(depot, pix);
        list.fNotLoadingTo = pix;
    }
    return tova_false;
}

// Whether the page may go on: 0 when nothing holds it back or it is not started, else
// TOVA_E_WOULDBLOCK, or TOVA_E_IOSLEEP on a stopped page. After the styles as a whole, the walk
// looks at scripts, objects, callbacks and streams, and ends at the first that is not ready.
int32_t TPageDepot_AllInclusionsReady(TPageDepot* depot, tova_bool skip_deferred)
{
    if (!IsStarted(depot)) return 0;
    // Sheets that do not apply (alternates, other media) hold nothing back:
    // the styles answer for the sheets as a whole.
    bool waiting = TPageDepot_AllStylesReady(depot, tova_true) != 0;
    for (tova_pix pix = TTree_FirstChild(&depot->fTree, depot->fInclusionRoot); pix && !waiting;
         pix = TTree_Next(&depot->fTree, pix)) {
        const TPageInclusion r = Read(depot, pix);
        // A picture never holds the page back: its box takes its size when it comes.
        if (r.fInclusionType == TOVA_PAGEINCL_UNTYPED || r.fInclusionType == TOVA_PAGEINCL_TYPE_IMAGE ||
            r.fInclusionType == TOVA_PAGEINCL_TYPE_STYLE)
            continue;
        // A page made for a document a plug-in shows is that document, not
        // one of its sub-resources: the plug-in reads it as it arrives.
        if (r.fInclusionType == TOVA_PAGEINCL_TYPE_NPSTREAM && (depot->fFlag & TOVA_DEPOT_MEDIA_DOCUMENT)) continue;
        // A load that waits for the host's answer is a deferred one.
        if (skip_deferred && (r.fInclusionFlag & TOVA_PAGEINCL_FLAG_QUEUED)) continue;
        waiting = !TPageDepot_IsInclusionReady(depot, pix);
    }
    if (!waiting) return 0;
    // A stopped page no longer waits for what is still on its way.
    return (depot->fFlag & TOVA_DEPOT_STOPPED) ? TOVA_E_IOSLEEP : TOVA_E_WOULDBLOCK;
}

// ---- Releasing and tidying -----------------------------------------------------------------------

void TPageDepot_ReleaseInclusionContent(TPageDepot* depot, tova_pix pix)
{
    // The copy from before the release tells what there is to undo: a question to the host is
    // withdrawn, a counted load is counted off. The count comes before the deletion because it
    // names the content.
    const TPageInclusion r = Read(depot, pix);
    if (r.fInclusionFlag & TOVA_PAGEINCL_FLAG_QUEUED) TBrowser_CancelInclusionCommand(Browser(depot), depot->fPane, pix);
    Update(depot, pix, [](TPageInclusion* i) { i->fInclusionFlag &= ~TOVA_PAGEINCL_FLAG_QUEUED; });
    // Without a content the released mark is not set, as nothing was released.
    if (!r.fContent) return;
    if (!(r.fInclusionFlag & TOVA_PAGEINCL_FLAG_DONE)) CountProgress(depot, -1, r.fContent);
    TContent_Abort(r.fContent);
    TContent_Delete(r.fContent);
    Update(depot, pix, [](TPageInclusion* i) {
        i->fContent = nullptr;
        // The record is now free for a new load: RequestInclusion sees the mark and starts one on
        // this same item.
        i->fInclusionFlag = (i->fInclusionFlag & ~TOVA_PAGEINCL_FLAG_DONE) | TOVA_PAGEINCL_FLAG_RELEASED;
    });
}

// Takes from the record all that it owns and leaves the item in the tree. A second call does no
// harm: the content, URL and checker are cleared as they are taken.
void TPageDepot_TidyInclusionPix(TPageDepot* depot, tova_pix pix)
{
    if (Read(depot, pix).fInclusionFlag & TOVA_PAGEINCL_FLAG_COUNTED_RUN) TBrowserWindow_ForgetCountedRun(depot);
    // Goes ahead of the cleaning of the step list, because its record writes wake the inclusion
    // and would put it back on.
    TPageDepot_ReleaseInclusionContent(depot, pix);
    // The item may go after this: the list must not name it. Anything that
    // writes the record again puts it back.
    TPageDepotStepList& list = depot->fStepList;
    // Entries are blanked, not moved up, so the indexes of the others stay as they are.
    // PruneStepList drops the blanks.
    for (int32_t i = 0; i < list.fCount; ++i)
        if (list.fItems[i].fPix == pix) list.fItems[i] = TPageDepotStepEntry{};
    // The remembered end of the run may be this very item, and a walk cannot start from one that
    // has gone.
    list.fNotLoadingTo = tova_pix_nil;
    TFixedString url = tova_handle_nil;
    TVirusChecker* checker = nullptr;
    TPageInclusion* r = Lock(depot, pix);
    url = r->fURL;
    checker = r->fDataChecker;
    r->fURL = tova_handle_nil;
    r->fDataChecker = nullptr;
    // With its entry blanked the inclusion is no longer on the list. If the flag stayed set, a
    // later write would take it for listed and it would not be stepped.
    r->fInclusionFlag &= ~(TOVA_PAGEINCL_FLAG_STEPPING | TOVA_PAGEINCL_FLAG_WAITING);
    Unlock(depot, pix);
    if (url) {
        // Matches the TPageDepotTally_Add in NewInclusion. It uses the string's id, so it comes
        // before the reference is given back.
        TPageDepotTally_Remove(&depot->fInclusionURLs, url.fId);
        TFixedString_AddRefCount(url, -1);
    }
    if (checker) TVirusChecker_Delete(checker);
}

void TPageDepot_UntypeInclusion(TPageDepot* depot, tova_pix pix)
{
    TPageInclusion* r = Lock(depot, pix);
    TPageInclusionReleaseProc release = nullptr;
    uintptr_t argument = 0;
    // The release procedure is taken out under the lock and cleared, so it runs once, and it is
    // called after the unlock, since it may itself work on the depot.
    if (r->fInclusionType == TOVA_PAGEINCL_TYPE_CALLBACK) {
        auto* callback = reinterpret_cast<TPageInclusionCallback*>(r);
        release = callback->fRelease;
        argument = callback->fArgument;
        callback->fRelease = nullptr;
    }
    Unlock(depot, pix);
    if (release) release(argument);
    (void)TPageDepot_SetInclusionType(depot, pix, TOVA_PAGEINCL_UNTYPED);
}

// With `keep`, inclusions that may serve again stay, untyped and with their content. Without it,
// each gives up what it owns, whether or not its item is removed.
void TPageDepot_TidyInclusions(TPageDepot* depot, int32_t keep)
{
    if (!depot->fInclusionRoot) return;
    TNSPlugin_DropStreams(depot, keep);
    tova_pix next;
    for (tova_pix pix = TTree_FirstChild(&depot->fTree, depot->fInclusionRoot); pix; pix = next) {
        // Fetched first, as the current item may be removed before the loop goes on.
        next = TTree_Next(&depot->fTree, pix);
        const TPageInclusion r = Read(depot, pix);
        // Without keep the whole bag goes next: whatever stays here still
        // gives back its content, URL and checker, or they would be lost.
        if (r.fInclusionType == TOVA_PAGEINCL_TYPE_IMAGE) {
            if (TPageDepot_TidyImageInclusion(depot, pix, keep, 1))
                TidyAndRemove(depot, pix);
            else if (!keep)
                TPageDepot_TidyInclusionPix(depot, pix);
            continue;
        }
        if (r.fInclusionType == TOVA_PAGEINCL_TYPE_NPSTREAM) {
            if (!keep) TNSPlugin_TidyStream(depot, pix, 0);
            continue;
        }
        TPageDepot_UntypeInclusion(depot, pix);
        // Kept ones have a content worth sharing or no URL to be asked for again by. Having lost
        // their type above, they can be found by a loose search and given a new one.
        if (keep && (r.fContent || EmptyURL(r.fURL))) continue;
        TidyAndRemove(depot, pix);
    }
    // Without keep nothing is left to step or to find by its URL or key.
    if (!keep) {
        // Freed after the loop: tidying writes records, which can still add entries to the step
        // list, and takes the URLs out of the tally one by one.
        TPageDepot_FreeStepList(depot);
        TPageDepotTally_Free(&depot->fInclusionURLs);
        TPageDepotTally_Free(&depot->fPageImageKeys);
    }
}

void TPageDepot_AbortInclusions(TPageDepot* depot, uint32_t type_mask)
{
    if (!IsStarted(depot)) return;
    // Only the loads of the kinds asked for stop, those waiting for the
    // host's answer among them: a sheet or script the parse waits for goes
    // on when only pictures stop. A load whose question is withdrawn waits
    // for no answer any more, nor do those that waited to share it.
    constexpr uint32_t kEveryKind = 63;
    // When each of the six kinds is asked for, the host's questions are withdrawn in one call
    // after the loop instead of one by one inside it.
    const bool every = (type_mask & kEveryKind) == kEveryKind;
    for (tova_pix pix = TTree_FirstChild(&depot->fTree, depot->fInclusionRoot); pix; pix = TTree_Next(&depot->fTree, pix)) {
        const TPageInclusion r = Read(depot, pix);
        if (TPageDepot_InclusionTypeInMask(r.fInclusionType, type_mask) && r.fContent &&
            !(TContent_CheckDone(r.fContent) & TOVA_CONTENT_DONE))
            TContent_Abort(r.fContent);
        // A load waiting for the host may not have its type yet, so the kind it was allocated for
        // decides whether it is meant.
        const int32_t kind = r.fInclusionType != TOVA_PAGEINCL_UNTYPED ? r.fInclusionType : r.fAllocKind;
        if (!(r.fInclusionFlag & TOVA_PAGEINCL_FLAG_QUEUED) || !TPageDepot_InclusionTypeInMask(kind, type_mask))
            continue;
        if (!every) TBrowser_CancelInclusionCommand(Browser(depot), depot->fPane, pix);
        Update(depot, pix, [](TPageInclusion* i) {
            i->fInclusionFlag &= ~(TOVA_PAGEINCL_FLAG_QUEUED | TOVA_PAGEINCL_FLAG_WAIT_SHARE);
        });
        TNSPlugin_InclusionAnswered(depot, pix, nullptr, 0);
        // Runs after the inclusion's own waiting flag is cleared, so it is not answered a second
        // time as one of its own sharers.
        ReleaseSharers(depot, r, 0);
    }
    if (every) TBrowser_CancelPaneLoadsOfCode(Browser(depot), depot->fPane, TOVA_BROWSER_CMD_INCLUSION);
}

// ---- Style sheets, scripts and objects ------------------------------------------------------------

int32_t TPageDepot_RequestStyleOrScript(TPageDepot* depot, TFixedString url, int32_t mime_type, tova_pix* out_pix)
{
    *out_pix = tova_pix_nil;
    int32_t type;
    // 20 asks for a style sheet and 21 for a script. The same number is passed on as the expected
    // type of the request.
    if (mime_type == 20) {
        depot->fFlag |= TOVA_DEPOT_HAS_STYLES;
        type = TOVA_PAGEINCL_TYPE_STYLE;
    } else if (mime_type == 21) {
        depot->fFlag |= TOVA_DEPOT_HAS_SCRIPTS;
        type = TOVA_PAGEINCL_TYPE_SCRIPT;
    } else {
        TOVA_ASSERT_MSG(false, "a style sheet or script of another type");
        return TOVA_E_INVAL;
    }
    const uint32_t document_url = TBrowserPane_DocURL(depot->fPane);
    // A URL that compares equal to the document's own is refused, so a page does not load itself
    // as its sheet or script.
    if (url && document_url &&
        TURLString_CompareUU(TBrowser_URLSettings(Browser(depot)), url, TURLString{document_url}, 127))
        return TOVA_E_INVAL;

    TContentRequest request;
    TURLStringText text(url);
    const int32_t made = TContentRequest_InitWithRelativeURL(
        &request, TBrowser_ContentClass(Browser(depot)), 0x140, TOVA_CONTENT_METHOD_GET, tova_handle_nil,
        TURLString{document_url}, text.Text(), text.Length(), RequestCharset(depot), PaneContent(depot));
    if (made != TOVA_E_OK) return made == TOVA_E_NOMEM ? TOVA_E_NOMEM : TOVA_E_INVAL;
    tova_pix pix;
    const int32_t requested =
        TPageDepot_RequestInclusion(depot, &request, type, mime_type, TOVA_DEPOT_REQINCL_SHARE_ALL, &pix);
    // The request is done with whether or not it succeeded, so it is tidied before the result is
    // looked at.
    TContentRequest_Tidy(&request);
    if (requested == -1) return TOVA_E_NOMEM;
    if (requested == -2) return TOVA_E_INVAL;
    // The inclusion may be a shared one that has this type already; setting it again changes
    // nothing but wakes it.
    if (!TPageDepot_SetInclusionType(depot, pix, type)) {
        TidyAndRemove(depot, pix);
        return TOVA_E_INVAL;
    }
    *out_pix = pix;
    return TOVA_E_OK;
}

int32_t TPageDepot_RequestScript(TPageDepot* depot, TFixedString url, tova_pix* out_pix)
{
    *out_pix = tova_pix_nil;
    // Set even when the pane's options refuse scripts just below: the flag tells that the page has
    // asked for one.
    depot->fFlag |= TOVA_DEPOT_HAS_SCRIPTS;
    if (TBrowserPane_Options(depot->fPane) & 0x1000) return TOVA_E_INVAL;
    return TPageDepot_RequestStyleOrScript(depot, url, 21, out_pix);
}

int32_t TPageDepot_RequestObjectData(TPageDepot* depot, TFixedString base_url, const char* text, int32_t length,
                                     tova_pix* out_pix)
{
    *out_pix = tova_pix_nil;
    TURLString url = tova_handle_nil;
    int32_t url_charset = 0;
    if (const int32_t resolved = TPageDepot_MakeAttributeURL(depot, base_url, text, length, &url, &url_charset);
        resolved != TOVA_E_OK)
        return resolved;
    TContentRequest request;
    const int32_t made = TContentRequest_InitWithURL(&request, TBrowser_ContentClass(Browser(depot)),
                                                     TOVA_DEPOT_OBJECT_REQUEST_FLAGS,
                                                     TOVA_CONTENT_METHOD_GET, tova_handle_nil, url,
                                                     RequestCharset(depot), PaneContent(depot));
    // The reference that came with the resolved URL is given back here, before the test, so a
    // failed request does not keep it.
    TFixedString_AddRefCount(url, -1);
    if (made != TOVA_E_OK) return made;
    tova_pix pix;
    // The object's kind is unknown until its data comes, so it is requested with -1 as the
    // expected type and the largest record, which can still become a picture.
    const int32_t requested =
        TPageDepot_RequestInclusion(depot, &request, TOVA_PAGEINCL_TYPE_OBJECT, -1, TOVA_DEPOT_REQINCL_SHARE_ALL, &pix);
    TContentRequest_Tidy(&request);
    if (requested == -2) return TOVA_E_INVAL;
    if (requested == -1) return TOVA_E_NOMEM;
    (void)TPageDepot_SetInclusionType(depot, pix, TOVA_PAGEINCL_TYPE_OBJECT);
    *out_pix = pix;
    return TOVA_E_OK;
}

void TPageDepot_DropIdleScriptInclusions(TPageDepot* depot)
{
    // Both flags have to be set: the page wants idle scripts dropped, and it has had a script at
    // all.
    if ((depot->fFlag & (TOVA_DEPOT_DROP_IDLE_SCRIPTS | TOVA_DEPOT_HAS_SCRIPTS)) !=
        (TOVA_DEPOT_DROP_IDLE_SCRIPTS | TOVA_DEPOT_HAS_SCRIPTS))
        return;
    // Page scripts that hold an inclusion keep it; there are none before the
    // page scripts are run, so every script inclusion is marked and dropped.
    tova_pix next;
    for (tova_pix pix = TTree_FirstChild(&depot->fTree, depot->fInclusionRoot); pix; pix = next) {
        next = TTree_Next(&depot->fTree, pix);
        if (TPageDepot_InclusionType(depot, pix) != TOVA_PAGEINCL_TYPE_SCRIPT) continue;
        Update(depot, pix, [](TPageInclusion* i) { i->fInclusionFlag |= TOVA_PAGEINCL_FLAG_DROP; });
        if (Read(depot, pix).fInclusionFlag & TOVA_PAGEINCL_FLAG_DROP) TidyAndRemove(depot, pix);
    }
}

// ---- Data check of style sheets and scripts --------------------------------------------------------

void TPageDepot_CheckInclusionData(TPageDepot* depot, tova_pix pix)
{
    TPageInclusion r = Read(depot, pix);
    if ((r.fVirusFlag & (TOVA_PAGEINCL_VIRUS_CHECK_ENDED | TOVA_PAGEINCL_VIRUS_TAKEN)) ||
        (depot->fVirusCheckFlag & TOVA_DEPOT_VIRUS_STOPPED))
        return;
    auto end_check = [&](uint32_t more) {
        Update(depot, pix, [&](TPageInclusion* i) { i->fVirusFlag |= TOVA_PAGEINCL_VIRUS_CHECK_ENDED | more; });
    };

    if (!(r.fVirusFlag & TOVA_PAGEINCL_VIRUS_CHECK_STARTED)) {
        if (!r.fContent) {
            // With no content and none expected there is nothing to check, and the check ends. A
            // queued or sharing inclusion is asked again at a later step.
            if (!(r.fInclusionFlag & (TOVA_PAGEINCL_FLAG_QUEUED | TOVA_PAGEINCL_FLAG_WAIT_SHARE))) end_check(0);
            return;
        }
        if (!r.fDataChecker) {
            const auto* factory = static_cast<const TVirusCheckerFactory*>(TBrowser_VirusCheckerFactory(Browser(depot)));
            // Without a checker factory, or in a pane exempt from the check, the check counts as
            // ended, so that the inclusion can settle and leave the step list.
            if (!factory || TBrowserPane_ExemptsVirusCheck(depot->fPane)) {
                end_check(0);
                return;
            }
            TVirusChecker* checker = nullptr;
            const int32_t code = TVirusCheckerFactory_NewChecker(factory, TOVA_VIRUSCHECKER_DATA, &checker);
            if (code != TOVA_E_OK) {
                depot->fVirusCheckFlag |= TOVA_DEPOT_VIRUS_CHECK_FAILED;
                (void)TBrowser_PostVirusCheckError(Browser(depot), 2, depot->fPane, r.fContent, r.fURL.fId, code);
                end_check(0);
                return;
            }
            Update(depot, pix, [&](TPageInclusion* i) { i->fDataChecker = checker; });
            // `r` is a copy, so the new checker is put there as well as in the record.
            r.fDataChecker = checker;
        }
        // 0x14 and 0x15 are 20 and 21, the numbers RequestStyleOrScript uses for a sheet and a
        // script.
        TVirusChecker_SetType(r.fDataChecker, r.fInclusionType == TOVA_PAGEINCL_TYPE_STYLE ? 0x14 : 0x15);
        // The character set the checker reads the text in goes to the word
        // after its type procedure: the one the content declares, else the
        // one the whole content shows to the page's sniffer, as the sheet
        // itself is read, else 1.
        const int32_t declared = TContentSpec_HeaderCharSet(TContent_Spec(r.fContent));
        // The started flag is not set yet, so the next step comes back to this point. The checker
        // made above is in the record and is not made again.
        if (declared < 0 && !(TContent_CheckDone(r.fContent) & TOVA_CONTENT_DONE)) return;  // wait for the data
        TVirusChecker_SetLength(r.fDataChecker,
                                declared >= 0 ? declared
                                              : TContentSniffer_WholeContentCharSet(depot->fStyleSelection.fSniffer,
                                                                                    r.fContent, TOVA_CHARSET_SHIFT_JIS));
        Update(depot, pix, [](TPageInclusion* i) { i->fVirusFlag |= TOVA_PAGEINCL_VIRUS_CHECK_STARTED; });
    }

    const bool final_data = (TContent_CheckDone(r.fContent) & TOVA_CONTENT_DONE) != 0;
    const int32_t available = TContent_CurrentLength(r.fContent);
    if (available > r.fCheckedLength) {
        const tova_vhandle body = TContent_Content(r.fContent);
        const auto* bytes = static_cast<const uint8_t*>(tova_std_vhandle_lock(body));
        int32_t information = 0;
        // Just the bytes that came since the last call are passed. With 1000 fed before and 1500
        // there now, the checker gets 500 bytes from offset 1000. `final_data` tells it that no
        // more will follow.
        const int32_t verdict = TVirusChecker_Check(r.fDataChecker, bytes + r.fCheckedLength,
                                                    available - r.fCheckedLength, final_data, &information);
        tova_std_vhandle_unlock(body);
        if (verdict < 0) {
            depot->fVirusCheckFlag |= TOVA_DEPOT_VIRUS_CHECK_FAILED;
            TContent_SetCheckDone(r.fContent, available, final_data);
            (void)TBrowser_PostVirusCheckError(Browser(depot), 2, depot->fPane, r.fContent, r.fURL.fId, verdict);
            end_check(0);
            return;
        }
        // Noted in the record, as the find may come in an early piece while the log is made after
        // the last one.
        if (verdict > 0) Update(depot, pix, [](TPageInclusion* i) { i->fVirusFlag |= TOVA_PAGEINCL_VIRUS_FOUND; });
        const int32_t scanned = TVirusChecker_CheckedLength(r.fDataChecker);
        // Two lengths are kept apart. The record takes all that was fed, so nothing is fed twice;
        // the content is told how far the checker says it has got, or all of it when the checker
        // gives a negative length.
        const int32_t mark = scanned >= 0 ? scanned : available;
        Update(depot, pix, [&](TPageInclusion* i) { i->fCheckedLength = available; });
        TContent_SetCheckDone(r.fContent, mark, tova_false);
        if (!final_data) return;
        // Read again because the found flag may have been set since the first copy.
        r = Read(depot, pix);
        end_check(0);
        if (!(r.fVirusFlag & TOVA_PAGEINCL_VIRUS_FOUND)) {
            TContent_SetCheckDone(r.fContent, -1, tova_true);
            return;
        }
        TVirusCheckLog* log = nullptr;
        const int32_t logged = TVirusChecker_MakeLog(r.fDataChecker, &log);
        // The log has been made, so the checker can go. The record's pointer is cleared next, or
        // tidying would delete it a second time.
        TVirusChecker_Delete(r.fDataChecker);
        Update(depot, pix, [](TPageInclusion* i) { i->fDataChecker = nullptr; });
        if (logged != TOVA_E_OK) {
            (void)TBrowser_PostVirusCheckError(Browser(depot), 2, depot->fPane, r.fContent, r.fURL.fId, logged);
            return;
        }
        if (TBrowser_PostVirusCheck(Browser(depot), 2, depot->fPane, r.fContent, log))
            Update(depot, pix, [](TPageInclusion* i) { i->fVirusFlag |= TOVA_PAGEINCL_VIRUS_TAKEN; });
        else
            TVirusCheckLog_Delete(log);
        return;
    }
    if (final_data) end_check(0);
}

// ---- Virus notices of the page --------------------------------------------------------------------

int32_t TPageDepot_PostVirusNotices(TPageDepot* depot)
{
    if (!IsStarted(depot)) return 0;
    uint32_t& flag = depot->fVirusCheckFlag;
    const bool pane_done = (TBrowserPane_Flags(depot->fPane) & 0x200) != 0;
    if (flag & TOVA_DEPOT_VIRUS_CHECK_FAILED) flag |= TOVA_DEPOT_VIRUS_NOTICES_DONE;
    if (!(flag & TOVA_DEPOT_VIRUS_URLS_HELD) && pane_done) flag |= TOVA_DEPOT_VIRUS_NOTICES_DONE;
    if (flag & TOVA_DEPOT_VIRUS_NOTICES_DONE) {
        if (!(flag & TOVA_DEPOT_VIRUS_URLS_HELD) && (flag & TOVA_DEPOT_VIRUS_IN_PROGRESS)) {
            CountProgress(depot, -1, nullptr);
            flag &= ~TOVA_DEPOT_VIRUS_IN_PROGRESS;
        }
        return 1;
    }
    // One notice is out and unanswered, and the next waits for it.
    if (flag & TOVA_DEPOT_VIRUS_NOTICE_PENDING) return 1;
    tova_pix pix = depot->fVirusNoticeCursor ? TTree_Next(&depot->fTree, depot->fVirusNoticeCursor)
                                             : TTree_FirstChild(&depot->fTree, depot->fInclusionRoot);
    for (; pix; pix = TTree_Next(&depot->fTree, pix)) {
        const TPageInclusion r = Read(depot, pix);
        const uint32_t level = r.fVirusFlag & TOVA_PAGEINCL_VIRUS_LEVEL;
        if (!level || (r.fVirusFlag & (TOVA_PAGEINCL_VIRUS_ANSWERED | TOVA_PAGEINCL_POSTED_DETECTVIRUS))) continue;
        // The host wants no more notices. The rest are marked as posted without being sent,
        // because NotifyVirusCheckResult passes over those not marked.
        if (flag & TOVA_DEPOT_VIRUS_NO_MORE_NOTICES) {
            Update(depot, pix, [](TPageInclusion* i) { i->fVirusFlag |= TOVA_PAGEINCL_POSTED_DETECTVIRUS; });
            continue;
        }
        const int32_t posted = TBrowser_PostVirusDetected(Browser(depot), 1, depot->fPane, nullptr, r.fURL.fId,
                                                          int32_t(level));
        Update(depot, pix, [](TPageInclusion* i) { i->fVirusFlag |= TOVA_PAGEINCL_POSTED_DETECTVIRUS; });
        depot->fVirusNoticeCursor = pix;
        flag |= TOVA_DEPOT_VIRUS_NOTICE_PENDING;
        return posted;
    }
    if (pane_done) flag |= TOVA_DEPOT_VIRUS_NOTICES_DONE;
    // The search starts behind the last inclusion next time, so just those added since are looked
    // at.
    depot->fVirusNoticeCursor = TTree_LastChild(&depot->fTree, depot->fInclusionRoot);
    return 1;
}

// Takes the host's answer to a notice and opens the held inclusions it covers. Code 11 opens
// nothing: it just stops further notices.
int32_t TPageDepot_NotifyVirusCheckResult(TPageDepot* depot, TFixedString url, int32_t code)
{
    // An answer may come after the page went: there is nothing left to open.
    if (!IsStarted(depot)) return 0;
    if (code == 11) {
        depot->fVirusCheckFlag |= TOVA_DEPOT_VIRUS_NO_MORE_NOTICES;
        return 1;
    }
    for (tova_pix pix = TTree_FirstChild(&depot->fTree, depot->fInclusionRoot); pix; pix = TTree_Next(&depot->fTree, pix)) {
        const TPageInclusion r = Read(depot, pix);
        const int32_t level = int32_t(r.fVirusFlag & TOVA_PAGEINCL_VIRUS_LEVEL);
        if (!level || (r.fVirusFlag & TOVA_PAGEINCL_VIRUS_ANSWERED)) continue;
        // Notices go one at a time: one not posted yet waits for its own
        // answer, whatever this one covers.
        if (!(r.fVirusFlag & TOVA_PAGEINCL_POSTED_DETECTVIRUS)) continue;
        // -1 covers each posted level. A positive code covers the levels up to it: 2 opens those
        // held at 1 and 2, and leaves 3. 0 covers the one URL the answer names.
        const bool selected = code == -1 || (code > 0 && code >= level) || (code == 0 && r.fURL == url);
        if (!selected) continue;
        // The picture's state is set back to open, so that its steps read the load that starts
        // next.
        if (r.fAllocKind == TOVA_PAGEINCL_TYPE_IMAGE) TPageDepot_SetImageLoadState(depot, pix, TOVA_IMAGEINC_OPEN);
        (void)TPageDepot_OpenInclusion(depot, nullptr, pix, r.fRequestFlag);
        // An answered inclusion is passed over from now on, by later answers and by the posting of
        // notices.
        Update(depot, pix, [](TPageInclusion* i) { i->fVirusFlag |= TOVA_PAGEINCL_VIRUS_ANSWERED; });
    }
    uint32_t& flag = depot->fVirusCheckFlag;
    if ((flag & TOVA_DEPOT_VIRUS_CHECK_ENDED) && (flag & TOVA_DEPOT_VIRUS_IN_PROGRESS)) {
        CountProgress(depot, -1, nullptr);
        flag &= ~TOVA_DEPOT_VIRUS_IN_PROGRESS;
    }
    return (flag & TOVA_DEPOT_VIRUS_CHECK_ENDED) ? 1 : 0;
}

// Posts the log of the page's held URLs once its notices are done. Outside that moment it answers
// 1 and changes nothing. Otherwise 1 means that the log was posted, 0 that it was not.
int32_t TPageDepot_FinishPageVirusCheck(TPageDepot* depot)
{
    if (!IsStarted(depot)) return 0;
    uint32_t& flag = depot->fVirusCheckFlag;
    if (!((flag & TOVA_DEPOT_VIRUS_URLS_HELD) && (flag & TOVA_DEPOT_VIRUS_NOTICES_DONE) &&
          !(flag & TOVA_DEPOT_VIRUS_CHECK_ENDED)))
        return 1;
    TVirusCheckLog* log = nullptr;
    const int32_t logged = depot->fVirusChecker ? TVirusChecker_MakeLog(depot->fVirusChecker, &log) : TOVA_E_INVAL;
    int32_t result = 0;
    if (logged != TOVA_E_OK) {
        (void)TBrowser_PostVirusCheckError(Browser(depot), 1, depot->fPane, nullptr, TBrowserPane_DocURL(depot->fPane),
                                           logged);
        flag |= TOVA_DEPOT_VIRUS_CHECK_FAILED;
    } else if (TBrowser_PostVirusCheck(Browser(depot), 1, depot->fPane, nullptr, log)) {
        result = 1;
    } else {
        // The log was made but not taken, so it is deleted here.
        TVirusCheckLog_Delete(log);
    }
    // The check is counted off now, except when a log was made and the host wants no more notices.
    // The count then stays until NotifyVirusCheckResult gets an answer other than 11, which finds
    // the ended flag and takes it off.
    if ((logged != TOVA_E_OK || !(flag & TOVA_DEPOT_VIRUS_NO_MORE_NOTICES)) && (flag & TOVA_DEPOT_VIRUS_IN_PROGRESS)) {
        CountProgress(depot, -1, nullptr);
        flag &= ~TOVA_DEPOT_VIRUS_IN_PROGRESS;
    }
    flag |= TOVA_DEPOT_VIRUS_CHECK_ENDED;
    return result;
}

// ---- Progress -------------------------------------------------------------------------------------

namespace {

// Whether the record, as written, keeps its inclusion in the run of those
// loading nothing: no stream, and no picture asked for or decoding.
bool StaysUnloading(const TPageInclusion* r)
{
    // Reads the record it is given and locks nothing, as WakeInclusion calls it with the item
    // locked.
    if (r->fInclusionType == TOVA_PAGEINCL_TYPE_NPSTREAM) return false;
    if (r->fInclusionType != TOVA_PAGEINCL_TYPE_IMAGE || r->fAllocKind != TOVA_PAGEINCL_TYPE_IMAGE) return true;
    const int32_t state = reinterpret_cast<const TPageInclusionImage*>(r)->fImage.fState;
    return state != TOVA_IMAGEINC_OPEN && state != TOVA_IMAGEINC_HEADER && state != TOVA_IMAGEINC_READY &&
           state != TOVA_IMAGEINC_DECODING;
}

}  // namespace

tova_bool TPageDepot_ReserveStepList(TPageDepot* depot)
{
    TPageDepotStepList& list = depot->fStepList;
    // A lost list needs no room, since each inclusion is then stepped without it. That is why it
    // counts as success here.
    if (list.fLost || list.fCount < list.fCapacity) return tova_true;
    // The room goes 32, 64, 128 and so on. The test on INT32_MAX below keeps the byte count within
    // 32 bits, and a list too large is treated as lack of memory.
    const int32_t capacity = list.fCapacity ? list.fCapacity * 2 : 32;
    TovaMemoryFromScope from(TOVA_MEMFROM_TPAGEDEPOT);
    constexpr int32_t kEntry = int32_t(sizeof(TPageDepotStepEntry));
    auto* items = capacity < INT32_MAX / kEntry / 2
                      ? static_cast<TPageDepotStepEntry*>(tova_std_memory_alloc(capacity * kEntry))
                      : nullptr;
    // The old list is still whole here: it is freed after its entries have been copied.
    if (!items) return tova_false;
    if (list.fCount) memcpy(items, list.fItems, size_t(list.fCount) * sizeof(TPageDepotStepEntry));
    if (list.fItems) tova_std_memory_free(list.fItems);
    list.fItems = items;
    list.fCapacity = capacity;
    return tova_true;
}

// Called after a record was written, with the record still locked. It undoes what the step list
// and the loading run had concluded from the old contents, and adds the inclusion to the list if
// it is not on it.
void TPageDepot_WakeInclusion(TPageDepot* depot, tova_pix pix, TPageInclusion* locked)
{
    if (!locked) return;
    TPageDepotStepList& list = depot->fStepList;
    if ((locked->fInclusionFlag & TOVA_PAGEINCL_FLAG_NOT_LOADING) && !StaysUnloading(locked)) {
        // It loads again: the run it was in is asked again from the start.
        locked->fInclusionFlag &= ~TOVA_PAGEINCL_FLAG_NOT_LOADING;
        list.fNotLoadingTo = tova_pix_nil;
    }
    if (locked->fInclusionFlag & TOVA_PAGEINCL_FLAG_WAITING) {
        // Its content may have changed or gone: it is stepped again.
        locked->fInclusionFlag &= ~TOVA_PAGEINCL_FLAG_WAITING;
        // The pointer to the content awaited has to be cleared, as that content may be deleted.
        // The flag on the record spares this search for inclusions that wait for nothing.
        for (int32_t i = 0; i < list.fCount; ++i)
            if (list.fItems[i].fPix == pix) list.fItems[i].fWaitingFor = nullptr;
    }
    // The flag stands for the entry, so an inclusion written many times is listed once.
    if (locked->fInclusionFlag & TOVA_PAGEINCL_FLAG_STEPPING) return;
    locked->fInclusionFlag |= TOVA_PAGEINCL_FLAG_STEPPING;
    if (list.fLost) return;
    if (!TPageDepot_ReserveStepList(depot)) {
        // Without the list every inclusion is stepped, as if all had joined.
        TPageDepot_FreeStepList(depot);
        // Set after the free, which resets the whole list structure and this mark with it.
        list.fLost = tova_true;
        return;
    }
    list.fItems[list.fCount++] = TPageDepotStepEntry{pix, nullptr};
}

// Whether the content awaited by this entry has brought its first bytes or its end. If so, the
// entry and the record's flag are cleared together, and the inclusion is stepped again.
tova_bool TPageDepot_WaitEnded(TPageDepot* depot, int32_t entry)
{
    TPageDepotStepEntry& e = depot->fStepList.fItems[entry];
    if (TContent_CurrentLength(e.fWaitingFor) <= 0 && !(TContent_CheckDone(e.fWaitingFor) & TOVA_CONTENT_DONE))
        return tova_false;
    e.fWaitingFor = nullptr;
    TPageInclusion* r = Lock(depot, e.fPix);
    r->fInclusionFlag &= ~TOVA_PAGEINCL_FLAG_WAITING;
    Unlock(depot, e.fPix);
    return tova_true;
}

namespace {

// Whether no step of the inclusion can have work before its record is
// written again: its content has ended and been counted off, and it is no
// plug-in stream, no sheet or script still being checked, and no picture
// still opening, decoding or animating.
bool Settled(TPageDepot* depot, tova_pix pix)
{
    const TPageInclusion r = Read(depot, pix);
    // The end of the load has not been counted off yet. StepInclusions does that, so the inclusion
    // has to stay on the list until then.
    if (r.fContent && !(r.fInclusionFlag & TOVA_PAGEINCL_FLAG_DONE)) return false;
    switch (r.fInclusionType) {
    case TOVA_PAGEINCL_TYPE_NPSTREAM: return false;
    case TOVA_PAGEINCL_TYPE_STYLE:
    case TOVA_PAGEINCL_TYPE_SCRIPT:
        // A sheet or script stays listed until its data check has ended, since each step feeds the
        // checker more.
        return (r.fVirusFlag & (TOVA_PAGEINCL_VIRUS_CHECK_ENDED | TOVA_PAGEINCL_VIRUS_TAKEN)) != 0;
    case TOVA_PAGEINCL_TYPE_IMAGE: {
        if (r.fAllocKind != TOVA_PAGEINCL_TYPE_IMAGE && r.fAllocKind != TOVA_PAGEINCL_TYPE_OBJECT) return true;
        const TPageInclusionImagePart image = TPageDepot_ImagePart(depot, pix);
        if (!image.fImage || image.fState == TOVA_IMAGEINC_NEEDOPEN) return true;
        if (image.fState == TOVA_IMAGEINC_READY) {
            // Held back or waiting to be displayed, its size read and its
            // event gone: only a change of its flags lets it decode.
            const uint32_t sized = TOVA_IMAGEINC_DECODESIZEKNOWN | TOVA_IMAGEINC_DECODEERROR |
                                   TOVA_IMAGEINC_NOSOURCE | TOVA_IMAGEINC_FAILED;
            const uint32_t f = image.fFlag;
            // With the size known or the picture failed, it can leave the list if it is held back
            // or waits for display. One that waits for display must have its event bits set too,
            // or a step still has the event to send.
            return r.fContent && TContent_CurrentLength(r.fContent) > 0 && (f & sized) &&
                   (f & (TOVA_IMAGEINC_HELD | TOVA_IMAGEINC_WAITDISPLAY)) &&
                   (!(f & TOVA_IMAGEINC_WAITDISPLAY) || (f & TOVA_IMAGEINC_EVENTBITS));
        }
        if (image.fState != TOVA_IMAGEINC_NONE) return false;
        // A finished picture animates only once laid out, shown and not ended.
        return !r.fContent || !(image.fFlag & TOVA_IMAGEINC_LAIDOUT) ||
               (image.fFlag & (TOVA_IMAGEINC_ANIMEWAITDISPLAY | TOVA_IMAGEINC_ENDED)) ||
               TWWWImage_Frames(image.fImage) <= 0;
    }
    default: return true;
    }
}

// The content a picture opening or reading its header waits for, nil when
// its steps have something to do: none of them has work before the
// content's first bytes or its end.
const TContent* WaitsFor(TPageDepot* depot, tova_pix pix)
{
    const TPageInclusion r = Read(depot, pix);
    if (r.fInclusionType != TOVA_PAGEINCL_TYPE_IMAGE || !r.fContent ||
        (r.fAllocKind != TOVA_PAGEINCL_TYPE_IMAGE && r.fAllocKind != TOVA_PAGEINCL_TYPE_OBJECT))
        return nullptr;
    // The opposite of the test in WaitEnded: an entry is not set to wait for something that has
    // happened already.
    if (TContent_CurrentLength(r.fContent) > 0 || (TContent_CheckDone(r.fContent) & TOVA_CONTENT_DONE)) return nullptr;
    const TPageInclusionImagePart image = TPageDepot_ImagePart(depot, pix);
    if (!image.fImage || (image.fState != TOVA_IMAGEINC_OPEN && image.fState != TOVA_IMAGEINC_HEADER)) return nullptr;
    return r.fContent;
}

}  // namespace

// Packs the step list in place: blanks and settled inclusions go, and those with nothing to do
// before their content arrives are set to wait. Of five entries with the second blank and the
// fourth settled, three remain in their order. `kept` does not pass `i`, so no unread entry is
// overwritten.
void TPageDepot_PruneStepList(TPageDepot* depot)
{
    TPageDepotStepList& list = depot->fStepList;
    if (list.fLost) return;
    int32_t kept = 0;
    for (int32_t i = 0; i < list.fCount; ++i) {
        TPageDepotStepEntry entry = list.fItems[i];
        if (!entry.fPix) continue;
        if (!entry.fWaitingFor) {
            if (Settled(depot, entry.fPix)) {
                TPageInclusion* r = Lock(depot, entry.fPix);
                // A plain lock, not Update: waking the inclusion would undo the very removal made
                // here. With the flag cleared, its next write lists it again.
                r->fInclusionFlag &= ~TOVA_PAGEINCL_FLAG_STEPPING;
                Unlock(depot, entry.fPix);
                continue;
            }
            entry.fWaitingFor = WaitsFor(depot, entry.fPix);
            if (entry.fWaitingFor) {
                TPageInclusion* r = Lock(depot, entry.fPix);
                // Flag and pointer are set together. Without the flag WakeInclusion would not look
                // for the entry, and the pointer could outlive its content.
                r->fInclusionFlag |= TOVA_PAGEINCL_FLAG_WAITING;
                Unlock(depot, entry.fPix);
            }
        }
        list.fItems[kept++] = entry;
    }
    list.fCount = kept;
}

void TPageDepot_FreeStepList(TPageDepot* depot)
{
    // The progress run was worked out for the list as it stood, so it is dropped with it.
    TBrowserWindow_ForgetCountedRun(depot);
    if (depot->fStepList.fItems) tova_std_memory_free(depot->fStepList.fItems);
    depot->fStepList = TPageDepotStepList{};
}

// One round of work over the listed inclusions. The result is the shortest delay that a picture or
// stream asked for: 40 and 100 give 40. INT_MAX means that none asked. A quick round leaves out
// the plug-in streams and the data checks.
int32_t TPageDepot_StepInclusions(TPageDepot* depot, int32_t quick)
{
    int32_t result = INT_MAX;
    TPageDepot_EachSteppingInclusion(depot, [&](tova_pix pix) {
        const TPageInclusion r = Read(depot, pix);
        if (r.fContent && !(r.fInclusionFlag & TOVA_PAGEINCL_FLAG_DONE) &&
            (TContent_CheckDone(r.fContent) & TOVA_CONTENT_DONE)) {
            // Marked before it is counted, so the end of a load is counted off once however many
            // rounds follow.
            Update(depot, pix, [](TPageInclusion* i) { i->fInclusionFlag |= TOVA_PAGEINCL_FLAG_DONE; });
            CountProgress(depot, -1, r.fContent);
        }
        switch (r.fInclusionType) {
        case TOVA_PAGEINCL_TYPE_IMAGE: {
            const int32_t delay = TPageDepot_StepImageHeader(depot, pix);
            if (delay < result) result = delay;
            break;
        }
        case TOVA_PAGEINCL_TYPE_NPSTREAM:
            if (!quick) {
                const int32_t delay = TNSPlugin_StreamStep(depot, pix);
                if (delay < result) result = delay;
            }
            break;
        case TOVA_PAGEINCL_TYPE_STYLE:
        case TOVA_PAGEINCL_TYPE_SCRIPT:
            if (!quick) TPageDepot_CheckInclusionData(depot, pix);
            break;
        default:
            break;
        }
    });
    return result;
}
