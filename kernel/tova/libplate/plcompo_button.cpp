// Widget toolkit: the push-button component.
//
// A button shows the page's submit, reset and push buttons and the browse
// button of a file select. It fires nothing itself: the page decides what a
// press means from the pointer events the button forwards.
#include "tova/libplate/plcompo.h"

#include <cstring>

#include "tova/libplate/plgraph.h"
#include "tova/libplate/plpws.h"
#include "tova/libtova/string/tova_string.h"

namespace {

// Bit of fFlags given to the press-look template below. The draw state, the label's shift and the
// frame's look all read it, so they change together on a press.
constexpr uint32_t kButtonFlag_Pressed = 0x1;

// Class style words: the colours, four box groups, then the button colours.
constexpr int32_t kStyle_Fore = 0;
constexpr int32_t kStyle_Back = 1;
// Each box group takes four words, one per edge: margins are words 2 to 5, border widths 6 to 9,
// paddings 10 to 13, and so on up to the border colours in 18 to 21. The label colours follow at
// 22.
constexpr int32_t kStyle_Margin = 2;
constexpr int32_t kStyle_BorderWidth = 6;
constexpr int32_t kStyle_Padding = 10;
constexpr int32_t kStyle_BorderStyle = 14;
constexpr int32_t kStyle_BorderColor = 18;
constexpr int32_t kStyle_LabelShadow = 22;
constexpr int32_t kStyle_DisabledLabel = 23;
constexpr int32_t kStyle_DisabledShadow = 24;
constexpr int32_t kStyle_PressedLabel = 25;
constexpr int32_t kStyle_FocusedLabel = 26;

// Values for the label's alignment and for the look of the frame, passed on as they are to the
// text and frame drawing calls.
constexpr int32_t kStyleId_Center = 25;
constexpr int32_t kStyleId_Inset = 65;
constexpr int32_t kStyleId_Outset = 104;

using LockedButton = TPLLockedExtension<TPLButton>;

// A copy by value: writing to it doesn't reach the button, and its label handle is still the
// button's own, so a reader must not free it.
TPLButton Read(TPLPlate self) { return TPLPlate_ReadExtension<TPLButton>(self); }



// Measured in the label's character set, as it is drawn in it.
int32_t TextWidth(TPLPlate pane, void* font, TString text, int32_t charset)
{
    // A button without a label measures 0 wide.
    if (!text)
        return 0;
    const int32_t length = TString_Length(text);
    const auto* bytes = static_cast<const char*>(tova_std_vhandle_lock(text));
    // The lock can yield no bytes; the width is then 0, and the unlock below runs in both cases.
    const int32_t width = bytes ? TPLPlate_MeasureText(pane, font, bytes, length, charset) : 0;
    tova_std_vhandle_unlock(text);
    return width;
}

// Refreshes the cached width that TPLButton_GetSize reports. It must run after each change of
// label, font or character set. The measuring works on a copy with no lock held; a second, short
// lock stores the result.
void MeasureLabel(TPLPlate self)
{
    const TPLButton button = Read(self);
    const int32_t width = TextWidth(PLCompo_MeasurePane(self), button.fFont, button.fLabel, button.fCharset);
    LockedButton b(self);
    if (b)
        b->fTextWidth = width;
}

// The copy of a label; false, with the old label kept, when memory runs out.
bool StoreLabel(TPLPlate self, const char* text, int32_t length)
{
    // Null text is stored with length 0, whatever length came with it, so emptying a label takes
    // the same path as setting one.
    const TString copy = String_NewSS(text ? text : "", text ? length : 0);
    if (!copy)
        return false;
    TString old;
    {
        LockedButton b(self);
        if (!b) {
            // The button has not taken the copy over yet, so it would leak if it were not freed
            // here.
            tova_std_vhandle_free(copy);
            return false;
        }
        // Under the lock the handles are only swapped. The old string is freed after the scope
        // ends, when the button no longer refers to it.
        old = b->fLabel;
        b->fLabel = copy;
    }
    if (old)
        tova_std_vhandle_free(old);
    // The cached width still belongs to the old label until this runs.
    MeasureLabel(self);
    return true;
}

// Word 0 is the text pointer and word 1 its length. A length of 0 or less counts as not given, so
// "OK" with 0 yields 2. This differs from fValueLength in a control description, where 0 is a real
// length and only a negative one asks for counting.
int32_t AttributeLength(const TPWSAttribute* a)
{
    const auto* text = reinterpret_cast<const char*>(a->fValue[0]);
    if (!text)
        return 0;
    return a->fValue[1] > 0 ? static_cast<int32_t>(a->fValue[1]) : static_cast<int32_t>(std::strlen(text));
}

// Edge totals run around the box: entries 1 and 3 are the horizontal sides, 0 and 2 the vertical
// ones. Totals of {1, 2, 3, 4} give 6 across and 4 down.
void Insets(TPLPlate self, int32_t* outHorizontal, int32_t* outVertical)
{
    int32_t e[4];
    TPLPlate_GetEdgeTotals(self, e);
    *outHorizontal = e[1] + e[3];
    *outVertical = e[0] + e[2];
}

// ---- Class procedures ---------------------------------------------------------------------------------

tova_bool ButtonCreate(TPLPlate self)
{
    {
        // The inner scope drops the lock before the box groups are applied, since that call works
        // on the button through its handle again.
        LockedButton b(self);
        if (!b)
            return tova_false;
        *b.get() = TPLButton{};
        // -1 marks character set and control kind as not set; the zeros of the fresh record could
        // be mistaken for real values. ButtonApplyInfo replaces both.
        b->fCharset = -1;
        b->fControlKind = -1;
        b->fAlign = kStyleId_Center;
    }
    if (const int32_t* style = TPLPlate_GetClassStyle(self))
        PLCompo_ApplyBoxGroups(self, style, kStyle_Margin);
    return tova_true;
}

// Releases the one thing the extension owns, its label string. The font is only a borrowed pointer
// and stays untouched.
void ButtonTidy(TPLPlate self)
{
    TString label;
    {
        LockedButton b(self);
        if (!b)
            return;
        label = b->fLabel;
        // With the field cleared before the string is freed, a later read finds no label, and a
        // second call has nothing to free.
        b->fLabel = tova_vhandle_nil;
    }
    if (label)
        tova_std_vhandle_free(label);
}

// The order matters: the character set is stored first because StoreLabel measures with it, and
// the font comes after the label so that the final width is taken in the new font. Returns 0 when
// the extension or the label's memory is not to be had.
int32_t ButtonApplyInfo(TPLPlate self, const TPWSControlDesc* info)
{
    {
        LockedButton b(self);
        if (!b)
            return 0;
        b->fControlKind = info->fKind;
        b->fCharset = info->fCharset;
    }
    // A description without a value leaves the present label in place.
    if (info->fValue) {
        const int32_t length =
            info->fValueLength >= 0 ? info->fValueLength : static_cast<int32_t>(std::strlen(info->fValue));
        if (!StoreLabel(self, info->fValue, length))
            return 0;
    }
    // Measures the label again, or 0 without one.
    TPLButton_SetFont(self, info->fFont);
    TPLPlate_SetColorOverrides(self, info->fForeColor, info->fBackColor);
    return 1;
}

void ButtonGetInfo(TPLPlate self, TPWSControlDesc* info)
{
    const TPLButton button = Read(self);
    info->fFont = button.fFont;
    info->fCharset = button.fCharset;
    info->fKind = button.fControlKind;
    // The label stays in its string (TPLButton_GetLabel): a relocatable
    // block's address must not outlive this call.
    info->fValue = nullptr;
    // -1 tells "no label" apart from a label of length 0.
    info->fValueLength = button.fLabel ? TString_Length(button.fLabel) : -1;
}

// Returns true for a code it handles and false for one it doesn't know. PWS_ATTR_VALUE can also
// return false, when the new label could not be stored.
tova_bool ButtonSetAttribute(TPLPlate self, TPWSAttribute* a)
{
    switch (a->fCode) {
    case PWS_ATTR_VALUE:
        return TPLButton_SetLabel(self, reinterpret_cast<const char*>(a->fValue[0]), AttributeLength(a));
    // A button keeps no checked state. This code asks for the focus and redraws; neither the
    // attribute's value nor the outcome of the focus request is looked at.
    case PWS_ATTR_CHECKED:
        (void)TPLPlate_Focus(self);
        TPLPlate_Invalidate(self);
        return tova_true;
    case PWS_ATTR_COLORS:
        TPLPlate_SetColorOverrides(self, static_cast<uint32_t>(a->fValue[0]), static_cast<uint32_t>(a->fValue[1]));
        TPLPlate_Invalidate(self);
        return tova_true;
    case PWS_ATTR_FONT:
        TPLButton_SetFont(self, reinterpret_cast<void*>(a->fValue[0]));
        return tova_true;
    case PWS_ATTR_SIZE:
        TPLPlate_Resize(self, static_cast<int32_t>(a->fValue[0]), static_cast<int32_t>(a->fValue[1]));
        TPLPlate_Invalidate(self);
        return tova_true;
    case PWS_ATTR_ALIGN: {
        const int32_t align = static_cast<int32_t>(a->fValue[0]);
        // Carries the result out of the lock's scope, so that the redraw is requested with the
        // lock released and only for a real change.
        bool changed = false;
        {
            LockedButton b(self);
            if (b && b->fAlign != align) {
                b->fAlign = align;
                changed = true;
            }
        }
        if (changed)
            TPLPlate_Invalidate(self);
        return tova_true;
    }
    default:
        return tova_false;
    }
}

// Only measuring is answered. Word 0 brings the address of a control description, which may be
// null; words 1 and 2 take back width and height.
tova_bool ButtonGetAttribute(TPLPlate self, TPWSAttribute* a)
{
    if (a->fCode != PWS_ATTR_MEASURE)
        return tova_false;
    int32_t w = 0, h = 0;
    TPLButton_MeasureRequest(self, reinterpret_cast<const TPWSControlDesc*>(a->fValue[0]), &w, &h);
    a->fValue[1] = w;
    a->fValue[2] = h;
    return tova_true;
}

using PressLook = PLCompo_PressLook<TPLButton, kButtonFlag_Pressed>;

// ---- Drawing --------------------------------------------------------------------------------------------

void DrawLabel(TPLPlate self, void* dc, TPLPlate pane, const TPLButton& button, int32_t state,
               const TPWSStateColors& colors)
{
    // Leaving before the clip is set keeps each PLPlate_ClipTo below paired with its
    // PWS_RestoreClip.
    if (!button.fLabel)
        return;
    TRect client;
    TPLPlate_GetContentRect(self, &client);
    int32_t x = client.fX, y = client.fY;
    // A pressed label moves one pixel right and down, following the sunken frame.
    if (button.fFlags & kButtonFlag_Pressed) {
        ++x;
        ++y;
    }
    // Centres the line vertically: a 14-pixel line in a 20-pixel client starts 3 pixels down. A
    // line as tall as the client or taller starts at its top and is cut off by the clip.
    if (button.fTextHeight < client.fHeight)
        y += (client.fHeight - button.fTextHeight) / 2;
    TRect saved;
    PLPlate_ClipTo(self, dc, &client, &saved);
    const int32_t length = TString_Length(button.fLabel);
    const auto* text = static_cast<const char*>(tova_std_vhandle_lock(button.fLabel));
    if (text) {
        // The shadow goes first, one pixel right and down, so that the label drawn next covers it
        // where the two overlap.
        if (state == PWS_STATEFLAG_DISABLED)
            TPLPlate_DrawTextAligned(self, button.fAlign, pane, dc, button.fFont, text, length, button.fCharset, x + 1,
                                     y + 1, client.fWidth, button.fTextHeight, TPLButton_ShadowColor(&colors), 0);
        TPLPlate_DrawTextAligned(self, button.fAlign, pane, dc, button.fFont, text, length, button.fCharset, x, y,
                                 client.fWidth, button.fTextHeight, colors.fText, 0);
    }
    tova_std_vhandle_unlock(button.fLabel);
    PWS_RestoreClip(self, dc, &saved);
}

void ButtonDraw(TPLPlate self, void* dc, TPLPlate pane)
{
    const TPLButton button = Read(self);
    const int32_t state = TPLButton_DrawState(self);
    const int32_t drawType = TPLPlate_GetDrawType(self);
    TRect r;
    TPLPlate_GetBorderBox(self, &r);
    // The skin is looked up by state and by the height of the border box. It can be null, and then
    // only the label is drawn in skin mode.
    TPLSkin* skin = drawType == PWS_CONTROL_DRAWTYPE_SKIN
                        ? TPLToolkit_GetSkin(TPLPlate_GetGlobalContext(self), TPLPlate_GetClass(self), state, 0,
                                             r.fHeight)
                        : nullptr;
    // Has to precede TPLPlate_GetStateColors, whose colours serve the face, the frame and the
    // label.
    TPLPlate_PrepareStateColors(self, drawType, state, skin, TPLButton_GetStateColors);
    const TPWSStateColors* colors = TPLPlate_GetStateColors(self);
    if (!colors)
        return;
    if (drawType == PWS_CONTROL_DRAWTYPE_SKIN) {
        if (skin)
            PLPlate_DrawSkin(self, dc, skin, &r);
    } else {
        PLPlate_FillRect(self, dc, &r, colors->fBack);
        // Below 5 pixels on either side only the face is filled. With borders 2 wide, a side of 5
        // still leaves 5 - 2 - 2 = 1 pixel inside the frame.
        if (r.fWidth >= 5 && r.fHeight >= 5) {
            TRect inner = r;
            {
                // Locked just to read the border widths. Should the lock fail, the inner rectangle
                // stays equal to the outer one.
                TPLLockedPlate p(self);
                if (p)
                    TRect_InsetEdges(&inner, p->fBorderWidth[0], p->fBorderWidth[1], p->fBorderWidth[2],
                                     p->fBorderWidth[3]);
            }
            const int32_t look = (button.fFlags & kButtonFlag_Pressed) ? kStyleId_Inset : kStyleId_Outset;
            const int32_t styles[4] = {look, look, look, look};
            int32_t edges[4];
            for (int32_t i = 0; i < 4; ++i)
                edges[i] = static_cast<int32_t>(colors->fEdge[i]);
            PWS_DrawFrame(self, dc, &r, &inner, edges, styles);
        }
    }
    DrawLabel(self, dc, pane, button, state, *colors);
}

// The box helpers are given a single starting word and find the other groups by position, so a
// constant moved out of order must stop the build here.
static_assert(PLCompo_BoxWordsInOrder(kStyle_Fore, kStyle_Margin, kStyle_BorderWidth, kStyle_Padding, kStyle_BorderStyle,
                                      kStyle_BorderColor));

// Fills words 0 to 21 through the box helper and 22 to 26 by hand. TPLButton_GetStateColors
// repeats these colours as its fallbacks for a class without a style, so change both together.
void SetDefaultStyle(TPLClass* cls)
{
    int32_t* style = TPLClass_GetStyle(cls);
    if (!style)
        return;
    PLCompo_SetBoxDefaults(style, kStyle_Fore, {0x000000, 0xC6C3C6, 0, 2, 2, kStyleId_Outset, 0xAAAAAA});
    style[kStyle_LabelShadow] = 0xC6C3C6;
    style[kStyle_DisabledLabel] = 0xA0A0A0;
    // The same colour as the default face, so on that face a disabled label shows no visible
    // shadow.
    style[kStyle_DisabledShadow] = 0xC6C3C6;
    style[kStyle_PressedLabel] = 0xFFFFFF;
    style[kStyle_FocusedLabel] = 0xFFFFFF;
}

}  // namespace

