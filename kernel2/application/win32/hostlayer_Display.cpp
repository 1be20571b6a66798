// Host layer: the display interface's tables and its procedures other than pixel maps.
#include "hostlayer_Display.h"

#include <algorithm>
#include <cstring>

#include "hostlayer_FormControls.h"
#include "hostlayer_PluginWindow.h"
#include "kernel/application/win32/sk3atx/display/sk3atx_FrameBarFace.h"
#include "platform/loop/cursor.h"
#include "platform/loop/loop.h"
#include "platform/loop/window.h"
#include "platform/sys/files.h"
#include "platform/ui/ui.h"
#include "tova/libtova/memory/tova_memory.h"

namespace tova2 {

using plat::gfx::DrawContext;

namespace {

// Set by Display_Initialize and cleared by Display_Finalize. Between the two calls, the procedures
// below find the host's settings and callbacks here. Outside them gHost is null, which Buffered()
// reads as direct mode and the pane window procedure answers with default handling.
TDisplayHost* gHost = nullptr;
TSharedBitmapInfo* gSharedInfo = nullptr;
TDrawPixelMapProc gDrawPixelMap = nullptr;

// Turns a procedure into the plain pointer stored in the slot tables. The parameter types are lost
// in the cast, so a change to a procedure's signature must be matched by whoever calls through its
// slot; the compiler will not notice a difference.
template <typename F>
void* Word(F f)
{
    return reinterpret_cast<void*>(f);
}

// Buffered mode means that drawing goes into a pane's own bitmap and is copied to the window
// afterwards. In direct mode the window is drawn on itself. Most branches on this function choose
// between those two paths.
bool Buffered() { return gHost && gHost->fBuffered; }

// The far edges are computed wide: a page may lie near the ends of the 32-bit range.
int32_t Clamp32(int64_t v) { return int32_t(std::clamp<int64_t>(v, INT32_MIN, INT32_MAX)); }
// Converts from position and size to edges. A rectangle at x 2147483000 with width 1000 would wrap
// to a negative right edge in 32 bits; here the edge stops at 2147483647.
plat::Rect PlatRect(const TRect& r)
{
    return {r.fX, r.fY, Clamp32(int64_t{r.fX} + r.fWidth), Clamp32(int64_t{r.fY} + r.fHeight)};
}

// The mask drops everything above the 24 colour bits, so a colour carrying the higher bit that
// Display_DrawText tests for can be passed in without spoiling the result.
plat::gfx::ColorRef GdiColor(TColor c) { return 0x02000000u | plat::gfx::ColorRefFromRgb(c & 0xFFFFFF); }

// Lead bytes of two-byte CP932 characters. The gap from 0xA0 to 0xDF is left out because the
// half-width katakana there are single bytes.
bool IsSJISLead(uint8_t b) { return (b >= 0x81 && b <= 0x9F) || (b >= 0xE0 && b <= 0xFC); }

// Made on the first call and kept for later ones. The static owns the font, so callers borrow the
// pointer and must not pass it to FontDelete. It can be null if the creation failed, which is why
// users of FontOf still test the result.
plat::text::Font* DefaultFont()
{
    static std::unique_ptr<plat::text::Font> font = plat::text::Font::Create(plat::text::FontRequest{});
    return font.get();
}
// Falls back to the default face both for a null font and for a font object whose face could not
// be made, so measuring and drawing agree on the same substitute.
plat::text::Font* FontOf(const CSK3Font* font) { return font && font->fFont ? font->fFont : DefaultFont(); }

// A pictogram code run of one colour.
struct PictogramRun {
    // Both ends belong to the run: 0xF8A0 to 0xF8A2 is three codes. Codes are the lead byte in the
    // high half and the trail byte in the low half.
    uint16_t fFirst, fLast;
    uint32_t fColor;
};
constexpr uint32_t kBlack = 0x000000, kRed = 0xFF0000, kBlue = 0x0000FF, kOrange = 0xFFC800, kGreen = 0x00FF00,
                   kMagenta = 0xFF00FF, kDarkRed = 0x800000, kNavy = 0x000080, kPurple = 0x800080;
// The 271 codes of the six pictogram ranges in code order, each in one of nine colours.
constexpr PictogramRun kPictogramRuns[] = {
    {0xF89F, 0xF89F, kRed},     {0xF8A0, 0xF8A2, kBlue},    {0xF8A3, 0xF8A3, kOrange},   {0xF8A4, 0xF8A8, kRed},
    {0xF8A9, 0xF8A9, kGreen},   {0xF8AA, 0xF8B2, kOrange},  {0xF8B3, 0xF8B3, kMagenta},  {0xF8B4, 0xF8B4, kBlack},
    {0xF8B5, 0xF8C8, kBlack},   {0xF8C9, 0xF8D6, kRed},     {0xF8D7, 0xF8E0, kBlue},     {0xF8E1, 0xF8EA, kOrange},
    {0xF8EB, 0xF8F2, kGreen},   {0xF8F3, 0xF8FA, kMagenta}, {0xF8FB, 0xF8FC, kDarkRed},  {0xF940, 0xF944, kBlack},
    {0xF945, 0xF949, kBlack},   {0xF950, 0xF952, kNavy},    {0xF955, 0xF957, kDarkRed},  {0xF95B, 0xF96E, kBlack},
    {0xF96F, 0xF97E, kRed},     {0xF980, 0xF9AD, kBlack},   {0xF9AE, 0xF9C1, kRed},      {0xF9C2, 0xF9DA, kBlue},
    {0xF9DB, 0xF9EA, kOrange},  {0xF9EB, 0xF9F2, kGreen},   {0xF9F3, 0xF9F8, kMagenta},  {0xF9F9, 0xF9F9, kDarkRed},
    {0xF9FA, 0xF9FA, kPurple},  {0xF9FB, 0xF9FC, kPurple},
};
// Counts the codes of one colour at compile time, for the assertion below. Green, for example, has
// runs of 1, 8 and 8 codes, which gives 17.
constexpr int32_t CodesOf(uint32_t color)
{
    int32_t n = 0;
    for (const PictogramRun& r : kPictogramRuns)
        if (color == r.fColor)
            n += r.fLast - r.fFirst + 1;
    return n;
}
// Catches a slip in the table when it is edited: the nine counts add up to the 271 codes, so a run
// made longer or shorter or given another colour stops the build until the numbers here are
// changed with it.
static_assert(CodesOf(kBlack) == 97 && CodesOf(kRed) == 56 && CodesOf(kBlue) == 38 && CodesOf(kOrange) == 36 &&
              CodesOf(kGreen) == 17 && CodesOf(kMagenta) == 15 && CodesOf(kDarkRed) == 6 && CodesOf(kNavy) == 3 &&
              CodesOf(kPurple) == 3);

// Draws one stretch of text and moves x past it by the measured width, so that successive calls
// lay their pieces side by side. An empty stretch leaves x alone, which lets the caller pass the
// gap between two adjacent pictograms without a test.
void DrawPiece(DrawContext* dc, plat::text::Font* font, int32_t& x, int32_t y, const char* text, int32_t length,
               uint32_t color)
{
    if (length <= 0)
        return;
    font->drawAnsi(*dc, x, y, text, size_t(length), GdiColor(color));
    x += font->extentAnsi(text, size_t(length));
}

// The side colour of a border style: outset lightens top and left and darkens
// right and bottom, inset the reverse.
TColor SideColor(TColor color, int32_t style, bool topOrLeft)
{
    if (style != kBorder_Outset && style != kBorder_Inset)
        return color;
    // Lightening quarters the saturation and moves the value halfway to 255; darkening halves the
    // value only. With saturation 200 and value 128, the lit sides get 50 and 191, the shaded
    // sides 200 and 64.
    int32_t hue, saturation, value;
    TColor_ToHSV(color & 0xFFFFFF, &hue, &saturation, &value);
    if ((style == kBorder_Outset) == topOrLeft)
        return Color_FromHSV(hue, saturation / 4, (value + 255) / 2);
    return Color_FromHSV(hue, saturation, value / 2);
}

// Grows d to the smallest rectangle holding both. For {10, 10, 20, 20} and {25, 5, 10, 10} the far
// edges are 35 and 30, so d becomes {10, 5, 25, 25}. An empty rect adds nothing.
void Unite(TRect& d, const TRect& rect)
{
    if (rect.fWidth <= 0 || rect.fHeight <= 0)
        return;
    // An empty d is replaced, not joined. Otherwise the cleared value {0, 0, 0, 0} would pull the
    // union out to the origin each time.
    if (d.fWidth <= 0 || d.fHeight <= 0) {
        d = rect;
        return;
    }
    const int64_t x0 = std::min(d.fX, rect.fX), y0 = std::min(d.fY, rect.fY);
    const int64_t x1 = std::max(int64_t{d.fX} + d.fWidth, int64_t{rect.fX} + rect.fWidth);
    const int64_t y1 = std::max(int64_t{d.fY} + d.fHeight, int64_t{rect.fY} + rect.fHeight);
    d = {int32_t(x0), int32_t(y0), Clamp32(x1 - x0), Clamp32(y1 - y0)};
}

// Records what Display_ReleaseContext has to copy from the bitmap to the window. Nothing is
// recorded while the page paints through PaintFromPage, since that copies its whole rectangle
// itself at the end; recording it as well would copy the area twice.
void SetDirty(CDisplayPane* pane, const TRect& rect)
{
    if (!Buffered() || !pane || pane->fPainting)
        return;
    Unite(pane->fDirty, rect);
}

// The embed table's drawing procedures take an unused first word where the display's own take a
// pane. They pass a null pane on, so SetDirty returns at once and their drawing does not join a
// pane's dirty area.
void EmbedDrawText(void* ignored, DrawContext* dc, CSK3Font* font, const char* text, int32_t length, int32_t ignored2,
                   int32_t x, int32_t y, int32_t width, int32_t height, TColor color)
{
    (void)ignored;
    Display_DrawText(nullptr, dc, font, text, length, ignored2, x, y, width, height, color);
}
void EmbedFillRect(void* ignored, DrawContext* dc, const TRect* rect, TColor color)
{
    (void)ignored;
    Display_FillRect(nullptr, dc, rect, color);
}
void EmbedDrawPixelMap(void* ignored, DrawContext* dc, const TWWWPixelMap* map, const TRect* rect, int32_t sx,
                       int32_t sy)
{
    (void)ignored;
    Display_DrawPixelMapGeneric(nullptr, dc, map, rect, sx, sy);
}

// A null rectangle stands for the whole window. The embed interface works on window handles, so
// this marks the window itself and does not touch a pane's pending list.
void EmbedInvalidate(void* ignored, plat::WindowHandle window, const TRect* rect)
{
    (void)ignored;
    if (rect)
        plat::WindowInvalidateRect(window, PlatRect(*rect));
    else
        plat::WindowInvalidate(window);
}
// Paints a window that has an invalid area now, rather than when its queue empties.
void EmbedUpdate(void* ignored, plat::WindowHandle window)
{
    (void)ignored;
    if (!plat::WindowInvalidRegion(window).empty())
        plat::MessageSend(window, plat::msg::Paint, 0, 0);
}

// A fresh name in the user's private temporary folder: a name there cannot be
// taken or foreseen by another user, unlike one in a shared folder.
char* EmbedTempFileName(void* ignored)
{
    (void)ignored;
    const auto name = plat::CreatePrivateTempFile("np");
    if (!name)
        return nullptr;
    // The plug-in creates the file itself, exclusively.
    (void)plat::FileDelete(*name);
    // The copy, with its closing zero, comes from the library's allocator because the caller gives
    // it back through EmbedFree, which uses the matching free. A failed allocation returns null,
    // the same as a failed name.
    auto* copy = static_cast<char*>(tova2::tova_std_memory_alloc(int32_t(name->size() + 1)));
    if (copy)
        std::memcpy(copy, name->c_str(), name->size() + 1);
    return copy;
}
void EmbedFree(void* ignored, char* name)
{
    (void)ignored;
    if (name)
        tova2::tova_std_memory_free(name);
}

constexpr std::string_view kPaneClass = "Tova2Pane";
constexpr std::string_view kOuterClass = "Tova2PaneHolder";
constexpr std::string_view kSplitterClass = "Tova2FrameSplitter";

plat::LResult PaneProcedure(plat::WindowHandle window, plat::MessageId message, plat::WParam wParam,
                            plat::LParam lParam)
{
    return Display_PaneMessage(window, message, wParam, lParam);
}

// The classes name procedures of this library: they go with it at the
// display's end, so that a library loaded again registers its own.
bool gClassesRegistered = false;

// Called before windows are created, and does nothing once all three classes are in place. Classes
// of the same names left over from before are removed first. If one registration fails the flag
// stays false, so the next call starts again from the removal.
void RegisterPaneClasses()
{
    if (gClassesRegistered)
        return;
    for (const std::string_view name : {kPaneClass, kOuterClass, kSplitterClass})
        (void)plat::WindowClassRemove(name);
    gClassesRegistered = plat::WindowClassAdd(kPaneClass, PaneProcedure) &&
                         plat::WindowClassAdd(kOuterClass, plat::WindowDefaultProcedure) &&
                         plat::WindowClassAdd(kSplitterClass, [](plat::WindowHandle w, plat::MessageId m,
                                                                 plat::WParam wp, plat::LParam lp) {
                             return plat::LResult(Display_SplitterMessage(w, m, wp, lp));
                         });
}

void UnregisterPaneClasses()
{
    if (!gClassesRegistered)
        return;
    for (const std::string_view name : {kPaneClass, kOuterClass, kSplitterClass})
        (void)plat::WindowClassRemove(name);
    gClassesRegistered = false;
}

// Creates the window first and the pane object second, so a failed window leaves nothing to undo.
// The caller owns the result and frees it through FreePane; linking it to a parent pane is left to
// the caller too.
CDisplayPane* NewPane(plat::WindowHandle parent, const plat::Rect& rect, bool visible)
{
    RegisterPaneClasses();
    plat::CreateInfo info;
    info.className = kPaneClass;
    info.parent = parent;
    info.rect = rect;
    info.visible = visible;
    const plat::WindowHandle window = plat::WindowCreate(info);
    if (window == plat::kNoWindow)
        return nullptr;
    auto* pane = new CDisplayPane;
    pane->fWindow = window;
    // The window procedure finds its pane through this word. Messages sent while the window was
    // being created came before it and got default handling, so the first bitmap has to be built
    // here and not left to a size message.
    plat::WindowSetUserData(window, reinterpret_cast<uintptr_t>(pane));
    if (Buffered())
        Display_RebuildPaneBitmap(pane, rect.width(), rect.height());
    return pane;
}

// Clears the window's user word before destroying it, so messages sent during the destruction find
// no bar and go to the default procedure. The caller's pointer is nulled through the reference,
// which also makes a second call harmless.
void FreeBar(CFrameSplitter*& bar)
{
    if (!bar)
        return;
    plat::WindowSetUserData(bar->fWindow, 0);
    plat::WindowDestroy(bar->fWindow);
    delete bar;
    bar = nullptr;
}

// Frees a pane with its children, its splitter bars and its windows. It does not take the pane off
// its parent's lists; callers do that beforehand, as Display_DestroyPane does, or they drop the
// whole list.
void FreePane(CDisplayPane* pane)
{
    for (CDisplayPane* child : pane->fChildren) {
        // The link is cut because the parent is on its way out. Children go first, while the
        // window that contains theirs still exists.
        child->fParent = nullptr;
        FreePane(child);
    }
    FreeBar(pane->fVerticalBar);
    FreeBar(pane->fHorizontalBar);
    plat::WindowSetUserData(pane->fWindow, 0);
    // For a sub-window the holder is destroyed, and the pane's window goes with it as its child.
    // Destroying just the inner window would leave the holder behind.
    plat::WindowDestroy(pane->fOuter != plat::kNoWindow ? pane->fOuter : pane->fWindow);
    delete pane;
}

}  // namespace

// Makes one pane per cell of the frame set, all or none: on failure the panes made so far are
// freed, out_panes is untouched and 0 comes back. On success the return value is the number of
// cells. The product is checked in 64 bits, because two large counts could wrap to a small number
// in 32.
int32_t Display_CreateFramePanes(void* host_window, TDisplayHandle window, CDisplayPane* parent,
                                 const TFrameSetSchema* schema, CDisplayPane** out_panes)
{
    (void)host_window, (void)window;
    if (!parent || !schema || !out_panes || schema->fHorizontalCount <= 0 || schema->fVerticalCount <= 0 ||
        int64_t{schema->fHorizontalCount} * schema->fVerticalCount > kDisplay_MaxFrameCells)
        return 0;
    const int32_t cells = schema->fHorizontalCount * schema->fVerticalCount;
    std::vector<CDisplayPane*> made;
    for (int32_t i = 0; i < cells; ++i) {
        // The one-pixel size is a placeholder. Display_LayoutFrames below gives the cells their
        // real rectangles once the schema has been stored in the parent.
        CDisplayPane* pane = NewPane(parent->fWindow, {0, 0, 1, 1}, true);
        if (!pane) {
            for (CDisplayPane* p : made)
                FreePane(p);
            return 0;
        }
        made.push_back(pane);
    }
    if (!Display_SetFrameSet(parent, schema, made.data())) {
        for (CDisplayPane* p : made)
            FreePane(p);
        return 0;
    }
    for (int32_t i = 0; i < cells; ++i)
        out_panes[i] = made[size_t(i)];
    const plat::Rect c = plat::WindowClientRect(parent->fWindow);
    // The final 1 withholds the host's resize callback from the parent and its cells during this
    // first placing.
    Display_LayoutFrames(parent, c.width(), c.height(), 1);
    if (Buffered())
        Display_RebuildPaneBitmap(parent, c.width(), c.height());
    return cells;
}

int32_t Display_CreateTopPane(int32_t index, CDisplayPane** out_pane)
{
    (void)index;
    if (!out_pane || !gHost)
        return 0;
    const plat::Rect c = plat::WindowClientRect(gHost->fHostWindow);
    CDisplayPane* pane = NewPane(gHost->fHostWindow, {0, 0, c.width(), c.height()}, true);
    *out_pane = pane;
    return pane ? 1 : 0;
}

// Makes a pane in a window chosen by the caller without entering it in a pane's child list, so no
// other pane will free it; the caller has to.
CDisplayPane* Display_CreateChildPane(plat::WindowHandle parent, int32_t width, int32_t height)
{
    return NewPane(parent, {0, 0, width, height}, true);
}

void Display_DestroyTopPane(CDisplayPane* pane)
{
    if (pane)
        FreePane(pane);
}

// Frees the parent's children, sub-windows included, and forgets the layout, while the parent
// itself stays usable.
void Display_DestroyFrameSet(void* host_window, CDisplayPane* parent)
{
    (void)host_window;
    if (!parent)
        return;
    std::vector<CDisplayPane*> children;
    // The list is taken away from the parent before its panes are freed, so the parent does not
    // hold pointers to deleted panes while their windows are being destroyed.
    children.swap(parent->fChildren);
    for (CDisplayPane* child : children) {
        child->fParent = nullptr;
        FreePane(child);
    }
    parent->fCells.clear();
    parent->fSchema.clear();
}

// A sub-window is two nested windows: a hidden holder placed at rect and a visible pane filling
// it. The parent pane owns the result through its child list. Both outputs are written only on
// success, and the holder is destroyed again if the inner pane cannot be made.
int32_t Display_CreateSubWindow(void* host_window, CDisplayPane* parent, const TRect* rect,
                                plat::WindowHandle* out_window, CDisplayPane** out_pane)
{
    (void)host_window;
    if (!parent || !rect || !out_window || !out_pane)
        return 0;
    RegisterPaneClasses();
    plat::CreateInfo info;
    info.className = kOuterClass;
    info.parent = parent->fWindow;
    info.rect = PlatRect(*rect);
    info.visible = false;
    const plat::WindowHandle outer = plat::WindowCreate(info);
    if (outer == plat::kNoWindow)
        return 0;
    CDisplayPane* pane = NewPane(outer, {0, 0, rect->fWidth, rect->fHeight}, true);
    if (!pane) {
        plat::WindowDestroy(outer);
        return 0;
    }
    pane->fOuter = outer;
    // Tells sub-windows from frame cells among a pane's children. Display_LayoutFrames lays out
    // the marked ones from their own client size, and the cells from the schema.
    pane->fInline = 1;
    pane->fParent = parent;
    parent->fChildren.push_back(pane);
    *out_window = outer;
    *out_pane = pane;
    return 1;
}

void Display_DestroyPane(CDisplayPane* pane)
{
    if (!pane)
        return;
    // The pane must leave its parent's child list before it is freed; otherwise freeing the parent
    // later would free it a second time.
    if (CDisplayPane* parent = pane->fParent) {
        auto& list = parent->fChildren;
        list.erase(std::remove(list.begin(), list.end(), pane), list.end());
        // A frame set whose cell goes is laid out no more.
        auto& cells = parent->fCells;
        if (std::find(cells.begin(), cells.end(), pane) != cells.end()) {
            // Cells are found by their position in the list, so removing just one would shift the
            // later ones into the wrong places. With the schema emptied as well, SchemaOf returns
            // null: layout stops there, and the remaining bars ignore dragging.
            cells.clear();
            parent->fSchema.clear();
        }
    }
    FreePane(pane);
}

// Each display depth draws pixel maps with its own procedure; direct mode
// always with the generic one.
TDrawPixelMapProc Display_PixelMapProcFor(tova_bool buffered, int32_t depth)
{
    if (!buffered)
        return Display_DrawPixelMapGeneric;
    switch (depth) {
    case 12: return Display_DrawPixelMap12;
    case 15:
    case 16: return Display_DrawPixelMap16;
    case 32: return Display_DrawPixelMap32;
    default: return Display_DrawPixelMapGeneric;
    }
}

// Answers with the generic procedure before Display_Initialize and after Display_Finalize, so the
// result is not null.
TDrawPixelMapProc Display_CurrentPixelMapProc() { return gDrawPixelMap ? gDrawPixelMap : Display_DrawPixelMapGeneric; }

void Display_JoinDirty(CDisplayPane* pane, const TRect& rect) { SetDirty(pane, rect); }

// Fills both tables for the host. The order matters: the slots are cleared first, then the form
// controls add theirs, then this layer writes its own, and finally the embed table copies some
// finished slots. Clearing later, or copying earlier, would leave null entries.
void Display_Initialize(TDisplayHost* host, TAWSDisplayProcs* procs, TAWSEmbedInterface* embed)
{
    gHost = host;
    // Kept if an earlier call already made it; Display_Finalize deletes it. The three masks at the
    // end match the ones Display_RebuildPaneBitmap gives to pane bitmaps.
    if (!gSharedInfo) {
        gSharedInfo = new TSharedBitmapInfo{40, 0, 0, 1, 32, 3, 0, 0, 0, 0, 0, {0xFF0000, 0x00FF00, 0x0000FF}};
    }
    void** s = procs->fSlots;
    std::fill(s, s + kDisplay_SlotCount, nullptr);
    FormControls_FillSlots(procs);
    s[kDisplay_FontList] = const_cast<TDisplayFontList*>(Display_BuildFontList(host->fEnglish, host->fFontSizes));
    s[kDisplay_DefaultCaption] = Word(Display_DefaultCaption);
    s[kDisplay_CreateFont] = Word(Display_CreateFont);
    s[kDisplay_DeleteFont] = Word(Display_DeleteFont);
    s[kDisplay_FontMetrics] = Word(Display_FontMetrics);
    s[kDisplay_CharWidths] = Word(Display_CharWidths);
    s[kDisplay_TextWidth] = Word(Display_TextWidth);
    s[kDisplay_GetContext] = Word(Display_GetContext);
    s[kDisplay_ReleaseContext] = Word(Display_ReleaseContext);
    s[kDisplay_DrawText] = Word(Display_DrawText);
    s[kDisplay_FillRect] = Word(Display_FillRect);
    // Chosen once from the host's mode and depth, and remembered so that
    // Display_CurrentPixelMapProc reports the same procedure as the slot. A later change of depth
    // in the host has no effect until the next initialization.
    gDrawPixelMap = Display_PixelMapProcFor(host->fBuffered, host->fDepth);
    s[kDisplay_DrawPixelMap] = Word(gDrawPixelMap);
    s[kDisplay_TilePixelMap] = Word(Display_TileImage);
    s[kDisplay_AttachPane] = Word(Display_AttachPane);
    s[kDisplay_ClientSize] = Word(Display_ClientSize);
    s[kDisplay_Invalidate] = Word(Display_Invalidate);
    s[kDisplay_RepaintNow] = Word(Display_RepaintNow);
    s[kDisplay_PageTitle] = Word(Display_PageTitle);
    s[kDisplay_CreateTopPane] = Word(Display_CreateTopPane);
    s[kDisplay_DestroyTopPane] = Word(Display_DestroyTopPane);
    s[kDisplay_CreateFramePanes] = Word(Display_CreateFramePanes);
    s[kDisplay_DestroyFrameSet] = Word(Display_DestroyFrameSet);
    s[kDisplay_CreateSubWindow] = Word(Display_CreateSubWindow);
    s[kDisplay_DestroyPane] = Word(Display_DestroyPane);
    s[kDisplay_ShowPane] = Word(Display_ShowPane);
    s[kDisplay_MovePane] = Word(Display_MovePane);
    s[kDisplay_ResizePane] = Word(Display_ResizePane);
    s[kDisplay_Scroll] = Word(Display_Scroll);
    s[kDisplay_DrawBorders] = Word(Display_DrawBorders);
    s[kDisplay_GetClip] = Word(Display_GetClip);
    s[kDisplay_SetClip] = Word(Display_SetClip);
    s[kDisplay_FocusRect] = Word(Display_FocusRect);
    s[kDisplay_ListMarkerSize] = Word(Display_ListMarkerSize);
    s[kDisplay_DrawListMarker] = Word(Display_DrawListMarker);
    s[kDisplay_Outline] = Word(Display_Outline);
    void** e = embed->fWords;
    std::fill(e, e + kEmbed_WordCount, nullptr);
    e[kEmbed_DisplayProcs] = procs;
    // This and the two font entries below are copied out of the slot table, so they have to come
    // after the slots were filled.
    e[kEmbed_FontList] = s[kDisplay_FontList];
    e[kEmbed_CreateWindow] = Word(Embed_CreateWindow);
    e[kEmbed_MoveWindow] = Word(Embed_MoveWindow);
    e[kEmbed_ShowWindow] = Word(Embed_ShowWindow);
    e[kEmbed_ResizeWindow] = Word(Embed_ResizeWindow);
    e[kEmbed_DestroyWindow] = Word(Embed_DestroyWindow);
    e[kEmbed_FocusWindow] = Word(Embed_FocusWindow);
    e[kEmbed_CreateFont] = s[kDisplay_CreateFont];
    e[kEmbed_DeleteFont] = s[kDisplay_DeleteFont];
    e[kEmbed_DrawText] = Word(EmbedDrawText);
    e[kEmbed_FillRect] = Word(EmbedFillRect);
    e[kEmbed_DrawPixelMap] = Word(EmbedDrawPixelMap);
    e[kEmbed_Invalidate] = Word(EmbedInvalidate);
    e[kEmbed_Update] = Word(EmbedUpdate);
    e[kEmbed_TempFileName] = Word(EmbedTempFileName);
    e[kEmbed_Free] = Word(EmbedFree);
}

void Display_Finalize()
{
    delete gSharedInfo;
    gSharedInfo = nullptr;
    Display_FreeFontList();
    gHost = nullptr;
    gDrawPixelMap = nullptr;
    UnregisterPaneClasses();
}

const TSharedBitmapInfo* Display_SharedBitmapInfo() { return gSharedInfo; }

// Replaces the pane's canvas with a new white one; the old picture is lost and the page has to
// paint again. Each dimension is checked by itself, so 300 by 0 becomes 300 by 16.
void Display_RebuildPaneBitmap(CDisplayPane* pane, int32_t width, int32_t height)
{
    // A pane of no size still gets a canvas to draw into; a new one shows white.
    if (width < 1)
        width = 16;
    if (height < 1)
        height = 16;
    plat::gfx::DibHeader h;
    h.width = width;
    // A negative height means rows stored from the top down in a Windows bitmap, so row 0 is the
    // top line.
    h.height = -height;
    h.bitsPerPixel = 32;
    h.redMask = 0xFF0000;
    h.greenMask = 0x00FF00;
    h.blueMask = 0x0000FF;
    pane->fBitmap = plat::gfx::DibCreate(h);
    pane->fMemory.select(pane->fBitmap.get());
    // Dirty marks belonged to the old bitmap. Left in place, they would copy blank white areas to
    // the window at the next release.
    pane->fDirty = {0, 0, 0, 0};
    if (pane->fBitmap)
        plat::gfx::FillRect(pane->fMemory, plat::Rect{0, 0, width, height}, GdiColor(0xFFFFFF));
}

// Returns the colour as 0xRRGGBB, or -1 for a code outside the table. Black is 0, so callers must
// test for a negative value and not for zero.
int32_t Display_PictogramColor(uint32_t code)
{
    for (const PictogramRun& r : kPictogramRuns)
        if (code >= r.fFirst && code <= r.fLast)
            return int32_t(r.fColor);
    return -1;
}

// Gives the caption for kinds 4 and 5 and returns 0 for others, leaving the outputs alone. The
// text is a literal that the caller must not free, and the length counts bytes, not characters:
// the Japanese submit text is two characters and 4 bytes.
int32_t Display_DefaultCaption(int32_t kind, int32_t ignored, const char** out_text, int32_t* out_length)
{
    (void)ignored;
    // Host texts 44 and 45 in the host's language (CP932 for Japanese).
    const bool english = !gHost || gHost->fEnglish;
    const char* text = nullptr;
    if (kind == 4)
        text = english ? "Submit" : "\x91\x97\x90\x4D";
    else if (kind == 5)
        text = english ? "Reset" : "\x83\x8A\x83\x5A\x83\x62\x83\x67";
    if (!text || !out_text || !out_length)
        return 0;
    *out_text = text;
    int32_t n = 0;
    while (text[n])
        ++n;
    *out_length = n;
    return 1;
}

// Returns a new font object in every case, to be freed by Display_DeleteFont. The paths differ in
// the face: no descriptor asks for the default one, while a descriptor whose id is unknown returns
// before a face is requested, and FontOf then supplies the default font.
CSK3Font* Display_CreateFont(void* ignored, const TDisplayFontDescriptor* descriptor, int32_t height,
                             void* ignored2, const TDisplayFontStyle* style, void* ignored3)
{
    (void)ignored, (void)ignored2, (void)ignored3;
    auto* font = new CSK3Font;
    // No descriptor: the page's default font, in the default face.
    const TDisplayFontRecord* record = descriptor ? Display_FontRecord(descriptor->fFontId) : nullptr;
    if (descriptor && !record)
        return font;
    plat::text::FontRequest r;
    r.face = record ? record->fFace : std::string();
    r.height = height;
    r.weight = 400;
    // Two slant values both ask for italic; other values, or no style at all, mean upright.
    r.italic = style && (style->fSlant == 1 || style->fSlant == 2);
    r.charset = uint8_t(record ? record->fCharSet : 0);
    font->fCharSet = record ? record->fCharSet : 0;
    // A face the platform cannot make still gives a font (drawn with the default face).
    font->fFont = plat::text::FontNew(r);
    return font;
}

void Display_DeleteFont(void* ignored, CSK3Font* font)
{
    (void)ignored;
    if (!font)
        return;
    plat::text::FontDelete(font->fFont);
    delete[] font->fWideWidths;
    delete font;
}

// Fills ascent, descent, their sum as the line height, and half the ascent. An ascent of 11 and a
// descent of 3 give 11, 3, 14 and 5. A null font is measured as the default one.
void Display_FontMetrics(void* ignored, CSK3Font* font, TDisplayFontMetrics* out)
{
    (void)ignored;
    const plat::text::Font* f = FontOf(font);
    if (!out || !f)
        return;
    const plat::text::FontMetrics& m = f->metrics();
    *out = {m.ascent, m.descent, m.ascent + m.descent, m.ascent / 2};
}

// Fills 256 widths, one per byte value. Character set 0 measures each byte alone. Set 128 also has
// lead bytes, whose entries hold the width of a two-byte character or a marker. Other sets return
// 0 with the table untouched.
int32_t Display_CharWidths(void* ignored, CSK3Font* font, void* ignored2, int32_t* out_widths)
{
    (void)ignored, (void)ignored2;
    const plat::text::Font* f = FontOf(font);
    if (!font || !f || !out_widths)
        return 0;
    auto width = [f](uint8_t c) {
        const char b = char(c);
        return f->extentAnsi(&b, 1);
    };
    if (font->fCharSet == 0) {
        for (int32_t c = 0; c < 256; ++c)
            out_widths[c] = width(uint8_t(c));
        return 1;
    }
    if (font->fCharSet != 128)
        return 0;
    for (int32_t c = 0; c < 256; ++c)
        out_widths[c] = 0;
    // Measures the bytes that stand alone: up to 128, the range 160 to 223, and from 253 up. The
    // entries from 129 to 159 and 224 to 252 stay zero for the moment and are filled by the two
    // steps that follow.
    for (int32_t c = 0; c <= 255; ++c)
        if (c <= 128 || (c >= 160 && c <= 223) || c >= 253)
            out_widths[c] = width(uint8_t(c));
    const int32_t wide = f->extentAnsi("\x88\x9F", 2);  // the two-byte character of the first kanji row
    for (int32_t c = 133; c <= 252; ++c)
        if (c <= 159 || c >= 224)
            out_widths[c] = wide;
    // The desktop's pitch bit is set for variable-pitch faces: those give the
    // first four lead bytes the common width; fixed-pitch faces measure
    // their symbols one by one into the two-byte table.
    const bool pitchBit = !f->metrics().fixedPitch;
    for (int32_t c = 129; c <= 132; ++c)
        out_widths[c] = pitchBit ? wide : kFont_WideMarker;
    if (!pitchBit && !font->fWideWidths) {
        // Built once per font and freed by Display_DeleteFont. The trailing parentheses zero the
        // array, so pairs the loops skip read as width 0.
        font->fWideWidths = new uint16_t[kFont_WideTableCodes]();
        for (int32_t lead = 0x81; lead <= 0x84; ++lead)
            for (int32_t trail = 0x40; trail <= 0xFC; ++trail) {
                if (trail == 0x7F)
                    continue;
                const char pair[2] = {char(lead), char(trail)};
                // Entries are indexed by the code's distance from 0x8140. The first pair, 0x8140,
                // lands at 0; the last, 0x84FC, at 0x3BC, which is 956.
                font->fWideWidths[(lead << 8 | trail) - 0x8140] = uint16_t(f->extentAnsi(pair, 2));
            }
    }
    return 1;
}

int32_t Display_TextWidth(void* ignored, CSK3Font* font, const char* text, int32_t length, int32_t characters)
{
    (void)ignored;
    const plat::text::Font* f = FontOf(font);
    if (!f || !text || length <= 0)
        return 0;
    const uint8_t lead = uint8_t(text[0]);
    // A single two-byte character with a lead byte from 0x81 to 0x84 is answered from the table
    // that Display_CharWidths builds for fixed-pitch faces. Longer text, and fonts without that
    // table, are measured directly.
    if (font && font->fWideWidths && characters == 1 && length == 2 && lead >= 0x81 && lead <= 0x84) {
        const int32_t index = (lead << 8 | uint8_t(text[1])) - 0x8140;
        if (index >= 0 && index < kFont_WideTableCodes)
            return font->fWideWidths[index];
    }
    return f->extentAnsi(text, size_t(length));
}

// Lends the pane's memory context in buffered mode and makes a new window context in direct mode.
// Either way the caller must finish with Display_ReleaseContext: it deletes the one kind and
// brings the other's drawing to the screen.
DrawContext* Display_GetContext(CDisplayPane* pane)
{
    if (!pane)
        return nullptr;
    if (Buffered())
        return &pane->fMemory;
    return plat::gfx::ContextNewForWindow(pane->fWindow);
}

void Display_ReleaseContext(CDisplayPane* pane, DrawContext* dc)
{
    if (!pane || !dc)
        return;
    if (!Buffered()) {
        // The pane's own memory context is a member of the pane, so it must not be deleted even
        // when it reaches this branch.
        if (dc != &pane->fMemory)
            plat::gfx::ContextDelete(dc);
        return;
    }
    // The buffered release copies just the area drawn since the last one. The mark is cleared
    // first, so an unchanged pane costs nothing at the next release.
    const TRect d = pane->fDirty;
    pane->fDirty = {0, 0, 0, 0};
    if (d.fWidth <= 0 || d.fHeight <= 0)
        return;
    if (DrawContext* screen = plat::gfx::ContextNewForWindow(pane->fWindow)) {
        plat::gfx::BitBlt(*screen, d.fX, d.fY, d.fWidth, d.fHeight, pane->fMemory, d.fX, d.fY);
        plat::gfx::ContextDelete(screen);
    }
}

// Draws text in one colour, or with pictograms in their own colours when the value is 0x1000000 or
// more. The given width and height do not clip or wrap the text: they decide whether it is visible
// at all and which area becomes dirty.
void Display_DrawText(CDisplayPane* pane, DrawContext* dc, CSK3Font* font, const char* text, int32_t length,
                      int32_t ignored, int32_t x, int32_t y, int32_t width, int32_t height, TColor color)
{
    (void)ignored;
    plat::text::Font* f = FontOf(font);
    const TRect area = {x, y, width, height};
    if (!dc || !f || !text || length <= 0 || !dc->rectVisible(PlatRect(area)))
        return;
    if (color < 0x1000000) {
        f->drawAnsi(*dc, x, y, text, size_t(length), GdiColor(color));
    } else {
        // Pictograms in their own colours, the text between them in the given one.
        int32_t run = 0, i = 0, px = x;
        while (i < length) {
            // A lead byte that ends the text counts as a single byte, so the trail byte is not
            // read past the given length.
            const bool pair = IsSJISLead(uint8_t(text[i])) && i + 1 < length;
            const int32_t n = pair ? 2 : 1;
            const int32_t pict = pair ? Display_PictogramColor(uint32_t(uint8_t(text[i])) << 8 | uint8_t(text[i + 1]))
                                      : -1;
            if (pict >= 0) {
                // Flushes the plain text gathered since the last pictogram, then draws the
                // pictogram. For the bytes 'A', 0xF8, 0xA0, 'B', the pair is met at i = 1: 'A' is
                // drawn in the given colour, the pair in blue, run becomes 3, and 'B' is drawn
                // after the loop.
                DrawPiece(dc, f, px, y, text + run, i - run, color & 0xFFFFFF);
                DrawPiece(dc, f, px, y, text + i, n, uint32_t(pict));
                run = i + n;
            }
            i += n;
        }
        DrawPiece(dc, f, px, y, text + run, length - run, color & 0xFFFFFF);
    }
    SetDirty(pane, area);
}

void Display_FillRect(CDisplayPane* pane, DrawContext* dc, const TRect* rect, TColor color)
{
    if (!dc || !rect || rect->fWidth <= 0 || rect->fHeight <= 0)
        return;
    plat::gfx::FillRect(*dc, PlatRect(*rect), GdiColor(color));
    SetDirty(pane, *rect);
}

void Display_AttachPane(CDisplayPane* pane, void* core_pane)
{
    if (pane)
        pane->fCorePane = core_pane;
}

// A null pane reports a size of zero. Either output may be null if the caller wants just the
// other.
void Display_ClientSize(CDisplayPane* pane, int32_t* out_width, int32_t* out_height)
{
    const plat::Rect r = pane ? plat::WindowClientRect(pane->fWindow) : plat::Rect{};
    if (out_width)
        *out_width = r.width();
    if (out_height)
        *out_height = r.height();
}

void Display_Invalidate(CDisplayPane* pane, const TRect* rect)
{
    if (!pane || !rect)
        return;
    // A buffered pane paints the page into its bitmap at the repaint; the
    // window itself only shows the bitmap.
    if (Buffered())
        Display_InvalidatePaneRect(pane, rect);
    else
        plat::WindowInvalidateRect(pane->fWindow, PlatRect(*rect));
}

// The message is sent, not queued, so the painting is done when this returns. In buffered mode it
// reaches Display_PaintPending through the pane's window procedure, which paints the rectangles
// gathered by Display_Invalidate.
void Display_RepaintNow(CDisplayPane* pane)
{
    if (!pane)
        return;
    // Buffered panes copy their bitmap on the host's own message.
    if (Buffered())
        plat::MessageSend(pane->fWindow, plat::msg::User, 0, 0);
    else
        EmbedUpdate(nullptr, pane->fWindow);
}

void Display_ShowPane(CDisplayPane* pane, tova_bool show)
{
    if (!pane)
        return;
    const bool visible = plat::WindowIsVisible(pane->fWindow);
    if (show) {
        // Nothing happens when the window is already in the wanted state, so repeated calls cause
        // no extra painting.
        if (!visible)
            plat::WindowShow(pane->fWindow, true);
        return;
    }
    if (!visible)
        return;
    // The parent's area under the pane is left as drawn: a hidden pane's
    // page area is drawn again by the page itself.
    const plat::Rect former = plat::WindowGetRect(pane->fWindow);
    plat::WindowShow(pane->fWindow, false);
    plat::WindowValidateRect(plat::WindowParent(pane->fWindow), former);
}

void Display_MovePane(CDisplayPane* pane, int32_t x, int32_t y)
{
    if (!pane)
        return;
    // A sub-window pane moves with its holder.
    const plat::WindowHandle window = pane->fOuter != plat::kNoWindow ? pane->fOuter : pane->fWindow;
    const plat::Rect r = plat::WindowGetRect(window);
    plat::WindowSetRect(window, {x, y, Clamp32(int64_t{x} + r.width()), Clamp32(int64_t{y} + r.height())});
}

// Changes the size and keeps the position. In buffered mode the bitmap is made anew to fit, which
// leaves it white until the page paints again.
void Display_ResizePane(CDisplayPane* pane, int32_t width, int32_t height)
{
    if (!pane)
        return;
    // A sub-window pane's holder takes the size too, and the pane keeps filling it.
    if (pane->fOuter != plat::kNoWindow) {
        const plat::Rect o = plat::WindowGetRect(pane->fOuter);
        plat::WindowSetRect(pane->fOuter,
                            {o.left, o.top, Clamp32(int64_t{o.left} + width), Clamp32(int64_t{o.top} + height)});
    }
    const plat::Rect r = plat::WindowGetRect(pane->fWindow);
    plat::WindowSetRect(pane->fWindow,
                        {r.left, r.top, Clamp32(int64_t{r.left} + width), Clamp32(int64_t{r.top} + height)});
    if (Buffered())
        Display_RebuildPaneBitmap(pane, width, height);
}

void Display_Scroll(CDisplayPane* pane, DrawContext* dc, const TRect* rect, int32_t dx, int32_t dy)
{
    (void)dc;
    if (!pane || !rect)
        return;
    if (DrawContext* w = plat::gfx::ContextNewForWindow(pane->fWindow)) {
        const plat::Rect c = plat::WindowClientRect(pane->fWindow);
        plat::gfx::ScrollSurface(*w, {0, 0, c.width(), c.height()}, dx, dy);
        plat::gfx::ContextDelete(w);
    }
    // The bitmap has to move along with the window; otherwise the next copy from it would bring
    // the old positions back to the screen.
    if (Buffered() && pane->fBitmap)
        plat::gfx::ScrollSurface(pane->fMemory, PlatRect(*rect), dx, dy);
}

// Passes on the title of the pane marked as main only, so titles from pages in other panes do not
// replace the host's.
void Display_PageTitle(CDisplayPane* pane, const char* title)
{
    if (pane && pane->fMain && gHost && gHost->fNotifyPageTitle)
        gHost->fNotifyPageTitle(gHost->fUser, title);
}

// Draws each border side as a four-cornered shape, so neighbouring sides meet in slanted joins.
// With outer {0, 0, 100, 50} and inner {2, 2, 96, 46}, the top side runs (0, 0), (100, 0), (98,
// 2), (2, 2). Colours and styles are ordered top, right, bottom, left.
void Display_DrawBorders(CDisplayPane* pane, DrawContext* dc, const TRect* outer, const TRect* inner,
                         const TColor colors[4], const int32_t styles[4])
{
    if (!dc || !outer || !inner || !colors || !styles)
        return;
    const int32_t ox0 = outer->fX, oy0 = outer->fY, ox1 = Clamp32(int64_t{ox0} + outer->fWidth),
                  oy1 = Clamp32(int64_t{oy0} + outer->fHeight);
    const int32_t ix0 = inner->fX, iy0 = inner->fY, ix1 = Clamp32(int64_t{ix0} + inner->fWidth),
                  iy1 = Clamp32(int64_t{iy0} + inner->fHeight);
    // Top, right, bottom, left: each side the quadrilateral between the two rectangles.
    const plat::gfx::Point sides[4][4] = {
        {{ox0, oy0}, {ox1, oy0}, {ix1, iy0}, {ix0, iy0}},
        {{ox1, oy0}, {ox1, oy1}, {ix1, iy1}, {ix1, iy0}},
        {{ox1, oy1}, {ox0, oy1}, {ix0, iy1}, {ix1, iy1}},
        {{ox0, oy1}, {ox0, oy0}, {ix0, iy0}, {ix0, iy1}},
    };
    const auto pen = dc->pen;
    const auto brush = dc->brush;
    // Without a pen the polygons get no outline, which would otherwise be drawn in the caller's
    // pen colour. Pen and brush are put back after the loop.
    dc->pen.reset();
    for (int32_t side = 0; side < 4; ++side) {
        if (colors[side] == kBorder_NoSide)
            continue;
        dc->brush = GdiColor(SideColor(colors[side], styles[side], side == 0 || side == 3));
        plat::gfx::Polygon(*dc, sides[side], 4);
    }
    dc->pen = pen;
    dc->brush = brush;
    SetDirty(pane, *outer);
}

void Display_GetClip(void* ignored, DrawContext* dc, TRect* out)
{
    (void)ignored;
    if (!dc || !out)
        return;
    const plat::Rect r = dc->clipBox();
    *out = {r.left, r.top, r.width(), r.height()};
}

// Replaces the clip instead of narrowing it: the old region is removed before the new rectangle is
// applied. A rectangle obtained from Display_GetClip can therefore be passed back here to return
// to an earlier, wider clip.
void Display_SetClip(void* ignored, DrawContext* dc, const TRect* rect)
{
    (void)ignored;
    if (!dc || !rect)
        return;
    dc->removeClip();
    dc->intersectClip(PlatRect(*rect));
}

void Display_FocusRect(void* ignored, DrawContext* dc, const TRect* rect)
{
    (void)ignored;
    if (!dc || !rect)
        return;
    const auto text = dc->textColor, background = dc->backgroundColor;
    dc->backgroundColor = plat::gfx::ColorRefFromRgb(0xC0C0C0);
    dc->textColor = 0;
    // The focus frame lies one pixel outside the rectangle on each side, so {10, 10, 50, 20} is
    // framed at {9, 9, 52, 22}.
    const TRect outside = {rect->fX - 1, rect->fY - 1, Clamp32(int64_t{rect->fWidth} + 2),
                           Clamp32(int64_t{rect->fHeight} + 2)};
    plat::gfx::DrawFocusRect(*dc, PlatRect(outside));
    dc->textColor = text;
    dc->backgroundColor = background;
}

void Display_ListMarkerSize(void* ignored, int32_t* out_width, int32_t* out_height, int32_t* out_offset)
{
    (void)ignored;
    if (out_width)
        *out_width = 8;
    if (out_height)
        *out_height = 8;
    if (out_offset)
        *out_offset = 0;
}

void Display_DrawListMarker(CDisplayPane* pane, DrawContext* dc, int32_t kind, const TRect* rect, TColor color)
{
    if (!dc || !rect)
        return;
    // Puts the marker's corner two pixels up and left of the middle. An 8 by 8 rectangle at (10,
    // 20), the size Display_ListMarkerSize reports, gives (12, 22).
    const int32_t x = Clamp32(int64_t{rect->fX} + rect->fWidth / 2 - 2);
    const int32_t y = Clamp32(int64_t{rect->fY} + rect->fHeight / 2 - 2);
    const auto pen = dc->pen;
    const auto brush = dc->brush;
    const plat::gfx::ColorRef c = GdiColor(color);
    // Kind 21 is a ring 6 pixels across, with the brush removed so its inside stays as it was.
    // Kind 33 is a filled disc of 5, and other kinds become a filled 5 by 5 square. The 6 by 6
    // dirty area below covers the largest of them.
    if (kind == 21) {
        dc->pen = c;
        dc->brush.reset();
        plat::gfx::Ellipse(*dc, {x, y, Clamp32(int64_t{x} + 6), Clamp32(int64_t{y} + 6)});
    } else if (kind == 33) {
        dc->pen = c;
        dc->brush = c;
        plat::gfx::Ellipse(*dc, {x, y, Clamp32(int64_t{x} + 5), Clamp32(int64_t{y} + 5)});
    } else {
        plat::gfx::FillRect(*dc, {x, y, Clamp32(int64_t{x} + 5), Clamp32(int64_t{y} + 5)}, c);
    }
    dc->pen = pen;
    dc->brush = brush;
    SetDirty(pane, {x, y, 6, 6});
}

void Display_Outline(CDisplayPane* pane, DrawContext* dc, const TRect* rect)
{
    if (!dc || !rect || rect->fWidth <= 0 || rect->fHeight <= 0)
        return;
    // x1 and y1 are the last column and row inside the rectangle, hence the minus one: a width of
    // 5 from x 10 ends at 14. The lines stay within the area that is marked dirty afterwards.
    const int32_t x0 = rect->fX, y0 = rect->fY, x1 = Clamp32(int64_t{x0} + rect->fWidth - 1),
                  y1 = Clamp32(int64_t{y0} + rect->fHeight - 1);
    const auto pen = dc->pen;
    // Top and left red, right and bottom blue (GDI colours 0x0000FF and 0xFF0000).
    dc->pen = plat::gfx::ColorRefFromRgb(0xFF0000);
    plat::gfx::Line(*dc, x0, y1, x0, y0);
    plat::gfx::Line(*dc, x0, y0, x1, y0);
    dc->pen = plat::gfx::ColorRefFromRgb(0x0000FF);
    plat::gfx::Line(*dc, x1, y0, x1, y1);
    plat::gfx::Line(*dc, x1, y1, x0 - 1, y1);
    dc->pen = pen;
    SetDirty(pane, *rect);
}

// ---- The pane window --------------------------------------------------------------------

void Display_InvalidatePaneRect(CDisplayPane* pane, const TRect* rect)
{
    // Gathers areas for Display_PaintPending to paint later. They are kept as a list up to a
    // limit; beyond that the list is dropped and their union is painted instead, trading some
    // extra area for fewer calls to the page.
    if (!pane || !rect || rect->fWidth <= 0 || rect->fHeight <= 0)
        return;
    if (pane->fPendingExact) {
        if (pane->fPending.size() < kPane_PendingLimit)
            pane->fPending.push_back(*rect);
        else {
            pane->fPending.clear();
            pane->fPendingExact = false;
        }
    }
    // The union is kept up to date even while the list is in use. It is needed complete at the
    // moment the list overflows, when the single rectangles are already gone.
    Unite(pane->fPendingRect, *rect);
}

void Display_NotePaintedRect(CDisplayPane* pane, const TRect* rect)
{
    if (rect)
        SetDirty(pane, *rect);
}

namespace {

void ShowFromBitmap(CDisplayPane* pane, const TRect& r)
{
    if (DrawContext* screen = plat::gfx::ContextNewForWindow(pane->fWindow)) {
        plat::gfx::BitBlt(*screen, r.fX, r.fY, r.fWidth, r.fHeight, pane->fMemory, r.fX, r.fY);
        plat::gfx::ContextDelete(screen);
    }
}

// Has the page paint one rectangle into the bitmap and then shows it. The clip keeps the page
// inside the rectangle, and fPainting holds back dirty marks, because the whole rectangle is
// copied at the end in any case.
void PaintFromPage(CDisplayPane* pane, const TRect& r)
{
    if (r.fWidth <= 0 || r.fHeight <= 0)
        return;
    pane->fMemory.setClip(PlatRect(r));
    pane->fPainting = 1;
    if (gHost && gHost->fPane.fPaint && pane->fCorePane)
        gHost->fPane.fPaint(gHost->fUser, pane->fCorePane, &pane->fMemory, &r);
    pane->fPainting = 0;
    pane->fMemory.removeClip();
    ShowFromBitmap(pane, r);
}

// The vertical bar's steps go to the focus first; the horizontal bar's are
// tenths and nine tenths of the width.
void OnScroll(CDisplayPane* pane, bool vertical, plat::WParam wParam)
{
    const TDisplayHost::TPaneCalls& calls = gHost->fPane;
    void* core = pane->fCorePane;
    if (!core)
        return;
    // The low 16 bits carry the scroll code and the high 16 bits the thumb position, so a position
    // from the message cannot exceed 65535.
    const int32_t code = int32_t(wParam & 0xFFFF), track = int32_t((wParam >> 16) & 0xFFFF);
    const plat::Rect c = plat::WindowClientRect(pane->fWindow);
    namespace sb = plat::ui::sb;
    if (code == sb::ThumbPosition || code == sb::ThumbTrack) {
        // fScrollTo takes both coordinates, while a thumb moves along one axis. The current
        // position is read first so the other axis keeps its value.
        int32_t x = 0, y = 0;
        if (calls.fScrollPosition)
            calls.fScrollPosition(gHost->fUser, core, &x, &y);
        if (calls.fScrollTo)
            calls.fScrollTo(gHost->fUser, core, vertical ? x : track, vertical ? track : y);
        return;
    }
    int32_t step = 0;
    if (vertical) {
        // Single-line steps are offered to the focus before the page; if it takes them, the page
        // does not move. Page steps skip this offer and reach fFocusScroll only after the page has
        // scrolled.
        if ((code == sb::LineUp || code == sb::LineDown) && calls.fFocusScroll &&
            calls.fFocusScroll(gHost->fUser, core, code))
            return;
        switch (code) {
        case sb::LineUp: step = -12; break;
        case sb::LineDown: step = 12; break;
        // A page step leaves 12 pixels of overlap, one line step, so the reader keeps some
        // context. In a pane 400 high it moves 388.
        case sb::PageUp: step = 12 - c.height(); break;
        case sb::PageDown: step = c.height() - 12; break;
        default: return;
        }
        if (calls.fScrollBy)
            calls.fScrollBy(gHost->fUser, core, 0, step);
        if (calls.fFocusScroll)
            (void)calls.fFocusScroll(gHost->fUser, core, code);
        return;
    }
    // In a pane 600 wide a line step is 60 pixels and a page step 540. The same codes serve both
    // bars; here LineUp and PageUp move to the left.
    const int32_t tenth = c.width() * 10 / 100, nine = c.width() * 90 / 100;
    switch (code) {
    case sb::LineUp: step = -tenth; break;
    case sb::LineDown: step = tenth; break;
    case sb::PageUp: step = -nine; break;
    case sb::PageDown: step = nine; break;
    default: return;
    }
    if (calls.fScrollBy)
        calls.fScrollBy(gHost->fUser, core, step, 0);
}

// Passes mouse input to the page as kind 3 for a press, 4 for a release and 5 for a move. The host
// can switch this off altogether through fMouseEvents, in which case not even the capture is
// taken.
void OnMouse(CDisplayPane* pane, plat::MessageId message, plat::LParam lParam)
{
    const TDisplayHost::TPaneCalls& calls = gHost->fPane;
    if (!calls.fMouseEvents || !calls.fMouseEvents(gHost->fUser))
        return;
    // The coordinates are signed 16-bit halves. While the mouse is captured it can be left of or
    // above the pane: 0xFFFF must then read as -1, not 65535.
    const int32_t x = int16_t(lParam & 0xFFFF), y = int16_t((lParam >> 16) & 0xFFFF);
    auto send = [&](int32_t kind, uint32_t modifiers) {
        if (calls.fMouse && pane->fCorePane)
            calls.fMouse(gHost->fUser, pane->fCorePane, kind, x, y, modifiers);
    };
    switch (message) {
    case plat::msg::LButtonDown:
        // Captured before the page hears of it: what the press starts may take the pane away.
        (void)plat::PointerCaptureSet(pane->fWindow);
        send(3, 0);
        break;
    case plat::msg::LButtonUp:
        // The capture is given up only if this pane holds it, so another window's capture is not
        // broken by a release that happens to arrive here.
        if (plat::PointerCaptureGet() == pane->fWindow)
            plat::PointerCaptureRelease();
        if (pane->fSwallowButtonUp)
            pane->fSwallowButtonUp = 0;
        else
            send(4, 0);
        break;
    // A double click arrives as press, release, double click, release. The third message is not
    // passed on, so the release after it is swallowed too; the page would otherwise see a release
    // without its press.
    case plat::msg::LButtonDoubleClick: pane->fSwallowButtonUp = 1; break;
    default:
        // A move while some window holds the mouse drags.
        send(5, plat::PointerCaptureGet() != plat::kNoWindow ? 0x10u : 0u);
        break;
    }
}

// A form control's notice: the control keeps its input's id in its user word.
plat::LResult OnCommand(CDisplayPane* pane, plat::MessageId message, plat::WParam wParam, plat::LParam lParam)
{
    const auto control = plat::WindowHandle(lParam);
    // The high half of wParam is the notice code. Code 0 from a control with an input is fully
    // handled here. Codes 1 and 256 also report the action, but then continue to the default
    // procedure.
    const uint32_t code = uint32_t((wParam >> 16) & 0xFFFF);
    const uintptr_t input = control != plat::kNoWindow ? plat::WindowGetUserData(control) : 0;
    auto act = [&] {
        if (input && gHost->fPane.fAction && pane->fCorePane)
            gHost->fPane.fAction(gHost->fUser, pane->fCorePane, input);
    };
    if (control != plat::kNoWindow && code == 0 && input) {
        act();
        return 0;
    }
    if (control != plat::kNoWindow && (code == 1 || code == 256))
        act();
    return plat::WindowDefaultProcedure(pane->fWindow, message, wParam, lParam);
}

}  // namespace

void Display_PaintPending(CDisplayPane* pane)
{
    if (!pane || !pane->fBitmap)
        return;
    // The pending state is moved out and reset before painting starts. A page that invalidates
    // something while it paints then adds to a fresh list for the next round, and does not alter
    // the list being walked here.
    std::vector<TRect> rects;
    rects.swap(pane->fPending);
    const TRect all = pane->fPendingRect;
    const bool exact = pane->fPendingExact;
    pane->fPendingRect = {0, 0, 0, 0};
    pane->fPendingExact = true;
    // After an overflow the list holds no complete record, so the union stands in as the one
    // rectangle to paint.
    if (!exact)
        rects.assign(1, all);
    for (const TRect& r : rects)
        PaintFromPage(pane, r);
}

// Handles the messages of every pane window. Windows without a pane, during creation or after
// FreePane has cleared the user word, get default handling, as do all windows when no host is set.
// The helpers called from here rely on that check and use gHost without testing it.
intptr_t Display_PaneMessage(plat::WindowHandle window, uint32_t message, uintptr_t wParam, intptr_t lParam)
{
    auto* pane = reinterpret_cast<CDisplayPane*>(plat::WindowGetUserData(window));
    if (!pane || !gHost)
        return plat::WindowDefaultProcedure(window, message, wParam, lParam);
    switch (message) {
    case plat::msg::Paint: {
        const plat::Rect c = plat::WindowClientRect(window);
        const TRect all{0, 0, c.width(), c.height()};
        // A pane with a bitmap just shows it, without asking the page; new content gets into the
        // bitmap through the User message. Without a bitmap the page paints the whole client area
        // straight into the window.
        if (pane->fBitmap)
            ShowFromBitmap(pane, all);
        else if (gHost->fPane.fPaint && pane->fCorePane)
            if (DrawContext* dc = plat::gfx::ContextNewForWindow(window)) {
                gHost->fPane.fPaint(gHost->fUser, pane->fCorePane, dc, &all);
                plat::gfx::ContextDelete(dc);
            }
        return 0;
    }
    case plat::msg::User: Display_PaintPending(pane); return 0;
    case plat::msg::Size:
        // The new width is in the low half and the height in the high half: 0x01900258 is 600 by
        // 400.
        if (Buffered())
            Display_RebuildPaneBitmap(pane, int32_t(lParam & 0xFFFF), int32_t((lParam >> 16) & 0xFFFF));
        return 0;
    case plat::msg::VScroll: OnScroll(pane, true, wParam); return 0;
    case plat::msg::HScroll: OnScroll(pane, false, wParam); return 0;
    case plat::msg::LButtonDown:
    case plat::msg::LButtonUp:
    case plat::msg::LButtonDoubleClick:
    case plat::msg::MouseMove: OnMouse(pane, message, lParam); return 0;
    case plat::msg::Command: return OnCommand(pane, message, wParam, lParam);
    case plat::msg::Destroy:
        if (plat::PointerCaptureGet() == window)
            plat::PointerCaptureRelease();
        return plat::WindowDefaultProcedure(window, message, wParam, lParam);
    default: return plat::WindowDefaultProcedure(window, message, wParam, lParam);
    }
}

// ---- Frame sets ---------------------------------------------------------------------------

int32_t Display_SetFrameSet(CDisplayPane* pane, const TFrameSetSchema* schema, CDisplayPane* const* cells)
{
    if (!pane || !schema)
        return 0;
    const int32_t size = TFrameSetSchema_StructSize(schema);
    if (size < int32_t(sizeof(TFrameSetSchema)))
        return 0;
    // The schema is a header followed by its entries, so the whole block is copied by its computed
    // size. The pane then has its own copy, and dragging a bar changes that one and not the
    // caller's.
    pane->fSchema.assign(size_t(size) / 4, 0);
    std::memcpy(pane->fSchema.data(), schema, size_t(size));
    const int32_t count = schema->fHorizontalCount * schema->fVerticalCount;
    for (int32_t i = 0; i < count; ++i) {
        CDisplayPane* cell = cells[i];
        cell->fParent = pane;
        pane->fChildren.push_back(cell);
        pane->fCells.push_back(cell);
    }
    return 1;
}

namespace {

// The pointer leads into the pane's vector, so it is good only until the schema is assigned or
// cleared again. Null means the pane has no frame set.
TFrameSetSchema* SchemaOf(CDisplayPane* pane)
{
    return pane->fSchema.empty() ? nullptr : reinterpret_cast<TFrameSetSchema*>(pane->fSchema.data());
}

// Entry `index` of the columns (or the rows).
TFrameSetSchemaEntry& EntryOf(TFrameSetSchema* schema, bool column, int32_t index)
{
    // Columns come first in the entry array, then rows. With three columns, row 1 is entry 4.
    return TFrameSetSchema_Entries(schema)[(column ? 0 : schema->fHorizontalCount) + index];
}
// The entry's three attribute words: its colour, no-resize and has-colour flags.
TColor ColorOf(const TFrameSetSchemaEntry& e) { return TColor(e.fUnused[0]) & 0xFFFFFF; }
bool FixedOf(const TFrameSetSchemaEntry& e) { return e.fUnused[1] != 0; }
bool HasColorOf(const TFrameSetSchemaEntry& e) { return e.fUnused[2] != 0; }

// The bar after column (row) `index`, made when missing: fixed when either
// neighbour may not be resized, coloured with edges when either asks for a colour.
void PlaceBar(CFrameSplitter*& bar, CDisplayPane* owner, bool vertical, int32_t index, const plat::Rect& at)
{
    TFrameSetSchema* schema = SchemaOf(owner);
    // An existing bar is moved, not made again. This matters during a drag: the layout runs while
    // the bar being dragged holds the mouse, and a new window would lose it.
    if (!bar) {
        plat::CreateInfo info;
        info.className = kSplitterClass;
        info.parent = owner->fWindow;
        info.visible = true;
        const plat::WindowHandle window = plat::WindowCreate(info);
        if (window == plat::kNoWindow)
            return;
        bar = new CFrameSplitter;
        bar->fWindow = window;
        plat::WindowSetUserData(window, reinterpret_cast<uintptr_t>(bar));
    }
    const TFrameSetSchemaEntry& a = EntryOf(schema, vertical, index);
    const TFrameSetSchemaEntry& b = EntryOf(schema, vertical, index + 1);
    bar->fOwner = owner;
    bar->fVertical = vertical;
    // The index names the gap between two columns or rows, not a cell. Bars in different rows of
    // the same column share it, so dragging one of them moves the whole column edge.
    bar->fIndex = index;
    bar->fFixed = FixedOf(a) || FixedOf(b);
    bar->fEdges = HasColorOf(a) || HasColorOf(b);
    bar->fColor = bar->fEdges ? ColorOf(a) : 0xFFFFFF;
    plat::WindowSetRect(bar->fWindow, at);
    plat::WindowInvalidate(bar->fWindow);
}

// The rectangle is in the parent's coordinates and applies to the outermost window. A pane inside
// a holder is then stretched from the holder's own origin.
void SetPaneRect(CDisplayPane* pane, const plat::Rect& r)
{
    plat::WindowSetRect(pane->fOuter != plat::kNoWindow ? pane->fOuter : pane->fWindow, r);
    if (pane->fOuter != plat::kNoWindow)
        plat::WindowSetRect(pane->fWindow, {0, 0, r.width(), r.height()});
}

// Adds up the offsets of the window and its ancestors. Drags are measured this way because the bar
// itself moves as the layout follows the mouse, so a position relative to the bar would shift
// under the pointer.
int32_t ScreenCoordinate(plat::WindowHandle window, bool x)
{
    int32_t v = 0;
    for (plat::WindowHandle w = window; w != plat::kNoWindow; w = plat::WindowParent(w)) {
        const plat::Rect r = plat::WindowGetRect(w);
        v += x ? r.left : r.top;
    }
    return v;
}

}  // namespace

// Places the cells and bars of a pane's frame set, then does the same within each cell. The page
// is told of the new size first, unless skip_resize is set, and sub-windows are laid out before
// the cells.
void Display_LayoutFrames(CDisplayPane* pane, int32_t width, int32_t height, tova_bool skip_resize)
{
    if (!pane)
        return;
    if (!skip_resize && gHost && gHost->fPane.fResize && pane->fCorePane)
        gHost->fPane.fResize(gHost->fUser, pane->fCorePane);
    for (CDisplayPane* child : pane->fChildren)
        if (child->fInline) {
            const plat::Rect r = plat::WindowClientRect(child->fWindow);
            Display_LayoutFrames(child, r.width(), r.height(), 0);
        }
    TFrameSetSchema* schema = SchemaOf(pane);
    if (!schema)
        return;
    // Works out the pixel size of the columns and rows for this area; the loops below read the
    // results from fScreenSize, so it has to run first.
    TFrameSetSchema_ToPixelSizeX(schema, width, height, width, height);
    const int32_t border = schema->fSpacing;
    const int32_t columns = schema->fHorizontalCount, rows = schema->fVerticalCount;
    int32_t y = 0;
    // Runs through the cells row by row and must advance with each column, even where a cell is
    // missing, to stay in step with the schema.
    size_t k = 0;
    for (int32_t row = 0; row < rows; ++row) {
        const int32_t h = EntryOf(schema, false, row).fScreenSize;
        int32_t x = 0;
        for (int32_t column = 0; column < columns; ++column, ++k) {
            const int32_t w = EntryOf(schema, true, column).fScreenSize;
            CDisplayPane* cell = k < pane->fCells.size() ? pane->fCells[k] : nullptr;
            if (cell) {
                // With a spacing of 4 and a first cell of 100 by 50, its vertical bar is {100, 0,
                // 104, 54} and its horizontal bar {0, 50, 100, 54}. The vertical bar also covers
                // the crossing. The last column and row get no bar after them.
                SetPaneRect(cell, {x, y, x + w, y + h});
                if (border > 0 && column + 1 < columns)
                    PlaceBar(cell->fVerticalBar, pane, true, column, {x + w, y, x + w + border, y + h + border});
                if (border > 0 && row + 1 < rows)
                    PlaceBar(cell->fHorizontalBar, pane, false, row, {x, y + h, x + w, y + h + border});
                Display_LayoutFrames(cell, w, h, skip_resize);
            }
            x += w + border;
        }
        y += h + border;
    }
}

intptr_t Display_SplitterMessage(plat::WindowHandle window, uint32_t message, uintptr_t wParam, intptr_t lParam)
{
    auto* bar = reinterpret_cast<CFrameSplitter*>(plat::WindowGetUserData(window));
    if (!bar)
        return plat::WindowDefaultProcedure(window, message, wParam, lParam);
    // The bar's position along its direction of travel: x for a vertical bar, y for a horizontal
    // one, signed as in OnMouse. The value has meaning for the mouse messages only.
    const int32_t local = bar->fVertical ? int16_t(lParam & 0xFFFF) : int16_t((lParam >> 16) & 0xFFFF);
    const int32_t screen = local + ScreenCoordinate(window, bar->fVertical);
    CDisplayPane* owner = bar->fOwner;
    TFrameSetSchema* schema = owner ? SchemaOf(owner) : nullptr;
    switch (message) {
    case plat::msg::Paint: FrameBarFace_Paint(window, bar->fVertical, bar->fColor, bar->fEdges); return 0;
    case plat::msg::LButtonDown:
        if (bar->fFixed || !schema)
            return 0;
        (void)plat::PointerCaptureSet(window);
        bar->fDragging = true;
        bar->fLast = screen;
        schema->fFixed = 1;  // the drag mark
        return 0;
    case plat::msg::MouseMove: {
        if (!bar->fDragging || !schema || screen == bar->fLast)
            return 0;
        // The move is measured against the owner's whole client area, because the columns or rows
        // divide that and not the bar's own window.
        const plat::Rect c = plat::WindowClientRect(owner->fWindow);
        const int32_t extent = bar->fVertical ? c.width() : c.height();
        // Both neighbours keep at least a pixel: a move past that does nothing.
        if (TFrameSetSchema_RepartitionX(schema, bar->fIndex, screen - bar->fLast, extent, extent, bar->fVertical)) {
            // The reference point advances only when the move was accepted. If the pointer runs
            // from 300 to a refused 250 and comes back to 295, the next step is -5 from 300, so
            // the bar does not drift away from the pointer.
            bar->fLast = screen;
            Display_LayoutFrames(owner, c.width(), c.height(), 0);
        }
        return 0;
    }
    case plat::msg::LButtonUp:
        if (!bar->fDragging)
            return 0;
        bar->fDragging = false;
        if (plat::PointerCaptureGet() == window)
            plat::PointerCaptureRelease();
        if (schema) {
            // The drag mark goes before the sizes are converted back from pixels, which happens
            // once at the release and not with every move.
            schema->fFixed = 0;
            const plat::Rect c = plat::WindowClientRect(owner->fWindow);
            TFrameSetSchema_ToAbstractSizeX(schema, c.width(), c.height(), bar->fVertical);
        }
        return 0;
    default: return plat::WindowDefaultProcedure(window, message, wParam, lParam);
    }
}

}  // namespace tova2
