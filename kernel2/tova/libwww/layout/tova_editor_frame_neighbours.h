// Stand-ins of what the frames reach of the page depot and the browser until
// they are built: the depot's inline-frame inclusion with its host window,
// and the browser's restoring of a frame from the window's history.
#pragma once

#include "tova/libtova/tova_base.h"
#include "tova/libtova/string/tova_fixed_string.h"

namespace tova2 {

struct TPageDepot;
struct TBrowserPane;

// A new inline-frame inclusion of the size for the element, holding the host
// window the display made for it; 0 on exhausted memory.
uint32_t TPageDepot_NewIFrameInclusion(TPageDepot* depot, int32_t width, int32_t height, tova_pix element);
// The inclusion's host window, 0 when the host made none.
uintptr_t TPageInclusion_IFrameWindow(TPageDepot* depot, uint32_t inclusion);

// 0 when the frame was restored from the history, -5 when there is nothing
// to restore, -6 on exhausted memory, another negative code on failure.
int32_t TBrowser_RestoreFrame(TBrowserPane* pane, TBrowserPane* frame_pane, uint32_t flags, TFixedString url,
                              int32_t charset, int32_t margin_width, int32_t margin_height, int32_t scrolling);

// What the stand-ins made and answer (for tests): inclusions 1 to 8 with
// their sizes and windows.
struct TFrameNeighboursState {
    tova_bool fFailInclusion;
    uintptr_t fWindow;  // the window each new inclusion gets, 0 none
    int32_t fMade;
    int32_t fWidth[8], fHeight[8];
    uintptr_t fWindows[8];
    tova_bool fAnswers;      // fRestoreAnswer is the answer; else the history is asked
    int32_t fRestoreAnswer;
    int32_t fRestores;
};
TFrameNeighboursState* TFrameNeighbours_StandIn();
void TFrameNeighbours_StandInReset();

}  // namespace tova2