tova_bool TPLButton_RegisterClass(TPLToolkit* toolkit)
{
    TPLClassProcs procs;
    TPLClassProcs_Clear(&procs);
    procs.fCreateProc = ButtonCreate;
    procs.fTidyProc = ButtonTidy;
    procs.fDrawProc = ButtonDraw;
    procs.fGetNavigationProc = TPLPlate_EnabledInputFlags;
    procs.fApplyInfoProc = ButtonApplyInfo;
    procs.fGetInfoProc = ButtonGetInfo;
    procs.fSetAttributeProc = ButtonSetAttribute;
    procs.fGetAttributeProc = ButtonGetAttribute;
    // Comes after TPLClassProcs_Clear, which would otherwise wipe the entries it installs.
    PressLook::Install(&procs);
    const TPLClassShape shape = {static_cast<int32_t>(sizeof(TPLButton)), PLATE_KIND_COMPONENT,
                                 PWS_CONTROLTYPE_BUTTON, tova_false, tova_true};
    return PLCompo_MakeStyledClass(toolkit, &shape, &procs, SetDefaultStyle);
}

// Picks exactly one state: disabled wins over pressed, and pressed over focused. A check ranks
// pressed above disabled instead.
int32_t TPLButton_DrawState(TPLPlate self)
{
    TOVA_ASSERT(TPLPlate_IsClassId(self, PLATE_CLASSID_BUTTON));
    if (TPLPlate_IsDisabled(self))
        return PWS_STATEFLAG_DISABLED;
    if (Read(self).fFlags & kButtonFlag_Pressed)
        return PWS_STATEFLAG_PRESSED;
    if (TPLPlate_IsFocused(self))
        return PWS_STATEFLAG_FOCUSED;
    return PWS_STATEFLAG_NORMAL;
}

