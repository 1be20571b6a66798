// Widget toolkit: the check box and radio button component.
//
// The page, not the check, decides what a press means (toggling, radio
// groups): the check forwards the pointer, shows a pressed look while it is
// down and takes the checked state back through attribute 1.
#include "tova/libplate/plcompo.h"

#include "tova/libplate/plgraph.h"
#include "tova/libplate/plpws.h"

namespace {

// Two independent bits: the page sets the first through the control description or attribute, the
// press look the second. A check can carry both at once.
constexpr uint32_t kCheckFlag_Checked = 0x1;
constexpr uint32_t kCheckFlag_Pressed = 0x2;

// Class style words: the colours, the class-wide box groups, then one set
// of box groups per shape.
constexpr int32_t kStyle_Fore = 0;
constexpr int32_t kStyle_Back = 1;
constexpr int32_t kStyle_ClassBoxes = 2;
// Each set is three groups of four words, so two shapes fill words 14 to 37 and the style has 38
// words, the count cleared in SetDefaultStyle.
constexpr int32_t kStyle_ShapeBoxes = 14;  // + 12 × shape

constexpr uint32_t kBoxEdgeColor = 0xAAAAAA;
constexpr int32_t kStyleId_Inset = 65;
constexpr int32_t kStyleId_Solid = 131;

using LockedCheck = TPLLockedExtension<TPLCheck>;

TPLCheck Read(TPLPlate self) { return TPLPlate_ReadExtension<TPLCheck>(self); }

// Changes the one flag and keeps the others; without an extension it does nothing.
void PutFlag(TPLPlate self, uint32_t flag, bool on)
{
    LockedCheck c(self);
    if (c)
        c->fFlags = on ? (c->fFlags | flag) : (c->fFlags & ~flag);
}

// The margins, border widths and paddings of a box-group set of the style.
void CopyBoxes(TPLPlate self, int32_t firstWord)
{
    const int32_t* style = TPLPlate_GetClassStyle(self);
    if (!style)
        return;
    // Margins, border widths and paddings lie one after another, four words each. A set starting
    // at 14 has them at 14, 18 and 22.
    TPLPlate_SetEdges(self, style + firstWord, style + firstWord + 4, style + firstWord + 8);
}


// ---- Class procedures ------------------------------------------------------------------------------

tova_bool CheckCreate(TPLPlate self)
{
    {
        // The lock ends with this scope, before CopyBoxes works on the check through its handle.
        LockedCheck c(self);
        if (!c)
            return tova_false;
        c->fShape = kPLCheck_CheckBox;
        c->fFlags = 0;
        c->fFont = nullptr;
        c->fControlKind = -1;
    }
    // The shape's own boxes replace these once CheckApplyInfo knows which shape the check has.
    CopyBoxes(self, kStyle_ClassBoxes);
    return tova_true;
}

// Nothing to release: the extension holds plain values and a font pointer it doesn't own.
void CheckTidy(TPLPlate) {}

// The client rectangle is a centred square inside the insets.
void CheckResize(TPLPlate self, int32_t width, int32_t height)
{
    // The size has to be set first, because the content rectangle read next is the one for the new
    // size.
    TPLPlate_SetSize(self, width, height);
    TRect r;
    TPLPlate_GetContentRect(self, &r);
    if (r.fWidth == r.fHeight)
        return;
    // The shorter side wins and the spare length is split. A 20 by 14 rectangle becomes 14 by 14,
    // moved 3 pixels right; an odd spare pixel ends up on the right or at the bottom.
    const int32_t side = r.fWidth < r.fHeight ? r.fWidth : r.fHeight;
    r.fX += (r.fWidth - side) / 2;
    r.fY += (r.fHeight - side) / 2;
    r.fWidth = r.fHeight = side;
    // The drawing code relies on this square: it takes the client's width as the side in both
    // directions.
    TPLPlate_SetContentRect(self, &r);
}

int32_t CheckApplyInfo(TPLPlate self, const TPWSControlDesc* info)
{
    // Kind 2 is a check box; every other kind is treated as a radio button.
    const int32_t shape = info->fKind == 2 ? kPLCheck_CheckBox : kPLCheck_Radio;
    {
        LockedCheck c(self);
        if (!c)
            return 1;
        c->fShape = shape;
        // Replaces just the checked bit, so a press in progress keeps its look.
        c->fFlags = info->fChecked ? (c->fFlags | kCheckFlag_Checked) : (c->fFlags & ~kCheckFlag_Checked);
        c->fFont = info->fFont;
        c->fControlKind = info->fKind;
    }
    // Needs the shape worked out above. It overwrites the class-wide edges set at creation.
    CopyBoxes(self, kStyle_ShapeBoxes + 12 * shape);
    TPLPlate_SetDisabledFlag(self, info->fDisabled != 0);
    TPLPlate_SetColorOverrides(self, info->fForeColor, info->fBackColor);
    return 1;
}

void CheckGetInfo(TPLPlate self, TPWSControlDesc* info)
{
    const TPLCheck check = Read(self);
    // Reports the kind as it was given, not the shape derived from it, so a kind other than 2
    // comes back unchanged.
    info->fKind = check.fControlKind;
    info->fChecked = (check.fFlags & kCheckFlag_Checked) ? 1 : 0;
    info->fFont = check.fFont;
}

tova_bool CheckSetAttribute(TPLPlate self, TPWSAttribute* a)
{
    switch (a->fCode) {
    case PWS_ATTR_CHECKED: {
        const bool checked = a->fValue[0] != 0;
        // The old state is read before the flag is written, so that setting the same value again
        // causes no redraw.
        const bool was = (Read(self).fFlags & kCheckFlag_Checked) != 0;
        PutFlag(self, kCheckFlag_Checked, checked);
        if (checked != was)
            TPLPlate_Invalidate(self);
        return tova_true;
    }
    case PWS_ATTR_COLORS:
        TPLPlate_SetColorOverrides(self, static_cast<uint32_t>(a->fValue[0]), static_cast<uint32_t>(a->fValue[1]));
        TPLPlate_Invalidate(self);
        return tova_true;
    // Only stored, with no redraw: a check draws no text, and its preferred size is measured with
    // the font of the request.
    case PWS_ATTR_FONT: {
        LockedCheck c(self);
        if (c)
            c->fFont = reinterpret_cast<void*>(a->fValue[0]);
        return tova_true;
    }
    case PWS_ATTR_SIZE: {
        const int32_t w = static_cast<int32_t>(a->fValue[0]), h = static_cast<int32_t>(a->fValue[1]);
        TRect b;
        TPLPlate_GetBounds(self, &b);
        // An unchanged size is skipped entirely, which spares both the layout of the square and a
        // redraw.
        if (w != b.fWidth || h != b.fHeight) {
            TPLPlate_Resize(self, w, h);
            TPLPlate_Invalidate(self);
        }
        return tova_true;
    }
    default:
        return tova_false;
    }
}

// The checked state comes back as 0 or 1 in word 0. For measuring, word 0 brings the address of a
// description and words 1 and 2 receive width and height.
tova_bool CheckGetAttribute(TPLPlate self, TPWSAttribute* a)
{
    switch (a->fCode) {
    case PWS_ATTR_CHECKED:
        a->fValue[0] = (Read(self).fFlags & kCheckFlag_Checked) ? 1 : 0;
        return tova_true;
    case PWS_ATTR_MEASURE: {
        const auto* request = reinterpret_cast<const TPWSControlDesc*>(a->fValue[0]);
        int32_t w = 0, h = 0;
        TPLCheck_PreferredSize(self, request, &w, &h);
        a->fValue[1] = w;
        a->fValue[2] = h;
        return tova_true;
    }
    default:
        return tova_false;
    }
}

using PressLook = PLCompo_PressLook<TPLCheck, kCheckFlag_Pressed>;

// ---- Drawing ---------------------------------------------------------------------------------------------

void DrawPlainBox(TPLPlate self, void* dc, const TRect& square, bool checked, uint32_t fore, uint32_t back)
{
    // Works from the outside in: a black outline, a sunken edge, the background, then the mark.
    // For a side of 13 the outline leaves 11 and the 1-pixel edge leaves 9. From 16 up the edge is
    // 2 wide, so 16 goes to 14 and then to 10.
    const int32_t side = square.fWidth;
    const int32_t c = side < 16 ? 1 : 2;
    TRect edge = square;
    // A box of 5 or less has no room for the outline; its sunken edge then starts at the outer
    // border.
    if (side > 5) {
        TRect inside = square;
        TRect_InsetEdges(&inside, 1, 1, 1, 1);
        PLPlate_DrawFrame(self, dc, &square, &inside, 0x000000, kStyleId_Solid);
        edge = inside;
    }
    TRect inner = edge;
    TRect_InsetEdges(&inner, c, c, c, c);
    PLPlate_DrawFrame(self, dc, &edge, &inner, static_cast<int32_t>(kBoxEdgeColor), kStyleId_Inset);
    PLPlate_FillRect(self, dc, &inner, back);
    if (!checked)
        return;
    // The inner square of a box above 5 has a side of at least 2, so its
    // middle third is never empty; below, it is at most 3 and filled whole.
    TRect mark = inner;
    if (side > 5) {
        const int32_t s = inner.fWidth;
        // Rounding twice keeps the mark near the middle: s = 9 gives d = 6, a 3-pixel mark at
        // offset 3; s = 10 also gives d = 6, but a 4-pixel mark at offset 3.
        const int32_t d = 2 * s / 3;
        mark = TRect{inner.fX + s / 3, inner.fY + s / 3, s - d, s - d};
    }
    PLPlate_FillRect(self, dc, &mark, fore);
}

void DrawPlainRadio(TPLPlate self, void* dc, const TRect& square, bool checked, uint32_t fore, uint32_t back)
{
    TRect b;
    TPLPlate_GetBounds(self, &b);
    // The centre comes from the whole bounds, while the radius comes from the client square.
    const int32_t cx = b.fX + b.fWidth / 2, cy = b.fY + b.fHeight / 2;
    // Radii up to 3, the smallest of 1 included, all draw at 3.
    int32_t r = square.fWidth / 2;
    int32_t dot = 0, offset = 0;
    if (r <= 3) {
        r = 3;
        dot = checked ? 2 : 0;
    } else {
        // The dot grows with the radius in whole numbers: r = 5 gives 3, r = 7 gives 4 and r = 10
        // gives 6. This branch starts at r = 4, where the dot is 2, so a checked radio button here
        // has a visible dot.
        dot = checked ? (r < 7 ? 3 * r / 5 : 2 * r / 3) : 0;
        // Shifts the background disc so that the rim is thicker at the left and top than at the
        // right and bottom.
        offset = 1;
    }
    // The rim is what remains of this black disc after the smaller background disc is painted over
    // it, so the two calls can't change places. The dot must come last.
    PLPlate_FillDisc(self, dc, cx, cy, r, 1, 0x000000);
    PLPlate_FillDisc(self, dc, cx + offset, cy + offset, r - 1, 1, back);
    if (dot > 0)
        PLPlate_FillDisc(self, dc, cx, cy, dot, 1, fore);
}

// Skin parts come in pairs: 0 and 1 are the mark and frame of a check box, 2 and 3 those of a
// radio button. The frame is drawn first, over the full bounds and only when there is a margin;
// the mark goes on top in the client square. A part without a skin is left out.
void DrawSkinned(TPLPlate self, void* dc, const TPLCheck& check, int32_t state, const TRect& client)
{
    TPLToolkit* toolkit = TPLPlate_GetGlobalContext(self);
    const TPLClass* cls = TPLPlate_GetClass(self);
    const bool box = check.fShape == kPLCheck_CheckBox;
    if (TPLPlate_HasMargin(self)) {
        TRect bounds;
        TPLPlate_GetBounds(self, &bounds);
        // The checked bit is masked out, so the frame looks the same checked or not; only the mark
        // shows the difference.
        if (TPLSkin* frame = TPLToolkit_GetSkin(toolkit, cls, state & ~PWS_STATEFLAG_CHECKED, box ? 1 : 3,
                                                client.fWidth))
            PLPlate_DrawSkin(self, dc, frame, &bounds);
    }
    if (TPLSkin* mark = TPLToolkit_GetSkin(toolkit, cls, state, box ? 0 : 2, client.fWidth))
        PLPlate_DrawSkin(self, dc, mark, &client);
}

void CheckDraw(TPLPlate self, void* dc, TPLPlate)
{
    TRect client;
    TPLPlate_GetContentRect(self, &client);
    if (client.fWidth <= 0)  // the client is a square
        return;
    const TPLCheck check = Read(self);
    const int32_t state = TPLCheck_DrawState(self);
    const int32_t drawType = TPLPlate_GetDrawType(self);
    TPLToolkit* toolkit = TPLPlate_GetGlobalContext(self);
    // The same part DrawSkinned uses for the mark, fetched here because preparing the colours
    // takes the skin too.
    const TPLSkin* skin =
        drawType == PWS_CONTROL_DRAWTYPE_SKIN
            ? TPLToolkit_GetSkin(toolkit, TPLPlate_GetClass(self), state,
                                 check.fShape == kPLCheck_CheckBox ? 0 : 2, client.fWidth)
            : nullptr;
    TPLPlate_PrepareStateColors(self, drawType, state, skin, TPLCheck_GetStateColors);
    if (drawType == PWS_CONTROL_DRAWTYPE_SKIN) {
        DrawSkinned(self, dc, check, state, client);
        return;
    }
    const TPWSStateColors* colors = TPLPlate_GetStateColors(self);
    // Without prepared colours the check is still drawn, black on white, whereas a button draws
    // nothing.
    const uint32_t fore = colors ? colors->fText : 0;
    const uint32_t back = colors ? colors->fBack : 0xFFFFFF;
    const bool checked = check.fFlags & kCheckFlag_Checked;
    if (check.fShape == kPLCheck_CheckBox)
        DrawPlainBox(self, dc, client, checked, fore, back);
    else
        DrawPlainRadio(self, dc, client, checked, fore, back);
}

void SetDefaultStyle(TPLClass* cls)
{
    int32_t* style = TPLClass_GetStyle(cls);
    if (!style)
        return;
    // Clears the two colours and all three box sets, 2 + 3 × 12 = 38 words. A default check
    // therefore has no margins, borders or paddings. A further shape would need 12 more words
    // here.
    for (int32_t i = 0; i < 38; ++i)
        style[i] = 0;
    style[kStyle_Fore] = 0x000000;
    style[kStyle_Back] = 0xC6C3C6;
}

}  // namespace

