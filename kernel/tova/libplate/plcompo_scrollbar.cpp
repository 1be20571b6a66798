// Widget toolkit: the scroll bar component.
#include "tova/libplate/plcompo_scrollbar.h"

#include <cstring>
#include <initializer_list>

#include "tova/libplate/plcontext.h"
#include "tova/libplate/plgraph.h"
#include "tova/libplate/plpane.h"
#include "tova/libplate/plskin.h"

namespace {

// Registers the scroll bar class and supplies its procedures for creation, pointer events,
// attributes and drawing. A bar's state is one TPLScrollBar record: Read takes a copy of it, and
// writes go through a short lock or a field store. LayoutOf splits the bounds into corner, arrows
// and track, and Knob places the knob within a track length; presses, drags, both drawing routines
// and the geometry query build on these two. BarPress starts a drag by saving the grab point and
// taking the capture, BarDrag measures from that point, and BarRelease or hiding the bar ends it.
struct Defaults {
    int32_t fWord;
    uint32_t fColor;
};
// Each entry is a class style word and its colour. BarCreate copies word 28 + i into fColors[i],
// so word 36 lands in slot 8, the track colour.
constexpr Defaults kColorDefaults[] = {
    {29, 0xECE9D8}, {30, 0xECE9D8}, {31, 0xACA899}, {32, 0x716F64}, {33, 0xFFFFFF},
    {34, 0xECE9D8}, {35, 0x000000}, {36, 0xB4B4B0}, {37, 0xECE9D8},
};

using LockedBar = TPLLockedExtension<TPLScrollBar>;

// Returns a copy, so a caller keeps the values it first read even if the record changes meanwhile,
// and writing to the copy changes nothing.
TPLScrollBar Read(TPLPlate self)
{
    TOVA_ASSERT(TPLPlate_IsClassId(self, PLATE_CLASSID_SCROLLBAR));
    return TPLPlate_ReadExtension<TPLScrollBar>(self);
}

void PutFlag(TPLPlate self, uint32_t flag, tova_bool on)
{
    TOVA_ASSERT(TPLPlate_IsClassId(self, PLATE_CLASSID_SCROLLBAR));
    LockedBar b(self);
    if (b)
        b->fScrollFlags = on ? (b->fScrollFlags | flag) : (b->fScrollFlags & ~flag);
}

int32_t Length(const TRect& r, bool vertical) { return vertical ? r.fHeight : r.fWidth; }

// The knob's offset and length in thousandths, truncating toward zero.
bool Knob(const TPLScrollBar& bar, int32_t track, int32_t* outOffset, int32_t* outLength)
{
    TOVA_ASSERT(bar.fKnobMinSize >= 0);
    // There is no knob when the track is shorter than the smallest knob, the range is zero or
    // negative, one page covers the whole range, or position plus page runs past the end. On false
    // the outputs keep what the caller put there, which BarPress relies on.
    if (track < bar.fKnobMinSize || bar.fDenom <= 0 || bar.fDenom == bar.fPageSize ||
        static_cast<int64_t>(bar.fDenom) < static_cast<int64_t>(bar.fPosition) + bar.fPageSize)
        return false;
    // Position 30, page 20 and range 100 on a track of 200 give share 300, p 60000 and len 40000,
    // so the knob starts at 60 and is 40 long.
    const int64_t share = static_cast<int64_t>(bar.fPosition) * 1000 / bar.fDenom;
    int64_t p = share * track;
    int64_t len = static_cast<int64_t>(bar.fPageSize) * 1000 / bar.fDenom * track;
    const int64_t min = static_cast<int64_t>(bar.fKnobMinSize) * 1000;
    // A knob raised to the minimum takes the added length off the distance it travels. With the
    // same numbers and a minimum of 50, p becomes (200000 - 10000) * 300 / 1000 = 57000, so the
    // offset is 57 instead of 60.
    if (len < min) {
        p = (static_cast<int64_t>(track) * 1000 - (min - len)) * share / 1000;
        len = min;
    }
    int64_t offset = p / 1000;
    const int64_t length = len / 1000;
    // Truncation can leave the knob short of the track's end. Position 2, page 1 and range 3 on a
    // track of 200 give offset 133 and length 66, and the extra one makes them fill all 200.
    if (static_cast<int64_t>(bar.fPosition) + bar.fPageSize == bar.fDenom)
        ++offset;
    // A page below a thousandth of the range truncates to length 0: page 1 of 2000 with no minimum
    // size shows no knob.
    if (length <= 0)
        return false;
    TOVA_ASSERT(length <= track);
    TOVA_ASSERT(track > 0);
    *outOffset = static_cast<int32_t>(offset);
    *outLength = static_cast<int32_t>(length);
    return true;
}

void LayoutOf(TPLPlate self, const TPLScrollBar& bar, TRect* first, TRect* second, TRect* track, TRect* corner)
{
    // All four outputs are emptied before any is filled, so a part the flags leave out stays empty
    // and the track can subtract both arrow lengths without asking whether there are arrows.
    TRect b;
    TPLPlate_GetBounds(self, &b);
    *first = *second = *track = *corner = TRect{};
    const int32_t s = bar.fBarWidth;
    const bool vertical = bar.fScrollFlags & PLSCROLL_FLAG_VERTICAL;
    const bool withCorner = bar.fScrollFlags & PLSCROLL_FLAG_CORNER;
    const bool arrows = bar.fScrollFlags & PLSCROLL_FLAG_ARROWS;
    int32_t x = b.fX, y = b.fY, w = b.fWidth, h = b.fHeight;
    if (vertical) {
        if (withCorner) {
            *corner = h < s ? b : TRect{x, y + h - s, s, s};
            h -= s;
        }
        if (arrows) {
            // Too short for two square arrows, so they share the length and no track is left. With
            // h 25 and s 16 the first gets 12 and the second the remaining 13.
            if (h < 2 * s) {
                *first = {x, y, s, h / 2};
                *second = {x, y + first->fHeight, s, h - first->fHeight};
            } else {
                *first = {x, y, s, s};
                *second = {x, y + h - s, s, s};
            }
        }
        *track = {x, y + first->fHeight, s, h - first->fHeight - second->fHeight};
    } else {
        // A horizontal bar only gives up the room of the corner, at the left when mirrored, and
        // leaves the corner rectangle empty. The drawing code therefore fills a corner for
        // vertical bars only.
        if (withCorner) {
            if (TPLPlate_IsMirrored(self))
                x += s;
            w -= s;
        }
        if (arrows) {
            if (w < 2 * s) {
                *first = {x, y, w / 2, s};
                *second = {x + first->fWidth, y, w - first->fWidth, s};
            } else {
                *first = {x, y, s, s};
                *second = {x + w - s, y, s, s};
            }
        }
        *track = {x + first->fWidth, y, w - first->fWidth - second->fWidth, s};
    }
}

// Passes the wanted position on without clamping it: an arrow press at position 0 with a step of 1
// reports -1, so keeping to the range is left to the callback.
tova_bool Report(TPLPlate self, const TPLScrollBar& bar, int32_t position)
{
    return bar.fScrollProc ? bar.fScrollProc(self, bar.fScrollUser, position) : tova_true;
}

// ---- Class procedures ------------------------------------------------------------------------------------

tova_bool BarCreate(TPLPlate self)
{
    const int32_t* style = TPLPlate_GetClassStyle(self);
    LockedBar b(self);
    b->fBarWidth = style ? style[25] : 0;
    // A new bar has page 0 in a range of 1. That passes the tests in Knob, so a positive minimum
    // size that fits the track already gives a knob at offset 0.
    b->fPosition = 0;
    b->fPageSize = 0;
    b->fDenom = 1;
    b->fLineStep = 1;
    // A negative style word becomes 0, because Knob asserts that the minimum is not negative.
    b->fKnobMinSize = style && style[26] > 0 ? style[26] : 0;
    b->fScrollFlags = PLSCROLL_FLAG_ARROWS;
    // The bar keeps its own copy of the colours, so a later change to the class style does not
    // reach existing bars.
    for (int32_t i = 0; i < 11; ++i)
        b->fColors[i] = style ? static_cast<uint32_t>(style[28 + i]) : 0;
    b->fDrawTypeOverride = 0;
    return tova_true;
}

// Hiding a bar in the middle of a drag ends the drag as BarRelease would; otherwise the flag would
// stay set and a hidden bar would keep the capture. Another plate's capture is left alone.
void BarShow(TPLPlate self, tova_bool shown)
{
    TPLPlate_SetShowFlag(self, shown);
    if (shown)
        return;
    PutFlag(self, PLSCROLL_FLAG_DRAGGING, tova_false);
    TPL* pl = TPLPlate_GetPL(self);
    if (pl && TPL_GetCapturing(pl) == self)
        TPL_ReleaseCapture(pl);
}

int32_t BarApplyInfo(TPLPlate self, const TPWSControlDesc* info)
{
    PutFlag(self, PLSCROLL_FLAG_VERTICAL, info->fVertical != 0);
    // The bounds start as a square of the bar's width, so the width has to be set before this
    // runs.
    const int32_t s = TPLScrollBar_GetBarWidth(self);
    const TRect bounds = {0, 0, s, s};
    TPLPlate_SetBounds(self, &bounds);
    return 1;
}

tova_bool BarSetAttribute(TPLPlate self, TPWSAttribute* a)
{
    switch (a->fCode) {
    case PWS_ATTR_SCROLL_RANGE: {
        // The numbers are stored unchecked, since Knob tests them at each use. Setting the range
        // during a drag leaves fDragPosition alone, so the drag keeps its starting point.
        LockedBar b(self);
        b->fPosition = static_cast<int32_t>(a->fValue[0]);
        b->fPageSize = static_cast<int32_t>(a->fValue[1]);
        b->fDenom = static_cast<int32_t>(a->fValue[2]);
        return tova_true;
    }
    case PWS_ATTR_DISABLED: {
        const tova_bool disabled = a->fValue[0] != 0;
        if ((TPLPlate_IsDisabled(self) != 0) != (disabled != 0))
            TPLPlate_GetClass(self)->fProcs.fSetDisabledProc(self, disabled);
        return tova_true;
    }
    case PWS_ATTR_SCROLL_COLORS: {
        // Outer highlight, glyph, corner, outer shadow, face, inner highlight, inner shadow.
        constexpr int32_t kSlots[7] = {kPLScrollColor_OuterHighlight, kPLScrollColor_Glyph,
                                       kPLScrollColor_Corner,         kPLScrollColor_OuterShadow,
                                       kPLScrollColor_Face,           kPLScrollColor_InnerHighlight,
                                       kPLScrollColor_InnerShadow};
        // The incoming order differs from the slot order, hence the table. The track and skin
        // corner colours are not among the seven and keep their present values.
        LockedBar b(self);
        for (int32_t i = 0; i < 7; ++i)
            b->fColors[kSlots[i]] = static_cast<uint32_t>(a->fValue[i]);
        return tova_true;
    }
    default:
        return tova_false;
    }
}

tova_bool BarGetAttribute(TPLPlate self, TPWSAttribute* a)
{
    if (a->fCode != PWS_ATTR_SCROLL_RANGE)
        return tova_false;
    const TPLScrollBar bar = Read(self);
    a->fValue[0] = bar.fPosition;
    a->fValue[1] = bar.fPageSize;
    a->fValue[2] = bar.fDenom;
    return tova_true;
}

// The event's coordinate along the bar, in the bar's own coordinates.
int32_t Along(const TPLScrollBar& bar, const TPLEvent* e)
{
    return static_cast<int32_t>((bar.fScrollFlags & PLSCROLL_FLAG_VERTICAL) ? e->fWords[1] : e->fWords[0]);
}

tova_bool BarPress(TPLPlate self, TPLEvent* e)
{
    const TPLScrollBar bar = Read(self);
    const bool vertical = bar.fScrollFlags & PLSCROLL_FLAG_VERTICAL;
    TRect first, second, track, corner, bounds;
    LayoutOf(self, bar, &first, &second, &track, &corner);
    TPLPlate_GetBounds(self, &bounds);
    // Event words count from the bar's own origin, while the rectangles from LayoutOf are placed
    // by the bounds, so the origin is added before the hit tests.
    const int32_t px = static_cast<int32_t>(e->fWords[0]) + bounds.fX;
    const int32_t py = static_cast<int32_t>(e->fWords[1]) + bounds.fY;
    bool moved = false;
    int32_t position = bar.fPosition;
    if (TRect_IsPointIn(&first, px, py)) {
        position = bar.fPosition - bar.fLineStep;
        moved = true;
    } else if (TRect_IsPointIn(&second, px, py)) {
        position = bar.fPosition + bar.fLineStep;
        moved = true;
    } else if (TRect_IsPointIn(&track, px, py)) {
        const int32_t t = Along(bar, e) - Length(first, vertical);
        TOVA_ASSERT(Length(track, vertical) >= 0);
        int32_t o = 0, n = 0;
        const bool knob = Knob(bar, Length(track, vertical), &o, &n);
        // With offset 60 and length 40, t 59 asks for a page back, 60 to 99 take hold of the knob,
        // and 100 asks for a page forward.
        if (knob && t < o) {
            position = bar.fPosition - bar.fPageSize;
            moved = true;
        } else if (knob && t < o + n) {
            {
                // The grab point and the position at that moment are the fixed base from which
                // BarDrag measures. The inner block drops the lock before the capture is taken.
                LockedBar b(self);
                b->fScrollFlags |= PLSCROLL_FLAG_DRAGGING;
                b->fDragOffset = t;
                b->fDragPosition = b->fPosition;
            }
            // A second press on the knob it already holds (a lost release)
            // must not stack the capture, or one release would leave it held.
            TPL* pl = TPLPlate_GetPL(self);
            if (pl && TPL_GetCapturing(pl) != self)
                TPL_Capture(pl, self);
        } else if (knob || t >= o + n) {
            // Also reached without a knob: o and n are still 0 then, so a press on the bare track
            // asks for a page forward.
            position = bar.fPosition + bar.fPageSize;
            moved = true;
        }
    }
    return moved ? Report(self, bar, position) : tova_true;
}

tova_bool BarDrag(TPLPlate self, TPLEvent* e)
{
    const TPLScrollBar bar = Read(self);
    // Plain mouse moves arrive here too, so the flag decides whether this is a drag.
    if (!(bar.fScrollFlags & PLSCROLL_FLAG_DRAGGING))
        return tova_false;
    const bool vertical = bar.fScrollFlags & PLSCROLL_FLAG_VERTICAL;
    TRect first, second, track, corner, bounds;
    LayoutOf(self, bar, &first, &second, &track, &corner);
    TPLPlate_GetBounds(self, &bounds);
    const int32_t L = Length(bounds, vertical) - Length(first, vertical) - Length(second, vertical);
    const int32_t t = Along(bar, e) - Length(first, vertical);
    int32_t o = 0, n = 0;
    if (!Knob(bar, L, &o, &n))
        return tova_true;
    TOVA_ASSERT(L > 0);
    TOVA_ASSERT(bar.fDenom > 0);
    // Thousandths of a position unit per pixel. A range of 100 over 200 pixels gives 500, so
    // moving 10 pixels from the grab point adds 5 to fDragPosition. Measuring from the start each
    // time keeps truncation errors from adding up.
    const int64_t per = static_cast<int64_t>(bar.fDenom) * 1000 / L;
    const int32_t position = static_cast<int32_t>(per * (t - bar.fDragOffset) / 1000 + bar.fDragPosition);
    return Report(self, bar, position);
}

tova_bool BarRelease(TPLPlate self, TPLEvent*)
{
    PutFlag(self, PLSCROLL_FLAG_DRAGGING, tova_false);
    TPL* pl = TPLPlate_GetPL(self);
    if (pl && TPL_GetCapturing(pl) == self)
        TPL_ReleaseCapture(pl);
    return tova_true;
}

tova_bool BarClick(TPLPlate, TPLEvent*) { return tova_true; }

// ---- Plain drawing ---------------------------------------------------------------------------------------

uint32_t Tone(uint32_t c, bool disabled) { return disabled ? PLPlate_AddGray(c, 128) : c; }

void Box3D(TPLPlate self, void* dc, const TRect& r, const uint32_t* colors, bool disabled)
{
    const int32_t x = r.fX, y = r.fY, a = r.fWidth, b = r.fHeight;
    // An arrow's length can be negative when the corner takes more than the bounds have: height 10
    // with s 16 leaves -6, or -3 for each arrow. Such a box is skipped.
    if (a <= 0 || b <= 0)
        return;
    auto fill = [&](int32_t fx, int32_t fy, int32_t fw, int32_t fh, int32_t role) {
        const TRect part = {fx, fy, fw, fh};
        PLPlate_FillRect(self, dc, &part, Tone(colors[role], disabled));
    };
    // The face is inset by 2 on each side for the two one-pixel rims, so a box of 16 by 16 has a
    // face of 12 by 12.
    fill(x + 2, y + 2, a - 4, b - 4, kPLScrollColor_Face);
    fill(x, y, a - 1, 1, kPLScrollColor_OuterHighlight);
    fill(x + 1, y + 1, a - 3, 1, kPLScrollColor_InnerHighlight);
    fill(x, y, 1, b - 1, kPLScrollColor_OuterHighlight);
    fill(x + 1, y + 1, 1, b - 3, kPLScrollColor_InnerHighlight);
    fill(x + a - 2, y + 1, 1, b - 2, kPLScrollColor_InnerShadow);
    fill(x + a - 1, y, 1, b, kPLScrollColor_OuterShadow);
    fill(x + 1, y + b - 2, a - 2, 1, kPLScrollColor_InnerShadow);
    fill(x, y + b - 1, a, 1, kPLScrollColor_OuterShadow);
}

// Direction 0 up, 1 down, 2 left, 3 right.
void Triangle(TPLPlate self, void* dc, const TRect& r, int32_t s, int32_t direction, uint32_t color)
{
    // For s 16 there are 6 lines and e is 3. Line i is 2 * i + 1 long, so an up triangle starts as
    // one pixel at cy - 3 and ends 11 wide at cy + 2.
    const int32_t lines = (s - 3) / 2, e = (s - 3) / 4;
    const int32_t cx = r.fX + r.fWidth / 2, cy = r.fY + r.fHeight / 2;
    for (int32_t i = 0; i < lines; ++i) {
        TRect line;
        switch (direction) {
        case 0: line = {cx - i, cy - e + i, 2 * i + 1, 1}; break;
        case 1: line = {cx - i, cy + e - i, 2 * i + 1, 1}; break;
        case 2: line = {cx - e + i, cy - i, 1, 2 * i + 1}; break;
        default: line = {cx + e - i, cy - i, 1, 2 * i + 1}; break;
        }
        PLPlate_FillRect(self, dc, &line, color);
    }
}

void DrawPlain(TPLPlate self, void* dc, const TPLScrollBar& bar)
{
    const int32_t s = bar.fBarWidth;
    if (s <= 0)
        return;
    const bool disabled = TPLPlate_IsDisabled(self);
    const bool vertical = bar.fScrollFlags & PLSCROLL_FLAG_VERTICAL;
    TRect first, second, track, corner;
    LayoutOf(self, bar, &first, &second, &track, &corner);
    if (vertical && (bar.fScrollFlags & PLSCROLL_FLAG_CORNER))
        PLPlate_FillRect(self, dc, &corner, bar.fColors[kPLScrollColor_Corner]);
    if (bar.fScrollFlags & PLSCROLL_FLAG_ARROWS) {
        const uint32_t glyph = Tone(bar.fColors[kPLScrollColor_Glyph], disabled);
        const TRect* arrows[2] = {&first, &second};
        for (int32_t i = 0; i < 2; ++i) {
            if (Length(*arrows[i], vertical) == 0)
                continue;
            Box3D(self, dc, *arrows[i], bar.fColors, disabled);
            // An arrow squeezed to half the bar's width or less gets its box but no triangle: s 16
            // needs at least 9 pixels.
            if (s / 2 < Length(*arrows[i], vertical))
                Triangle(self, dc, *arrows[i], s, vertical ? i : 2 + i, glyph);
        }
    }
    const uint32_t trackColor = Tone(bar.fColors[kPLScrollColor_Track], disabled);
    int32_t o = 0, n = 0;
    if (!Knob(bar, Length(track, vertical), &o, &n)) {
        PLPlate_FillRect(self, dc, &track, trackColor);
        return;
    }
    const TRect knob = vertical ? TRect{track.fX, track.fY + o, s, n} : TRect{track.fX + o, track.fY, n, s};
    const TRect before = vertical ? TRect{track.fX, track.fY, s, o} : TRect{track.fX, track.fY, o, s};
    const int32_t rest = Length(track, vertical) - o - n;
    const TRect after = vertical ? TRect{track.fX, track.fY + o + n, s, rest} : TRect{track.fX + o + n, track.fY, rest, s};
    PLPlate_FillRect(self, dc, &before, trackColor);
    PLPlate_FillRect(self, dc, &after, trackColor);
    Box3D(self, dc, knob, bar.fColors, disabled);
}

// ---- Skinned drawing ----------------------------------------------------------------------------------------

void DrawSkinned(TPLPlate self, void* dc, const TPLScrollBar& bar)
{
    const int32_t s = bar.fBarWidth;
    if (s <= 0)
        return;
    const int32_t state = TPLPlate_IsDisabled(self) ? PWS_STATEFLAG_DISABLED : PWS_STATEFLAG_NORMAL;
    const bool vertical = bar.fScrollFlags & PLSCROLL_FLAG_VERTICAL;
    TPLToolkit* toolkit = TPLPlate_GetGlobalContext(self);
    TPLClass* cls = TPLPlate_GetClass(self);
    auto skin = [&](int32_t part) { return TPLToolkit_GetSkin(toolkit, cls, state, part, s); };
    TRect first, second, track, corner;
    LayoutOf(self, bar, &first, &second, &track, &corner);
    if (vertical && (bar.fScrollFlags & PLSCROLL_FLAG_CORNER)) {
        if (TPLSkin* c = skin(8))
            PLPlate_DrawSkin(self, dc, c, &corner);
        else
            PLPlate_FillRect(self, dc, &corner, bar.fColors[kPLScrollColor_SkinCorner]);
    }
    if (bar.fScrollFlags & PLSCROLL_FLAG_ARROWS) {
        // Parts 0 to 3 serve a vertical bar and 4 to 7 a horizontal one, in the order track, knob,
        // first arrow, second arrow. An arrow without a skin is left out.
        const int32_t parts[2] = {vertical ? 2 : 6, vertical ? 3 : 7};
        const TRect* arrows[2] = {&first, &second};
        for (int32_t i = 0; i < 2; ++i) {
            TPLSkin* a = Length(*arrows[i], vertical) > 0 ? skin(parts[i]) : nullptr;
            if (a)
                PLPlate_DrawSkin(self, dc, a, arrows[i]);
        }
    }
    TPLSkin* trackSkin = skin(vertical ? 0 : 4);
    TPLSkin* knobSkin = skin(vertical ? 1 : 5);
    const uint32_t trackColor = bar.fColors[kPLScrollColor_Track];
    auto piece = [&](const TRect& r) {
        if (TRect_IsEmpty(&r))
            return;
        if (trackSkin)
            PLPlate_DrawSkin(self, dc, trackSkin, &r);
        else
            PLPlate_FillRect(self, dc, &r, trackColor);
    };
    const int32_t L = Length(track, vertical);
    int32_t o = 0, n = 0;
    if (!Knob(bar, L, &o, &n)) {
        if (L > 0)
            piece(track);
        return;
    }
    // The track's end caps stay hidden under the knob: its two pieces reach under it.
    TRect topBand{}, bottomBand{};
    // Bands are measured for this skin type only. Otherwise head and tail stay 0 and the two track
    // pieces end exactly at the knob.
    if (trackSkin && TPLSkin_GetType(trackSkin) == PLATE_SKIN_TYPE_SEPARATE) {
        TPLSkin_GetPartSourceRect(trackSkin, vertical ? 1 : 3, &topBand);
        TPLSkin_GetPartSourceRect(trackSkin, vertical ? 6 : 4, &bottomBand);
    }
    const int32_t head = vertical ? topBand.fHeight : topBand.fWidth;
    const int32_t tail = vertical ? bottomBand.fHeight : bottomBand.fWidth;
    const int32_t rest = L - o - n;
    // With offset 60, length 40 and bands of 8 on a track of 200, the first piece is 68 long and
    // the second runs from 92 to 200. A knob no longer than a band could not hide it, so the track
    // is drawn whole and the knob goes on top.
    if (head < n && tail < n) {
        if (o > 0)
            piece(vertical ? TRect{track.fX, track.fY, s, o + tail} : TRect{track.fX, track.fY, o + tail, s});
        if (rest > 0)
            piece(vertical ? TRect{track.fX, track.fY + o + n - head, s, rest + head}
                           : TRect{track.fX + o + n - head, track.fY, rest + head, s});
    } else {
        piece(track);
    }
    if (knobSkin) {
        const TRect knob = vertical ? TRect{track.fX, track.fY + o, s, n} : TRect{track.fX + o, track.fY, n, s};
        PLPlate_DrawSkin(self, dc, knobSkin, &knob);
    }
}

void BarDraw(TPLPlate self, void* dc, TPLPlate)
{
    const TPLScrollBar bar = Read(self);
    switch (TPLScrollBar_GetDrawType(self)) {
    case PWS_CONTROL_DRAWTYPE_PLAIN: DrawPlain(self, dc, bar); break;
    case PWS_CONTROL_DRAWTYPE_SKIN: DrawSkinned(self, dc, bar); break;
    default: tovaDebugAssertFailPeer("tova_false", __FILE__, __LINE__, nullptr, "scroll-bar draw type"); break;
    }
}

int32_t BarCursor(TPLPlate, int32_t, int32_t) { return 0; }

}  // namespace

