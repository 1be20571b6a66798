// Page depot: binding, the life cycle of a page, stop, the progress step, the
// page string pool, the meta refresh and the extension slot.
#include "tova/libwww/depot/tova_page_depot.h"
#include "tova/libwww/browser/tova_browser_script.h"
#include "tova/libwww/depot/tova_depot_image.h"
#include "tova/libwww/depot/tova_page_depot_input.h"
#include "tova/libwww/depot/tova_depot_image_view.h"
#include "tova/libwww/depot/tova_depot_listener.h"
#include "tova/libwww/depot/tova_page_depot_form.h"
#include "tova/libwww/depot/tova_page_depot_map.h"
#include "tova/libwww/depot/tova_page_depot_frame.h"
#include "tova/libwww/depot/tova_page_depot_timer.h"

#include <cstring>

#include "tova/libinet/content/tova_contentrequest.h"
#include "tova/libinet/content/tova_viruschecker.h"
#include "tova/libinet/tova_urlscheme.h"
#include "tova/libtova/i18n/tova_charset.h"
#include "tova/libtova/tank/tova_memory.h"
#include "tova/libtova/util/tova_www_url.h"
#include "tova/libwww/depot/tova_page_depot_font.h"
#include "tova/libwww/depot/tova_page_depot_inclusion.h"
#include "tova/libwww/nsplugin/tova_nsplugin.h"
#include "tova/libwww/nsplugin/tova_nsplugin_window.h"

