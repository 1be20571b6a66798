// Pane display wrappers: the clip guards in front of the display interface.
#include "tova/libwww/browser/tova_browser_display.h"
#include "tova/libplate/pltypes.h"
#include "tova/libtova/tova_charset_ids.h"

#include "tova/libwww/browser/tova_browser_pane.h"
#include "tova/libwww/browser/tova_browser_panetree.h"
#include "tova/libwww/layout/tova_layout.h"
#include "tova/libcodec/tova_wwwpixmap.h"

namespace {

// Drawing, font, pane and control requests are turned into calls through the slots of the display
// interface that belongs to the pane's window. A wrapper typically looks up its slot, names the
// pane by its target word and does nothing, or answers zero or null, when the slot is empty.
// Drawing calls are first tested against the pane's clip rectangle, which starts as the view
// rectangle, is reset when a paint begins and is narrowed by the clip calls. Changes are collected
// by invalidating, which sets a flag on the pane that the display update later clears.
const TAWSInterface* DisplayOf(const TBrowserPane* pane)
{
    return pane ? TBrowserWindow_DisplayInterface(pane->fWindow) : nullptr;
}

// A plate travels through the display interface's first word as its handle id.
// A window's root pane is the host's own window and has no plate: the host's
// pane stands in that word, so that the root pane draws into its window.
void* Target(const TBrowserPane* pane)
{
    // The id is widened to a pointer-sized word. It is a handle in disguise and must not be
    // dereferenced.
    if (pane->fPlate.fId)
        return reinterpret_cast<void*>(uintptr_t(pane->fPlate.fId));
    return TBrowserPane_HostPane(pane);
}

}  // namespace

// Gives other code the same word the slots receive, so that TBrowser_PaneOfDisplayWord can lead
// back from it to the pane.
void* TBrowserPane_DisplayWord(const TBrowserPane* pane) { return pane ? Target(pane) : nullptr; }

namespace {

// Panes waiting for reuse are looked at too, as their framesets end while they wait.
TBrowserPane* PaneOfWordIn(TBrowserPane* pane, const void* word)
{
    // The pane itself is tried before its children, so where two panes share a word the outer one
    // is found.
    if (Target(pane) == word)
        return pane;
    for (TBrowserPane* child = pane->fFirstChild; child; child = child->fNextSibling)
        if (TBrowserPane* found = PaneOfWordIn(child, word))
            return found;
    return nullptr;
}

}  // namespace

TBrowserPane* TBrowser_PaneOfDisplayWord(TBrowser* browser, const void* word)
{
    // A null word is refused early, as it would otherwise match the first pane that has neither a
    // plate nor a host pane.
    if (!browser || !word)
        return nullptr;
    // Each window's tree is searched from its root pane, in the order of the browser's window
    // list.
    for (TBrowserWindow* window = browser->fWindows; window; window = window->fBrowserNext)
        if (TBrowserPane* found = PaneOfWordIn(&window->fRootPane, word))
            return found;
    return nullptr;
}

namespace {

// The host's object of the pane's window, which the window-level slots take first.
void* HostWindow(const TBrowserPane* pane) { return pane->fWindow ? pane->fWindow->fHostWindowObject : nullptr; }

// F must be the exact procedure type of the slot: the caller names it and nothing here checks it
// against the number.
template <typename F>
F Slot(const TBrowserPane* pane, int32_t slot)
{
    return TAWSInterface_Slot<F>(DisplayOf(pane), slot);
}

// The toolkit's font registration, for a pane that has a view plate.
const TBrowserPlateFontProcs* PlateFontProcs(const TBrowserPane* pane)
{
    // A root pane has no plate, so its fonts are not registered with the toolkit.
    const TBrowser* browser = pane->fPlate.fId && pane->fWindow ? pane->fWindow->fBrowser : nullptr;
    return browser ? browser->fPlateFontProcs : nullptr;
}

// Writes the part of rect inside the clip to out and tells whether anything is left. Callers that
// pass the cut part on use this; those that need the full shape use Meets.
bool Cut(const TBrowserPane* pane, const TRect* rect, TRect* out)
{
    return TRect_IntersectRect(rect, &pane->fClipRect, out) && !TRect_IsEmpty(out);
}

// Only answers whether something would show. The caller then passes the rectangle uncut, because
// cutting a border, bullet or text box would change its shape or place.
bool Meets(const TBrowserPane* pane, const TRect* rect)
{
    TRect cut;
    return Cut(pane, rect, &cut);
}

// Reports a failed condition to the debug peer. Callers still test the condition themselves, so
// they stay correct if the report returns.
void Assert(bool condition, const char* text, int line)
{
    if (!condition)
        tovaDebugAssertFailPeer(text, __FILE__, line, nullptr, nullptr);
}

}  // namespace

