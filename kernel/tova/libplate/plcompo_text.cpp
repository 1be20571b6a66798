// Widget toolkit: the text component: the record, the value and its limits, the class procedures, attributes, editing hooks and events.
//
// A field never edits its value: activating it opens the host's editor
// through the begin-editing hook, and the host sets the edited text back as
// a new value. Whatever a value is set from, it is cut to the field's limits
// here, at a character boundary. Wrapping, scrolling and drawing are in
// plcompo_text_draw.cpp.
#include "tova/libplate/plcompo_text.h"

#include <cstring>
#include <initializer_list>

#include "tova/libplate/plcompo.h"
#include "tova/libplate/plcompo_scrollbar.h"
#include "tova/libplate/plcontext.h"
#include "tova/libplate/plgraph.h"
#include "tova/libtova/i18n/tova_charset_decode.h"
#include "tova/libtova/string/tova_string.h"
#include "tova/libwww/browser/tova_browser.h"

#include "plcompo_text_internal.h"

namespace {

// Implements the text class: its record, its two scroll bars, and the procedures the toolkit
// calls. TextCreate builds the bars and the line table, TextApplyInfo fills the record from a
// description, and TPLText_SetValue is the one place where a value is cut and stored. Whatever may
// alter the wrapping of a multi-line field only clears PLTEXT_FLAG_LINES_VALID; no lines are
// rebuilt here. Owned strings are swapped under the record's lock and the old ones freed after it.
// Pointer events go to the listener first, with PLTEXT_FLAG_ROUTING keeping a press on a bar from
// opening the editor.
constexpr int32_t kShiftJIS = 1;
constexpr int32_t kCursorText = 12;

using LockedText = TPLLockedExtension<TPLText>;

// The copy holds handles, not the text behind them, so its fTextValue goes stale once a new value
// is set.
TPLText Read(TPLPlate self) { return TPLPlate_ReadExtension<TPLText>(self); }

void PutFlag(TPLPlate self, uint32_t flag, bool on)
{
    LockedText t(self);
    if (t)
        t->fTextFlags = on ? (t->fTextFlags | flag) : (t->fTextFlags & ~flag);
}

// The character limit of an unconverted value: the smaller of the field's
// and the configuration's when both are set, else whichever is.
int32_t CharLimit(int32_t maxChars, int32_t defaultMaxChars)
{
    // Limits 50 and 20 give 20, and -1 with 20 gives 20. When both are -1 the result is -1, which
    // TPLText_CountKeepBytes takes as no limit.
    if (maxChars > 0 && defaultMaxChars > 0)
        return maxChars < defaultMaxChars ? maxChars : defaultMaxChars;
    if (maxChars <= 0)
        return defaultMaxChars;
    return maxChars;
}

// A copy of the text in another character set (a plain copy for the same one); nil when it cannot be made.
TString Converted(const char* text, int32_t length, int32_t target, int32_t source)
{
    if (target == source)
        return String_NewSS(text, length);
    TString out = String_NewSS("", 0);
    if (!out)
        return out;
    TStringCookie cookie;
    TStringCookie_Open(out, &cookie);
    // The cookie is closed whether or not the conversion worked, and before the string is freed or
    // returned. A failed conversion gives nil, never a partial text.
    const bool made = TStringCookie_AppendConvertedSS(out, &cookie, text, length, target, source, nullptr);
    (void)TStringCookie_Close(out, &cookie);
    if (!made) {
        tova_std_vhandle_free(out);
        return tova_vhandle_nil;
    }
    return out;
}

// In the first browser mode the limits are those of the Shift_JIS form of
// the value: the text is counted there and the kept bytes go back.
TString CutConverted(const TPLText& t, const char* text, int32_t length)
{
    const TString sjis = Converted(text, length, kShiftJIS, t.fCharset);
    if (!sjis)
        return sjis;
    // Here fMaxChars limits bytes of the converted text, while fDefaultMaxChars still counts
    // characters. With 20 converted bytes, fMaxChars 11 and no fMaxLength the byte limit is 11;
    // for two-byte characters five are kept, 10 bytes, because a sixth would end at 12.
    int32_t byteLimit = TString_Length(sjis);
    if (t.fMaxChars > 0 && t.fMaxChars < byteLimit)
        byteLimit = t.fMaxChars;
    if (t.fMaxLength > 0 && t.fMaxLength < byteLimit)
        byteLimit = t.fMaxLength;
    const auto* bytes = static_cast<const char*>(tova_std_vhandle_lock(sjis));
    TString out = tova_vhandle_nil;
    if (bytes) {
        const int32_t keep =
            TPLText_CountKeepBytes(bytes, TString_Length(sjis), kShiftJIS, byteLimit, t.fDefaultMaxChars);
        out = Converted(bytes, keep, t.fCharset, kShiftJIS);
    }
    tova_std_vhandle_unlock(sjis);
    tova_std_vhandle_free(sjis);
    return out;
}

// A new scroll bar of the field, hidden until the field's lines need it.
TPLPlate NewBar(TPLPlate self, bool vertical)
{
    TPL* pl = TPLPlate_GetPL(self);
    const TPLPlate bar = pl ? TPLPlate_New(pl, PLATE_CLASSID_SCROLLBAR) : kPLPlate_Nil;
    if (!bar)
        return bar;
    const int32_t* style = TPLPlate_GetClassStyle(self);
    // The callback gets the field's id as its user word, which tells it whose bar is moving.
    TPLScrollBar_SetScrollProc(bar, vertical ? TPLText_OnVScroll : TPLText_OnHScroll, static_cast<intptr_t>(self.fId));
    TPLScrollBar_SetLineStep(bar, 1);
    TPLScrollBar_SetCorner(bar, tova_true);
    // Width and minimum knob size come from the text class's style and replace what the bar took
    // from its own class. BarApplyInfo sizes the bar by its width, so the width goes in first.
    TPLScrollBar_SetBarWidth(bar, style ? style[kPLTextStyle_BarWidth] : 0);
    TPLScrollBar_SetKnobMinSize(bar, style ? style[kPLTextStyle_BarWidth + 1] : 0);
    TPLPlate_SetVisible(bar, tova_false);
    TPWSControlInfo info{};
    info.fVertical = vertical ? 1 : 0;
    if (!TPLPlate_SetAttributes(bar, &info)) {
        TPLPlate_Delete(bar);
        return kPLPlate_Nil;
    }
    return bar;
}

// Accepts a nil bar, so a half-finished TextCreate can call it freely. TextApplyInfo may have put
// the bar in the owner's pane, so it is taken out of its parent before it is deleted.
void DeleteBar(TPLPlate bar)
{
    if (!bar)
        return;
    TPLPlate_SetParent(bar, kPLPlate_Nil);
    TPLPlate_Delete(bar);
}

// ---- Class procedures ---------------------------------------------------------------------------------

tova_bool TextCreate(TPLPlate self)
{
    // Each step runs only if the one before it worked, so a nil line table stands for a failure
    // anywhere in the chain. The clean-up then deletes whichever bars were made.
    const TPLPlate vbar = NewBar(self, true);
    const TPLPlate hbar = vbar ? NewBar(self, false) : kPLPlate_Nil;
    const tova_vhandle lines = hbar ? tova_std_vhandle_zeroalloc(kPLText_LinesPerBlock * sizeof(TPLTextLine))
                                    : tova_vhandle_nil;
    if (!lines) {
        DeleteBar(hbar);
        DeleteBar(vbar);
        return tova_false;
    }
    TPLToolkit* toolkit = TPLPlate_GetGlobalContext(self);
    const TBrowser* browser = TPLPlate_GetBrowser(self);
    {
        LockedText t(self);
        if (!t) {
            tova_std_vhandle_free(lines);
            DeleteBar(hbar);
            DeleteBar(vbar);
            return tova_false;
        }
        *t.get() = TPLText{};
        // The empty record counts as wrapped, since there is no text yet. The -1 values mean not
        // set; for fMaxChars that lets the configured limit apply.
        t->fTextFlags = PLTEXT_FLAG_LINES_VALID;
        t->fInputType = -1;
        t->fCharset = -1;
        t->fMaxChars = -1;
        t->fMaxLength = TPLToolkit_ConfigValue(toolkit, kPLConfig_TextMaxLength);
        t->fDefaultMaxChars = TPLToolkit_ConfigValue(toolkit, kPLConfig_TextMaxChars);
        t->fLineTable = lines;
        // Must agree with the single block of kPLText_LinesPerBlock entries allocated above.
        t->fLineBlocks = 1;
        t->fVScrollBar = vbar;
        t->fHScrollBar = hbar;
        t->fAlign = kPLText_AlignLeft;
        t->fOverflow = kPLText_OverflowAuto;
        // Fixed at creation from the lowest bit of the browser's mode word. It selects the cutting
        // rule in TPLText_SetValue, and without a browser it is 0.
        t->fConvert = browser && (browser->fModeWord & 1) ? 1 : 0;
    }
    if (const int32_t* style = TPLPlate_GetClassStyle(self))
        PLCompo_ApplyBoxGroups(self, style, kPLTextStyle_Margin);
    return tova_true;
}

void TextTidy(TPLPlate self)
{
    TPLText t;
    {
        // The record gives up its handles under the lock, and they are freed only afterwards from
        // the local copy. Code that reads the record while the bars are being deleted finds nil
        // and no freed handle.
        LockedText l(self);
        if (!l)
            return;
        t = *l.get();
        l->fLineTable = l->fTextValue = l->fInfoString = tova_vhandle_nil;
        l->fLineBlocks = 0;
        l->fVScrollBar = l->fHScrollBar = kPLPlate_Nil;
    }
    for (tova_vhandle h : {t.fLineTable, t.fTextValue, t.fInfoString})
        if (h)
            tova_std_vhandle_free(h);
    DeleteBar(t.fVScrollBar);
    DeleteBar(t.fHScrollBar);
}

// Works from a copy of the record, so no lock is held while the bars' own procedures run. A bar
// that is nil is passed over.
void ForBars(TPLPlate self, void (*each)(TPLPlate bar, intptr_t), intptr_t word)
{
    const TPLText t = Read(self);
    for (TPLPlate bar : {t.fVScrollBar, t.fHScrollBar})
        if (bar)
            each(bar, word);
}

void BarDisabled(TPLPlate bar, intptr_t disabled)
{
    TPWSAttribute a{PWS_ATTR_DISABLED, {disabled}};
    (void)TPLPlate_SetProperty(bar, &a);
}

// Clears the editing flag directly and not through TPLText_SetEditing, so no
// TPLPlate_NotifyEditing call is made. Both scroll bars then follow the field's state.
void TextSetDisabled(TPLPlate self, tova_bool disabled)
{
    // The host's editor is already gone when a field is disabled under it.
    PutFlag(self, PLTEXT_FLAG_EDITING, false);
    TPLPlate_SetDisabledFlag(self, disabled);
    ForBars(self, BarDisabled, disabled ? 1 : 0);
}

void TextShow(TPLPlate self, tova_bool shown)
{
    TPLPlate_SetShowFlag(self, shown);
    ForBars(self, [](TPLPlate bar, intptr_t on) { TPLPlate_Show(bar, on != 0); }, shown ? 1 : 0);
}

void TextActivate(TPLPlate self)
{
    // The flag is set while RoutePointer shows the listener an event over a scroll bar. If that
    // event activates the field, the user is aiming at the bar, so the editor stays closed.
    const uint32_t flags = Read(self).fTextFlags;
    if (flags & PLTEXT_FLAG_ROUTING)
        return;
    if (PLCompo_HasEditHook(self, kPLHook_BeginEdit) && !(flags & PLTEXT_FLAG_READONLY))
        TPLText_SetEditing(self, PLCompo_CallEditHook(self, kPLHook_BeginEdit) != 0);
}

void TextDeactivate(TPLPlate self)
{
    if (!PLCompo_HasEditHook(self, kPLHook_EndEdit) || (Read(self).fTextFlags & PLTEXT_FLAG_READONLY))
        return;
    // A zero answer from the hook refuses the end of editing, and the field then stays in the
    // editing state.
    if (PLCompo_CallEditHook(self, kPLHook_EndEdit)) {
        TPLText_SetEditing(self, tova_false);
        TPLPlate_Invalidate(self);
    }
}

tova_bool TextBlur(TPLPlate self)
{
    // The end hook is asked first, but its refusal does not count here: the next call ends editing
    // in any case. If TextDeactivate already did so, that call finds no change and does nothing.
    if (TPLText_IsEditing(self))
        TPLPlate_GetClass(self)->fProcs.fDeactivateProc(self);
    TPLText_SetEditing(self, tova_false);
    return tova_true;
}

int32_t TextCursor(TPLPlate, int32_t, int32_t) { return kCursorText; }

bool StoreInfoString(TPLPlate self, const char* text)
{
    TString copy = tova_vhandle_nil;
    // The copy is made before the record is touched, so running out of memory leaves the old text
    // in place. A null text clears it.
    if (text && !(copy = String_NewCS(text)))
        return false;
    TString old;
    {
        LockedText t(self);
        old = t ? t->fInfoString : tova_vhandle_nil;
        if (t)
            t->fInfoString = copy;
    }
    if (old)
        tova_std_vhandle_free(old);
    return true;
}

void BarLayout(TPLPlate bar, intptr_t flags) { TPLPlate_SetLayoutFlags(bar, static_cast<uint32_t>(flags)); }

int32_t TextApplyInfo(TPLPlate self, const TPWSControlInfo* info)
{
    const bool rtl = TPLPlate_IsMirrored(self) != 0;
    ForBars(self, BarLayout, rtl ? PLATE_LAYOUT_MIRRORED : 0);
    ForBars(self, BarDisabled, TPLPlate_IsDisabled(self) ? 1 : 0);
    {
        LockedText t(self);
        if (!t)
            return 0;
        uint32_t f = t->fTextFlags;
        if (info->fKind == 10) {
            f |= PLTEXT_FLAG_MULTILINE;
        } else {
            f &= ~PLTEXT_FLAG_MULTILINE;
            if (info->fKind == 1)
                f |= PLTEXT_FLAG_PASSWORD;
        }
        f = info->fReadOnly ? (f | PLTEXT_FLAG_READONLY) : (f & ~PLTEXT_FLAG_READONLY);
        f = info->fCreateFlag ? (f | PLTEXT_FLAG_CREATEFLAG) : (f & ~PLTEXT_FLAG_CREATEFLAG);
        t->fTextFlags = f;
        t->fCols = info->fColumns;
        t->fRows = info->fRows;
        t->fFieldSize = info->fSize;
        t->fInputType = info->fKind;
        t->fInfoWord = info->fInfoWord;
        if (rtl)
            t->fAlign = kPLText_AlignRight;
        // The limit and the character set must be in the record before TPLText_SetValue is called
        // further down, because it reads both from there to cut the value.
        t->fMaxChars = info->fMaxLength;
        t->fCharset = info->fCharset;
    }
    if (info->fInfoString && !StoreInfoString(self, info->fInfoString))
        return 0;
    TPLText_SetFont(self, info->fFont);
    // A null value leaves the present one alone. On failure the settings stored above remain in
    // force.
    if (info->fValue && !TPLText_SetValue(self, info->fValue, info->fValueLength))
        return 0;
    TPLPlate_SetColorOverrides(self, info->fForeColor, info->fBackColor);
    if (Read(self).fTextFlags & PLTEXT_FLAG_MULTILINE) {
        const TPLText t = Read(self);
        for (TPLPlate bar : {t.fVScrollBar, t.fHScrollBar})
            if (bar)
                TPLPlate_SetParent(bar, info->fOwnerPane);
        // Done even when no value came with the description, since the columns and the font may
        // have changed and the lines depend on them.
        PutFlag(self, PLTEXT_FLAG_LINES_VALID, false);
    }
    return 1;
}

void TextReadInfo(TPLPlate self, TPWSControlInfo* info)
{
    const TPLText t = Read(self);
    info->fKind = t.fInputType;
    info->fReadOnly = (t.fTextFlags & PLTEXT_FLAG_READONLY) ? 1 : 0;
    info->fMaxLength = t.fMaxChars;
    info->fInfoWord = t.fInfoWord;
    info->fCreateFlag = (t.fTextFlags & PLTEXT_FLAG_CREATEFLAG) ? 1 : 0;
    info->fCharset = t.fCharset;
    info->fFont = t.fFont;
    info->fSize = t.fFieldSize;
    // The value and the info text stay in their strings (TPLText_GetValue):
    // a relocatable block's address must not outlive this call.
    info->fValue = nullptr;
    // -1 tells a field without a value from one holding an empty text, which gives 0.
    info->fValueLength = t.fTextValue ? TString_Length(t.fTextValue) : -1;
    info->fInfoString = nullptr;
}

bool IsOverflowId(int32_t id)
{
    return id == kPLText_OverflowAuto || id == kPLText_OverflowHidden || id == kPLText_OverflowScroll ||
           id == kPLText_OverflowVisible;
}

// Changes one word of the record; true when it changed.
bool Change(TPLPlate self, int32_t TPLText::*field, int32_t value)
{
    // A record that cannot be locked counts as unchanged, so callers then skip the redraw as well.
    LockedText t(self);
    if (!t || (*t.get()).*field == value)
        return false;
    (*t.get()).*field = value;
    return true;
}

tova_bool TextSetAttribute(TPLPlate self, TPWSAttribute* a)
{
    bool rewrap = false, redraw = false;
    tova_bool result = tova_true;
    switch (a->fCode) {
    case PWS_ATTR_VALUE:
        result = TPLText_SetValue(self, reinterpret_cast<const char*>(a->fValue[0]));
        if (result) {
            (void)Change(self, &TPLText::fCharset, static_cast<int32_t>(a->fValue[1]));
            PutFlag(self, PLTEXT_FLAG_CHANGED, a->fValue[2] != 0);
            rewrap = redraw = true;
        }
        break;
    case PWS_ATTR_DISABLED: {
        const bool disabled = a->fValue[0] != 0;
        if (disabled != (TPLPlate_IsDisabled(self) != 0)) {
            TPLPlate_GetClass(self)->fProcs.fSetDisabledProc(self, disabled);
            rewrap = redraw = true;
        }
        break;
    }
    case PWS_ATTR_READONLY:
        PutFlag(self, PLTEXT_FLAG_READONLY, a->fValue[0] != 0);
        break;
    case 12:
        // The new limit applies from the next value on; the text already stored is not cut again.
        TPLText_SetMaxChars(self, static_cast<int32_t>(a->fValue[0]));
        break;
    case PWS_ATTR_COLORS:
        TPLPlate_SetColorOverrides(self, static_cast<uint32_t>(a->fValue[0]), static_cast<uint32_t>(a->fValue[1]));
        redraw = true;
        break;
    case PWS_ATTR_FONT:
        TPLText_SetFont(self, reinterpret_cast<void*>(a->fValue[0]));
        rewrap = true;
        break;
    case PWS_ATTR_SIZE:
        TPLPlate_Resize(self, static_cast<int32_t>(a->fValue[0]), static_cast<int32_t>(a->fValue[1]));
        rewrap = redraw = true;
        break;
    case PWS_ATTR_ALIGN:
        // Setting the alignment the field already has leaves both marks false and costs neither a
        // wrap nor a redraw.
        rewrap = redraw = Change(self, &TPLText::fAlign, static_cast<int32_t>(a->fValue[0]));
        break;
    case PWS_ATTR_OVERFLOW: {
        const int32_t id = static_cast<int32_t>(a->fValue[0]);
        if (!IsOverflowId(id))
            tovaDebugAssertFailPeer("overflow id", __FILE__, __LINE__, nullptr, nullptr);
        if (Change(self, &TPLText::fOverflow, id)) {
            TPLText_UpdateScrollBars(self);
            rewrap = redraw = true;
        }
        break;
    }
    default:
        return tova_false;
    }
    // Only a multi-line field has lines to invalidate. The mark is cleared before the redraw is
    // requested, so the drawing cannot take the old lines for current.
    if (rewrap && (Read(self).fTextFlags & PLTEXT_FLAG_MULTILINE))
        PutFlag(self, PLTEXT_FLAG_LINES_VALID, false);
    if (redraw)
        TPLPlate_Invalidate(self);
    return result;
}

tova_bool TextGetAttribute(TPLPlate self, TPWSAttribute* a)
{
    if (a->fCode == PWS_ATTR_VALUE) {
        const TPLText t = Read(self);
        // Like every component's texts: a zero-ended copy the caller frees.
        char* copy = PLCompo_CopyText(t.fTextValue);
        if (!copy)
            return tova_false;
        a->fValue[0] = reinterpret_cast<intptr_t>(copy);
        a->fValue[1] = t.fCharset;
        a->fValue[2] = (t.fTextFlags & PLTEXT_FLAG_CHANGED) ? 1 : 0;
        return tova_true;
    }
    if (a->fCode == PWS_ATTR_MEASURE) {
        int32_t w = 0, h = 0;
        TPLText_PreferredSize(self, reinterpret_cast<const TPWSControlDesc*>(a->fValue[0]), &w, &h);
        a->fValue[1] = w;
        a->fValue[2] = h;
        return tova_true;
    }
    return tova_false;
}

// ---- Events ---------------------------------------------------------------------------------------------

tova_bool TextKeyPress(TPLPlate self, TPLEvent* event)
{
    (void)TPLPlate_ForwardKeyPress(self, event);
    const TPLText t = Read(self);
    switch (static_cast<int32_t>(event->fWords[0])) {
    case 0x10021: TPLText_SetTopLine(self, t.fTopLine - t.fRows); return tova_true;
    case 0x10022: TPLText_SetTopLine(self, t.fTopLine + t.fRows); return tova_true;
    case 0x10025: TPLText_SetHOffset(self, t.fHOffset - 1); return tova_true;
    case 0x10026: TPLText_SetTopLine(self, t.fTopLine - 1); return tova_true;
    case 0x10027: TPLText_SetHOffset(self, t.fHOffset + 1); return tova_true;
    case 0x10028: TPLText_SetTopLine(self, t.fTopLine + 1); return tova_true;
    default: return tova_false;
    }
}

// These are the eight kinds for which TPLText_RegisterClass installs TextPointer. A kind added
// there must be added here too, or RoutePointer's assertion fires.
bool IsRoutedKind(int32_t kind)
{
    switch (kind) {
    case PLATE_EVENT_MOUSEMOVE:
    case PLATE_EVENT_MOUSEDRAG:
    case PLATE_EVENT_MOUSEDOWN:
    case PLATE_EVENT_MOUSEUP:
    case PLATE_EVENT_HOSTKIND6:
    case PLATE_EVENT_HOSTKIND7:
    case PLATE_EVENT_HOSTKIND8:
    case PLATE_EVENT_HOSTKIND9: return true;
    default: return false;
    }
}

// The page sees every pointer event first; one over a shown bar then
// reaches the bar too, in the bar's own coordinates.
tova_bool RoutePointer(TPLPlate self, TPLEvent* event)
{
    const int32_t x = static_cast<int32_t>(event->fWords[0]), y = static_cast<int32_t>(event->fWords[1]);
    const TPLText t = Read(self);
    TRect own;
    TPLPlate_GetBounds(self, &own);
    TPLPlate over = kPLPlate_Nil;
    TRect barRect{};
    // The vertical bar is tested first and wins where the two overlap. The loop stops at the hit,
    // so barRect still belongs to the bar in over when it is used below.
    for (TPLPlate bar : {t.fVScrollBar, t.fHScrollBar}) {
        if (!bar || !TPLPlate_IsShow(bar))
            continue;
        barRect = PLCompo_BarBoundsIn(bar, own);
        if (TRect_IsPointIn(&barRect, x, y)) {
            over = bar;
            break;
        }
    }
    // Set for the listener call only, so that TextActivate can tell a press on a bar from one on
    // the text. It has to be cleared again on every path that set it.
    if (over)
        PutFlag(self, PLTEXT_FLAG_ROUTING, true);
    if (!IsRoutedKind(event->fKind))
        tovaDebugAssertFailPeer("pointer event kind", __FILE__, __LINE__, nullptr, nullptr);
    TAWSEventListener listener;
    TPLPlate_GetListener(self, &listener);
    TPLPlate_ForwardToListener(&listener, event);
    if (!over)
        return tova_false;
    PutFlag(self, PLTEXT_FLAG_ROUTING, false);
    // A disabled bar takes nothing, though the listener has already seen the event.
    if (TPLPlate_IsDisabled(over))
        return tova_false;
    PLCompo_RouteToBar(over, barRect, event, x, y);
    return tova_true;
}

tova_bool TextPointer(TPLPlate self, TPLEvent* event)
{
    (void)RoutePointer(self, event);
    return tova_true;
}

// SetDefaultStyle passes only the index of the first word, so the other box words must follow in
// the agreed order. Reordering the style constants then fails to compile instead of putting
// colours in the wrong words.
static_assert(PLCompo_BoxWordsInOrder(kPLTextStyle_Fore, kPLTextStyle_Margin, kPLTextStyle_BorderWidth, kPLTextStyle_Padding,
                                      kPLTextStyle_EdgeColor, kPLTextStyle_BorderColor));

void SetDefaultStyle(TPLClass* cls)
{
    int32_t* style = TPLClass_GetStyle(cls);
    if (!style)
        return;
    PLCompo_SetBoxDefaults(style, kPLTextStyle_Fore, {0x000000, 0xECE9D8, 0, 2, 2, 0x000041, 0xAAAAAA});
    // With these zeros a field's bars are created with no width, and a bar of width 0 draws
    // nothing until a width is set.
    style[kPLTextStyle_BarWidth] = 0;
    style[kPLTextStyle_BarWidth + 1] = 0;
    style[kPLTextStyle_DisabledFore] = 0xC4C1B0;
    style[kPLTextStyle_FocusedFore] = 0xFFFFFF;
    for (int32_t i = 1; i <= 3; ++i)
        style[kPLTextStyle_FocusedFore + i] = 0xFFFFFF;
    // Written after the loop, so this colour stands even if the loop covers the same word.
    style[kPLTextStyle_FocusedBack] = 0xECE9D8;
}

}  // namespace

