// Host layer: the display interface, the table of procedures through which the core draws.
//
// The host fills TAWSDisplayProcs (58 words) and TAWSEmbedInterface (17
// words) once per browser start. Two modes are fixed at that moment:
// buffered, where every pane draws into its own bitmap and the drawn
// rectangles are joined into the pane's dirty rectangle until the drawing
// context is released, and direct, where procedures draw into the window.
// The tables hold native procedure addresses: they never leave the process,
// so their words stay pointer-sized.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/gfx/gfx.h"
#include "platform/text/text.h"

#include "kernel/application/win32/sk3atx/display/sk3atx_SharedDIBHeader.h"

#include "tova/libcodec/tova_decoder.h"
#include "tova/libcodec/tova_wwwpixmap.h"
#include "tova/libtova/guibase/tova_color.h"
#include "tova/libtova/util/tova_www_frameset.h"
#include "tova/libwww/browser/tova_aws_display.h"

namespace tova2 {

// Words of TAWSEmbedInterface.
enum : int32_t {
    kEmbed_DisplayProcs = 0,
    kEmbed_FontList,
    kEmbed_CreateWindow,
    kEmbed_MoveWindow,
    kEmbed_ShowWindow,
    kEmbed_ResizeWindow,
    kEmbed_DestroyWindow,
    kEmbed_FocusWindow,
    kEmbed_CreateFont,
    kEmbed_DeleteFont,
    kEmbed_DrawText,
    kEmbed_FillRect,
    kEmbed_DrawPixelMap,
    kEmbed_Invalidate,
    kEmbed_Update,
    kEmbed_TempFileName,
    kEmbed_Free,
    kEmbed_WordCount,
};
struct TAWSEmbedInterface {
    void* fWords[kEmbed_WordCount];
};
static_assert(kEmbed_WordCount == 17);

// A pane window of the host (the host object's pane, reduced to what the
// display procedures read): the window it shows in, and in buffered mode its
// bitmap of the window's size with the memory context drawing into it.
struct CDisplayPane {
    plat::WindowHandle fWindow = 0;
    std::unique_ptr<plat::gfx::Surface> fBitmap;
    plat::gfx::DrawContext fMemory;
    TRect fDirty = {0, 0, 0, 0};
    void* fCorePane = nullptr;
    tova_bool fMain = 0;
    // Sub-window panes: the hidden outer window they fill, and the parent's list of them.
    plat::WindowHandle fOuter = 0;
    CDisplayPane* fParent = nullptr;
    std::vector<CDisplayPane*> fChildren;
    // What waits to be painted from the page: the rectangles one by one
    // while they are few (far apart ones are painted apart), and their union.
    std::vector<TRect> fPending;
    bool fPendingExact = true;
    TRect fPendingRect = {0, 0, 0, 0};
    // Set while the page paints into the bitmap: such drawing is copied to
    // the screen by the paint itself, not as drawn.
    tova_bool fPainting = 0;
    tova_bool fSwallowButtonUp = 0;
    // The pane of an inline frame (made by slot 28), laid out with its parent.
    tova_bool fInline = 0;
    // The frame set the pane shows: the schema's copy (none when empty) and
    // its cells, row by row; the bars right of and below this pane in its
    // parent's frame set.
    std::vector<int32_t> fSchema;
    std::vector<CDisplayPane*> fCells;
    struct CFrameSplitter* fVerticalBar = nullptr;
    struct CFrameSplitter* fHorizontalBar = nullptr;
};

// The bar between two columns (vertical) or two rows of a frame set.
struct CFrameSplitter {
    plat::WindowHandle fWindow = 0;
    CDisplayPane* fOwner = nullptr;  // the pane whose frame set it divides
    bool fVertical = false;
    int32_t fIndex = 0;  // the column or row it follows
    TColor fColor = 0xFFFFFF;
    bool fEdges = false;
    bool fFixed = false;
    bool fDragging = false;
    int32_t fLast = 0;  // the mouse across the bar, in screen coordinates
};
// The bars' window procedure (exposed for tests).
intptr_t Display_SplitterMessage(plat::WindowHandle window, uint32_t message, uintptr_t wParam, intptr_t lParam);
// The most rectangles a pane keeps apart; more are painted as their union.
inline constexpr size_t kPane_PendingLimit = 32;

// The page font: the platform font and, for Japanese faces of fixed
// pitch, the widths of the two-byte characters of lead bytes 0x81 to 0x84.
struct CSK3Font {
    plat::text::Font* fFont = nullptr;
    uint16_t* fWideWidths = nullptr;  // 4 lead bytes x 0xBD trail codes (1914 bytes)
    int32_t fCharSet = 0;
};
inline constexpr int32_t kFont_WideTableCodes = 957;  // 0x8140 to 0x84FC
// The width that marks a lead byte measured through the two-byte table.
inline constexpr int32_t kFont_WideMarker = -30000;

// One enumerated font: what font creation takes from its enumeration record.
struct TDisplayFontRecord {
    std::string fFace;  // ANSI
    int32_t fCharSet;  // 0 or 128
    bool fFixedPitch;
};
// The core's 64-byte font descriptor. Its face and enumeration record are
// named by the font's index in the host's list (not by address), so the
// record keeps its size.
struct TDisplayFontDescriptor {
    int32_t fLanguageSet;  // 1 Japanese, 4 western
    int32_t fZero[2];
    int32_t fNone1;  // -1
    uint32_t fFaceId;
    int32_t fNone2;  // -1
    uint8_t fZero36[36];
    uint32_t fFontId;
};
static_assert(sizeof(TDisplayFontDescriptor) == 64);
// The font list of display slot 2: sizes largest first, then the two arrays
// (the same descriptors twice: Japanese fonts first, then western ones).
struct TDisplayFontList {
    int32_t fZero;
    int32_t fDefaultSize;
    int32_t fSizes[8];
    TDisplayFontDescriptor* fFirst;
    int32_t fFirstCount;
    TDisplayFontDescriptor* fSecond;
    int32_t fSecondCount;
};
// Builds the list (replacing one built before); the host's eight font-size
// words are read last first. Freed by Display_FreeFontList or Display_Finalize.
const TDisplayFontList* Display_BuildFontList(tova_bool english, const int32_t size_words[8]);
void Display_FreeFontList();
// The font a descriptor names, nil for an unknown index.
const TDisplayFontRecord* Display_FontRecord(uint32_t id);
// Slant of the core's style record: 1 and 2 are drawn italic.
struct TDisplayFontStyle {
    int32_t fSlant;
};
struct TDisplayFontMetrics {
    int32_t fAscent;
    int32_t fDescent;
    int32_t fHeight;
    int32_t fHalfAscent;
};

// The host's side of the display: mode, depth and the texts it shows.
struct TDisplayHost {
    tova_bool fBuffered = 1;
    int32_t fDepth = 32;  // 12, 15, 16 or 32
    tova_bool fEnglish = 1;
    // The host core's eight font-size preference words.
    int32_t fFontSizes[8] = {8, 10, 12, 14, 16, 20, 24, 24};
    // The host's page-title notice (main pane only); may be nil.
    void (*fNotifyPageTitle)(void* user, const char* title) = nullptr;
    void* fUser = nullptr;
    // The window that holds a browser window's top pane.
    plat::WindowHandle fHostWindow = 0;
    // What a pane window asks of the page it shows (`core_pane`, as the
    // display was told with slot 12); each may be nil.
    struct TPaneCalls {
        void (*fPaint)(void* user, void* core_pane, plat::gfx::DrawContext* dc, const TRect* rect);
        void (*fScrollBy)(void* user, void* core_pane, int32_t dx, int32_t dy);
        void (*fScrollTo)(void* user, void* core_pane, int32_t x, int32_t y);
        void (*fScrollPosition)(void* user, void* core_pane, int32_t* x, int32_t* y);
        // A line or page step of the vertical bar moving the focus instead: 1 when it did.
        int32_t (*fFocusScroll)(void* user, void* core_pane, int32_t code);
        // kind 3 down, 4 up, 5 move; a move with the drag bit while the mouse is captured.
        void (*fMouse)(void* user, void* core_pane, int32_t kind, int32_t x, int32_t y, uint32_t modifiers);
        // A form control's notice for its input (the control's user word).
        void (*fAction)(void* user, void* core_pane, uintptr_t input);
        // The page laid out again for its pane's size.
        void (*fResize)(void* user, void* core_pane);
        // The host's mouse-event preference.
        tova_bool (*fMouseEvents)(void* user);
    } fPane = {};
};

// Fills both tables for the host's mode and depth; the host is kept until
// Display_Finalize.
void Display_Initialize(TDisplayHost* host, TAWSDisplayProcs* procs, TAWSEmbedInterface* embed);
void Display_Finalize();

// The 52-byte bit-field description of 32-bit bitmaps, made by Display_Initialize
// (the first line's host keeps the same one).
using TSharedBitmapInfo = ::TSharedDIBHeader;
const TSharedBitmapInfo* Display_SharedBitmapInfo();

// A pane's bitmap of its window's size (buffered mode), made again for a new size.
void Display_RebuildPaneBitmap(CDisplayPane* pane, int32_t width, int32_t height);
// The rectangle waits to be painted from the page at the next repaint.
void Display_InvalidatePaneRect(CDisplayPane* pane, const TRect* rect);
// Paints what waits from the page into the bitmap and shows it (the
// repaint message of buffered mode).
void Display_PaintPending(CDisplayPane* pane);
// Drawn into the bitmap outside a paint of the page: shown when the drawing
// context is released.
void Display_NotePaintedRect(CDisplayPane* pane, const TRect* rect);
// The pane window's handling of a message (exposed for tests).
intptr_t Display_PaneMessage(plat::WindowHandle window, uint32_t message, uintptr_t wParam, intptr_t lParam);

// The colour of a pictogram code (two-byte Shift_JIS value), or -1 for other codes.
int32_t Display_PictogramColor(uint32_t code);
// The blend of one pixel with alpha a (1 to 254) over the destination.
uint32_t Display_Blend(uint32_t source, uint32_t destination, uint32_t a);

// ---- Procedures ---------------------------------------------------------------------------
using TDrawPixelMapProc = void (*)(CDisplayPane* pane, plat::gfx::DrawContext* dc, const TWWWPixelMap* map,
                                   const TRect* rect, int32_t sx, int32_t sy);
using TDrawTextProc = void (*)(CDisplayPane* pane, plat::gfx::DrawContext* dc, CSK3Font* font, const char* text,
                               int32_t length, int32_t ignored, int32_t x, int32_t y, int32_t width, int32_t height,
                               TColor color);

// The pixel-map procedure of a mode and depth: 12, 15/16 and 32 bits have
// their own, direct mode and other depths the generic 32-bit one.
TDrawPixelMapProc Display_PixelMapProcFor(tova_bool buffered, int32_t depth);
// The procedure in slot 16 (the generic one before the table is filled).
TDrawPixelMapProc Display_CurrentPixelMapProc();
// Buffered mode: joins a drawn rectangle to the pane's dirty rectangle.
void Display_JoinDirty(CDisplayPane* pane, const TRect& rect);

int32_t Display_DefaultCaption(int32_t kind, int32_t ignored, const char** out_text, int32_t* out_length);
CSK3Font* Display_CreateFont(void* ignored, const TDisplayFontDescriptor* descriptor, int32_t height,
                             void* ignored2, const TDisplayFontStyle* style, void* ignored3);
void Display_DeleteFont(void* ignored, CSK3Font* font);
void Display_FontMetrics(void* ignored, CSK3Font* font, TDisplayFontMetrics* out);
int32_t Display_CharWidths(void* ignored, CSK3Font* font, void* ignored2, int32_t* out_widths);
int32_t Display_TextWidth(void* ignored, CSK3Font* font, const char* text, int32_t length, int32_t characters);
plat::gfx::DrawContext* Display_GetContext(CDisplayPane* pane);
void Display_ReleaseContext(CDisplayPane* pane, plat::gfx::DrawContext* dc);
void Display_DrawText(CDisplayPane* pane, plat::gfx::DrawContext* dc, CSK3Font* font, const char* text,
                      int32_t length, int32_t ignored, int32_t x, int32_t y, int32_t width, int32_t height,
                      TColor color);
void Display_FillRect(CDisplayPane* pane, plat::gfx::DrawContext* dc, const TRect* rect, TColor color);
void Display_DrawPixelMap32(CDisplayPane* pane, plat::gfx::DrawContext* dc, const TWWWPixelMap* map,
                            const TRect* rect, int32_t sx, int32_t sy);
void Display_DrawPixelMapGeneric(CDisplayPane* pane, plat::gfx::DrawContext* dc, const TWWWPixelMap* map,
                                 const TRect* rect, int32_t sx, int32_t sy);
void Display_DrawPixelMap16(CDisplayPane* pane, plat::gfx::DrawContext* dc, const TWWWPixelMap* map,
                            const TRect* rect, int32_t sx, int32_t sy);
void Display_DrawPixelMap12(CDisplayPane* pane, plat::gfx::DrawContext* dc, const TWWWPixelMap* map,
                            const TRect* rect, int32_t sx, int32_t sy);
void Display_TilePixelMap(CDisplayPane* pane, plat::gfx::DrawContext* dc, const TWWWPixelMap* map,
                          const TRect* rect, int32_t x_origin, int32_t y_origin, tova_bool across, tova_bool down);
void Display_AttachPane(CDisplayPane* pane, void* core_pane);
void Display_ClientSize(CDisplayPane* pane, int32_t* out_width, int32_t* out_height);
void Display_Invalidate(CDisplayPane* pane, const TRect* rect);
void Display_RepaintNow(CDisplayPane* pane);
// Slot 17: the image's current frame, tiled as Display_TilePixelMap does.
void Display_TileImage(CDisplayPane* pane, plat::gfx::DrawContext* dc, tova_handle image, const TRect* rect,
                       int32_t x_origin, int32_t y_origin, tova_bool across, tova_bool down);
void Display_PageTitle(CDisplayPane* pane, const char* title);
inline constexpr int64_t kDisplay_MaxFrameCells = 1024;
// Slot 25: one pane per cell of the frame set (rows x columns, row by row),
// laid out in the parent by the schema; their number, or 0 and no panes when
// one cannot be made.
int32_t Display_CreateFramePanes(void* host_window, TDisplayHandle window, CDisplayPane* parent,
                                 const TFrameSetSchema* schema, CDisplayPane** out_panes);
// The frame set shown in the pane: a copy of the schema and its cells' panes
// (appended to the pane's children); 0 without memory for the copy.
int32_t Display_SetFrameSet(CDisplayPane* pane, const TFrameSetSchema* schema, CDisplayPane* const* cells);
// Lays the pane out at the size: its page (unless `skip_resize`), its inline
// frames, then its frame set's cells with the bars between them, each cell
// in turn.
void Display_LayoutFrames(CDisplayPane* pane, int32_t width, int32_t height, tova_bool skip_resize);
// Slots 20 and 21: a browser window's top pane, filling the host window.
int32_t Display_CreateTopPane(int32_t index, CDisplayPane** out_pane);
// A pane window of the size inside `parent`, shown; nil when the window
// cannot be made. Freed by Display_DestroyTopPane.
CDisplayPane* Display_CreateChildPane(plat::WindowHandle parent, int32_t width, int32_t height);
void Display_DestroyTopPane(CDisplayPane* pane);
void Display_DestroyFrameSet(void* host_window, CDisplayPane* parent);
// Slot 28: a hidden outer window at the rectangle inside the parent pane's
// window, filled by a visible pane, which joins the parent's child panes.
int32_t Display_CreateSubWindow(void* host_window, CDisplayPane* parent, const TRect* rect,
                                plat::WindowHandle* out_window, CDisplayPane** out_pane);
void Display_DestroyPane(CDisplayPane* pane);
void Display_ShowPane(CDisplayPane* pane, tova_bool show);
void Display_MovePane(CDisplayPane* pane, int32_t x, int32_t y);
void Display_ResizePane(CDisplayPane* pane, int32_t width, int32_t height);
void Display_Scroll(CDisplayPane* pane, plat::gfx::DrawContext* dc, const TRect* rect, int32_t dx, int32_t dy);
void Display_DrawBorders(CDisplayPane* pane, plat::gfx::DrawContext* dc, const TRect* outer, const TRect* inner,
                         const TColor colors[4], const int32_t styles[4]);
void Display_GetClip(void* ignored, plat::gfx::DrawContext* dc, TRect* out);
void Display_SetClip(void* ignored, plat::gfx::DrawContext* dc, const TRect* rect);
void Display_FocusRect(void* ignored, plat::gfx::DrawContext* dc, const TRect* rect);
void Display_ListMarkerSize(void* ignored, int32_t* out_width, int32_t* out_height, int32_t* out_offset);
void Display_DrawListMarker(CDisplayPane* pane, plat::gfx::DrawContext* dc, int32_t kind, const TRect* rect,
                            TColor color);
void Display_Outline(CDisplayPane* pane, plat::gfx::DrawContext* dc, const TRect* rect);

// Border styles that shade their sides.
inline constexpr int32_t kBorder_Outset = 88;
inline constexpr int32_t kBorder_Inset = 54;
inline constexpr TColor kBorder_NoSide = 0xFF000000;

}  // namespace tova2
