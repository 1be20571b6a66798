// Test support of the toolkit tests: the recording host, the recorded browser core and the fixture.
#include "plate_test_support.h"

#include "tova/libwww/browser/tova_browser_app.h"

#include <cstring>

#include "tova/libplate/plcompo.h"
#include "tova/libplate/plevent.h"
#include "tova/libplate/plskin.h"

Recorder gRecorder;

std::vector<const HostCall*> Recorder::Slot(int32_t slot) const
{
    std::vector<const HostCall*> out;
    for (const HostCall& c : fHost)
        if (c.fSlot == slot)
            out.push_back(&c);
    return out;
}

std::vector<HostCall> Recorder::Copies(int32_t slot) const
{
    std::vector<HostCall> out;
    for (const HostCall* c : Slot(slot))
        out.push_back(*c);
    return out;
}

std::vector<std::string> Painted(const TRect& area, std::initializer_list<Legend> legend)
{
    std::vector<std::string> rows(static_cast<size_t>(area.fHeight), std::string(static_cast<size_t>(area.fWidth), '.'));
    auto letter = [&](uint32_t color) {
        for (const Legend& l : legend)
            if (l.fColor == color)
                return l.fLetter;
        return '?';
    };
    auto paint = [&](const TRect& r, const TRect* hole, char c) {
        for (int32_t y = r.fY; y < r.fY + r.fHeight; ++y)
            for (int32_t x = r.fX; x < r.fX + r.fWidth; ++x) {
                if (hole && TRect_IsPointIn(hole, x, y))
                    continue;
                if (x >= area.fX && y >= area.fY && x < area.fX + area.fWidth && y < area.fY + area.fHeight)
                    rows[static_cast<size_t>(y - area.fY)][static_cast<size_t>(x - area.fX)] = c;
            }
    };
    for (const HostCall& c : gRecorder.fHost) {
        if (c.fSlot == kAWSSlot_FillRect)
            paint(c.fRect, nullptr, letter(c.fColor));
        else if (c.fSlot == kAWSSlot_DrawBorder)
            paint(c.fRect, &c.fInner, letter(c.fColor));
    }
    return rows;
}

