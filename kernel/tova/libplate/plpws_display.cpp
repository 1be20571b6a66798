// Widget toolkit: the plate display interface built over the host's, and the toolkit's own drawing through it.
//
// Every pane of the browser core is a pane plate: a native one (the root
// pane of a window) owns a host window; a plate-drawn one (frames, inline
// frames, embed windows) is drawn into its root pane's host window with its
// rectangles moved by its bounds position. Everything given to the host is
// scaled by the window's magnification, and drawing is clipped to the pane's
// visible content area so that plate-drawn panes never paint over each other.
#include <cstring>
#include <initializer_list>

#include "tova/libcodec/tova_wwwpixmap.h"
#include "tova/libplate/pldrawmag.h"
#include "tova/libplate/plcompo.h"
#include "tova/libplate/plcompo_scrollbar.h"
#include "tova/libplate/ploffscreen.h"
#include "tova/libplate/plpane.h"
#include "tova/libplate/plpws.h"
#include "tova/libtova/tank/tova_memory.h"
#include "tova/libtova/util/tova_www_frameset.h"
#include "tova/libwww/browser/tova_browser_pane.h"

namespace {

// Memory source in force while ApplyFrameSetSchema allocates its temporary array of frame handles.
constexpr uint32_t kMemoryFrom_Frames = TOVA_MEMFROM_TIDE_WND;

// ---- Host procedures, as the host declares them ----------------------------------------------------------
using HostGetDC = void* (*)(void* pane);
using HostReleaseDC = void (*)(void* pane, void* dc);
using HostAttach = void (*)(void* pane, void* browserPane);
using HostWords2 = void (*)(void* pane, intptr_t word);
using HostGetClip = void (*)(void* ignored, void* dc, TRect* out);
using HostSetClip = void (*)(void* ignored, void* dc, const TRect* rect);
using HostFocusRing = void (*)(void* ignored, void* dc, const TRect* rect, int32_t width);
using HostWords6 = intptr_t (*)(void* pane, intptr_t a, intptr_t b, intptr_t c, intptr_t d, intptr_t e);

// ---- Targets ----------------------------------------------------------------------------------------------

// Where a pane's call goes: the host window of the pane (native) or of its
// root (plate-drawn, with the pane's bounds position added).
struct Target {
    TPLPlate fPane;
    // The plate whose host window receives the calls. For a native pane it equals fPane, otherwise
    // it is the root pane that fPane is drawn into.
    TPLPlate fHostPane;
    void* fHostWindow;
    // Looked up by the display number of the called pane itself, not of its root. CreatePane and
    // CreateInlineFramePane copy the parent's display number to a new pane for this lookup.
    const TAWSInterface* fHost;
    TPL* fPL;
    TPLToolkit* fToolkit;
    // Distance from the pane's origin to the root's, in logical units. It stays zero for a native
    // pane, so ToHost and ToRoot add it without asking which sort of pane they have.
    int32_t fDX;
    int32_t fDY;
    bool fNative;
};

// Gathers what a slot procedure needs to pass a call on. False means that the plate has no
// context, no toolkit or no root pane, and the caller must then leave without touching the host. A
// true result does not promise that a given host slot is filled, so callers still test the
// procedure they fetch.
bool Resolve(TPLPlate pane, Target* t)
{
    std::memset(t, 0, sizeof(*t));
    t->fPane = pane;
    t->fPL = TPLPlate_GetPL(pane);
    t->fToolkit = t->fPL ? t->fPL->fGlobal : nullptr;
    if (!t->fToolkit)
        return false;
    t->fNative = TPLPlate_IsNative(pane);
    t->fHostPane = t->fNative ? pane : TPLPane_RootPane(pane);
    if (!t->fHostPane)
        return false;
    t->fHostWindow = TPLPlate_GetHostWindow(t->fHostPane);
    t->fHost = TPWSGlobalContext_HostDisplay(t->fToolkit, TPLPane_GetDisplay(pane));
    // The bounds of a plate-drawn pane are already counted from the root pane, so one addition is
    // enough and no walk up the parents is needed. A pane at (100, 50) turns its own point (10, 5)
    // into the root's (110, 55).
    if (!t->fNative) {
        TRect b;
        TPLPlate_GetBounds(pane, &b);
        t->fDX = b.fX;
        t->fDY = b.fY;
    }
    return true;
}

// A pane rectangle in the host window's device coordinates.
TRect ToHost(const Target& t, TRect r)
{
    // The move comes before the scaling because fDX and fDY are logical. With a doubling
    // magnification and a pane at x = 100, the pane's x = 10 becomes 110 and then 220. Scaling
    // first would give 20 + 100 = 120, which is another place in the window.
    r.fX += t.fDX;
    r.fY += t.fDY;
    TPL_RectToDevice(t.fPL, &r);
    return r;
}

// A pane rectangle in root (logical) coordinates.
TRect ToRoot(const Target& t, TRect r)
{
    // No scaling here: the mirrors, the drop-down list's dirty area and the saved clip are kept in
    // logical root units, whatever the magnification.
    r.fX += t.fDX;
    r.fY += t.fDY;
    return r;
}

// F has to be the host's signature for the slot, since nothing here checks it. The procedure can
// be null, so it is tested before a call; Bracket's destructor relies on the test its constructor
// has made.
template <typename F>
F HostSlot(const Target& t, int32_t slot)
{
    return TAWSInterface_Slot<F>(t.fHost, slot);
}

// P and W turn an interface word into a plate handle and back. The word holds a handle id, not an
// address, so it must not be dereferenced.
TPLPlate P(const void* word) { return PWS_WordPlate(word); }
void* W(TPLPlate plate) { return PWS_PlateWord(plate); }

// During a capture the drawing procedures leave out their host calls, while the mirrors still
// receive the drawing where MirrorsTakePart allows it. The host's clip is left alone as well.
bool Capturing(const Target& t) { return t.fPL && t.fPL->fCaptureActive; }

// Whether the mirrors get a copy: not while a single child other than a
// frame border is repainted on its own.
bool MirrorsTakePart(const Target& t)
{
    // Three cases let the mirrors take part: no plate is being repainted on its own, the plate
    // being repainted is the pane itself, or it is a border. A button repainted alone, for
    // example, reaches the host but not the mirrors.
    const TPLPlate drawing = TPLPane_GetDrawingPlate(t.fPane);
    return !drawing || drawing == t.fPane || TPLPlate_IsClassId(drawing, PLATE_CLASSID_BORDER);
}

// The drawing bracket: the pane must be drawable; the clip is narrowed to
// the pane's visible content area (unless capturing or repainting one
// child) and put back afterwards.
class Bracket {
public:
    // Each early return before fOK is set means that nothing may be drawn, so callers test OK()
    // before they draw. The restoring of the clip is left to the destructor, which covers the
    // callers' early returns.
    Bracket(const Target& t, void* dc) : fT(t), fDC(dc)
    {
        if (!TPLPane_IsDrawable(t.fPane))
            return;
        TRect area;
        // Without a drawable rectangle the area becomes empty. On the normal path the intersection
        // below then fails and the drawing is refused.
        if (!TPLPane_GetDrawableRect(t.fPane, nullptr, &area))
            area = TRect{};
        // Worked out before the early return for captures and single children, because Protect
        // needs it on those paths too.
        fRootArea = ToRoot(t, area);
        if (Capturing(t) || TPLPane_HasDrawingPlate(t.fPane)) {
            fOK = true;
            return;
        }
        const TRect device = ToHost(t, area);
        auto get = HostSlot<HostGetClip>(t, kAWSSlot_GetClip);
        auto set = HostSlot<HostSetClip>(t, kAWSSlot_SetClip);
        // Narrowing needs both procedures: one to learn the old clip, the other to set the new one
        // and put the old one back. If either is missing, the clip stays as it is and the drawing
        // is refused just when the pane's area is empty.
        if (!get || !set) {
            fOK = !TRect_IsEmpty(&device);
            return;
        }
        get(t.fHostWindow, dc, &fSaved);
        TRect narrowed;
        if (!TRect_IntersectRect(&fSaved, &device, &narrowed) || TRect_IsEmpty(&narrowed))
            return;
        fOK = true;
        // The host is called just when the clip really changes. At unit magnification, with a
        // saved clip of (0, 0, 800, 600) and a visible area of (100, 50, 300, 200), the clip
        // becomes that area and fRestore is set. If the clip already lay inside the area, nothing
        // is set and nothing is restored.
        if (!TRect_IsEqual(&narrowed, &fSaved)) {
            set(t.fHostWindow, dc, &narrowed);
            fRestore = true;
        }
    }
    ~Bracket()
    {
        // fRestore implies that the set procedure was found in the constructor, so it is called
        // here without another test. The clip put back is the host's own, in device coordinates,
        // so no conversion takes place.
        if (fRestore)
            HostSlot<HostSetClip>(fT, kAWSSlot_SetClip)(fT.fHostWindow, fDC, &fSaved);
    }
    // A copy would put the saved clip back a second time, possibly after someone else had changed
    // it.
    Bracket(const Bracket&) = delete;
    Bracket& operator=(const Bracket&) = delete;
    bool OK() const { return fOK; }

