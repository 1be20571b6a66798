// Widget toolkit: the text component's line table, scrolling, scroll bars, geometry and drawing.
//
// A multi-line field wraps its value to its client width, so nothing ever
// lies right of it: the horizontal bar only shows when the overflow mode
// asks for both bars, and then without a range.
#include <cstring>
#include <initializer_list>

#include "tova/libplate/plcompo.h"
#include "tova/libplate/plcompo_scrollbar.h"
#include "tova/libplate/plcontext.h"
#include "tova/libplate/plgraph.h"
#include "tova/libplate/plpws.h"
#include "tova/libtova/i18n/tova_charset_decode.h"
#include "tova/libtova/string/tova_string.h"

#include "plcompo_text_internal.h"

namespace {

// With two int32_t fields an entry takes 8 bytes, so one block of 20 entries is 160 bytes;
// allocation and growth both size the table from this.
constexpr int32_t kEntryBytes = static_cast<int32_t>(sizeof(TPLTextLine));

using LockedText = TPLLockedExtension<TPLText>;

// A copy by value: what a later call changes in the field does not show in it. Code that calls
// something which rebuilds lines or grows the table must read again afterwards.
TPLText Read(TPLPlate self) { return TPLPlate_ReadExtension<TPLText>(self); }

bool IsMultiLine(const TPLText& t) { return (t.fTextFlags & PLTEXT_FLAG_MULTILINE) != 0; }

// Text is measured on the field's pane, or on the root pane before it has one.
TPLPlate MeasurePane(TPLPlate self)
{
    const TPLPlate parent = TPLPlate_GetParent(self);
    return parent ? parent : PLCompo_MeasurePane(self);
}

// The byte length of the character at `at`, 0 when none can be taken there.
int32_t CharAt(const char* text, int32_t length, int32_t at, int32_t charset)
{
    // A negative length is taken by its size. A character that would run past the end counts as 0:
    // a two-byte one at offset 9 of 10 gives 9 + 2 > 10. Callers must stop on 0, or they would
    // loop without advancing.
    int32_t n = CharSet_CharByteLength(text + at, length - at, charset);
    if (n < 0)
        n = -n;
    return at + n > length ? 0 : n;
}

// A nil bar takes no room, so the geometry below needs no separate case for a field without bars.
int32_t BarWidth(TPLPlate bar) { return bar ? TPLScrollBar_GetBarWidth(bar) : 0; }

// A field smaller than its margins and borders (a style's `height:3px`) has
// no room for a bar: the bar is empty, never of negative size, which drawing
// would take for a real box.
int32_t NonNegative(int32_t length) { return length > 0 ? length : 0; }

// The index is not checked here; the caller must have grown the table far enough first, as
// TPLText_BuildLines does before each store.
void PutEntry(tova_vhandle table, int32_t index, const TPLTextLine& entry)
{
    auto* lines = static_cast<TPLTextLine*>(tova_std_vhandle_lock(table));
    if (lines)
        lines[index] = entry;
    tova_std_vhandle_unlock(table);
}

// A view origin moved within [0, total - visible] when the content runs past
// the view; left where it is when everything fits.
int32_t Clamp(int32_t current, int32_t wanted, int32_t visible, int32_t total)
{
    // With 30 lines and 10 visible, a wanted 25 becomes 20 and a wanted -3 becomes 0. With 8 lines
    // and 10 visible the wanted value is ignored and the current one stays, raised to 0 if
    // negative.
    int32_t to = visible < total ? wanted : current;
    if (to < 0)
        to = 0;
    if (visible < total && to + visible > total)
        to = total - visible;
    return to;
}

void SetRange(TPLPlate bar, bool needed, bool disabled, int32_t position, int32_t page, int32_t total)
{
    // A bar with nothing to scroll is disabled whatever the field's own state, and gets position
    // 0, page 1 and total 1, so its page covers its whole range. A needed bar follows the field's
    // disabled state.
    TPWSAttribute off{PWS_ATTR_DISABLED, {needed ? (disabled ? 1 : 0) : 1}};
    (void)TPLPlate_SetProperty(bar, &off);
    TPWSAttribute range{PWS_ATTR_SCROLL_RANGE, {needed ? position : 0, needed ? page : 1, needed ? total : 1}};
    (void)TPLPlate_SetProperty(bar, &range);
}

void ShowScrollBar(TPLPlate self, TPLPlate bar, bool show)
{
    if (!bar)
        return;
    // Showing marks the bar visible first and then shows it, hiding goes the other way round.
    // While the field itself is not shown, the bar gets its visible mark and nothing more.
    if (show) {
        TPLPlate_SetVisible(bar, tova_true);
        if (TPLPlate_IsShow(self))
            TPLPlate_Show(bar, tova_true);
    } else {
        TPLPlate_Show(bar, tova_false);
        TPLPlate_SetVisible(bar, tova_false);
    }
}

void UpdateMetrics(TPLPlate self)
{
    int32_t info[5];
    // Metrics are the window's, whichever pane the field stands in.
    TPLPlate_GetFontInfo(PLCompo_MeasurePane(self), Read(self).fFont, info);
    LockedText t(self);
    if (!t)
        return;
    // An info[4] of -1 means the font gives no line height, and the sum of the first two values
    // stands in. The character width is half that sum rounded up: 12 and 3 give 15, so 8.
    // TPLText_Resize divides by both to get columns and rows.
    t->fLineHeight = info[4] != -1 ? info[4] : info[0] + info[1];
    t->fCharWidth = (info[0] + info[1] + 1) / 2;
}

void DrawRun(TPLPlate self, const TPLText& t, void* dc, TPLPlate pane, const char* text, int32_t length, int32_t x,
             int32_t y, int32_t width, int32_t height, uint32_t color)
{
    TPLPlate_DrawTextAligned(self, t.fAlign, pane, dc, t.fFont, text, length, t.fCharset, x, y, width, height, color,
                             0);
}

void DrawText(TPLPlate self, void* dc, TPLPlate pane, uint32_t color)
{
    if (!Read(self).fTextValue)
        return;
    // Lines are built lazily, on the first draw after the valid flag was lost. The bars depend on
    // the new line count and the content rectangle on the bars, hence the order; a failed build
    // draws no text.
    if (IsMultiLine(Read(self)) && !(Read(self).fTextFlags & PLTEXT_FLAG_LINES_VALID)) {
        if (!TPLText_BuildLines(self))
            return;
        TPLText_UpdateScrollBars(self);
        TPLText_UpdateClientRect(self);
    }
    // Taken after the build, since that resets the scroll origin and sets the line count used
    // below.
    const TPLText t = Read(self);
    TRect c, clip;
    TPLPlate_GetContentRect(self, &c);
    PWS_GetClip(self, dc, &clip);
    if (!TRect_IntersectRect(&clip, &c, &clip) || TRect_IsEmpty(&clip))
        return;
    // In a field lower than one line the row shrinks to the content height; at zero or less there
    // is nothing to draw.
    const int32_t rowHeight = c.fHeight < t.fLineHeight ? c.fHeight : t.fLineHeight;
    if (rowHeight <= 0)
        return;
    // This copy belongs to the function and is freed at the end. No path returns between here and
    // there, which also keeps the clip saved below paired with its restore; an early return added
    // in between would have to do both.
    char* text = PLCompo_CopyText(t.fTextValue);
    if (!text)
        return;
    const int32_t length = static_cast<int32_t>(std::strlen(text));
    TRect saved;
    PLPlate_ClipTo(self, dc, &c, &saved);
    // The offset is kept in columns and drawn in pixels: 3 columns of 8 pixels start the run 24
    // pixels further left. The run is widened by the same 24, so its right edge stays at the
    // content's edge.
    const int32_t shift = t.fHOffset * t.fCharWidth;
    if (IsMultiLine(t)) {
        int32_t y = c.fY;
        const int32_t bottom = c.fY + c.fHeight;
        for (int32_t line = t.fTopLine; line < t.fTopLine + t.fRows && line < t.fLineNum; ++line) {
            // The last row is cut at the content's bottom: a 20-pixel row that starts 10 pixels
            // above it gets a height of 10.
            const int32_t height = y + rowHeight > bottom ? bottom - y : rowHeight;
            if (height <= 0)
                break;
            TPLTextLine entry{};
            // The entry is checked against the text just copied, so one that reaches past its end
            // is skipped, not read. Its row stays blank because y still advances.
            if (TPLText_GetLine(self, line, &entry) && entry.fStart + entry.fLen <= length)
                DrawRun(self, t, dc, pane, text + entry.fStart, entry.fLen, c.fX - shift, y, c.fWidth + shift, height,
                        color);
            y += t.fLineHeight;
        }
    } else if (t.fTextFlags & PLTEXT_FLAG_PASSWORD) {
        // A font whose asterisk has no width shows nothing rather than guess a count.
        const int32_t w = TPLPlate_MeasureText(MeasurePane(self), t.fFont, "*", 1, t.fCharset);
        if (w > 0) {
            // Whole asterisks that fit, but no more than the value has characters: 100 pixels at 8
            // each give 12, and a value of 5 characters shows 5. Characters are counted, not
            // bytes, so a two-byte character gets one asterisk.
            int32_t count = c.fWidth / w;
            const int32_t chars = TPLText_CountChars(self);
            if (count > chars)
                count = chars;
            for (int32_t i = 0; i < count; ++i)
                DrawRun(self, t, dc, pane, "*", 1, c.fX - shift + i * w, c.fY, w + shift, rowHeight, color);
        }
    } else {
        DrawRun(self, t, dc, pane, text, length, c.fX - shift, c.fY, c.fWidth + shift, rowHeight, color);
    }
    tova_std_memory_free(text);
    PWS_RestoreClip(self, dc, &saved);
}

void DrawBars(TPLPlate self, void* dc, TPLPlate pane)
{
    const TPLText t = Read(self);
    if (!IsMultiLine(t))
        return;
    // Both bars are passed on without a look at their visible mark, and after the text, so they
    // lie on top of it.
    for (TPLPlate bar : {t.fVScrollBar, t.fHScrollBar})
        if (bar)
            TPLPlate_DrawChild(pane, dc, bar);
}

void DrawPlain(TPLPlate self, void* dc, TPLPlate pane, const TPWSStateColors& colors)
{
    TRect box;
    TPLPlate_GetBorderBox(self, &box);
    PLPlate_FillRect(self, dc, &box, colors.fBack);
    // Below 5 pixels in either direction the frame is left out and the box is just its background
    // fill.
    if (box.fWidth >= 5 && box.fHeight >= 5) {
        TRect inner = box;
        int32_t styles[4] = {};
        {
            // Border widths and edge styles are copied out in a scope of their own, so the plate's
            // lock has ended before the frame is drawn.
            TPLLockedPlate p(self);
            if (p) {
                TRect_InsetEdges(&inner, p->fBorderWidth[0], p->fBorderWidth[1], p->fBorderWidth[2],
                                 p->fBorderWidth[3]);
                std::memcpy(styles, p->fEdgeExtra, sizeof(styles));
            }
        }
        int32_t edges[4];
        for (int32_t i = 0; i < 4; ++i)
            edges[i] = static_cast<int32_t>(colors.fEdge[i]);
        PWS_DrawFrame(self, dc, &box, &inner, edges, styles);
    }
    DrawText(self, dc, pane, colors.fText);
    DrawBars(self, dc, pane);
}

void DrawSkinned(TPLPlate self, void* dc, TPLPlate pane, TPLSkin* skin, const TPWSStateColors& colors)
{
    TRect bounds;
    TPLPlate_GetBounds(self, &bounds);
    // Without a skin no background is painted, but the text and the bars still are.
    if (skin)
        PLPlate_DrawSkin(self, dc, skin, &bounds);
    DrawText(self, dc, pane, colors.fText);
    DrawBars(self, dc, pane);
}

TPLSkin* GetSkin(TPLPlate self, int32_t state)
{
    TRect bounds;
    TPLPlate_GetBounds(self, &bounds);
    // The skin is chosen by height as well as by class and state, so a resized field may get
    // another one.
    return TPLToolkit_GetSkin(TPLPlate_GetGlobalContext(self), TPLPlate_GetClass(self), state, 0, bounds.fHeight);
}

}  // namespace