// A new view also drops any narrower clip, so the clip never refers to the former view.
void TBrowserPane_SetViewRect(TBrowserPane* pane, const TRect* view)
{
    pane->fViewRect = *view;
    pane->fClipRect = *view;
}

// Points into the pane, so the value changes with the next paint or clip call; copy it to keep it.
const TRect* TBrowserPane_ClipRect(const TBrowserPane* pane) { return &pane->fClipRect; }

// A null result means no paint was started, either because the slot or rect is missing or because
// the display refused.
void* TBrowserPane_BeginDraw(TBrowserPane* pane, const TRect* rect)
{
    auto proc = Slot<TAWSBeginPaintProc>(pane, kAWSSlot_BeginPaint);
    void* dc = proc && rect ? proc(Target(pane), rect) : nullptr;
    // Undoes the narrowing a former paint left behind, which would otherwise cut away drawing in
    // this one. A failed start leaves the clip as it was.
    if (dc)
        pane->fClipRect = pane->fViewRect;
    return dc;
}

// Ends what TBrowserPane_BeginDraw started and takes the dc it returned. TBrowserPane_FreeArea
// ends a saved area through here as well.
int32_t TBrowserPane_EndDraw(TBrowserPane* pane, void* dc)
{
    auto proc = Slot<TAWSEndPaintProc>(pane, kAWSSlot_EndPaint);
    return proc ? proc(Target(pane), dc) : 0;
}

// Not tested against the clip: the display is told of the pass whatever part of the pane it
// covered.
void TBrowserPane_CallAfterDraw(TBrowserPane* pane, void* dc, const TRect* rect)
{
    if (auto proc = Slot<TAWSAfterDrawProc>(pane, kAWSSlot_PaneDraw))
        proc(Target(pane), dc, rect);
}

void TBrowserPane_DrawBorder(TBrowserPane* pane, void* dc, const TRect* outer, const TRect* inner,
                             const uint32_t colors[4], const int32_t styles[4])
{
    // Only the outer edge decides, since the border lies between the two rectangles. Both are
    // passed whole so that the edges keep their widths.
    if (!Meets(pane, outer))
        return;
    if (auto proc = Slot<TAWSDrawBorderProc>(pane, kAWSSlot_DrawBorder))
        proc(Target(pane), dc, outer, inner, colors, styles);
}

void TBrowserPane_DrawBullet(TBrowserPane* pane, void* dc, void* font, int32_t token, const TRect* rect,
                             uint32_t color)
{
    // A bullet without a colour draws nothing, so the slot is not called at all.
    if (color == kAWSColor_None || !Meets(pane, rect))
        return;
    if (auto proc = Slot<TAWSDrawBulletProc>(pane, kAWSSlot_DrawGlyph))
        proc(Target(pane), dc, font, token, rect, intptr_t(color));
}

void TBrowserPane_DrawText(TBrowserPane* pane, void* dc, void* font, const char* text, int32_t length,
                           int32_t charset, int32_t x, int32_t y, int32_t width, int32_t height, uint32_t color,
                           int32_t flags)
{
    if (color == kAWSColor_None)
        return;
    // The text's box is taken with x and y as its top left corner, for the clip test only; the
    // slot gets the separate numbers.
    const TRect rect{x, y, width, height};
    if (!Meets(pane, &rect))
        return;
    // Done after the test for no colour, which must see the caller's value and not the one
    // adjusted for the charset.
    color = AWSColor_OfText(color, charset);
    if (auto proc = Slot<TAWSDrawTextProc>(pane, kAWSSlot_DrawText))
        proc(Target(pane), dc, font, text, length, charset, x, y, width, height, color, flags);
}

void TBrowserPane_FillRect(TBrowserPane* pane, void* dc, const TRect* rect, uint32_t color)
{
    TRect cut;
    // A plain fill looks the same when cut, so the display gets just the visible part.
    if (!Cut(pane, rect, &cut))
        return;
    if (auto proc = Slot<TAWSFillRectProc>(pane, kAWSSlot_FillRect))
        proc(Target(pane), dc, &cut, color);
}

