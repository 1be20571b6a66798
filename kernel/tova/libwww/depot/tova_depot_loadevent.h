// Page depot: the "load" event of a page once it and its frames are
// complete, and the load of a framed page passed on to the page that holds
// its frame, whose own load waits for every frame.
//
// The chain runs through the layout editor's default action for "load":
// a page's load reaches its element root; its default action sends a load to
// the frame element in the page above; that one's default action marks the
// frame loaded there and tries the holder's own load.
#pragma once

#include "tova/libtova/tova_base.h"

struct TPageDepot;
struct TPageEventRecord;
struct TBrowserPane;

// An event of the type aimed at the page's element root (the page's own
// load and unload); 1 when queued.
int32_t TPageDepot_SendRootEvent(TPageDepot* depot, int32_t type);
// The page's "unload", for the listeners of its element root; 1 when queued.
int32_t TPageDepot_SendUnloadEvent(TPageDepot* depot);
// Whether the page has a handler of its unload: the body's, or a listener of
// its document or window.
tova_bool TPageDepot_HearsUnload(TPageDepot* depot);
// Sends the page's load when the depot is started, its page is done and the
// load not yet sent, and every frame with an element and a pane has loaded;
// 1 when sent.
int32_t TPageDepot_SendLoadEvent(TPageDepot* depot);
// The frame that `pane` shows has loaded (its record in this depot); then
// the page's load is tried.
void TPageDepot_FrameLoaded(TPageDepot* depot, TBrowserPane* pane);
// The default action of a dispatched "load": always 0; the next wake-up is
// INT_MAX unless a load went to the page above (then 0).
int32_t TPageDepot_LoadDefaultAction(TPageDepot* depot, const TPageEventRecord* event, int32_t* out_wake);
// In the depot of the frameset holding the frame `pane`: a load to the
// frame's element when it is laid out there (1); else the frame is marked
// loaded and the holder's load tried (0).
int32_t TPageDepot_FrameSetLoaded(TPageDepot* depot, TBrowserPane* pane);
// In the depot of the page holding the inline frame `pane`: a load to the
// frame's element when it has a layout element (1), else 0.
int32_t TPageDepot_InlineFrameLoaded(TPageDepot* depot, TBrowserPane* pane);