    // Reports the drawn area (pane coordinates) so an open drop-down list
    // over it is repainted above the drawing.
    void Protect(const TRect& drawn) const
    {
        // Most drawing happens with no list open, and then there is nothing to keep on top.
        if (!fT.fPL || !fT.fPL->fDropDownList)
            return;
        // The rectangle is cut to the visible area first, so a drawing that reaches beyond the
        // pane does not mark parts of the list that it cannot have painted over.
        TRect root = ToRoot(fT, drawn), part;
        if (TRect_IntersectRect(&root, &fRootArea, &part))
            TPL_MarkDropDownDirty(fT.fPL, fT.fPane, &part);
    }

private:
    // Held by reference, so the Target has to outlive the bracket. The procedures here declare the
    // Target first, which makes it the later of the two to be destroyed.
    const Target& fT;
    void* fDC;
    TRect fSaved{};
    TRect fRootArea{};
    bool fOK = false;
    bool fRestore = false;
};

// ---- Fonts and text -------------------------------------------------------------------------------------------

void* CreateFont(void* paneWord, const void* face, int32_t size, const char* name, const void* style, intptr_t extra)
{
    // The font is created at the size asked for, without the magnification. DrawText and DrawGlyph
    // exchange it for its magnified counterpart through TPL_MagFont when they draw.
    Target t;
    if (!Resolve(P(paneWord), &t))
        return nullptr;
    auto host = HostSlot<TPWSCreateFontProc>(t, kAWSSlot_CreateFont);
    return host ? host(t.fHostWindow, face, size, name, style, extra) : nullptr;
}

void GetFontInfo(void* paneWord, void* font, int32_t out[5])
{
    Target t;
    if (Resolve(P(paneWord), &t))
        if (auto host = HostSlot<TPWSFontInfoProc>(t, kAWSSlot_GetFontInfo))
            host(t.fHostWindow, font, out);
}

int32_t GetFontTable(void* paneWord, void* font, int32_t word, int16_t out[256])
{
    Target t;
    if (!Resolve(P(paneWord), &t))
        return 0;
    auto host = HostSlot<TPWSFontTableProc>(t, kAWSSlot_GetFontTable);
    return host ? host(t.fHostWindow, font, word, out) : 0;
}

int32_t GetTextWidth(void* paneWord, void* font, const char* text, int32_t length, int32_t flags)
{
    // The width is measured with the unmagnified font and returned unscaled, so text measuring
    // stays in the logical units that the page is laid out in.
    Target t;
    if (!Resolve(P(paneWord), &t))
        return 0;
    auto host = HostSlot<TPWSTextWidthProc>(t, kAWSSlot_GetTextWidth);
    return host ? host(t.fHostWindow, font, text, length, flags) : 0;
}

void DrawText(void* paneWord, void* dc, void* font, const char* text, int32_t length, int32_t charset, int32_t x,
              int32_t y, int32_t width, int32_t height, uint32_t color, int32_t flags)
{
    const TPLPlate pane = P(paneWord);
    Target t;
    // Empty text and panes that cannot be drawn are turned away before the font is looked up and
    // the clip is touched.
    if (length <= 0 || !TPLPane_IsDrawable(pane) || !Resolve(pane, &t))
        return;
    // Two fonts are in play from here on: mag goes to the host, which draws in device units, while
    // the caller's font goes into the record further down, which is kept in page units.
    void* mag = font ? TPL_MagFont(t.fPL, font) : nullptr;
    TOVA_ASSERT_MSG(mag, "font");
    Bracket bracket(t, dc);
    if (!bracket.OK())
        return;
    const TRect box = {x, y, width, height};
    bracket.Protect(box);
    // A capture leaves out both the host's drawing and the record of it, as the text did not go to
    // the window.
    if (!Capturing(t)) {
        const TRect d = ToHost(t, box);
        if (auto host = HostSlot<TPWSDrawTextProc>(t, kAWSSlot_DrawText)) {
            host(t.fHostWindow, dc, mag, text, length, charset, d.fX, d.fY, d.fWidth, d.fHeight, color, flags);
            // The layer keeps how its text was first drawn, in page units, for drawing again at another factor.
            const struct {
                void* fFont;
                TRect fBox;
                uint32_t fColor;
                int32_t fFlags;
            } drawn{font, box, color, flags};
            (void)PLDrawMag_RecordDraw(pane, reinterpret_cast<void*>(host), &drawn, int32_t(sizeof drawn));
        }
    }
    // The mirrors take the text without a font and in logical root coordinates. They are fed
    // whether or not the host has drawn, so a capture still collects the text.
    if (MirrorsTakePart(t)) {
        const TRect r = ToRoot(t, box);
        TPLToolkit_MirrorDrawText(t.fToolkit, &t.fToolkit->fDisplay[TPLPane_GetDisplay(pane)], text, length, charset,
                                  r.fX, r.fY, r.fWidth, r.fHeight, color, flags);
    }
}

void GetTextMetrics(void* paneWord, void* font, int32_t word, int32_t* o1, int32_t* o2, int32_t* o3)
{
    Target t;
    if (Resolve(P(paneWord), &t))
        if (auto host = HostSlot<TPWSTextMetricsProc>(t, kAWSSlot_GetTextMetrics))
            host(t.fHostWindow, font, word, o1, o2, o3);
}

void DrawGlyph(void* paneWord, void* dc, void* font, intptr_t word, const TRect* rect, intptr_t word2)
{
    Target t;
    if (!Resolve(P(paneWord), &t))
        return;
    Bracket bracket(t, dc);
    if (!bracket.OK())
        return;
    // The rectangle is dereferenced without a test, so the caller must pass one. The glyph goes to
    // the host alone; there is no mirror call here as there is for text and fills.
    bracket.Protect(*rect);
    if (Capturing(t))
        return;
    const TRect d = ToHost(t, *rect);
    if (auto host = HostSlot<TPWSDrawGlyphProc>(t, kAWSSlot_DrawGlyph))
        host(t.fHostWindow, dc, font ? TPL_MagFont(t.fPL, font) : nullptr, word, &d, word2);
}

// ---- Painting -------------------------------------------------------------------------------------------------

void* BeginPaint(void* paneWord, const TRect* rect)
{
    Target t;
    const TPLPlate pane = P(paneWord);
    if (!Resolve(pane, &t) || !rect)
        return nullptr;
    // The visibility test is made in the root's logical coordinates. The caller gets nil when no
    // part of the rectangle lies within the root pane, and must then not draw.
    TRect bounds, r = *rect, part;
    TPLPlate_GetBounds(t.fHostPane, &bounds);
    if (!t.fNative) {
        r.fX += t.fDX;
        r.fY += t.fDY;
    }
    // The root's bounds are wanted as an area that starts at its own origin, since r is counted
    // from there. Leaving the position in would shift the test by it.
    bounds.fX = 0;
    bounds.fY = 0;
    if (!TRect_IntersectRect(&r, &bounds, &part) || TRect_IsEmpty(&part))
        return nullptr;
    TOVA_ASSERT((part.fX >= 0) && (part.fY >= 0));
    TPL_RectToDevice(t.fPL, &part);
    auto host = HostSlot<HostGetDC>(t, kAWSSlot_BeginPaint);
    return host ? host(t.fHostWindow) : nullptr;
}

int32_t EndPaint(void* paneWord, void* dc)
{
    Target t;
    if (!Resolve(P(paneWord), &t))
        return 0;
    // The context goes back through the same resolved window that BeginPaint took it from, so both
    // calls must name the same pane. The result is 1 for any pane that resolves, even when the
    // host has no such slot.
    if (auto host = HostSlot<HostReleaseDC>(t, kAWSSlot_EndPaint))
        host(t.fHostWindow, dc);
    return 1;
}

void FillRect(void* paneWord, void* dc, const TRect* rect, uint32_t color)
{
    Target t;
    if (!Resolve(P(paneWord), &t) || !rect)
        return;
    Bracket bracket(t, dc);
    if (!bracket.OK())
        return;
    bracket.Protect(*rect);
    // The usual pattern of the drawing procedures: the host gets the rectangle moved and scaled to
    // device units, and the mirrors get it moved but unscaled. Either half can be left out without
    // the other.
    if (!Capturing(t)) {
        const TRect d = ToHost(t, *rect);
        if (auto host = HostSlot<TPWSFillRectProc>(t, kAWSSlot_FillRect))
            host(t.fHostWindow, dc, &d, color);
    }
    if (MirrorsTakePart(t)) {
        const TRect r = ToRoot(t, *rect);
        TPLToolkit_MirrorFill(t.fToolkit, &r, color);
    }
}

// The pixel map stretched by the magnification (size at least 1 × 1);
// false when it cannot be made.
bool Stretch(const Target& t, const TWWWPixelMap* map, TWWWPixelMap* out, TRect* placedDevice, const TRect& placed)
{
    *placedDevice = ToHost(t, placed);
    // Scaling down can shrink a small picture to nothing, and the resize below needs a real size.
    // At a factor of one half, a width of 1 that came out as 0 is raised to 1 again.
    if (placedDevice->fWidth < 1)
        placedDevice->fWidth = 1;
    if (placedDevice->fHeight < 1)
        placedDevice->fHeight = 1;
    TOVA_ASSERT(!TRect_IsEmpty(placedDevice));
    std::memset(out, 0, sizeof(*out));
    // The copy takes over the source's module and type before the resize fills it.
    TWWWPixelMap_Initialize(out, map->fModule);
    TWWWPixelMap_SetType(out, map->fPixelMapType);
    // On failure the half-made copy is released here, so the caller owns something to finalize
    // just when the result is true.
    if (!TWWWPixelMap_Resize(map, placedDevice->fWidth, placedDevice->fHeight, out)) {
        TWWWPixelMap_Finalize(out);
        return false;
    }
    return true;
}

// Resolves the pane, opens the drawing bracket and protects the rectangle,
// then draws.
template <typename Draw>
void DrawPixelMapInPane(void* paneWord, void* dc, const TWWWPixelMap* map, const TRect* rect, Draw draw)
{
    Target t;
    if (!Resolve(P(paneWord), &t) || !map || !rect)
        return;
    // The bracket lives until the draw callback has returned, so the host calls and the mirror
    // calls inside it run under the narrowed clip.
    Bracket bracket(t, dc);
    if (bracket.OK()) {
        bracket.Protect(*rect);
        draw(t);
    }
}

// Hands the host a copy of the picture at the device size of its placed
// rectangle, and frees it afterwards.
template <typename Host>
void WithStretchedCopy(const Target& t, const TWWWPixelMap* map, const TRect& placed, Host host)
{
    TWWWPixelMap stretch;
    TRect placedDevice;
    // If the stretched copy cannot be made, the host is not called and the picture is left out of
    // the window. The mirror step in the callers is separate and still runs.
    if (!Stretch(t, map, &stretch, &placedDevice, placed))
        return;
    // The copy exists just for the length of this call, so the callback must not keep a reference
    // to it.
    host(stretch, placedDevice);
    TWWWPixelMap_Finalize(&stretch);
}

void DrawPixelMap(void* paneWord, void* dc, const TWWWPixelMap* map, const TRect* rect, int32_t sx, int32_t sy)
{
    DrawPixelMapInPane(paneWord, dc, map, rect, [&](const Target& t) {
        auto host = HostSlot<TPWSDrawPixelMapProc>(t, kAWSSlot_DrawPixelMap);
        if (!Capturing(t) && host) {
            // At unit magnification the caller's picture serves directly. This saves making a copy
            // and keeps the source offsets valid as they are.
            if (TPL_Magnification(t.fPL) == kPL_MagnificationUnit) {
                const TRect d = ToHost(t, *rect);
                host(t.fHostWindow, dc, map, &d, sx, sy);
            } else {
                // The place where the whole picture would lie if its part at (sx, sy) is to land
                // on the rectangle's corner. With rect x = 50 and sx = 10 the picture starts at
                // 40. A doubling magnification puts it at 80 and the rectangle at 100, so the new
                // source offset is 20.
                const TRect placed = {rect->fX - sx, rect->fY - sy, map->fWidth, map->fHeight};
                WithStretchedCopy(t, map, placed, [&](const TWWWPixelMap& stretch, const TRect& placedDevice) {
                    TRect d = ToHost(t, *rect);
                    const int32_t ox = d.fX - placedDevice.fX, oy = d.fY - placedDevice.fY;
                    // The rectangle and the picture are scaled separately, so the rectangle can
                    // ask for more rows than the stretched copy has below oy. With a copy 90 rows
                    // high, oy = 20 and a height of 72, the height is cut to 70. When no row
                    // remains, the host is not called.
                    if (d.fHeight > stretch.fHeight - oy)
                        d.fHeight = stretch.fHeight - oy;
                    if (d.fHeight > 0)
                        host(t.fHostWindow, dc, &stretch, &d, ox, oy);
                });
            }
        }
        // The mirrors take the original picture with the original source offsets, because they
        // work in unscaled coordinates.
        if (MirrorsTakePart(t)) {
            const TRect r = ToRoot(t, *rect);
            TPLToolkit_MirrorDrawPixelMap(t.fToolkit, map, &r, sx, sy);
        }
    });
}

void DrawPixelMapAt(void* paneWord, void* dc, const TWWWPixelMap* map, const TRect* rect, int32_t x, int32_t y,
                    int32_t repeatX, int32_t repeatY)
{
    DrawPixelMapInPane(paneWord, dc, map, rect, [&](const Target& t) {
        auto host = HostSlot<TPWSTilePixelMapProc>(t, kAWSSlot_DrawPixelMapAt);
        if (!Capturing(t) && host) {
            const TRect d = ToHost(t, *rect);
            if (TPL_Magnification(t.fPL) == kPL_MagnificationUnit) {
                host(t.fHostWindow, dc, map, &d, x, y, repeatX, repeatY);
            } else {
                // Here x and y say where the tiling starts, relative to the rectangle. With rect x
                // = 50 and x = -10 the first tile lies at 40. Doubled, that is 80 against the
                // rectangle's 100, and the host gets -20 as its start.
                const TRect placed = {rect->fX + x, rect->fY + y, map->fWidth, map->fHeight};
                WithStretchedCopy(t, map, placed, [&](const TWWWPixelMap& stretch, const TRect& placedDevice) {
                    host(t.fHostWindow, dc, &stretch, &d, placedDevice.fX - d.fX, placedDevice.fY - d.fY, repeatX,
                         repeatY);
                });
            }
        }
        // The mirrors want the tile start as a root position, while the host takes it relative to
        // the rectangle. That is why r.fX and r.fY are added here.
        if (MirrorsTakePart(t)) {
            const TRect r = ToRoot(t, *rect);
            TPLToolkit_MirrorTilePixelMap(t.fToolkit, map, &r, r.fX + x, r.fY + y, repeatX, repeatY);
        }
    });
}

void InvalidateRect(void* paneWord, const TRect* rect)
{
    const TPLPlate pane = P(paneWord);
    Target t;
    if (!rect || !TPLPane_IsDrawable(pane) || !Resolve(pane, &t))
        return;
    // The page's pane is marked as needing an update whether the rectangle then goes to the host
    // or to the plate's own bookkeeping.
    if (auto* browserPane = static_cast<TBrowserPane*>(TPLPane_GetBrowserPane(pane)))
        TBrowserPane_ChangeFlags(browserPane, TOVA_PANE_NEEDS_UPDATE, 0);
    // A native pane hands the rectangle to its host window in device units. A plate-drawn pane has
    // no window of its own, so its rectangle is recorded with the pane in pane coordinates.
    if (t.fNative) {
        const TRect d = ToHost(t, *rect);
        if (auto host = HostSlot<TPWSInvalidateProc>(t, kAWSSlot_InvalidateRect))
            host(t.fHostWindow, &d);
    } else {
        TPLPane_InvalidateRect(pane, rect);
    }
}

void Update(void* paneWord)
{
    const TPLPlate pane = P(paneWord);
    Target t;
    if (!TPLPane_IsDrawable(pane) || !Resolve(pane, &t))
        return;
    // The pane flag word's 0x100 is also the mark of a page whose documents
    // are all read, so it cannot stand for a hold: a loaded page would then
    // never repaint what its controls invalidate. The page's hold count can.
    const auto* browserPane = static_cast<const TBrowserPane*>(TPLPane_GetBrowserPane(pane));
    if (browserPane && browserPane->fPaintHoldCount > 0)
        return;
    // The pane's own update comes before the host's, so the drop-down list invalidated in between
    // is included in the host's update that follows.
    TPLPane_Update(pane);
    // What the pane repainted of its page may have covered the open
    // drop-down list: the host's paint that follows puts it on top again.
    if (const TPLPlate list = t.fPL ? t.fPL->fDropDownList : kPLPlate_Nil;
        t.fNative && list && TPLPlate_GetParent(list) == pane && TPLPlate_IsShow(list))
        TPLPlate_Invalidate(list);
    // The host's update is asked for just with a native pane. A plate-drawn pane ends with
    // TPLPane_Update and does not make the shared root window update.
    if (t.fNative)
        if (auto host = HostSlot<TPWSUpdateProc>(t, kAWSSlot_Update))
            host(t.fHostWindow);
}

// A border between two rectangles of a pane: into the mirrors as the caller
// draws it there, and through the host's border slot. The inner rectangle
// keeps its edge distances to the moved outer one.
template <typename Mirror>
void DrawBorderPair(TPLPlate pane, void* dc, const TRect* outer, const TRect* inner, const uint32_t colors[4],
                    const int32_t styles[4], Mirror mirror)
{
    Target t;
    if (!Resolve(pane, &t) || !outer || !inner)
        return;
    Bracket bracket(t, dc);
    if (!bracket.OK())
        return;
    bracket.Protect(*outer);
    TRect o = ToRoot(t, *outer);
    // The inner rectangle is placed by its distance from the outer one. In a pane at x = 100, an
    // outer x of 10 and an inner x of 12 become 110 and 112, so the left edge stays 2 wide.
    TRect i = {o.fX + (inner->fX - outer->fX), o.fY + (inner->fY - outer->fY), inner->fWidth, inner->fHeight};
    // The mirrors are served first because the conversion further down rewrites o and i in place
    // with device coordinates.
    if (MirrorsTakePart(t))
        mirror(t, o, i);
    if (Capturing(t))
        return;
    // Both rectangles are converted in one call, as the widths of the four edges come from the
    // difference between them.
    TPL_RectPairToDevice(t.fPL, &o, &i);
    if (auto host = HostSlot<TPWSDrawBorderProc>(t, kAWSSlot_DrawBorder))
        host(t.fHostWindow, dc, &o, &i, colors, styles);
}

void DrawBorder(void* paneWord, void* dc, const TRect* outer, const TRect* inner, const uint32_t colors[4],
                const int32_t styles[4])
{
    DrawBorderPair(P(paneWord), dc, outer, inner, colors, styles, [&](const Target& t, const TRect& o, const TRect& i) {
        TPLToolkit_MirrorBorder(t.fToolkit, &o, &i, colors, 0);
    });
}

// The host's clip in logical root coordinates; false, the clip empty, for a
// pane of no window.
bool RootClip(TPLPlate pane, void* dc, TRect* out, Target* t)
{
    *out = TRect{};
    if (!Resolve(pane, t))
        return false;
    // When the host has no clip procedure, the clip stays the empty rectangle set at the start,
    // yet the result is true. False is kept for a pane that does not resolve.
    if (auto host = HostSlot<HostGetClip>(*t, kAWSSlot_GetClip))
        host(t->fHostWindow, dc, out);
    TPL_RectToLogical(t->fPL, out);
    return true;
}

void GetClip(void* paneWord, void* dc, TRect* out)
{
    Target t;
    if (!RootClip(P(paneWord), dc, out, &t))
        return;
    // The mirrors take the clip while it is still in root coordinates. After this it is moved into
    // the pane's coordinates for the caller, so the order matters.
    TPLToolkit_MirrorSetClip(t.fToolkit, out);
    out->fX -= t.fDX;
    out->fY -= t.fDY;
}

void SetClip(void* paneWord, void* dc, const TRect* rect)
{
    const TPLPlate pane = P(paneWord);
    Target t;
    if (!rect || !Resolve(pane, &t))
        return;
    // The clip is kept in three places, each with its own units: the pane has it in pane
    // coordinates, the mirrors in root coordinates and the host in device coordinates. A change to
    // this procedure has to keep them in step.
    TPLPane_SetClipRect(pane, rect);
    const TRect root = ToRoot(t, *rect);
    TPLToolkit_MirrorSetClip(t.fToolkit, &root);
    const TRect d = ToHost(t, *rect);
    if (auto host = HostSlot<HostSetClip>(t, kAWSSlot_SetClip))
        host(t.fHostWindow, dc, &d);
}

int32_t SetCursor(void* paneWord, void* ignored, const TAWSCursorRequest* request)
{
    const TPLPlate pane = P(paneWord);
    Target t;
    if (!request || !Resolve(pane, &t))
        return 0;
    int32_t previous = 0;
    // The host gets the request untouched, and its answer is what the caller receives. The shape
    // chosen below is for the toolkit's own record and does not alter that result.
    if (auto host = HostSlot<TPWSCursorProc>(t, kAWSSlot_SetCursor))
        previous = host(t.fHostWindow, ignored, request);
    // The fallback is taken when the request says so or when the shape is -1. For a request with
    // shape -1 and fallback 3, shape becomes 3.
    int32_t shape = (request->fUseFallback || request->fShape == -1) ? request->fFallback : request->fShape;
    // A shape of -2 leaves the choice to the pane, which is asked about the pointer's position. If
    // the answer is -2 as well, the shape recorded before stays in force.
    if (shape == -2)
        shape = TPLPane_CursorAt(pane, request->fPosition[0], request->fPosition[1]);
    if (shape != -2)
        TPL_SetCursorShape(t.fPL, shape);
    return previous;
}

void DrawFocusRing(void* paneWord, void* dc, const TRect* rect, int32_t width)
{
    Target t;
    if (!Resolve(P(paneWord), &t) || !rect)
        return;
    Bracket bracket(t, dc);
    if (!bracket.OK() || Capturing(t))
        return;
    // The ring lies outside the given rectangle, so the grown rectangle is what has to be
    // protected. For a rectangle 100 wide and a ring of 2, the grown one is 104 wide.
    TRect grown = *rect;
    TRect_Inset(&grown, -width, -width);
    bracket.Protect(grown);
    TRect d = ToHost(t, grown);
    // The grown rectangle is scaled first and then shrunk by the scaled width. The host thus gets
    // the rectangle inside the ring together with the ring's width, both in device units, and the
    // ring's outer edge agrees with the scaled grown rectangle.
    const int32_t w = TPL_ToDevice(t.fPL, width, tova_false);
    TRect_Inset(&d, w, w);
    if (auto host = HostSlot<HostFocusRing>(t, kAWSSlot_DrawFocusRing))
        host(t.fHostWindow, dc, &d, w);
}

void PaneDraw(void* paneWord, void* dc, const TRect*) { TPLPane_DrawChrome(P(paneWord), dc); }

// ---- Pane sizes and positions ---------------------------------------------------------------------------------------

void GetContentSize(void* paneWord, int32_t* outWidth, int32_t* outHeight)
{
    TRect c;
    TPLPlate_GetContentRect(P(paneWord), &c);
    *outWidth = c.fWidth;
    *outHeight = c.fHeight;
}

void ViewSize(const Target& t, int32_t* w, int32_t* h)
{
    // A plate-drawn pane has no window to ask. Its view size is the virtual size set for it, with
    // its bounds standing in for a negative value.
    if (!t.fNative) {
        PWS_GetVirtualSize(t.fPane, w, h);
        return;
    }
    *w = *h = -1;
    if (auto host = HostSlot<TPWSSizeProc>(t, kAWSSlot_GetViewSize))
        host(t.fHostWindow, w, h);
    // At unit magnification the host's answer is handed on as it is, including a -1 that it may
    // have left in place.
    if (TPL_Magnification(t.fPL) == kPL_MagnificationUnit)
        return;
    // The page is laid out in logical pixels: the host's sizes are scaled back.
    int32_t cw = -1, ch = -1;
    // Under magnification each size that the host left negative is replaced by the content size,
    // before the scaling. A view of (-1, 900) with a content size of (800, 600) becomes (800,
    // 900), and a doubling magnification then gives (400, 450).
    if ((*w < 0 || *h < 0))
        if (auto client = HostSlot<TPWSSizeProc>(t, kAWSSlot_GetContentSize))
            client(t.fHostWindow, &cw, &ch);
    if (*w < 0)
        *w = cw;
    if (*h < 0)
        *h = ch;
    if (*w >= 0)
        *w = TPL_ToLogical(t.fPL, *w, tova_false);
    if (*h >= 0)
        *h = TPL_ToLogical(t.fPL, *h, tova_false);
}

void GetViewSize(void* paneWord, int32_t* outWidth, int32_t* outHeight)
{
    const TPLPlate pane = P(paneWord);
    Target t;
    *outWidth = *outHeight = 0;
    if (!Resolve(pane, &t))
        return;
    ViewSize(t, outWidth, outHeight);
    const TPLPlate vscroll = TPLPane_GetScrollBar(pane, tova_true), hscroll = TPLPane_GetScrollBar(pane, tova_false);
    TOVA_ASSERT(vscroll);
    TOVA_ASSERT(hscroll);
    // The bars are the toolkit's own plates inside the pane, so the host's or the virtual size
    // does not account for them. A vertical bar takes from the width and a horizontal one from the
    // height, and just while it is visible.
    if (vscroll && TPLPlate_IsVisible(vscroll))
        *outWidth -= TPLScrollBar_GetBarWidth(vscroll);
    if (hscroll && TPLPlate_IsVisible(hscroll))
        *outHeight -= TPLScrollBar_GetBarWidth(hscroll);
}

void GetScrollBarSize(void* paneWord, int32_t* outWidth, int32_t* outHeight)
{
    const TPLPlate pane = P(paneWord);
    // The widths are reported whether or not the bars are showing, unlike in GetViewSize, which
    // subtracts visible bars alone.
    const TPLPlate v = TPLPane_GetScrollBar(pane, tova_true), h = TPLPane_GetScrollBar(pane, tova_false);
    *outWidth = v ? TPLScrollBar_GetBarWidth(v) : 0;
    *outHeight = h ? TPLScrollBar_GetBarWidth(h) : 0;
}

int32_t GetRelativePosition(void* paneWord, void* otherWord, int32_t flags, int32_t* outDX, int32_t* outDY)
{
    const TPLPlate pane = P(paneWord), other = P(otherWord);
    Target t;
    *outDX = *outDY = 0;
    if (!Resolve(pane, &t))
        return 0;
    auto host = HostSlot<TPWSRelativePositionProc>(t, kAWSSlot_GetRelativePosition);
    // The host can compare two windows by itself, so a native pane's question is passed on whole.
    // The rest of the procedure works from plate rectangles.
    if (t.fNative)
        return host ? host(t.fHostWindow, other ? TPLPlate_GetHostWindow(other) : nullptr, flags, outDX, outDY) : 0;
    // Picks one corner of a plate, from its bounds or from its content rectangle. In the flags,
    // 0x04, 0x01 and 0x02 choose bounds, right and bottom for the pane; 0x40, 0x10 and 0x20 do the
    // same for the other plate.
    auto corner = [](TPLPlate plate, bool bounds, bool right, bool bottom, int32_t* x, int32_t* y) {
        TRect r;
        if (bounds)
            TPLPlate_GetBounds(plate, &r);
        else
            TPLPlate_GetContentRect(plate, &r);
        *x = r.fX + (right ? r.fWidth : 0);
        *y = r.fY + (bottom ? r.fHeight : 0);
    };
    // With no other plate, the pane's corner bits are replaced by the top left corner of its
    // bounds. The host then supplies the rest of the way from the root window.
    if (!other)
        flags = (flags & ~0x07) | 0x04;
    int32_t ax = 0, ay = 0;
    corner(pane, flags & 0x04, flags & 0x01, flags & 0x02, &ax, &ay);
    if (other) {
        // With flags 0x45, a pane at x = 100 and 300 wide gives its right edge, 400. Another plate
        // whose bounds start at x = 40 gives 40, so outDX is 360.
        int32_t bx = 0, by = 0;
        corner(other, flags & 0x40, flags & 0x10, flags & 0x20, &bx, &by);
        *outDX = ax - bx;
        *outDY = ay - by;
        return 1;
    }
    int32_t sx = 0, sy = 0;
    // The host is asked about the root's window, because the pane has none. If it cannot answer,
    // the result is 0 and the outputs keep the zeros set at the start.
    if (!host || !host(t.fHostWindow, nullptr, flags, &sx, &sy))
        return 0;
    *outDX = ax + sx;
    *outDY = ay + sy;
    return 1;
}

void SetPaneTarget(void* paneWord, void* browserPane)
{
    const TPLPlate pane = P(paneWord);
    Target t;
    if (!Resolve(pane, &t))
        return;
    // The plate remembers its browser pane on both paths. Other procedures here, such as
    // InvalidateRect and CreateControl, read it back from the plate.
    TPLPane_SetBrowserPane(pane, browserPane);
    if (t.fNative) {
        if (auto host = HostSlot<HostAttach>(t, kAWSSlot_SetPaneTarget))
            host(t.fHostWindow, browserPane);
        return;
    }
    // No host window serves a plate-drawn pane by itself, so the plate gets a pane listener of its
    // own, through which input can reach the browser pane.
    TAWSEventListener listener;
    if (TAWSPaneEventListener_Initialize(&listener, static_cast<TBrowserPane*>(browserPane)))
        TPLPlate_SetListener(pane, &listener);
}

intptr_t PaneOperation29(void* paneWord, intptr_t word)
{
    Target t;
    // Plate-drawn panes are left out: the call would otherwise reach the root's window, which
    // stands for another pane.
    if (!Resolve(P(paneWord), &t) || !t.fNative)
        return 0;
    if (auto host = HostSlot<HostWords2>(t, kAWSSlot_PaneOperation29))
        host(t.fHostWindow, word);
    return 0;
}

intptr_t PaneWords(int32_t slot, void* paneWord, intptr_t a, intptr_t b, intptr_t c, intptr_t d, intptr_t e)
{
    const TPLPlate pane = P(paneWord);
    Target t;
    if (!Resolve(pane, &t))
        return 0;
    // This one slot is kept from the host while the pane cannot be drawn. The other slots that
    // pass through here have no such condition.
    if (slot == kAWSSlot_PaneOperation67 && !TPLPane_IsDrawable(pane))
        return 0;
    auto host = HostSlot<HostWords6>(t, slot);
    return host ? host(t.fHostWindow, a, b, c, d, e) : 0;
}

intptr_t PaneOperation65(void* p, intptr_t a, intptr_t b, intptr_t c, intptr_t d, intptr_t e)
{
    return PaneWords(kAWSSlot_PaneOperation65, p, a, b, c, d, e);
}
intptr_t PaneOperation66(void* p, intptr_t a, intptr_t b, intptr_t c, intptr_t d, intptr_t e)
{
    return PaneWords(kAWSSlot_PaneOperation66, p, a, b, c, d, e);
}
intptr_t PaneOperation67(void* p, intptr_t a, intptr_t b, intptr_t c, intptr_t d, intptr_t e)
{
    return PaneWords(kAWSSlot_PaneOperation67, p, a, b, c, d, e);
}
intptr_t PaneOperation68(void* p, intptr_t a) { return PaneWords(kAWSSlot_PaneOperation68, p, a, 0, 0, 0, 0); }

// ---- Scroll bars, panes and framesets ----------------------------------------------------------------------------------

constexpr int32_t kBar_Horizontal = 0x80, kBar_Vertical = 0x100;

void SetScrollBarMode(void* paneWord, int32_t bars, int32_t value)
{
    // The bits are tested separately, so one call can serve both bars: 0x180 sets the vertical and
    // the horizontal one to the same value.
    const TPLPlate pane = P(paneWord);
    if (bars & kBar_Vertical)
        TPLPane_ShowScrollBar(pane, tova_true, value);
    if (bars & kBar_Horizontal)
        TPLPane_ShowScrollBar(pane, tova_false, value);
}

void SetScrollBarRange(void* paneWord, int32_t bars, int32_t position, int32_t page, int32_t total)
{
    const TPLPlate pane = P(paneWord);
    if (bars & kBar_Vertical)
        TPLPane_SetScrollBarRange(pane, tova_true, position, page, total);
    if (bars & kBar_Horizontal)
        TPLPane_SetScrollBarRange(pane, tova_false, position, page, total);
}

int32_t CreatePane(void* holderWord, void* parentWord, int32_t* outWord, void** outPane)
{
    const TPLPlate parent = P(parentWord), holder = P(holderWord);
    TPL* pl = TPLPlate_GetPL(parent);
    const TPLPlate pane = pl ? TPLPlate_New(pl, PLATE_CLASSID_PANE) : kPLPlate_Nil;
    if (!pane) {
        if (outWord)
            *outWord = 0;
        *outPane = nullptr;
        return 0;
    }
    // The parent is about to be covered by its new child, so it gives up its place as the focused
    // pane.
    if (pl->fFocusedPane == parent)
        pl->fFocusedPane = kPLPlate_Nil;
    // Whether outWord is passed decides the type of the pane: with it the pane becomes a frame,
    // without it a frameset. The word itself is set to 0 in either outcome.
    if (outWord) {
        *outWord = 0;
        TPLPane_SetType(pane, PLATE_PANETYPE_FRAME);
    } else {
        TPLPane_SetType(pane, PLATE_PANETYPE_FRAMESET);
    }
    TPLPlate_SetParent(pane, parent);
    if (holder)
        (void)TPLWindow_AddPane(holder, pane);
    // Display and root are taken from the parent. Resolve needs both for a plate-drawn pane, so
    // the pane could not be drawn or measured without them.
    TPLPane_SetDisplay(pane, TPLPane_GetDisplay(parent));
    TPLPane_SetRootPane(pane, TPLPane_RootPane(parent));
    *outPane = W(pane);
    return 1;
}

int32_t ApplyFrameSetSchema(void*, void*, void* paneWord, const TFrameSetSchema* schema, void*, void* const* children)
{
    const TPLPlate pane = P(paneWord);
    if (!schema)
        return 0;
    // The browser's framesets reach a thousand cells: every cell needs its frame.
    const int32_t count = schema->fCols * schema->fRows;
    TPLPlate* frames = nullptr;
    // With no cells there is no array and frames stays nil, which TPLPane_SetFrameSet then gets
    // along with the count of zero or less.
    if (count > 0) {
        TovaMemoryFromScope from(kMemoryFrom_Frames);
        frames = static_cast<TPLPlate*>(tova_std_memory_alloc(count * int32_t(sizeof(TPLPlate))));
        if (!frames)
            return 0;
    }
    // The handles arrive as interface words and are turned into plates one by one. Cells stay nil
    // when no children are given, and the layout loop below passes over them.
    for (int32_t i = 0; i < count; ++i)
        frames[i] = children ? P(children[i]) : kPLPlate_Nil;
    const tova_bool applied = TPLPane_SetFrameSet(pane, schema, frames, count);
    if (applied) {
        TRect bounds;
        TPLPlate_GetBounds(pane, &bounds);
        // The frames are laid out at size zero first and the frameset with its real bounds after
        // them, so the real sizes are the last to take effect.
        for (int32_t i = 0; i < count; ++i)
            if (frames[i])
                TPLPane_LayoutFrameSet(frames[i], 0, 0);
        TPLPane_LayoutFrameSet(pane, bounds.fWidth, bounds.fHeight);
    }
    if (frames)
        tova_std_memory_free(frames);
    return applied ? 1 : 0;
}

void CancelFrameSetSchema(void*, void*, void* paneWord) { TPLPane_ClearFrameSet(P(paneWord)); }

void DestroyPane(void* plateWord, void* paneWord)
{
    const TPLPlate pane = P(paneWord), plate = P(plateWord);
    // A native pane belongs to a host window and must not be deleted through this slot.
    TOVA_ASSERT(!TPLPlate_IsNative(pane));
    if (plate)
        TPLPlate_Delete(plate);
    TPLPlate_Delete(pane);
}

int32_t SelectPane(void* holderWord, void* restoreWord, void* selectedWord, int32_t flag)
{
    const TPLPlate holder = P(holderWord), restore = P(restoreWord), selected = P(selectedWord);
    TPL* pl = TPLPlate_GetPL(holder);
    if (!pl)
        return 0;
    // An open list belongs to the arrangement that is about to change, so it is closed before any
    // pane is hidden or moved, in both directions of the switch.
    TPL_CloseDropDown(pl);
    // A nonzero flag puts the selected pane in the holder's place: the holder is hidden, and the
    // selected pane takes over its bounds and virtual size and is laid out to them. Zero undoes
    // this.
    if (flag) {
        TPL_SetSelectedPane(pl, selected);
        TPLPlate_Show(holder, tova_false);
        TPLPlate_Show(selected, tova_true);
        TPLPlate_SetParent(selected, holder);
        TRect bounds;
        TPLPlate_GetBounds(holder, &bounds);
        TPLPlate_SetBounds(selected, &bounds);
        int32_t vw = 0, vh = 0;
        PWS_GetVirtualSize(holder, &vw, &vh);
        TPLPane_SetVirtualSize(selected, vw, vh);
        TPLPane_LayoutFrameSet(selected, bounds.fWidth, bounds.fHeight);
        return 1;
    }
    // The selected pane is read before the selection is cleared, as it is still needed for going
    // back to its former parent.
    const TPLPlate was = TPL_GetSelectedPane(pl);
    TPL_SetSelectedPane(pl, kPLPlate_Nil);
    if (was && TPLPane_GetType(was) == PLATE_PANETYPE_IFRAME)
        TPLPlate_Show(was, tova_false);
    // Selecting made the holder the pane's parent, so the caller has to name the former one in
    // restoreWord. With nil there, the pane keeps its present parent.
    if (was && restore)
        TPLPlate_SetParent(was, restore);
    TRect bounds;
    TPLPlate_GetBounds(holder, &bounds);
    TPLPane_LayoutFrameSet(holder, bounds.fWidth, bounds.fHeight);
    if (restore) {
        TPLPlate_Show(restore, tova_true);
        TRect rb;
        TPLPlate_GetBounds(restore, &rb);
        TPLPane_LayoutFrameSet(restore, rb.fWidth, rb.fHeight);
    }
    TPLPlate_Show(holder, tova_true);
    // The visible rectangles are worked out once the holder is laid out and shown again. The
    // browser is told of the new size last, when the plates have reached their final state.
    TPLPane_UpdateVisibleRects(holder);
    if (auto* browserPane = static_cast<TBrowserPane*>(TPLPane_GetBrowserPane(holder)))
        TBrowser_PaneResize(TBrowserPane_Browser(browserPane), browserPane);
    return 1;
}

int32_t CreateInlineFramePane(void* parentWord, void** outHolder, void** outPane)
{
    const TPLPlate parent = P(parentWord);
    TPL* pl = TPLPlate_GetPL(parent);
    *outHolder = nullptr;
    *outPane = nullptr;
    const TPLPlate holder = pl ? TPLPlate_New(pl, PLATE_CLASSID_WINDOW) : kPLPlate_Nil;
    if (!holder)
        return 0;
    // The window holder refers to the root pane of the page that contains the frame; the new pane
    // itself is added to the holder at the end.
    TPLWindow_SetPane(holder, TPLPane_RootPane(parent));
    const TPLPlate pane = TPLPlate_New(pl, PLATE_CLASSID_PANE);
    // If the pane cannot be made or added to its parent, what exists so far is deleted, and the
    // outputs keep the nil set at the start. The caller thus gets both plates or neither.
    if (!pane || !TPLPane_AddChild(parent, pane)) {
        if (pane)
            TPLPlate_Delete(pane);
        TPLPlate_Delete(holder);
        return 0;
    }
    TPLPlate_SetParent(pane, parent);
    TPLPane_SetRootPane(pane, TPLPane_RootPane(parent));
    TPLPane_SetDisplay(pane, TPLPane_GetDisplay(parent));
    TPLPane_SetType(pane, PLATE_PANETYPE_IFRAME);
    // A configured width of -1 means that none was set, and the pane keeps its own default.
    const int32_t width = TPLToolkit_ConfigValue(pl->fGlobal, kPLConfig_IFrameScrollBarWidth);
    if (width != -1)
        TPLPane_SetScrollBarWidth(pane, width);
    (void)TPLWindow_AddPane(holder, pane);
    *outHolder = W(holder);
    *outPane = W(pane);
    return 1;
}

void DestroyInlineFramePane(void* holderWord, void* paneWord)
{
    const TPLPlate holder = P(holderWord), pane = P(paneWord);
    TOVA_ASSERT(!TPLPlate_IsNative(pane));
    // The parent lets go of the pane before it is deleted, so its child list does not keep a
    // handle to a dead plate. This mirrors the TPLPane_AddChild in CreateInlineFramePane.
    if (const TPLPlate parent = TPLPlate_GetParent(pane))
        TPLPane_RemoveChild(parent, pane);
    if (holder)
        TPLPlate_Delete(holder);
    TPLPlate_Delete(pane);
}

void ShowPane(void* paneWord, void* dc, void*, int32_t show)
{
    const TPLPlate pane = P(paneWord);
    TOVA_ASSERT(!TPLPlate_IsNative(pane));
    TPLPlate_Show(pane, show);
    TRect visible;
    // Hiding ends here, as does showing a pane of which no part can be seen. What follows paints
    // the newly shown pane at once.
    if (!show || !TPLPane_GetVisiblePart(pane, &visible))
        return;
    TRect saved;
    // The clip is saved in root coordinates, then narrowed to the visible part while the browser
    // paints, and put back afterwards. Without the last step the caller's further drawing would be
    // cut to this pane.
    PWS_SaveClip(pane, dc, &saved);
    PWS_SetClip(pane, dc, &visible);
    if (auto* browserPane = static_cast<TBrowserPane*>(TPLPane_GetBrowserPane(pane)))
        TBrowser_PanePaint(TBrowserPane_Browser(browserPane), browserPane, dc, &visible);
    PWS_RestoreClip(pane, dc, &saved);
}

void MovePane(void* paneWord, void*, int32_t x, int32_t y)
{
    const TPLPlate pane = P(paneWord);
    TOVA_ASSERT(!TPLPlate_IsNative(pane));
    // The position comes relative to the parent pane, while the bounds of a plate-drawn pane are
    // counted from the root. A pane that is not a top pane therefore has its point converted
    // first.
    if (!TPLPane_IsTopPane(pane))
        if (const TPLPlate parent = TPLPlate_GetParent(pane))
            TPLPane_PointToParent(parent, &x, &y);
    TPLPlate_Move(pane, x, y);
}

void ResizePane(void* paneWord, void*, int32_t width, int32_t height)
{
    const TPLPlate pane = P(paneWord);
    TOVA_ASSERT(!TPLPlate_IsNative(pane));
    TRect bounds;
    TPLPlate_GetBounds(pane, &bounds);
    const bool sizeChanged = bounds.fWidth != width || bounds.fHeight != height;
    if (sizeChanged)
        TPLPlate_Resize(pane, width, height);
    auto* browserPane = static_cast<TBrowserPane*>(TPLPane_GetBrowserPane(pane));
    int32_t vw = -1, vh = -1;
    // Asks the browser pane which view size the page wants. A negative answer on either axis is
    // stored as -1, for which PWS_GetVirtualSize puts in the bounds.
    TBrowserPane_WantedViewSize(browserPane, &vw, &vh);
    vw = vw < 0 ? -1 : vw;
    vh = vh < 0 ? -1 : vh;
    int32_t ow = 0, oh = 0;
    // The old virtual size is read before the new one is stored, so that the two can be compared
    // below.
    TPLPane_GetVirtualSize(pane, &ow, &oh);
    TPLPane_SetVirtualSize(pane, vw, vh);
    // The layout is redone for a changed outer size, a changed virtual size or a view change still
    // pending in the browser. A call that changes nothing costs no layout.
    if (sizeChanged || ow != vw || oh != vh || TBrowserPane_IsViewChangePending(browserPane))
        TPLPane_LayoutFrameSet(pane, width, height);
}

intptr_t None42() { return 0; }

// ---- Controls --------------------------------------------------------------------------------------------------

int32_t ClassForControlKind(const TPWSControlDesc* desc, bool* report)
{
    *report = false;
    // Tells apart two sorts of kinds without a plate: 7, 8 and 12 are expected and give -1
    // quietly, while an unlisted number also sets report, which makes CreateControl raise a debug
    // failure. For kind 11, a size of 4 gives a list box; a size of 1 without multiple choice
    // gives a choice.
    switch (desc->fKind) {
    case 0:
    case 1:
    case 10: return PLATE_CLASSID_TEXT;
    case 2:
    case 3: return PLATE_CLASSID_CHECK;
    case 4:
    case 5:
    case 9: return PLATE_CLASSID_BUTTON;
    case 6: return PLATE_CLASSID_FILESELECT;
    // A select of several rows or choices is a list box, as the host's own is;
    // a choice would show one row and drop its list over the page.
    case 11: return desc->fMultiple || desc->fSize > 1 ? PLATE_CLASSID_LIST : PLATE_CLASSID_CHOICE;
    case 14: return PLATE_CLASSID_SCROLLBAR;
    case 7:
    case 8:
    case 12: return -1;
    default: *report = true; return -1;
    }
}

bool EndEditingIfEditing(TPLPlate control)
{
    // The result tells whether an edit was in progress, though the callers here have no use for
    // it.
    if (!TPWS_IsEditing(control))
        return false;
    TPLPlate_EndEditing(control);
    return true;
}

// Declared ahead because CreateControl uses it to clean up when the control's listener cannot be
// made.
void DestroyControl(void* paneWord, void* controlWord, int32_t kind);

void* CreateControl(const TPWSControlDesc* desc)
{
    bool report = false;
    const int32_t id = desc ? ClassForControlKind(desc, &report) : -1;
    if (report)
        tovaDebugAssertFailPeer("tova_false", __FILE__, __LINE__, nullptr, "control kind");
    if (id < 0)
        return nullptr;
    const TPLPlate owner = desc->fOwnerPane;
    TPL* pl = TPLPlate_GetPL(owner);
    const TPLPlate control = pl ? TPLPlate_New(pl, id) : kPLPlate_Nil;
    if (!control)
        return nullptr;
    // A control without the page's label or value would show and send nothing.
    if (!TPLPlate_SetAttributes(control, desc)) {
        TPLPlate_Delete(control);
        return nullptr;
    }
    auto* browserPane = static_cast<TBrowserPane*>(TPLPane_GetBrowserPane(owner));
    // A choice consists of two plates. Its drop-down list is a child of the owner pane rather than
    // of the choice, and it has a listener of its own for the same page input, so input on the
    // open list reaches the page too.
    if (id == PLATE_CLASSID_CHOICE) {
        const TPLPlate dropdown = TPLChoice_GetDropDownList(control);
        TOVA_ASSERT(dropdown != tova_handle_nil);
        TAWSEventListener listener;
        if (!dropdown || !TAWSPageInputEventListener_Initialize(&listener, browserPane, desc->fPix)) {
            TPLPlate_Delete(control);
            return nullptr;
        }
        TPLPlate_SetParent(dropdown, owner);
        TPLPlate_SetListener(dropdown, &listener);
    }
    TAWSEventListener listener;
    if (!TAWSPageInputEventListener_Initialize(&listener, browserPane, desc->fPix)) {
        DestroyControl(W(owner), W(control), desc->fKind);
        return nullptr;
    }
    TPLPlate_SetListener(control, &listener);
    TPLPlate_SetParent(control, owner);
    if (!TPLPane_AddChild(owner, control)) {
        TPLPlate_Delete(control);
        return nullptr;
    }
    TPLPlate_SetPix(control, desc->fPix);
    return W(control);
}

int32_t SetControlProperty(void* controlWord, TPWSAttribute* prop)
{
    const TPLPlate control = P(controlWord);
    TOVA_ASSERT(!TPLPlate_IsNative(control));
    if (!prop)
        return 0;
    // An edit in progress is ended before the control becomes disabled or read-only. This happens
    // on any change of these two properties, whichever value is set.
    if (prop->fCode == PWS_ATTR_DISABLED || prop->fCode == PWS_ATTR_READONLY)
        (void)EndEditingIfEditing(control);
    // Alignment is not passed to the plate; the result 0 is the answer for it.
    if (prop->fCode == PWS_ATTR_ALIGN)
        return 0;
    return TPLPlate_SetProperty(control, prop);
}

int32_t GetControlProperty(void* controlWord, TPWSAttribute* prop)
{
    const TPLPlate control = P(controlWord);
    TOVA_ASSERT(!TPLPlate_IsNative(control));
    return prop ? TPLPlate_GetProperty(control, prop) : 0;
}

// ---- Options: a list box's own operations, else its choice's ----------------------------------------------------

bool IsListPlate(TPLPlate control) { return TPLPlate_IsClassId(control, PLATE_CLASSID_LIST); }

// The option operations address list rows. A list box holds its rows itself, while a choice keeps
// them in its drop-down list.
TPLPlate OptionList(TPLPlate control)
{
    return IsListPlate(control) ? control : TPLChoice_GetDropDownList(control);
}

bool TakesOptions(TPLPlate control)
{
    // The option slots work for list boxes and choices alone. For any other plate they return 0
    // before they look at the rest of their arguments.
    TOVA_ASSERT(!TPLPlate_IsNative(control));
    return IsListPlate(control) || TPLPlate_IsClassId(control, PLATE_CLASSID_CHOICE);
}

// Where an option goes before the option at a place: before it, or before
// its group's label when it is the first option of a group the new one is
// not in (the option stands before the group in the page).
TPWSOptionPlace PlaceBefore(TPLPlate list, int32_t position, tova_pix group)
{
    TPWSOptionPlace place{};
    tova_pix next = tova_pix_nil;
    // The place given counts options, while the result is a row of the list, where group labels
    // take rows too. A negative row means that there is no such option, and the empty place is
    // returned.
    int32_t at = TPLList_Common_FindOption(list, position, &next);
    if (at < 0)
        return place;
    place.fNextPix = TPLList_Common_ItemPageInput(list, next);
    // An option outside any group needs no more than its own page input to mark the place.
    if (!(TPLList_Common_ItemFlags(list, next) & PLLIST_ITEMFLAG_OPTGROUP_ITEM))
        return place;
    // Goes back from the option to the label of its group. With the label in row 0 and its options
    // in rows 1 and 2, an insertion before row 1 stops at row 0.
    while (at > 0 && !(TPLList_Common_ItemFlagsAt(list, at) & PLLIST_ITEMFLAG_OPTGROUP_LABEL))
        --at;
    const tova_pix label = TPLList_Common_ItemAt(list, at);
    // When the new option belongs to the same group, it goes right before the option found, inside
    // the group. The place is also left so if no label was met.
    if (!(TPLList_Common_ItemFlags(list, label) & PLLIST_ITEMFLAG_OPTGROUP_LABEL) || label == group)
        return place;
    // The place now names the group instead of the option. An ungrouped option inserted before a
    // group's first one thus lands above the label and does not become a member.
    place.fNextPix = tova_pix_nil;
    place.fOptGroupPix = TPLList_Common_ItemPageInput(list, label);
    place.fGroup = label;
    return place;
}

// Slot 46 (control, the core's option record, place among the options or -1
// for the end): the option goes before the one at that place.
intptr_t AddOption(void* controlWord, intptr_t recordWord, intptr_t position, intptr_t)
{
    const TPLPlate control = P(controlWord);
    const auto* record = reinterpret_cast<const TPWSHostOption*>(recordWord);
    if (!TakesOptions(control) || !record)
        return 0;
    // The core's record is translated into the control description that the list code takes, with
    // kind 12 for an option. The record holds zero-terminated text and no length, hence the -1.
    TPWSControlInfo info{};
    info.fKind = 12;
    info.fPix = static_cast<tova_pix>(record->fData);
    info.fValue = record->fText;
    info.fValueLength = -1;
    info.fSelected = record->fSelected ? 1 : 0;
    info.fDisabled = record->fDisabled ? 1 : 0;
    info.fOptGroup = static_cast<tova_pix>(record->fGroup);
    const TPWSOptionPlace place =
        position >= 0 ? PlaceBefore(OptionList(control), static_cast<int32_t>(position), info.fOptGroup)
                      : TPWSOptionPlace{};
    return IsListPlate(control) ? TPLList_AddOption(control, &info, &place) : TPLChoice_AddItem(control, &info, &place);
}

// Slot 47 (control, the option's page input, its option index).
intptr_t RemoveOption(void* controlWord, intptr_t pageInput, intptr_t position, intptr_t)
{
    const TPLPlate control = P(controlWord);
    if (!TakesOptions(control))
        return 0;
    const auto pix = static_cast<tova_pix>(pageInput);
    const auto at = static_cast<int32_t>(position);
    return IsListPlate(control) ? TPLList_RemoveOption(control, pix, at) : TPLChoice_RemoveItem(control, pix, at);
}

// Slot 48 (control, the group's control information, its place, out group handle).
intptr_t AddOptGroup(void* controlWord, intptr_t infoWord, intptr_t placeWord, intptr_t outWord)
{
    const TPLPlate control = P(controlWord);
    const auto* info = reinterpret_cast<const TPWSControlInfo*>(infoWord);
    auto* out = reinterpret_cast<tova_pix*>(outWord);
    // The output handle is required: AddOption takes it back in the record's fGroup and
    // RemoveOptGroup as its last argument.
    if (!TakesOptions(control) || !info || !out)
        return 0;
    const auto* place = reinterpret_cast<const TPWSOptionPlace*>(placeWord);
    return IsListPlate(control) ? TPLList_AddOptGroup(control, info, place, out)
                                : TPLChoice_AddGroup(control, info, place, out);
}

// Slot 49 (control, the group's page input, its group handle).
intptr_t RemoveOptGroup(void* controlWord, intptr_t pageInput, intptr_t group, intptr_t)
{
    const TPLPlate control = P(controlWord);
    if (!TakesOptions(control))
        return 0;
    const auto pix = static_cast<tova_pix>(pageInput);
    const auto handle = static_cast<tova_pix>(group);
    return IsListPlate(control) ? TPLList_RemoveOptGroup(control, pix, handle)
                                : TPLChoice_RemoveGroup(control, pix, handle);
}

int32_t ShowControl(void* paneWord, void* dc, void* controlWord, void*, int32_t show)
{
    const TPLPlate pane = P(paneWord), control = P(controlWord);
    TOVA_ASSERT(!TPLPlate_IsNative(control));
    TPLPlate_Show(control, show);
    // Shown controls are drawn at once into the given context. TPLPlate_IsShow is asked again
    // because the request alone does not prove that the plate is now showing.
    if (show && TPLPlate_IsShow(control))
        TPLPlate_DrawChild(pane, dc, control);
    return 1;
}

void MoveControl(void*, void* controlWord, int32_t, int32_t x, int32_t y)
{
    const TPLPlate control = P(controlWord);
    TOVA_ASSERT(!TPLPlate_IsNative(control));
    TPLPlate_Move(control, x, y);
}

void DestroyControl(void* paneWord, void* controlWord, int32_t kind)
{
    const TPLPlate pane = P(paneWord), control = P(controlWord);
    TOVA_ASSERT(!TPLPlate_IsNative(control));
    // The pane gives up the control first, so that it no longer reaches a plate that is being
    // taken apart.
    TPLPane_RemoveChild(pane, control);
    TAWSEventListener listener;
    TPLPlate_GetListener(control, &listener);
    TAWSEventListener_Finalize(&listener);
    // CreateControl makes no plate for these three kinds, so there is no edit to end and nothing
    // to delete.
    if (kind == 7 || kind == 8 || kind == 12)
        return;
    // The context remembers the component under the pointer. It is cleared when that is this
    // control or the drop-down list of this choice, since the handle would otherwise outlive its
    // plate.
    if (TPL* pl = TPLPlate_GetPL(control)) {
        const TPLPlate pointed = pl->fPointedCompo;
        if (pointed == control ||
            (TPLPlate_IsClassId(control, PLATE_CLASSID_CHOICE) && pointed == TPLChoice_GetDropDownList(control)))
            pl->fPointedCompo = kPLPlate_Nil;
    }
    (void)EndEditingIfEditing(control);
    // The deletion comes last, as ending an edit still needs the living plate.
    TPLPlate_Delete(control);
}

void FocusControl(void* paneWord, void* controlWord)
{
    const TPLPlate control = P(controlWord);
    if (control) {
        // A hidden control cannot take the focus, and one that is being edited already has it;
        // focusing it again could disturb the edit.
        if (!TPLPlate_IsShow(control) || TPWS_IsEditing(control))
            return;
        (void)TPLPlate_Focus(control);
        TPLPlate_Activate(control);
        return;
    }
    // A nil control means taking the focus away. The plate is repainted just when TPLPlate_Unfocus
    // reports a change.
    TPL* pl = TPLPlate_GetPL(P(paneWord));
    if (pl && pl->fFocusedCompo) {
        const TPLPlate focused = pl->fFocusedCompo;
        if (TPLPlate_Unfocus(focused))
            TPLPlate_Invalidate(focused);
    }
}

void ChangeFocus(intptr_t word, void* focusedWord, void* newWord, intptr_t word2, void* previousWord,
                 void* previousCompoWord)
{
    const TPLPlate focused = P(focusedWord), component = P(newWord), previous = P(previousWord);
    const TPLPlate previousCompo = P(previousCompoWord);
    // The old component and the old pane give up the focus before the host is told and before the
    // new ones take it, so two plates do not hold it at once.
    if (previousCompo && TPLPlate_Unfocus(previousCompo))
        TPLPlate_Invalidate(previousCompo);
    if (previous && !TPLPlate_IsNative(previous))
        (void)TPLPlate_Unfocus(previous);
    TOVA_ASSERT(focused != tova_handle_nil);
    if (!focused)
        return;
    Target t;
    if (!Resolve(focused, &t))
        return;
    // The host knows windows, not plates. A plate-drawn pane therefore stands for its root's
    // window, and nil stays nil.
    auto hostWindowOf = [](TPLPlate pane) -> void* {
        if (!pane)
            return nullptr;
        void* own = TPLPlate_GetHostWindow(pane);
        return own ? own : TPLPlate_GetHostWindow(TPLPane_RootPane(pane));
    };
    if (auto host = HostSlot<TPWSChangeFocusProc>(t, kAWSSlot_ChangeFocus))
        host(word, hostWindowOf(focused), component, word2, hostWindowOf(previous), previousCompo);
    // When the focus goes to the native root pane, the frame around the pane focused so far is
    // erased and no focused pane is recorded. A plate-drawn pane takes the focus itself and is
    // repainted to show it.
    if (t.fNative) {
        if (const TPLPlate old = t.fPL->fFocusedPane) {
            TPLPane_EraseFocusFrame(old);
            t.fPL->fFocusedPane = kPLPlate_Nil;
        }
    } else {
        (void)TPLPlate_Focus(focused);
        TPLPlate_Invalidate(focused);
    }
    // The component is focused after its pane, so the pane's own change of focus cannot take it
    // away again.
    if (component && TPLPlate_Focus(component))
        TPLPlate_Invalidate(component);
}

void ScrollPane(void* paneWord, void* dc, const TRect* rect, int32_t dx, int32_t dy)
{
    const TPLPlate pane = P(paneWord);
    Target t;
    if (!rect || !Resolve(pane, &t))
        return;
    auto host = HostSlot<TPWSScrollRectProc>(t, kAWSSlot_ScrollRect);
    if (!host) {
        tovaDebugAssertFailPeer("tova_false", __FILE__, __LINE__, nullptr, "the host's rectangle scroll");
        return;
    }
    {
        Bracket bracket(t, dc);
        if (bracket.OK()) {
            if (t.fNative) {
                const TRect d = ToHost(t, *rect);
                if (!Capturing(t)) {
                    // The two directions are scrolled by separate host calls, each with one
                    // distance at zero, and the distances are scaled like the rectangle.
                    if (dx != 0)
                        host(t.fHostWindow, dc, &d, TPL_ToDevice(t.fPL, dx, tova_false), 0);
                    if (dy != 0)
                        host(t.fHostWindow, dc, &d, 0, TPL_ToDevice(t.fPL, dy, tova_false));
                }
            } else {
                // A plate-drawn pane scrolls its whole visible part instead of the given
                // rectangle. The focus frame is inset away, as it has to stay in place while the
                // content moves.
                TRect area;
                TPLPane_GetVisiblePart(pane, &area);
                const int32_t w = TPLPane_FocusFrameWidth(pane);
                TPL* pl = t.fPL;
                const bool framed = w > 0;
                if (framed)
                    TRect_Inset(&area, w, w);
                const int32_t adx = dx < 0 ? -dx : dx, ady = dy < 0 ? -dy : dy;
                // If the content moves by at least the size of the area, no pixel of it can be
                // reused, so the area is repainted instead. A framed pane that does not have the
                // focus is repainted in the same way.
                if ((framed && pl->fFocusedPane != pane) || adx >= area.fWidth || ady >= area.fHeight) {
                    TPLPane_InvalidateRect(pane, &area);
                } else {
                    const TRect d = ToHost(t, area);
                    if (dx != 0 && !Capturing(t)) {
                        host(t.fHostWindow, dc, &d, TPL_ToDevice(t.fPL, dx, tova_false), 0);
                        // The strip uncovered by the move holds stale pixels and must be
                        // repainted. With an area 200 wide and dx = -30, the content goes left and
                        // the strip is the last 30 columns, from fX + 170. With dx = 30 it is the
                        // first 30.
                        const TRect strip = dx < 0 ? TRect{area.fX + area.fWidth - adx, area.fY, adx, area.fHeight}
                                                   : TRect{area.fX, area.fY, adx, area.fHeight};
                        TPLPane_InvalidateRect(pane, &strip);
                    }
                    if (dy != 0 && !Capturing(t)) {
                        host(t.fHostWindow, dc, &d, 0, TPL_ToDevice(t.fPL, dy, tova_false));
                        const TRect strip = dy < 0 ? TRect{area.fX, area.fY + area.fHeight - ady, area.fWidth, ady}
                                                   : TRect{area.fX, area.fY, area.fWidth, ady};
                        TPLPane_InvalidateRect(pane, &strip);
                    }
                }
            }
        }
    }
    // The controls follow the content even if nothing could be drawn, for example in a hidden
    // pane. Their positions would otherwise disagree with the scrolled page.
    TPLPane_MoveComponents(pane, dx, dy);
}

}  // namespace