void TBrowserPane_DrawFrameRect(TBrowserPane* pane, void* dc, const TRect* rect, int32_t width, uint32_t color)
{
    if (width <= 0)
        return;
    // Side strips of a frame too wide for the rectangle have no room left: the
    // strips across cover it.
    const int32_t between = rect->fHeight - 2 * width;
    // The strips across take the full width and the side strips fit between them, so no corner is
    // painted twice. A frame of 2 round a rectangle at 0,0 of 10 by 6 gives rows 0-1 and 4-5, then
    // sides of height 2 at x 0 and x 8.
    const TRect top{rect->fX, rect->fY, rect->fWidth, width};
    const TRect bottom{rect->fX, rect->fY + rect->fHeight - width, rect->fWidth, width};
    TBrowserPane_FillRect(pane, dc, &top, color);
    TBrowserPane_FillRect(pane, dc, &bottom, color);
    // With height 6 and width 4, between is -2: the strips across already overlap and sides would
    // have a negative height.
    if (between <= 0)
        return;
    const TRect left{rect->fX, rect->fY + width, width, between};
    const TRect right{rect->fX + rect->fWidth - width, rect->fY + width, width, between};
    TBrowserPane_FillRect(pane, dc, &left, color);
    TBrowserPane_FillRect(pane, dc, &right, color);
}

void TBrowserPane_DrawImage(TBrowserPane* pane, void* dc, const void* image, const TRect* rect, int32_t sourceX,
                            int32_t sourceY)
{
    TRect cut;
    if (!Cut(pane, rect, &cut))
        return;
    // The source start moves along with the cut edge, so the visible part shows the right pixels.
    // An image at x 10 with the clip starting at 15 is drawn from 15 with sourceX raised by 5.
    if (auto proc = Slot<TAWSDrawImageProc>(pane, kAWSSlot_DrawPixelMap))
        proc(Target(pane), dc, image, &cut, sourceX + cut.fX - rect->fX, sourceY + cut.fY - rect->fY);
}

void TBrowserPane_DrawOutline(TBrowserPane* pane, void* dc, const TRect* rect, int32_t width)
{
    if (width <= 0)
        return;
    // The ring lies outside rect, so the test uses the grown box: 10,10 of 20 by 20 with width 2
    // becomes 8,8 of 24 by 24. Without this a ring would vanish when only its edge is in the clip.
    // The slot still gets rect itself and the width.
    const TRect grown{rect->fX - width, rect->fY - width, rect->fWidth + 2 * width, rect->fHeight + 2 * width};
    if (!Meets(pane, &grown))
        return;
    if (auto proc = Slot<TAWSFocusRingProc>(pane, kAWSSlot_DrawFocusRing))
        proc(Target(pane), dc, rect, width);
}

// Besides answering, this brings the pane's own clip in line with the display's, cut to the view.
// The caller's out stays uncut. Without the slot, out is read as the caller filled it, so it must
// hold a valid rectangle beforehand.
void TBrowserPane_GetClipRect(TBrowserPane* pane, void* dc, TRect* out)
{
    if (auto proc = Slot<TAWSClipProc>(pane, kAWSSlot_GetClip))
        proc(Target(pane), dc, out);
    (void)TRect_IntersectRect(out, &pane->fViewRect, &pane->fClipRect);
}

void TBrowserPane_SetClipRect(TBrowserPane* pane, void* dc, const TRect* rect)
{
    (void)TRect_IntersectRect(rect, &pane->fViewRect, &pane->fClipRect);
    // The display receives the rectangle as given, while the pane keeps it cut to the view; the
    // clip tests in this code use the pane's copy.
    if (auto proc = Slot<TAWSSetClipProc>(pane, kAWSSlot_SetClip))
        proc(Target(pane), dc, rect);
}

void TBrowserPane_InvalidateRect(TBrowserPane* pane, const TRect* rect)
{
    // What needs drawing again is cut to the view, not to the clip: the clip
    // a paint left (a marquee's box narrows it) would drop a change beside it.
    TRect cut;
    // A change wholly outside the view leaves the update flag alone, so it causes no display
    // update.
    if (!TRect_IntersectRect(rect, &pane->fViewRect, &cut) || TRect_IsEmpty(&cut))
        return;
    if (auto proc = Slot<TAWSInvalidateProc>(pane, kAWSSlot_InvalidateRect))
        proc(Target(pane), &cut);
    // Remembered on the pane, so that several changes can be shown by one later
    // TBrowserPane_UpdateDisplay.
    pane->fPage.fFlags |= TOVA_PANE_NEEDS_UPDATE;
}

void TBrowserPane_UpdateDisplay(TBrowserPane* pane)
{
    // While paint is held the flag stays set, so the update is put off and not lost: the first
    // call after the hold ends performs it.
    if (!(pane->fPage.fFlags & TOVA_PANE_NEEDS_UPDATE) || pane->fPaintHoldCount > 0)
        return;
    if (auto proc = Slot<TAWSUpdateProc>(pane, kAWSSlot_Update))
        proc(Target(pane));
    // Cleared even when the slot is empty, so the pane does not ask again until something else is
    // invalidated.
    pane->fPage.fFlags &= ~TOVA_PANE_NEEDS_UPDATE;
}

