// Host layer: the display interface, the record of procedures through which the core draws.
//
// Win32GUI_InitAWSInterfaces fills the 69 words of TAWSInterface once, after
// the browser window exists. Two drawing modes are fixed at that moment:
// direct (into the pane window) and off-screen (into each pane's canvas, the
// drawn rectangles collected as the pane's dirty rectangle).
#pragma once

#include <cstdint>

#include "platform/loop/window.h"

#include "application/win32/sk3atx/startup/sk3atx_BrowserGlue.h"
#include "application/win32/sk3atx/display/sk3atx_DisplayArea.h"
#include "application/win32/sk3atx/display/sk3atx_EmbedWindowWnd.h"
#include "application/win32/sk3atx/controls/sk3atx_FormControlWnd.h"
#include "application/win32/sk3atx/display/sk3atx_PixelMap.h"
#include "application/win32/sk3atx/display/sk3atx_SharedDIBHeader.h"
#include "tova/libplate/pltypes.h"
#include "tova/libtova/guibase/tova_color.h"
#include "tova/libtova/guibase/tova_rect.h"

struct CPane;

// The words of TAWSInterface, in order.
enum : int32_t {
    kAWS_ScreenWidth = 0,
    kAWS_ScreenHeight,
    kAWS_DisplayX,
    kAWS_DisplayY,
    kAWS_DisplayWidth,
    kAWS_DisplayHeight,
    kAWS_ColorDepth,  // colour depth and pixel depth, one unsigned byte each
    kAWS_FontInfo,
    kAWS_GetDefaultLabelProc,
    kAWS_CreateFontProc,
    kAWS_DisposeFontProc,  // 10
    kAWS_GetFontMetricsProc,
    kAWS_GetCharWidthsProc,
    kAWS_GetTextWidthProc,
    kAWS_GetDCProc,
    kAWS_ReleaseDCProc,
    kAWS_DrawTextProc,
    kAWS_AttachWindowProc,
    kAWS_GetPaneSizeProc,
    kAWS_GetViewSizeProc,
    kAWS_GetOriginProc,  // 20
    kAWS_GetRelativePositionProc,
    kAWS_FillRectProc,
    kAWS_DrawPixelMapProc,
    kAWS_TilePixelMapProc,
    kAWS_InvalidateRectProc,
    kAWS_UpdateProc,
    kAWS_NewWindowProc,
    kAWS_CloseWindowProc,
    kAWS_SetTitleProc,
    kAWS_ShowScrollBarProc,  // 30
    kAWS_SetScrollBarProc,
    kAWS_CreatePaneProc,
    kAWS_ApplyFrameSetSchemaProc,
    kAWS_CancelFrameSetSchemaProc,
    kAWS_DisposePaneProc,
    kAWS_SelectPaneProc,
    kAWS_CreateSubPaneProc,
    kAWS_DisposeSubPaneProc,
    kAWS_ShowSubPaneProc,
    kAWS_MoveSubPaneProc,  // 40
    kAWS_ResizeSubPaneProc,
    kAWS_SetPaneParentProc,
    kAWS_CreateControlProc,
    kAWS_SetControlValueProc,
    kAWS_GetControlValueProc,
    kAWS_AddOptionProc,
    kAWS_RemoveOptionProc,
    kAWS_OptionProc48,
    kAWS_OptionProc49,
    kAWS_ShowControlProc,  // 50
    kAWS_MoveControlProc,
    kAWS_DisposeControlProc,
    kAWS_DrawBorderProc,
    kAWS_GetClipRectProc,
    kAWS_SetClipRectProc,
    kAWS_SetCursorProc,
    kAWS_DrawFocusRectProc,
    kAWS_FocusControlProc,
    kAWS_FocusChangedProc,
    kAWS_GetTextOffsetsProc,  // 60
    kAWS_DrawListMarkerProc,
    kAWS_ScrollWindowProc,
    kAWS_ScrollRectProc,
    kAWS_Proc64,
    kAWS_Proc65,
    kAWS_Proc66,
    kAWS_DrawFrameProc,
    kAWS_FlushProc,
    kAWS_WordCount,
};
static_assert(kAWS_WordCount == 69);
static_assert(sizeof(TAWSInterface) == sizeof(void*) * kAWS_WordCount);


// Frame-window style words of pane creation.
inline constexpr uint32_t kPaneStyle_Frame = 0x46000000;
inline constexpr uint32_t kPaneStyle_Bordered = 0x00800000;

