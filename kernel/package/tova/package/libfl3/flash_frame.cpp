// Vector-animation plug-in: the frame buffer, the frame loop on the instance
// timer, painting into the page and the keys and pointer for the player.
#include <cstring>

#include "outside/flashlite3/flashlite3.h"
#include "package/tova/package/libfl3/flash_glue.h"
#include "tova/libtova/guibase/tova_awsevent.h"
#include "tova/libtova/tank/tova_memory.h"
#include "tova/libwww/browser/tova_browser.h"
#include "tova/libwww/browser/tova_browser_display.h"
#include "tova/libwww/browser/tova_browser_page.h"
#include "tova/libwww/browser/tova_browser_pane.h"
#include "tova/libwww/browser/tova_browser_panegeom.h"
#include "tova/libwww/browser/tova_browser_window.h"
#include "tova/libwww/depot/tova_page_depot.h"
#include "tova/libwww/nsplugin/tova_nsplugin_window.h"

namespace {

// Turns the player's frames into pixels on the page, and page events into player input. Timer
// ticks and input events lead to FrameStep, which steps the player, notes in fDirty whether the
// picture changed and invalidates the window; the paint event that follows takes over the window's
// box and then draws. fPlayerState says what the player is doing, while fDisplayStage says how far
// its picture has come: 3 when one waits to be painted, 4 once it has been. SetWindow and
// MakeFrameBuffer keep window, player and picture at one size. The timer is one-shot, so a path
// that wants another frame has to arm it again.
struct FormatPair {
    int16_t fPlayer;
    int32_t fHost;
};
// MakeFrameBuffer looks up the format the player reports and refuses to go on when the paired type
// is not the class's. Format 2 pairs with RGB16, the type a freshly initialized class has.
constexpr FormatPair kFormatPairs[] = {
    {1, TOVA_WWWPIXMAP_ARGB16}, {2, TOVA_WWWPIXMAP_RGB16},  {3, TOVA_WWWPIXMAP_RGB12},
    {5, TOVA_WWWPIXMAP_RGAB16}, {7, TOVA_WWWPIXMAP_ARGB32},
};

struct KeyCode {
    int32_t fEvent;
    uint16_t fPlayer;
    uint16_t fPlayerWithOption;  // with option bit 0
};
// Only two entries depend on the option bit: 0x10026 gives 26 without it and 14 with it, and
// 0x10028 gives 18 or 15.
constexpr KeyCode kKeyCodes[] = {
    {0x1000A, 13, 13}, {0x10025, 1, 1}, {0x10026, 26, 14}, {0x10027, 2, 2},
    {0x10028, 18, 15}, {0x10097, 42, 42}, {0x10208, 35, 35},
};

// The player's key code for the event's, 0 for a key the player does not take.
uint16_t PlayerKey(int32_t code, uint32_t options)
{
    // Digits are computed, not looked up: 0x10035 - 0x10030 + 0x30 is 0x35, the ASCII code of '5'.
    if (code >= 0x10030 && code <= 0x10039) return uint16_t(code - 0x10030 + 0x30);
    for (const KeyCode& k : kKeyCodes)
        if (k.fEvent == code) return (options & 1) ? k.fPlayerWithOption : k.fPlayer;
    return 0;
}

TBrowserPane* PaneOf(const TFlashLitePlugin* self) { return self->fDepot ? self->fDepot->fPane : nullptr; }

// Rectangles that only share an edge do not meet. With a from x 0, 10 wide, and b at x 10, the
// test b.fX < a.fX + a.fWidth is 10 < 10 and fails. An empty rectangle meets nothing.
bool Meets(const TRect& a, const TRect& b)
{
    return a.fWidth > 0 && a.fHeight > 0 && b.fWidth > 0 && b.fHeight > 0 && a.fX < b.fX + b.fWidth &&
           b.fX < a.fX + a.fWidth && a.fY < b.fY + b.fHeight && b.fY < a.fY + a.fHeight;
}

// Sides never come out negative. For x 0 to 10 against x 20 to 30, left is 20 and right is 10, so
// the width is set to 0.
TRect Intersection(const TRect& a, const TRect& b)
{
    const int32_t left = a.fX > b.fX ? a.fX : b.fX;
    const int32_t top = a.fY > b.fY ? a.fY : b.fY;
    const int32_t right = a.fX + a.fWidth < b.fX + b.fWidth ? a.fX + a.fWidth : b.fX + b.fWidth;
    const int32_t bottom = a.fY + a.fHeight < b.fY + b.fHeight ? a.fY + a.fHeight : b.fY + b.fHeight;
    return TRect{left, top, right > left ? right - left : 0, bottom > top ? bottom - top : 0};
}

// The instance's rectangle in the pane's view as the page now stands (the
// page may have scrolled since it was drawn), its sides capped by the
// display rectangle; false without a page.
bool ViewRect(const TFlashLitePlugin* self, TRect* out)
{
    TBrowserPane* pane = PaneOf(self);
    if (!pane || !self->fHasWindow) return false;
    // The cap is on size alone. The position comes from fDocRect, which SetWindow stored with the
    // scroll of that moment added: a movie stored at y 500 lies at 380 in the view once the page
    // is scrolled by 120.
    const int32_t w = self->fDocRect.fWidth < self->fDisplayRect.fWidth ? self->fDocRect.fWidth : self->fDisplayRect.fWidth;
    const int32_t h =
        self->fDocRect.fHeight < self->fDisplayRect.fHeight ? self->fDocRect.fHeight : self->fDisplayRect.fHeight;
    *out = TRect{self->fDocRect.fX - pane->fScrollX, self->fDocRect.fY - pane->fScrollY, w, h};
    return true;
}

// Also leaves the rectangle in fVisibleRect. On false neither that field nor *out is written, so a
// caller must not use the rectangle then.
bool VisibleRect(TFlashLitePlugin* self, TRect* out)
{
    if (!ViewRect(self, out)) return false;
    self->fVisibleRect = *out;
    return true;
}

// What of the pane's view shows through every enclosing frame up to the
// top pane: a movie in a frame scrolled out of its parent's view is hidden.
TRect ClipRect(const TFlashLitePlugin* self)
{
    TBrowserPane* pane = PaneOf(self);
    TRect shown{};
    // An empty rectangle stands for no pane as well as for nothing showing; Meets answers false
    // for it either way.
    return pane && TBrowserPane_VisibleRect(pane, &shown) ? shown : TRect{};
}

// With the class's fVisibilitySwitch on, a window without width or height counts as shown, so
// TimerStep does not pause it for being out of view. Otherwise the movie must overlap the clip.
bool Shown(const TFlashLitePlugin* self, const TRect& visible, const TRect& clip)
{
    if (self->fClass && self->fClass->fVisibilitySwitch && (visible.fWidth <= 0 || visible.fHeight <= 0)) return true;
    return Meets(visible, clip);
}

// The focus frame belongs round the movie: while the keys move the focus,
// when the pane's focused item is this instance; under the pointer, while an
// inline movie keeps the frame it has.
bool FocusShown(const TFlashLitePlugin* self)
{
    TBrowserPane* pane = PaneOf(self);
    if (!pane) return false;
    if (!TBrowserPane_IsPointerMode(pane)) {
        const TPageLayout* layout = TBrowserPane_PageLayout(pane);
        // The instance is tested for nil first, since two nil handles would otherwise compare as
        // equal and an instance without a handle would seem focused.
        return layout && self->fInstance && layout->fEditor.fFocusedPlugin.fInstance == self->fInstance;
    }
    return self->fInline && self->fFocusFrame;
}

// The pane's focus width for an embedded object.
int32_t FocusWidth(const TBrowserPane* pane)
{
    const TPageDepot* depot = TBrowserPane_PageDepot(const_cast<TBrowserPane*>(pane));
    return depot && depot->fClass ? depot->fClass->fFocusRingWidths[1] : 0;
}

// The inset is the ring's width, but at most half the clip: with width 3 and a clip 4 wide, dx is
// 2, and a movie 100 wide gets an inner rectangle 96 wide. The class's procedure receives that
// rectangle relative to the window, while the pane's own ring needs the window's origin added.
void DrawFocusFrame(TFlashLitePlugin* self, void* dc, const TRect& visible, const TRect& clip)
{
    TBrowserPane* pane = PaneOf(self);
    const int32_t width = FocusWidth(pane);
    const int32_t dx = width < clip.fWidth / 2 ? width : clip.fWidth / 2;
    const int32_t dy = width < clip.fHeight / 2 ? width : clip.fHeight / 2;
    const TRect inner{dx, dy, visible.fWidth - 2 * dx, visible.fHeight - 2 * dy};
    if (self->fClass && self->fClass->fFocusFrameProc) {
        self->fClass->fFocusFrameProc(self->fWindow.fDrawable, dc, &inner, width);
    } else {
        // The pane's own ring, on the window's edge inside the movie.
        const TRect at{self->fWindow.fX + inner.fX, self->fWindow.fY + inner.fY, inner.fWidth, inner.fHeight};
        TBrowserPane_DrawOutline(pane, dc, &at, width);
    }
    // Remembered so that FrameStep knows a frame is on the page and can have it painted away once
    // the focus has left.
    self->fFocusFrame = 1;
}

void FreeScaled(TFlashLiteScaledPicture& scaled)
{
    // fHas guards the map, so a second call, or the destructor after an earlier call, does
    // nothing.
    if (!scaled.fHas) return;
    TWWWPixelMap_Finalize(&scaled.fMap);
    scaled.fHas = 0;
}

// The scaled copy at the new size, made from the copy there is (it still
// shows what the player last drew), else from the picture; none when it
// cannot be made.
void ScalePicture(TFlashLitePlugin* self, int32_t width, int32_t height)
{
    TFlashLiteScaledPicture& scaled = self->fScaled;
    const TWWWPixelMap& from = scaled.fHas ? scaled.fMap : self->fPicture;
    TWWWPixelMap map;
    TWWWPixelMap_Initialize(&map, from.fModule);
    TWWWPixelMap_SetType(&map, from.fPixelMapType);
    const bool made = TWWWPixelMap_Resize(&from, width, height, &map);
    // The old copy may go only now: from can refer to this very map, and the resize had to read it
    // first. It also goes when the resize failed, since its size is no longer the window's.
    FreeScaled(scaled);
    if (!made) {
        TWWWPixelMap_Finalize(&map);
        return;
    }
    // The plain copy hands the map over. The local one is not finalized on this path; FreeScaled
    // does that later through fScaled.
    scaled.fMap = map;
    scaled.fHas = 1;
}

// The part of the map inside both the clip and the display rectangle.
bool DrawMap(TFlashLitePlugin* self, void* dc, const TWWWPixelMap* map, const TRect& clip)
{
    TBrowserPane* pane = PaneOf(self);
    if (!pane || !map) return false;
    // Never read past the map, whatever its size.
    const TRect display{self->fWindow.fX, self->fWindow.fY,
                        self->fDisplayRect.fWidth < map->fWidth ? self->fDisplayRect.fWidth : map->fWidth,
                        self->fDisplayRect.fHeight < map->fHeight ? self->fDisplayRect.fHeight : map->fHeight};
    // False tells Paint that no pixels reached the page, which keeps the display stage at 3.
    if (!Meets(clip, display)) return false;
    const TRect part = Intersection(clip, display);
    // The last two arguments are where to start reading in the map. With the window at x 40 and
    // the clip starting at 60, reading starts at column 20.
    TBrowserPane_DrawImage(pane, dc, map, &part, part.fX - display.fX, part.fY - display.fY);
    return true;
}

void KeyToPlayer(TFlashLitePlugin* self, uint16_t key, int32_t kind)
{
    const FLKeyRecord record{0, key};
    self->fPlayer->fInterface->fKey(self->fPlayer, &record, kind);
}

// Works in a fixed order: start or resume the player when the movie is in view, let it redraw a
// new buffer, choose between picture and scaled copy, and draw the focus frame on top. Clearing
// fDirty and fFrameBufferMade at the end marks the frame as painted; the early return for an empty
// window leaves both set for a later paint.
void Paint(TFlashLitePlugin* self, void* dc, const TRect& clip)
{
    TBrowserPane* pane = PaneOf(self);
    if (!pane) return;
    // ShowPlaceholder released the player before it set this state, so nothing further down that
    // uses the player may run.
    if (self->fPlayerState == TOVA_FLASHLITE_STATE_FAILED) {
        TFlashLitePlugin_DrawFailed(self, dc, clip);
        TRect visible;
        if (FocusShown(self) && VisibleRect(self, &visible)) DrawFocusFrame(self, dc, visible, clip);
        self->fDirty = 0;
        self->fFrameBufferMade = 0;
        return;
    }
    TRect visible;
    if (!VisibleRect(self, &visible) || visible.fWidth <= 0 || visible.fHeight <= 0) return;
    if (Shown(self, visible, ClipRect(self))) {
        // Playing begins with the first paint in view, not when the player is made. A tick in
        // READY steps the movie once and leaves the timer stopped, so arming it here is what gets
        // the frames going.
        if (self->fPlayerState == TOVA_FLASHLITE_STATE_READY) {
            tovaDebugPrintfPeer("start playing: 0x%08x\n", unsigned(uintptr_t(self)));
            self->fPlayerState = TOVA_FLASHLITE_STATE_PLAYING;
            TFlashLitePlugin_SetTimer(self, 8);
        } else if (self->fPlayerState == TOVA_FLASHLITE_STATE_PAUSED && self->fPausedWhenHidden) {
            tovaDebugPrintfPeer("resume playing: 0x%08x\n", unsigned(uintptr_t(self)));
            // Undoes only the pause that TimerStep made when the movie went out of view; a pause
            // without fPausedWhenHidden is left alone.
            self->fPlayer->fInterface->fResume(self->fPlayer);
            self->fPausedWhenHidden = 0;
            self->fPlayerState = TOVA_FLASHLITE_STATE_PLAYING;
            TFlashLitePlugin_SetTimer(self, 8);
        }
    }
    // Read only now, because the block above may have just changed the state to PLAYING.
    const int32_t state = self->fPlayerState;
    // A new frame buffer is filled with 0xFFFFFF and holds nothing of the movie. At stage 4 the
    // player is therefore told to redraw before the map is shown; in states 3 to 5 it is told so
    // at each paint.
    if ((self->fFrameBufferMade && state == TOVA_FLASHLITE_STATE_PLAYING && self->fDisplayStage == 4) ||
        (state >= 3 && state <= 5))
        TFlashLitePlugin_RefreshDisplay(self);
    // Until the player has drawn at the window's new size its last picture
    // is shown scaled to it.
    const TWWWPixelMap* picture = self->fHasPicture ? &self->fPicture : nullptr;
    const TWWWPixelMap* shown = self->fScaled.fHas ? &self->fScaled.fMap : picture;
    // The scaled copy has served once the player has drawn again, which fDirty shows at stage 3 or
    // above. Until then it stays in front of the picture, whose new buffer may still be blank.
    if (self->fDisplayStage >= 3 && (self->fDirty || !self->fScaled.fHas)) {
        FreeScaled(self->fScaled);
        shown = picture;
    }
    // Stage 4 is reached only if pixels were really drawn. FrameStep does not step the player at
    // stage 3, so the movie waits here for its paint.
    if (DrawMap(self, dc, shown, clip) && self->fDisplayStage == 3) self->fDisplayStage = 4;
    if (FocusShown(self) && self->fHasWindow) DrawFocusFrame(self, dc, visible, clip);
    self->fDirty = 0;
    self->fFrameBufferMade = 0;
}

}  // namespace