namespace {

// Runs the depot of a page: it builds a tree with one root per kind of record, steps the work held
// there and takes it down again. The class and pane are bound first, because initialization reads
// both; the started flag is set only at its end, and stepping, stopping and keeping values do
// nothing without it. A tidy may keep the tree with its inclusions, and a restart then makes the
// other roots anew around them. The progress step returns the delay until it is next wanted,
// INT_MAX when nothing waits.
constexpr int32_t kPoolSlots = 16;

// An item of the page string pool: sixteen kinds, then sixteen values.
struct TPageStringPool {
    // The kind at an index tells how the value at the same index is released. New items come
    // zeroed with only slot 0 filled, so a zero kind has to read as free.
    uint8_t fKinds[kPoolSlots];
    uint32_t fValues[kPoolSlots];
};

// A sub-pane link: the frame's name and the child pane.
struct __attribute__((packed, aligned(4))) TPageSubPaneLink {
    // The link holds its own reference to the name, dropped in ReleaseSubPanes. The child pane is
    // only pointed at: releasing the link does not touch it.
    TFixedString fName;
    TBrowserPane* fChild;
};

// A root carries no data of its own; it is a one-byte item that serves as the parent of its
// records. A nil result means that memory ran out.
tova_pix NewRoot(TPageDepot* depot)
{
    TovaMemoryFromScope from(TOVA_MEMFROM_TPAGEDEPOT);
    return TTree_NewZeroItem(&depot->fTree, 1);
}

// The roots that a restart makes again, in the order of making; the inclusion
// root and the sub-pane root are handled apart.
tova_pix TPageDepot::* const kPageRoots[] = {
    &TPageDepot::fFocusTargetRoot, &TPageDepot::fLabelRoot,     &TPageDepot::fFormRoot,
    &TPageDepot::fEmbedRoot,       &TPageDepot::fFrameRoot,     &TPageDepot::fPageStyleRoot,
    &TPageDepot::fLooseStyleRoot,  &TPageDepot::fImageEntryRoot, &TPageDepot::fEventQueueRoot,
    &TPageDepot::fScriptRoot,      &TPageDepot::fTimerQueueRoot, &TPageDepot::fTimedTextRoot,
    &TPageDepot::fMarqueeRoot,     &TPageDepot::fMapEntryRoot,  &TPageDepot::fListenerTargetRoot,
};

// Removed by a tidy that keeps the inclusions, in this order. The timer queue,
// timed text and marquee roots are among them, although the restart makes new
// ones: leaving them would lose their records on every reload.
tova_pix TPageDepot::* const kKeepRemoved[] = {
    &TPageDepot::fStringPoolRoot, &TPageDepot::fFontRoot,       &TPageDepot::fFocusTargetRoot,
    &TPageDepot::fLabelRoot,      &TPageDepot::fFormRoot,       &TPageDepot::fEmbedRoot,
    &TPageDepot::fFrameRoot,      &TPageDepot::fPageStyleRoot,  &TPageDepot::fLooseStyleRoot,
    &TPageDepot::fImageEntryRoot, &TPageDepot::fEventQueueRoot, &TPageDepot::fScriptRoot,
    &TPageDepot::fTimerQueueRoot, &TPageDepot::fTimedTextRoot,  &TPageDepot::fMarqueeRoot,
    &TPageDepot::fMapEntryRoot,   &TPageDepot::fListenerTargetRoot, &TPageDepot::fSubPaneRoot,
};

// Gives the no-refresh flag or 0, for the caller to merge into fFlag. Binding and each tidy
// rewrite fFlag, so both ask again here.
uint32_t SuppressedRefresh(const TPageDepot* depot)
{
    if (depot->fClass && (depot->fClass->fFlag & TOVA_DEPOTCLASS_NO_AUTO_REFRESH)) return uint32_t(TOVA_DEPOT_NO_AUTO_REFRESH);
    // A third party's markup under the address of the page holding it (a feed
    // item's) would reload that page into its own frame, frame in frame.
    if (depot->fPane && depot->fPane->fScriptsOff) return uint32_t(TOVA_DEPOT_NO_AUTO_REFRESH);
    // Looking one level up is enough for a nest of frames: the parent's flag was worked out the
    // same way from its own parent.
    const TPageDepot* parent = TBrowserPane_PageDepot(TBrowserPane_ParentPane(depot->fPane));
    return parent && (parent->fFlag & TOVA_DEPOT_NO_AUTO_REFRESH) ? uint32_t(TOVA_DEPOT_NO_AUTO_REFRESH) : 0u;
}

// Handles are freed outright, while strings and URLs lose the one reference the pool took over.
// Values of other kinds hold nothing to release.
void ReleasePoolValue(uint8_t kind, uint32_t value)
{
    if (kind == TOVA_DEPOT_POOL_HANDLE)
        tova_std_handle_free(tova_handle{value});
    else if (kind == TOVA_DEPOT_POOL_STRING || kind == TOVA_DEPOT_POOL_URL)
        TFixedString_AddRefCount(TFixedString{value}, -1);
}

void ReleaseStringPool(TPageDepot* depot)
{
    if (!depot->fStringPoolRoot) return;
    for (tova_pix item = TTree_FirstChild(&depot->fTree, depot->fStringPoolRoot); item;
         item = TTree_Next(&depot->fTree, item)) {
        auto* pool = static_cast<TPageStringPool*>(TTree_LockItem(&depot->fTree, item));
        for (int32_t i = 0; i < kPoolSlots; ++i) {
            ReleasePoolValue(pool->fKinds[i], pool->fValues[i]);
            // A slot marked free is skipped by a later pass, so its value cannot be released
            // twice. The items themselves stay in the tree until the caller removes the root or
            // finalizes the tree.
            pool->fKinds[i] = TOVA_DEPOT_POOL_FREE;
        }
        TTree_UnlockItem(&depot->fTree, item);
    }
}

// The bag goes: the tallies of what was in it go too.
void FreeTallies(TPageDepot* depot)
{
    TPageDepotTally_Free(&depot->fInclusionURLs);
    TPageDepotTally_Free(&depot->fImageEntryKeys);
    TPageDepotTally_Free(&depot->fPageImageKeys);
    TPageDepotTally_Free(&depot->fMarqueeKeys);
}

void ReleaseSubPanes(TPageDepot* depot)
{
    if (!depot->fSubPaneRoot) return;
    tova_pix item;
    // The first child is fetched anew in each round, since the item just handled has been removed
    // and cannot lead to its neighbour.
    while ((item = TTree_FirstChild(&depot->fTree, depot->fSubPaneRoot))) {
        auto* link = static_cast<TPageSubPaneLink*>(TTree_LockItem(&depot->fTree, item));
        // The name is taken out and cleared while the item is locked, because the link may not be
        // read after the unlock.
        const TFixedString name = link->fName;
        link->fName = tova_handle_nil;
        TTree_UnlockItem(&depot->fTree, item);
        if (name) TFixedString_AddRefCount(name, -1);
        TTree_Remove(&depot->fTree, item);
    }
}

void CloseVirusChecker(TPageDepot* depot, int32_t keep)
{
    depot->fVirusNoticeCursor = tova_pix_nil;
    // With keep, the checker and its share in the window's progress count live on for the restart,
    // which opens no new one.
    if (keep) return;
    if (depot->fVirusChecker) TVirusChecker_Delete(depot->fVirusChecker);
    // The flag records that OpenVirusChecker added one to the window's progress count. Subtracting
    // without it would unbalance the count for a pane that never had a checker.
    if (depot->fVirusCheckFlag & TOVA_DEPOT_VIRUS_IN_PROGRESS)
        TBrowserWindow_CountDocumentProgress(depot->fPane ? depot->fPane->fWindow : nullptr, -1, depot->fPane,
                                             nullptr, 1);
    depot->fVirusChecker = nullptr;
    depot->fVirusCheckFlag = 0;
}

// Works without a result: a missing factory, an exempt pane or a checker that cannot be made all
// leave fVirusChecker nil, and the page starts anyway. Only the last of these is reported to the
// browser.
void OpenVirusChecker(TPageDepot* depot)
{
    depot->fVirusChecker = nullptr;
    depot->fVirusCheckFlag = 0;
    depot->fVirusNoticeCursor = tova_pix_nil;
    TBrowser* browser = TBrowserPane_Browser(depot->fPane);
    const auto* factory = static_cast<const TVirusCheckerFactory*>(TBrowser_VirusCheckerFactory(browser));
    if (!factory || TBrowserPane_ExemptsVirusCheck(depot->fPane)) return;
    TVirusChecker* checker = nullptr;
    const int32_t code = TVirusCheckerFactory_NewChecker(factory, TOVA_VIRUSCHECKER_URL, &checker);
    if (code != TOVA_E_OK) {
        (void)TBrowser_PostVirusCheckError(browser, 1, depot->fPane, nullptr, TBrowserPane_DocURL(depot->fPane), code);
        return;
    }
    depot->fVirusChecker = checker;
    TBrowserWindow_CountDocumentProgress(depot->fPane ? depot->fPane->fWindow : nullptr, +1, depot->fPane, nullptr, 1);
    // Set together with the count above, so that closing takes back exactly what was added.
    depot->fVirusCheckFlag |= TOVA_DEPOT_VIRUS_IN_PROGRESS;
}

void FinalizeStores(TPageDepot* depot)
{
    // Each flag says whether its part was begun in this start, and clearing both makes a second
    // call do nothing. The parts go in the reverse order of their making.
    if (depot->fStoreUp) ElementStyle_FinalizeStore(&depot->fElementStyle);
    if (depot->fDictUp) TCSSDict_Finalize(&depot->fStyleDict);
    depot->fStoreUp = 0;
    depot->fDictUp = 0;
}

// Undoes a failed initialisation: everything in the bag goes with it.
int32_t FailInitialize(TPageDepot* depot)
{
    // The stock pictures made so far hold decoded images of their own.
    if (depot->fInclusionRoot) TPageDepot_TidyInclusions(depot, 0);
    TPageDepot_TidyFonts(depot);
    ReleaseStringPool(depot);
    FinalizeStores(depot);
    // This goes for a failed restart too: the kept inclusions are lost with the tree, and the next
    // start has to pass restart as 0 to get a new one.
    TTree_Finalize(&depot->fTree);
    TPageDepot_FreeStepList(depot);
    FreeTallies(depot);
    for (tova_pix TPageDepot::*root : kKeepRemoved) depot->*root = tova_pix_nil;
    depot->fInclusionRoot = tova_pix_nil;
    depot->fDefaultFontPix = tova_pix_nil;
    // Everything but the refresh suppression is dropped, the kept flag included, so a later tidy
    // finds nothing to take down.
    depot->fFlag &= TOVA_DEPOT_NO_AUTO_REFRESH;
    // The fixed 0 is TPageDepot_Initialize's own failure result, so its failing steps can return
    // this call directly.
    return 0;
}

tova_bool MakeRoots(TPageDepot* depot, int32_t restart)
{
    const tova_pix kept = restart ? depot->fInclusionRoot : tova_pix_nil;
    // All roots are cleared before any is made. If memory runs out halfway, the rest read as nil,
    // and the releases in FailInitialize can test for that instead of following stale values from
    // before the restart.
    for (tova_pix TPageDepot::*root : kKeepRemoved) depot->*root = tova_pix_nil;
    depot->fInclusionRoot = kept;
    depot->fCurrentImageEntry = tova_pix_nil;

    if (!(depot->fStringPoolRoot = NewRoot(depot))) return tova_false;
    if (!(depot->fFontRoot = NewRoot(depot))) return tova_false;
    // A restart has its inclusion root already; making another would cut the page off from the
    // inclusions it kept.
    if (!restart && !(depot->fInclusionRoot = NewRoot(depot))) return tova_false;
    for (tova_pix TPageDepot::*root : kPageRoots)
        if (!(depot->*root = NewRoot(depot))) return tova_false;
    return (depot->fSubPaneRoot = NewRoot(depot)) != tova_pix_nil;
}

void FireRefresh(TPageDepot* depot)
{
    // Disarmed before the request is made, so one arming fires at most once, even when the request
    // fails.
    depot->fFlag &= ~TOVA_DEPOT_REFRESH_ARMED;
    TBrowserPane* pane = depot->fPane;
    const uint32_t flags = (depot->fFlag & TOVA_DEPOT_REFRESH_AT_ONCE) ? 0x8010000u : 0x10000u;
    const int32_t charset = TPageDepot_RequestCharset(depot);
    TContentRequest request;
    const TURLString url = depot->fRefreshURL;
    // Without a refresh URL the relative text is empty and resolves against the pane's document
    // URL, which is how a refresh naming only a delay reloads the page.
    TURLStringText text(url);
    if (TContentRequest_InitWithRelativeURL(&request, nullptr, flags, TOVA_CONTENT_METHOD_GET, tova_handle_nil,
                                            TURLString{TBrowserPane_DocURL(pane)}, url ? text.Text() : "",
                                            url ? text.Length() : 0, charset,
                                            TBrowser_PaneContent(TBrowserPane_Browser(pane), pane)) != TOVA_E_OK)
        return;  // a refresh that cannot be requested is dropped
    // Scheme 4 is not navigated to, but its request was initialized like the others and is still
    // tidied below.
    if (request.fScheme != 4) (void)TBrowserPane_RequestLocation(pane, pane, &request, nullptr, nullptr);
    TContentRequest_Tidy(&request);
}

}  // namespace