void TPLButton_GetStateColors(TPLPlate self, TPWSStateColors* out, int32_t, int32_t state, uint32_t)
{
    const int32_t* style = TPLPlate_GetClassStyle(self);
    auto word = [&](int32_t i, uint32_t fallback) { return style ? static_cast<uint32_t>(style[i]) : fallback; };
    const uint32_t fore = TPLPlate_GetTextColor(self);
    const uint32_t back = TPLPlate_GetBackColor(self);
    // This text colour, the page's or the style's, lasts only in the normal state; the other three
    // replace it below.
    out->fText = fore != kPL_NoColor ? fore : word(kStyle_Fore, 0);
    if (back == kPL_NoColor) {
        out->fBack = word(kStyle_Back, 0xC6C3C6);
        if (state == PWS_STATEFLAG_DISABLED)
            out->fText = word(kStyle_DisabledLabel, 0xA0A0A0);
        else if (state == PWS_STATEFLAG_FOCUSED)
            out->fText = word(kStyle_FocusedLabel, 0xFFFFFF);
        else if (state == PWS_STATEFLAG_PRESSED)
            out->fText = word(kStyle_PressedLabel, 0xFFFFFF);
    } else {
        // Once the page sets a background, the label colours for the special states are computed
        // from it, and the style's words for them are not used.
        out->fBack = back;
        if (state == PWS_STATEFLAG_DISABLED)
            out->fText = PLPlate_DarkenColor(back);
        else if (state == PWS_STATEFLAG_FOCUSED || state == PWS_STATEFLAG_PRESSED)
            out->fText = PLPlate_SelectionTextColor(back);
    }
    // This slot holds the label's shadow; TPLButton_ShadowColor reads it back from the same place.
    out->fStates[0][0] =
        state == PWS_STATEFLAG_DISABLED ? word(kStyle_DisabledShadow, 0xC6C3C6) : word(kStyle_LabelShadow, 0xC6C3C6);
    for (int32_t i = 0; i < 4; ++i)
        out->fEdge[i] = word(kStyle_BorderColor + i, 0xAAAAAA);
}