// ---- Building the interfaces -----------------------------------------------------------------------------------------

namespace {

// Stores a typed procedure as a plain interface word. The signature is lost here, so it must agree
// with the one that users of the slot cast it back to.
template <typename F>
void* Word(F proc)
{
    return reinterpret_cast<void*>(proc);
}

// The embed interface's own wrappers.
void* EmbedCreateWindow(void* parentWord, int32_t width, int32_t height, TAWSEmbedInterface* embed, intptr_t user,
                        TPLPlate* outRecord)
{
    return W(TPWS_CreateEmbedWindow(P(parentWord), width, height, embed, user, outRecord));
}
void EmbedMoveWindow(void* paneWord, void* embedWord, int32_t x, int32_t y)
{
    TPWS_MoveEmbedWindow(P(paneWord), P(embedWord), x, y);
}
void EmbedShowWindow(void* paneWord, void* dc, void* embedWord, int32_t show)
{
    TPWS_ShowEmbedWindow(P(paneWord), dc, P(embedWord), show);
}
void EmbedResizeWindow(void* paneWord, void* embedWord, int32_t width, int32_t height)
{
    TPWS_ResizeEmbedWindow(P(paneWord), P(embedWord), width, height);
}
void EmbedDestroyWindow(void* embedWord)
{
    const TPLPlate embed = P(embedWord);
    // This slot gets no pane, so it is looked up as the parent of the embed window, which has to
    // be read while the window still exists.
    TPWS_DestroyEmbedWindow(TPLPlate_GetParent(embed), embed);
}
int32_t EmbedFocusWindow(void* paneWord, void* embedWord) { return TPWS_FocusEmbedWindow(P(paneWord), P(embedWord)); }
void EmbedDrawText(void* paneWord, void* dc, void* font, const char* text, int32_t length, int32_t charset, int32_t x,
                   int32_t y, int32_t width, int32_t height, uint32_t color)
{
    // The embed interface's text procedure has no flags argument; zero is passed in its place.
    DrawText(paneWord, dc, font, text, length, charset, x, y, width, height, color, 0);
}
// Goes straight to the plate's own record of invalid areas, without the browser pane's update flag
// and the host call that InvalidateRect makes.
void EmbedInvalidate(void* paneWord, const TRect* rect) { TPLPane_InvalidateRect(P(paneWord), rect); }
void EmbedUpdate(void* paneWord) { TPLPane_Update(P(paneWord)); }

}  // namespace