// ---- Binding and life cycle ------------------------------------------------------------------

void TPageDepot_BindClass(TPageDepot* depot, TPageDepotClass* klass, TBrowserPane* pane)
{
    // Class and pane must be in place before SuppressedRefresh runs, as it reads both.
    depot->fClass = klass;
    depot->fPane = pane;
    depot->fFlag = 0;
    depot->fFlag = SuppressedRefresh(depot);
    depot->fStyleFlag = 0;
    depot->fScriptPermission = 0;
    // A class that counts no extension gives nil procedures, which the extension functions below
    // take as nothing to do.
    depot->fExtension.fProcs = klass && klass->fExtensionCount ? klass->fExtension.fProcs : nullptr;
    depot->fExtension.fActive = 0;
    memset(depot->fExtension.fState, 0, sizeof(depot->fExtension.fState));
    depot->fImageSettings = TPageDepotImageSettings{0, -1, INT_MIN, tova_false, 0, 256, 0, 0, 0, tova_false,
                                                    INT_MAX, INT_MAX, 0, tova_false, 0, 2, 0, 0};
    // The pane's options turn kinds of pictures off (inline 0x1, backgrounds
    // 0x2, list markers 0x4) and animations with 0x10; the user's image
    // switches reach the pane through its window's settings. Backgrounds stay
    // on: the card viewer turns every kind off for its own window, yet draws
    // its card face from background pictures it holds as viewer items, which
    // only its img elements are given without a request.
    constexpr uint32_t kSwitchesTaken = 0x1u | 0x4u;
    const uint32_t options = TBrowserPane_Options(pane);
    // For example, options 0 with switches 0x7 give 0x7 & 0x5 = 0x5: inline pictures and list
    // markers go off, backgrounds stay on. Options 0x2 turn backgrounds off all the same, since
    // the mask applies to the switches alone. The last mask drops unrelated option bits such as
    // 0x10.
    depot->fImageSettings.fImagesOff = (options | (TBrowserPane_ImageSwitches(pane) & kSwitchesTaken)) & 0x7u;
    depot->fImageSettings.fFirstFrameOnly = (options & 0x10u) ? tova_true : tova_false;
}

