// Browser panes: records, tree, walk and limits (see tova_browser_pane.h).
#include "tova/libwww/browser/tova_browser_pane.h"

#include "tova/libtova/clib/tova_clib.h"
#include "tova/libtova/memory/tova_memory.h"
#include "tova/libwww/browser/tova_browser_app.h"
#include "tova/libwww/browser/tova_depot_script.h"
#include "tova/libwww/browser/tova_pane_localparam.h"

#include "kernel/generation.h"

namespace tova2 {

// The markup readers' saturating a x b / x (tova_www_util.h, whose header
// brings that module's own browser stand-ins).
int32_t WWWUtil_ScaleRatio(int32_t a, int32_t b, int32_t x);

namespace {

// Must not contain TOVA_PANE_FREE, or TBrowserPane_Alloc would hand the same preallocated pane out
// again.
constexpr uint32_t kFreshFlags = TOVA_PANE_DONE;

TBrowser* BrowserOf(const TBrowserPane* self) { return self->fClass->fBrowser; }

// Serves both a new pane, whose zeroed handle is skipped, and one being disposed of. The handle is
// set to nil after the free, so a second call finds nothing to free.
void ResetFrameSet(TBrowserPane* self)
{
    TFrameSetLengths_Reset(&self->fFrameSet, 0);
    if (self->fFrameAttributes)
        tova_std_handle_free(self->fFrameAttributes);
    self->fFrameAttributes = tova_handle_nil;
    self->fFrameSpacing = self->fFrameFocusIndex = 0;
}

// The window holds plain pointers to its panes, which would dangle once the pane is freed.
// fSelectedPane is not cleared here; TBrowserPane_Dispose takes care of it through
// TBrowserWindow_SelectPane.
void ClearWindowReferences(TBrowserPane* self)
{
    TBrowserWindow* w = self->fWindow;
    for (TBrowserPane*& ref : w->fPaneRef)
        if (ref == self)
            ref = nullptr;
    if (w->fFocusedPane == self)
        w->fFocusedPane = nullptr;
    if (w->fSelectionPane == self)
        w->fSelectionPane = nullptr;
}

// Needs fWindow set. Under TOVA_BROWSER_RULE_NO_MODES the pane gets mode 0 whatever the window
// says.
void TakeWindowMode(TBrowserPane* self)
{
    const TBrowser* browser = self->fClass ? self->fClass->fBrowser : nullptr;
    const bool modes = !(browser && (browser->fRules & TOVA_BROWSER_RULE_NO_MODES));
    self->fBrowsingMode = self->fEffectiveBrowsingMode = modes ? self->fWindow->fBrowsingMode : 0;
    self->fBrowsingModeState = 0;
}

// The sub-panes of `self` in post-order, then `self` itself when `with_self`.
template <typename Visit>
void PostOrder(TBrowserPane* self, tova_bool with_self, Visit visit)
{
    for (TBrowserPane* child = self->fFirstChild; child;) {
        // Read before the visit, because the visitor may free the child.
        TBrowserPane* next = child->fNext;
        PostOrder(child, 1, visit);
        child = next;
    }
    if (with_self)
        visit(self);
}

}  // namespace

// The zero fill leaves the allocation and reset hooks null, which selects the default behaviour. A
// given `preallocated` must hold TOVA_PANE_PREALLOCATED panes and outlive the class's use of them;
// each is marked free here so TBrowserPane_Alloc can find it.
void TBrowserPaneClass_Initialize(TBrowserPaneClass* self, TBrowser* browser, TBrowserPane* preallocated,
                                  TContentHub* opener_context, intptr_t value)
{
    tova_mem_fill(self, 0, int32_t(sizeof *self));
    self->fBrowser = browser;
    self->fLimit = TOVA_PANE_LIMIT;
    self->fOpenerContext = opener_context;
    self->fValue = value;
    self->fPreallocated = preallocated;
    self->fHistoryOpen = TBrowserPane_HistoryOpen;
    for (int32_t i = 0; preallocated && i < TOVA_PANE_PREALLOCATED; ++i)
        preallocated[i].fPaneFlag = TOVA_PANE_FREE;
}

// The class's default fHistoryOpen. A request without TOVA_CONTENT_BY_HISTORY gets -5 and leaves
// *out alone; otherwise *out is nulled and the history's own result is returned. out_values is not
// written in either case.
int32_t TBrowserPane_HistoryOpen(TBrowserPane* self, const TContentRequest* request, TContent** out,
                                 intptr_t out_values[2])
{
    if (!(request->fFlags & TOVA_CONTENT_BY_HISTORY))
        return -5;
    // The history opens the frame's content itself.
    *out = nullptr;
    (void)out_values;
    return TBrowserHistory_LoadSubPane(&self->fWindow->fHistory, self, request->fFlags, 0, 0);
}

void TBrowserPaneClass_Finalize(TBrowserPaneClass* self) { self->fPreallocated = nullptr; }

// Tries a free preallocated pane, then the class's fAlloc, then the heap, and returns zeroed
// memory from all three. TBrowserPane_Free retraces the choice by address and by fFree, so fAlloc
// and fFree must be set as a pair. Nothing is counted here; TBrowserPane_New does that.
TBrowserPane* TBrowserPane_Alloc(TBrowserPaneClass* cls)
{
    TBrowserPane* pane = nullptr;
    for (int32_t i = 0; cls->fPreallocated && i < TOVA_PANE_PREALLOCATED && !pane; ++i)
        if (cls->fPreallocated[i].fPaneFlag & TOVA_PANE_FREE)
            pane = &cls->fPreallocated[i];
    if (pane)
        tova_mem_fill(pane, 0, int32_t(sizeof *pane));
    else if (cls->fAlloc)
        pane = static_cast<TBrowserPane*>(cls->fAlloc(int32_t(sizeof(TBrowserPane))));
    else
        pane = static_cast<TBrowserPane*>(tova_std_memory_zeroalloc(int32_t(sizeof(TBrowserPane))));
    if (!pane)
        return nullptr;
    // The class's own allocator is not relied on to return zeroed memory.
    if (cls->fAlloc)
        tova_mem_fill(pane, 0, int32_t(sizeof *pane));
    pane->fClass = cls;
    pane->fPaneFlag = kFreshFlags;
    return pane;
}

void TBrowserPane_Free(TBrowserPane* self)
{
    TBrowserPaneClass* cls = self->fClass;
    // A preallocated pane is known by its address within the array and goes back by its flag
    // alone. Its other fields stay stale until TBrowserPane_Alloc zeroes them.
    if (cls->fPreallocated && self >= cls->fPreallocated && self < cls->fPreallocated + TOVA_PANE_PREALLOCATED) {
        TOVA_ASSERT_MSG(!(self->fPaneFlag & TOVA_PANE_FREE), "!(self->fPaneFlag & TOVA_PANE_FREE)");
        self->fPaneFlag = TOVA_PANE_FREE;
    } else if (cls->fFree) {
        cls->fFree(self);
    } else {
        tova_std_memory_free(self);
    }
}

// Sets fParent but does not link the pane into the parent's child list; the caller must. On null
// the caller still owns pane_handle, as the rollback in TBrowserPane_MakeFrames shows. Of the
// limits just the window's pane count is checked here; depth and class total are left to
// TBrowserPane_CanAddPanes.
TBrowserPane* TBrowserPane_New(TBrowserPaneClass* cls, TBrowserWindow* window, TBrowserPane* parent,
                               TDisplayHandle pane_handle)
{
    if (!window || window->fPaneCount >= window->fMaxPanes)
        return nullptr;
    TBrowserPane* self = TBrowserPane_Alloc(cls);
    if (!self)
        return nullptr;
    TBrowser* browser = cls->fBrowser;
    self->fPaneLocalParams = TBrowser_AddLocalParamNode(browser, window->fLocalParams);
    if (self->fPaneLocalParams != tova_pix_nil) {
        TOVA_ASSERT_MSG(!self->fNextLocalParams, "!obj->fNextLocalParams");
        self->fNextLocalParams = TBrowser_AddLocalParamNode(browser, window->fLocalParams);
    }
    // One test covers both nodes: if the first could not be made, fNextLocalParams is still nil
    // from the zeroed memory.
    if (self->fNextLocalParams == tova_pix_nil) {
        TBrowser_RemoveLocalParamNode(browser, self->fPaneLocalParams);
        TBrowserPane_Free(self);
        return nullptr;
    }
    // Counted after the last step that can fail, so the failure paths above have no counts to take
    // back.
    ++cls->fPaneTotal;
    ++window->fPaneCount;
    self->fNextContentFlags = 0;
    self->fParent = parent;
    self->fPaneHandle = pane_handle;
    if (parent) {
        // A sub-pane starts with the parent's window handle; TBrowserPane_AddInlineFrame replaces
        // it afterwards. Disabled scripting is inherited too, so a frame made later cannot run
        // what its parent may not.
        self->fWindowHandle = parent->fWindowHandle;
        self->fPaneFlag |= parent->fPaneFlag & TOVA_PANE_NOSCRIPT;
    }
    self->fWindow = window;
    // The root has depth 1 and its frames depth 2, the scale on which fMaxDepth is compared.
    self->fDepth = parent ? parent->fDepth + 1 : 1;
    self->fSettings = window->fSettings;
    self->fContentSecurity = self->fNextContentSecurity = -1;
    TNetDocChain_Initialize(&self->fDocChain, self);
    TPageDepot_Bind(&self->fPageDepot, &self->fClass->fBrowser->fDepotClass, self);
    // No settings word of the pane asks yet for a fragment's anchor to take
    // the focus.
    TPageLayout_Setup(&self->fPageLayout, nullptr, self);
    self->fPageMaker.fClass = nullptr;
    if (window->fDisplay && window->fDisplay->fSetPane)
        window->fDisplay->fSetPane(pane_handle, self);
    self->fFocusedEventTarget = self->fLastFocusedEventTarget = 0;
    self->fWords[0] = self->fWords[1] = 0;
    self->fTitle = nullptr;
    self->fNameStr = tova_handle_nil;
    ResetFrameSet(self);
    TakeWindowMode(self);
    return self;
}

// Asks ahead whether n sub-panes of this pane would fit. With 5 panes in a window that takes 6, n
// = 1 passes and n = 2 is refused; the class total and the depth of the new level must fit as
// well.
tova_bool TBrowserPane_CanAddPanes(const TBrowserPane* self, int32_t n)
{
    const TBrowserWindow* w = self->fWindow;
    // The oldest handsets' window refuses a pane only at its 32 slots.
    if (Kernel_Generation().fPaneLimitOnly32)
        return w->fPaneCount + n <= TOVA_BRWIN_MAX_PANES ? 1 : 0;
    return self->fClass->fPaneTotal + n <= self->fClass->fLimit && w->fPaneCount + n <= w->fMaxPanes &&
                   self->fDepth + 1 <= w->fMaxDepth
               ? 1
               : 0;
}

// Works in two passes, all sub-panes reset before the first is freed, so a reset can still reach
// its neighbours. With TOVA_PANE_RESET_DELETE `self` is freed too and the pointer is dead on
// return; it is not taken out of its parent's child list here. In the other modes `self` stays,
// without children.
void TBrowserPane_DeleteTree(TBrowserPane* self, int32_t mode)
{
    PostOrder(self, 0, [](TBrowserPane* p) { TBrowserPane_Reset(p, TOVA_PANE_RESET_DELETE); });
    TBrowserPane_Reset(self, mode);
    // Children are visited first to last, so the pane visited is its parent's first child: with A,
    // B and C, fFirstChild goes to B, then C, then null. The list is thus whole while
    // TBrowserPane_Dispose runs.
    PostOrder(self, 0, [](TBrowserPane* p) {
        // The parent's first child is the next one still there.
        if (p->fParent && p->fParent->fFirstChild == p)
            p->fParent->fFirstChild = p->fNext;
        TBrowserPane_Dispose(p);
    });
    if (mode == TOVA_PANE_RESET_DELETE) {
        TBrowserPane_Dispose(self);
        return;
    }
    self->fFirstChild = nullptr;
    TBrowserWindow* w = self->fWindow;
    // The emptied pane takes the focus when nobody has it and no pane is selected, or when it lies
    // within the selected one. The null test is separate because TBrowserPane_IsWithin answers 0
    // for a null ancestor.
    if (!w->fFocusedPane && (!w->fSelectedPane || TBrowserPane_IsWithin(self, w->fSelectedPane))) {
        w->fFocusedPane = self;
        TBrowserPane* child = self;
        // Records in each frameset above which child leads down to the focus: if `self` is the
        // third frame its parent gets index 2. The climb ends at the window's root or at the first
        // ancestor that is no frameset.
        for (TBrowserPane* up = self->fParent; up && (up->fPaneFlag & TOVA_PANE_FRAMESETS); up = up->fParent) {
            int32_t index = 0;
            TBrowserPane* c = up->fFirstChild;
            for (; c && c != child; c = c->fNext)
                ++index;
            up->fFrameFocusIndex = c ? index : 0;
            child = up;
            if (up == w->fRootPane)
                break;
        }
    }
    if (!w->fSelectionPane)
        w->fSelectionPane = self;
}

// The mode decides what survives. TOVA_PANE_RESET_RELAYOUT keeps the document chain, depot and
// content and redoes the rest; TOVA_PANE_RESET_NEW_CONTENT drops them to make way for the next
// content; TOVA_PANE_RESET_DELETE also drops the next content and the name, which
// TBrowserPane_Dispose asserts are gone.
void TBrowserPane_Reset(TBrowserPane* self, int32_t mode)
{
    TBrowser* browser = BrowserOf(self);
    TBrowserPane_PageDone(self);
    if (self->fClass->fResetHook)
        self->fClass->fResetHook(self);
    TPageMaker_Finalize(&self->fPageMaker, mode);
    self->fPaneFlag &= ~TOVA_PANE_RESET_CLEARED;
    TPageLayout_Stop(&self->fPageLayout);
    if (mode != TOVA_PANE_RESET_RELAYOUT) {
        // Modules are told while the depot still has its records, which TPageDepot_Tidy then takes
        // down.
        TPageDepot_NotifyModules(self->fPageDepot.fClass, self, mode == TOVA_PANE_RESET_DELETE);
        TPageDepot_Tidy(&self->fPageDepot, tova_false);
        TNetDocChain_Reset(&self->fDocChain);
    }
    self->fPaneFlag &= ~TOVA_PANE_STARTED;
    if (mode != TOVA_PANE_RESET_RELAYOUT && self->fContent) {
        TBrowserPane_AbortContent(self);
        TContent_Release(self->fContent);
        self->fContent = nullptr;
        self->fContentValues[0] = self->fContentValues[1] = 0;
    }
    if (mode == TOVA_PANE_RESET_NEW_CONTENT) {
        // For these kinds of load, records the next set lacks are moved over from the current one.
        // This must come before the drop below, which would destroy them.
        if (self->fNextContent && (TContent_ByFlags(self->fNextContent) & 0xC0000u))
            TBrowserPane_MergeLocalParams(self, self->fPaneLocalParams, self->fNextLocalParams);
        TBrowser_DropLocalParams(browser, self->fPaneLocalParams);
        if (Kernel_Generation().fPaneParamLists) {
            // The arriving content becomes the shown document: its records
            // become the current ones.
            TBrowserPane_ClearLocalParams(self, TOVA_PANEPARAM_CURRENT);
            // A move, not a copy: the current list was cleared just before, and nulling the
            // loading slot leaves the records with a single owner.
            self->fParamLists[TOVA_PANEPARAM_CURRENT] = self->fParamLists[TOVA_PANEPARAM_LOADING];
            self->fParamLists[TOVA_PANEPARAM_LOADING] = nullptr;
        }
    } else if (mode == TOVA_PANE_RESET_DELETE) {
        TBrowser_DropLocalParams(browser, self->fPaneLocalParams);
        TBrowserPane_DropNextContent(self, TOVA_DROP_RESET);
        TBrowserPane_ClearLocalParams(self, TOVA_PANEPARAM_CURRENT);
        TBrowserPane_ClearLocalParams(self, TOVA_PANEPARAM_LOADING);
    }
    TBrowser_CancelPaneCommands(browser, self, uintptr_t(mode));
    self->fFocusedEventTarget = self->fLastFocusedEventTarget = 0;
    // With new content the title is freed without a call to the display, so the caption is not
    // blanked here. The other modes go through TBrowserPane_SetTitle, which passes the display an
    // empty text.
    if (mode == TOVA_PANE_RESET_NEW_CONTENT) {
        tova_std_memory_free(self->fTitle);
        self->fTitle = nullptr;
        self->fSettings = self->fWindow->fSettings;
    } else {
        TBrowserPane_SetTitle(self, nullptr, 0);
        if (mode == TOVA_PANE_RESET_RELAYOUT) {
            self->fSettings = self->fWindow->fSettings;
        } else {
            // The name and the window's references to the pane survive new content and relayout,
            // so a frame can still be found by its name after it navigates.
            if (self->fNameStr)
                TFixedString_Delete(self->fNameStr);
            self->fNameStr = tova_handle_nil;
            ClearWindowReferences(self);
        }
    }
    if (mode != TOVA_PANE_RESET_RELAYOUT)
        TakeWindowMode(self);
    for (int32_t& longest : self->fLongest)
        longest = 0;
}

// Expects a pane already reset with TOVA_PANE_RESET_DELETE; the assertions check what that reset
// leaves behind. Sub-panes are not looked at, so they must have been disposed of earlier. The
// window pointer is fetched first and the pane's memory goes last, since every step between reads
// the pane.
void TBrowserPane_Dispose(TBrowserPane* self)
{
    TBrowserWindow* w = self->fWindow;
    TOVA_ASSERT_MSG(!TBrowserPane_IsStarted(self), "!TBrowserPane_IsStarted(self)");
    TOVA_ASSERT_MSG((self->fPaneFlag & (TOVA_PANE_NETDOCCHAIN_DONE)) != 0,
                    "(self->fPaneFlag & (TOVA_PANE_NETDOCCHAIN_DONE)) != TOVA_FLAG_NONE");
    TOVA_ASSERT_MSG((self->fPaneFlag & (TOVA_PANE_PAGEMAKER_DONE)) != 0,
                    "(self->fPaneFlag & (TOVA_PANE_PAGEMAKER_DONE)) != TOVA_FLAG_NONE");
    TOVA_ASSERT_MSG(!self->fTitle, "!self->fTitle");
    TOVA_ASSERT_MSG(!self->fNameStr, "!self->fNameStr");
    TOVA_ASSERT_MSG(!self->fContent, "!self->fContent");
    TOVA_ASSERT_MSG(!self->fNextContent, "!self->fNextContent");
    self->fPageMaker.fClass = nullptr;
    TPageLayout_Teardown(&self->fPageLayout);
    if (w->fSelectedPane == self)
        (void)TBrowserWindow_SelectPane(w, nullptr);
    // The root's display pane is left alone here. An inline frame has a window handle of its own
    // and is destroyed with both handles, a frameset's frame with its pane handle alone.
    if (self != w->fRootPane && w->fDisplay) {
        if (self->fPaneFlag & TOVA_PANE_IFRAMEROOT) {
            if (w->fDisplay->fDestroyInlineFrame)
                w->fDisplay->fDestroyInlineFrame(self->fWindowHandle, self->fPaneHandle);
        } else if (w->fDisplay->fDestroyPane) {
            w->fDisplay->fDestroyPane(self->fPaneHandle);
        }
    }
    ResetFrameSet(self);
    TBrowser* browser = BrowserOf(self);
    TBrowser_RemoveLocalParamNode(browser, self->fPaneLocalParams);
    TBrowser_RemoveLocalParamNode(browser, self->fNextLocalParams);
    TBrowserPane_ClearLocalParams(self, TOVA_PANEPARAM_CURRENT);
    TBrowserPane_ClearLocalParams(self, TOVA_PANEPARAM_LOADING);
    // Takes back exactly the two counts TBrowserPane_New added; TBrowserPane_CanAddPanes depends
    // on them.
    --self->fClass->fPaneTotal;
    --w->fPaneCount;
    TBrowserPane_Free(self);
}

// Returns null with `self` unchanged when no pane can be made, since the parent flag is set after
// that check. The four rectangle words are copied as given.
TBrowserPane* TBrowserPane_AddInlineFrame(TBrowserPane* self, const int32_t rect[4], TDisplayHandle window_handle,
                                          TDisplayHandle pane_handle)
{
    TBrowserPane* sub = TBrowserPane_New(self->fClass, self->fWindow, self, pane_handle);
    if (!sub)
        return nullptr;
    TBrowserPane_SetFrameMargins(sub, -1, -1, 0);
    self->fPaneFlag |= TOVA_PANE_IFRAME_PARENT;
    TBrowserPane** at = &self->fFirstChild;
    // Appended at the end, so siblings stand in order of creation. The saved-frame paths count
    // later siblings and rely on a rebuilt page adding its frames in the same order.
    while (*at)
        at = &(*at)->fNext;
    *at = sub;
    sub->fWindowHandle = window_handle;
    sub->fNextContentFlags = TOVA_PANE_IFRAMEROOT;
    sub->fPaneFlag |= TOVA_PANE_NEWFRAME | TOVA_PANE_IFRAMEROOT;
    for (int32_t i = 0; i < 4; ++i)
        sub->fFrameRect[i] = rect[i];
    return sub;
}

void TBrowserPane_SetFrameMargins(TBrowserPane* self, int32_t margin1, int32_t margin2, int32_t scrolling)
{
    TPageLayout_SetFrameMargins(&self->fPageLayout, margin1, margin2, scrolling);
}

void TBrowserPane_GetFrameMargins(const TBrowserPane* self, int32_t* margin1, int32_t* margin2, int32_t* scrolling)
{
    TPageLayout_GetFrameMargins(&self->fPageLayout, margin1, margin2, scrolling);
}

// A pane counts as within itself.
tova_bool TBrowserPane_IsWithin(const TBrowserPane* self, const TBrowserPane* ancestor)
{
    if (!ancestor)
        return 0;
    for (const TBrowserPane* p = self; p; p = p->fParent)
        if (p == ancestor)
            return 1;
    return 0;
}

// A frameset or a pane without content cannot take the focus, nor can one whose parser is not
// settled yet. HTML decides by its own document flag; documents of other parsers qualify as they
// are.
tova_bool TBrowserPane_IsFocusable(const TBrowserPane* self)
{
    if ((self->fPaneFlag & TOVA_PANE_FRAMESETS) || !self->fContent)
        return 0;
    const int32_t parser = self->fDocChain.fParser;
    if (parser == TOVA_PARSER_NONE || parser == TOVA_PARSER_MODE_SELECTOR)
        return 0;
    if (parser == TOVA_PARSER_HTML || parser == TOVA_PARSER_SMALLHTML)
        return (self->fDocChain.fDocFlags & TOVA_DOC_FOCUSABLE) ? 1 : 0;
    return 1;
}

// The copy is made first, so a failed allocation keeps the old title and `text` may even be the
// pane's own fTitle. Null text shows an empty caption but leaves fTitle null, which keeps "no
// title" apart from an empty one.
void TBrowserPane_SetTitle(TBrowserPane* self, const char* text, int32_t value)
{
    const int32_t length = text ? int32_t(tova_strlen(text)) : 0;
    auto* copy = static_cast<char*>(tova_std_memory_alloc(length + 1));
    if (!copy)
        return;
    tova_mem_copy(copy, text ? text : "", length);
    copy[length] = 0;
    tova_std_memory_free(self->fTitle);
    self->fTitle = nullptr;
    const TBrowserDisplayInterface* display = self->fWindow->fDisplay;
    if (display && display->fSetTitle)
        display->fSetTitle(self->fPaneHandle, copy, value);
    if (text)
        self->fTitle = copy;
    else
        tova_std_memory_free(copy);
}

TFixedString TBrowserPane_ContentURL(const TBrowserPane* self)
{
    return self->fContent ? TContent_URL(self->fContent) : tova_handle_nil;
}

// Returns 0 both without content and for content with none of these bits set.
uint32_t TBrowserPane_ContentOrigin(const TBrowserPane* self)
{
    return self->fContent ? TContent_ByFlags(self->fContent) & 0x3C00u : 0;
}

uint32_t TBrowserPane_ContentFlags(const TBrowserPane* self)
{
    return self->fContent ? TContent_By(self->fContent) : 0;
}

void TBrowserPane_GetScrollPos(const TBrowserPane* self, int32_t* x, int32_t* y)
{
    *x = self->fPageLayout.fScrollX;
    *y = self->fPageLayout.fScrollY;
}

void TBrowserPane_ScrollTo(TBrowserPane* self, int32_t x, int32_t y)
{
    TPageLayout_MoveScroll(&self->fPageLayout, x, y, 1);
}

void TBrowserPane_ScrollBy(TBrowserPane* self, int32_t dx, int32_t dy)
{
    TPageLayout_ScrollBy(&self->fPageLayout, dx, dy, 1);
}

void TBrowserPane_DeferScroll(TBrowserPane* self, int32_t x, int32_t y, int32_t anchor)
{
    TPageLayout_SetPendingScroll(&self->fPageLayout, x, y, anchor);
}

namespace {
// Length 10 at half of TOVA_MAG_ONE gives 5. A length of 0 stays 0, while another length that
// scales down to 0 is raised to 1, so a thin line does not vanish at small magnification.
int32_t Scale(int32_t length, int32_t ratio)
{
    if (length == 0)
        return 0;
    const int32_t scaled = WWWUtil_ScaleRatio(length, ratio, TOVA_MAG_ONE);
    return scaled == 0 ? 1 : scaled;
}
}  // namespace

int32_t TBrowserPane_MagScale(const TBrowserPane* self, int32_t length) { return Scale(length, self->fSettings.fMag); }

int32_t TBrowserPane_TextMagScale(const TBrowserPane* self, int32_t length)
{
    return Scale(length, self->fSettings.fTextMag);
}

void TPaneWalk_Begin(TPaneWalk* self, TBrowserPane* pane, int32_t direction)
{
    self->fPane = pane;
    self->fDirection = direction;
    self->fVisited = 0;
}

// Reports each pane once going down and once going up. For root R with children A and B: R down, A
// down, A up, B down, B up, R up. The result is 1 on entering a first child, -1 on returning to a
// parent and 0 otherwise. The step has no end of its own: begun at a sub-pane it would climb on
// into siblings, so the caller must stop, for instance with TPaneWalk_IsBack.
int32_t TPaneWalk_Step(TPaneWalk* self, TBrowserPane** out_pane, int32_t* out_direction)
{
    int32_t result = 0;
    if (!self->fVisited) {
        self->fVisited = 1;
    } else if (self->fDirection == TOVA_DOWN) {
        if (self->fPane->fFirstChild) {
            self->fPane = self->fPane->fFirstChild;
            result = 1;
        } else {
            self->fDirection = TOVA_UP;
        }
    } else if (self->fPane->fNext) {
        self->fPane = self->fPane->fNext;
        self->fDirection = TOVA_DOWN;
    } else if (self->fPane->fParent) {
        self->fPane = self->fPane->fParent;
        result = -1;
    }
    *out_pane = self->fPane;
    *out_direction = self->fDirection;
    return result;
}

// fVisited is tested so that the starting position is not taken for a return before the first
// step.
tova_bool TPaneWalk_IsBack(const TPaneWalk* self, const TBrowserPane* pane, int32_t direction)
{
    return self->fVisited && self->fPane == pane && self->fDirection == direction ? 1 : 0;
}

// To be called while the pane is being visited downwards. Clearing fVisited makes the next step
// report the same pane again, now going up, and the walk passes on to its sibling.
void TPaneWalk_SkipChildren(TPaneWalk* self)
{
    TOVA_ASSERT_MSG(self->fDirection == TOVA_DOWN && self->fVisited, "self->fDirection == TOVA_DOWN && self->fVisited");
    self->fDirection = TOVA_UP;
    self->fVisited = 0;
}

// ---- Frames ------------------------------------------------------------------------------

namespace {

// Kinds other than percent and relative, unknown ones included, count as pixels.
int32_t SchemaKind(int32_t parsed)
{
    return parsed == TOVA_FRAMELEN_PERCENT    ? TOVA_FRAMESIZE_PERCENT
           : parsed == TOVA_FRAMELEN_RELATIVE ? TOVA_FRAMESIZE_RELATIVE
                                              : TOVA_FRAMESIZE_PIXELS;
}

// The entries of one length text, with the attribute words from `attributes`
// (three per entry; none: zeros).
void FillEntries(TFrameSetSchemaEntry* entries, int32_t count, TFixedString text, const int32_t* attributes)
{
    int32_t values[TOVA_FRAMESET_MAX_CELLS];
    int32_t kinds[TOVA_FRAMESET_MAX_CELLS];
    int32_t parsed = 0;
    if (text) {
        const auto* block = static_cast<const TFixedStringBlock*>(tova_std_handle_lock(text));
        // The first call has no arrays and just counts; the second stores, and runs when the count
        // fits. A text with too many lengths therefore cannot write past the arrays.
        parsed = WWWUtil_ParseFrameLengths(block->fText, block->fLength, nullptr, nullptr);
        if (parsed <= TOVA_FRAMESET_MAX_CELLS)
            (void)WWWUtil_ParseFrameLengths(block->fText, block->fLength, values, kinds);
        tova_std_handle_unlock(text);
    }
    for (int32_t i = 0; i < count; ++i) {
        // Entries the text does not cover become a relative share of 1: with count 3 and two
        // parsed lengths the third gets it. Without text, or with more lengths than the arrays
        // hold, all entries do, which makes equal cells.
        const tova_bool known = i < parsed && parsed <= TOVA_FRAMESET_MAX_CELLS;
        entries[i].fLength = known ? values[i] : 1;
        entries[i].fKind = known ? SchemaKind(kinds[i]) : TOVA_FRAMESIZE_RELATIVE;
        for (int32_t k = 0; k < 3; ++k)
            entries[i].fUnused[k] = attributes ? attributes[3 * i + k] : 0;
    }
}

}  // namespace

// Returns one zeroed block, header then entries, that the caller frees with tova_std_memory_free.
// Columns come before rows: with 2 columns and 3 rows there are 5 entries, the rows start at entry
// 2 and their attribute words at index 6. Null means counts outside 1 to TOVA_FRAMESET_MAX_CELLS,
// or no memory.
TFrameSetSchema* TBrowserPane_FrameSchema(TBrowserPane* self)
{
    const TFrameSetLengths& lengths = self->fFrameSet;
    const int32_t cols = lengths.fColCount;
    const int32_t rows = lengths.fRowCount;
    if (cols < 1 || rows < 1 || cols > TOVA_FRAMESET_MAX_CELLS || rows > TOVA_FRAMESET_MAX_CELLS)
        return nullptr;
    const int32_t size = int32_t(sizeof(TFrameSetSchema)) + (cols + rows) * int32_t(sizeof(TFrameSetSchemaEntry));
    auto* schema = static_cast<TFrameSetSchema*>(tova_std_memory_zeroalloc(size));
    if (!schema)
        return nullptr;
    schema->fFixed = 0;
    schema->fHorizontalCount = cols;
    schema->fVerticalCount = rows;
    schema->fSpacing = self->fFrameSpacing;
    const int32_t* attributes =
        self->fFrameAttributes ? static_cast<const int32_t*>(tova_std_handle_lock(self->fFrameAttributes)) : nullptr;
    TFrameSetSchemaEntry* entries = TFrameSetSchema_Entries(schema);
    FillEntries(entries, cols, lengths.fCols, attributes);
    FillEntries(entries + cols, rows, lengths.fRows, attributes ? attributes + 3 * cols : nullptr);
    if (attributes)
        tova_std_handle_unlock(self->fFrameAttributes);
    return schema;
}

// Makes all frames or none. The display first creates a handle for every cell in one call, then
// each handle gets a pane. Returns the number of cells, so 2 columns and 3 rows give 6, or 0 with
// `self` left without children.
int32_t TBrowserPane_MakeFrames(TBrowserPane* self)
{
    TBrowserWindow* w = self->fWindow;
    TBrowser* browser = BrowserOf(self);
    TFrameSetSchema* schema = TBrowserPane_FrameSchema(self);
    if (!schema)
        return 0;
    const int32_t cells = schema->fHorizontalCount * schema->fVerticalCount;
    auto* handles = static_cast<CDisplayPane**>(tova_std_memory_zeroalloc(cells * int32_t(sizeof(CDisplayPane*))));
    int32_t made = 0;
    using TMakeFramesProc = int32_t (*)(void*, TDisplayHandle, CDisplayPane*, const TFrameSetSchema*, CDisplayPane**);
    const auto make = w->fAWSDisplay ? reinterpret_cast<TMakeFramesProc>(w->fAWSDisplay->fSlots[kDisplay_CreateFramePanes])
                                     : nullptr;
    if (handles && make)
        made = make(w->fAWSWindow, self->fWindowHandle, reinterpret_cast<CDisplayPane*>(self->fPaneHandle), schema,
                    handles);
    tova_std_memory_free(schema);
    // A missing display slot or no memory for the handles also arrives here, as made is still 0,
    // and is reported as the same load error.
    if (made <= 0) {
        tova_std_memory_free(handles);
        (void)TBrowser_PostLoadError(browser, 0, 2, w, self, tova_handle_nil, 0);
        return 0;
    }
    TBrowserPane* last = nullptr;
    for (int32_t i = 0; i < cells; ++i) {
        TBrowserPane* sub = TBrowserPane_New(self->fClass, w, self, reinterpret_cast<TDisplayHandle>(handles[i]));
        if (!sub) {
            // Undoes a half-made set. If i is 2 of 4, panes 0 and 1 are linked already and
            // TBrowserPane_Dispose destroys their display panes; handles 2 and 3 never got a pane,
            // so the loop below destroys them directly.
            PostOrder(self, 0, [](TBrowserPane* p) { TBrowserPane_Reset(p, TOVA_PANE_RESET_DELETE); });
            PostOrder(self, 0, [](TBrowserPane* p) {
                if (p->fParent && p->fParent->fFirstChild == p)
                    p->fParent->fFirstChild = p->fNext;
                TBrowserPane_Dispose(p);
            });
            self->fFirstChild = nullptr;
            for (int32_t j = i; j < cells && w->fDisplay && w->fDisplay->fDestroyPane; ++j)
                w->fDisplay->fDestroyPane(reinterpret_cast<TDisplayHandle>(handles[j]));
            tova_std_memory_free(handles);
            return 0;
        }
        sub->fPaneFlag |= TOVA_PANE_NEWFRAME;
        (last ? last->fNext : self->fFirstChild) = sub;
        last = sub;
    }
    tova_std_memory_free(handles);
    TBrowserPane* first = self->fFirstChild;
    // A frameset pane cannot hold the focus itself, as TBrowserPane_IsFocusable shows, so it
    // passes to the first frame. With no focus at all, the first frame takes it unless the
    // selected pane lies outside `self`.
    if (w->fFocusedPane == self ||
        (!w->fFocusedPane && (!w->fSelectedPane || TBrowserPane_IsWithin(w->fSelectedPane, self))))
        w->fFocusedPane = first;
    if (w->fSelectionPane == self || !w->fSelectionPane)
        w->fSelectionPane = first;
    return cells;
}

// The display makes the window and must both report success and fill in the pointer. The new root
// remembers `self` as its opener and takes a reference of its own to the name. For kind 8 an empty
// page is shown, and just when that works is the next content told to keep the sub-panes.
TBrowserPane* TBrowserPane_NewWindow(TBrowserPane* self, TFixedString name, const char* url, int32_t kind)
{
    const TBrowserDisplayInterface* display = self->fWindow->fDisplay;
    TBrowserWindow* window = nullptr;
    if (!display || !display->fNewWindow || !display->fNewWindow(self->fWindow->fAWSWindow, url, &window) || !window)
        return nullptr;
    TBrowserPane* root = window->fRootPane;
    root->fOpener = self;
    if (root->fNameStr)
        TFixedString_Delete(root->fNameStr);
    root->fNameStr = name ? FixedString_NewFS(name) : tova_handle_nil;
    if (kind == 8 && TBrowserPane_ShowEmptyPage(root, tova_handle_nil, 0x500000))
        root->fNextContentFlags |= TOVA_PANE_KEEP_SUBPANES;
    return root;
}

void TBrowserPane_AbortScripts(TBrowserPane* self)
{
    TNetDocChain_StopScripts(&self->fDocChain);
    TPageDepot_StopScripts(&self->fPageDepot);
    TPageDepot_ResetModules(&self->fPageDepot);
}

tova_bool TBrowserPane_AbortScriptX(TBrowserPane* self, tova_bool disable)
{
    (void)TPaneWalk_FindDown(self, [disable](TBrowserPane* pane) {
        // Returning false keeps the search going, so no match ends it early. With `disable`,
        // frames added later are covered too, because TBrowserPane_New copies TOVA_PANE_NOSCRIPT
        // from the parent.
        TBrowserPane_AbortScripts(pane);
        if (disable) {
            pane->fPaneFlag |= TOVA_PANE_NOSCRIPT;
            pane->fPageDepot.fFlag |= TOVA_DEPOT_NO_REFRESH;
        }
        return false;
    });
    return 1;
}

// Gives -1 while no parser is chosen, as there is no document to ask.
int32_t TBrowserPane_DocCharSet(TBrowserPane* self, int32_t which)
{
    const TNetDocChain& chain = self->fDocChain;
    if (chain.fParser == TOVA_PARSER_NONE)
        return -1;
    if (which == 0)
        return chain.fCharSet;
    if (which == 1)
        return chain.fInternalCharSet;
    TOVA_ASSERT_MSG(0, "tova_false");
    return -1;
}

// ---- Local parameters --------------------------------------------------------------------

tova_bool TLocalParamRecord_Initialize(TLocalParamRecord* record, int32_t id, TLocalParamTidyProc tidy, int32_t size,
                                       TLocalParamCopyProc copy)
{
    // The header is 16 bytes in 32-bit records, wider here.
    if (size < int32_t(sizeof(TLocalParamRecord)))
        return 0;
    // Past the size check, which refuses a size below the header and leaves the record untouched.
    // `size` covers the whole record, header included. The flags start at 0, so
    // TBrowserPane_CloneLocalParams passes the record over until its owner sets
    // TOVA_LOCALPARAM_CLONED.
    record->fId = id;
    record->fTidy = tidy;
    record->fFlags = 0;
    record->fSize = size;
    record->fCopy = copy;
    return 1;
}

// Makes a new node holding copies of the records flagged TOVA_LOCALPARAM_CLONED, in their order.
// The caller owns the node and must remove it. If memory runs out the partial clone is removed and
// nil returned.
tova_pix TBrowserPane_CloneLocalParams(TBrowserPane* self, tova_pix node)
{
    TBrowser* browser = BrowserOf(self);
    TTree* tree = &browser->fLocalParams;
    const tova_pix clone = TBrowser_AddLocalParamNode(browser, self->fWindow->fLocalParams);
    if (clone == tova_pix_nil)
        return tova_pix_nil;
    for (tova_pix item = TTree_FirstChild(tree, node); item != tova_pix_nil; item = TTree_Next(tree, item)) {
        const TLocalParamRecord* from = TBrowser_LocalParamIn(TTree_LockItem(tree, item));
        const tova_bool copied = (from->fFlags & TOVA_LOCALPARAM_CLONED) != 0;
        const int32_t size = from->fSize;
        // Size and flags are read out and the lock given up before a node is added, so no pointer
        // into the tree is held across the allocation. The source is locked again for the copy.
        TTree_UnlockItem(tree, item);
        if (!copied)
            continue;
        const tova_pix copy = TTree_AddNode(tree, size + TBROWSER_LOCALPARAM_SLACK);
        if (copy == tova_pix_nil) {
            TBrowser_RemoveLocalParamNode(browser, clone);
            return tova_pix_nil;
        }
        from = TBrowser_LocalParamIn(TTree_LockItem(tree, item));
        TLocalParamRecord* to = TBrowser_LocalParamIn(TTree_LockItem(tree, copy));
        // A record whose bytes alone do not make a valid copy brings its own fCopy; the others are
        // copied byte for byte.
        if (from->fCopy)
            from->fCopy(browser, to, from);
        else
            tova_mem_copy(to, from, size);
        TTree_UnlockItem(tree, copy);
        TTree_UnlockItem(tree, item);
        TTree_ChainChildBefore(tree, clone, tova_pix_nil, copy);
    }
    return clone;
}

tova_pix TBrowserPane_CloneCurrentLocalParams(TBrowserPane* self)
{
    return TBrowserPane_CloneLocalParams(self, self->fPaneLocalParams);
}

// Moves records, it does not copy them, and the target wins: with ids 1 and 2 in `from` and 2 in
// `to`, 1 changes over and 2 stays behind in `from`. The caller must still dispose of what stays.
void TBrowserPane_MergeLocalParams(TBrowserPane* self, tova_pix from, tova_pix to)
{
    TBrowser* browser = BrowserOf(self);
    TTree* tree = &browser->fLocalParams;
    for (tova_pix item = TTree_FirstChild(tree, from); item != tova_pix_nil;) {
        // Read before the item may be unchained and so lose its place among its siblings.
        const tova_pix next = TTree_Next(tree, item);
        const int32_t id = TBrowser_LocalParamIn(TTree_LockItem(tree, item))->fId;
        TTree_UnlockItem(tree, item);
        if (TBrowser_LookupLocalParam(browser, id, to) == tova_pix_nil) {
            TTree_Unchain(tree, item);
            TTree_ChainChildBefore(tree, to, tova_pix_nil, item);
        }
        item = next;
    }
}

void TBrowserPane_RestoreLocalParams(TBrowserPane* self, tova_pix node)
{
    if (self->fNextLocalParams == tova_pix_nil)
        return;
    // Works on a clone, so `node` keeps its records for another restore. Those the pending set
    // already has stay in the clone and go with it.
    const tova_pix clone = TBrowserPane_CloneLocalParams(self, node);
    if (clone == tova_pix_nil)
        return;
    TBrowserPane_MergeLocalParams(self, clone, self->fNextLocalParams);
    TBrowser_RemoveLocalParamNode(BrowserOf(self), clone);
}

tova_bool TBrowserPane_PutLocalParam(TBrowserPane* self, const TLocalParamRecord* record, tova_bool pending)
{
    // Without a next content there is no load for a pending record to belong to, so it is refused.
    if (pending && !self->fNextContent)
        return 0;
    const tova_pix holder = pending ? self->fNextLocalParams : self->fPaneLocalParams;
    return TBrowser_StoreLocalParam(BrowserOf(self), record, record->fSize, holder) != tova_pix_nil ? 1 : 0;
}

// ---- Inline frames kept over a page rebuild ------------------------------------------------

namespace {

bool SharesInlineFrames(const TBrowserPane* self)
{
    return (BrowserOf(self)->fRules & TOVA_BROWSER_RULE_SHARED_IFRAMES) != 0;
}

// The lock lasts just for the copy. The result is a snapshot; changes to it reach the tree through
// WriteSaved.
TSavedInlineFrame ReadSaved(TTree* tree, tova_pix node)
{
    TSavedInlineFrame saved;
    tova_mem_copy(&saved, TTree_LockItem(tree, node), int32_t(sizeof saved));
    TTree_UnlockItem(tree, node);
    return saved;
}

void WriteSaved(TTree* tree, tova_pix node, const TSavedInlineFrame& saved)
{
    tova_mem_copy(TTree_LockItem(tree, node), &saved, int32_t(sizeof saved));
    TTree_UnlockItem(tree, node);
}

void ReleaseInclusions(TTree* tree, tova_pix list)
{
    for (tova_pix item = TTree_FirstChild(tree, list); item != tova_pix_nil; item = TTree_Next(tree, item)) {
        TSavedInclusion saved;
        tova_mem_copy(&saved, TTree_LockItem(tree, item), int32_t(sizeof saved));
        TTree_UnlockItem(tree, item);
        TContent_Release(saved.fContent);
    }
    // The list is not chained below the frame's node, which holds just its index, so removing that
    // node would not remove the list.
    TTree_Remove(tree, list);
}

// Gives back the content references below and at this node but leaves the nodes in the tree. Each
// record is blanked afterwards, so a second pass finds nothing to release twice.
void ReleaseSaved(TTree* tree, tova_pix node)
{
    for (tova_pix child = TTree_FirstChild(tree, node); child != tova_pix_nil; child = TTree_Next(tree, child))
        ReleaseSaved(tree, child);
    TSavedInlineFrame saved = ReadSaved(tree, node);
    TContent_Release(saved.fContent);
    if (saved.fInclusions != tova_pix_nil)
        ReleaseInclusions(tree, saved.fInclusions);
    saved = TSavedInlineFrame{};
    WriteSaved(tree, node, saved);
}

// The contents of the pane's page sub-resources as the saved node's list, in
// the order of the page depot; false without memory.
bool SaveInclusions(TTree* tree, TBrowserPane* pane, tova_pix node)
{
    TPageDepot* depot = &pane->fPageDepot;
    if (!depot->fInclusionRoot)
        return true;
    const tova_pix list = TTree_AddZeroNode(tree, int32_t(sizeof(int32_t)));  // a list head, no data
    if (list == tova_pix_nil)
        return false;
    // The list is entered in the frame's record before it is filled. If memory runs out midway,
    // ReleaseSaved still finds the part already built.
    TSavedInlineFrame saved = ReadSaved(tree, node);
    saved.fInclusions = list;
    WriteSaved(tree, node, saved);
    for (tova_pix pix = TTree_FirstChild(&depot->fTree, depot->fInclusionRoot); pix != tova_pix_nil;
         pix = TTree_Next(&depot->fTree, pix)) {
        TPageInclusion incl{};
        if (!TPageDepot_ReadInclusion(depot, pix, &incl) || !incl.fContent)
            continue;
        const tova_pix item = TTree_AddZeroNode(tree, int32_t(sizeof(TSavedInclusion)));
        if (item == tova_pix_nil)
            return false;
        TTree_ChainChildBefore(tree, list, tova_pix_nil, item);
        // The saved item's own reference, given back in ReleaseInclusions. It keeps the content
        // alive when the page depot is torn down.
        TContent_AddRef(incl.fContent);
        const TSavedInclusion kept{incl.fContent, incl.fRequestedType};
        tova_mem_copy(TTree_LockItem(tree, item), &kept, int32_t(sizeof kept));
        TTree_UnlockItem(tree, item);
    }
    return true;
}

// The inline frames below `pane` as children of `node`, in reverse order.
tova_bool SaveFrames(TTree* tree, TBrowserPane* pane, tova_pix node)
{
    for (TBrowserPane* child = pane->fFirstChild; child; child = child->fNext) {
        TOVA_ASSERT_MSG(child->fPaneFlag & TOVA_PANE_IFRAMEROOT, "child->fPaneFlag & TOVA_PANE_IFRAMEROOT");
        const tova_pix saved = TTree_AddZeroNode(tree, int32_t(sizeof(TSavedInlineFrame)));
        if (saved == tova_pix_nil)
            return 0;
        // Each frame is put in front of those saved before: A, B, C are stored as C, B, A. A
        // frame's place in the saved list is thus its number of later siblings, 2 for A, which is
        // how the paths below count.
        TTree_ChainChildAfter(tree, node, tova_pix_nil, saved);
        if (child->fContent) {
            // The record owns a duplicate, because the pane releases its own content when it is
            // reset for the rebuild.
            TContent* copy = TBrowserContent_Duplicate(child->fContent);
            if (!copy)
                return 0;
            TSavedInlineFrame record = ReadSaved(tree, saved);
            record.fContent = copy;
            WriteSaved(tree, saved, record);
        }
        if (SharesInlineFrames(pane) && !SaveInclusions(tree, child, saved))
            return 0;
        if (!SaveFrames(tree, child, saved))
            return 0;
    }
    return 1;
}

}  // namespace

// Runs when the saved record is dropped and releases the contents its nodes refer to, which
// removing the nodes would not do. The root is nil when saving stopped before it was made.
void TSavedInlineFrames_Tidy(TBrowser*, TLocalParamRecord* record)
{
    auto* saved = reinterpret_cast<TSavedInlineFrames*>(record);
    if (saved->fPaneRootPix != tova_pix_nil)
        ReleaseSaved(saved->fTree, saved->fPaneRootPix);
}

// The record holds plain values and a borrowed tree pointer, so there is nothing to release.
void TInlineFrameReinstall_Tidy(TBrowser*, TLocalParamRecord*) {}

// Saves the whole frame tree or nothing. The two values are kept beside it and come back from
// TBrowserPane_TakeSavedContent. Calling it on a pane without inline frames is an error of the
// caller and gives 0.
tova_bool TBrowserPane_SaveInlineFrames(TBrowserPane* self, int32_t value1, int32_t value2)
{
    if (!(self->fPaneFlag & TOVA_PANE_IFRAME_PARENT) || !self->fFirstChild) {
        TOVA_ASSERT_MSG(0, "(self->fPaneFlag & TOVA_PANE_IFRAME_PARENT) && self->fFirstChild");
        return 0;
    }
    TBrowser* browser = BrowserOf(self);
    TTree* tree = &browser->fLocalParams;
    TSavedInlineFrames record{};
    (void)TLocalParamRecord_Initialize(&record.fHead, TOVA_LOCALPARAM_SAVED_IFRAMES, TSavedInlineFrames_Tidy,
                                       int32_t(sizeof record), nullptr);
    record.fTree = tree;
    record.fConvParam[0] = value1;
    record.fConvParam[1] = value2;
    // The record is stored before the frames are saved, so any later failure is undone by dropping
    // it: its tidy procedure releases what was collected up to then.
    const tova_pix item = TBrowser_StoreLocalParam(browser, &record.fHead, int32_t(sizeof record), self->fPaneLocalParams);
    if (item == tova_pix_nil)
        return 0;
    const tova_pix root = TTree_AddZeroNode(tree, int32_t(sizeof(TSavedInlineFrame)));
    if (root == tova_pix_nil) {
        TBrowser_DropLocalParam(browser, item);
        return 0;
    }
    TTree_ChainChildBefore(tree, item, tova_pix_nil, root);
    // Written into the stored record, since the local one served just to create it.
    reinterpret_cast<TSavedInlineFrames*>(TBrowser_LocalParamIn(TTree_LockItem(tree, item)))->fPaneRootPix = root;
    TTree_UnlockItem(tree, item);
    if (!SaveFrames(tree, self, root)) {
        TBrowser_DropLocalParam(browser, item);
        return 0;
    }
    return 1;
}

// Climbs from `self` to the nearest pane holding a saved record and notes at each level how many
// siblings come later, ending with -1. The first of three frames in such a container gets {2, -1};
// a pane with a record of its own gets {-1}. On 0 the caller frees the path; -5 means no record
// was found and -6 no memory.
int32_t TBrowserPane_FindSavedContents(TBrowserPane* self, tova_pix* out_record, int32_t** out_path)
{
    *out_record = tova_pix_nil;
    *out_path = nullptr;
    TBrowser* browser = BrowserOf(self);
    // One entry more than the deepest nesting, for the closing -1. The loop below stops at this
    // bound as well.
    const int32_t room = (self->fWindow ? self->fWindow->fMaxDepth : TOVA_BRWIN_MAX_PANES) + 1;
    auto* path = static_cast<int32_t*>(tova_std_memory_alloc(room * int32_t(sizeof(int32_t))));
    if (!path)
        return -6;
    int32_t depth = 0;
    for (const TBrowserPane* p = self; p && depth < room; p = p->fParent, ++depth) {
        const tova_pix record = TBrowser_LookupLocalParam(browser, TOVA_LOCALPARAM_SAVED_IFRAMES, p->fPaneLocalParams);
        if (record != tova_pix_nil) {
            path[depth] = -1;
            *out_record = record;
            *out_path = path;
            return 0;
        }
        int32_t later = 0;
        for (const TBrowserPane* s = p->fNext; s; s = s->fNext)
            ++later;
        path[depth] = later;
    }
    tova_std_memory_free(path);
    return -5;
}

// Reads the path backwards, as it was written from the inside out. {2, -1} takes the root's first
// child and moves on twice; {-1} gives the root itself. The result is nil when the saved tree has
// no such place.
tova_pix TSavedFrameTree_WalkPath(TTree* tree, tova_pix record, const int32_t* path)
{
    const auto* head = reinterpret_cast<const TSavedInlineFrames*>(TBrowser_LocalParamIn(TTree_LockItem(tree, record)));
    tova_pix node = head->fPaneRootPix;
    TTree_UnlockItem(tree, record);
    int32_t levels = 0;
    while (path[levels] >= 0)
        ++levels;
    for (int32_t level = levels - 1; level >= 0 && node != tova_pix_nil; --level) {
        node = TTree_FirstChild(tree, node);
        for (int32_t i = 0; i < path[level] && node != tova_pix_nil; ++i)
            node = TTree_Next(tree, node);
    }
    return node;
}

tova_pix TSavedFrameTree_FindByURL(TTree* tree, tova_pix record, TFixedString url)
{
    const auto* head = reinterpret_cast<const TSavedInlineFrames*>(TBrowser_LocalParamIn(TTree_LockItem(tree, record)));
    const tova_pix root = head->fPaneRootPix;
    TTree_UnlockItem(tree, record);
    if (root == tova_pix_nil || !url)
        return tova_pix_nil;
    for (tova_pix node = TTree_FirstChild(tree, root); node != tova_pix_nil;) {
        const TSavedInlineFrame saved = ReadSaved(tree, node);
        // Handles are compared, not text, as fixed strings of equal text share one handle. The
        // first match in document-tree order wins.
        if (saved.fContent && TContent_URL(saved.fContent).fId == url.fId)
            return node;
        tova_pix next = TTree_FirstChild(tree, node);
        // Without a child the walk climbs until some ancestor has a next sibling. Stopping at the
        // root keeps it from running on into whatever is chained beside it.
        for (tova_pix up = node; next == tova_pix_nil && up != root; up = TTree_Parent(tree, up))
            next = TTree_Next(tree, up);
        node = next;
    }
    return tova_pix_nil;
}

namespace {

// The shared form: the record keeps its node and content, the request gets
// one more reference of it.
int32_t TakeSharedContent(TBrowserPane* self, TContent** out)
{
    TTree* tree = &BrowserOf(self)->fLocalParams;
    tova_pix record = tova_pix_nil;
    int32_t* path = nullptr;
    const int32_t found = TBrowserPane_FindSavedContents(self, &record, &path);
    if (found != 0)
        return found;
    const tova_pix node = TSavedFrameTree_WalkPath(tree, record, path);
    tova_std_memory_free(path);
    const TContent* content = node != tova_pix_nil ? ReadSaved(tree, node).fContent : nullptr;
    // A saved frame without content gives the same -5 as no record, so the caller loads the frame
    // afresh.
    if (!content)
        return -5;
    TContent_AddRef(const_cast<TContent*>(content));
    *out = const_cast<TContent*>(content);
    return 0;
}

}  // namespace

// Having nothing to restore counts as success; 0 is left for missing memory and for an inclusion
// the depot would not take. The saved list stays as it is and can serve another rebuild.
tova_bool TBrowserPane_RestoreSavedInclusions(TBrowserPane* self)
{
    TTree* tree = &BrowserOf(self)->fLocalParams;
    tova_pix record = tova_pix_nil;
    int32_t* path = nullptr;
    const int32_t found = TBrowserPane_FindSavedContents(self, &record, &path);
    if (found == -5)
        return 1;
    if (found != 0)
        return 0;
    tova_pix node = TSavedFrameTree_WalkPath(tree, record, path);
    tova_std_memory_free(path);
    const TFixedString url = self->fContent ? TContent_URL(self->fContent) : TFixedString{};
    if (node != tova_pix_nil) {
        const TContent* content = ReadSaved(tree, node).fContent;
        // The rebuilt page may hold its frames in another order. When the content saved at this
        // place has another URL, the whole saved tree is searched for the pane's own; a saved node
        // without content is taken by its place alone.
        if (content && TContent_URL(content).fId != url.fId)
            node = TSavedFrameTree_FindByURL(tree, record, url);
    }
    const tova_pix list = node != tova_pix_nil ? ReadSaved(tree, node).fInclusions : tova_pix_nil;
    if (list == tova_pix_nil)
        return 1;
    for (tova_pix item = TTree_FirstChild(tree, list); item != tova_pix_nil; item = TTree_Next(tree, item)) {
        TSavedInclusion saved;
        tova_mem_copy(&saved, TTree_LockItem(tree, item), int32_t(sizeof saved));
        TTree_UnlockItem(tree, item);
        TContent* content = saved.fContent;
        // The new inclusion's own reference, beside the one the saved list keeps. It is released
        // again at once if the depot refuses.
        TContent_AddRef(content);
        tova_pix made = tova_pix_nil;
        // A kept load has ended already: the window counts nothing for it.
        if (TPageDepot_NewInclusion(&self->fPageDepot, saved.fType, TContent_URL(saved.fContent), content,
                                    TOVA_PAGEINCL_FLAG_END_COUNTED, &made) != TOVA_E_OK) {
            TContent_Release(content);
            return 0;
        }
        TPageInclusion incl{};
        if (TPageDepot_ReadInclusion(&self->fPageDepot, made, &incl)) {
            incl.fInclusionType = -1;  // not bound yet: the page's request takes it as it stands
            TPageDepot_WriteInclusion(&self->fPageDepot, made, &incl);
        }
    }
    return 1;
}

// Hands the content saved for this frame to the caller, who then owns a reference. By default it
// is moved out of the record; under the sharing rule the record keeps its own and both conversion
// values are -1. -5 means nothing is saved for the frame.
int32_t TBrowserPane_TakeSavedContent(TBrowserPane* self, TContent** out, int32_t out_conv[2])
{
    if (SharesInlineFrames(self)) {
        out_conv[0] = out_conv[1] = -1;
        return TakeSharedContent(self, out);
    }
    TBrowser* browser = BrowserOf(self);
    TTree* tree = &browser->fLocalParams;
    int32_t path[TOVA_BRWIN_MAX_PANES + 1];
    int32_t depth = 0;
    tova_pix item = tova_pix_nil;
    // Unlike TBrowserPane_FindSavedContents this looks in the parent's parameters, so a record of
    // `self` is not considered. The path has the same form: the last frame in the container gets
    // {0, -1}, the first child in the reversed saved list.
    for (const TBrowserPane* p = self; p->fParent && item == tova_pix_nil; p = p->fParent) {
        if (depth >= TOVA_BRWIN_MAX_PANES)
            return -5;
        int32_t later = 0;
        for (const TBrowserPane* s = p->fNext; s; s = s->fNext)
            ++later;
        path[depth++] = later;
        item = TBrowser_LookupLocalParam(browser, TOVA_LOCALPARAM_SAVED_IFRAMES, p->fParent->fPaneLocalParams);
    }
    if (item == tova_pix_nil)
        return -5;
    path[depth] = -1;
    const auto* record = reinterpret_cast<const TSavedInlineFrames*>(TBrowser_LocalParamIn(TTree_LockItem(tree, item)));
    tova_pix node = record->fPaneRootPix;
    out_conv[0] = record->fConvParam[0];
    out_conv[1] = record->fConvParam[1];
    TTree_UnlockItem(tree, item);
    for (int32_t level = depth - 1; level >= 0 && node != tova_pix_nil; --level) {
        node = TTree_FirstChild(tree, node);
        for (int32_t i = 0; i < path[level] && node != tova_pix_nil; ++i)
            node = TTree_Next(tree, node);
    }
    if (node == tova_pix_nil)
        return -5;
    // Tree items are 4-aligned: the record is copied out and back, never read in place.
    TSavedInlineFrame saved = ReadSaved(tree, node);
    *out = saved.fContent;
    // Emptied so that the tidy procedure does not release what the caller now owns. A second call
    // for the same frame finds null and returns -5.
    saved.fContent = nullptr;
    WriteSaved(tree, node, saved);
    return *out ? 0 : -5;
}

tova_bool TBrowserPane_ReinstallFromSaved(TBrowserPane* self, const int32_t conv[2])
{
    // Shared frames keep everything in the container's record.
    if (SharesInlineFrames(self))
        return 1;
    // Leaves the conversion values with the pending parameters, while
    // TBrowserPane_ReinstallInclusions looks in the current ones. The record therefore takes
    // effect once the pending set has become the current one.
    TInlineFrameReinstall record{};
    (void)TLocalParamRecord_Initialize(&record.fHead, TOVA_LOCALPARAM_IFRAME_REINSTALL, TInlineFrameReinstall_Tidy,
                                       int32_t(sizeof record), nullptr);
    record.fTree = &BrowserOf(self)->fLocalParams;
    record.fConvParam[0] = conv[0];
    record.fConvParam[1] = conv[1];
    return TBrowser_StoreLocalParam(BrowserOf(self), &record.fHead, int32_t(sizeof record), self->fNextLocalParams) !=
                   tova_pix_nil
               ? 1
               : 0;
}

tova_bool TBrowserPane_ReinstallInclusions(TBrowserPane* self)
{
    if (SharesInlineFrames(self))
        return TBrowserPane_RestoreSavedInclusions(self);
    TBrowser* browser = BrowserOf(self);
    const tova_pix item =
        TBrowser_LookupLocalParam(browser, TOVA_LOCALPARAM_IFRAME_REINSTALL, self->fPaneLocalParams);
    // No record means the page was not rebuilt from saved frames, which is no failure.
    if (item == tova_pix_nil)
        return 1;
    TTree* tree = &browser->fLocalParams;
    const auto* record = reinterpret_cast<const TInlineFrameReinstall*>(TBrowser_LocalParamIn(TTree_LockItem(tree, item)));
    // Copied out so that the item is unlocked before the values are applied and the record is
    // dropped.
    const int32_t conv[2] = {record->fConvParam[0], record->fConvParam[1]};
    TTree_UnlockItem(tree, item);
    // Just the pair -1, -1 means no conversion; if one of them differs, both are applied.
    if (conv[0] != -1 || conv[1] != -1)
        TBrowserPane_ApplyConvParam(self, conv[0], conv[1]);
    // The record serves once. Left in place, it would apply the values again at the next call.
    TBrowser_DropLocalParam(browser, item);
    return 1;
}

}  // namespace tova2