tova_bool TPLCheck_RegisterClass(TPLToolkit* toolkit)
{
    TPLClassProcs procs;
    TPLClassProcs_Clear(&procs);
    procs.fCreateProc = CheckCreate;
    procs.fTidyProc = CheckTidy;
    procs.fDrawProc = CheckDraw;
    // Keeps the client square on each resize; the drawing depends on it.
    procs.fResizeProc = CheckResize;
    procs.fGetNavigationProc = TPLPlate_EnabledInputFlags;
    procs.fApplyInfoProc = CheckApplyInfo;
    procs.fGetInfoProc = CheckGetInfo;
    procs.fSetAttributeProc = CheckSetAttribute;
    procs.fGetAttributeProc = CheckGetAttribute;
    PressLook::Install(&procs);
    const TPLClassShape shape = {static_cast<int32_t>(sizeof(TPLCheck)), PLATE_KIND_COMPONENT, PWS_CONTROLTYPE_CHECK,
                                 tova_false, tova_true};
    return PLCompo_MakeStyledClass(toolkit, &shape, &procs, SetDefaultStyle);
}

// One of pressed, disabled, focused or normal, tried in that order, with the checked bit added on
// top. A focused, checked box yields both bits, so code comparing the base state must mask the
// checked one out first.
int32_t TPLCheck_DrawState(TPLPlate self)
{
    TOVA_ASSERT(TPLPlate_IsClassId(self, PLATE_CLASSID_CHECK));
    const TPLCheck check = Read(self);
    int32_t state = PWS_STATEFLAG_NORMAL;
    if (check.fFlags & kCheckFlag_Pressed)
        state = PWS_STATEFLAG_PRESSED;
    else if (TPLPlate_IsDisabled(self))
        state = PWS_STATEFLAG_DISABLED;
    else if (TPLPlate_IsFocused(self))
        state = PWS_STATEFLAG_FOCUSED;
    if (check.fFlags & kCheckFlag_Checked)
        state |= PWS_STATEFLAG_CHECKED;
    return state;
}