tova_bool TPLText_RegisterClass(TPLToolkit* toolkit)
{
    TPLClassProcs procs;
    TPLClassProcs_Clear(&procs);
    procs.fCreateProc = TextCreate;
    procs.fTidyProc = TextTidy;
    procs.fDrawProc = TPLText_Draw;
    procs.fShowProc = TextShow;
    procs.fBlurProc = TextBlur;
    procs.fActivateProc = TextActivate;
    procs.fDeactivateProc = TextDeactivate;
    procs.fMoveProc = TPLText_Move;
    procs.fResizeProc = TPLText_Resize;
    procs.fSetDisabledProc = TextSetDisabled;
    procs.fGetNavigationProc = TPLPlate_EnabledInputFlags;
    procs.fCursorProc = TextCursor;
    procs.fApplyInfoProc = TextApplyInfo;
    procs.fGetInfoProc = TextReadInfo;
    procs.fSetAttributeProc = TextSetAttribute;
    procs.fGetAttributeProc = TextGetAttribute;
    procs.fEventProc[PLATE_EVENT_KEYPRESS] = TextKeyPress;
    for (int32_t kind : {PLATE_EVENT_MOUSEMOVE, PLATE_EVENT_MOUSEDRAG, PLATE_EVENT_MOUSEDOWN, PLATE_EVENT_MOUSEUP,
                         PLATE_EVENT_HOSTKIND6, PLATE_EVENT_HOSTKIND8, PLATE_EVENT_HOSTKIND9, PLATE_EVENT_HOSTKIND7})
        procs.fEventProc[kind] = TextPointer;
    const TPLClassShape shape = {static_cast<int32_t>(sizeof(TPLText)), PLATE_KIND_COMPONENT, PWS_CONTROLTYPE_TEXT,
                                 tova_true, tova_true};
    return PLCompo_MakeStyledClass(toolkit, &shape, &procs, SetDefaultStyle);
}