tova_bool TFlashLitePlugin_VisibleRect(TFlashLitePlugin* self, TRect* out)
{
    return self && out && VisibleRect(self, out) ? 1 : 0;
}

// Built on ViewRect, so unlike VisibleRect it leaves the instance unchanged. It does not ask the
// class's visibility switch either: a window without area is not in view here, though Shown may
// accept it.
tova_bool TFlashLitePlugin_InView(const TFlashLitePlugin* self)
{
    TRect visible{};
    return self && ViewRect(self, &visible) && Meets(visible, ClipRect(self)) ? 1 : 0;
}

// Has the player draw its whole window again. fRedraw takes corners, not sizes: a window of 240 by
// 100 is passed as 0, 0, 240, 100. Bit 0 of the step that follows decides whether the picture
// counts as changed.
void TFlashLitePlugin_RefreshDisplay(TFlashLitePlugin* self)
{
    if (!self->fPlayer || !self->fHasWindow) return;
    // The player may have lost its zoom with the frame buffer; it is being painted already.
    (void)TFlashLitePlugin_Zoom(self, 100, 0);
    const TRect& w = self->fWindowRect;
    self->fPlayer->fInterface->fRedraw(self->fPlayer, int16_t(w.fX), int16_t(w.fY), int16_t(w.fX + w.fWidth),
                                       int16_t(w.fY + w.fHeight), 1);
    self->fDirty = (self->fPlayer->fInterface->fStep(self->fPlayer, 1) & 1) ? 1 : 0;
}

