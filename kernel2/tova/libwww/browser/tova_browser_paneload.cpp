// Pane loading: the road of a content request through a pane, from the link
// to the pending content, the switch of contents and the steps of the page
// build, with stopping and the pane's security and content notices.
#include "kernel/generation.h"
#include "tova/libtova/clib/tova_clib.h"
#include "tova/libtova/memory/tova_memory.h"
#include "tova/libwww/browser/tova_browser_app.h"
#include "tova/libwww/browser/tova_browser_display.h"
#include "tova/libwww/browser/tova_browser_pane.h"
#include "tova/libwww/browser/tova_page_depot_focus.h"
#include "tova/libwww/browser/tova_pane_localparam.h"

namespace tova2 {

namespace {

constexpr uint32_t kRequestBit27 = 1u << 27;  // no referer
constexpr uint32_t kRequestBit28 = 1u << 28;  // no cookies
constexpr uint32_t kRequestBit30 = 1u << 30;
// Bits 10 to 13. kGenerated is one value within them, so it is compared after masking and replaces
// the whole group in TBrowserPane_LoadText.
constexpr uint32_t kOriginBits = 0x3C00;
constexpr uint32_t kGenerated = 0x800;
constexpr uint32_t kHistory = TOVA_CONTENT_BY_HISTORY;
// This and the next two are read from a request's or content's flags. kStopAll overlaps them in
// number but belongs to fPaneFlag, so they must not be mixed.
constexpr uint32_t kNotSameDocument = 0xC0000;
constexpr uint32_t kNotSameDocumentRebuilt = 0x40000;
constexpr uint32_t kKeepsParams = 0xC0000;  // the pane's parameters go on to the new content
// Bits 14 to 23, which leaves out the origin bits below them.
constexpr uint32_t kPassedBits = 0xFFC000;
constexpr uint32_t kStopAll = 0xE0000;
constexpr int32_t kWorkBufferBytes = 0x7000;

TBrowser* BrowserOf(const TBrowserPane* self) { return self->fClass->fBrowser; }

void Count(TBrowserPane* self, int32_t n, TContent* content, uint32_t flags)
{
    // The +1 and the -1 of a content both pass this test, so a content kept out of the count is
    // kept out at both ends. A null content is counted.
    if (content && (TContent_ByFlags(content) & TOVA_CONTENT_NOT_COUNTED))
        return;
    TBrowserWindow_AddDocProgress(self->fWindow, n, self, content, flags);
}

// Counted without a content: the page build's start and end.
void CountPage(TBrowserPane* self, int32_t n, const TContent* content)
{
    if (content && (TContent_ByFlags(content) & TOVA_CONTENT_NOT_COUNTED))
        return;
    TBrowserWindow_AddDocProgress(self->fWindow, n, self, nullptr, 0);
}

// The text of a URL up to its fragment.
int32_t BeforeFragment(const char* text, int32_t length)
{
    // "a.htm#top" gives 5; a text without "#" gives its whole length.
    for (int32_t i = 0; i < length; ++i)
        if (text[i] == '#')
            return i;
    return length;
}

tova_bool SameButFragment(TFixedString a, TFixedString b)
{
    // Equal handles need no look at the text, and two null handles count as the same. After this,
    // one null handle alone means different.
    if (a == b)
        return 1;
    if (!a || !b)
        return 0;
    const auto* fa = static_cast<const TFixedStringBlock*>(tova_std_handle_lock(a));
    const auto* fb = static_cast<const TFixedStringBlock*>(tova_std_handle_lock(b));
    const int32_t na = BeforeFragment(fa->fText, fa->fLength);
    const int32_t nb = BeforeFragment(fb->fText, fb->fLength);
    // The lengths are compared first, so the memory compare stays within both texts. "x/a#1" and
    // "x/a#22" both cut to 3 characters and match.
    const tova_bool same = na == nb && tova_mem_compare(fa->fText, fb->fText, na) == 0;
    tova_std_handle_unlock(a);
    tova_std_handle_unlock(b);
    return same;
}

tova_bool IsHTTP(TFixedString url)
{
    // The handle is locked without a test for null, so callers check the URL first, as
    // TBrowserPane_IsFragmentJump does.
    const auto* f = static_cast<const TFixedStringBlock*>(tova_std_handle_lock(url));
    const tova_bool http =
        tova_ss_iprefix_cs(f->fText, f->fLength, "http:") || tova_ss_iprefix_cs(f->fText, f->fLength, "https:");
    tova_std_handle_unlock(url);
    return http;
}

// More than its "#".
tova_bool HasFragment(const TContentRequest* request)
{
    return request->fFragment && TString_Length(request->fFragment) > 1;
}

void PostFocus(TBrowserPane* self, int32_t state)
{
    (void)TBrowser_PostPaneDisplay(BrowserOf(self), self->fWindow, self, state, 0, 0);
}

}  // namespace

tova_bool TBrowserPane_LoadRequest(TBrowserPane* self, TBrowserPane* referrer, TContentRequest* request)
{
    TBrowser* browser = BrowserOf(self);
    // A viewer window does not load the request itself: only its URL goes on, as a deferred
    // location, without method or body.
    if (self->fWindow->fWindowFlag & TOVA_BRWIN_FLAG_VIEWER)
        return TBrowser_PostDeferredLocation(browser, 0, self, request->fURL, nullptr, 1, nullptr, 0, 0);
    TBrowserPane_PrepareRequest(self, request);
    // Posting counts the load in the window's progress; its end counts it out.
    return TBrowser_PostLoadRequest(browser, self, referrer, request, 0, tova_pix_nil, nullptr, 0, 0);
}

void TBrowserPane_PrepareRequest(TBrowserPane* self, TContentRequest* request)
{
    // A class hook replaces the default completely; if it wants the referer and cookie bits set
    // from the settings, it has to do that itself or call the default.
    if (self->fClass->fPrepareRequest)
        self->fClass->fPrepareRequest(self, request);
    else
        TBrowserPane_DefaultPrepareRequest(self, request);
}

void TBrowserPane_DefaultPrepareRequest(TBrowserPane* self, TContentRequest* request)
{
    if (self->fWindow->fWindowFlag & TOVA_BRWIN_FLAG_REQUEST_BIT30)
        request->fFlags |= kRequestBit30;
    // Both branches write the bit, so whatever the caller had put there is overruled by the pane's
    // settings. The referer bit below works the same way, while bit 30 above is set but not
    // cleared.
    if (self->fSettings.fFlagA & TOVA_SETTINGS_SEND_COOKIES)
        request->fFlags &= ~kRequestBit28;
    else
        request->fFlags |= kRequestBit28;
    if (self->fSettings.fFlagA & TOVA_SETTINGS_SEND_REFERER)
        request->fFlags &= ~kRequestBit27;
    else
        request->fFlags |= kRequestBit27;
}

// Decides whether a request stays within the shown document. On 1, TBrowserPane_OpenContentRequest
// moves within the page instead of opening a content. It can also leave a mark for the next
// content, so it is not a pure test.
tova_bool TBrowserPane_IsFragmentJump(TBrowserPane* self, const TContentRequest* request)
{
    TContent* current = self->fContent;
    if (!current || !request || !request->fURL)
        return 0;
    // For rebuilt types one fragment on either side is enough, so going from "page#a" back to
    // "page" is a jump too. Other types below need a fragment in the request.
    if (MIMEInfo_IDFlags(&BrowserOf(self)->fMIMEInfo, TContent_ContentType(current), TOVA_MIME_FLAG_REBUILD))
        return SameButFragment(request->fURL, TContent_URL(current)) &&
                       (TContent_FragmentText(current) || HasFragment(request)) &&
                       !(request->fFlags & kNotSameDocumentRebuilt) && (request->fFlags & kOriginBits) != kGenerated
                   ? 1
                   : 0;
    // A request with 0x10000 is refused the first time and leaves a mark in fNextContentFlags.
    // TBrowserPane_SwitchContent carries that mark into fPaneFlag, and from then on such requests
    // go through the full tests here.
    if (!(request->fFlags & 0x10000) || (self->fPaneFlag & TOVA_PANE_SAME_DOC_DEFERRED)) {
        // The URLs are compared as handles, not as texts. An extra word in the request also rules
        // a jump out.
        if (request->fURL != TContent_URL(current) || !HasFragment(request) || (request->fFlags & kNotSameDocument) ||
            request->fExtraWord)
            return 0;
        if (!IsHTTP(request->fURL))
            return 1;
        if ((request->fFlags & kHistory) == kHistory)
            return 0;
        // Without a post, the same URL with a fragment is enough; a post must also match in its
        // body, as tested below.
        if (request->fMethod != TOVA_CONTENT_METHOD_POST)
            return 1;
        const TContentSpec* before = current->fSpec;
        // The two negations turn the handles into yes or no: the test fails when one side has a
        // body and the other has none.
        if (current->fBrowserWords->fRequest.fRepost == 1 || !before->fBody != !request->fBody)
            return 0;
        if (!before->fBody)
            return 1;
        TOVA_ASSERT_MSG(request->fBody != tova_vhandle_nil, "TContentRequest_PostData(in_next) != tova_nil");
        return ContentBody_Equal(before->fBody, before->fBodyLength, request->fBody, request->fBodyLength);
    }
    self->fNextContentFlags |= TOVA_PANE_SAME_DOC_DEFERRED;
    return 0;
}

// Moves within the shown content and records the move in the history. Rebuilt types have their
// page made again, others are only scrolled. Returns -6 when the fragment cannot be stored, before
// flags, history entry or page have been touched by the steps after it.
int32_t TBrowserPane_JumpToFragment(TBrowserPane* self, const TContentRequest* request)
{
    TBrowserHistory* history = &self->fWindow->fHistory;
    TContent* content = self->fContent;
    // Has to run while the content still has the fragment being left; the store below replaces it.
    TBrowserHistory_PaneUpdate(history, self, request);
    if (!TContent_StoreRequestFragment(content, request))
        return -6;
    // The mask clears bits 14, 15, 18, 19 and 23 of the old value, then bits 14 to 23 of the
    // request are added. With fBy 0x4C000 and request flags 0x10C00 the result is 0x10000. Old
    // bits 16, 17 and 20 to 22 survive.
    content->fBy = (content->fBy & 0xFF733FFFu) | (request->fFlags & kPassedBits);
    // A jump made for a history entry goes back to that entry; adding one as well would put the
    // same step into the history twice.
    if (self->fRestoringEntry) {
        TBrowserHistory_PaneRestore(history, self);
    } else {
        TOVA_ASSERT_MSG(!(self->fPaneFlag & TOVA_PANE_NEWFRAME), "!(self->fPaneFlag & TOVA_PANE_NEWFRAME)");
        TBrowserHistory_PaneAdd(history, self);
    }
    TBrowser* browser = BrowserOf(self);
    if (MIMEInfo_IDFlags(&browser->fMIMEInfo, TContent_ContentType(content), TOVA_MIME_FLAG_REBUILD)) {
        // Scroll position and focus index are read before the restart, which stops the layout and
        // tidies the depot they come from.
        if (TContent_ByFlags(content) & TOVA_CONTENT_KEEP_POSITION)
            TBrowserPane_DeferScroll(self, self->fPageLayout.fScrollX, self->fPageLayout.fScrollY,
                                     TPageDepot_FocusedTargetIndex(&self->fPageDepot, self->fFocusedEventTarget));
        TPageMaker_Restart(self);
        // One start is counted for the content and one for the page. Their ends are counted
        // separately, in TBrowserPane_Progress and TBrowserPane_PageDone.
        Count(self, 1, content, 0);
        CountPage(self, 1, content);
        (void)TBrowser_PostPaneDocState(browser, self, 1);
        return 0;
    }
    (void)TBrowser_PostPaneDocState(browser, self, 1);
    // The page stays as it is, so only the position changes: the restored scroll for a history
    // entry, otherwise the place of the fragment.
    if (self->fRestoringEntry)
        (void)TPageLayout_ApplyPendingScroll(&self->fPageLayout, 1);
    else
        (void)TPageLayout_PositionAtFragment(&self->fPageLayout, 1);
    return 0;
}

// Takes a request to the pending content: filter, then fragment jump, then a saved inline frame
// content, then the opener. Returns 1 when the pane jumped or has a pending content. Apart from a
// refusal by the filter, each failure posts a content error.
tova_bool TBrowserPane_OpenContentRequest(TBrowserPane* self, const TContentRequest* request)
{
    const TPageMakerClass* maker = self->fPageMaker.fClass;
    // A filter that answers 0 ends the request quietly, without a content error.
    if (maker && maker->fRequestFilterProc && maker->fRequestFilterProc(self, request) == 0)
        return 0;
    int32_t result = 0;
    TContent* content = nullptr;
    intptr_t values[2] = {0, 0};
    if (TBrowserPane_IsFragmentJump(self, request)) {
        // A jump that fails does not fall back to opening the URL; its result goes to the error
        // post at the end.
        result = TBrowserPane_JumpToFragment(self, request);
        if (result == 0)
            return 1;
    } else {
        TBrowserPaneClass* cls = self->fClass;
        int32_t conv[2] = {-1, -1};
        tova_bool saved = 0;
        // Both flags are needed: only a newly made inline frame looks for the content saved from
        // the frame before it.
        if ((self->fPaneFlag & (TOVA_PANE_IFRAMEROOT | TOVA_PANE_NEWFRAME)) ==
            (TOVA_PANE_IFRAMEROOT | TOVA_PANE_NEWFRAME)) {
            result = TBrowserPane_TakeSavedContent(self, &content, conv);
            saved = result == 0;
        }
        // A result of -5 from the saved contents still lets the opener try; another error is
        // reported without opening. With no saved content looked for, the result is still 0 and
        // the opener runs.
        if (!saved && (result == 0 || result == -5))
            result = cls->fOpenContent
                         ? cls->fOpenContent(self, request, &content, values)
                         : TBrowserPane_DefaultOpenContent(cls->fOpenerContext, request, &content, values);
        if (result == 0 && content) {
            // The old load is stopped only once a new content is in hand, so a failed open leaves
            // the pane's current loads running.
            TBrowserPane_ApplyStop(self, TOVA_PANE_ABORT);
            const tova_bool set = TBrowserPane_SetNextContent(self, content);
            // TBrowserPane_SetNextContent made a duplicate of its own, so this reference is given
            // up whether it succeeded or not.
            TContent_Release(content);
            if (!set) {
                (void)TBrowser_PostContentError(BrowserOf(self), TOVA_E_NOMEM, -1, self, request->fURL,
                                                request->fFlags & kPassedBits, 0, 1);
                return 0;
            }
            if (saved)
                (void)TBrowserPane_ReinstallFromSaved(self, conv);
            // Must follow TBrowserPane_SetNextContent, which sets both values to 0.
            self->fNextContentValues[0] = values[0];
            self->fNextContentValues[1] = values[1];
            if (!(request->fFlags & TOVA_CONTENT_KEEP_POSITION))
                TBrowserPane_DeferScroll(self, -1, -1, -1);
            return 1;
        }
        // An opener that reports success but gives no content is turned into an error, so that the
        // post below does not carry a 0.
        if (result == 0)
            result = -1;
    }
    (void)TBrowser_PostContentError(BrowserOf(self), result, -1, self, request->fURL, request->fFlags & kPassedBits, 0,
                                    1);
    return 0;
}

// Opens over a copy because TContent_OpenForRequest empties the body of the request it is given,
// and the caller's request is const. On failure out_content is null and both values are 0.
int32_t TBrowserPane_DefaultOpenContent(TContentHub* hub, const TContentRequest* request, TContent** out_content,
                                        intptr_t out_values[2])
{
    *out_content = nullptr;
    out_values[0] = out_values[1] = 0;
    // The network's opener takes over what it keeps of the request.
    TContentRequest copy{};
    if (!TContentRequest_Copy(&copy, request))
        return TOVA_E_NOMEM;
    TContent* content = nullptr;
    const int32_t result = TContent_OpenForRequest(hub, &copy, &content);
    // Cleared before the result is looked at, so the copy is freed on both ways out.
    TContentRequest_Clear(&copy);
    if (result != TOVA_E_OK)
        return result;
    // The words are needed before the content reaches a pane: TBrowserPane_NotifySecurity reads
    // fBrowserWords without testing it.
    if (!TBrowserContent_GiveWords(content)) {
        TContent_Release(content);
        return TOVA_E_NOMEM;
    }
    // -1 means no state yet, and TBrowserPane_NotifySecurity posts nothing for it.
    content->fBrowserWords->fRequest.fSecurity = -1;
    *out_content = content;
    return TOVA_E_OK;
}

// Makes the content the pane's pending one, replacing another if there is one. The caller keeps
// its own reference and must release it. On 0 nothing in the pane has changed.
tova_bool TBrowserPane_SetNextContent(TBrowserPane* self, const TContent* content)
{
    // The pane's own content over the caller's load: what the pane changes
    // of it (its type, its flags) stays off the caller's.
    TContent* own = TBrowserContent_Duplicate(content);
    if (!own)
        return 0;
    // Comes after the duplicate succeeded, so running out of memory does not cost the pane the
    // content it was already waiting for.
    TBrowserPane_DropNextContent(self, TOVA_DROP_REPLACED);
    self->fNextContent = own;
    // TBrowserPane_SwitchContent overwrites fPaneFlag from this word, so the inline frame mark has
    // to travel in it. It is added rather than assigned because TBrowserPane_IsFragmentJump may
    // have left a mark here.
    self->fNextContentFlags |= self->fPaneFlag & TOVA_PANE_IFRAMEROOT;
    // The default drop resets these too, but it returns early when no content was pending, so they
    // are set here in any case.
    self->fNextContentSecurity = -1;
    self->fNextContentValues[0] = self->fNextContentValues[1] = 0;
    // A load that keeps the shown page's parameters takes its records along.
    if (Kernel_Generation().fPaneParamLists && self->fContent && (TContent_ByFlags(own) & kKeepsParams))
        TBrowserPane_CarryLocalParams(self);
    // TBrowserPane_DefaultDropNextContent takes this back with the same flag. If the content is
    // switched to instead, its end is counted by TBrowserPane_Progress or
    // TBrowserPane_AbortContent.
    Count(self, 1, own, TOVA_DOCPROGRESS_PASS);
    (void)TBrowser_PostPaneDocState(BrowserOf(self), self, 0);
    TBrowserPane_NotifySecurity(self, 1, 0);
    return 1;
}

void TBrowserPane_DropNextContent(TBrowserPane* self, int32_t reason)
{
    // Stored before the hook is looked up, so it is set whichever of the two does the drop.
    self->fDropReason = reason;
    if (self->fClass && self->fClass->fDropNextContent)
        self->fClass->fDropNextContent(self, reason);
    else
        TBrowserPane_DefaultDropNextContent(self, reason);
}

void TBrowserPane_DefaultDropNextContent(TBrowserPane* self, int32_t reason)
{
    TContent* content = self->fNextContent;
    if (!content)
        return;
    // The notice needs the content and its URL, and the count needs its flags, so both come before
    // the release.
    TBrowserPane_NotifySecurity(self, 1, 1);
    Count(self, -1, content, TOVA_DOCPROGRESS_PASS);
    // With TOVA_DROP_KEEP_CONTENT the pane lets go of its reference but does not ask the load to
    // stop.
    if (reason != TOVA_DROP_KEEP_CONTENT)
        TContent_Abort(content);
    TContent_Release(content);
    self->fNextContent = nullptr;
    self->fNextContentSecurity = -1;
    self->fNextContentValues[0] = self->fNextContentValues[1] = 0;
    TBrowserHistory* history = &self->fWindow->fHistory;
    // The history may have moved on to another entry since; only a transition to the entry this
    // pane was restoring is cancelled.
    if (self->fRestoringEntry && history->fTransitionEntry == self->fRestoringEntry)
        history->fTransitionEntry = tova_pix_nil;
    self->fRestoringEntry = tova_pix_nil;
    TBrowser_DropLocalParams(BrowserOf(self), self->fNextLocalParams);
    if (Kernel_Generation().fPaneParamLists)
        TBrowserPane_ClearLocalParams(self, TOVA_PANEPARAM_LOADING);
}

// Posts the security state of the pending or the shown content, each with its own record of what
// was posted last. It can be called at every step, since an unchanged state is not posted again.
void TBrowserPane_NotifySecurity(TBrowserPane* self, tova_bool pending, tova_bool aborting)
{
    TContent* content = pending ? self->fNextContent : self->fContent;
    int32_t* posted = pending ? &self->fNextContentSecurity : &self->fContentSecurity;
    if (!content || !TContent_URL(content))
        return;
    int32_t state = content->fBrowserWords->fRequest.fSecurity;
    // An abort is told only if a state was posted before. With 2 posted, an abort posts 6; with -1
    // posted, the content's own state decides, and -1 posts nothing.
    if (aborting && *posted != -1)
        state = 6;
    else if (state == -1)
        return;
    // 6, 7 and 8 are final: once one of them is posted, later states of the same content are held
    // back until the record is set to -1 again.
    if (state == *posted || *posted == 6 || *posted == 7 || *posted == 8)
        return;
    // Recorded only when the post succeeded, so a failed one is tried again at the next call.
    if (TBrowser_PostPaneState(BrowserOf(self), self, TContent_URL(content), state))
        *posted = state;
}

int32_t TBrowserPane_CheckNextContent(TBrowserPane* self, int32_t* out)
{
    TContent* next = self->fNextContent;
    constexpr uint32_t kReadyToShow = TOVA_SPEC_HAS_DATA | TOVA_SPEC_TYPE_KNOWN;
    // A content need not be complete to be shown: it is enough that data has arrived and its type
    // is known, both together. A finished one is ready without either flag.
    if (next && (TContent_CheckDone(next) || (next->fSpec->fFlags & kReadyToShow) == kReadyToShow)) {
        *out = 0;
        return 2;
    }
    TBrowserPane_NotifySecurity(self, next != nullptr, 0);
    return 0;
}

// One step of the pane: depot, then pending content, document chain, page maker and layout.
// Returns 2 when the pending content is ready for TBrowserPane_SwitchContent, else the chain's
// result with bit 0x1 for done. A stage with work left sets *out to 0.
int32_t TBrowserPane_Progress(TBrowserPane* self, int32_t* out)
{
    auto track = [&](int32_t stage, uint32_t since) {
        // The subtraction is unsigned, so it holds when the tick count wraps: from 0xFFFFFFF0 to
        // 0x10 it gives 32.
        const int32_t spent = int32_t(tovaGetTickCountPeer() - since);
        if (spent > self->fLongest[stage])
            self->fLongest[stage] = spent;
    };
    // Both ways out of this function must clear the hold again.
    self->fPaneFlag |= TOVA_PANE_PAINT_HOLD;
    uint32_t t = tovaGetTickCountPeer();
    *out = TPageDepot_Progress(&self->fPageDepot, tova_false);
    track(0, t);
    // The step ends here, so no more work goes into a page that is about to be replaced.
    if (TBrowserPane_CheckNextContent(self, out) == 2) {
        self->fPaneFlag &= ~TOVA_PANE_PAINT_HOLD;
        return 2;
    }
    t = tovaGetTickCountPeer();
    const int32_t chain = TNetDocChain_Progress(&self->fDocChain);
    if (chain & 0x1)
        self->fPaneFlag |= TOVA_PANE_NETDOCCHAIN_DONE;
    else
        *out = 0;
    track(1, t);
    // A pane that has not started has no page to make or lay out, but its chain and content are
    // still followed.
    if (TBrowserPane_IsStarted(self)) {
        t = tovaGetTickCountPeer();
        const bool made = (TPageMaker_Progress(&self->fPageMaker) & 0x1) != 0;
        if (!made)
            *out = 0;
        // The depot reports its findings, then, once the page is made, its check's log.
        (void)TPageDepot_PostNextVirus(&self->fPageDepot);
        // The flag lets this run once for a page, though the maker goes on reporting done at later
        // steps.
        if (made && !(self->fPaneFlag & TOVA_PANE_PAGEMAKER_DONE))
            TBrowserPane_PageDone(self);
        (void)TPageDepot_PostVirusLog(&self->fPageDepot);
        track(2, t);
        t = tovaGetTickCountPeer();
        if (!(TPageLayout_FormatStep(&self->fPageLayout) & 0x1))
            *out = 0;
        track(3, t);
    }
    TContent* content = self->fContent;
    // TBrowserPane_AbortContent tests and sets the same flag, so the end of a content is counted
    // once, whether it completes or is aborted.
    if (content && TContent_CheckDone(content) && !(self->fPaneFlag & TOVA_PANE_CONTENT_COUNTED)) {
        self->fPaneFlag |= TOVA_PANE_CONTENT_COUNTED;
        Count(self, -1, content, 0);
    }
    self->fPaneFlag &= ~TOVA_PANE_PAINT_HOLD;
    // Repainting waits until the hold is off and the stages of this step are through.
    if (self->fPaneFlag & TOVA_PANE_NEEDS_UPDATE)
        (void)TBrowserPane_RepaintNow(self);
    return chain;
}

void TBrowserPane_PageDone(TBrowserPane* self)
{
    // TBrowserPane_ApplyStop calls this without looking at the flag, so the test here keeps a page
    // from being counted out twice.
    if (self->fPaneFlag & TOVA_PANE_PAGEMAKER_DONE)
        return;
    self->fPageLayout.fAnchorIndex = -1;
    // A page without a title gets its fallback before the title goes into the visited links below.
    if (!self->fTitle)
        TBrowserPane_SetTitle(self, nullptr, 0);
    TBrowserWindow* w = self->fWindow;
    TContent* content = self->fContent;
    const tova_bool viewer = (w->fWindowFlag & TOVA_BRWIN_FLAG_VIEWER) != 0;
    // Ordinary windows record visits, viewer windows only with bit 0x2. The cast is reached only
    // after the viewer flag was found set, and the order of the tests must keep it so.
    if (content && (!viewer || (reinterpret_cast<TBrowserViewerWindow*>(w)->fViewerDisplayFlags & 0x2))) {
        TVisitedStore* visited = &w->fClass->fVisited;
        const tova_bool root = self == w->fRootPane;
        const int32_t charset = self->fDocChain.fParser != TOVA_PARSER_NONE ? self->fDocChain.fCharSet : -1;
        // The URL asked for as well as the one the page came from after redirections.
        const TFixedString asked = content->fSpec->fStartURL;
        const TFixedString reached = TContent_URL(content);
        // The two URLs are compared as handles. After a redirection both are recorded; when they
        // are one handle, only the second call records it.
        if (asked && asked != reached && TFixedString_Length(asked) > 0)
            TVisitedStore_Record(visited, asked, self->fTitle, charset, root);
        if (reached)
            TVisitedStore_Record(visited, reached, self->fTitle, charset, root);
    }
    self->fPaneFlag |= TOVA_PANE_PAGEMAKER_DONE;
    // Ends what TBrowserPane_Start, Rebuild or a fragment jump in a rebuilt type counted in.
    CountPage(self, -1, content);
}

// Sets up depot, layout and document chain in that order for the content already in fContent. On 0
// the steps taken have been undone and no page start was counted.
tova_bool TBrowserPane_Start(TBrowserPane* self, const intptr_t evaluator[2])
{
    if (TBrowserPane_IsStarted(self)) {
        TOVA_ASSERT_MSG(!TBrowserPane_IsStarted(self), "!TBrowserPane_IsStarted(self)");
        return 0;
    }
    TPageDepot_Tidy(&self->fPageDepot, tova_false);
    if (!TPageDepot_Setup(&self->fPageDepot, tova_false))
        return 0;
    if (!TPageLayout_Start(&self->fPageLayout)) {
        TPageDepot_Tidy(&self->fPageDepot, tova_false);
        return 0;
    }
    // An inline frame root must also get its inclusions back. If that fails the chain is already
    // open, so all three are undone, last one first.
    if (!TNetDocChain_Open(&self->fDocChain, self->fContent, evaluator) ||
        ((self->fPaneFlag & TOVA_PANE_IFRAMEROOT) && !TBrowserPane_ReinstallInclusions(self))) {
        TNetDocChain_Reset(&self->fDocChain);
        TPageLayout_Stop(&self->fPageLayout);
        TPageDepot_Tidy(&self->fPageDepot, tova_false);
        return 0;
    }
    // Clears the stop bits 0xE0000 among others, so a stop of the previous page does not carry
    // over to this one.
    self->fPaneFlag &= ~0xE0300u;
    CountPage(self, 1, self->fContent);
    self->fPaneFlag |= TOVA_PANE_STARTED;
    return 1;
}

// Sends unload events for this pane and the panes below it. Returns 0 when no pane wants one, with
// the unload marked done at once, and 1 when events went out and the caller has to wait for
// TPageEditor_CompleteUnload.
int32_t TBrowserPane_FireUnload(TBrowserPane* self, int32_t reason)
{
    TOVA_ASSERT_MSG(reason >= TOVA_PAGEEVENT_UNLOAD_BY_CHANGECONTENT && reason <= TOVA_PAGEEVENT_UNLOAD_BY_CLOSEWINDOW,
                    "tova_false");
    // A pane takes part once: it has started, has a document element and has neither unload mark.
    auto wants = [](const TBrowserPane* p) {
        return TBrowserPane_IsStarted(p) && !(p->fPaneFlag & (TOVA_PANE_UNLOAD_FIRED | TOVA_PANE_UNLOAD_DONE)) &&
               p->fDocChain.fHasRootElement;
    };
    // Counted in a walk of its own, because the firing pane's event carries the total and the
    // second walk changes the marks that the test reads.
    int32_t count = 0;
    (void)TPaneWalk_FindDown(self, [&](TBrowserPane* pane) {
        count += wants(pane) ? 1 : 0;
        return false;
    });
    if (count == 0) {
        self->fPaneFlag |= TOVA_PANE_UNLOAD_DONE;
        return 0;
    }
    (void)TPaneWalk_FindDown(self, [&](TBrowserPane* pane) {
        if (wants(pane)) {
            // With three panes wanting the event, the firing pane's own says 3 and the other two
            // say 0.
            const TPageEvent event{reason, pane, self, pane == self ? count : 0};
            TPageEditor_DispatchEvent(pane, &event);
            pane->fPaneFlag |= TOVA_PANE_UNLOAD_FIRED;
        }
        return false;
    });
    // TBrowserPane_SwitchContent reads the state from this pane alone, so the mark has to stand
    // here even if only panes below it had an event.
    if (!(self->fPaneFlag & TOVA_PANE_UNLOAD_FIRED)) {
        TOVA_ASSERT_MSG(self->fPaneFlag & TOVA_PANE_UNLOAD_FIRED, "self->fPaneFlag & TOVA_PANE_UNLOAD_FIRED");
        self->fPaneFlag |= TOVA_PANE_UNLOAD_FIRED;
    }
    return 1;
}

// Makes the pending content the shown one and starts its page. Returns 0 when done, -1 when there
// is nothing to switch to or the switch failed, and -2 while unload handlers are awaited; after -2
// the content is still pending and the call is to be repeated.
int32_t TBrowserPane_SwitchContent(TBrowserPane* self, const intptr_t evaluator[2])
{
    TContent* next = self->fNextContent;
    if (!next)
        return -1;
    TOVA_ASSERT_MSG(TContent_ContentType(next) != TOVA_MIME_UNDECIDED &&
                        TContent_ContentType(next) != TOVA_MIME_NONE,
                    "content_type != TOVA_MIME_UNDECIDED && content_type != TOVA_MIME_NONE");
    TOVA_ASSERT_MSG(evaluator != nullptr, "in_evaluator != tova_nil");
    // An empty reply does not replace the page: the pending content is dropped and the shown one
    // stays.
    if (TContent_IsError(next) && TContent_ErrorCode(next) == TOVA_CONTENT_E_EMPTY_REPLY) {
        TBrowserPane_DropNextContent(self, TOVA_DROP_REPOSTED);
        return -1;
    }
    // The marks make this happen once per switch, however often the call is repeated. Without
    // handlers only DONE is set and the switch goes on in this same call.
    if (!(self->fPaneFlag & (TOVA_PANE_UNLOAD_FIRED | TOVA_PANE_UNLOAD_DONE)))
        (void)TBrowserPane_FireUnload(self, 0);
    const uint32_t unload = self->fPaneFlag & (TOVA_PANE_UNLOAD_FIRED | TOVA_PANE_UNLOAD_DONE);
    if (unload == TOVA_PANE_UNLOAD_FIRED)
        return -2;
    // With handlers there are three rounds: FIRED alone waits, FIRED with DONE clears FIRED and
    // waits once more, then DONE alone lets the switch through.
    if (unload == (TOVA_PANE_UNLOAD_FIRED | TOVA_PANE_UNLOAD_DONE)) {
        self->fPaneFlag &= ~TOVA_PANE_UNLOAD_FIRED;
        return -2;
    }
    TBrowserWindow* w = self->fWindow;
    // The entry being left is updated while its page still exists; the deletion of the tree below
    // would take that away.
    TBrowserHistory_PaneUpdate(&w->fHistory, self, nullptr);
    if (!(self->fNextContentFlags & TOVA_PANE_KEEP_SUBPANES))
        TBrowserPane_DeleteTree(self, TOVA_PANE_RESET_NEW_CONTENT);
    // The reference moves from pending to shown, so nothing is retained or released and
    // fNextContent must be cleared below.
    self->fContent = next;
    self->fContentSecurity = self->fNextContentSecurity;
    self->fContentValues[0] = self->fNextContentValues[0];
    self->fContentValues[1] = self->fNextContentValues[1];
    self->fNextContent = nullptr;
    self->fNextContentSecurity = -1;
    self->fNextContentValues[0] = self->fNextContentValues[1] = 0;
    // Read now because fPaneFlag is overwritten below, while the history step after it still needs
    // to know.
    const tova_bool new_frame = (self->fPaneFlag & TOVA_PANE_NEWFRAME) != 0;
    uint32_t noscript = self->fPaneFlag & TOVA_PANE_NOSCRIPT;
    if (!(TContent_ByFlags(next) & TOVA_CONTENT_KEEP_NOSCRIPT))
        noscript = 0;
    // A parent without scripts wins over the content's own flags, so a frame cannot get scripts
    // back by loading another page.
    if (self->fParent && (self->fParent->fPaneFlag & TOVA_PANE_NOSCRIPT))
        noscript = TOVA_PANE_NOSCRIPT;
    // An assignment, not an addition: marks of the old page that are not carried over, such as
    // those of its unload, end here.
    self->fPaneFlag = (self->fNextContentFlags & ~TOVA_PANE_KEEP_SUBPANES) | noscript | TOVA_PANE_DONE;
    const tova_pix params = self->fNextLocalParams;
    // The two lists are exchanged, so the old page's records stay reachable in the pending slot
    // and can be dropped from there.
    self->fNextLocalParams = self->fPaneLocalParams;
    self->fPaneLocalParams = params;
    self->fNextContentFlags = 0;
    // A restored entry is gone back to, an ordinary load adds one, and the first content of a new
    // frame does neither.
    if (self->fRestoringEntry)
        TBrowserHistory_PaneRestore(&w->fHistory, self);
    else if (!new_frame)
        TBrowserHistory_PaneAdd(&w->fHistory, self);
    self->fRestoringEntry = tova_pix_nil;
    TBrowserPane_ApplySettings(self);
    if (!TBrowserPane_Start(self, evaluator)) {
        // The new content stays in fContent although its page did not start; aborting it counts it
        // out so that the window does not wait for it.
        TBrowserPane_AbortContent(self);
        return -1;
    }
    TBrowser* browser = BrowserOf(self);
    (void)TBrowser_PostPaneDocState(browser, self, 1);
    PostFocus(self, 0);
    if (TBrowserPane_IsFocusable(self))
        PostFocus(self, 2);
    // One buffer of 28672 bytes serves the whole browser. It is made when a root pane first shows
    // a page, and a failed allocation is tried again at a later switch.
    if (self == w->fRootPane && !browser->fWorkBuffer)
        browser->fWorkBuffer = tova_std_handle_alloc(kWorkBufferBytes);
    return 0;
}

void TBrowserPane_ApplySettings(TBrowserPane* self)
{
    // Starts from the window's settings every time, so bits added for an earlier browsing mode do
    // not pile up.
    self->fSettings = self->fWindow->fSettings;
    switch (self->fBrowsingMode) {
    case 0:
        break;
    case 1:
        // Sets bits 0 to 2 and 4 to 10. A window value of 0x008 becomes 0x7FF here but 0x7F8 in
        // mode 3, which leaves the low three bits as the window has them.
        self->fSettings.fFlagB |= 0x7F7;
        break;
    case 2:
        self->fSettings.fFlagB |= 0x7F7;
        // Has to follow the line above, or a bit just cleared could be set again.
        self->fSettings.fFlagB &= ~TOVA_SETTINGS_AUTO_FOCUS;
        break;
    case 3:
        self->fSettings.fFlagB |= 0x7F0;
        break;
    default:
        TOVA_ASSERT_MSG(0, "tova_false");
        break;
    }
    // The hook runs last, so it has the final word over window and mode.
    if (self->fClass->fSettingsHook)
        self->fClass->fSettingsHook(self);
}

// Applies stop flags to this pane alone; TBrowserPane_StopAll does it for the panes below as well.
// Dropping the pending content does not depend on a shown one, the other stops do.
void TBrowserPane_ApplyStop(TBrowserPane* self, uint32_t flags)
{
    self->fPaneFlag |= flags;
    if (flags & TOVA_PANE_ABORT)
        TBrowserPane_DropNextContent(self, TOVA_DROP_ABORT);
    if (self->fContent) {
        if (flags & TOVA_PANE_STOP_BUILD) {
            TNetDocChain_Stop(&self->fDocChain);
            TPageMaker_Stop(&self->fPageMaker);
            // A stopped page will not report itself made, so it is finished here; otherwise the
            // window would go on counting it as under way.
            TBrowserPane_PageDone(self);
        }
        if (flags & TOVA_PANE_ABORT)
            TBrowserPane_AbortContent(self);
        TPageDepot_StopInclusions(&self->fPageDepot, (flags & TOVA_PANE_STOP_DEPOT) != 0);
    }
    // States 3 and 4 outlast a stop; from any other the pane returns to its plain browsing mode.
    if (self->fBrowsingModeState != 3 && self->fBrowsingModeState != 4) {
        self->fBrowsingModeState = 0;
        self->fEffectiveBrowsingMode = self->fBrowsingMode;
    }
}

void TBrowserPane_StopAll(TBrowserPane* self, uint32_t flags)
{
    (void)TPaneWalk_FindDown(self, [flags](TBrowserPane* pane) {
        TBrowserPane_ApplyStop(pane, flags);
        return false;
    });
}

void TBrowserPane_AbortContent(TBrowserPane* self)
{
    TContent* content = self->fContent;
    if (!content)
        return;
    // The notice comes before the load is asked to stop, while the content's state is still that
    // of the running load.
    TBrowserPane_NotifySecurity(self, 0, 1);
    if (!(self->fPaneFlag & TOVA_PANE_CONTENT_COUNTED)) {
        self->fPaneFlag |= TOVA_PANE_CONTENT_COUNTED;
        Count(self, -1, content, 0);
    }
    // Only the load is stopped. The pane keeps its reference, and what has arrived stays as the
    // shown content.
    TContent_Abort(content);
}

// Makes a pending content from a null-terminated text. Type 0 means HTML, and the origin bits are
// replaced: flags 0x10400 become 0x10800. The load is left open for writing, so the caller ends it
// with TContent_FinishWrite, as TBrowserPane_ShowEmptyPage does.
tova_bool TBrowserPane_LoadText(TBrowserPane* self, TFixedString url, int32_t type, const char* text,
                                intptr_t value, uint32_t flags)
{
    (void)value;
    // The loads under way are stopped before the new content exists, so a failure further down
    // does not bring them back.
    TBrowserPane_ApplyStop(self, TOVA_PANE_ABORT);
    // Written here, so of no opener's hub.
    TContent* content = TBrowserContent_NewForURL(nullptr, url, type ? type : TOVA_MIME_TEXT_HTML,
                                                  (flags & ~kOriginBits) | kGenerated);
    if (!content)
        return 0;
    if (!TContent_WriteText(content, text, int32_t(tova_strlen(text)))) {
        TContent_Release(content);
        return 0;
    }
    const tova_bool set = TBrowserPane_SetNextContent(self, content);
    TContent_Release(content);
    if (!set)
        return 0;
    TBrowserPane_DeferScroll(self, -1, -1, -1);
    return 1;
}

tova_bool TBrowserPane_ShowEmptyPage(TBrowserPane* self, TFixedString url, uint32_t flags)
{
    // A handle of its own in both cases, so it can be deleted below without touching the caller's
    // URL.
    TFixedString blank = url ? FixedString_NewFS(url) : FixedString_NewCS("about:blank");
    if (!blank)
        return 0;
    const tova_bool shown = TBrowserPane_LoadText(self, blank, 0, "<html></html>", 0, flags);
    TFixedString_Delete(blank);
    // Only after success is there a pending content of this call to finish. It is the pane's
    // duplicate, but it lies over the same load the text was written to.
    if (shown)
        TContent_FinishWrite(self->fNextContent);
    return shown;
}

void TBrowserPane_Resize(TBrowserPane* self)
{
    TPageLayout_Resize(&self->fPageLayout);
    // Nothing is painted here; the next TBrowserPane_Progress sees the flag and repaints.
    self->fPaneFlag |= TOVA_PANE_NEEDS_UPDATE;
}

tova_bool TBrowserPane_LoadRequestInTarget(TBrowserPane* self, const char* target, int32_t kind,
                                           TContentRequest* request)
{
    TBrowserPane_PrepareRequest(self, request);
    // "_blank" is passed on as no name, just like a null target. The comparison is exact, so
    // "_BLANK" stays a name.
    const char* name = target && tova_strcmp(target, "_blank") == 0 ? nullptr : target;
    return TBrowser_PostOpenTarget(BrowserOf(self), nullptr, self, name, tova_handle_nil, kind, 0, request, nullptr,
                                   0, 0, nullptr);
}

void TBrowserPane_NotifyDocReady(TBrowserPane* self, int32_t which)
{
    TBrowserWindow* w = self->fWindow;
    if (which == 0) {
        TBrowserPane* selected = w->fSelectedPane;
        TBrowserPane* focused = w->fFocusedPane;
        // Focus moves here only if this pane lies within the selected one, or none is selected,
        // and no focusable pane within the selection has the focus already. A frame that finishes
        // late thus does not take the focus from another.
        if ((!selected || TBrowserPane_IsWithin(self, selected)) &&
            (!focused || !TBrowserPane_IsFocusable(focused) || (selected && !TBrowserPane_IsWithin(focused, selected))))
            (void)TBrowserWindow_MoveFocusTo(w, self, self->fFocusedEventTarget, 0, 0, 0);
    }
    PostFocus(self, which == 1 ? 3 : 2);
}

void TBrowserPane_ApplyConvParam(TBrowserPane* self, int32_t value1, int32_t value2)
{
    self->fDocChain.fConvParam[0] = value1;
    self->fDocChain.fConvParam[1] = value2;
}

namespace {

// Inline frames come back from these duplicates when the page is rebuilt.
void SaveInlineFrames(TBrowserPane* self, const int32_t conv[2])
{
    // Must run before the tree is deleted, since it needs the child panes. The conversion is saved
    // along with them for when they come back.
    if ((self->fPaneFlag & TOVA_PANE_IFRAME_PARENT) && self->fFirstChild)
        (void)TBrowserPane_SaveInlineFrames(self, conv[0], conv[1]);
}

// Builds the page of the current content again from what the pane holds.
void Rebuild(TBrowserPane* self, uint32_t stop, const int32_t* conv)
{
    if (stop) {
        // Each stop can set the browsing mode state back to 0, and a rebuild should not change the
        // mode, so it is kept across the stop.
        const int32_t state = self->fBrowsingModeState;
        TBrowserPane_StopAll(self, stop);
        self->fBrowsingModeState = state;
        // The stop was only meant to clear the way; left set, the flag would mark the rebuilt page
        // as aborted.
        self->fPaneFlag &= ~TOVA_PANE_ABORT;
    }
    TBrowserPane_DeleteTree(self, TOVA_PANE_RESET_RELAYOUT);
    TBrowserPane_ApplySettings(self);
    TPageDepot_Tidy(&self->fPageDepot, tova_true);
    // When either fails the pane is left without the started mark and nothing is counted, so no
    // end is awaited for this page.
    if (!TPageDepot_Setup(&self->fPageDepot, tova_true) || !TPageLayout_Start(&self->fPageLayout)) {
        TPageDepot_Tidy(&self->fPageDepot, tova_false);
        return;
    }
    self->fPaneFlag &= ~TOVA_PANE_DONE;
    TNetDocChain_Restart(&self->fDocChain);
    if (conv)
        TBrowserPane_ApplyConvParam(self, conv[0], conv[1]);
    self->fPaneFlag |= TOVA_PANE_STARTED;
    // Only the page is counted. The content is the one already there and is not loaded again.
    CountPage(self, 1, self->fContent);
    PostFocus(self, 1);
    if (TBrowserPane_IsFocusable(self))
        PostFocus(self, 2);
}

}  // namespace

void TBrowserPane_Renovate(TBrowserPane* self, int32_t mode)
{
    // Without a content there is nothing to rebuild from, and a pane holding framesets is left as
    // it is.
    if (!self->fContent || (self->fPaneFlag & TOVA_PANE_FRAMESETS))
        return;
    SaveInlineFrames(self, self->fDocChain.fConvParam);
    if (mode == 1) {
        TPageLayout* layout = &self->fPageLayout;
        // A content with a fragment gets no deferred scroll here. Without one, the focused target
        // decides the place, and only with no focus are the old offsets used.
        if (!TContent_FragmentText(self->fContent)) {
            if (self->fFocusedEventTarget)
                TBrowserPane_DeferScroll(self, -1, -1,
                                         TPageDepot_FocusedTargetIndex(&self->fPageDepot, self->fFocusedEventTarget));
            else
                TBrowserPane_DeferScroll(self, layout->fScrollX, layout->fScrollY, -1);
        }
        // Worked out before the rebuild, because the index is looked up in the depot that the
        // rebuild tidies. Without a focus the last focused target serves.
        layout->fAnchorIndex = TPageDepot_FocusedTargetIndex(
            &self->fPageDepot, self->fFocusedEventTarget ? self->fFocusedEventTarget : self->fLastFocusedEventTarget);
        Rebuild(self, 0, nullptr);
        return;
    }
    // Modes other than 1 stop everything first and do not keep the position.
    Rebuild(self, kStopAll, nullptr);
}

void TBrowserPane_ChangeConvParam(TBrowserPane* self, int32_t value1, int32_t value2)
{
    if (!self->fContent || (self->fPaneFlag & TOVA_PANE_FRAMESETS))
        return;
    const int32_t conv[2] = {value1, value2};
    // Saved with the new conversion, not the chain's present one, so the inline frames come back
    // in the same conversion as their parent.
    SaveInlineFrames(self, conv);
    // Stops less than kStopAll: bit 0x80000 is left out. The conversion is set after the chain has
    // restarted.
    Rebuild(self, 0x60000, conv);
}

}  // namespace tova2