// ---- Fonts -----------------------------------------------------------------------------------------------

void TPLText_SetFont(TPLPlate self, void* font)
{
    {
        // The scope ends the lock before UpdateMetrics, which reads the new font back and takes a
        // lock of its own.
        LockedText t(self);
        if (!t)
            return;
        t->fFont = font;
    }
    UpdateMetrics(self);
}

// ---- Line table -----------------------------------------------------------------------------------------------

tova_bool TPLText_BuildLines(TPLPlate self)
{
    // Splits the value into byte ranges, one per line, breaking at a line feed or before the
    // character that would pass the client width. "ab", a feed and "cd" in a wide field give {0,2}
    // and {3,2}. A feed at the very end opens no further line, and an empty value gives a valid
    // table of 0 lines.
    const TPLText t = Read(self);
    TOVA_ASSERT(IsMultiLine(t));
    // A valid table is kept along with its scroll position; whatever changes the wrapping must
    // clear this flag to get a new one.
    if (t.fTextFlags & PLTEXT_FLAG_LINES_VALID)
        return tova_true;
    if (!t.fTextValue)
        return tova_false;
    // After a failed growth the field had no table left: it starts a new one.
    if (!t.fLineTable) {
        const tova_vhandle fresh = tova_std_vhandle_zeroalloc(kPLText_LinesPerBlock * kEntryBytes);
        if (!fresh)
            return tova_false;
        LockedText l(self);
        // Until it is stored in the field the new table has no other owner, so it is freed here
        // when the field cannot be locked.
        if (!l) {
            tova_std_vhandle_free(fresh);
            return tova_false;
        }
        l->fLineTable = fresh;
        l->fLineBlocks = 1;
    }
    {
        LockedText l(self);
        if (!l)
            return tova_false;
        // Rebuilding returns the view to the top left. The line count stays 0 until the build is
        // complete, so TPLText_GetLine refuses every line if it fails midway. The total columns
        // stay 0 too, which is why the horizontal bar gets no range.
        l->fLineNum = l->fTopLine = l->fTotalCols = l->fHOffset = 0;
    }
    char* text = PLCompo_CopyText(t.fTextValue);
    if (!text)
        return tova_false;
    const int32_t length = static_cast<int32_t>(std::strlen(text));
    TRect client;
    TPLPlate_GetContentRect(self, &client);
    const TPLPlate pane = MeasurePane(self);
    int32_t lines = 0;
    bool built = true;
    for (int32_t start = 0; start < length;) {
        if (lines == kPLText_LinesPerBlock * Read(self).fLineBlocks && !TPLText_GrowLines(self)) {
            built = false;
            break;
        }
        int32_t at = start, width = 0;
        while (at < length && text[at] != 0x0A) {
            const int32_t n = CharAt(text, length, at, t.fCharset);
            if (n == 0)
                break;
            const int32_t w = TPLPlate_MeasureText(pane, t.fFont, text + at, n, t.fCharset);
            // Breaks fall between characters, without regard to words. In 100 pixels, characters
            // of 8 fill 96 with twelve, and the thirteenth starts the next line.
            if (width + w > client.fWidth)
                break;
            width += w;
            at += n;
        }
        // A character wider than the field still gets a line of its own.
        if (at == start && text[at] != 0x0A) {
            // The loop must advance on each pass or it would never end. Where no character can be
            // taken, the whole rest of the value becomes this line.
            const int32_t n = CharAt(text, length, at, t.fCharset);
            at += n > 0 ? n : length - at;
        }
        // The feed is skipped but not counted in the line's length. A line that just fills the
        // width and is followed by a feed takes that feed with it, so no empty line appears
        // between.
        const bool feed = at < length && text[at] == 0x0A;
        // The handle is read from the field, as the copy taken at the start does not hold a table
        // allocated above.
        PutEntry(Read(self).fLineTable, lines++, TPLTextLine{start, at - start});
        start = at + (feed ? 1 : 0);
    }
    tova_std_memory_free(text);
    if (!built)
        return tova_false;
    LockedText l(self);
    if (!l)
        return tova_false;
    // Count and flag are set together, after the last entry is stored, so a table marked valid is
    // a complete one.
    l->fLineNum = lines;
    l->fTextFlags |= PLTEXT_FLAG_LINES_VALID;
    return tova_true;
}