// Callers add to the count to hold and must take away the same amount to release. After +1, +1 and
// -1 the pane is still held. Releasing does not update by itself; TBrowserPane_UpdateDisplay has
// to be called afterwards.
void TBrowserPane_HoldPaint(TBrowserPane* pane, int32_t delta) { pane->fPaintHoldCount += delta; }

void TBrowserPane_ScrollRect(TBrowserPane* pane, void* dc, const TRect* rect, int32_t dx, int32_t dy)
{
    auto proc = Slot<TAWSScrollRectProc>(pane, kAWSSlot_ScrollRect);
    if (!proc)
        return;
    Assert(rect != nullptr, "in_r", __LINE__);
    if (!rect)
        return;
    // Widened before the sign is changed, as the lowest 32-bit value has no positive counterpart
    // in 32 bits.
    const int64_t adx = dx < 0 ? -int64_t(dx) : dx;
    const int64_t ady = dy < 0 ? -int64_t(dy) : dy;
    // A move by the full width or height or more leaves no pixels to reuse: in a rectangle 100
    // wide, a dx of -100 pushes everything out. The caller has to repaint in that case, since
    // nothing is reported back.
    if (adx >= rect->fWidth || ady >= rect->fHeight || !Meets(pane, rect))
        return;
    proc(Target(pane), dc, rect, dx, dy);
}

void TBrowserPane_DrawPixelMapAt(TBrowserPane* pane, void* dc, const TWWWPixelMap* pixelMap, const TRect* rect,
                                 int32_t sourceX, int32_t sourceY, intptr_t value1, intptr_t value2)
{
    // A pixel map without width or height has nothing to draw, so it is dropped before the clip is
    // looked at.
    if (!pixelMap || pixelMap->fWidth == 0 || pixelMap->fHeight == 0)
        return;
    TRect cut;
    if (!Cut(pane, rect, &cut))
        return;
    if (auto proc = Slot<TAWSDrawPixelMapAtProc>(pane, kAWSSlot_DrawPixelMapAt))
        proc(Target(pane), dc, pixelMap, &cut, sourceX + rect->fX - cut.fX, sourceY + rect->fY - cut.fY, value1,
             value2);
}

void TBrowserPane_DrawFrame(TBrowserPane* pane, void* dc, const TRect* rect, intptr_t value1, intptr_t value2)
{
    // The frame is passed whole once some part of it shows, so its edges stay where the caller put
    // them.
    if (!Meets(pane, rect))
        return;
    if (auto proc = Slot<TAWSDrawFrameProc>(pane, kAWSSlot_PaneOperation67))
        proc(Target(pane), dc, rect, value1, value2);
}

tova_bool TBrowserPane_RelativePosition(TBrowserPane* pane, TBrowserPane* other, int32_t kind, int32_t* outX,
                                        int32_t* outY)
{
    *outX = *outY = 0;
    void* target = pane ? Target(pane) : nullptr;
    void* otherTarget = other ? Target(other) : nullptr;
    // A null other is allowed and reaches the slot as null. A given pane without a target is
    // refused, because it would look the same to the slot as no other pane. Both outs are 0 in
    // that case.
    if (!target || (other && !otherTarget))
        return tova_false;
    auto proc = Slot<TAWSRelativePositionProc>(pane, kAWSSlot_GetRelativePosition);
    return proc ? proc(target, otherTarget, kind, outX, outY) : tova_false;
}

tova_bool TBrowserPane_SelectPane(TBrowserPane* pane, tova_bool select)
{
    // A pane without a parent, such as a root pane, cannot be selected this way and answers false.
    TBrowserPane* parent = pane ? pane->fPage.fParent : nullptr;
    auto proc = parent ? Slot<TAWSSelectPaneProc>(pane, kAWSSlot_SelectPane) : nullptr;
    if (!proc)
        return tova_false;
    // The slot wants three words: the window's root pane, the parent, and the pane to select
    // within it.
    return proc(Target(&pane->fWindow->fRootPane), Target(parent), Target(pane), select ? 1 : 0) ? tova_true
                                                                                                 : tova_false;
}

uintptr_t TBrowserPane_AWSFlags(const TBrowserPane* pane)
{
    const TAWSInterface* display = DisplayOf(pane);
    // This slot's word is read as a number and not called, so it bypasses Slot and takes the
    // interface's word directly.
    return display ? reinterpret_cast<uintptr_t>(display->fWords[kAWSSlot_FontInfo]) : 0;
}

