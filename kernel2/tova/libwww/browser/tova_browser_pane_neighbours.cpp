// Stand-ins behind tova_browser_pane_neighbours.h (see there).
#include "tova/libwww/browser/tova_browser_pane_neighbours.h"

#include "tova/libtova/clib/tova_clib.h"
#include "tova/libtova/memory/tova_memory.h"
#include "tova/libwww/browser/tova_browser_app.h"
#include "tova/libwww/browser/tova_browser_pane.h"

namespace tova2 {

// Gives -6 for both failures, and both come before the body is moved, so a request that failed
// still has its method and body. On success the caller gets the content in out_content and must
// release it; otherwise out_content stays null.
int32_t TContent_OpenForRequest(TContentHub* hub, TContentRequest* request, TContent** out_content)
{
    *out_content = nullptr;
    TContent* content = Content_NewForURL(hub, request->fURL, TOVA_MIME_TEXT_HTML, request->fFlags);
    if (!content)
        return -6;
    // The mask keeps bits 10 to 23. Flags 0x08010C01 give 0x00010C00, so the high request bits,
    // such as those for referer and cookies, do not get into fBy.
    content->fBy = request->fFlags & 0xFFFC00u;  // a content opened for a request keeps its origin
    if (!TContent_StoreRequestFragment(content, request)) {
        TContent_Release(content);
        return -6;
    }
    // The load takes the method and the body over, as the network's does.
    content->fSpec->fMethod = request->fMethod;
    content->fSpec->fBody = request->fBody;
    content->fSpec->fBodyLength = request->fBodyLength;
    // The handle has moved to the load. Emptying it here keeps a later clear of the request from
    // reaching a body the load now holds.
    request->fBody = tova_vhandle_nil;
    request->fBodyLength = -1;
    TContentSpec_ChangeFlag(content->fSpec, TOVA_SPEC_DONE, 1);
    *out_content = content;
    return 0;
}

tova_bool TContent_WriteText(TContent* content, const char* text, int32_t length)
{
    return TContentSpec_AppendData(content->fSpec, text, length);
}

void TContent_FinishWrite(TContent* content)
{
    // A load still open for writing is closed; one that is not gets its length from the bytes it
    // holds now. Either way it ends marked done.
    if (TContentSpec_IsWriteOpen(content->fSpec))
        TContentSpec_CloseWrite(content->fSpec);
    else
        content->fSpec->fCore->fContentLength = TContent_CurrentLength(content);
    TContentSpec_ChangeFlag(content->fSpec, TOVA_SPEC_DONE, 1);
}

// The network's form: each content asks once, and the load stops once every
// content over it asked.
void TContent_Abort(TContent* content)
{
    // The guard and the flag set below let a content ask once at most; a second ask would count
    // twice against the other contents over the same load.
    if (TContent_CheckDone(content) || (content->fFlags & TOVA_CONTENT_FLAG_ABORTED))
        return;
    TContentSpec_AddAbort(content->fSpec);
    content->fFlags |= TOVA_CONTENT_FLAG_ABORTED;
}

tova_bool TContent_StoreRequestFragment(TContent* content, const TContentRequest* request)
{
    // A bare "#" is no fragment.
    if (!request->fFragment || TString_Length(request->fFragment) <= 1)
        return TContent_StoreFragmentSS(content, nullptr, 0, request->fURLCharset);
    const auto* text = static_cast<const char*>(tova_std_vhandle_lock(request->fFragment));
    const tova_bool stored =
        TContent_StoreFragmentSS(content, text, TString_Length(request->fFragment), request->fURLCharset);
    // The text pointer holds only while the handle is locked, so the result is taken first and the
    // handle unlocked on success and failure alike.
    tova_std_vhandle_unlock(request->fFragment);
    return stored;
}

void TNetDocChain_Initialize(TNetDocChain* self, TBrowserPane* pane)
{
    // The fill must come first, as it would wipe the pane and the -1 values. It leaves the parser
    // at 0, TOVA_PARSER_NONE.
    tova_mem_fill(self, 0, int32_t(sizeof *self));
    self->fPane = pane;
    self->fCharSet = self->fInternalCharSet = -1;
    self->fConvParam[0] = self->fConvParam[1] = -1;
}

tova_bool TNetDocChain_Open(TNetDocChain* self, TContent* content, const intptr_t evaluator[2])
{
    // The pointer is kept without taking a reference, so the content must outlive the chain's use
    // of it, up to TNetDocChain_Reset.
    self->fContent = content;
    self->fParser = int32_t(evaluator[0]);
    self->fDocFlags = TOVA_DOC_FOCUSABLE;
    return 1;
}

int32_t TNetDocChain_Progress(TNetDocChain* self)
{
    // A chain without a content counts as done, so an empty pane does not hold up its window.
    return !self->fContent || TContent_CheckDone(self->fContent) ? 1 : 0;
}
void TNetDocChain_Stop(TNetDocChain*) {}
// Content, parser and document flags stay as they are, so the rebuilt page comes from the same
// content.
void TNetDocChain_Restart(TNetDocChain* self) { ++self->fRestarts; }
void TNetDocChain_StopScripts(TNetDocChain*) {}
void TNetDocChain_Reset(TNetDocChain* self)
{
    self->fContent = nullptr;
    self->fParser = TOVA_PARSER_NONE;
    self->fDocFlags = 0;
}


int32_t TPageMaker_Progress(TPageMaker* self)
{
    // The page is made in the step after the page build starts.
    self->fDone = 1;
    // Bit 0x1 is the one TBrowserPane_Progress tests before it calls TBrowserPane_PageDone.
    return 1;
}
void TPageMaker_Stop(TPageMaker* self) { self->fStopped = 1; }
void TPageMaker_Finalize(TPageMaker* self, int32_t) { self->fDone = 0; }
void TPageMaker_Restart(TBrowserPane* pane)
{
    TPageMaker_Finalize(&pane->fPageMaker, TOVA_PANE_RESET_RELAYOUT);
    TPageLayout_Stop(&pane->fPageLayout);
    // The mask includes 0xE0000, the bits a full stop sets in this same word, so the restarted
    // page does not begin as a stopped one.
    pane->fPaneFlag &= ~0xE0E80u;
    TPageDepot_Tidy(&pane->fPageDepot, tova_true);
    (void)TPageDepot_Setup(&pane->fPageDepot, tova_true);
    (void)TPageLayout_Start(&pane->fPageLayout);
}

void TPageLayout_ClearSelection(TPageLayout* self) { ++self->fSelectionClears; }
void TPageLayout_DispatchKey(TPageLayout* self, const void* key_event)
{
    ++self->fKeys;
    // A null event is still counted, but the last key stays what it was.
    if (key_event)
        self->fLastKey = *static_cast<const TAWSEvent*>(key_event);
}
void TPageLayout_ResetAnimation(TPageLayout* self) { ++self->fAnimationResets; }
void TPageLayout_HandlePluginEvent(TPageLayout* self, const void* object, const TAWSEvent* event)
{
    ++self->fPluginEvents;
    self->fLastPluginObject = object;
    self->fLastEvent = *event;
}

int32_t TPageLayout_ActivateAccessKey(TPageLayout* self, int32_t key)
{
    // An access key of 0 means none is bound, so key 0 activates nothing although the two are
    // equal.
    if (!self->fAccessKey || key != self->fAccessKey)
        return 0;
    ++self->fAccessKeyActivations;
    return 1;
}
const void* TPageLayout_ImageItemAt(TPageLayout* self, int32_t x, int32_t y)
{
    return x == self->fImageX && y == self->fImageY ? self->fImageAtPoint : nullptr;
}
const void* TPageLayout_BackgroundImage(TPageLayout* self) { return self->fBackgroundImage; }
int32_t TPageLayout_SelectedItem(TPageLayout* self, const void** out_image)
{
    *out_image = self->fSelectedImage;
    // The kind counts only together with an image; without one the answer is -1 and a null image.
    return self->fSelectedImage ? self->fSelectedItemKind : -1;
}
void TPageDepot_LoadImage(TPageLayout* self, const void* image, intptr_t value)
{
    self->fLoadedImage = image;
    self->fLoadValue = value;
}
void TPageEditor_ResetForms(TPageLayout* self)
{
    ++self->fFormResets;
    self->fFormChanged = 0;
}
void TPageEditor_CommitEditedInput(TPageLayout* self)
{
    // Only a value being edited marks the form as changed, so a second commit in a row adds
    // nothing.
    if (self->fEditing)
        self->fFormChanged = 1;
    self->fEditing = 0;
}
tova_bool TPageEditor_IsFormChanged(const TPageLayout* self) { return self->fFormChanged; }
int32_t TPageDepot_LoadedImageCount(const TPageLayout* self) { return self->fImagesLoaded; }
void TPageDepot_DeleteDispensableImage(TPageLayout* self, int32_t, tova_bool force)
{
    ++self->fImageReleases;
    self->fImageReleaseForced = force;
}

int32_t TBrowserWindow_PanesProgress(TBrowser*, TBrowserWindow* window)
{
    static constexpr intptr_t kHTML[2] = {TOVA_PARSER_HTML, 0};
    (void)TPaneWalk_FindDown(window->fRootPane, [](TBrowserPane* pane) {
        int32_t out = 0;
        // The result is ignored on purpose of the loop: on -2 the content stays pending, Progress
        // reports 2 again and the next step retries the switch.
        if (TBrowserPane_Progress(pane, &out) == 2)
            (void)TBrowserPane_SwitchContent(pane, kHTML);
        return false;
    });
    (void)window->fClass->fProgressTick(window);
    return window->fDocumentProgressCount > 0 ? 0 : TBROWSER_WAIT_IDLE;
}

void TPageEditor_DispatchEvent(TBrowserPane*, const TPageEvent*) {}

// Only the firing pane gets the mark, whichever panes below it had events;
// TBrowserPane_SwitchContent waits for it on that pane.
void TPageEditor_CompleteUnload(TBrowserPane* firing_pane) { firing_pane->fPaneFlag |= TOVA_PANE_UNLOAD_DONE; }

tova_bool TVisitedStore_Initialize(TVisitedStore* self, int32_t value)
{
    self->fValue = value;
    self->fRecorded = 0;
    self->fReady = 1;
    return 1;
}
void TVisitedStore_Finalize(TVisitedStore* self) { self->fReady = 0; }
void TVisitedStore_Record(TVisitedStore* self, TFixedString, const char*, int32_t, tova_bool) { ++self->fRecorded; }

}  // namespace tova2