bool PLCompo_HasEditHook(TPLPlate plate, int32_t hook)
{
    return TPLToolkit_HookProc<TPLEditHook>(TPLPlate_GetGlobalContext(plate), hook) != nullptr;
}

// A missing hook gives 0, the same as a refusal. Callers that must tell the two apart ask
// PLCompo_HasEditHook first.
int32_t PLCompo_CallEditHook(TPLPlate plate, int32_t hook)
{
    TPLToolkit* toolkit = TPLPlate_GetGlobalContext(plate);
    auto proc = TPLToolkit_HookProc<TPLEditHook>(toolkit, hook);
    return proc ? proc(plate, TPLToolkit_HookUser(toolkit, hook)) : 0;
}

tova_bool PLCompo_AskEditing(TPLPlate plate, int32_t beginHook, int32_t endHook, tova_bool entering)
{
    const int32_t hook = entering ? beginHook : endHook;
    // With no hook to ask, entering is refused and leaving is allowed, so a plate cannot get stuck
    // in editing.
    if (!PLCompo_HasEditHook(plate, hook))
        return entering ? tova_false : tova_true;
    return PLCompo_CallEditHook(plate, hook) != 0;
}

// ---- Value ---------------------------------------------------------------------------------------------------

int32_t TPLText_CountKeepBytes(const char* text, int32_t length, int32_t charset, int32_t byteLimit,
                               int32_t charLimit)
{
    if (!text)
        return 0;
    int32_t kept = 0;
    // Counts whole characters until either limit is met: a byte limit of 5 over two-byte
    // characters keeps 4 bytes. A negative charLimit means no limit, while 0 keeps nothing. A
    // negative character length counts by its size, and a length of 0 ends the count, since it
    // would never advance.
    for (int32_t chars = 0; kept < byteLimit && (charLimit < 0 || chars < charLimit); ++chars) {
        int32_t n = CharSet_CharByteLength(text + kept, length - kept, charset);
        if (n < 0)
            n = -n;
        // A character whose last byte lies beyond the limit is not kept in part.
        if (n == 0 || kept + n > byteLimit)
            break;
        kept += n;
    }
    return kept;
}