uint32_t TPLButton_ShadowColor(const TPWSStateColors* colors) { return colors->fStates[0][0]; }

tova_bool TPLButton_SetLabel(TPLPlate self, const char* text, int32_t length)
{
    TOVA_ASSERT(TPLPlate_IsClassId(self, PLATE_CLASSID_BUTTON));
    if (!StoreLabel(self, text, text ? length : 0))
        return tova_false;
    TPLPlate_Invalidate(self);
    return tova_true;
}

// Hands out the button's own string, not a copy. The caller must not free it, and the handle dies
// with the next successful label change or when the button is tidied. Nil while no label is set.
TString TPLButton_GetLabel(TPLPlate self)
{
    TOVA_ASSERT(TPLPlate_IsClassId(self, PLATE_CLASSID_BUTTON));
    return Read(self).fLabel;
}

void TPLButton_SetFont(TPLPlate self, void* font)
{
    TOVA_ASSERT(TPLPlate_IsClassId(self, PLATE_CLASSID_BUTTON));
    // Line height and label width are both cached for the font, so both are renewed here: the
    // height before the lock is taken, the width after it is released.
    const int32_t height = TPLPlate_GetLineHeight(PLCompo_MeasurePane(self), font);
    {
        LockedButton b(self);
        if (!b)
            return;
        b->fFont = font;
        b->fTextHeight = height;
    }
    MeasureLabel(self);
}