tova_bool TPLText_GrowLines(TPLPlate self)
{
    const TPLText t = Read(self);
    const int32_t blocks = t.fLineBlocks + 1;
    // The size covers all blocks, not just the new one: going from 1 to 2 asks for 40 entries, 320
    // bytes. Without a table this fails as well; the first block comes from TPLText_BuildLines.
    if (t.fLineTable && tova_std_vhandle_realloc(t.fLineTable, blocks * kPLText_LinesPerBlock * kEntryBytes)) {
        LockedText l(self);
        if (l)
            l->fLineBlocks = blocks;
        return tova_true;
    }
    if (t.fLineTable)
        tova_std_vhandle_free(t.fLineTable);
    // Handle, block count and line count are cleared together, so nothing refers to the freed
    // table and the next build allocates a new one.
    LockedText l(self);
    if (l) {
        l->fLineTable = tova_vhandle_nil;
        l->fLineBlocks = 0;
        l->fLineNum = 0;
    }
    return tova_false;
}

tova_bool TPLText_GetLine(TPLPlate self, int32_t line, TPLTextLine* out)
{
    const TPLText t = Read(self);
    // The line count bounds the lookup, not the table's capacity, since entries past it are
    // unused. On false, `out` is left as it was.
    if (!t.fLineTable || line < 0 || line >= t.fLineNum)
        return tova_false;
    const auto* lines = static_cast<const TPLTextLine*>(tova_std_vhandle_lock(t.fLineTable));
    if (lines)
        *out = lines[line];
    tova_std_vhandle_unlock(t.fLineTable);
    return lines != nullptr;
}