// Draws the player's own picture, not the scaled copy, and answers 0 when there is none or the
// clip misses it.
tova_bool TFlashLitePlugin_DrawPicture(TFlashLitePlugin* self, void* dc, const TRect& clip)
{
    return self->fHasPicture && DrawMap(self, dc, &self->fPicture, clip) ? 1 : 0;
}

// Runs with the instance's destructor in DestroyRecord and frees a copy that is still held then.
TFlashLiteScaledPicture::~TFlashLiteScaledPicture() { FreeScaled(*this); }

void TFlashLitePlugin_DrawFailed(TFlashLitePlugin* self, void* dc, const TRect& clip)
{
    TBrowserPane* pane = PaneOf(self);
    if (!pane) return;
    const TRect box{self->fWindow.fX, self->fWindow.fY, self->fWindow.fWidth, self->fWindow.fHeight};
    TNSPlugin_DrawPlaceholder(pane, dc, &box, &clip, self->fParams.fBackground, self->fIcon);
}

// Answers 1 when the window changed. The clip handed back is the event's rectangle cut by the
// pane's clip, or the event's rectangle alone without a pane.
tova_bool TFlashLitePlugin_PaintWindow(TFlashLitePlugin* self, const TAWSEvent* event, TRect* outClip)
{
    if (!self || !event || !outClip) return 0;
    // The page hands the instance its box and the drawing context: the
    // box is the instance's window from now on.
    const TFlashLiteWindow window{event->fUserData, event->fRect.fX, event->fRect.fY, event->fRect.fWidth,
                                  event->fRect.fHeight};
    // The comparison includes the drawing context, so a new context with the same box also goes
    // through SetWindow.
    const bool changed = !self->fHasWindow || std::memcmp(&window, &self->fWindow, sizeof(window)) != 0;
    if (changed) (void)TFlashLitePlugin_SetWindow(self, &window);
    *outClip = event->fRect;
    if (TBrowserPane* pane = PaneOf(self)) *outClip = Intersection(*outClip, *TBrowserPane_ClipRect(pane));
    return changed ? 1 : 0;
}

