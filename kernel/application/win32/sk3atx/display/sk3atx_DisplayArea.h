// Host layer: what the display area (drawing mode, fonts, drawing panes,
// frame bars and plug-in windows) keeps during one run of the core.
#pragma once

#include <cstdint>

#include "application/win32/sk3atx/display/sk3atx_Font.h"
#include "application/win32/sk3atx/display/sk3atx_PixelMap.h"
#include "application/win32/sk3atx/startup/sk3atx_HostWindow.h"

struct CPane;
struct CFrameBar;
struct TEmbedWindow;
struct TEmbedHost;
struct TSharedDIBHeader;
struct TFontCharsetList;
namespace plat::gfx {
class Surface;
}

// The cursors this host shows.
enum : int32_t {
    kCursor_Arrow = 1,
    kCursor_Wait = 2,
    kCursor_Link = 104,  // the library's own pointing hand
    kCursor_Hidden = 0,
};

// How the core draws: into the pane windows or into each pane's canvas, at
// a depth. Fixed when the display record is filled, from the colour-mode
// preference, unless a test chose it before (the chosen mode outlives the
// resets of the run state, so a start keeps it).
struct TDisplayMode {
    int32_t fOffscreen = 1;
    int32_t fDepth = 32;
    int32_t fChosen = 0;
    TDrawPixelMapProc fDrawPixelMap = Win32GUI_DrawPixelMap32;
};

// The installed faces: every record once in the order found, and per
// character set a list in preference order (the map hashes the charset
// number as number / 16 modulo the bucket count).
inline constexpr int32_t kFontRegistry_Buckets = 17;
struct TFontRegistry {
    FontRecord* fAllFirst;
    FontRecord* fAllLast;
    TFontCharsetList* fBuckets[kFontRegistry_Buckets];
};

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
    TDisplayMode fMode;
    TSharedDIBHeader* fSharedHeader;  // host memory, made at the start
    int32_t fCursor = kCursor_Arrow;
    // Host memory, built before the core's tank exists (the default font
    // on first use, possibly before a start).
    TFontRegistry fFonts;
    TAWSFontInfo fFontInfo;  // the core reads it from the display record
    plat::text::Font* fDefaultFont;
    char fLabelBuffers[2][128];  // the two default captions the core was handed
    TPaneSlot fPanes[kDisplayArea_PaneSlots];
    CPane* fCreating;  // the pane whose window is being created (one UI thread)
    CPane* fFramedPane;  // the pane last shown with the focus frame, nil for none
    TBarSlot fBars[kDisplayArea_BarSlots];
    const TEmbedHost* fEmbedHost;
    TEmbedWindow* fEmbedList;  // the plug-in windows that exist
    TEmbedLastMove fEmbedLastMove;
    const plat::gfx::Surface* fSplashImage;  // not owned
};

// Gives back what the area owns (fonts, the font record's entries, the
// shared header) and empties those fields; the rest is left to the reset.
void DisplayArea_Free(TDisplayArea* area);