int32_t TPLText_CountChars(TPLPlate self)
{
    const TPLText t = Read(self);
    if (!t.fTextValue)
        return 0;
    const int32_t length = TString_Length(t.fTextValue);
    const auto* text = static_cast<const char*>(tova_std_vhandle_lock(t.fTextValue));
    int32_t count = 0;
    // Counting stops early at bytes that form no whole character, and gives 0 when the value
    // cannot be locked. Five bytes holding two two-byte characters and one single byte count as 3.
    for (int32_t at = 0; text && at < length; ++count) {
        const int32_t n = CharAt(text, length, at, t.fCharset);
        if (n == 0)
            break;
        at += n;
    }
    tova_std_vhandle_unlock(t.fTextValue);
    return count;
}

// ---- Scrolling ---------------------------------------------------------------------------------------------------

namespace {

// A view origin moved to `to` (clamped), then the bars follow and the field redraws.
void ScrollTo(TPLPlate self, int32_t TPLText::*origin, int32_t TPLText::*visible, int32_t TPLText::*total, int32_t to)
{
    {
        // The member pointers let one routine serve both directions. A request for the position
        // the field already has ends here, without touching the bars or redrawing. The comparison
        // comes before clamping, so a request past the end redraws even if the origin stays put.
        LockedText t(self);
        if (!t || to == (*t.get()).*origin)
            return;
        TPLText& r = *t.get();
        r.*origin = Clamp(r.*origin, to, r.*visible, r.*total);
    }
    // Runs after the lock's scope has ended, because it reads the field again to pass the clamped
    // origin to the bars.
    TPLText_UpdateScrollBars(self);
    TPLPlate_Invalidate(self);
}

}  // namespace