namespace {

void Record(int32_t slot, void* window, const TRect* rect = nullptr, uint32_t color = 0, int32_t a = 0, int32_t b = 0)
{
    HostCall c;
    c.fSlot = slot;
    c.fWindow = window;
    if (rect)
        c.fRect = *rect;
    c.fColor = color;
    c.fA = a;
    c.fB = b;
    gRecorder.fHost.push_back(c);
}

// ---- The host's procedures --------------------------------------------------------------------------------
void* CreateFont(void*, const void*, int32_t size, const char*, const void*, intptr_t)
{
    ++gRecorder.fFontsMade;
    Record(kAWSSlot_CreateFont, nullptr, nullptr, 0, size);
    return reinterpret_cast<void*>(uintptr_t{0x90000} + static_cast<uintptr_t>(size));
}
void DisposeFont(void*) { ++gRecorder.fFontsReleased; }
void FontInfo(void*, void*, int32_t out[5])
{
    out[0] = 10;
    out[1] = 2;
    out[2] = 12;
    out[3] = 5;
    out[4] = gRecorder.fFontStatedHeight;
}
int32_t TextWidth(void*, void*, const char*, int32_t length, int32_t charset)
{
    return length * (charset == gRecorder.fWideCharset ? 12 : 6);
}
void* GetDC(void* window)
{
    Record(kAWSSlot_BeginPaint, window);
    return reinterpret_cast<void*>(uintptr_t{0xDC});
}
void ReleaseDC(void* window, void*) { Record(kAWSSlot_EndPaint, window); }
void DrawText(void* window, void*, void* font, const char*, int32_t length, int32_t, int32_t x, int32_t y, int32_t w,
              int32_t h, uint32_t color, int32_t)
{
    const TRect r = {x, y, w, h};
    Record(kAWSSlot_DrawText, window, &r, color, length, static_cast<int32_t>(reinterpret_cast<uintptr_t>(font)));
}
void PaneSize(void*, int32_t* w, int32_t* h)
{
    *w = gRecorder.fClientWidth;
    *h = gRecorder.fClientHeight;
}
void ViewSize(void*, int32_t* w, int32_t* h) { *w = *h = -1; }
int32_t RelativePosition(void*, void*, int32_t, int32_t* dx, int32_t* dy)
{
    *dx = *dy = 0;
    return 1;
}
void Fill(void* window, void*, const TRect* r, uint32_t color) { Record(kAWSSlot_FillRect, window, r, color); }
void Pixmap(void* window, void*, const TWWWPixelMap* map, const TRect* r, int32_t sx, int32_t sy)
{
    Record(kAWSSlot_DrawPixelMap, window, r, 0, sx, sy);
    gRecorder.fHost.back().fMapWidth = map->fWidth;
    gRecorder.fHost.back().fMapHeight = map->fHeight;
    gRecorder.fHost.back().fPixels = reinterpret_cast<const void*>(map->fPixels);
}
void Tile(void* window, void*, const TWWWPixelMap* map, const TRect* r, int32_t x, int32_t y, int32_t, int32_t)
{
    Record(kAWSSlot_DrawPixelMapAt, window, r, 0, x, y);
    gRecorder.fHost.back().fMapWidth = map->fWidth;
    gRecorder.fHost.back().fMapHeight = map->fHeight;
}
void Invalidate(void* window, const TRect* r) { Record(kAWSSlot_InvalidateRect, window, r); }
void Update(void* window) { Record(kAWSSlot_Update, window); }
void Border(void* window, void*, const TRect* outer, const TRect* inner, const uint32_t colors[4], const int32_t styles[4])
{
    Record(kAWSSlot_DrawBorder, window, outer, colors[0], styles[0]);
    gRecorder.fHost.back().fInner = *inner;
}
void GetClip(void*, void*, TRect* out) { *out = gRecorder.fClip; }
void SetClip(void* window, void*, const TRect* r)
{
    gRecorder.fClip = *r;
    Record(kAWSSlot_SetClip, window, r);
}
int32_t Cursor(void*, void*, const TAWSCursorRequest*) { return 0; }
void FocusRing(void* window, void*, const TRect* r, int32_t width) { Record(kAWSSlot_DrawFocusRing, window, r, 0, width); }
void FocusChanged() { Record(kAWSSlot_ChangeFocus, nullptr); }
void ScrollRect(void* window, void*, const TRect* r, int32_t dx, int32_t dy)
{
    Record(kAWSSlot_ScrollRect, window, r, 0, dx, dy);
}

template <typename F>
void* Word(F f)
{
    return reinterpret_cast<void*>(f);
}

// ---- The browser's listener procedures ------------------------------------------------------------------------
void Core(const char* what, const TAWSNotice* n, const void* target = nullptr)
{
    CoreCall c;
    c.fWhat = what;
    c.fEvent = n->fEvent;
    c.fX = n->fX;
    c.fY = n->fY;
    c.fKey = n->fKeyCode;
    c.fTarget = target;
    gRecorder.fCore.push_back(c);
}
void OnWindow(void*, tova_handle, const TAWSNotice* n) { Core("window", n); }
void OnPane(void*, tova_handle, const TAWSNotice* n) { Core("pane", n); }
void OnInput(void*, tova_handle, uintptr_t item, const TAWSNotice* n)
{
    const bool pick = n->fEvent == kTovaAWSNoticePick;
    Core(pick ? "pick" : "input", n, reinterpret_cast<const void*>(item));
    if (pick && n->fListener)
        gRecorder.fCore.back().fOption = n->fListener->fOption;
}
void OnOption(void*, tova_handle, uintptr_t item, uintptr_t option, const TAWSNotice* n)
{
    Core("option", n, reinterpret_cast<const void*>(item));
    gRecorder.fCore.back().fOption = option;
}
void OnOptGroup(void*, tova_handle, uintptr_t item, uintptr_t group, const TAWSNotice* n)
{
    Core("group", n, reinterpret_cast<const void*>(item));
    gRecorder.fCore.back().fOption = group;
}
void OnEmbed(void*, tova_handle, uintptr_t, const TAWSNotice* n) { Core("embed", n); }

}  // namespace