tova_bool TBrowserPane_AWSFocusChange(TBrowserPane* pane, void* control, TBrowserPane* oldPane, void* oldControl)
{
    // Needs a real plate: a pane drawn through the host's own pane answers false and the slot is
    // not called.
    if (!pane || !pane->fPlate.fId)
        return tova_false;
    auto proc = Slot<TAWSFocusChangeProc>(pane, kAWSSlot_ChangeFocus);
    if (!proc)
        return tova_false;
    // The same window word is used for the new and the old side, so the old pane is taken to be in
    // this pane's window.
    const intptr_t window = pane->fWindow ? intptr_t(pane->fWindow->fHostWindowObject) : 0;
    void* plate = reinterpret_cast<void*>(uintptr_t(pane->fPlate.fId));
    void* oldPlate = oldPane && oldPane->fPlate.fId ? reinterpret_cast<void*>(uintptr_t(oldPane->fPlate.fId)) : nullptr;
    // The old control goes along only when its pane has a plate; otherwise both old words are
    // null. The slot's own answer is not used, so true means just that it was called.
    proc(window, plate, control, window, oldPlate, oldPane && oldPlate ? oldControl : nullptr);
    return tova_true;
}

// ---- Fonts, metrics, saved areas and scrolling ---------------------------------------------------

void* TBrowserPane_NewFont(TBrowserPane* pane, const void* face, int32_t size, const char* name, const void* style,
                           intptr_t extra)
{
    using Proc = void* (*)(void* target, const void* face, int32_t size, const char* name, const void* style,
                           intptr_t extra);
    // The display makes the font first, since the view plate registers it under the pointer the
    // display returned.
    auto proc = Slot<Proc>(pane, kAWSSlot_CreateFont);
    void* font = proc ? proc(Target(pane), face, size, name, style, extra) : nullptr;
    // A font the view plate cannot register is still drawn, only never magnified.
    if (const TBrowserPlateFontProcs* plate = PlateFontProcs(pane); font && plate && plate->fRegister)
        (void)plate->fRegister(pane->fPlate, font, face, size, name, style, extra);
    return font;
}

void TBrowserPane_DeleteFont(TBrowserPane* pane, void* font)
{
    // Unregistered before the display disposes of it, so the plate does not keep a pointer to a
    // font that is gone. Pass the pane the font was made for, as the registration belongs to its
    // plate.
    if (const TBrowserPlateFontProcs* plate = PlateFontProcs(pane); font && plate && plate->fUnregister)
        plate->fUnregister(pane->fPlate, font);
    if (auto proc = Slot<void (*)(void* font)>(pane, kAWSSlot_DisposeFont))
        proc(font);
}

// Without the slot outMetrics is not written, so the caller should fill it with defaults first.
void TBrowserPane_AWSFontMetrics(TBrowserPane* pane, void* font, int32_t outMetrics[5])
{
    if (auto proc = Slot<void (*)(void* target, void* font, int32_t out[5])>(pane, kAWSSlot_GetFontInfo))
        proc(Target(pane), font, outMetrics);
}

// The answer is the slot's own; 0 also stands for an empty slot, in which case the table is left
// unwritten.
int32_t TBrowserPane_AWSFontTable(TBrowserPane* pane, void* font, int32_t value, int16_t outTable[256])
{
    using Proc = int32_t (*)(void* target, void* font, int32_t value, int16_t out[256]);
    auto proc = Slot<Proc>(pane, kAWSSlot_GetFontTable);
    return proc ? proc(Target(pane), font, value, outTable) : 0;
}

// A display without this slot measures all text as 0 wide.
int32_t TBrowserPane_TextWidth(TBrowserPane* pane, void* font, const char* text, int32_t length, int32_t value)
{
    using Proc = int32_t (*)(void* target, void* font, const char* text, int32_t length, int32_t value);
    auto proc = Slot<Proc>(pane, kAWSSlot_GetTextWidth);
    return proc ? proc(Target(pane), font, text, length, value) : 0;
}

void* TBrowserPane_SaveArea(TBrowserPane* pane, const TRect* rect)
{
    // The area is the dc of a started paint, from the same slot as in TBrowserPane_BeginDraw. It
    // must therefore be given back with TBrowserPane_FreeArea. Unlike there, the pane's clip is
    // not reset.
    auto proc = Slot<TAWSBeginPaintProc>(pane, kAWSSlot_BeginPaint);
    void* area = proc && rect ? proc(Target(pane), rect) : nullptr;
    // A scroll by copying repaints only the uncovered strips: the pass paints within the view.
    if (area)
        if (TPageLayout* layout = TBrowserPane_PageLayout(pane))
            layout->fCurrentDraw[0] = layout->fCurrentDraw[1] = pane->fViewRect;
    return area;
}

// Takes the area from TBrowserPane_SaveArea and does not end it. No clip or distance test is made,
// unlike in TBrowserPane_ScrollRect.
void TBrowserPane_RestoreArea(TBrowserPane* pane, void* area, const TRect* rect, int32_t dx, int32_t dy)
{
    if (auto proc = Slot<TAWSScrollRectProc>(pane, kAWSSlot_ScrollPane))
        proc(Target(pane), area, rect, dx, dy);
}