// The platform's rectangle of a core rectangle, its far edges kept inside the 32-bit range.
plat::Rect Display_PlatRect(const TRect& r);
// GDI's colour form of a core colour (0x00RRGGBB): 0x02BBGGRR.
constexpr uint32_t Display_GdiColor(TColor c)
{
    return 0x02000000u | ((c & 0xFF) << 16) | (c & 0xFF00) | ((c >> 16) & 0xFF);
}

void Win32GUI_CreateSharedDIBHeader();
void Win32GUI_Finalize();
const TSharedDIBHeader* Win32GUI_SharedDIBHeader();

// The mode and depth (fixed when the record is filled; tests may set them
// before filling).
void Display_SetMode(int32_t offscreen, int32_t depth);
int32_t Display_Offscreen();
int32_t Display_Depth();
// Off mode: adds (x, y, width, height) to the pane's dirty rectangle.
void Display_AddDirty(void* pane, int32_t x, int32_t y, int32_t width, int32_t height);
// The procedure in word 23.
TDrawPixelMapProc Display_DrawPixelMapProc();
int32_t Display_CurrentCursor();

// ---- Procedures, in the order of their words ------------------------------------------------
plat::gfx::DrawContext* Win32GUI_GetDC(CPane* pane);
void Win32GUI_ReleaseDC(CPane* pane, plat::gfx::DrawContext* dc);
void Win32GUI_AttachWindow(CPane* pane, void* pageWindow);
void Win32GUI_GetPaneSize(CPane* pane, int32_t* width, int32_t* height);
void Win32GUI_GetViewSize(CPane* pane, int32_t* width, int32_t* height);
void Win32GUI_GetOrigin(CPane* pane, int32_t* x, int32_t* y);
int32_t Win32GUI_GetRelativePosition(CPane* window, CPane* reference, int32_t flags, int32_t* dx, int32_t* dy);
void Win32GUI_FillRect(CPane* pane, plat::gfx::DrawContext* dc, const TRect* rect, TColor color);
void Win32GUI_InvalidateRect(CPane* pane, const TRect* rect);
void Win32GUI_Update(CPane* pane);
CGlueWindow* Win32GUI_NewWindow(void* ignored, void* parameter);
void Win32GUI_CloseWindow(CGlueWindow* window);
void Win32GUI_SetTitle(CPane* pane, const char* title);
void Win32GUI_ShowScrollBar(CPane* pane, int32_t bars, int32_t show);
void Win32GUI_SetScrollBar(CPane* pane, int32_t bars, int32_t position, int32_t page, int32_t total);
int32_t Win32GUI_CreatePane(void* holder, CPane* parent, int32_t* outWord, void** outPane);
int32_t Win32GUI_ApplyFrameSetSchema(void* ignored, void* ignored2, CPane* pane, const void* schema, void* ignored3,
                                     CPane** children);
void Win32GUI_CancelFrameSetSchema(void* ignored, void* ignored2, CPane* pane);
void Win32GUI_DisposePane(THostWindow frame, CPane* pane);
// Word 36: the core's frame selection (1: a frame selected, 0: back to the whole window).
int32_t Win32GUI_SelectPane(void* rootView, void* parentView, void* view, int32_t select);
// The core's form of words 37 to 41: an inline frame's pane made inside its
// page's pane (hidden until drawn), destroyed, shown, moved and sized.
int32_t Win32GUI_CreateInlineFramePane(CPane* parent, void** outHolder, void** outPane);
void Win32GUI_DestroyInlineFramePane(void* holder, CPane* pane);
void Win32GUI_ShowPane(CPane* pane, void* dc, void* ignored, int32_t show);
void Win32GUI_MovePane(CPane* pane, void* ignored, int32_t x, int32_t y);
void Win32GUI_ResizePane(CPane* pane, void* ignored, int32_t width, int32_t height);
int32_t Win32GUI_CreateSubPane(CGlueWindow* glueWindow, void* ignored, THostWindow parent, const TRect* rect,
                               THostWindow* frame, CPane** pane);
void Win32GUI_DisposeSubPane(THostWindow frame, CPane* pane);
void Win32GUI_ShowSubPane(THostWindow frame, CPane* pane, void* ignored, int32_t show);
void Win32GUI_MoveSubPane(THostWindow frame, void* ignored, int32_t x, int32_t y);
void Win32GUI_ResizeSubPane(THostWindow frame, THostWindow paneWindow, int32_t width, int32_t height);
int32_t Win32GUI_SetPaneParent(THostWindow a, THostWindow b, THostWindow paneWindow, CPane* pane, int32_t toB);
void Win32GUI_DrawBorder(CPane* pane, plat::gfx::DrawContext* dc, const TRect* outer, const TRect* inner,
                         const TColor colors[4], const int32_t styles[4]);