int32_t TPageDepot_LanguageSetCharset(int32_t language_set) { return CharSet_LangSetArchetype(language_set); }

int32_t TPageDepot_DocumentCharset(const TPageDepot* depot, int32_t which)
{
    // A negative charset means that none is known. The pane's own comes first, then that of the
    // browser's language set, then US-ASCII, so the result is never negative.
    const int32_t charset = TBrowserPane_Charset(depot->fPane, which);
    if (charset >= 0) return charset;
    const int32_t fallback = TPageDepot_LanguageSetCharset(TBrowser_LanguageSet(TBrowserPane_Browser(depot->fPane)));
    return fallback >= 0 ? fallback : TOVA_CHARSET_US_ASCII;
}

int32_t TPageDepot_RequestCharset(const TPageDepot* depot)
{
    const int32_t charset = TPageDepot_DocumentCharset(depot, 0);
    // Requests replace any charset of the universal language set by UTF-8 and use other document
    // charsets unchanged.
    return CharSetInfo_GetLangSet(charset) == TOVA_I18N_LANGSET_UNIVERSAL ? int32_t(TOVA_CHARSET_UTF_8) : charset;
}

// Returns 1 with the depot started, or 0 with everything undone. A restart expects a depot tidied
// with keep: it reuses the tree, the inclusions, the stock pictures, the step list and the virus
// checker, and makes the rest anew.
int32_t TPageDepot_Initialize(TPageDepot* depot, int32_t restart)
{
    TovaMemoryFromScope from(TOVA_MEMFROM_TPAGEDEPOT);
    if (!restart) {
        if (!TTree_Initialize(&depot->fTree)) return 0;
        depot->fInclusionRoot = tova_pix_nil;
    }
    // Cleared before the first step that can fail, so that FailInitialize finalizes only what this
    // start has set up.
    depot->fDictUp = 0;
    depot->fStoreUp = 0;
    depot->fDefaultFontPix = tova_pix_nil;
    if (!MakeRoots(depot, restart)) return FailInitialize(depot);
    // Inputs outside every form belong to the page's own form, the first one.
    if (!TPageDepot_NewPageForm(depot, nullptr)) return FailInitialize(depot);

    const TPageDepotDictClass* dict_class = depot->fClass ? &depot->fClass->fDictClass : nullptr;
    if (!TCSSDict_Initialize(&depot->fStyleDict, nullptr, dict_class ? dict_class->fNamesAsStrings : tova_false))
        return FailInitialize(depot);
    depot->fDictUp = 1;
    if (dict_class && dict_class->fProc) dict_class->fProc(&depot->fStyleDict);

    // The list has room for the stock inclusions: a start that could not step them fails.
    if (!restart && (!TPageDepot_ReserveStepList(depot) || !TPageDepot_NewStockImageInclusions(depot)))
        return FailInitialize(depot);
    if (!TPageDepot_NewBlinkTimer(depot)) return FailInitialize(depot);

    // The store's owner is the page's CSS parser, which the page maker makes; until then the built-in values.
    if (!ElementStyle_InitializeStore(&depot->fElementStyle, nullptr, nullptr)) {
        // Marked as up even though it failed, so that FailInitialize also finalizes a store that
        // was built in part. The dictionary above differs: its flag is set only after success.
        depot->fStoreUp = 1;
        return FailInitialize(depot);
    }
    depot->fStoreUp = 1;
    depot->fElementStyle.fStoreFlags = depot->fClass ? depot->fClass->fStyleOption : 0;

    depot->fRefreshStart = -1;
    depot->fDoneTime = 0;
    // A negative delay means that the page has no refresh. Zero is a real delay, so it cannot
    // serve as the mark.
    depot->fRefreshDelay = -1;
    depot->fRefreshURL = tova_handle_nil;

    const TBrowser* browser = TBrowserPane_Browser(depot->fPane);
    depot->fSystemColors = browser ? browser->fSystemColors : nullptr;
    const int32_t charset = TPageDepot_LanguageSetCharset(TBrowser_LanguageSet(browser));
    TFixedString family;
    TPageFontRequest request;
    // The default font comes from the style store, so this has to follow the store's
    // initialization. The font item is made in the depot's tree and needs the font root.
    ElementStyle_DefaultFont(&depot->fElementStyle, &family, &request);
    depot->fDefaultFontPix = TPageDepot_FindOrMakeFont(depot, family, &request, 0, charset);
    if (!depot->fDefaultFontPix) return FailInitialize(depot);
    auto* font = static_cast<TPageFont*>(TTree_LockItem(&depot->fTree, depot->fDefaultFontPix));
    // Copied out so that later readers need not lock the font item. The item stays in the tree, so
    // the copy is of use only as long as the tree's fonts are.
    depot->fDefaultFontMetrics = font->fFontHandle;
    TTree_UnlockItem(&depot->fTree, depot->fDefaultFontPix);

    memset(depot->fSavedFocusTargets, 0, sizeof(depot->fSavedFocusTargets));
    depot->fDecodeCount = 0;
    depot->fImageEventsOwed = tova_false;
    depot->fPositiveTabIndexes = 0;
    depot->fOptionMemo = TPageDepotOptionMemo{};
    TRequestOrigin_Clear(&depot->fRequestOrigin);
    // On a restart the checker left by a keeping tidy still stands, and opening another would lose
    // it and count its progress twice.
    if (!restart) OpenVirusChecker(depot);

    // Set only now that every step has succeeded, so calls that test for a started depot refuse a
    // half-built one. Clearing the kept flag makes the next tidy do its full work again.
    depot->fFlag = (depot->fFlag & ~TOVA_DEPOT_KEPT) | TOVA_DEPOT_STARTED;
    // A tidy wipes these class flags with the rest of fFlag, so each start adds them again.
    if (depot->fClass) depot->fFlag |= depot->fClass->fOperatorDepotFlags;
    if (!TBrowserPane_HasHostWindow(depot->fPane)) depot->fFlag |= TOVA_DEPOT_NO_HOST_WINDOW;
    depot->fStyleFlag = (TBrowserPane_Options(depot->fPane) & 0x200) ? uint32_t(TOVA_DEPOT_STYLES_PENDING) : 0u;
    return 1;
}

