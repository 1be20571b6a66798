// The FlashTiny plug-in's embed parameters, its place in the page, its
// drawing and input, and the bracketed calls into the player.
#include <cstring>

#include "package/brek2/package/flash/tova_flashlite_fi.h"
#include "package/brek2/package/flash/tova_npp_ft.h"
#include "package/brek2/package/flash/tova_npp_ft_neighbours.h"
#include "kernel/generation.h"
#include "tova/libwww/browser/tova_browser_display.h"
#include "tova/libwww/browser/tova_browser_pane.h"
#include "tova/libwww/css/tova_css_tables.h"
#include "tova/libwww/nsplugin/tova_nsplugin_funcs.h"
#include "tova/libwww/nsplugin/tova_nsplugin_instance.h"

namespace tova2 {

namespace {

// Reads an embed's parameters, finds its place in the page, paints it and passes input to the
// player, all on one TFlashTinyPData. Parsed values wait in that record until
// FlashTiny_ApplyParams sends them on. FlashTiny_Draw is the hub: while the player is ready it
// decides whether enough of the area shows to start playing, then paints the frame buffer, the
// icon or plain background. ftNPP_HandleEvent routes redraws to it and lets keys and mouse through
// only while playing. The FT_ functions wrap their player calls in a pair of notifications.
char Lower(char c) { return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c; }

bool SameIgnoringCase(const char* a, const char* b)
{
    for (; *a && *b; ++a, ++b)
        if (Lower(*a) != Lower(*b)) return false;
    // At least one string has ended here, so they are equal only if both have: "loop" against
    // "loops" compares 0 with 's' and fails.
    return *a == *b;
}

bool IsSpace(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\f'; }

// Strips the value in place and ends it.
char* Strip(char* value)
{
    while (IsSpace(*value)) ++value;
    size_t length = std::strlen(value);
    while (length > 0 && IsSpace(value[length - 1])) --length;
    // A value of blanks only ends up empty, as the first loop stops at the terminator. The result
    // points into the caller's buffer, which must be writable and outlive it.
    value[length] = 0;
    return value;
}

int32_t HexDigit(char c)
{
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// Tries the keyword table first, then # with exactly six hex digits; the three-digit form is
// refused. On false, *out is left as it was.
bool ReadColour(const char* value, uint32_t* out)
{
    char lower[32];
    const size_t length = std::strlen(value);
    // The length must stay below 32 because the loop copies the terminator too. A longer value
    // goes on to the # test, which refuses it.
    if (length > 0 && length < sizeof lower) {
        for (size_t i = 0; i <= length; ++i) lower[i] = Lower(value[i]);
        if (const TCSSColorKeyword* named = TColorName_Find(lower, int32_t(length))) {
            *out = named->fColor & 0xFFFFFF;
            return true;
        }
    }
    if (length != 7 || value[0] != '#') return false;
    uint32_t rgb = 0;
    for (size_t i = 1; i < 7; ++i) {
        const int32_t digit = HexDigit(value[i]);
        if (digit < 0) return false;
        // Each digit moves the earlier ones up four bits, so #FF8000 becomes 0xFF8000 with red in
        // bits 16 to 23, the layout FT_SetBackgroundColor takes apart.
        rgb = rgb << 4 | uint32_t(digit);
    }
    *out = rgb;
    return true;
}

struct Word {
    const char* fText;
    int32_t fValue;
};
constexpr Word kLoopWords[] = {{"on", 1}, {"true", 1}, {"off", 0}, {"false", 0}};
constexpr Word kQualityWords[] = {{"high", 2}, {"medium", 1}, {"low", 0}};

// N follows the table's size. A word that is not in the table leaves *out alone, so the caller's
// field keeps its earlier value.
template <size_t N>
bool ReadWord(const char* value, const Word (&words)[N], int32_t* out)
{
    for (const Word& w : words)
        if (SameIgnoringCase(value, w.fText)) {
            *out = w.fValue;
            return true;
        }
    return false;
}

TBrowserPane* Pane(const TFlashTinyPData* d) { return TNPNFunc_InstancePane(d->fNPP); }

intptr_t WindowTarget(const TFlashTinyPData* d)
{
    return d->fWindow ? reinterpret_cast<intptr_t>(d->fWindow->window) : 0;
}

// Bracketed by 19 and 20; false when there is no player to call.
class PlayerCall {
public:
    // A null d and a d without a player both become a null fData, so the wrappers need no test of
    // their own.
    explicit PlayerCall(TFlashTinyPData* d) : fData(d && d->fFlashPlayer ? d : nullptr)
    {
        if (fData) FlashTiny_Notify(fData, kFlashTinyNotify_BeforeCall);
    }
    ~PlayerCall()
    {
        // Tests fData, which is fixed at construction, so the closing notification matches the
        // opening one even if the call in between changes fFlashPlayer.
        if (fData) FlashTiny_Notify(fData, kFlashTinyNotify_AfterCall);
    }
    // A copy would send the closing notification a second time.
    PlayerCall(const PlayerCall&) = delete;
    PlayerCall& operator=(const PlayerCall&) = delete;
    explicit operator bool() const { return fData != nullptr; }
    // Dereferences fData, so it may be called only after the object has tested true.
    FIPlayer* Player() const { return fData->fFlashPlayer; }

private:
    TFlashTinyPData* fData;
};

void DrawFocusFrame(TFlashTinyPData* d, void* graphics, const TRect& update)
{
    if (!d->fFocused || !d->fEmbedded || !d->fParam || !d->fParam->fFocusRect) return;
    TNSPlugin* registry = nullptr;
    const tova_pix pix = TNSPlugin_InstanceOfNPP(d->fNPP, &registry);
    if (!pix) return;
    TRect box{};
    TNSPlugin_InstanceRect(registry, pix, &box);
    constexpr int32_t kFrameWidth = 2;
    // The inset is 2 pixels, or half the update if that is less: an update 100 wide gives 2, one 3
    // wide gives 1.
    const int32_t dx = update.fWidth / 2 < kFrameWidth ? update.fWidth / 2 : kFrameWidth;
    const int32_t dy = update.fHeight / 2 < kFrameWidth ? update.fHeight / 2 : kFrameWidth;
    box = TRect{box.fX + dx, box.fY + dy, box.fWidth - 2 * dx, box.fHeight - 2 * dy};
    using FocusProc = void (*)(void* window, void* graphics, const TRect* rect);
    const auto proc = reinterpret_cast<FocusProc>(d->fParam->fFocusRect);
    proc(d->fWindow ? d->fWindow->window : nullptr, graphics, &box);
}

bool Older() { return Kernel_Generation().fFlashGlueOlder; }

// The older handsets frame the embed's own area through the layout's border
// drawing, and only once the page's layout can tell that area.
void DrawOlderIconFrame(TFlashTinyPData* d, void* graphics)
{
    if (!FlashTiny_LookupArea(d)) return;
    const TRect outer{0, 0, d->fArea.fWidth, d->fArea.fHeight};
    const TRect inner{1, 1, d->fArea.fWidth - 2, d->fArea.fHeight - 2};
    const TColor colours[4] = {0x808080, 0xC0C0C0, 0xC0C0C0, 0x808080};  // top, right, bottom, left
    const int32_t styles[4] = {kFlashTiny_IconFrameStyle, kFlashTiny_IconFrameStyle, kFlashTiny_IconFrameStyle,
                               kFlashTiny_IconFrameStyle};
    TBrowserPane_PaintPolygon(Pane(d), static_cast<TDisplayContext*>(graphics), &outer, &inner, colours, styles);
}

// Paints in layers: background over the update, then the one-pixel edges, then the icon. On older
// handsets the frame comes last instead, over the icon.
void DrawIcon(TFlashTinyPData* d, void* graphics, const TRect& update)
{
    const intptr_t target = WindowTarget(d);
    const auto port = reinterpret_cast<intptr_t>(graphics);
    (void)TNPNFunc_FillRect(d->fNPP, target, port, &update, d->fBackColor & 0xFFFFFF);
    if (!Older()) {
        const int32_t w = d->fWindow ? int32_t(d->fWindow->width) : 0;
        const int32_t h = d->fWindow ? int32_t(d->fWindow->height) : 0;
        // Top, left, bottom, right. In a 50 by 40 window the bottom edge is 49 wide from 1, 39 and
        // the right edge 39 high from 49, 1, so the darker top and left edges keep the shared
        // corners.
        const TRect edges[4] = {{0, 0, w, 1}, {0, 0, 1, h}, {1, h - 1, w - 1, 1}, {w - 1, 1, 1, h - 1}};
        const uint32_t colours[4] = {0x808080, 0x808080, 0xC0C0C0, 0xC0C0C0};
        for (int32_t i = 0; i < 4; ++i) (void)TNPNFunc_FillRect(d->fNPP, target, port, &edges[i], colours[i]);
    }
    if (d->fFrameBufferReady) {
        const TRect at{5, 5, d->fFrameBuffer.fWidth, d->fFrameBuffer.fHeight};
        (void)TNPNFunc_DrawPixelMap(d->fNPP, target, port, &d->fFrameBuffer, &at, 0, 0);
    }
    if (Older()) DrawOlderIconFrame(d, graphics);
}

}  // namespace

// ---- Parameters ------------------------------------------------------------------------------

void FlashTiny_ParseParams(TFlashTinyPData* d, int16_t argc, char* argn[], char* argv[])
{
    for (int16_t i = 0; argn && argv && i < argc; ++i) {
        if (!argn[i] || !argv[i]) continue;
        char* value = Strip(argv[i]);
        // The flag is set only by a value that could be read, so the first good value wins: after
        // "oops" and "#112233" a third bgcolor is ignored, but the bad first one did not block the
        // second. Loop and quality work the same way.
        if (SameIgnoringCase(argn[i], "bgcolor") && !(d->fParamFlags & kFTParam_BGColor)) {
            uint32_t rgb = 0;
            if (ReadColour(value, &rgb)) {
                d->fBackColor = rgb;
                d->fParamFlags |= kFTParam_BGColor;
            } else {
                tovaDebugPrintfPeer("Abnormal Value Setted on BGCOLOR");
            }
        } else if (SameIgnoringCase(argn[i], "loop") && !(d->fParamFlags & kFTParam_Loop)) {
            if (ReadWord(value, kLoopWords, &d->fLoop))
                d->fParamFlags |= kFTParam_Loop;
            else
                tovaDebugPrintfPeer("Abnormal Value Setted on LOOP");
        } else if (SameIgnoringCase(argn[i], "quality") && !(d->fParamFlags & kFTParam_Quality)) {
            if (ReadWord(value, kQualityWords, &d->fQuality))
                d->fParamFlags |= kFTParam_Quality;
            else
                tovaDebugPrintfPeer("Abnormal Value Setted on QUALITY");
        }
    }
}

void FlashTiny_ApplyParams(TFlashTinyPData* d)
{
    // The background is sent only if the page gave one; quality and loop go out in either case,
    // with whatever the record holds.
    if (d->fParamFlags & kFTParam_BGColor) FT_SetBackgroundColor(d);
    FT_SetQuality(d);
    FT_SetLooping(d);
}

// ---- Area and view ---------------------------------------------------------------------------

tova_bool FlashTiny_LookupArea(TFlashTinyPData* d)
{
    TBrowserPane* pane = Pane(d);
    // Both refusals come before fArea is written, so a false result leaves the earlier area in
    // place.
    if (!pane || !pane->fPageLayout.fHasDocument) return tova_false;
    TNSPlugin* registry = nullptr;
    const tova_pix pix = TNSPlugin_InstanceOfNPP(d->fNPP, &registry);
    if (!pix || !TNSPlugin_InstanceLayoutItem(registry, pix) || !(pane->fPageLayout.fFlag & 0x40)) return tova_false;
    TRect box{};
    TNSPlugin_InstanceRect(registry, pix, &box);
    // The scroll position turns the instance's rectangle into page coordinates: y 10 in a page
    // scrolled by 200 becomes y 210. FlashTiny_View uses the same coordinates, which is what
    // allows the two to be intersected.
    d->fArea = TRect{box.fX + pane->fPageLayout.fScrollX, box.fY + pane->fPageLayout.fScrollY, box.fWidth, box.fHeight};
    tovaDebugPrintfPeer("0x%08x Area: (%d, %d, %d, %d)", unsigned(reinterpret_cast<uintptr_t>(d)), d->fArea.fX,
                        d->fArea.fY, d->fArea.fWidth, d->fArea.fHeight);
    return tova_true;
}

TRect FlashTiny_View(const TFlashTinyPData* d)
{
    TBrowserPane* pane = Pane(d);
    if (!pane) return TRect{};
    const TPageLayout& l = pane->fPageLayout;
    return TRect{l.fScrollX, l.fScrollY, l.fViewWidth, l.fViewHeight};
}

tova_bool FlashTiny_FullyVisible(const TRect& area, const TRect& view)
{
    TRect seen{};
    if (!TRect_IntersectRect(&area, &view, &seen)) return tova_false;
    // The width must show in full. The height must show in full or fill the view, because an embed
    // taller than the view never could: 240 by 400 in a 240 by 300 view shows 300 rows and counts.
    return seen.fWidth == area.fWidth && (seen.fHeight == area.fHeight || seen.fHeight == view.fHeight) ? tova_true
                                                                                                   : tova_false;
}

// ---- Drawing ---------------------------------------------------------------------------------

void FlashTiny_StartPlaying(TFlashTinyPData* d)
{
    FTSet(d, FTField::Play, kFTPlay_Playing);
    // A player that slept is resumed. Otherwise Display 4, which FlashTiny_Draw sets once it has
    // painted a buffer, makes it stop first.
    if (d->fSlept) {
        FT_Resume(d);
        d->fSlept = 0;
    } else if (FTGet(d, FTField::Display) == 4) {
        FT_Stop(d);
    }
    FlashTiny_Notify(d, kFlashTinyNotify_Stepped);
    FlashTiny_SetTimer(d, d->fFrameInterval);
}

int16_t FlashTiny_Draw(TFlashTinyPData* d, void* graphics, const TRect& update)
{
    // Cleared again only after a picture or icon was painted; the early returns below skip that.
    d->fNeedsDraw = 1;
    const TRect view = FlashTiny_View(d);
    if (d->fFlashPlayer && FTGet(d, FTField::Play) == kFTPlay_Ready) {
        if (TRect_IsEmpty(&d->fArea)) return 1;
        TRect visible{};
        (void)TRect_IntersectRect(&d->fArea, &view, &visible);
        TRect joined{};
        // Starts at once if the area shows well enough. Otherwise the part seen now is joined with
        // the part remembered from an earlier draw. An area 300 wide in a view 240 wide fails the
        // first draw, which stores the visible 240; a second draw at the same scroll position
        // joins that with itself, which fits the view, and starts.
        if (FlashTiny_FullyVisible(d->fArea, view)) {
            tovaDebugPrintfPeer("start playing: 0x%08x", unsigned(reinterpret_cast<uintptr_t>(d)));
            FlashTiny_StartPlaying(d);
        } else if (TRect_IntersectRect(&d->fDirtyRect, &visible, nullptr) &&
                   (TRect_UnionRect(&d->fDirtyRect, &visible, &joined), FlashTiny_FullyVisible(joined, view))) {
            tovaDebugPrintfPeer("start playing : 0x%08x", unsigned(reinterpret_cast<uintptr_t>(d)));
            FlashTiny_StartPlaying(d);
        } else {
            d->fDirtyRect = visible;
            d->fNeedsDraw = 1;
        }
    }
    // Tried on each draw that gets here until it succeeds once; the Area field then stops further
    // lookups from this place.
    if (FTGet(d, FTField::Area) == 0 && FlashTiny_LookupArea(d)) FTSet(d, FTField::Area, 1);
    if (!TRect_IntersectRect(&d->fArea, &view, nullptr)) return 0;
    const intptr_t target = WindowTarget(d);
    const auto port = reinterpret_cast<intptr_t>(graphics);
    if (FTGet(d, FTField::Play) == kFTPlay_Icon) {
        DrawIcon(d, graphics, update);
    } else if (!d->fFrameBufferReady || !d->fNeedsDraw || d->fDataPool.fState != 2) {
        (void)TNPNFunc_FillRect(d->fNPP, target, port, &update, d->fBackColor & 0xFFFFFF);
        return 1;
    } else {
        // Display moves from 3 to 4 with the first paint of the buffer; FlashTiny_StartPlaying
        // reads the 4.
        if (FTGet(d, FTField::Display) == 3) FTSet(d, FTField::Display, 4);
        (void)TNPNFunc_DrawPixelMap(d->fNPP, target, port, &d->fFrameBuffer, &update, update.fX, update.fY);
    }
    DrawFocusFrame(d, graphics, update);
    d->fNeedsDraw = 0;
    return 1;
}

void FlashTiny_ShowIcon(TFlashTinyPData* d)
{
    // Read before the buffer is finalized, so the icon's buffer gets the pixel type of the one it
    // replaces; 4 is used when there was none.
    const int32_t type = d->fFrameBufferReady ? d->fFrameBuffer.fPixelMapType : 4;
    if (d->fFrameBufferReady) {
        TWWWPixelMap_UnlockPixel(&d->fFrameBuffer);
        TWWWPixelMap_Finalize(&d->fFrameBuffer);
        d->fFrameBufferReady = 0;
    }
    // The older handsets have one placeholder, the first of the master's.
    int32_t icon = Older() || Kernel_Generation().fFlashGlueOldest ? 0 : d->fIconId;
    // The range 0 to 2 gives the image indexes 121 to 123; anything else falls back to 0, so 7
    // shows image 121.
    if (icon < 0 || icon > 2) {
        tovaDebugPrintfPeer("FlashLite Plug-in Warning: Icon ID is invalid");
        icon = 0;
    }
    // Without an image, or when the resize fails, fFrameBufferReady stays 0 and DrawIcon paints no
    // picture inside the frame.
    if (const TWWWPixelMap* image = TBrowserPane_IconImage(Pane(d), 121 + icon)) {
        TWWWPixelMap_Initialize(&d->fFrameBuffer, nullptr);
        TWWWPixelMap_SetType(&d->fFrameBuffer, type);
        TWWWPixelMap_SetSize(&d->fFrameBuffer, image->fWidth, image->fHeight);
        if (TWWWPixelMap_Resize(image, image->fWidth, image->fHeight, &d->fFrameBuffer)) {
            (void)TWWWPixelMap_LockPixel(&d->fFrameBuffer, nullptr, nullptr);
            d->fFrameBufferReady = 1;
        } else {
            TWWWPixelMap_Finalize(&d->fFrameBuffer);
        }
    }
    if (!Older()) {
        TBrowserPane* pane = Pane(d);
        // 0 when the pane's content is the animation itself, otherwise 1, also without a pane or
        // content. The value decides whether mouse events are taken and whether a focus frame is
        // drawn.
        d->fEmbedded =
            pane && pane->fContent && TContent_ContentType(pane->fContent) == kFlashTiny_SWFContentType ? 0 : 1;
        FTSet(d, FTField::Life, 2);
    }
    d->fNeedsDraw = 1;
    // From here FlashTiny_Draw paints through DrawIcon and ftNPP_HandleEvent ignores keys and
    // mouse. The repaint comes last so that it sees these states.
    FTSet(d, FTField::Play, kFTPlay_Icon);
    FTSet(d, FTField::Display, 1);
    FlashTiny_Repaint(d);
}

// ---- Input -----------------------------------------------------------------------------------

int16_t ftNPP_HandleEvent(NPP instance, void* event)
{
    auto* d = instance ? static_cast<TFlashTinyPData*>(instance->pdata) : nullptr;
    const auto* e = static_cast<const TNSPluginEvent*>(event);
    if (!d || !e) return 1;
    const bool playing = d->fFlashPlayer && FTGet(d, FTField::Play) == kFTPlay_Playing;
    switch (e->fKind) {
    case 1: {
        if (!playing) return 1;
        const auto code = uint32_t(e->fValues[0]);
        int32_t key = 0;
        // These three codes are tested before the general rule, whose mask would turn 0x1000A into
        // 10, a key it drops.
        if (code == 0x1000A) {
            tovaDebugPrintfPeer("0x%02x pressed, Map to Select Key Press", code);
            key = 13;
        } else if (code == 0x10026) {
            tovaDebugPrintfPeer("0x%02x pressed, Map to Backward Key Press", code);
            key = 26;
        } else if (code == 0x10028) {
            tovaDebugPrintfPeer("0x%02x pressed, Map to Forward Key Press", code);
            key = 18;
        } else {
            // Two codes have fixed answers; the others lose the 0x10000 bit. 0x10035 becomes 53
            // and passes, 0x10041 becomes 65 and is ignored.
            key = code == 0x10097 ? 42 : code == 0x10208 ? 35 : int32_t(code & ~0x10000u);
            if (key == 35 || key == 42 || (key >= 48 && key <= 57)) {
                tovaDebugPrintfPeer("x-FlashTiny-plugin handle keypress: 0x%02x", key);
            } else {
                tovaDebugPrintfPeer("ignore key: 0x%02x", key);
                return 1;
            }
        }
        // One key per step: further keys are dropped until FT_DoPlay clears fKeyBusy.
        if (!d->fKeyBusy) {
            (void)FT_OfferKey(d, key);
            d->fKeyBusy = 1;
            FlashTiny_SetTimer(d, kFlashTiny_StepMs);
        }
        return 1;
    }
    case 3:
    case 4:
    case 5:
        // Mouse events go only to an animation that is the pane's own content, not to an embed in
        // a page.
        if (d->fEmbedded == 0 && playing) {
            const int32_t kind = e->fKind == 3 ? kFI_MouseDown : e->fKind == 4 ? kFI_MouseUp : kFI_MouseMove;
            (void)FT_OfferMouse(d, e->fValues[0], e->fValues[1], kind);
            FlashTiny_SetTimer(d, kFlashTiny_StepMs);
        }
        return 1;
    case 7: {
        const TRect update{e->fValues[0], e->fValues[1], e->fValues[2], e->fValues[3]};
        (void)FlashTiny_Draw(d, e->fContext, update);
        return 1;
    }
    default: tovaDebugPrintfPeer("ftNPP_HandleEvent: %d", e->fKind); return 1;
    }
}

// ---- Player calls ----------------------------------------------------------------------------

void FT_SetBackgroundColor(TFlashTinyPData* d)
{
    // The call object lives until the end of the if statement, so the closing notification follows
    // the player call. The colour 0xFF8000 is sent as 255, 128, 0.
    if (PlayerCall call{d})
        FI_SetBackgroundColor(call.Player(), uint8_t(d->fBackColor >> 16), uint8_t(d->fBackColor >> 8),
                              uint8_t(d->fBackColor));
}
void FT_SetQuality(TFlashTinyPData* d)
{
    if (PlayerCall call{d}) FI_SetQuality(call.Player(), int16_t(d->fQuality));
}
void FT_SetLooping(TFlashTinyPData* d)
{
    if (PlayerCall call{d}) FI_SetLooping(call.Player(), int16_t(d->fLoop));
}
int32_t FT_SetSWFDataBuffer(TFlashTinyPData* d, const uint8_t* bytes, int32_t length)
{
    PlayerCall call{d};
    return call ? FI_SetSWFDataBuffer(call.Player(), bytes, length, d->fEmbedded) : 0;
}
int32_t FT_SetDisplayRect(TFlashTinyPData* d, int32_t width, int32_t height)
{
    PlayerCall call{d};
    // The horizontal pair comes first and then the vertical one, not x, y, width, height.
    return call ? FI_SetDisplayRect(call.Player(), 0, width, 0, height) : 0;
}
int32_t FT_SetFrameBuffer(TFlashTinyPData* d, void* pixels, int32_t width, int32_t height)
{
    PlayerCall call{d};
    return call ? FI_SetFrameBuffer(call.Player(), pixels, width, height) : 0;
}
int32_t FT_FrameNumber(TFlashTinyPData* d)
{
    PlayerCall call{d};
    return call ? FI_FrameNumber(call.Player()) : 0;
}
int32_t FT_NumberOfFrames(TFlashTinyPData* d)
{
    PlayerCall call{d};
    return call ? FI_NumberOfFrames(call.Player()) : 0;
}
volatile int16_t* FT_GetInterruptVariable(TFlashTinyPData* d)
{
    PlayerCall call{d};
    // The pointer is handed out past the end of the bracket and is null without a player, so
    // callers must test it.
    return call ? FI_GetInterruptVariable(call.Player()) : nullptr;
}
void FT_Stop(TFlashTinyPData* d)
{
    if (PlayerCall call{d}) FI_Stop(call.Player());
}
void FT_Pause(TFlashTinyPData* d)
{
    if (PlayerCall call{d}) FI_Pause(call.Player());
}
void FT_Resume(TFlashTinyPData* d)
{
    if (PlayerCall call{d}) FI_Resume(call.Player());
}
int32_t FT_DoPlay(TFlashTinyPData* d)
{
    if (!d || !d->fFlashPlayer) return 0;
    // A step has its own pair of notifications and so does not use PlayerCall.
    FlashTiny_Notify(d, kFlashTinyNotify_BeforePlay);
    const int32_t result = FI_DoPlay(d->fFlashPlayer, 0);
    FlashTiny_Notify(d, kFlashTinyNotify_AfterPlay);
    d->fKeyBusy = 0;
    return result;
}
int32_t FT_OfferKey(TFlashTinyPData* d, int32_t key)
{
    PlayerCall call{d};
    return call ? FI_OfferKeyPressEvent(call.Player(), key) : 0;
}
int32_t FT_OfferMouse(TFlashTinyPData* d, int32_t x, int32_t y, int32_t kind)
{
    PlayerCall call{d};
    return call ? FI_OfferMouseEvent(call.Player(), x, y, kind) : 0;
}
int32_t FT_CreateStream(TFlashTinyPData* d)
{
    PlayerCall call{d};
    return call ? FI_CreateStream(call.Player(), d->fStreamId) : 0;
}
int32_t FT_WriteStream(TFlashTinyPData* d, const uint8_t* bytes, int32_t length)
{
    PlayerCall call{d};
    // Gives -1 without a player, where the other wrappers give 0 or null.
    return call ? FI_WriteStream(call.Player(), d->fStreamId, bytes, length) : -1;
}
int32_t FT_StreamNotify(TFlashTinyPData* d, int32_t id, int32_t status)
{
    int32_t result = 0;
    // The call object ends with this statement, so StreamClosed is sent after the closing
    // notification, and also when there is no player.
    if (PlayerCall call{d}) result = FI_StreamNotify(call.Player(), id, status);
    if (d) FlashTiny_Notify(d, kFlashTinyNotify_StreamClosed);
    return result;
}
int32_t FT_SetInputText(TFlashTinyPData* d, const char* text, int32_t length)
{
    PlayerCall call{d};
    return call ? FI_SetInputText(call.Player(), text, length) : 0;
}

}  // namespace tova2