void TPLText_SetTopLine(TPLPlate self, int32_t line)
{
    ScrollTo(self, &TPLText::fTopLine, &TPLText::fRows, &TPLText::fLineNum, line);
}

void TPLText_SetHOffset(TPLPlate self, int32_t column)
{
    ScrollTo(self, &TPLText::fHOffset, &TPLText::fCols, &TPLText::fTotalCols, column);
}

tova_bool TPLText_OnVScroll(TPLPlate, intptr_t user, int32_t position)
{
    // `user` carries the field's handle value, so the hook must be registered with the field's own
    // handle; the first argument is not used.
    TPLText_SetTopLine(TPLPlate{static_cast<uint32_t>(user)}, position);
    return tova_true;
}

tova_bool TPLText_OnHScroll(TPLPlate, intptr_t user, int32_t position)
{
    TPLText_SetHOffset(TPLPlate{static_cast<uint32_t>(user)}, position);
    return tova_true;
}

void TPLText_UpdateScrollBars(TPLPlate self)
{
    const TPLText t = Read(self);
    // Only a multi-line field places and shows its bars.
    if (!IsMultiLine(t) || !t.fVScrollBar || !t.fHScrollBar)
        return;
    // Hidden mode takes both bars away and returns before their ranges are touched.
    if (t.fOverflow == kPLText_OverflowHidden) {
        ShowScrollBar(self, t.fVScrollBar, false);
        ShowScrollBar(self, t.fHScrollBar, false);
        return;
    }
    // An exact fit needs no bar: 10 rows for 10 lines give false, for 11 lines true.
    const bool needV = t.fRows < t.fLineNum;
    const bool needH = t.fCols < t.fTotalCols;
    const bool disabled = TPLPlate_IsDisabled(self) != 0;
    SetRange(t.fVScrollBar, needV, disabled, t.fTopLine, t.fRows, t.fLineNum);
    SetRange(t.fHScrollBar, needH, disabled, t.fHOffset, t.fCols, t.fTotalCols);
    bool both;
    // Auto and visible act alike here: each bar shows when its own direction overflows. Scroll
    // mode shows both regardless, and one without overflow then appears disabled.
    if (t.fOverflow == kPLText_OverflowAuto || t.fOverflow == kPLText_OverflowVisible) {
        ShowScrollBar(self, t.fVScrollBar, needV);
        ShowScrollBar(self, t.fHScrollBar, needH);
        both = needV && needH;
    } else if (t.fOverflow == kPLText_OverflowScroll) {
        ShowScrollBar(self, t.fVScrollBar, true);
        ShowScrollBar(self, t.fHScrollBar, true);
        both = true;
    } else {
        tovaDebugAssertFailPeer("overflow id", __FILE__, __LINE__, nullptr, nullptr);
        return;
    }
    // Both bars get the same answer, as each spans the field's full side and the two meet in the
    // corner when shown together.
    TPLScrollBar_SetCorner(t.fVScrollBar, both);
    TPLScrollBar_SetCorner(t.fHScrollBar, both);
}