// Replaces the picture by a blank one of the display rectangle's size and gives its pixels to the
// player. The old picture is freed first, so after an answer of 0 there is none at all; the
// callers meet that with ShowPlaceholder, which releases the player before it can draw again.
tova_bool TFlashLitePlugin_MakeFrameBuffer(TFlashLitePlugin* self)
{
    TFlashLitePlugin_FreePicture(self);
    const int32_t host = self->fClass ? self->fClass->fHostPixelFormat : TOVA_WWWPIXMAP_RGB16;
    const int16_t format = FL_FrameBufferFormat();
    bool paired = false;
    for (const FormatPair& p : kFormatPairs)
        if (p.fPlayer == format) {
            // A format in the table must pair with the host's type. Player format 7 pairs with
            // ARGB32, so with a class set to RGB16 no buffer is made. A format not in the table is
            // logged and does not stop the work.
            if (p.fHost != host) return 0;
            paired = true;
        }
    if (!paired) tovaDebugPrintfPeer("flash: frame-buffer format %d has no pixel-map type\n", format);
    TBrowserPane* pane = PaneOf(self);
    TBrowser* browser = pane ? TBrowserPane_Browser(pane) : nullptr;
    const int32_t w = self->fDisplayRect.fWidth, h = self->fDisplayRect.fHeight;
    if (!browser || w <= 0 || h <= 0) return 0;
    // The pages' pixel maps, which the host draws, share the depot class's module.
    TPageDepotClass* pages = TBrowser_PageDepotClass(browser);
    if (!pages) return 0;
    TWWWPixelMap map;
    TWWWPixelMap_Initialize(&map, &pages->fPixelMapModule);
    TWWWPixelMap_SetType(&map, host);
    TWWWPixelMap_SetSize(&map, w, h);
    // Multiplied in 64 bits, so the test sees the true size: 60000 bytes a row by 40000 rows is
    // 2.4 billion, above INT32_MAX, and is refused instead of wrapping round.
    if (map.fRowBytes <= 0 || int64_t(map.fRowBytes) * h > INT32_MAX) return 0;
    // The player draws into the pixels between calls: they stay where they are.
    void* pixels = tova_std_memory_alloc(map.fRowBytes * h);
    if (!pixels) return 0;
    // The map only borrows the pixels. FreePicture takes their address before it finalizes the map
    // and frees the block itself.
    TWWWPixelMap_SetStaticPixels(&map, pixels, nullptr, nullptr);
    const TRect all{0, 0, w, h};
    TWWWPixelMap_FillRect(&map, &all, 0xFFFFFF);
    self->fPicture = map;
    self->fHasPicture = 1;
    self->fIcon = -1;
    // Tells Paint that the buffer is new and the player may have to draw into it again.
    self->fFrameBufferMade = 1;
    if (self->fPlayer) self->fPlayer->fInterface->fSetFrameBuffer(self->fPlayer, pixels, w, h, map.fRowBytes);
    (void)TFlashLitePlugin_Notify(self, TOVA_FLASHLITE_NOTIFYEX_FRAME_BUFFER);
    return 1;
}