void TBrowserPane_FreeArea(TBrowserPane* pane, void* area) { (void)TBrowserPane_EndDraw(pane, area); }

namespace {

// Shared by the three size queries. Both outs are needed and are zeroed first, so an empty slot
// gives a size of 0 by 0.
void SizeSlot(TBrowserPane* pane, int32_t slot, int32_t* outWidth, int32_t* outHeight)
{
    *outWidth = *outHeight = 0;
    if (auto proc = Slot<void (*)(void* target, int32_t* width, int32_t* height)>(pane, slot))
        proc(Target(pane), outWidth, outHeight);
}

}  // namespace

void TBrowserPane_ViewSize(TBrowserPane* pane, int32_t* outWidth, int32_t* outHeight)
{
    SizeSlot(pane, kAWSSlot_GetContentSize, outWidth, outHeight);
}

void TBrowserPane_AWSViewSize2(TBrowserPane* pane, int32_t* outWidth, int32_t* outHeight)
{
    SizeSlot(pane, kAWSSlot_GetViewSize, outWidth, outHeight);
}

void TBrowserPane_AWSScrollBarSize(TBrowserPane* pane, int32_t* outWidth, int32_t* outHeight)
{
    SizeSlot(pane, kAWSSlot_GetScrollBarSize, outWidth, outHeight);
}

namespace {

// The bars are the toolkit's: where it gave the core a record of its own
// over the first device's, the bars' words are that record's, in which the
// host keeps its wrappers of them.
template <typename F>
F BarSlot(const TBrowserPane* pane, int32_t slot)
{
    const TBrowserWindow* window = pane->fWindow;
    void* const* words = window && window->fDisplayDevice == 0 ? TBrowser_AWSInterface(window->fBrowser) : nullptr;
    // Once the toolkit's record is used, an empty word in it gives null and the bar call is
    // skipped; there is no second try with the pane's own interface.
    return words ? reinterpret_cast<F>(words[slot]) : Slot<F>(pane, slot);
}

}  // namespace

void TBrowserPane_SetScrollBarMode(TBrowserPane* pane, int32_t bars, int32_t value)
{
    // Goes through BarSlot, as does TBrowserPane_SetScrollBar, so that mode and range reach the
    // same set of bars.
    if (auto proc = BarSlot<void (*)(void* target, int32_t bars, int32_t value)>(pane, kAWSSlot_SetScrollBarMode))
        proc(Target(pane), bars, value);
}

void TBrowserPane_SetScrollBar(TBrowserPane* pane, int32_t bar, int32_t position, int32_t page, int32_t maximum)
{
    using Proc = void (*)(void* target, int32_t bar, int32_t position, int32_t page, int32_t maximum);
    if (auto proc = BarSlot<Proc>(pane, kAWSSlot_SetScrollBarRange))
        proc(Target(pane), bar, position, page, maximum);
}

// ---- Frames, panes and the cursor ----------------------------------------------------------------

intptr_t TBrowserPane_AWSPaneOperation29(TBrowserPane* pane, intptr_t value)
{
    auto proc = Slot<intptr_t (*)(void* target, intptr_t value)>(pane, kAWSSlot_PaneOperation29);
    return proc ? proc(Target(pane), value) : 0;
}

int32_t TBrowserPane_AWSCreatePane(TBrowserPane* pane, void* holderPlate, int32_t* outWord, void** outPlate)
{
    *outPlate = nullptr;
    using Proc = int32_t (*)(void* holder, void* parent, int32_t* outWord, void** outPlate);
    auto proc = Slot<Proc>(pane, kAWSSlot_CreatePane);
    // The new pane's plate comes back in outPlate, which is null when nothing was made. outWord is
    // not preset, so read it only after success.
    return proc ? proc(holderPlate, Target(pane), outWord, outPlate) : 0;
}

int32_t TBrowserPane_AWSCreateInlineFramePane(TBrowserPane* pane, void** outHolder, void** outPlate)
{
    *outHolder = *outPlate = nullptr;
    using Proc = int32_t (*)(void* parent, void** outHolder, void** outPlate);
    auto proc = Slot<Proc>(pane, kAWSSlot_CreateInlineFramePane);
    // Holder and plate are both null beforehand, so a missing slot cannot leave stale handles to
    // be destroyed later.
    return proc ? proc(Target(pane), outHolder, outPlate) : 0;
}