tova_bool TPLScrollBar_RegisterClass(TPLToolkit* toolkit)
{
    TPLClassProcs procs;
    TPLClassProcs_Clear(&procs);
    procs.fCreateProc = BarCreate;
    procs.fDrawProc = BarDraw;
    procs.fShowProc = BarShow;
    procs.fCursorProc = BarCursor;
    procs.fApplyInfoProc = BarApplyInfo;
    procs.fSetAttributeProc = BarSetAttribute;
    procs.fGetAttributeProc = BarGetAttribute;
    procs.fEventProc[PLATE_EVENT_MOUSEMOVE] = BarDrag;
    procs.fEventProc[PLATE_EVENT_MOUSEDOWN] = BarPress;
    procs.fEventProc[PLATE_EVENT_MOUSEUP] = BarRelease;
    procs.fEventProc[PLATE_EVENT_HOSTKIND7] = BarClick;
    const TPLClassShape shape = {static_cast<int32_t>(sizeof(TPLScrollBar)), PLATE_KIND_COMPONENT,
                               PWS_CONTROLTYPE_SCROLLBAR, tova_false, tova_false};
    TPLClass* cls = TPLToolkit_MakeClass(toolkit, &shape, &procs);
    if (!cls)
        return tova_false;
    // BarCreate copies these words, so they must be in the class before the first bar is made.
    for (const Defaults& d : kColorDefaults)
        cls->fStyle[d.fWord] = static_cast<int32_t>(d.fColor);
    return tova_true;
}