// Steps the player once, straight after loading, and sets the display stage from the status: bit 0
// gives stage 3, a picture to paint; low four bits equal to 4 give stage 2; anything else gives
// stage 1. It answers 1 whatever the status, and leaves invalidating the window and arming the
// timer to its callers.
tova_bool TFlashLitePlugin_FirstFrame(TFlashLitePlugin* self)
{
    if (!self->fPlayer) return 0;
    if (self->fClass && self->fClass->fBeforeFirstFrameProc) self->fClass->fBeforeFirstFrameProc(self);
    (void)TFlashLitePlugin_Notify(self, TOVA_FLASHLITE_NOTIFYEX_BEFORE_FRAME);
    const int32_t status = self->fPlayer->fInterface->fStep(self->fPlayer, 0);
    (void)TFlashLitePlugin_Notify(self, TOVA_FLASHLITE_NOTIFYEX_AFTER_FRAME);
    (void)TFlashLitePlugin_Notify(self, TOVA_FLASHLITE_NOTIFYEX_FIRST_FRAME);
    if (status & 1) {
        self->fDirty = 1;
        self->fDisplayStage = 3;
        self->fFrameBufferMade = 0;
    } else {
        self->fDirty = 0;
        self->fDisplayStage = (status & 0xF) == 4 ? 2 : 1;
    }
    return 1;
}

