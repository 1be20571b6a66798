// Stand-ins of the frames' neighbours (see the header).
#include "tova/libwww/layout/tova_editor_frame_neighbours.h"

#include "tova/libwww/browser/tova_browser_history.h"
#include "tova/libwww/browser/tova_browser_pane.h"

namespace tova2 {

namespace {
// Serves inline-frame inclusions and frame restores from one shared state, so every caller works
// on the same counts and windows until a reset clears them. Inclusions are numbered from 1 in the
// order made and stop after eight; a restore answers with the preset code or asks the window's
// history.
TFrameNeighboursState gState;
}  // namespace

TFrameNeighboursState* TFrameNeighbours_StandIn() { return &gState; }
void TFrameNeighbours_StandInReset() { gState = TFrameNeighboursState{}; }

uint32_t TPageDepot_NewIFrameInclusion(TPageDepot*, int32_t width, int32_t height, tova_pix)
{
    if (gState.fFailInclusion || gState.fMade >= 8)
        return 0;
    // The first inclusion fills slot 0 and is answered as 1, since 0 means failure.
    const int32_t i = gState.fMade++;
    gState.fWidth[i] = width;
    gState.fHeight[i] = height;
    gState.fWindows[i] = gState.fWindow;
    return uint32_t(i + 1);
}

uintptr_t TPageInclusion_IFrameWindow(TPageDepot*, uint32_t inclusion)
{
    return inclusion >= 1 && inclusion <= 8 ? gState.fWindows[inclusion - 1] : 0;
}

int32_t TBrowser_RestoreFrame(TBrowserPane*, TBrowserPane* frame_pane, uint32_t flags, TFixedString, int32_t,
                              int32_t margin_width, int32_t margin_height, int32_t scrolling)
{
    ++gState.fRestores;
    if (gState.fAnswers)
        return gState.fRestoreAnswer;
    // Only a move through the history has a frame to give back.
    if (!(flags & TOVA_LOAD_HISTORY))
        return TOVA_E_NOTFOUND;
    // The margins are on the pane before the load, whatever the history answers.
    TBrowserPane_SetFrameMargins(frame_pane, margin_width, margin_height, scrolling);
    return TBrowserHistory_LoadSubPane(&frame_pane->fWindow->fHistory, frame_pane, flags, 0, 0);
}

}  // namespace tova2