void TPWS_BuildInterfaces(TPLToolkit* toolkit, int32_t device)
{
    TAWSInterface* d = &toolkit->fDisplay[device];
    TAWSEmbedInterface* e = &toolkit->fEmbed[device];
    // Both tables are initialized before any slot is written, so the host has to be registered in
    // the toolkit before this runs. A later change of host takes another call.
    TAWSInterface_Init(d);
    TAWSEmbedInterface_Init(e);
    const TAWSInterface* host = toolkit->fHostDisplay[device];
    const TAWSEmbedInterface* hostEmbed = toolkit->fHostEmbed[device];
    if (host) {
        // These slots go to the host's own procedures unwrapped. The wrappers are written after
        // the copy and would win wherever a slot occurred in both.
        for (int32_t slot : {0, 1, 2, 3, 4, 5, 6, 7, 8, 10, 27, 28})
            d->fWords[slot] = host->fWords[slot];
    }
    void** w = d->fWords;
    w[kAWSSlot_CreateFont] = Word(CreateFont);
    w[kAWSSlot_GetFontInfo] = Word(GetFontInfo);
    w[kAWSSlot_GetFontTable] = Word(GetFontTable);
    w[kAWSSlot_GetTextWidth] = Word(GetTextWidth);
    w[kAWSSlot_BeginPaint] = Word(BeginPaint);
    w[kAWSSlot_EndPaint] = Word(EndPaint);
    w[kAWSSlot_DrawText] = Word(DrawText);
    w[kAWSSlot_SetPaneTarget] = Word(SetPaneTarget);
    w[kAWSSlot_GetContentSize] = Word(GetContentSize);
    w[kAWSSlot_GetViewSize] = Word(GetViewSize);
    w[kAWSSlot_GetScrollBarSize] = Word(GetScrollBarSize);
    w[kAWSSlot_GetRelativePosition] = Word(GetRelativePosition);
    w[kAWSSlot_FillRect] = Word(FillRect);
    w[kAWSSlot_DrawPixelMap] = Word(DrawPixelMap);
    w[kAWSSlot_DrawPixelMapAt] = Word(DrawPixelMapAt);
    w[kAWSSlot_InvalidateRect] = Word(InvalidateRect);
    w[kAWSSlot_Update] = Word(Update);
    w[kAWSSlot_PaneOperation29] = Word(PaneOperation29);
    w[kAWSSlot_SetScrollBarMode] = Word(SetScrollBarMode);
    w[kAWSSlot_SetScrollBarRange] = Word(SetScrollBarRange);
    w[kAWSSlot_CreatePane] = Word(CreatePane);
    w[kAWSSlot_ApplyFrameSetSchema] = Word(ApplyFrameSetSchema);
    w[kAWSSlot_CancelFrameSetSchema] = Word(CancelFrameSetSchema);
    w[kAWSSlot_DestroyPane] = Word(DestroyPane);
    w[kAWSSlot_SelectPane] = Word(SelectPane);
    w[kAWSSlot_CreateInlineFramePane] = Word(CreateInlineFramePane);
    w[kAWSSlot_DestroyInlineFramePane] = Word(DestroyInlineFramePane);
    w[kAWSSlot_ShowPane] = Word(ShowPane);
    w[kAWSSlot_MovePane] = Word(MovePane);
    w[kAWSSlot_ResizePane] = Word(ResizePane);
    w[kAWSSlot_None42] = Word(None42);
    w[kAWSSlot_CreateControl] = Word(CreateControl);
    w[kAWSSlot_SetControlProperty] = Word(SetControlProperty);
    w[kAWSSlot_GetControlProperty] = Word(GetControlProperty);
    w[kAWSSlot_Option46] = Word(AddOption);
    w[kAWSSlot_Option47] = Word(RemoveOption);
    w[kAWSSlot_Option48] = Word(AddOptGroup);
    w[kAWSSlot_Option49] = Word(RemoveOptGroup);
    w[kAWSSlot_ShowControl] = Word(ShowControl);
    w[kAWSSlot_MoveControl] = Word(MoveControl);
    w[kAWSSlot_DestroyControl] = Word(DestroyControl);
    w[kAWSSlot_DrawBorder] = Word(DrawBorder);
    w[kAWSSlot_GetClip] = Word(GetClip);
    w[kAWSSlot_SetClip] = Word(SetClip);
    w[kAWSSlot_SetCursor] = Word(SetCursor);
    w[kAWSSlot_DrawFocusRing] = Word(DrawFocusRing);
    w[kAWSSlot_FocusControl] = Word(FocusControl);
    w[kAWSSlot_ChangeFocus] = Word(ChangeFocus);
    w[kAWSSlot_GetTextMetrics] = Word(GetTextMetrics);
    w[kAWSSlot_DrawGlyph] = Word(DrawGlyph);
    w[kAWSSlot_ScrollPane] = Word(ScrollPane);
    w[kAWSSlot_PaneDraw] = Word(PaneDraw);
    w[kAWSSlot_PaneOperation65] = Word(PaneOperation65);
    w[kAWSSlot_PaneOperation66] = Word(PaneOperation66);
    w[kAWSSlot_PaneOperation67] = Word(PaneOperation67);
    w[kAWSSlot_PaneOperation68] = Word(PaneOperation68);

    void** ew = e->fWords;
    // The embed interface points to the display table inside the toolkit, so it is usable for as
    // long as the toolkit exists.
    ew[kAWSEmbed_Display] = d;
    if (hostEmbed) {
        for (int32_t word : {kAWSEmbed_FontInfo, kAWSEmbed_Word9, kAWSEmbed_Word15, kAWSEmbed_Word16})
            ew[word] = hostEmbed->fWords[word];
    }
    // Fonts, fills and pictures use the same procedures as the display interface, so an embed's
    // drawing gets the same moving, scaling and clipping. The window operations go to the TPWS
    // embed functions through small wrappers that convert words and handles.
    ew[kAWSEmbed_CreateWindow] = Word(EmbedCreateWindow);
    ew[kAWSEmbed_MoveWindow] = Word(EmbedMoveWindow);
    ew[kAWSEmbed_ShowWindow] = Word(EmbedShowWindow);
    ew[kAWSEmbed_ResizeWindow] = Word(EmbedResizeWindow);
    ew[kAWSEmbed_DestroyWindow] = Word(EmbedDestroyWindow);
    ew[kAWSEmbed_FocusWindow] = Word(EmbedFocusWindow);
    ew[kAWSEmbed_CreateFont] = Word(CreateFont);
    ew[kAWSEmbed_DrawText] = Word(EmbedDrawText);
    ew[kAWSEmbed_FillRect] = Word(FillRect);
    ew[kAWSEmbed_DrawPixelMap] = Word(DrawPixelMap);
    ew[kAWSEmbed_InvalidateRect] = Word(EmbedInvalidate);
    ew[kAWSEmbed_Update] = Word(EmbedUpdate);
}