// Steps the player unless its last picture still waits to be painted, then turns the status into
// fDirty, the display stage and, if needed, a repaint. It does not arm the timer: TimerStep does
// that before calling it, the input events after.
void TFlashLitePlugin_FrameStep(TFlashLitePlugin* self)
{
    if (!self->fPlayer) return;
    // Stays 1 when the stage is 3, so an unpainted picture is invalidated again without stepping
    // the movie past it.
    int32_t status = 1;
    if (self->fDisplayStage != 3) {
        (void)TFlashLitePlugin_Notify(self, TOVA_FLASHLITE_NOTIFYEX_BEFORE_FRAME);
        status = self->fPlayer->fInterface->fStep(self->fPlayer, 0);
        // An interrupt raised by the player parks the instance: its state is kept in fSavedState,
        // and the next TimerStep finds INTERRUPTED and stops the timer.
        if (self->fInterrupt && *self->fInterrupt) {
            self->fSavedState = self->fPlayerState;
            self->fPlayerState = TOVA_FLASHLITE_STATE_INTERRUPTING;
            self->fPlayerState = TOVA_FLASHLITE_STATE_INTERRUPTED;
        }
        (void)TFlashLitePlugin_Notify(self, TOVA_FLASHLITE_NOTIFYEX_AFTER_FRAME);
    }
    const bool changed = (status & 1) != 0;
    if (changed) {
        // The first change since stage 1 makes the picture ready to paint. The player has drawn
        // into the buffer by then, so Paint need not ask for a redraw because the buffer is new.
        if (self->fDisplayStage == 1) {
            self->fDisplayStage = 3;
            self->fFrameBufferMade = 0;
        }
        self->fDirty = 1;
        TFlashLitePlugin_Invalidate(self);
    } else if (status & 0xF) {
        self->fDirty = 0;
    } else if (self->fFocusFrame && !FocusShown(self)) {
        // The frame the focus left is painted away.
        self->fDirty = 1;
        self->fFocusFrame = 0;
        TFlashLitePlugin_Invalidate(self);
    }
    if (self->fClass && self->fClass->fAfterFrameProc) self->fClass->fAfterFrameProc(self);
    // Decided last, so fAfterFrameProc still sees stage 2. A changed frame moves on to 3, a status
    // other than 4 falls back to 1, and 4 keeps the movie at 2.
    if (self->fDisplayStage == 2) {
        if (changed)
            self->fDisplayStage = 3;
        else if ((status & 0xF) != 4)
            self->fDisplayStage = 1;
    }
}

void TFlashLitePlugin_TimerTick(TFlashLitePlugin* self)
{
    // The mask has one bit per state number, which TimerStep tests with 1u << state. Here only a
    // movie that is PLAYING is paused when it goes out of view.
    TFlashLitePlugin_TimerStep(self, 1u << TOVA_FLASHLITE_STATE_PLAYING);
}

// Does the work of one tick. States that need no ticks stop the timer, and a deferred player is
// tried again. Otherwise the waiting rate, parked streams and images come first, then the check
// for being out of view, then queued events and at last the frame, so events reach the player
// before the step that shows their effect. NPPTick has already disarmed the timer: a return
// without arming it leaves the movie still until something else does.
void TFlashLitePlugin_TimerStep(TFlashLitePlugin* self, uint32_t hiddenPauseStates)
{
    const int32_t state = self->fPlayerState;
    if (state == TOVA_FLASHLITE_STATE_PAUSED || state == TOVA_FLASHLITE_STATE_INTERRUPTED ||
        state == TOVA_FLASHLITE_STATE_FAILED) {
        TFlashLitePlugin_ClearTimer(self);
        return;
    }
    if (state == TOVA_FLASHLITE_STATE_RESTORING) {
        // Start makes the player anew. With fCanAllocate at 0, as MakePlayer leaves it after -3,
        // no attempt is made and the timer stops instead of ticking for nothing.
        if (self->fCanAllocate)
            (void)TFlashLitePlugin_Start(self, tova_false);
        else
            TFlashLitePlugin_ClearTimer(self);
        return;
    }
    TRect visible;
    if (!VisibleRect(self, &visible) || (state != TOVA_FLASHLITE_STATE_READY && state != TOVA_FLASHLITE_STATE_PLAYING))
        return;
    // Until a movie is loaded there is nothing to step. If its stream has ended without a single
    // byte, none will come, and the placeholder takes its place.
    if (!self->fMovieValid) {
        if (self->fMovieFinished && self->fMovieLength == 0) TFlashLitePlugin_ShowPlaceholder(self, kFlashIcon_Failed);
        return;
    }
    if (self->fDisplayStage == 0 || !self->fPlayer) return;
    // The top bit marks a rate as waiting and the other 31 bits hold it: 0x8000012C sends 300. The
    // mark lets a waiting rate of 0 be told from no rate at all.
    if (self->fPendingRate & 0x80000000u) {
        self->fPlayer->fInterface->fSetRate(self->fPlayer, int32_t(self->fPendingRate & 0x7FFFFFFF));
        self->fPendingRate = 0;
    }
    TFlashLitePlugin_ServeParkedStreams(self);
    // Tested again, because the player may have been released while the streams were served.
    if (!self->fPlayer) return;
    TFlashLitePlugin_ImageProgress(self);
    if (!Shown(self, visible, ClipRect(self))) {
        // Only states in the mask are paused, but the timer stops for every hidden movie. Paint
        // brings it back: it resumes a pause marked here, or starts a movie that was still READY.
        if (hiddenPauseStates & (1u << state)) {
            self->fPlayer->fInterface->fPause(self->fPlayer);
            self->fPlayerState = TOVA_FLASHLITE_STATE_PAUSED;
            self->fPausedWhenHidden = 1;
            tovaDebugPrintfPeer("pause: 0x%08x\n", unsigned(uintptr_t(self)));
        }
        TFlashLitePlugin_ClearTimer(self);
        self->fDirty = 0;
        return;
    }
    for (int32_t i = 0; i < self->fEventCount; ++i)
        self->fPlayer->fInterface->fEvent(self->fPlayer, self->fEvents[i].fA, self->fEvents[i].fB, self->fEvents[i].fC);
    self->fEventCount = 0;
    // Armed before FrameStep, so that a timer set or cleared during the step is not overwritten
    // afterwards. A movie in READY gets this one step and no further tick.
    if (state == TOVA_FLASHLITE_STATE_PLAYING)
        TFlashLitePlugin_SetTimer(self, self->fFrameInterval);
    else
        TFlashLitePlugin_ClearTimer(self);
    TFlashLitePlugin_FrameStep(self);
}