void TPLScrollBar_SetBarWidth(TPLPlate self, int32_t width)
{
    TPLPlate_StoreField<&TPLScrollBar::fBarWidth>(self, width);
}

int32_t TPLScrollBar_GetBarWidth(TPLPlate self) { return Read(self).fBarWidth; }
tova_bool TPLScrollBar_IsDragging(TPLPlate self) { return (Read(self).fScrollFlags & PLSCROLL_FLAG_DRAGGING) != 0; }
tova_bool TPLScrollBar_IsVertical(TPLPlate self) { return (Read(self).fScrollFlags & PLSCROLL_FLAG_VERTICAL) != 0; }
void TPLScrollBar_SetDropDown(TPLPlate self, tova_bool on) { PutFlag(self, PLSCROLL_FLAG_DROPDOWN, on); }
tova_bool TPLScrollBar_IsDropDown(TPLPlate self) { return (Read(self).fScrollFlags & PLSCROLL_FLAG_DROPDOWN) != 0; }
void TPLScrollBar_SetCorner(TPLPlate self, tova_bool on) { PutFlag(self, PLSCROLL_FLAG_CORNER, on); }
void TPLScrollBar_SetArrows(TPLPlate self, tova_bool on) { PutFlag(self, PLSCROLL_FLAG_ARROWS, on); }
// Changes the flag alone. Unlike a press it takes no capture and records no grab point.
void TPLScrollBar_SetDragging(TPLPlate self, tova_bool on) { PutFlag(self, PLSCROLL_FLAG_DRAGGING, on); }