// ---- Geometry -------------------------------------------------------------------------------------------------

void TPLText_UpdateClientRect(TPLPlate self)
{
    const TPLText t = Read(self);
    TRect r;
    TPLPlate_GetBounds(self, &r);
    int32_t e[4];
    TPLPlate_GetEdgeTotals(self, e);
    TRect_InsetEdges(&r, e[0], e[1], e[2], e[3]);
    if (IsMultiLine(t)) {
        // The bars' room comes off after margins, borders and padding totals are inset. A 16-pixel
        // vertical bar turns a width of 200 into 184; in a mirrored field it stands on the left,
        // so the content also starts 16 further right.
        const int32_t vw = BarWidth(t.fVScrollBar);
        if (TPLPlate_IsMirrored(self))
            r.fX += vw;
        r.fWidth -= vw;
        r.fHeight -= BarWidth(t.fHScrollBar);
    }
    TPLPlate_SetContentRectWithin(self, r);
}

void TPLText_PlaceScrollBars(TPLPlate self)
{
    const TPLText t = Read(self);
    TRect b;
    int32_t m[4] = {}, w[4] = {};
    {
        TPLLockedPlate p(self);
        if (!p)
            return;
        // Copied under the lock, which has ended by the time the bars are measured, moved and
        // resized.
        b = p->fBounds;
        std::memcpy(m, p->fMargin, sizeof(m));
        std::memcpy(w, p->fBorderWidth, sizeof(w));
    }
    enum { kTop, kRight, kBottom, kLeft };
    if (const TPLPlate bar = t.fVScrollBar) {
        const int32_t vw = BarWidth(bar);
        int32_t x = b.fX + b.fWidth - vw - m[kRight] - w[kRight];
        // Reflects the bar about the field's middle. At x 10, width 200, bar 16 and right border
        // 2, the plain place is 192; mirrored it is 20 + 200 - 192 - 16 = 12, so the right-hand
        // margin and border now apply on the left.
        if (TPLPlate_IsMirrored(self))
            x = 2 * b.fX + b.fWidth - x - vw;
        TPLPlate_Move(bar, x, b.fY + m[kTop] + w[kTop]);
        TPLPlate_Resize(bar, vw, NonNegative(b.fHeight - m[kTop] - w[kTop] - m[kBottom] - w[kBottom]));
    }
    if (const TPLPlate bar = t.fHScrollBar) {
        const int32_t hh = BarWidth(bar);
        TPLPlate_Move(bar, b.fX + m[kLeft] + w[kLeft], b.fY + b.fHeight - hh - m[kBottom] - w[kBottom]);
        TPLPlate_Resize(bar, NonNegative(b.fWidth - m[kLeft] - w[kLeft] - m[kRight] - w[kRight]), hh);
    }
}