tova_bool TPLText_SetValue(TPLPlate self, const char* value, int32_t length)
{
    TOVA_ASSERT(TPLPlate_IsClassId(self, PLATE_CLASSID_TEXT));
    if (!value)
        value = "";
    if (length < 0)
        length = static_cast<int32_t>(std::strlen(value));
    const TPLText t = Read(self);
    TString fresh;
    if (t.fConvert) {
        fresh = CutConverted(t, value, length);
    } else {
        // A maximum of 0 or less means no byte limit. A value of 12 bytes with a maximum of 8 gets
        // a byte limit of 8, and the character limit may shorten it further.
        const int32_t byteLimit = t.fMaxLength > 0 && t.fMaxLength < length ? t.fMaxLength : length;
        const int32_t keep = TPLText_CountKeepBytes(value, length, t.fCharset, byteLimit,
                                                    CharLimit(t.fMaxChars, t.fDefaultMaxChars));
        fresh = String_NewSS(value, keep);
    }
    // The field still holds its old value at this point, so a failed copy or conversion changes
    // nothing.
    if (!fresh)
        return tova_false;
    TString old;
    {
        LockedText l(self);
        if (!l) {
            tova_std_vhandle_free(fresh);
            return tova_false;
        }
        // The new value and the cleared lines mark go in under one lock, so nobody sees the new
        // text with lines wrapped for the old one. The old string is freed once the record no
        // longer names it.
        old = l->fTextValue;
        l->fTextValue = fresh;
        if (l->fTextFlags & PLTEXT_FLAG_MULTILINE)
            l->fTextFlags &= ~PLTEXT_FLAG_LINES_VALID;
    }
    if (old)
        tova_std_vhandle_free(old);
    return tova_true;
}