void TPLScrollBar_SetScrollProc(TPLPlate self, TPLScrollProc proc, intptr_t user)
{
    LockedBar b(self);
    if (!b)
        return;
    b->fScrollProc = proc;
    b->fScrollUser = user;
}

void TPLScrollBar_SetLineStep(TPLPlate self, int32_t step)
{
    TPLPlate_StoreField<&TPLScrollBar::fLineStep>(self, step);
}

void TPLScrollBar_SetKnobMinSize(TPLPlate self, int32_t size)
{
    TOVA_ASSERT(size >= 0);
    LockedBar b(self);
    if (b)
        b->fKnobMinSize = size;
}

void TPLScrollBar_SetDrawType(TPLPlate self, int32_t type)
{
    TPLPlate_StoreField<&TPLScrollBar::fDrawTypeOverride>(self, type);
}

int32_t TPLScrollBar_GetDrawType(TPLPlate self)
{
    const int32_t override = Read(self).fDrawTypeOverride;
    const int32_t type = override ? override : TPLClass_GetDrawType(TPLPlate_GetClass(self));
    // BarDraw has no case for the default type, so it must be resolved by now.
    TOVA_ASSERT(type != PWS_CONTROL_DRAWTYPE_DEFAULT);
    return type;
}

tova_bool TPLScrollBar_GetKnob(TPLPlate self, int32_t trackLength, int32_t* outOffset, int32_t* outLength)
{
    return Knob(Read(self), trackLength, outOffset, outLength);
}

