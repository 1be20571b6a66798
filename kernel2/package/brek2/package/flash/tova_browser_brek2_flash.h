// The browser's face of the FlashTiny plug-in: what the host layer calls to
// restart, rewind, query and feed a pane's animation, and the services the
// player reaches through the host. All act on the first instance of the
// class registered for "application/x-shockwave-flash".
#pragma once

#include "package/brek2/package/flash/tova_npp_ft.h"

namespace tova2 {

struct TBrowser;
struct TBrowserPane;

// State codes of play, rewind and interrupt.
enum : int32_t {
    kFlashState_None = -1,
    kFlashState_NoPlayer = 0,
    kFlashState_StopPending = 6,
    kFlashState_Held = 7,
    kFlashState_Unexpected = 9,
};

// The player's navigation request.
struct TFlashGetURLRequest {
    TBrowser* fBrowser;
    TBrowserPane* fPane;
    const char* fURL;
    int32_t fURLLength;
    const char* fPost;
    int32_t fPostLength;
};
// The request of a player stream.
struct TFlashStreamRequest {
    const char* fURL;
    int32_t fURLLength;
    const char* fPost;
    int32_t fPostLength;
};

tova_pix TBrowser_BREK2_FlashInstance(TBrowser* browser);
const TFlashTinyParam* TBrowser_BREK2_FlashParam(TBrowser* browser);
// The animation's instance record, nil without an animation.
TFlashTinyPData* TBrowser_BREK2_FlashData(TBrowser* browser);

tova_bool TBrowser_BREK2_PlayFlash(TBrowser* browser, TBrowserPane* pane, int32_t* out_state);
tova_bool TBrowser_BREK2_RewindFlash(TBrowser* browser, TBrowserPane* pane, int32_t* out_state);
tova_bool TBrowser_BREK2_ResumeHeldFlash(TBrowser* browser, TBrowserPane* pane, int32_t start_kind);
int32_t TBrowser_BREK2_FlashState(TBrowser* browser, TBrowserPane* pane, tova_bool* out_visible,
                                  tova_bool* out_busy);
tova_bool TBrowser_BREK2_InterruptFlash(TBrowser* browser, TBrowserPane* pane, int32_t* out_state);
void BI_NotifyError(TBrowser* browser, TBrowserPane* pane, int16_t code);
tova_bool TBrowser_BREK2_FlashGetURL(const TFlashGetURLRequest* request);
tova_bool TBrowser_BREK2_OpenFlashStream(TBrowser* browser, TBrowserPane* pane, uint8_t* buffer, int32_t size,
                                         int32_t id, const TFlashStreamRequest* request);
void TBrowser_BREK2_CloseFlashStream(TBrowser* browser, TBrowserPane* pane, int32_t id);
void TBrowser_BREK2_SetFlashFrameInterval(TBrowser* browser, TBrowserPane* pane, uint32_t milliseconds);
void TBrowser_BREK2_NotifyFlashFocus(TBrowser* browser, void* page_object, int32_t focused);
void TBrowser_BREK2_SetFlashInputText(TBrowser* browser, TBrowserPane* pane, const char* text, int32_t length);

}  // namespace tova2