// ---- The toolkit's drawing ------------------------------------------------------------------------------------------

TPLPlate PWS_PaneOf(TPLPlate plate)
{
    if (!plate)
        return kPLPlate_Nil;
    // Goes up one level and no further, so a component has to be a direct child of its pane.
    return TPLPlate_IsClassId(plate, PLATE_CLASSID_PANE) ? plate : TPLPlate_GetParent(plate);
}

const TAWSInterface* PWS_PlateInterfaceOf(TPLPlate pane)
{
    TPLToolkit* toolkit = TPLPlate_GetGlobalContext(pane);
    if (!toolkit)
        return nullptr;
    const int32_t device = TPLPlate_IsClassId(pane, PLATE_CLASSID_PANE) ? TPLPane_GetDisplay(pane) : 0;
    // A plate that is not a pane gets device 0, and so does a pane whose display number lies
    // outside the array.
    return &toolkit->fDisplay[device >= 0 && device < kPL_DeviceCount ? device : 0];
}

// The PWS drawing functions use the slot procedures above with the plate's pane put in, so the
// toolkit's own drawing follows the same rules as the browser's. Rectangles are in that pane's
// coordinates, even when the plate is a component.
void* PWS_BeginDraw(TPLPlate plate, const TRect* rect) { return BeginPaint(W(PWS_PaneOf(plate)), rect); }
void PWS_EndDraw(TPLPlate plate, void* dc) { (void)EndPaint(W(PWS_PaneOf(plate)), dc); }