void TPLScrollBar_Layout(TPLPlate self, TRect* outFirstArrow, TRect* outSecondArrow, TRect* outTrack,
                         TRect* outCorner)
{
    LayoutOf(self, Read(self), outFirstArrow, outSecondArrow, outTrack, outCorner);
}

void TPLScrollBar_GetGeometry(TPLPlate self, TPWSScrollBarGeometry* out)
{
    const TPLPlate parent = TPLPlate_GetParent(self);
    TOVA_ASSERT(parent);
    TOVA_ASSERT(TPLPlate_IsClassId(parent, PLATE_CLASSID_PANE));
    const TPLScrollBar bar = Read(self);
    const bool vertical = bar.fScrollFlags & PLSCROLL_FLAG_VERTICAL;
    std::memset(out, 0, sizeof(*out));
    out->fVertical = vertical;
    LayoutOf(self, bar, &out->fFirstArrow, &out->fSecondArrow, &out->fTrack, &out->fCorner);
    int32_t o = 0, n = 0;
    if (Knob(bar, Length(out->fTrack, vertical), &o, &n)) {
        TOVA_ASSERT(Length(out->fTrack, vertical) >= n);
        out->fKnob = vertical ? TRect{out->fTrack.fX, out->fTrack.fY + o, bar.fBarWidth, n}
                              : TRect{out->fTrack.fX + o, out->fTrack.fY, n, bar.fBarWidth};
    }
    // The test repeats the asserted condition, so without a pane as parent the rectangles stay as
    // LayoutOf gave them.
    if (parent && TPLPlate_IsClassId(parent, PLATE_CLASSID_PANE)) {
        for (TRect* r : {&out->fFirstArrow, &out->fSecondArrow, &out->fTrack, &out->fKnob, &out->fCorner})
            TPLPane_RectToParent(parent, r);
    }
}