// Uses the cached text size and measures nothing: text of 40 by 14 with edge totals of 4 on each
// side gives 48 by 22.
void TPLButton_GetSize(TPLPlate self, int32_t* outWidth, int32_t* outHeight)
{
    TOVA_ASSERT(TPLPlate_IsClassId(self, PLATE_CLASSID_BUTTON));
    const TPLButton button = Read(self);
    int32_t h = 0, v = 0;
    Insets(self, &h, &v);
    *outWidth = button.fTextWidth + h;
    *outHeight = button.fTextHeight + v;
}

// Sizes a button from a description, not from this button's own label or font; only the insets are
// its own. Without a request the result is the bare insets, and without a value the width is the
// insets but the height still counts one line.
void TPLButton_MeasureRequest(TPLPlate self, const TPWSControlDesc* request, int32_t* outWidth, int32_t* outHeight)
{
    TOVA_ASSERT(TPLPlate_IsClassId(self, PLATE_CLASSID_BUTTON));
    int32_t h = 0, v = 0;
    Insets(self, &h, &v);
    const TPLPlate pane = request && request->fOwnerPane ? request->fOwnerPane : PLCompo_MeasurePane(self);
    int32_t width = 0;
    if (request && request->fValue) {
        const int32_t length =
            request->fValueLength >= 0 ? request->fValueLength : static_cast<int32_t>(std::strlen(request->fValue));
        width = TPLPlate_MeasureText(pane, request->fFont, request->fValue, length, request->fCharset);
    }
    *outWidth = width + h;
    *outHeight = (request ? TPLPlate_GetLineHeight(pane, request->fFont) : 0) + v;
}

tova_bool TPLButton_IsPressed(TPLPlate self)
{
    return PressLook::Is(self) ? tova_true : tova_false;
}