void PWS_FillRect(TPLPlate plate, void* dc, const TRect* rect, uint32_t color)
{
    FillRect(W(PWS_PaneOf(plate)), dc, rect, color);
}

void PWS_DrawPixelMap(TPLPlate plate, void* dc, const TWWWPixelMap* pixmap, const TRect* rect, int32_t sourceX,
                      int32_t sourceY)
{
    DrawPixelMap(W(PWS_PaneOf(plate)), dc, pixmap, rect, sourceX, sourceY);
}

void PWS_TilePixelMap(TPLPlate plate, void* dc, const TWWWPixelMap* pixmap, const TRect* rect, int32_t originX,
                      int32_t originY, tova_bool repeatX, tova_bool repeatY)
{
    DrawPixelMapAt(W(PWS_PaneOf(plate)), dc, pixmap, rect, originX, originY, repeatX, repeatY);
}

void PWS_DrawFrame(TPLPlate plate, void* dc, const TRect* outer, const TRect* inner, const int32_t a[4],
                   const int32_t b[4])
{
    // The host's border slot wants unsigned colors, so they are converted into a copy. The mirrors
    // get the caller's arrays as they are, through a frame call of their own instead of the one
    // DrawBorder uses.
    uint32_t colors[4];
    for (int32_t k = 0; k < 4; ++k)
        colors[k] = static_cast<uint32_t>(a[k]);
    DrawBorderPair(PWS_PaneOf(plate), dc, outer, inner, colors, b, [&](const Target& t, const TRect& o, const TRect& i) {
        TPLToolkit_MirrorFrame(t.fToolkit, &o, &i, a, b);
    });
}

