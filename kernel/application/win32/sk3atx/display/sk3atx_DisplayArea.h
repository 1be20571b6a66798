// Host layer: what the display area (drawing panes, frame bars and plug-in
// windows) keeps during one run of the core.
#pragma once

#include <cstdint>

#include "application/win32/sk3atx/startup/sk3atx_HostWindow.h"

struct CPane;
struct CFrameBar;
struct TEmbedWindow;
struct TEmbedHost;

// Windows to panes and to frame bars: small tables, never a pointer in a
// window word (that word holds the listener's address).
inline constexpr int32_t kDisplayArea_PaneSlots = 64;
inline constexpr int32_t kDisplayArea_BarSlots = 64;
struct TPaneSlot {
    THostWindow fWindow;
    CPane* fPane;
};
struct TBarSlot {
    THostWindow fWindow;
    CFrameBar* fBar;
};

// The last pointer move an animation's plug-in window was given.
struct TEmbedLastMove {
    bool seen;
    int32_t x;
    int32_t y;
};

struct TDisplayArea {
    TPaneSlot fPanes[kDisplayArea_PaneSlots];
    CPane* fCreating;  // the pane whose window is being created (one UI thread)
    TBarSlot fBars[kDisplayArea_BarSlots];
    const TEmbedHost* fEmbedHost;
    TEmbedWindow* fEmbedList;  // the plug-in windows that exist
    TEmbedLastMove fEmbedLastMove;
};