// With keep the depot is left ready for a restart, without it nothing remains. On a depot neither
// started nor kept only the flags are set anew, so tidying twice without keep is harmless.
void TPageDepot_Tidy(TPageDepot* depot, int32_t keep)
{
    if (depot->fFlag & (TOVA_DEPOT_STARTED | TOVA_DEPOT_KEPT)) {
        // True when an earlier tidy kept the inclusions and already took down the page's own
        // parts. Tidy with keep and then without: the first call releases the pool, fonts, events
        // and stores, and the second skips those and finalizes the tree.
        const bool kept = (depot->fFlag & TOVA_DEPOT_KEPT) != 0;
        if (!kept) {
            // The pool and the fonts are released while their roots still stand, because the
            // releases walk the items in the tree.
            ReleaseStringPool(depot);
            TPageDepot_TidyFonts(depot);
            if (depot->fExtension.fActive) {
                if (depot->fExtension.fProcs && depot->fExtension.fProcs->fTidy)
                    depot->fExtension.fProcs->fTidy(depot, &depot->fExtension);
                depot->fExtension.fActive = 0;
            }
        }
        CloseVirusChecker(depot, keep);
        TPageDepot_TidyPageStyles(depot);
        TPageDepot_TidyMaps(depot);
        TPageDepot_TidyFrames(depot);
        TPageDepot_TidyForms(depot);
        TPageDepot_TidyInclusions(depot, keep);
        TNSPlugin_ReleasePageEmbeds(depot, keep);
        ReleaseSubPanes(depot);
        if (!kept) {
            TPageDepot_TidyEvents(depot);
            TPageDepot_TidyAllListeners(depot);
        }
        // Finalizing drops the whole tree at once, so the roots need only be set to nil here, not
        // removed one by one.
        if (!keep) {
            TTree_Finalize(&depot->fTree);
            TPageDepot_FreeStepList(depot);
            FreeTallies(depot);
            for (tova_pix TPageDepot::*root : kKeepRemoved) depot->*root = tova_pix_nil;
            depot->fInclusionRoot = tova_pix_nil;
        } else if (!kept) {
            for (tova_pix TPageDepot::*root : kKeepRemoved) {
                // Whatever the records under a root held had to be released above, since they
                // cannot be reached after this.
                if (depot->*root) TTree_Remove(&depot->fTree, depot->*root);
                depot->*root = tova_pix_nil;
            }
            // These two tallies count records whose roots have just gone. The tallies of inclusion
            // URLs and page image keys stay, as the inclusions do.
            TPageDepotTally_Free(&depot->fImageEntryKeys);
            TPageDepotTally_Free(&depot->fMarqueeKeys);
        }
        depot->fCurrentImageEntry = tova_pix_nil;
        depot->fLastScheduledTimer = tova_pix_nil;
        // A restart does not make the stock pictures again, so with keep their places must
        // survive.
        if (!keep) memset(depot->fStockImages, 0, sizeof(depot->fStockImages));
        // The focus orders and the event queue went with their roots.
        memset(depot->fFocusEnds, 0, sizeof(depot->fFocusEnds));
        depot->fRunningEvent = tova_pix_nil;
        depot->fRunningListener = tova_pix_nil;
        depot->fImageEventsOwed = tova_false;
        depot->fDefaultFontPix = tova_pix_nil;
        // The depot owns one reference to the refresh URL. Setting the field to nil afterwards
        // keeps a second tidy from dropping it again.
        if (depot->fRefreshURL) TFixedString_AddRefCount(depot->fRefreshURL, -1);
        depot->fRefreshURL = tova_handle_nil;
        if (!kept) {
            FinalizeStores(depot);
            memset(depot->fSavedFocusTargets, 0, sizeof(depot->fSavedFocusTargets));
        }
        TRequestOrigin_Clear(&depot->fRequestOrigin);
    }
    // The whole word is replaced, which also drops the started, stopped and armed flags. The
    // refresh suppression is then worked out again, because it depends on class and pane and not
    // on the page just tidied.
    depot->fFlag = keep ? uint32_t(TOVA_DEPOT_KEPT) : 0u;
    depot->fFlag |= SuppressedRefresh(depot);
    depot->fStyleFlag = 0;
}