tova_bool TPLText_SetValueAndRedraw(TPLPlate self, const char* value, int32_t length)
{
    // The redraw is requested even when the value could not be stored; the result tells the caller
    // which it was.
    const tova_bool stored = TPLText_SetValue(self, value, length);
    TPLPlate_Invalidate(self);
    return stored;
}

// Hands out the field's own string, not a copy. The caller must not free it, and it is gone after
// the next successful TPLText_SetValue.
TString TPLText_GetValue(TPLPlate self) { return Read(self).fTextValue; }

void TPLText_SetMaxChars(TPLPlate self, int32_t maxChars) { (void)Change(self, &TPLText::fMaxChars, maxChars); }

int32_t TPLText_GetMaxChars(TPLPlate self) { return Read(self).fMaxChars; }

// ---- Editing ---------------------------------------------------------------------------------------------------

tova_bool TPLText_IsEditing(TPLPlate self) { return (Read(self).fTextFlags & PLTEXT_FLAG_EDITING) != 0; }

void TPLText_SetEditing(TPLPlate self, tova_bool editing)
{
    const bool now = (Read(self).fTextFlags & PLTEXT_FLAG_EDITING) != 0;
    if (now == (editing != 0))
        return;
    // The flag changes before the notice goes out, so whoever is told already reads the new state.
    // Setting the same state again sends no notice.
    PutFlag(self, PLTEXT_FLAG_EDITING, editing != 0);
    TPLPlate_NotifyEditing(self, editing);
}