void PWS_GetClip(TPLPlate plate, void* dc, TRect* out) { GetClip(W(PWS_PaneOf(plate)), dc, out); }
void PWS_SetClip(TPLPlate plate, void* dc, const TRect* rect) { SetClip(W(PWS_PaneOf(plate)), dc, rect); }

void PWS_SaveClip(TPLPlate plate, void* dc, TRect* outRoot)
{
    // Kept in root coordinates, so the pane's position is not part of the saved value.
    // PWS_RestoreClip accordingly scales the rectangle but does not move it.
    Target t;
    (void)RootClip(PWS_PaneOf(plate), dc, outRoot, &t);
}

void PWS_RestoreClip(TPLPlate plate, void* dc, const TRect* root)
{
    Target t;
    if (!Resolve(PWS_PaneOf(plate), &t))
        return;
    TRect d = *root;
    TPL_RectToDevice(t.fPL, &d);
    if (auto host = HostSlot<HostSetClip>(t, kAWSSlot_SetClip))
        host(t.fHostWindow, dc, &d);
}

void PWS_InvalidateRect(TPLPlate pane, const TRect* rect) { InvalidateRect(W(pane), rect); }
void PWS_Update(TPLPlate pane) { Update(W(pane)); }

void PWS_GetVirtualSize(TPLPlate pane, int32_t* outWidth, int32_t* outHeight)
{
    TRect bounds;
    TPLPlate_GetBounds(pane, &bounds);
    TPLPane_GetVirtualSize(pane, outWidth, outHeight);
    // A negative virtual size stands for none, axis by axis: with a virtual size of (-1, 900) and
    // bounds of 300 by 200, the result is (300, 900).
    if (*outWidth < 0)
        *outWidth = bounds.fWidth;
    if (*outHeight < 0)
        *outHeight = bounds.fHeight;
}

void PWS_GetWindowSize(TPLPlate pane, int32_t* outWidth, int32_t* outHeight)
{
    TRect bounds;
    TPLPlate_GetBounds(pane, &bounds);
    *outWidth = bounds.fWidth;
    *outHeight = bounds.fHeight;
    Target t;
    // The bounds already stored are the answer for a plate-drawn pane and for a window that cannot
    // be asked. For a native pane the host's current size replaces them, scaled back to logical
    // units.
    if (!TPLPlate_IsNative(pane) || !Resolve(pane, &t))
        return;
    if (auto host = HostSlot<TPWSSizeProc>(t, kAWSSlot_GetContentSize)) {
        host(t.fHostWindow, outWidth, outHeight);
        *outWidth = TPL_ToLogical(t.fPL, *outWidth, tova_false);
        *outHeight = TPL_ToLogical(t.fPL, *outHeight, tova_false);
    }
}