void TPageDepot_Stop(TPageDepot* depot, uint32_t stop_flags)
{
    if (!(depot->fFlag & TOVA_DEPOT_STARTED)) return;
    // Any stop cancels a waiting refresh, even one with no stop flags set.
    depot->fFlag &= ~TOVA_DEPOT_REFRESH_ARMED;
    // The restart flag wins over the loads flag: with both set, the depot is only marked stopped
    // and nothing is aborted here. The mark alone halts the progress step.
    if (stop_flags & TOVA_DEPOT_STOP_RESTART) {
        depot->fFlag |= TOVA_DEPOT_STOPPED;
    } else if (stop_flags & TOVA_DEPOT_STOP_LOADS) {
        TPageDepot_AbortInclusions(depot, 63);
        TPageDepot_AbortSubPaneLoads(depot);
    }
    if (stop_flags & TOVA_DEPOT_STOP_VIRUS_CHECKS) depot->fVirusCheckFlag |= TOVA_DEPOT_VIRUS_STOPPED;
}

tova_bool TPageDepotTally_Add(TPageDepotTally* tally, uint32_t key)
{
    // Key 0 stands for no key. It is not counted, yet reported as a success, and
    // TPageDepotTally_MayHold answers true for it so that the caller looks for itself.
    if (!key) return tova_true;
    TovaMemoryFromScope from(TOVA_MEMFROM_TPAGEDEPOT);
    TPixSlot* slot = TPixTable_Put(&tally->fCounts, key);
    // The caller has to heed this failure: a record left uncounted could later be denied by
    // TPageDepotTally_MayHold.
    if (!slot) return tova_false;
    ++slot->fA;
    return tova_true;
}

void TPageDepotTally_Remove(TPageDepotTally* tally, uint32_t key)
{
    TPixSlot* slot = key ? TPixTable_Find(&tally->fCounts, key) : nullptr;
    // The count stops at zero, so an unmatched removal cannot wrap it round to a huge number. The
    // slot stays in the table and reads as absent.
    if (slot && slot->fA > 0) --slot->fA;
}

// A false answer means that no counted record has the key; a true one means only that a search is
// worthwhile, since different originals can fold to the same key.
tova_bool TPageDepotTally_MayHold(TPageDepotTally* tally, uint32_t key)
{
    if (!key) return tova_true;
    const TPixSlot* slot = TPixTable_Find(&tally->fCounts, key);
    return slot && slot->fA > 0 ? tova_true : tova_false;
}

void TPageDepotTally_Free(TPageDepotTally* tally)
{
    TPixTable_Free(&tally->fCounts);
}

uint32_t TPageDepotTally_KeyOf(uintptr_t key)
{
    const uint64_t k = uint64_t(key);
    // Both halves are mixed so that pointers differing only in the upper half get different keys:
    // 0x100000002 gives 2 ^ 1 = 3. Equal halves, as in 0x500000005, cancel to 0 and become 1,
    // because 0 means no key.
    const uint32_t folded = uint32_t(k) ^ uint32_t(k >> 32);
    return folded ? folded : 1u;
}

// The bits gather, so two changes noted one after the other are both still there for whoever reads
// them.
void TPageDepot_NoteSettingsChanged(TPageDepot* depot, uint32_t changes) { depot->fChangedSettings |= changes; }

// Each step reports when it next wants to run, and the smallest answer is returned: 200, 50 and
// INT_MAX give 50. A quick call leaves out the extension, owed image events, queued events and
// scripts, and the refresh, but still steps inclusions, pictures and timers.
int32_t TPageDepot_Progress(TPageDepot* depot, int32_t quick)
{
    // One comparison tests both flags: the depot must be started and must not be stopped.
    if ((depot->fFlag & (TOVA_DEPOT_STARTED | TOVA_DEPOT_STOPPED)) != TOVA_DEPOT_STARTED) return INT_MAX;
    int32_t result = INT_MAX;
    auto lower = [&result](int32_t delay) {
        if (delay < result) result = delay;
    };

    if (!quick) {
        TPageDepot_PruneImages(depot);
        // With a request margin the pictures come as the view nears them.
        if (depot->fImageSettings.fRequestMargin >= 0 && (depot->fFlag & TOVA_DEPOT_HAS_IMAGES))
            TBrowserPane_LoadImagesInView(depot->fPane, tova_pix_nil);
    }
    lower(TPageDepot_StepInclusions(depot, quick));
    // Pictures decode and animate in a quick step too: only the page's own work waits.
    lower(TPageDepot_StepImagesAsked(depot, tova_true));
    depot->fDecodeCount = 0;
    if (!quick) lower(TPageDepot_ExtensionProgress(depot, nullptr));
    if (!quick) TPageDepot_SendOwedImageEvents(depot);
    if (!quick) lower(TPageDepot_StepEvents(depot));
    if (!quick) lower(TPageDepot_StepQueuedScripts(depot));
    lower(TPageDepot_RunTimers(depot));

    if (!quick && (depot->fFlag & TOVA_DEPOT_REFRESH_ARMED) && !(depot->fFlag & TOVA_DEPOT_NO_AUTO_REFRESH)) {
        const int32_t elapsed = TPageDepot_TickDiff(tovaGetTickCountPeer(), uint32_t(depot->fRefreshStart));
        // The delay must be exceeded, not just reached. With a delay of 5000 and 5000 elapsed, the
        // wait is lowered to 0 and the refresh fires at a later step, from 5001 on.
        if (depot->fRefreshDelay < elapsed)
            FireRefresh(depot);
        else
            lower(depot->fRefreshDelay - elapsed);
    }
    return result;
}