// Takes over a new box and brings the scaled copy, document position, player and frame buffer in
// line with it. It answers 0 when done, 1 for a missing argument or a rectangle the player
// refused, and 5 when no frame buffer could be made. The new window is already stored when the
// player refuses.
int32_t TFlashLitePlugin_SetWindow(TFlashLitePlugin* self, const TFlashLiteWindow* window)
{
    if (!self || !window) return 1;
    const bool known = self->fHasWindow;
    const bool resized = !known || self->fWindow.fWidth != window->fWidth || self->fWindow.fHeight != window->fHeight;
    self->fWindow = *window;
    self->fHasWindow = 1;
    // Only the display rectangle is capped at kFlashLite_MaxSide; fWindow and fWindowRect keep the
    // full size.
    self->fDisplayRect = TRect{window->fX, window->fY, window->fWidth < kFlashLite_MaxSide ? window->fWidth : kFlashLite_MaxSide,
                               window->fHeight < kFlashLite_MaxSide ? window->fHeight : kFlashLite_MaxSide};
    const int32_t state = self->fPlayerState;
    // For a playing movie at stage 4, or one in states 3 to 5, Paint has the player fill the new
    // buffer at once, so no scaled copy is needed to cover the gap. READY is treated alike.
    const bool shownAsDrawn = state == TOVA_FLASHLITE_STATE_READY || (state >= 3 && state <= 5) ||
                              (state == TOVA_FLASHLITE_STATE_PLAYING && self->fDisplayStage == 4);
    // Has to come before MakeFrameBuffer further down, which frees the picture the first copy is
    // made from.
    if (!shownAsDrawn && window->fDrawable && known && resized && self->fHasPicture &&
        self->fDisplayRect.fWidth > 0 && self->fDisplayRect.fHeight > 0)
        ScalePicture(self, self->fDisplayRect.fWidth, self->fDisplayRect.fHeight);
    else if (resized)
        FreeScaled(self->fScaled);  // a copy of another size is shown no more
    if (TBrowserPane* pane = PaneOf(self))
        self->fDocRect = TRect{window->fX + pane->fScrollX, window->fY + pane->fScrollY, window->fWidth, window->fHeight};
    TRect visible;
    (void)VisibleRect(self, &visible);
    // Without a player only the sizes are kept; Start passes the display rectangle to the player
    // it makes later.
    if (!self->fPlayer) {
        self->fWindowRect = TRect{0, 0, window->fWidth, window->fHeight};
    } else if (!window->fDrawable) {
        TFlashLitePlugin_ClearTimer(self);
    } else if (!resized) {
        // At the same size the buffer still fits, so a tick soon is all that is needed.
        TFlashLitePlugin_SetTimer(self, 8);
    } else if (self->fDisplayRect.fWidth > 0 && self->fDisplayRect.fHeight > 0) {
        const TRect& d = self->fDisplayRect;
        if (self->fPlayer->fInterface->fSetDisplayRect(self->fPlayer, int16_t(d.fX), int16_t(d.fY),
                                                       int16_t(d.fX + d.fWidth), int16_t(d.fY + d.fHeight)) != 1)
            return 1;
        self->fWindowRect = TRect{0, 0, window->fWidth, window->fHeight};
        if (!TFlashLitePlugin_MakeFrameBuffer(self)) {
            // The old buffer went with the attempt: the player would go on
            // drawing into memory it no longer has.
            TFlashLitePlugin_ShowPlaceholder(self, kFlashIcon_Failed);
            return 5;
        }
        self->fFrameBufferMade = 1;
        TFlashLitePlugin_SetTimer(self, 8);
    }
    if (self->fPlayerState == TOVA_FLASHLITE_STATE_FAILED) {
        self->fWindowRect = TRect{0, 0, window->fWidth, window->fHeight};
        // The placeholder is drawn again at its new size.
        if (self->fDirty && window->fWidth > 0 && window->fHeight > 0) TFlashLitePlugin_Invalidate(self);
    }
    return 0;
}

