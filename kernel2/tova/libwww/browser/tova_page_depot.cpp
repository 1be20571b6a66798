// The page depot and its class: set-up, tidy, the progress step, the depot
// module, slots, named anchors and the host windows of embedded objects.
#include "tova/libwww/browser/tova_page_depot.h"

#include <initializer_list>

#include "tova/libtova/clib/tova_clib.h"
#include "tova/libtova/coll/tova_memory_node.h"
#include "tova/libtova/memory/tova_memory.h"
#include "tova/libwww/browser/tova_browser_app.h"
#include "tova/libwww/browser/tova_browser_pane.h"
#include "tova/libwww/browser/tova_page_depot_event.h"
#include "tova/libwww/browser/tova_depot_font.h"
#include "tova/libwww/browser/tova_depot_image.h"
#include "tova/libwww/browser/tova_depot_script.h"
#include "tova/libwww/browser/tova_depot_style.h"
#include "tova/libwww/browser/tova_page_depot_items.h"
#include "tova/libwww/browser/tova_page_depot_timer.h"
#include "tova/libtova/util/tova_www_util.h"

namespace tova2 {

namespace {

// The flags a depot has before set-up and again after Tidy. A ban on refresh comes from the class
// or from the parent pane's depot, so a frame takes it over from the page around it.
uint32_t BoundFlag(const TPageDepot* depot)
{
    const TBrowserPane* parent = depot->fPane ? depot->fPane->fParent : nullptr;
    if ((depot->fClass && (depot->fClass->fFeature & TPAGEDEPOT_FEATURE_NO_REFRESH)) ||
        (parent && (parent->fPageDepot.fFlag & TOVA_DEPOT_NO_REFRESH)))
        return TOVA_DEPOT_NO_REFRESH;
    return 0;
}

// Walks the items under a root; the procedure may not remove the item it is given.
template <typename Proc>
void ForEachUnder(TPageDepot* depot, tova_pix root, Proc proc)
{
    if (!root)
        return;
    for (tova_pix pix = TTree_FirstChild(&depot->fTree, root); pix;) {
        // The successor is fetched before the procedure runs, so the procedure must not remove
        // that next item either. An item appended while the last one is handled is not visited in
        // this pass.
        const tova_pix next = TTree_Next(&depot->fTree, pix);
        proc(pix);
        pix = next;
    }
}

// Makes the list roots that are nil. After a keeping Tidy these are the roots it removed, while
// the others still carry their items. A failure may leave some roots made, and the caller then
// releases the whole tree.
tova_bool SetupRoots(TPageDepot* depot, tova_bool keep)
{
    TTree* tree = &depot->fTree;
    tova_pix* const roots[] = {&depot->fSlotRoot,        &depot->fFontRoot,     &depot->fInclusionRoot,
                               &depot->fFocusTargetRoot, &depot->fAnchorRoot,   &depot->fFormRoot,
                               &depot->fEmbedWindowRoot, &depot->fFocusEntryRoot, &depot->fEventQueueRoot,
                               &depot->fFurtherRoot,     &depot->fTimerRoot,    &depot->fBlinkRoot,
                               &depot->fMarqueeRoot};
    for (tova_pix* root : roots) {
        // A kept depot keeps its inclusions, embedded windows, timers, blink and marquee items.
        if (keep && *root)
            continue;
        // A list root carries no data; the bag's smallest item holds it.
        *root = TTree_AddZeroNode(tree, 4);
        if (!*root)
            return tova_false;
    }
    depot->fFocusEntryWord = 0;
    depot->fStyleSheetChain = tova_pix_nil;
    if (!keep || !depot->fDocumentTarget)
        depot->fDocumentTarget = TPageDepot_NewDocumentTarget(depot);
    return depot->fDocumentTarget ? tova_true : tova_false;
}

// Only forgets the positions and frees nothing. It is meant for a tree that is about to be
// initialised or whose memory has just gone.
void ClearRoots(TPageDepot* depot)
{
    for (tova_pix* root : {&depot->fSlotRoot, &depot->fFontRoot, &depot->fInclusionRoot, &depot->fFocusTargetRoot,
                           &depot->fAnchorRoot, &depot->fFormRoot, &depot->fEmbedWindowRoot,
                           &depot->fFocusEntryRoot, &depot->fEventQueueRoot, &depot->fFurtherRoot,
                           &depot->fTimerRoot, &depot->fBlinkRoot, &depot->fMarqueeRoot, &depot->fDocumentTarget})
        *root = tova_pix_nil;
}

void ReleaseTree(TPageDepot* depot);

// A set-up that fails after a re-layout kept the page's inclusions and its
// checker: they let go of their contents, URLs and the check first.
void ReleaseAll(TPageDepot* depot)
{
    if (depot->fInclusionRoot) {
        for (tova_pix pix = TTree_FirstChild(&depot->fTree, depot->fInclusionRoot); pix;
             pix = TTree_Next(&depot->fTree, pix))
            TPageDepot_TidyInclusion(depot, pix);
    }
    TPageDepot_EndVirusCheck(depot, tova_false);
    ReleaseTree(depot);
}

// Frees every item and the tree's own table.
void ReleaseTree(TPageDepot* depot)
{
    // The bag gives up all items in one go without looking into them. Handles stored in items have
    // to be released before this, or nothing can reach them any more.
    TMemNode_Done(&depot->fTree.fBag.fNode);
    depot->fTree.fRootPix = tova_pix_nil;
    ClearRoots(depot);
}

// Gives back what the slots own. The kind decides how: a kept string is a memory handle to free,
// while interned strings and URLs are references to fixed strings. Places are marked free and
// written back, so a second pass would release nothing twice.
void ReleaseSlots(TPageDepot* depot)
{
    ForEachUnder(depot, depot->fSlotRoot, [&](tova_pix pix) {
        TPageDepotSlotChunk chunk;
        if (!DepotItem_Read(depot, pix, &chunk))
            return;
        for (int32_t i = 0; i < TOVA_DEPOT_SLOTS_PER_CHUNK; ++i) {
            if (chunk.fKinds[i] == TOVA_DEPOT_SLOT_STRING)
                tova_std_vhandle_free(tova_vhandle{uint32_t(chunk.fValues[i])});
            else if (chunk.fKinds[i] == TOVA_DEPOT_SLOT_INTERNED || chunk.fKinds[i] == TOVA_DEPOT_SLOT_URL)
                TFixedString_Delete(TFixedString{uint32_t(chunk.fValues[i])});
            chunk.fKinds[i] = TOVA_DEPOT_SLOT_FREE;
        }
        DepotItem_Write(depot, pix, &chunk);
    });
}

// The anchors own their names. The name is set to nil in the item as well, which makes FindAnchor
// pass over it and a repeated release harmless.
void ReleaseAnchorNames(TPageDepot* depot)
{
    ForEachUnder(depot, depot->fAnchorRoot, [&](tova_pix pix) {
        TPageAnchor anchor;
        if (DepotItem_Read(depot, pix, &anchor) && anchor.fName) {
            TFixedString_Delete(anchor.fName);
            anchor.fName = tova_handle_nil;
            DepotItem_Write(depot, pix, &anchor);
        }
    });
}

void TidyModuleStates(TPageDepot* depot)
{
    for (int32_t i = 0; i < depot->fClass->fModuleCount; ++i) {
        TPageDepotModuleState* state = &depot->fModuleStates[i];
        // A state that was never activated has nothing to tidy. TPageDepot_Module sets the flag
        // only after the module's activation succeeded.
        if (!state->fActivated)
            continue;
        const TPageDepotModuleProcs& procs = depot->fClass->fModules[i].fModule->fProcs;
        // The pending item is released while the module's state still stands, before fTidyState
        // ends that state.
        if (state->fPendingItem && procs.fReleasePending)
            procs.fReleasePending(state, state->fPendingItem);
        state->fPendingItem = tova_pix_nil;
        if (procs.fTidyState)
            procs.fTidyState(state);
        state->fActivated = tova_false;
    }
}

// The module procedures that hand a text to every enabled module.
using TextProc = tova_bool (*)(TPageDepotModule* module, const char* text);
// The slot is a pointer to the member procedure to call, so one loop serves all three texts. A
// module without the procedure counts as content. The first refusal ends the loop, though modules
// before it have already taken the text.
tova_bool HandText(TPageDepotClass* cls, TextProc TPageDepotModuleProcs::*slot, const char* text)
{
    for (int32_t i = 0; i < cls->fModuleCount; ++i) {
        if (!cls->fModules[i].fEnabled)
            continue;
        TPageDepotModule* module = cls->fModules[i].fModule;
        const TextProc proc = module->fProcs.*slot;
        if (proc && !proc(module, text))
            return tova_false;
    }
    return tova_true;
}

// Progress and StepModules fold the waits of their parts with this, so the part that is due
// soonest sets the result.
inline int32_t Smaller(int32_t a, int32_t b) { return b < a ? b : a; }

}  // namespace

// ---- The class ----------------------------------------------------------------------------
void TPageDepotClass_Initialize(TPageDepotClass* cls, uint32_t flag, intptr_t dict_value1, intptr_t dict_value2)
{
    tova_mem_fill(cls, 0, int32_t(sizeof *cls));
    cls->fFlag = flag;
    cls->fDecoderCount = 0;
    // The pixel map options come first, because the image settings are initialised with a pointer
    // to them. Finalize takes the two down in the opposite order.
    WWWPixelMap_Initialize(&cls->fPixelMapOptions);
    WWWImage_Initialize(&cls->fImageSettings, &cls->fPixelMapOptions);
    TPageDepotImageLimits_Initialize(&cls->fImageLimits);
    // Each pair gets the free id explicitly, since FindDecoder goes through the whole array and
    // not just the pairs in use.
    for (TPageDepotDecoder& decoder : cls->fDecoders)
        decoder = TPageDepotDecoder{TPAGEDEPOT_DECODER_FREE, nullptr};
    TDepotCSSDictClass_Initialize(&cls->fDictClass, dict_value1, dict_value2);
    const int32_t loading[7] = {-1, -1, 0, 0, -1, -1, -1};
    tova_mem_copy(cls->fImageLoading, loading, int32_t(sizeof loading));
    for (int32_t& width : cls->fFocusFrameWidths)
        width = 1;
    cls->fWord128 = 128;
    cls->fFeature = 64;
    // The default procedures. The mixed-content check can be switched off and on again later
    // through SetMixedContentCheck.
    cls->fMixedContent = TPageDepot_CheckMixedContent;
    cls->fKeyCode = TPageDepot_DefaultKeyCode;
    cls->fLinkState = TDepotCSSDict_LinkVisited;
}

void TPageDepotClass_Finalize(TPageDepotClass* cls)
{
    // The class's images go before the image settings and pixel map options they were made with.
    for (tova_handle& image : cls->fImages) {
        if (image != tova_handle_nil)
            TWWWImage_Delete(image);
        image = tova_handle_nil;
    }
    TDepotCSSDictClass_Finalize(&cls->fDictClass);
    WWWImage_Finalize(&cls->fImageSettings);
    WWWPixelMap_Finalize(&cls->fPixelMapOptions);
    for (int32_t i = 0; i < cls->fModuleCount; ++i)
        if (cls->fModules[i].fModule->fProcs.fFinalize)
            cls->fModules[i].fModule->fProcs.fFinalize(cls->fModules[i].fModule);
    // Decoders count themselves at the class, so every page's images must have finished decoding
    // before the class is finalized.
    TOVA_ASSERT_MSG(cls->fActiveDecoders == 0, "in_class->fActiveDecoders == 0");
    TOVA_ASSERT_MSG(cls->fActiveAnimeDecoders == 0, "in_class->fActiveAnimeDecoders == 0");
}

// Pairs are kept in the order they are added and FindDecoder returns the first match, so a second
// decoder for the same id would never be found. A full table is answered with false.
tova_bool TPageDepotClass_AddDecoder(TPageDepotClass* cls, int32_t mime_id, const TImageDecoderClass* decoder)
{
    if (cls->fDecoderCount >= TPAGEDEPOT_DECODER_SLOTS)
        return tova_false;
    cls->fDecoders[cls->fDecoderCount++] = TPageDepotDecoder{mime_id, decoder};
    return tova_true;
}

const TPageDepotDecoder* TPageDepotClass_FindDecoder(const TPageDepotClass* cls, int32_t mime_id)
{
    // A free pair's id is never a MIME id, so -2 finds nothing.
    if (mime_id == TPAGEDEPOT_DECODER_FREE)
        return nullptr;
    for (const TPageDepotDecoder& decoder : cls->fDecoders)
        if (decoder.fMimeId == mime_id)
            return &decoder;
    return nullptr;
}

// The argument is inverted: a nonzero value removes the check and zero puts it back.
void TPageDepotClass_SetMixedContentCheck(TPageDepotClass* cls, tova_bool off)
{
    cls->fMixedContent = off ? nullptr : TPageDepot_CheckMixedContent;
}

tova_bool TPageDepotClass_AddModule(TPageDepotClass* cls, TPageDepotModule* module, intptr_t a, intptr_t b,
                                    intptr_t c)
{
    // Room is checked before the module is attached, so no module is attached that could not be
    // entered afterwards.
    if (cls->fModuleCount >= TPAGEDEPOT_MODULES)
        return tova_false;
    if (module->fProcs.fAttach && !module->fProcs.fAttach(module, a, b, c))
        return tova_false;
    // A module starts out enabled. Depots bound before this point have no module pointer in their
    // state for it until TPageDepot_Module activates it or ResetModules sets it.
    cls->fModules[cls->fModuleCount++] = TPageDepotModuleEntry{module, 1};
    return tova_true;
}

// Returns the module's index, or the module count when it is not registered. With one module
// registered, 0 means found and 1 means unknown, and in the second case nothing is changed.
int32_t TPageDepotClass_EnableModule(TPageDepotClass* cls, TPageDepotModule* module, int32_t enabled)
{
    int32_t i = 0;
    while (i < cls->fModuleCount && cls->fModules[i].fModule != module)
        ++i;
    if (i < cls->fModuleCount)
        cls->fModules[i].fEnabled = enabled;
    return i;
}

tova_bool TPageDepotClass_SetUserAgent(TPageDepotClass* cls, const char* text)
{
    return HandText(cls, &TPageDepotModuleProcs::fUserAgent, text);
}

tova_bool TPageDepotClass_SetPackageText1(TPageDepotClass* cls, const char* text)
{
    return HandText(cls, &TPageDepotModuleProcs::fPackageText1, text);
}

tova_bool TPageDepotClass_SetPackageText2(TPageDepotClass* cls, const char* text)
{
    return HandText(cls, &TPageDepotModuleProcs::fPackageText2, text);
}

void TPageDepotModule_Initialize(TPageDepotModule* module, intptr_t value, intptr_t second_value,
                                 const TPageDepotModuleProcs* procs)
{
    module->fCleared[0] = module->fCleared[1] = 0;
    module->fValue = value;
    module->fSecondValue = second_value;
    // The procedure table is copied, so the caller's table need not outlive this call.
    module->fProcs = *procs;
}

// A character event gives its character as both key and character. Any other key has 0x10000 taken
// off and no character, so a key value of 0x10025 becomes key 0x25 with character 0.
void TPageDepot_DefaultKeyCode(const TPageDepotKeyEvent* event, int32_t* out_key, int32_t* out_char,
                               uint32_t* out_modifiers)
{
    if (event->fKind == TOVA_PAGEDEPOT_KEY_CHARACTER) {
        *out_key = *out_char = event->fCharacter;
    } else {
        *out_key = event->fKeyValue - 0x10000;
        *out_char = 0;
    }
    *out_modifiers = event->fModifiers;
}

// ---- The depot --------------------------------------------------------------------------------
void TPageDepot_Bind(TPageDepot* depot, TPageDepotClass* cls, TBrowserPane* pane)
{
    // Everything is cleared without being released, so a depot that has been set up must be tidied
    // before it is bound again. Binding allocates nothing; until Setup raises the started flag,
    // most calls on the depot do nothing.
    tova_mem_fill(depot, 0, int32_t(sizeof *depot));
    depot->fClass = cls;
    depot->fPane = pane;
    // BoundFlag reads the class and the pane, so both must be stored first.
    depot->fFlag = BoundFlag(depot);
    for (int32_t i = 0; i < cls->fModuleCount; ++i) {
        TPageDepotModuleState* state = &depot->fModuleStates[i];
        tova_mem_fill(state, 0, int32_t(sizeof *state));
        state->fModule = cls->fModules[i].fModule;
    }
}

// Builds the depot for a page, with keep for a re-layout that follows a Tidy with keep. Any
// failure releases everything, kept items included, and leaves the started flag down.
tova_bool TPageDepot_Setup(TPageDepot* depot, tova_bool keep)
{
    TovaMemoryFromScope from(TOVA_MEMFROM_TPAGEDEPOT);
    // A kept depot needs its tree; without one it starts afresh.
    if (keep && !depot->fInclusionRoot)
        keep = tova_false;
    if (!keep) {
        ClearRoots(depot);
        if (!TTree_Init(&depot->fTree))
            return tova_false;
    }
    // The order matters: the roots come first because the later parts hang their items under them.
    // Standing images are made only for a fresh depot, as a keeping Tidy leaves them in place.
    if (!SetupRoots(depot, keep) || !TPageDepot_FormsInitialize(depot) ||
        !TDepotCSSDict_Setup(&depot->fDict, &depot->fClass->fDictClass, depot) ||
        (!keep && !TPageDepot_NewStandingImages(depot))) {
        // The failure can lie before the dictionary was set up, so its class pointer decides
        // whether there is one to tidy.
        if (depot->fDict.fClass)
            TDepotCSSDict_Tidy(&depot->fDict);
        ReleaseAll(depot);
        return tova_false;
    }
    // A kept depot may still have its blink timer, and a second one must not be added. The style
    // store comes last because it works on the dictionary set up above.
    if ((!TPageDepot_FindTimer(depot, TOVA_PAGETIMER_TYPE_BLINK) && !TPageDepot_NewBlinkTimer(depot)) ||
        !TDepotStyleStore_Initialize(&depot->fStyleStore, &depot->fDict, depot->fClass->fStyleStoreValue)) {
        TDepotCSSDict_Tidy(&depot->fDict);
        TPageDepot_TidyStandingImages(depot);
        ReleaseAll(depot);
        return tova_false;
    }
    depot->fRefreshStart = depot->fRefreshDelay = -1;
    depot->fRefreshURL = tova_handle_nil;
    for (tova_pix& head : depot->fFocusOrder)
        head = tova_pix_nil;
    depot->fRequestContext[0] = depot->fRequestContext[1] = 0;
    TPageDepot_StartVirusCheck(depot, keep);
    // Raised only when all parts stand, because Tidy takes the flag as its sign that every one of
    // them may be released.
    depot->fFlag |= TOVA_DEPOT_STARTED;
    return tova_true;
}

// Ends the page. Resources held by items are let go first, while the items can still be read, and
// only then do the items go: all of them, or with keep just the lists the next layout rebuilds.
void TPageDepot_Tidy(TPageDepot* depot, tova_bool keep)
{
    if (depot->fFlag & TOVA_DEPOT_STARTED) {
        TPageDepot_TidyTargetListeners(depot);
        ReleaseSlots(depot);
        TPageDepot_TidyFonts(depot);
        ReleaseAnchorNames(depot);
        TPageDepot_TidyForms(depot);
        TPageDepot_TidySheetChain(depot);
        // Queued events may hold scripts, which are released here before the queue's items are
        // removed below.
        ForEachUnder(depot, depot->fEventQueueRoot, [&](tova_pix pix) { TPageDepot_TidyEventScript(depot, pix); });
        TPageDepot_TidyDeferredScripts(depot);
        TPageDepot_EndVirusCheck(depot, keep);
        TPageDepot_TidyInclusions(depot, keep);
        TPageDepot_TidyPluginInclusions(depot, keep);
        if (!keep)
            TPageDepot_TidyStandingImages(depot);
        if (keep) {
            // The kept marquees let go of the targets they moved: those go with the page.
            ForEachUnder(depot, depot->fMarqueeRoot, [&](tova_pix marquee) {
                // The first child is asked for anew each round, because the previous one has just
                // been removed.
                while (const tova_pix held = TTree_FirstChild(&depot->fTree, marquee))
                    TTree_Remove(&depot->fTree, held);
            });
            // Removing a root takes its whole list along. Nil then tells SetupRoots to make a new
            // one, while the roots not named here stay set and keep their items.
            for (tova_pix* root : {&depot->fSlotRoot, &depot->fFontRoot, &depot->fFocusTargetRoot,
                                   &depot->fAnchorRoot, &depot->fFormRoot, &depot->fFocusEntryRoot,
                                   &depot->fEventQueueRoot, &depot->fFurtherRoot}) {
                if (*root)
                    TTree_Remove(&depot->fTree, *root);
                *root = tova_pix_nil;
            }
        } else {
            ReleaseTree(depot);
        }
        TDepotCSSDict_Tidy(&depot->fDict);
        TDepotStyleStore_Tidy(&depot->fStyleStore);
        if (depot->fRefreshURL)
            TFixedString_Delete(depot->fRefreshURL);
        depot->fRefreshURL = tova_handle_nil;
        for (tova_pix& head : depot->fFocusOrder)
            head = tova_pix_nil;
        TidyModuleStates(depot);
        depot->fRequestContext[0] = depot->fRequestContext[1] = 0;
    }
    // Assigning the whole word also drops the started, stopped and refresh-pending flags. It
    // happens for a depot that was never started too.
    depot->fFlag = BoundFlag(depot);
}

// With mark_only the depot is just frozen: Progress returns at once until Tidy resets the flags,
// and loads are left alone. Otherwise every content is aborted and a pending refresh dropped, but
// Progress keeps working.
void TPageDepot_StopInclusions(TPageDepot* depot, tova_bool mark_only)
{
    if (!(depot->fFlag & TOVA_DEPOT_STARTED))
        return;
    if (mark_only) {
        depot->fFlag |= TOVA_DEPOT_STOPPED;
        return;
    }
    ForEachUnder(depot, depot->fInclusionRoot, [&](tova_pix pix) {
        TPageInclusion incl;
        if (DepotItem_Read(depot, pix, &incl) && incl.fContent)
            TContent_Abort(incl.fContent);
    });
    depot->fFlag &= ~TOVA_DEPOT_REFRESH_PENDING;
}

// One round of work for the page; returns how long the caller may wait before the next one. In a
// safe call the streams, modules, queued events and refresh are left out, while images, the due
// timer and the mode change still get their turn.
int32_t TPageDepot_Progress(TPageDepot* depot, tova_bool safe)
{
    if (!(depot->fFlag & TOVA_DEPOT_STARTED) || (depot->fFlag & TOVA_DEPOT_STOPPED))
        return TOVA_DEPOT_NO_WAIT;
    int32_t wait = TOVA_DEPOT_NO_WAIT;
    TBrowserWindow* window = depot->fPane ? depot->fPane->fWindow : nullptr;
    ForEachUnder(depot, depot->fInclusionRoot, [&](tova_pix pix) {
        TPageInclusion incl;
        if (!DepotItem_Read(depot, pix, &incl))
            return;
        // The flag makes each finished content count once in the window's progress, however often
        // Progress comes by. It is written back before the window is told.
        if (incl.fContent && !(incl.fFlag & TOVA_PAGEINCL_FLAG_END_COUNTED) && TContent_CheckDone(incl.fContent)) {
            incl.fFlag |= TOVA_PAGEINCL_FLAG_END_COUNTED;
            DepotItem_Write(depot, pix, &incl);
            if (window)
                TBrowserWindow_AddDocProgress(window, -1, depot->fPane, incl.fContent, TOVA_DOCPROGRESS_QUIET);
        }
        if (incl.fInclusionType == TOVA_PAGEINCL_TYPE_IMAGE)
            wait = Smaller(wait, TPageImageInclusion_Step(depot, pix));
        else if (incl.fInclusionType == TOVA_PAGEINCL_TYPE_NSP_STREAM && !safe)
            wait = Smaller(wait, TPageDepot_StreamStep(depot, pix, &incl));
    });
    // Animation has a pass of its own after all inclusions were stepped. The items are read
    // afresh, since the first pass may have changed them.
    ForEachUnder(depot, depot->fInclusionRoot, [&](tova_pix pix) {
        TPageInclusion incl;
        if (DepotItem_Read(depot, pix, &incl) && incl.fInclusionType == TOVA_PAGEINCL_TYPE_IMAGE)
            wait = Smaller(wait, TPageImageInclusion_Animate(depot, pix));
    });
    if (!safe) {
        wait = Smaller(wait, TPageDepot_StepModules(depot, 0));
        const int32_t begun = int32_t(tovaGetTickCountPeer());
        // The head of the queue is looked up again each round, because the finished event has been
        // removed and dispatching may have changed the queue.
        for (tova_pix event = TTree_FirstChild(&depot->fTree, depot->fEventQueueRoot); event;
             event = TTree_FirstChild(&depot->fTree, depot->fEventQueueRoot)) {
            int32_t event_wait = TOVA_DEPOT_NO_WAIT;
            TPageDepotEvent record;
            if (!DepotItem_Read(depot, event, &record))
                break;
            const int32_t done = TPageDepot_DispatchEvent(depot, event, &record, &event_wait);
            // The record is written back even if the event is not finished, so the next step
            // resumes with whatever dispatching has stored in it.
            DepotItem_Write(depot, event, &record);
            // An unfinished event stays at the head and holds back those behind it, which keeps
            // the events in order.
            if (done != 1) {
                wait = Smaller(wait, event_wait);
                break;
            }
            TTree_Remove(&depot->fTree, event);
            // The time is checked only after a finished event, so one long event can exceed the
            // limit. With events of 60 ticks each, the second ends at 120 and the loop stops
            // there.
            if (int32_t(tovaGetTickCountPeer()) - begun > 100) {
                // The rest waits for the next step, which is due at once.
                if (TTree_FirstChild(&depot->fTree, depot->fEventQueueRoot))
                    wait = 0;
                break;
            }
        }
    }
    wait = Smaller(wait, TPageDepot_RunDueTimer(depot));
    if (!safe && (depot->fFlag & TOVA_DEPOT_REFRESH_PENDING) && !(depot->fFlag & TOVA_DEPOT_NO_REFRESH)) {
        const int32_t now = int32_t(tovaGetTickCountPeer());
        // The delay has to be exceeded, not just reached. With start 1000 and delay 5000, a step
        // at 4000 asks for a wait of 2000, one at 6000 for 0, and the refresh runs from 6001 on.
        if (now - depot->fRefreshStart > depot->fRefreshDelay)
            TPageDepot_RunRefresh(depot);
        else
            wait = Smaller(wait, depot->fRefreshStart + depot->fRefreshDelay - now);
    }
    TPageDepot_ApplyModeChange(depot);
    return wait;
}

// ---- The depot module -------------------------------------------------------------------------
int32_t TPageDepot_StepModules(TPageDepot* depot, int32_t final)
{
    TBrowser* browser = DepotBrowser(depot);
    int32_t wait = TOVA_DEPOT_NO_WAIT;
    if (browser) {
        // Module progress must not be entered again for the same browser while it runs. The flag
        // guards this across all depots of the browser, not just this one.
        TOVA_ASSERT_MSG(!(browser->fFlags & TOVA_BROWSER_IN_SCRIPTPROGRESS),
                        "!(browser->fBrowserFlag & TOVA_BROWSER_IN_SCRIPTPROGRESS)");
        browser->fFlags |= TOVA_BROWSER_IN_SCRIPTPROGRESS;
    }
    for (int32_t i = 0; i < depot->fClass->fModuleCount; ++i) {
        TPageDepotModuleState* state = &depot->fModuleStates[i];
        const TPageDepotModuleProcs& procs = depot->fClass->fModules[i].fModule->fProcs;
        if (procs.fProgress)
            wait = Smaller(wait, procs.fProgress(state, final));
        if (final && state->fPendingItem) {
            // The module still needs its pending item, so it stays for a later final call. Leaving
            // the loop here means that modules further on get no progress call this time.
            if (procs.fCheckPending && procs.fCheckPending(state, state->fPendingItem))
                break;
            if (procs.fReleasePending)
                procs.fReleasePending(state, state->fPendingItem);
            state->fPendingItem = tova_pix_nil;
            TPageDepot_ClearDocumentScriptFlag(depot);
            break;
        }
    }
    // The breaks above only leave the loop, so this line is reached on every path. A flag left
    // standing would trip the assertion at the next step.
    if (browser)
        browser->fFlags &= ~TOVA_BROWSER_IN_SCRIPTPROGRESS;
    return wait;
}

// Nil when the pane has scripts turned off, when no enabled module exists, or when activation is
// refused. Without activate the state may come back not yet activated, so such a caller has to
// look at fActivated itself.
TPageDepotModuleState* TPageDepot_Module(TPageDepot* depot, int32_t id, tova_bool activate)
{
    (void)id;  // the class holds at most one module: it is the one asked for
    TBrowserPane* pane = depot->fPane;
    if (pane && ((pane->fSettings.fFlagB & TOVA_SETTINGS_SCRIPT_OFF) || (pane->fPaneFlag & TOVA_PANE_NOSCRIPT)))
        return nullptr;
    if (depot->fClass->fModuleCount == 0 || !depot->fClass->fModules[0].fEnabled)
        return nullptr;
    TPageDepotModuleState* state = &depot->fModuleStates[0];
    if (activate && !state->fActivated) {
        state->fModule = depot->fClass->fModules[0].fModule;
        const auto activate_proc = state->fModule->fProcs.fActivate;
        // A module without an activation procedure can never be activated. After a refusal the
        // flag stays down, so a later call tries again and TidyModuleStates has nothing to undo.
        if (!activate_proc || !activate_proc(state, TPageDepot_DocumentTree(depot), TPageDepot_DocumentValue(depot), pane))
            return nullptr;
        state->fActivated = tova_true;
    }
    return state;
}

// Tells the enabled modules about the pane. With forget set it also clears every opener pointer to
// the pane in the windows it can reach, so that none is left pointing at it.
void TPageDepot_NotifyModules(TPageDepotClass* cls, TBrowserPane* pane, int32_t forget)
{
    if (!cls)
        return;  // a pane record never bound to a depot class
    for (int32_t i = 0; i < cls->fModuleCount; ++i) {
        TPageDepotModule* module = cls->fModules[i].fModule;
        if (cls->fModules[i].fEnabled && module->fProcs.fPaneNotice)
            module->fProcs.fPaneNotice(module, pane, forget);
    }
    if (!forget)
        return;
    // Every window of the pane's window class (the ordinary or the viewer windows) and of the browser's.
    TBrowser* browser = pane->fClass ? pane->fClass->fBrowser : nullptr;
    TBrowserWindowClass* own = pane->fWindow ? pane->fWindow->fClass : nullptr;
    TBrowserWindowClass* const classes[] = {own, browser ? &browser->fWindowClass : nullptr,
                                            browser ? &browser->fViewerClass : nullptr};
    for (int32_t i = 0; i < 3; ++i) {
        TBrowserWindowClass* ring = classes[i];
        // The pane's own window class is often one of the browser's two, and then it is walked
        // only once. For a pane in a viewer window it is handled at index 0 and skipped at index
        // 2.
        if (!ring || (i > 0 && ring == own) || !ring->fBrowserWindow)
            continue;
        TBrowserWindow* window = ring->fBrowserWindow;
        do {
            // The callback always answers false, so the search never finds anything and serves as
            // a visit to each pane of the window.
            if (window->fRootPane)
                (void)TPaneWalk_FindDown(window->fRootPane, [&](TBrowserPane* other) {
                    if (other->fOpener == pane)
                        other->fOpener = nullptr;
                    return false;
                });
            // The windows form a ring, so the walk ends when it is back at the first one. The nil
            // test covers a window that is not linked into a ring.
            window = window->fRingNext;
        } while (window && window != ring->fBrowserWindow);
    }
}

void TPageDepot_ResetModules(TPageDepot* depot)
{
    for (int32_t i = 0; i < depot->fClass->fModuleCount; ++i) {
        TPageDepotModuleState* state = &depot->fModuleStates[i];
        // The module pointer is taken from the class again, which also fills it in for a module
        // added after this depot was bound.
        state->fModule = depot->fClass->fModules[i].fModule;
        if (state->fModule->fProcs.fReset)
            state->fModule->fProcs.fReset(state);
    }
}

void TPageDepot_SetRequestContext(TPageDepot* depot, intptr_t value1, intptr_t value2)
{
    depot->fRequestContext[0] = value1;
    depot->fRequestContext[1] = value2;
}

// ---- Slots ------------------------------------------------------------------------------------
namespace {

// Puts a value in the lowest free place of the last chunk, or a new chunk after it.
tova_bool AddSlot(TPageDepot* depot, uint8_t kind, intptr_t value)
{
    if (!(depot->fFlag & TOVA_DEPOT_STARTED) || !depot->fSlotRoot)
        return tova_false;
    TovaMemoryFromScope from(TOVA_MEMFROM_TPAGEDEPOT);
    TPageDepotSlotChunk chunk;
    // Looking at the last chunk is enough. Places are freed only all together in ReleaseSlots, so
    // a new chunk is begun only when the one before it is full.
    tova_pix last = TTree_LastChild(&depot->fTree, depot->fSlotRoot);
    if (last && DepotItem_Read(depot, last, &chunk)) {
        for (int32_t i = 0; i < TOVA_DEPOT_SLOTS_PER_CHUNK; ++i)
            if (chunk.fKinds[i] == TOVA_DEPOT_SLOT_FREE) {
                chunk.fKinds[i] = kind;
                chunk.fValues[i] = value;
                DepotItem_Write(depot, last, &chunk);
                return tova_true;
            }
    }
    tova_mem_fill(&chunk, 0, int32_t(sizeof chunk));
    chunk.fKinds[0] = kind;
    chunk.fValues[0] = value;
    return DepotItem_Append(depot, depot->fSlotRoot, &chunk) ? tova_true : tova_false;
}

}  // namespace

// The returned string belongs to the depot's slot and lasts until Tidy, so the caller must not
// delete it. Each call uses another slot, even for a text that was interned before.
TFixedString TPageDepot_InternString(TPageDepot* depot, const char* text, int32_t length)
{
    TovaMemoryFromScope from(TOVA_MEMFROM_TPAGEDEPOT);
    const TFixedString string = FixedString_NewSS(text, length);
    if (!string)
        return tova_handle_nil;
    if (!AddSlot(depot, TOVA_DEPOT_SLOT_INTERNED, intptr_t(string.fId))) {
        TFixedString_Delete(string);
        return tova_handle_nil;
    }
    return string;
}

// Takes over the string whatever the outcome. After a false answer it has already been freed and
// must not be used again.
tova_bool TPageDepot_KeepString(TPageDepot* depot, TString string)
{
    if (!AddSlot(depot, TOVA_DEPOT_SLOT_STRING, intptr_t(string.fId))) {
        tova_std_vhandle_free(string);
        return tova_false;
    }
    return tova_true;
}

// On success the URL is held by a slot and is only lent to the caller. On any error the output
// stays nil and there is nothing to release.
int32_t TPageDepot_ResolveURL(TPageDepot* depot, TURLString base, const char* text, int32_t length,
                              TFixedString* out_url)
{
    *out_url = tova_handle_nil;
    TovaMemoryFromScope from(TOVA_MEMFROM_TPAGEDEPOT);
    TBrowser* browser = DepotBrowser(depot);
    TURLString url = tova_handle_nil;
    int32_t charset = 0;
    const int32_t result = WWWUtil_ResolveURL(base, text, length, TPageDepot_URLCharSet(depot),
                                              browser ? &browser->fSchemes : nullptr, depot->fPane, &url,
                                              &charset);
    if (result != TOVA_E_OK)
        return result;
    // AddSlot also refuses when the depot has not been started, and that too is reported as
    // TOVA_E_NOMEM.
    if (!AddSlot(depot, TOVA_DEPOT_SLOT_URL, intptr_t(url.fId))) {
        TFixedString_Delete(url);
        return TOVA_E_NOMEM;
    }
    *out_url = url;
    return TOVA_E_OK;
}

// ---- Named anchors ----------------------------------------------------------------------------
tova_pix TPageDepot_AddAnchorEx(TPageDepot* depot, const char* name, int32_t length, uint32_t kind_mask,
                                tova_pix target, intptr_t extra)
{
    if (!(depot->fFlag & TOVA_DEPOT_STARTED))
        return tova_pix_nil;
    TovaMemoryFromScope from(TOVA_MEMFROM_TPAGEDEPOT);
    TPageAnchor anchor{kind_mask, FixedString_NewSS(name, length), target, extra};
    if (!anchor.fName)
        return tova_pix_nil;
    const tova_pix pix = DepotItem_Append(depot, depot->fAnchorRoot, &anchor);
    // Without an item nobody owns the name, so it is given back here.
    if (!pix)
        TFixedString_Delete(anchor.fName);
    return pix;
}

tova_pix TPageDepot_AddAnchor(TPageDepot* depot, const char* name, int32_t length, uint32_t kind_mask,
                              tova_pix target)
{
    return TPageDepot_AddAnchorEx(depot, name, length, kind_mask, target, 0);
}

tova_pix TPageDepot_FindAnchor(TPageDepot* depot, const char* name, int32_t length, uint32_t mask)
{
    tova_pix exact = tova_pix_nil;
    tova_pix loose = tova_pix_nil;
    if (!(depot->fFlag & TOVA_DEPOT_STARTED))
        return tova_pix_nil;
    ForEachUnder(depot, depot->fAnchorRoot, [&](tova_pix pix) {
        TPageAnchor anchor;
        // An anchor must have every bit of the mask. With mask 3 a kind mask of 1 is passed over
        // and 7 is accepted, while mask 0 accepts any kind. Once an exact match is found, the rest
        // of the walk does nothing.
        if (exact || !DepotItem_Read(depot, pix, &anchor) || (anchor.fKindMask & mask) != mask || !anchor.fName)
            return;
        // The first exact match wins wherever it stands in the list. A loose match is only
        // remembered, and is returned if no exact one turns up.
        if (TFixedString_EqualsSS(anchor.fName, name, length))
            exact = pix;
        else if (!loose && TFixedString_IEqualsSS(anchor.fName, name, length))
            loose = pix;
    });
    return exact ? exact : loose;
}

tova_pix TPageDepot_FindAnchorString(TPageDepot* depot, TString name, uint32_t mask)
{
    if (!name)
        return tova_pix_nil;
    const int32_t length = TString_Length(name);
    // The text must stay locked while the search compares against it, and the unlock follows on
    // the single path out.
    const char* text = static_cast<const char*>(tova_std_vhandle_lock(name));
    const tova_pix found = TPageDepot_FindAnchor(depot, text, length, mask);
    tova_std_vhandle_unlock(name);
    return found;
}

tova_bool TPageDepot_ReadAnchor(TPageDepot* depot, tova_pix handle, TPageAnchor* out)
{
    return handle && DepotItem_Read(depot, handle, out) ? tova_true : tova_false;
}

// ---- Host windows of embedded objects ---------------------------------------------------------
tova_pix TPageDepot_NewEmbedWindow(TPageDepot* depot, int32_t width, int32_t height, intptr_t user)
{
    if (!(depot->fFlag & TOVA_DEPOT_STARTED))
        return tova_pix_nil;
    TovaMemoryFromScope from(TOVA_MEMFROM_TPAGEDEPOT);
    TPageEmbedWindow record{};
    record.fWidth = width;
    record.fHeight = height;
    record.fUser = user;
    if (gTova2DepotDisplay && gTova2DepotDisplay->fCreate)
        record.fWindow = gTova2DepotDisplay->fCreate(depot->fPane, width, height, &record.fHostValue);
    if (!record.fWindow) {
        // A host value left behind by a failed create call belongs to no window and is dropped.
        record.fHostValue = 0;
        TBrowser* browser = DepotBrowser(depot);
        if (browser)
            (void)TBrowser_PostLoadError(browser, 0, 2, depot->fPane->fWindow, depot->fPane, tova_handle_nil, 0);
    }
    return DepotItem_Append(depot, depot->fEmbedWindowRoot, &record);
}

tova_bool TPageDepot_ReadEmbedWindow(TPageDepot* depot, tova_pix handle, TPageEmbedWindow* out)
{
    return handle && DepotItem_Read(depot, handle, out) ? tova_true : tova_false;
}

void TPageDepot_WriteEmbedWindow(TPageDepot* depot, tova_pix handle, const TPageEmbedWindow* record)
{
    DepotItem_Write(depot, handle, record);
}

void TPageDepot_HideEmbedWindow(TPageDepot* depot, tova_pix handle)
{
    TPageEmbedWindow record;
    // A record without a host window has nothing to hide, so it is left as it is.
    if (!TPageDepot_ReadEmbedWindow(depot, handle, &record) || !record.fWindow)
        return;
    record.fFlags &= ~TOVA_EMBEDWIN_SHOWN;
    // The record is updated before the host is called, so it already says hidden by the time the
    // window goes.
    DepotItem_Write(depot, handle, &record);
    if (gTova2DepotDisplay && gTova2DepotDisplay->fHide)
        gTova2DepotDisplay->fHide(depot->fPane, record.fWindow);
}

void TPageDepot_HideWindowsOutside(TPageDepot* depot)
{
    if (!(depot->fFlag & TOVA_DEPOT_STARTED) || !depot->fPane)
        return;
    const TBrowserPane* pane = depot->fPane;
    const int32_t x = pane->fPageLayout.fScrollX;
    const int32_t y = pane->fPageLayout.fScrollY;
    // The visible part of the page as left, top, right and bottom in page coordinates. Scrolled to
    // 0, 200 with a view of 800 by 600 it is 0, 200, 800, 800.
    const int32_t rect[4] = {x, y, x + pane->fDisplay.fVisibleWidth, y + pane->fDisplay.fVisibleHeight};
    TPageDepot_HideFormWindowsOutside(depot, rect);
    const intptr_t focused =
        gTova2DepotDisplay && gTova2DepotDisplay->fFocused ? gTova2DepotDisplay->fFocused(depot->fPane) : 0;
    ForEachUnder(depot, depot->fEmbedWindowRoot, [&](tova_pix pix) {
        TPageEmbedWindow record;
        if (!DepotItem_Read(depot, pix, &record) || !(record.fFlags & TOVA_EMBEDWIN_SHOWN))
            return;
        // The edges count as outside. With the visible bottom at 800, a box whose top is 800 does
        // not meet the view, and one whose top is 799 does.
        const bool meets = record.fBox[0] < rect[2] && rect[0] < record.fBox[2] && record.fBox[1] < rect[3] &&
                           rect[1] < record.fBox[3];
        if (meets)
            return;
        // The window that has the focus is not hidden at the host, though its record loses the
        // shown flag like the others.
        if (record.fWindow != focused && gTova2DepotDisplay && gTova2DepotDisplay->fHide)
            gTova2DepotDisplay->fHide(depot->fPane, record.fWindow);
        record.fFlags &= ~TOVA_EMBEDWIN_SHOWN;
        DepotItem_Write(depot, pix, &record);
    });
    TPageDepot_HidePluginWindowsOutside(depot, rect);
}

}  // namespace tova2