void FillRecordingHost(TAWSInterface* d, TAWSEmbedInterface* e)
{
    std::memset(d, 0, sizeof(*d));
    std::memset(e, 0, sizeof(*e));
    void** w = d->fWords;
    w[kAWSSlot_CreateFont] = Word(CreateFont);
    w[kAWSSlot_DisposeFont] = Word(DisposeFont);
    w[kAWSSlot_GetFontInfo] = Word(FontInfo);
    w[kAWSSlot_GetTextWidth] = Word(TextWidth);
    w[kAWSSlot_BeginPaint] = Word(GetDC);
    w[kAWSSlot_EndPaint] = Word(ReleaseDC);
    w[kAWSSlot_DrawText] = Word(DrawText);
    w[kAWSSlot_GetContentSize] = Word(PaneSize);
    w[kAWSSlot_GetViewSize] = Word(ViewSize);
    w[kAWSSlot_GetRelativePosition] = Word(RelativePosition);
    w[kAWSSlot_FillRect] = Word(Fill);
    w[kAWSSlot_DrawPixelMap] = Word(Pixmap);
    w[kAWSSlot_DrawPixelMapAt] = Word(Tile);
    w[kAWSSlot_InvalidateRect] = Word(Invalidate);
    w[kAWSSlot_Update] = Word(Update);
    w[kAWSSlot_DrawBorder] = Word(Border);
    w[kAWSSlot_GetClip] = Word(GetClip);
    w[kAWSSlot_SetClip] = Word(SetClip);
    w[kAWSSlot_SetCursor] = Word(Cursor);
    w[kAWSSlot_DrawFocusRing] = Word(FocusRing);
    w[kAWSSlot_ChangeFocus] = Word(FocusChanged);
    w[kAWSSlot_ScrollRect] = Word(ScrollRect);
}

void InstallRecordingBrowser()
{
    TAWSBrowserNotifyProcs procs{OnWindow, OnPane, OnInput, OnOption, OnOptGroup, OnEmbed};
    TAWSEventListener_SetBrowserProcs(&procs);
}

// The host's pixel-order peer: the test pixels are already in the host's order.
extern "C" int32_t tovaPixelMapOptimizePeer(int32_t, int32_t, int32_t, void*, uint8_t*, int32_t, int32_t)
{
    return 0;
}

// ---- Fixture --------------------------------------------------------------------------------------------------

void PlateTest::SetUp()
{
    TovaTankTest::SetUp();
    gRecorder = Recorder{};
    ASSERT_TRUE(TBrowser_InitItems(&fBrowser));
    WWWPixelMap_Initialize(&fModule);
    fBrowser.fPixelMapModule = &fModule;
    fWindow.fBrowser = &fBrowser;
    fWindow.fRootPane.fWindow = &fWindow;
    InstallRecordingBrowser();
    FillRecordingHost(&fHost, &fHostEmbed);
    ASSERT_TRUE(TPWSGlobalContext_New(&fGlobal, &fBrowser));
    TPWSGlobalContext_SetHostInterface(&fGlobal, &fHost, &fHostEmbed);
    ASSERT_EQ(TPWSGlobalContext_InstallInterface(&fGlobal), 1);
    ASSERT_TRUE(TPWS_NewWindowContext(&fPL, &fGlobal, &fBrowser, &fWindow));
    TBrowserWindow_SetPL(&fWindow, fPL);
    fRoot = PWS_NewRootPane(fPL, HostWindow(), 0);
    ASSERT_TRUE(fRoot);
    TBrowserPane_SetPlate(&fWindow.fRootPane, fRoot);
    TPLPane_SetBrowserPane(fRoot, &fWindow.fRootPane);
    ASSERT_TRUE(TAWSWindowEventListener_Initialize(&fWindowListener, &fWindow));
    ASSERT_TRUE(TAWSPaneEventListener_Initialize(&fRootListener, &fWindow.fRootPane));
    gRecorder.Clear();
}

void PlateTest::TearDown()
{
    for (auto it = fMade.rbegin(); it != fMade.rend(); ++it) {
        if (const TPLPlate parent = TPLPlate_GetParent(*it); parent && TPLPlate_IsClassId(parent, PLATE_CLASSID_PANE))
            TPLPane_RemoveChild(parent, *it);
        TPLPlate_Delete(*it);
    }
    if (fRoot) {
        TPLPlate_Delete(fRoot);
        fPL->fRootPane = kPLPlate_Nil;
    }
    TPWS_DeleteWindowContext(&fPL);
    TPWSGlobalContext_Delete(&fGlobal);
    WWWPixelMap_Finalize(&fModule);
    TAWSEventListener_SetBrowserProcs(nullptr);
    TBrowser_FinalizeItems(&fBrowser);
    TovaTankTest::TearDown();
}