TPLPlate TPLText_GetScrollBar(TPLPlate self, tova_bool vertical)
{
    const TPLText t = Read(self);
    return vertical ? t.fVScrollBar : t.fHScrollBar;
}

// ---- Colours -----------------------------------------------------------------------------------------------------

int32_t TPLText_GetState(TPLPlate self)
{
    // Disabled comes before focused, so a field that is both takes its disabled colours.
    if (TPLPlate_IsDisabled(self))
        return PWS_STATEFLAG_DISABLED;
    if (TPLPlate_IsFocused(self))
        return PWS_STATEFLAG_FOCUSED;
    return PWS_STATEFLAG_NORMAL;
}

void TPLText_ResolveColors(TPLPlate self, TPWSStateColors* out, int32_t, int32_t, uint32_t)
{
    const int32_t state = TPLText_GetState(self);
    const int32_t* style = TPLPlate_GetClassStyle(self);
    auto word = [&](int32_t i) { return style ? static_cast<uint32_t>(style[i]) : 0u; };
    const uint32_t fore = TPLPlate_GetTextColor(self);
    const uint32_t back = TPLPlate_GetBackColor(self);
    // Without a background of its own the field takes style colours, and the disabled and focused
    // words replace even an explicit text colour. With one, that background stands in every state
    // and the text is derived from it when disabled or focused. An explicit text colour thus shows
    // in the normal state only.
    if (back == kPL_NoColor) {
        out->fText = fore != kPL_NoColor ? fore : word(kPLTextStyle_Fore);
        out->fBack = word(kPLTextStyle_Back);
        if (state == PWS_STATEFLAG_DISABLED) {
            out->fText = word(kPLTextStyle_DisabledFore);
        } else if (state == PWS_STATEFLAG_FOCUSED) {
            out->fText = word(kPLTextStyle_FocusedFore);
            out->fBack = word(kPLTextStyle_FocusedBack);
        }
    } else {
        out->fBack = back;
        out->fText = state == PWS_STATEFLAG_DISABLED  ? PLPlate_DarkenColor(back)
                     : state == PWS_STATEFLAG_FOCUSED ? PLPlate_SelectionTextColor(back)
                                                      : (fore != kPL_NoColor ? fore : word(kPLTextStyle_Fore));
    }
    // The four edges come from consecutive style words in every state; the colour overrides do not
    // touch them.
    for (int32_t i = 0; i < 4; ++i)
        out->fEdge[i] = word(kPLTextStyle_BorderColor + i);
}