void TPageDepot_RecordDoneTime(TPageDepot* depot)
{
    // A tick of 0 would read as "not yet".
    const uint32_t now = tovaGetTickCountPeer();
    depot->fDoneTime = now ? now : 1;
}

void TPageDepot_StartRefresh(TPageDepot* depot)
{
    if (!(depot->fFlag & TOVA_DEPOT_STARTED) || depot->fRefreshDelay < 0) return;
    depot->fFlag |= TOVA_DEPOT_REFRESH_ARMED;
    // Starting again while already armed sets the clock back, and the full delay runs anew. The
    // tick is stored signed and cast back to unsigned where the elapsed time is taken.
    depot->fRefreshStart = int32_t(tovaGetTickCountPeer());
}

void TPageDepot_SetRequestOrigin(TPageDepot* depot, const TRequestOrigin* origin)
{
    TRequestOrigin_Copy(&depot->fRequestOrigin, origin);
}

void TPageDepot_NoOp(TPageDepot* depot) { (void)depot; }

// A control or plug-in window whose box left the view (or that has none) is
// hidden; drawing shows those in view.
void TPageDepot_UpdateAfterFormat(TPageDepot* depot)
{
    TPageDepot_HideControlsOutOfView(depot);
    TNSPlugin_HideEmbedWindowsOutOfView(depot);
}

// ---- Sub-panes ----------------------------------------------------------------------------------

tova_pix TPageDepot_AddSubPane(TPageDepot* depot, TFixedString name, TBrowserPane* child)
{
    // The sub-pane root exists only in a started depot, so there is nothing to chain a link to
    // before that.
    if (!(depot->fFlag & TOVA_DEPOT_STARTED)) return tova_pix_nil;
    tova_pix item;
    {
        TovaMemoryFromScope from(TOVA_MEMFROM_TPAGEDEPOT);
        item = TTree_NewZeroItem(&depot->fTree, int32_t(sizeof(TPageSubPaneLink)));
    }
    if (!item) return tova_pix_nil;
    auto* link = static_cast<TPageSubPaneLink*>(TTree_LockItem(&depot->fTree, item));
    // The link takes a reference of its own, so the caller keeps and releases the one it passed
    // in.
    link->fName = name ? FixedString_NewFS(name) : tova_handle_nil;
    link->fChild = child;
    TTree_UnlockItem(&depot->fTree, item);
    // Chained only once it is filled, so a walk over the sub-panes never meets a link without its
    // child.
    TTree_ChainChildBefore(&depot->fTree, depot->fSubPaneRoot, tova_pix_nil, item);
    return item;
}

void TPageDepot_AbortSubPaneLoads(TPageDepot* depot)
{
    if (!(depot->fFlag & TOVA_DEPOT_STARTED) || !depot->fSubPaneRoot) return;
    for (tova_pix item = TTree_FirstChild(&depot->fTree, depot->fSubPaneRoot); item;
         item = TTree_Next(&depot->fTree, item)) {
        auto* link = static_cast<TPageSubPaneLink*>(TTree_LockItem(&depot->fTree, item));
        TBrowserPane* child = link->fChild;
        // The child is read out and the item unlocked first, so no lock is held while the abort
        // runs other code.
        TTree_UnlockItem(&depot->fTree, item);
        TContent* content = TBrowser_PaneContent(TBrowserPane_Browser(child), child);
        // A pane without content, or whose content has finished, is left alone.
        if (content && !(TContent_CheckDone(content) & TOVA_CONTENT_DONE)) TContent_Abort(content);
    }
    // The page's own XMLHttpRequest loads belong to this pane and not to a child, so they are
    // cancelled here even when there are no sub-panes.
    TBrowser_CancelPaneLoadsOfCode(TBrowserPane_Browser(depot->fPane), depot->fPane, TOVA_BROWSER_CMD_XMLHTTPREQUEST);
}

// ---- Page string pool ---------------------------------------------------------------------------