int32_t TBrowserPane_ApplyFrameSetSchema(TBrowserPane* pane, const TFrameSetSchema* schema, void* const* children)
{
    using Proc = int32_t (*)(void* window, void* frame, void* view, const TFrameSetSchema* schema, void* pane,
                             void* const* children);
    auto proc = Slot<Proc>(pane, kAWSSlot_ApplyFrameSetSchema);
    // The pane's target serves as both frame and view. The pane pointer itself goes along too,
    // besides the children's words.
    return proc ? proc(HostWindow(pane), Target(pane), Target(pane), schema, pane, children) : 0;
}

void TBrowserPane_CancelFrameSetSchema(TBrowserPane* pane)
{
    // Only a pane marked as a frameset has a schema to cancel, so this can be called for other
    // panes without effect.
    if (!(pane->fPage.fFlags & TOVA_PANE_FRAMESET))
        return;
    if (auto proc = Slot<void (*)(void* window, void* frame, void* view)>(pane, kAWSSlot_CancelFrameSetSchema))
        proc(HostWindow(pane), Target(pane), Target(pane));
}

void TBrowserPane_AWSDestroyPane(TBrowserPane* pane, void* framePlate)
{
    // The frame plate is handed over only if the pane is flagged as owning it. Otherwise the
    // display gets null and leaves that plate to its owner.
    if (auto proc = Slot<void (*)(void* frame, void* view)>(pane, kAWSSlot_DestroyPane))
        proc(pane->fPage.fFlags & TOVA_PANE_OWN_FRAME_PLATE ? framePlate : nullptr, Target(pane));
}

void TBrowserPane_AWSDestroyInlineFramePane(TBrowserPane* pane, void* holderPlate)
{
    // Takes the holder that TBrowserPane_AWSCreateInlineFramePane gave out, together with the
    // pane's own view, and passes it without an ownership test.
    if (auto proc = Slot<void (*)(void* holder, void* view)>(pane, kAWSSlot_DestroyInlineFramePane))
        proc(holderPlate, Target(pane));
}

void TBrowserPane_AWSShowPane(TBrowserPane* pane, void* dc, tova_bool show)
{
    // The third word of the slot is reserved and passed as null; show is brought to exactly 0 or
    // 1.
    if (auto proc = Slot<void (*)(void* view, void* dc, void* reserved, int32_t show)>(pane, kAWSSlot_ShowPane))
        proc(Target(pane), dc, nullptr, show ? 1 : 0);
}

void TBrowserPane_AWSFocusControl(TBrowserPane* pane, void* control)
{
    if (auto proc = Slot<void (*)(void* view, void* control)>(pane, kAWSSlot_FocusControl))
        proc(Target(pane), control);
}

void TBrowserPane_AWSMovePane(TBrowserPane* pane, int32_t x, int32_t y)
{
    if (auto proc = Slot<void (*)(void* view, void* reserved, int32_t x, int32_t y)>(pane, kAWSSlot_MovePane))
        proc(Target(pane), nullptr, x, y);
}

void TBrowserPane_AWSResizePane(TBrowserPane* pane, int32_t width, int32_t height)
{
    using Proc = void (*)(void* view, void* reserved, int32_t width, int32_t height);
    if (auto proc = Slot<Proc>(pane, kAWSSlot_ResizePane))
        proc(Target(pane), nullptr, width, height);
}

intptr_t TBrowserPane_AWSPaneOperation42(TBrowserPane* pane, TBrowserPane* other, int32_t flag)
{
    using Proc = intptr_t (*)(void* frame, void* view, void* otherFrame, void* otherView, int32_t flag);
    auto proc = Slot<Proc>(pane, kAWSSlot_None42);
    // Frame and view are the same word for each pane, so every target is passed twice. Without
    // another pane both of its words are null.
    void* otherPlate = other ? Target(other) : nullptr;
    return proc ? proc(Target(pane), Target(pane), otherPlate, otherPlate, flag) : 0;
}

int32_t TBrowserPane_SetCursor(TBrowserPane* pane, TAWSCursorRequest* cursor)
{
    // The toolkit's form of the slot takes the plate first and the window after it.
    using Proc = int32_t (*)(void* view, void* window, TAWSCursorRequest* cursor);
    auto proc = Slot<Proc>(pane, kAWSSlot_SetCursor);
    return proc ? proc(Target(pane), HostWindow(pane), cursor) : 0;
}

// ---- Form controls of the page -------------------------------------------------------------------

int32_t TBrowserPane_SetWidgetProperty(TBrowserPane* pane, void* control, TPWSAttribute* value)
{
    auto proc = Slot<int32_t (*)(void* control, TPWSAttribute* value)>(pane, kAWSSlot_SetControlProperty);
    // The slot knows controls by their own pointer, so the pane serves only to find the display. A
    // missing control or value answers 0.
    return proc && control && value ? proc(control, value) : 0;
}