void TPLCheck_GetStateColors(TPLPlate self, TPWSStateColors* out, int32_t, int32_t state, uint32_t)
{
    const int32_t* style = TPLPlate_GetClassStyle(self);
    const uint32_t fore = TPLPlate_GetTextColor(self);
    const uint32_t back = TPLPlate_GetBackColor(self);
    out->fText = fore != kPL_NoColor ? fore : (style ? static_cast<uint32_t>(style[kStyle_Fore]) : 0);
    out->fBack = back != kPL_NoColor ? back : (style ? static_cast<uint32_t>(style[kStyle_Back]) : 0xC6C3C6);
    // Masking makes a checked, disabled check count as disabled as well. The shift applies to both
    // colours after they are chosen, so it also affects colours set by the page.
    if ((state & ~PWS_STATEFLAG_CHECKED) == PWS_STATEFLAG_DISABLED) {
        out->fText = PLPlate_AddGray(out->fText, -64);
        out->fBack = PLPlate_AddGray(out->fBack, -64);
    }
    TPLPlate_GetDefaultBorderColors(self, out->fEdge);
}

// The square is as high as one line of the request's font, plus the insets: a line of 16 with edge
// totals of 2 on each side gives 20 by 20. Without a request only the insets remain.
void TPLCheck_PreferredSize(TPLPlate self, const TPWSControlDesc* request, int32_t* outWidth, int32_t* outHeight)
{
    int32_t e[4];
    TPLPlate_GetEdgeTotals(self, e);
    const TPLPlate pane = request && request->fOwnerPane ? request->fOwnerPane : TPLPlate_GetParent(self);
    const int32_t h = request ? TPLPlate_GetLineHeight(pane, request->fFont) : 0;
    *outWidth = h + e[1] + e[3];
    *outHeight = h + e[0] + e[2];
}

tova_bool TPLCheck_IsChecked(TPLPlate self) { return (Read(self).fFlags & kCheckFlag_Checked) ? tova_true : tova_false; }
tova_bool TPLCheck_IsPressed(TPLPlate self) { return PressLook::Is(self) ? tova_true : tova_false; }
int32_t TPLCheck_GetShape(TPLPlate self) { return Read(self).fShape; }