TWWWPixelMap* PlateTest::NewMap(int32_t width, int32_t height, uint32_t color)
{
    TWWWPixelMap* map = PLPixelMap_New();
    TWWWPixelMap_Initialize(map, &fModule);
    TWWWPixelMap_SetType(map, TPLToolkit_GetNativePixelType(fGlobal, 1));
    TWWWPixelMap_SetSize(map, width, height);
    const bool allocated = TWWWPixelMap_AllocPixels(map);
    EXPECT_TRUE(allocated);
    if (!allocated) {
        PLPixelMap_Delete(map);
        return nullptr;
    }
    map->fValidRows = height;
    auto* pixels = static_cast<uint8_t*>(TWWWPixelMap_LockPixel(map, nullptr, nullptr));
    for (int32_t y = 0; y < height; ++y)
        for (int32_t x = 0; x < width; ++x)
            std::memcpy(pixels + y * map->fRowBytes + 4 * x, &color, 4);
    TWWWPixelMap_UnlockPixel(map);
    return map;
}

TPLPlate PlateTest::NewFramePane(const TRect& r, TBrowserPane* browserPane)
{
    int32_t outWord = -1;
    void* pane = nullptr;
    EXPECT_EQ(Slot<int32_t (*)(void*, void*, int32_t*, void**)>(kAWSSlot_CreatePane)(nullptr, PWS_PlateWord(fRoot),
                                                                                      &outWord, &pane),
              1);
    const TPLPlate plate = PWS_WordPlate(pane);
    fMade.push_back(plate);
    TPLPane_AddChild(fRoot, plate);
    TPLPane_SetBounds(plate, &r);
    if (browserPane)
        Slot<void (*)(void*, void*)>(kAWSSlot_SetPaneTarget)(pane, browserPane);
    TPLPlate_Show(plate, tova_true);
    return plate;
}

TPLPlate PlateTest::MadeControl(const TPWSControlDesc& desc)
{
    const TPLPlate control = PWS_WordPlate(Slot<void* (*)(const TPWSControlDesc*)>(kAWSSlot_CreateControl)(&desc));
    EXPECT_TRUE(control);
    if (control)
        fMade.push_back(control);
    return control;
}

TPLPlate PlateTest::PlaceControl(const TPWSControlDesc& desc, const TRect& bounds)
{
    const TPLPlate control = MadeControl(desc);
    TPLPlate_Move(control, bounds.fX, bounds.fY);
    TPLPlate_Resize(control, bounds.fWidth, bounds.fHeight);
    TPLPlate_Show(control, tova_true);
    return control;
}

tova_bool PlateTest::Key(TPLPlate target, int32_t key, bool release)
{
    TPLEvent e;
    if (release)
        TPLEvent_InitKeyRelease(&e, target, key, 0, 0, 0);
    else
        TPLEvent_InitKey(&e, target, key, 0, 0, 0);
    return TPLEvent_Dispatch(&e);
}

std::vector<uintptr_t> PlateTest::Picks()
{
    std::vector<uintptr_t> picks;
    for (const CoreCall& c : gRecorder.fCore)
        if (c.fWhat == "pick")
            picks.push_back(c.fOption);
    return picks;
}

TPLPlate PlateTest::NewControl(int32_t kind, const TRect& bounds, TPLPlate pane, tova_pix pix, int32_t vertical)
{
    TPWSControlDesc desc{};
    desc.fKind = kind;
    desc.fVertical = vertical;
    desc.fOwnerPane = pane ? pane : fRoot;
    desc.fPix = pix;
    desc.fSize = kind == 11 ? 1 : 0;  // a select shows one row at least
    void* word = Slot<void* (*)(const TPWSControlDesc*)>(kAWSSlot_CreateControl)(&desc);
    const TPLPlate control = PWS_WordPlate(word);
    if (!control)
        return control;
    fMade.push_back(control);
    TPLPlate_SetBounds(control, &bounds);
    TPLPlate_Show(control, tova_true);
    return control;
}