int32_t TBrowserPane_AWSGetControlValue(TBrowserPane* pane, void* control, TPWSAttribute* value)
{
    auto proc = Slot<int32_t (*)(void* control, TPWSAttribute* value)>(pane, kAWSSlot_GetControlProperty);
    return proc && control && value ? proc(control, value) : 0;
}

void* TBrowserPane_AWSCreateControl(TBrowserPane* pane, const void* record, int32_t font_height)
{
    using Proc = void* (*)(void* host_pane, const void* record, int32_t font_height);
    auto proc = Slot<Proc>(pane, kAWSSlot_CreateControl);
    // Created in the host's pane even when this pane has a plate, unlike the later control calls,
    // which name the view by its target.
    return proc && record ? proc(TBrowserPane_HostPane(pane), record, font_height) : nullptr;
}

void TBrowserPane_AWSDestroyControl(TBrowserPane* pane, void* control, int32_t type)
{
    using Proc = void (*)(void* view, void* control, int32_t type);
    // The type travels with the pointer because the slot asks for it; a null control is skipped.
    if (auto proc = Slot<Proc>(pane, kAWSSlot_DestroyControl); proc && control)
        proc(Target(pane), control, type);
}

intptr_t TBrowserPane_AWSOptionOperation(TBrowserPane* pane, int32_t slot, void* widget, intptr_t value1,
                                         intptr_t value2, intptr_t value3)
{
    Assert(slot >= kAWSSlot_Option46 && slot <= kAWSSlot_Option49, "option slot", __LINE__);
    // Tested again after the assert, so a number outside the four option slots answers 0 and is
    // never called with this procedure type.
    if (slot < kAWSSlot_Option46 || slot > kAWSSlot_Option49)
        return 0;
    using Proc = intptr_t (*)(void* widget, intptr_t value1, intptr_t value2, intptr_t value3);
    auto proc = Slot<Proc>(pane, slot);
    // Only Option48 receives the third value; the other three slots get 0 whatever the caller
    // passed.
    return proc ? proc(widget, value1, value2, slot == kAWSSlot_Option48 ? value3 : 0) : 0;
}

int32_t TBrowserPane_AWSShowControl(TBrowserPane* pane, void* dc, void* control, tova_bool show)
{
    using Proc = int32_t (*)(void* view, void* dc, void* control, void* reserved, int32_t show);
    auto proc = Slot<Proc>(pane, kAWSSlot_ShowControl);
    // The reserved word is null and show becomes 0 or 1; an empty slot answers 0.
    return proc ? proc(Target(pane), dc, control, nullptr, show ? 1 : 0) : 0;
}

void TBrowserPane_AWSMoveControl(TBrowserPane* pane, void* control, int32_t x, int32_t y)
{
    using Proc = void (*)(void* view, void* control, int32_t reserved, int32_t x, int32_t y);
    if (auto proc = Slot<Proc>(pane, kAWSSlot_MoveControl))
        proc(Target(pane), control, 0, x, y);
}

// Calls a slot with plain words. The switch picks the procedure type that fits the number, so a
// newly forwarded slot needs a case of its own with the right arguments. All six values must be
// present, though some cases use fewer.
intptr_t TBrowserPane_AWSForward(TBrowserPane* pane, int32_t slot, const intptr_t values[6])
{
    const intptr_t* v = values;
    switch (slot) {
    case 8:
    case kAWSSlot_CreateControl: {
        using Proc = intptr_t (*)(intptr_t, intptr_t, intptr_t, intptr_t);
        auto proc = Slot<Proc>(pane, slot);
        // These slots take the first four values as they are: the pane's target is not added, so
        // the caller supplies every word.
        return proc ? proc(v[0], v[1], v[2], v[3]) : 0;
    }
    case 28: {
        auto proc = Slot<intptr_t (*)(void* window)>(pane, slot);
        // Takes the host window alone and ignores the values.
        return proc ? proc(HostWindow(pane)) : 0;
    }
    case kAWSSlot_DestroyControl:
    case kAWSSlot_GetTextMetrics:
    case kAWSSlot_PaneOperation65:
    case kAWSSlot_PaneOperation66: {
        using Proc = intptr_t (*)(void* view, intptr_t, intptr_t, intptr_t, intptr_t, intptr_t, intptr_t);
        auto proc = Slot<Proc>(pane, slot);
        // Here the pane's target is put in front of the six values, so v[0] arrives as the second
        // argument.
        return proc ? proc(Target(pane), v[0], v[1], v[2], v[3], v[4], v[5]) : 0;
    }
    default:
        // A number not listed above is reported and answers 0, since calling it with a guessed
        // procedure type could pass the wrong arguments.
        Assert(false, "a slot without a forwarder", __LINE__);
        return 0;
    }
}