int32_t TPageDepot_KeepValue(TPageDepot* depot, int32_t kind, uint32_t value)
{
    // On 1 the pool takes over the caller's reference or handle and releases it at the tidy. On 0
    // the value still belongs to the caller, who must release it.
    if (!(depot->fFlag & TOVA_DEPOT_STARTED)) return 0;
    const tova_pix last = TTree_LastChild(&depot->fTree, depot->fStringPoolRoot);
    if (last) {
        auto* pool = static_cast<TPageStringPool*>(TTree_LockItem(&depot->fTree, last));
        // Only the last item is searched. Slots are not freed singly, so earlier items stay full:
        // values 1 to 16 share one item and the 17th starts the next.
        for (int32_t i = 0; i < kPoolSlots; ++i) {
            if (pool->fKinds[i] != TOVA_DEPOT_POOL_FREE) continue;
            pool->fKinds[i] = uint8_t(kind);
            pool->fValues[i] = value;
            TTree_UnlockItem(&depot->fTree, last);
            return 1;
        }
        TTree_UnlockItem(&depot->fTree, last);
    }
    tova_pix item;
    {
        TovaMemoryFromScope from(TOVA_MEMFROM_TPAGEDEPOT);
        item = TTree_NewZeroItem(&depot->fTree, int32_t(sizeof(TPageStringPool)));
    }
    if (!item) return 0;
    auto* pool = static_cast<TPageStringPool*>(TTree_LockItem(&depot->fTree, item));
    pool->fKinds[0] = uint8_t(kind);
    pool->fValues[0] = value;
    TTree_UnlockItem(&depot->fTree, item);
    // Chained before nothing, and so last, where the next call looks for a free slot.
    TTree_ChainChildBefore(&depot->fTree, depot->fStringPoolRoot, tova_pix_nil, item);
    return 1;
}

// The result is borrowed: the pool holds its reference until the tidy, and the caller must not
// release it. Nil means that the depot is not started or that memory ran out.
TFixedString TPageDepot_KeepString(TPageDepot* depot, const char* text, int32_t length)
{
    TFixedString string;
    {
        TovaMemoryFromScope from(TOVA_MEMFROM_TPAGEDEPOT);
        string = FixedString_NewSS(text, length);
    }
    if (!string) return tova_handle_nil;
    if (!TPageDepot_KeepValue(depot, TOVA_DEPOT_POOL_STRING, string.fId)) {
        // The pool did not take the string, so the reference made above is still held here and has
        // to go.
        TFixedString_AddRefCount(string, -1);
        return tova_handle_nil;
    }
    return string;
}

int32_t TPageDepot_MakeAttributeURL(TPageDepot* depot, TURLString base, const char* text, int32_t length,
                                    TURLString* out_url, int32_t* out_charset)
{
    *out_url = tova_handle_nil;
    TovaMemoryFromScope from(TOVA_MEMFROM_TPAGEDEPOT);
    // An attribute's text still carries its character references ("&amp;" in
    // a query) and the bytes of the page as it arrived, as a link's does.
    const int32_t made =
        WWWUtil_MakeURLFromText(out_url, text, length, TPageDepot_DocumentCharset(depot, 0), base, depot->fPane,
                                TBrowser_URLSettings(TBrowserPane_Browser(depot->fPane)), out_charset);
    // Callers can rely on nil after any failure, whatever the call left in the pointer. After
    // success the new URL's reference is theirs to release or hand on.
    if (made != TOVA_E_OK)
        *out_url = tova_handle_nil;
    return made;
}

int32_t TPageDepot_KeepResolvedURL(TPageDepot* depot, uint32_t base_url, const char* text, int32_t length,
                                   uint32_t* out_url)
{
    *out_url = 0;
    TURLString url = tova_handle_nil;
    int32_t charset = 0;
    const int32_t result = TPageDepot_MakeAttributeURL(depot, TURLString{base_url}, text, length, &url, &charset);
    // The code passes through unchanged with *out_url still 0, so a URL that cannot be made stays
    // distinct from the lack of memory reported below.
    if (result != TOVA_E_OK) return result;
    if (!TPageDepot_KeepValue(depot, TOVA_DEPOT_POOL_URL, url.fId)) {
        TFixedString_AddRefCount(url, -1);
        return TOVA_E_NOMEM;
    }
    *out_url = url.fId;
    return TOVA_E_OK;
}

// ---- Extension slot -----------------------------------------------------------------------------

int32_t TPageDepot_ExtensionProgress(TPageDepot* depot, void* argument)
{
    const TPageDepotExtension* procs = depot->fExtension.fProcs;
    // The procedure runs whether or not the slot is active, and its delay takes part in the
    // progress step's minimum.
    if (!procs || !procs->fProgress) return INT_MAX;
    return procs->fProgress(depot, &depot->fExtension, argument);
}

// With activate false, the slot is returned even if the extension was never activated, so such a
// caller has to look at fActive.
TPageDepotExtensionSlot* TPageDepot_FindExtension(TPageDepot* depot, int32_t script_type, tova_bool activate)
{
    (void)script_type;  // the class carries one extension, whatever the type asked for
    if (!(depot->fFlag & TOVA_DEPOT_STARTED)) return nullptr;
    if ((TBrowserPane_Options(depot->fPane) & 0x800) || (TBrowserPane_Flags(depot->fPane) & 0x4000)) return nullptr;
    const TPageDepotClass* klass = depot->fClass;
    if (!klass || !klass->fExtensionCount || !klass->fExtension.fEnabled) return nullptr;
    TPageDepotExtensionSlot* slot = &depot->fExtension;
    if (activate && !slot->fActive) {
        // The slot becomes active only after its procedure succeeds. A failed activation is
        // therefore tried again at the next request, and the tidy calls fTidy only for an
        // extension that did activate.
        if (!slot->fProcs || !slot->fProcs->fActivate || !slot->fProcs->fActivate(depot, slot)) return nullptr;
        slot->fActive = 1;
    }
    return slot;
}

void TPageDepot_ExtensionReset(TPageDepot* depot)
{
    const TPageDepotExtension* procs = depot->fExtension.fProcs;
    // A reset leaves fActive and fState to the procedure; nothing is cleared here.
    if (procs && procs->fReset) procs->fReset(depot, &depot->fExtension);
}
