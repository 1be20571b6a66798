// Stand-ins behind tova_depot_neighbours.h (see there).
#include "tova/libwww/browser/tova_depot_neighbours.h"

#include "tova/libtova/clib/tova_clib.h"
#include "tova/libtova/memory/tova_memory.h"
#include "tova/libwww/browser/tova_browser_pane.h"
#include "tova/libwww/browser/tova_page_depot.h"
#include "tova/libwww/browser/tova_page_depot_event.h"
#include "tova/libwww/browser/tova_page_depot_items.h"
#include "tova/libwww/browser/tova_page_save_neighbours.h"

namespace tova2 {

// ---- Style-sheet dictionary and element styles ------------------------------------------
void TDepotCSSDictClass_Initialize(TDepotCSSDictClass* cls, intptr_t value1, intptr_t value2)
{
    cls->fValues[0] = value1;
    cls->fValues[1] = value2;
    cls->fReady = tova_true;
}

void TDepotCSSDictClass_Finalize(TDepotCSSDictClass* cls) { cls->fReady = tova_false; }

// Returns false only when the rule handle cannot be allocated. The class and depot pointers are
// already set by then and fRules is nil, so TDepotCSSDict_Tidy can still be called on the failed
// dictionary.
tova_bool TDepotCSSDict_Setup(TDepotCSSDict* dict, TDepotCSSDictClass* cls, TPageDepot* depot)
{
    dict->fClass = cls;
    dict->fDepot = depot;
    dict->fRules = tova_std_handle_alloc(16);
    return dict->fRules ? tova_true : tova_false;
}

void TDepotCSSDict_Tidy(TDepotCSSDict* dict)
{
    if (dict->fRules)
        tova_std_handle_free(dict->fRules);
    // Nil after the free makes a second tidy harmless. The depot pointer is left as it was, and
    // the class itself is not touched because the dictionary merely points to it.
    dict->fRules = tova_handle_nil;
    dict->fClass = nullptr;
}

tova_bool TDepotCSSDict_LinkVisited(TPageDepot*, TFixedString) { return tova_false; }

tova_bool TDepotStyleStore_Initialize(TDepotStyleStore* store, TDepotCSSDict* dict, intptr_t value)
{
    store->fDict = dict;
    store->fValue = value;
    store->fStyles = tova_std_handle_alloc(16);
    return store->fStyles ? tova_true : tova_false;
}

// Frees the style handle alone. The dictionary given at initialization is borrowed, so it has to
// be tidied separately.
void TDepotStyleStore_Tidy(TDepotStyleStore* store)
{
    if (store->fStyles)
        tova_std_handle_free(store->fStyles);
    store->fStyles = tova_handle_nil;
}

// ---- Forms, images and scripts ----------------------------------------------------------
void TPageDepot_HideFormWindowsOutside(TPageDepot*, const int32_t*) {}
void TPageDepot_ApplyModeChange(TPageDepot*) {}
void* TPageDepot_DocumentTree(TPageDepot*) { return nullptr; }
intptr_t TPageDepot_DocumentValue(TPageDepot*) { return 0; }
void TPageDepot_ClearDocumentScriptFlag(TPageDepot*) {}

// ---- The layout's boxes and the browser's settings ----------------------------------------
const TDepotLayoutProcs* gTova2DepotLayout = nullptr;
const TDepotBrowserSettings* gTova2DepotSettings = nullptr;
const TDepotDocumentProcs* gTova2DepotDocument = nullptr;
const TDepotStyleProcs* gTova2DepotStyle = nullptr;

// ---- Events ------------------------------------------------------------------------------
tova_bool TPageDepot_IsLocalPage(const TBrowserPane* pane)
{
    if (!pane)
        return tova_false;
    // The window is optional: a pane without one, or whose window lacks bit 0x8, is still local
    // when its content holds a saved page.
    if (pane->fWindow && (pane->fWindow->fWindowFlag & 0x8))
        return tova_true;
    return TBrowserContent_SavedPage(pane->fContent) ? tova_true : tova_false;
}

tova_bool TPageDepot_AddListener(TPageDepot* depot, int32_t type, TFixedString url)
{
    // The target is made first, and a listener is tried only if that worked, so a nil listener
    // below covers both failures.
    const tova_pix target = TPageDepot_NewEventTarget(depot, tova_pix_nil, 0, 0);
    // Only the SRC type selects a link listener; any other value of type, not just 1, makes a map
    // listener.
    const tova_pix listener = !target ? tova_pix_nil
                              : type == TOVA_PAGEEVENT_LISTENER_TYPE_SRC
                                  ? TPageDepot_NewLinkListener(depot, url, tova_handle_nil)
                                  : TPageDepot_NewIsmapListener(depot, url, tova_handle_nil);
    if (!listener) {
        // A target without its listener must not stay in the tree. If the target itself could not
        // be made, there is nothing to remove.
        if (target)
            TTree_Remove(&depot->fTree, target);
        return tova_false;
    }
    TPageDepot_ChainEventTarget(depot, target, listener);
    return tova_true;
}

void TPageDepot_VisitListeners(TPageDepot* depot, TDepotListenerVisitProc visit, void* user)
{
    if (!(depot->fFlag & TOVA_DEPOT_STARTED) || !depot->fFocusTargetRoot)
        return;
    // Two levels are walked: the targets under the focus root, then the listeners under each
    // target. The next listener is looked up after the visit, so the visitor must not remove the
    // one it is given.
    for (tova_pix target = TTree_FirstChild(&depot->fTree, depot->fFocusTargetRoot); target;
         target = TTree_Next(&depot->fTree, target)) {
        for (tova_pix pix = TTree_FirstChild(&depot->fTree, target); pix; pix = TTree_Next(&depot->fTree, pix)) {
            const TDepotListener listener = TPageDepot_ReadListener(depot, pix);
            if (listener.fEventListenerType != TOVA_PAGEEVENT_LISTENER_TYPE_SRC &&
                listener.fEventListenerType != TOVA_PAGEEVENT_LISTENER_TYPE_ISMAP)
                continue;
            // The URL is rebuilt from the listener's first value word. The view lives on the stack
            // for this one call, so a visitor that needs it later has to copy it.
            const TDepotLinkView view{listener.fEventListenerType, TFixedString{uint32_t(listener.fValue1)}};
            visit(&view, user);
        }
    }
}

void TPageDepot_RadioClick(TPageDepot*, intptr_t) {}
void TPageDepot_CheckboxClick(TPageDepot*, intptr_t) {}

// ---- Plug-in streams ------------------------------------------------------------------------
int32_t TPageDepot_StreamStep(TPageDepot* depot, tova_pix handle, TPageInclusion*)
{
    TPageStreamFields fields;
    // The step is counted only when the item's fields can be read and it has a stream. The answer
    // is the same either way, so the depot is never asked to wait.
    if (DepotItem_ReadFields(depot, handle, &fields) && fields.fStream)
        ++fields.fStream->fSteps;
    return TOVA_DEPOT_NO_WAIT;
}
// The plug-in host lets go of its streams with the page.
void TPageDepot_TidyPluginInclusions(TPageDepot* depot, tova_bool keep)
{
    if (keep || !depot->fInclusionRoot)
        return;
    for (tova_pix pix = TTree_FirstChild(&depot->fTree, depot->fInclusionRoot); pix;) {
        // The following sibling is fetched before the item can be removed, since the walk cannot
        // go on from a removed item.
        const tova_pix next = TTree_Next(&depot->fTree, pix);
        TPageInclusion incl;
        if (DepotItem_Read(depot, pix, &incl) && incl.fInclusionType == TOVA_PAGEINCL_TYPE_NSP_STREAM) {
            // The inclusion is tidied while its item is still in the tree, because the tidy
            // reaches it by that item. Inclusions of other types are left in place.
            TPageDepot_TidyInclusion(depot, pix);
            TTree_Remove(&depot->fTree, pix);
        }
        pix = next;
    }
}
void TPageDepot_HidePluginWindowsOutside(TPageDepot*, const int32_t*) {}

// ---- Host windows ----------------------------------------------------------------------------
const TDepotDisplayProcs* gTova2DepotDisplay = nullptr;

// ---- URLs and requests -----------------------------------------------------------------------
uint32_t TContentRequest_Flags(const TContentRequest* request) { return request->fFlags; }
void TContentRequest_SetFlags(TContentRequest* request, uint32_t flags) { request->fFlags = flags; }


// ---- The URL checker ---------------------------------------------------------------------------
namespace {

// The base must stay the first member: the procedures below get a TScanChecker pointer and cast it
// straight back to this type.
struct TURLChecker {
    TScanChecker fBase;
    TVirusCheckerFactory* fFactory;
};

int32_t CheckURL(TScanChecker* checker, const char* url, int32_t length, int32_t charset)
{
    // The log the factory hands back is dropped here; callers ask for one through
    // TScanChecker_GetLog.
    TVirusCheckLog* log = nullptr;
    return TVirusCheckerFactory_CheckURL(reinterpret_cast<TURLChecker*>(checker)->fFactory, url, length, charset,
                                         &log);
}

// The log is the factory's own record: it stands for what the checker noted.
int32_t GetLog(TScanChecker* checker, TVirusCheckLog** out)
{
    *out = reinterpret_cast<TVirusCheckLog*>(reinterpret_cast<TURLChecker*>(checker)->fFactory);
    return TOVA_E_OK;
}

// The base pointer is also the address of the whole allocation, so this frees the complete record.
// The factory is not owned and stays.
void DeleteChecker(TScanChecker* checker) { tova_std_memory_free(checker); }

// Filled by position, so the order must follow the members of TScanCheckerOps. The callers below
// test a procedure for null before using it.
constexpr TScanCheckerOps kURLCheckerOps = {nullptr, nullptr, nullptr, DeleteChecker, CheckURL, GetLog};

}  // namespace

// The kind is ignored: a URL checker is made whatever is asked for. The result is cleared first,
// so it is null when memory runs out.
int32_t TScanChecker_New(TVirusCheckerFactory* factory, int32_t, TScanChecker** out)
{
    *out = nullptr;
    auto* checker = static_cast<TURLChecker*>(tova_std_memory_zeroalloc(int32_t(sizeof(TURLChecker))));
    if (!checker)
        return TOVA_E_NOMEM;
    checker->fBase.fOps = &kURLCheckerOps;
    checker->fFactory = factory;
    *out = &checker->fBase;
    return TOVA_E_OK;
}

void TScanChecker_Delete(TScanChecker* checker)
{
    // A null checker is accepted here, unlike in the two calls below, which need a real one.
    if (checker && checker->fOps->fDelete)
        checker->fOps->fDelete(checker);
}

int32_t TScanChecker_CheckURL(TScanChecker* checker, const char* url, int32_t length, int32_t charset)
{
    // A checker without this procedure answers 0, whereas a missing log procedure is reported as
    // an error.
    return checker->fOps->fCheckURL ? checker->fOps->fCheckURL(checker, url, length, charset) : 0;
}

int32_t TScanChecker_GetLog(TScanChecker* checker, TVirusCheckLog** out)
{
    *out = nullptr;
    return checker->fOps->fGetLog ? checker->fOps->fGetLog(checker, out) : TOVA_E_GENERIC;
}

tova_bool TBrowser_PostVirusCheckFailure(TBrowserPane*, int32_t, TFixedString) { return tova_true; }

}  // namespace tova2