void TPLText_Move(TPLPlate self, int32_t x, int32_t y)
{
    {
        // The bars are placed from the field's bounds in the same coordinates, so they and the
        // content rectangle must follow each move. Rows and columns do not depend on the position
        // and stay.
        TPLLockedPlate p(self);
        if (!p)
            return;
        p->fBounds.fX = x;
        p->fBounds.fY = y;
    }
    TPLText_PlaceScrollBars(self);
    TPLText_UpdateClientRect(self);
}

void TPLText_Resize(TPLPlate self, int32_t width, int32_t height)
{
    // The order matters: bars and content rectangle are worked out from the new bounds, the row
    // and column counts from the new content rectangle, and the bar ranges from those counts.
    TPLPlate_SetSize(self, width, height);
    TPLText_PlaceScrollBars(self);
    TPLText_UpdateClientRect(self);
    TRect c;
    TPLPlate_GetContentRect(self, &c);
    {
        LockedText t(self);
        if (!t)
            return;
        // While a metric is still 0 the old count stays, which also avoids dividing by zero.
        // Counts are of whole cells: 100 by 50 pixels with 8-pixel characters and 20-pixel lines
        // give 12 columns and 2 rows.
        if (t->fCharWidth > 0)
            t->fCols = c.fWidth / t->fCharWidth;
        if (t->fLineHeight > 0)
            t->fRows = c.fHeight / t->fLineHeight;
    }
    TPLText_UpdateScrollBars(self);
}

void TPLText_PreferredSize(TPLPlate self, const TPWSControlDesc* info, int32_t* outWidth, int32_t* outHeight)
{
    *outWidth = *outHeight = 0;
    // Without a description the answer is 0 by 0, set above before this return.
    if (!info)
        return;
    const TPLPlate pane = info->fOwnerPane ? info->fOwnerPane : MeasurePane(self);
    int32_t f[5];
    TPLPlate_GetFontInfo(pane, info->fFont, f);
    const int32_t ad = f[0] + f[1];
    const int32_t lineHeight = f[4] != -1 ? f[4] : ad;
    const TPLText t = Read(self);
    // The products are formed in 64 bits, so large column or row counts do not overflow before
    // PLCompo_Length turns the sums into int32_t.
    int64_t width = 0, height = lineHeight;
    if (info->fKind == 10) {
        // Multiplying before halving keeps the half pixels: a font sum of 14 and 21 columns give
        // 15 * 21 / 2 = 157, where a character width already rounded to 7 would give 147.
        width = int64_t{ad + 1} * info->fColumns / 2 + BarWidth(t.fVScrollBar);
        height = int64_t{lineHeight} * info->fRows + BarWidth(t.fHScrollBar);
    } else {
        width = int64_t{ad + 1} * info->fSize / 2;
    }
    int32_t e[4];
    TPLPlate_GetEdgeTotals(self, e);
    *outWidth = PLCompo_Length(width + e[1] + e[3]);
    *outHeight = PLCompo_Length(height + e[0] + e[2]);
}

// ---- Drawing ------------------------------------------------------------------------------------------------------

void TPLText_Draw(TPLPlate self, void* dc, TPLPlate pane)
{
    // The state picks the skin, and mode, state and skin together settle the colors, so these
    // steps have to run in this order before anything is painted.
    const int32_t mode = TPLPlate_GetDrawType(self);
    const TPLText t = Read(self);
    for (TPLPlate bar : {t.fVScrollBar, t.fHScrollBar})
        if (bar)
            TPLScrollBar_SetDrawType(bar, mode == PWS_CONTROL_DRAWTYPE_PLAIN ? PWS_CONTROL_DRAWTYPE_PLAIN : 0);
    const int32_t state = TPLText_GetState(self);
    TPLSkin* skin = GetSkin(self, state);
    TPLPlate_PrepareStateColors(self, mode, state, skin, TPLText_ResolveColors);
    const TPWSStateColors* colors = TPLPlate_GetStateColors(self);
    // Without prepared colors nothing of the field is painted.
    if (!colors)
        return;
    // The colors are copied so that painting, which may build lines and update the bars, does not
    // depend on the pointer staying good.
    const TPWSStateColors copy = *colors;
    if (mode == PWS_CONTROL_DRAWTYPE_PLAIN)
        DrawPlain(self, dc, pane, copy);
    else if (mode == PWS_CONTROL_DRAWTYPE_SKIN)
        DrawSkinned(self, dc, pane, skin, copy);
    else
        tovaDebugAssertFailPeer("draw mode", __FILE__, __LINE__, nullptr, nullptr);
}