// Answers 1 for any event it is given, also for keys the player does not take and for input while
// nothing plays; 0 means that the instance or the event was missing.
int32_t flNPP_HandleEvent(TFlashLitePlugin* self, const TAWSEvent* event)
{
    if (!self || !event) return 0;
    const bool playing = self->fPlayerState == TOVA_FLASHLITE_STATE_PLAYING && self->fPlayer;
    switch (event->fType) {
    case TOVA_AWSEVENT_KEY_PRESS:
    case TOVA_AWSEVENT_KEY_RELEASE: {
        if (!playing) return 1;
        const uint16_t key = PlayerKey(event->fKeyCode, self->fOptions);
        if (!key) return 1;
        if (event->fType == TOVA_AWSEVENT_KEY_PRESS) {
            tovaDebugPrintfPeer("0x%02x pressed\n", key);
            // A press reaches the player as two records, 0x10 and then 0x12; a release is the
            // single record 0x11.
            KeyToPlayer(self, key, 0x10);
            KeyToPlayer(self, key, 0x12);
        } else {
            tovaDebugPrintfPeer("0x%02x released\n", key);
            KeyToPlayer(self, key, 0x11);
        }
        // Stepped at once, so the movie reacts to the key without waiting for its next tick.
        TFlashLitePlugin_FrameStep(self);
        TFlashLitePlugin_SetTimer(self, 8);
        return 1;
    }
    case TOVA_AWSEVENT_MOUSE_DOWN:
    case TOVA_AWSEVENT_MOUSE_UP:
    case TOVA_AWSEVENT_MOUSE_MOVE: {
        if (!playing) return 1;
        const int32_t kind = event->fType == TOVA_AWSEVENT_MOUSE_DOWN ? 0x20 : event->fType == TOVA_AWSEVENT_MOUSE_UP ? 0x21 : 0x22;
        self->fPlayer->fInterface->fPointer(self->fPlayer, event->fX, event->fY, kind);
        TFlashLitePlugin_FrameStep(self);
        // What lies under the pointer picks the cursor the class gives for it.
        const int32_t hit = self->fPlayer ? self->fPlayer->fInterface->fHitTest(self->fPlayer, event->fX, event->fY) : 0;
        // Hits 1 to 3 index fFocusItems from 0. A class as initialized holds 0, 2 and 12 there, so
        // hit 3 asks for item 12.
        if (hit >= 1 && hit <= 3 && self->fClass && self->fNPP)
            TNSPlugin_RequestFocus(self->fNPP, uintptr_t(self->fClass->fFocusItems[hit - 1]), 0);
        TFlashLitePlugin_SetTimer(self, 8);
        return 1;
    }
    case TOVA_AWSEVENT_PAINT: {
        TRect clip;
        (void)TFlashLitePlugin_PaintWindow(self, event, &clip);
        // Drawn only after PaintWindow has fitted window and buffer to the event's box, since that
        // call may replace the picture.
        Paint(self, event->fUserData, clip);
        return 1;
    }
    default: tovaDebugPrintfPeer("flNPP_HandleEvent: %d\n", event->fType); return 1;
    }
}

// Events wait here until a tick hands them to the player in the order queued. When
// kFlashLite_Events are waiting a new one is refused with 0, and those already queued stay.
tova_bool TFlashLitePlugin_QueueEvent(TFlashLitePlugin* self, uint32_t a, uint32_t b, uint16_t c)
{
    if (!self || self->fEventCount >= kFlashLite_Events) return 0;
    self->fEvents[self->fEventCount++] = TFlashLiteEvent{a, b, c};
    return 1;
}

// Removes the events whose fA matches and closes the gaps in place, keeping the order. With fA
// values 5, 7, 5, 9 and a equal to 5, the events 7 and 9 move to places 0 and 1 and the count
// becomes 2.
void TFlashLitePlugin_DropEvents(TFlashLitePlugin* self, uint32_t a)
{
    int32_t kept = 0;
    for (int32_t i = 0; i < self->fEventCount; ++i)
        if (self->fEvents[i].fA != a) self->fEvents[kept++] = self->fEvents[i];
    self->fEventCount = kept;
}

void TFlashLitePlugin_ClearEvents(TFlashLitePlugin* self) { self->fEventCount = 0; }