void Win32GUI_GetClipRect(void* ignored, plat::gfx::DrawContext* dc, TRect* rect);
void Win32GUI_SetClipRect(void* ignored, plat::gfx::DrawContext* dc, const TRect* rect);
int32_t Win32GUI_SetCursor(void* ignored, void* ignored2, const TAWSCursorRequest* request);
void Win32GUI_DrawFocusRect(void* ignored, plat::gfx::DrawContext* dc, const TRect* rect);
void Win32GUI_FocusChanged();
void Win32GUI_GetTextOffsets(CPane* pane, void* ignored, void* ignored2, int32_t* first, int32_t* second,
                             int32_t* third);
void Win32GUI_DrawListMarker(CPane* pane, plat::gfx::DrawContext* dc, void* ignored, int32_t kind, const TRect* rect,
                             TColor color);
void Win32GUI_ScrollWindow(CPane* pane, plat::gfx::DrawContext* dc, const TRect* rect, int32_t dx, int32_t dy);
void Win32GUI_ScrollRect(CPane* pane, plat::gfx::DrawContext* dc, const TRect* rect, int32_t dx, int32_t dy);
void Win32GUI_DrawFrame(CPane* pane, plat::gfx::DrawContext* dc, const TRect* rect);
void Win32GUI_Flush();

// Words 44 and 45 take the toolkit's attribute record (its words by code
// in pltypes.h): set reads a zero-terminated text (nil: none) or numbers;
// get writes numbers or a new core string (a tank block the core frees) or
// nil. Property 16 measures the control information in word 0 in its font
// (nil: the metrics and the caption width are 0).
// The core's option record of word 46.
struct TAWSControlOption {
    const char* fText;  // zero-terminated, nil for none
    tova_bool fSelected;
    uintptr_t fData;
    tova_bool fDisabled;  // the native list shows every option as it is
    uintptr_t fGroup;     // and no groups
};

// Words 43-47, 50-52 and 58: the native form controls.
// The core's control information (pltypes.h) read as the native controls' record.
NativeControlRecord Win32GUI_NativeRecordOf(const TPWSControlDesc* desc);
TNativeControl* Win32GUI_CreateControl(CPane* pane, const TPWSControlDesc* desc, int32_t fontHeight);
int32_t Win32GUI_SetControlValue(TNativeControl* control, const TPWSAttribute* value);
int32_t Win32GUI_GetControlValue(TNativeControl* control, TPWSAttribute* value);
int32_t Win32GUI_AddOption(TNativeControl* control, const TAWSControlOption* option, int32_t position);
int32_t Win32GUI_RemoveOption(TNativeControl* control, void* ignored, int32_t index);
int32_t Win32GUI_ShowControl(void* ignored, void* ignored2, TNativeControl* control, void* ignored3, int32_t show);
void Win32GUI_MoveControl(void* ignored, TNativeControl* control, int32_t type, int32_t x, int32_t y);
void Win32GUI_DisposeControl(void* ignored, TNativeControl* control, int32_t type);
void Win32GUI_FocusControl(void* pageWindow, TNativeControl* control);

// The embed record's words 2-7, 11 and 13, in the core's forms.
TEmbedWindow* Win32GUI_EmbedCreateWindow(TBrowserPane* pane, int32_t width, int32_t height, CPane* hostPane,
                                         uintptr_t object, TAWSEmbedWindowParams* params);
void Win32GUI_EmbedMoveWindow(void* ignored, TEmbedWindow* window, int32_t x, int32_t y);
void Win32GUI_EmbedShowWindow(void* pane, plat::gfx::DrawContext* dc, TEmbedWindow* window, int32_t show);
void Win32GUI_EmbedResizeWindow(THostWindow parent, TEmbedWindow* window, int32_t width, int32_t height);
void Win32GUI_EmbedDisposeWindow(TEmbedWindow* window);
void Win32GUI_EmbedFocusWindow(void* ignored, TEmbedWindow* window);
void Win32GUI_EmbedInvalidateRect(TEmbedWindow* window, const TRect* rect);
void Win32GUI_EmbedFillRect(void* ignored, plat::gfx::DrawContext* dc, const TRect* rect, TColor color);

// The part of a rectangle that stays visible when it scrolls by (dx, dy).
TRect Display_ScrollSource(const TRect* rect, int32_t dx, int32_t dy);
// The shaded colour of a border side: lighter or darker per style 104 / 65.
TColor Display_BorderShade(TColor color, int32_t style, int32_t side);
