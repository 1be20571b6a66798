// Stand-ins of the neighbours that drawing and the point queries reach until
// their modules are built: the page depot's images, the boxes of tables,
// captions and cells, the windows of form controls, iframes and plug-ins,
// the editor preferences' colour hooks, the host fonts of the depot's fonts,
// the focus target in image-select mode and the focused element's control.
#pragma once

#include "tova/libtova/tova_base.h"

#include "tova/libtova/guibase/tova_rect.h"
#include "tova/libwww/browser/tova_aws_display.h"
#include "tova/libwww/layout/tova_editor_styleex.h"

namespace tova2 {

struct TBrowserPane;
struct TPageDepot;
struct TPageEditor;
struct TNSPlugin;

// ---- Depot images (page image display) ---------------------------------------------------
// Loads an image about to be shown and cancels its release.
void TPageImage_Load(TPageDepot* depot, uint32_t image);
void TPageImage_Unrelease(TPageDepot* depot, uint32_t image);
// Draws the image with its top-left at the rectangle's; the stand-in paints
// the rectangle with no pixels.
void TPageImage_Draw(TPageDepot* depot, uint32_t image, TBrowserPane* pane, TDisplayContext* dc, const TRect* rect);
// Draws a list-marker image; false when nothing was drawn (the stand-in:
// for an image marked not loaded).
tova_bool TPageImage_DrawMarker(TPageDepot* depot, uint32_t image, TBrowserPane* pane, TDisplayContext* dc,
                                const TRect* rect);
// Tiles a background image over the area from the positioning area's origin.
void TPageImage_DrawBackground(TPageDepot* depot, uint32_t image, TBrowserPane* pane, TDisplayContext* dc,
                               const TRect* area, const TRect* positioning, const TEditorStyleExBackground* back);
// The images loaded through TPageImage_Load; the image the stand-in's
// TPageImage_DrawMarker treats as not loaded (0 none).
int32_t TPageImage_StandInLoads();
void TPageImage_StandInSetUnloaded(uint32_t image);

// ---- Boxes of tables and captions --------------------------------------------------------
struct TEditorDrawBox {
    TRect fRect;  // x, y, width, height in the parent's coordinates
    int32_t fBorderWidth[4];
    int32_t fVisibility;
    TEditorStyleExBackground fBack;
};
// The box of a TABLE or TCAPTION, and the size of a TCELL; false when it
// has none. The stand-ins: the item's x and y, no size, visible, no colours.
tova_bool TPageEditor_TableBox(TPageEditor* editor, tova_pix in_table, TEditorDrawBox* out_box);
tova_bool TPageEditor_CaptionBox(TPageEditor* editor, tova_pix in_caption, TEditorDrawBox* out_box);
void TPageEditor_CellSize(TPageEditor* editor, tova_pix in_cell, int32_t* out_width, int32_t* out_height);

// ---- Form controls -------------------------------------------------------------------------
inline constexpr uint32_t TOVA_PAGEINPUT_FLAG_SHOWN = 0x01;
inline constexpr uint32_t TOVA_PAGEINPUT_FLAG_REFOCUS = 0x02;
// A page input as drawing reads it; false for none.
struct TPageInputView {
    uint32_t fFlag;
    uintptr_t fWindow;  // 0: no host window
};
tova_bool TPageDepot_ReadInput(TPageDepot* depot, uint32_t input, TPageInputView* out_input);
void TPageDepot_WriteInputFlag(TPageDepot* depot, uint32_t input, uint32_t flag);
void TPageInput_HideWindow(TPageDepot* depot, uint32_t input);
// The host window of the control of the focused element (0 none).
uintptr_t TPageEditor_ElementControl(TPageEditor* editor, int32_t in_target);
void TBrowserPane_MoveControl(TBrowserPane* pane, uintptr_t window, int32_t x, int32_t y);
void TBrowserPane_ShowControl(TBrowserPane* pane, uintptr_t window);
void TBrowserPane_RestoreControlFocus(TBrowserPane* pane, uintptr_t window);

// ---- Iframes and plug-ins ------------------------------------------------------------------
void TPageDepot_MarkFrameShown(TPageDepot* depot, uint32_t frame);
void TPageDepot_HideFrameWindow(TPageDepot* depot, TBrowserPane* pane);
void TBrowserPane_MoveFrameWindow(TBrowserPane* pane, TBrowserPane* frame, int32_t x, int32_t y);
void TBrowserPane_ShowFrameWindow(TBrowserPane* pane, TBrowserPane* frame);
TNSPlugin* TPageDepot_EmbedPlugin(TPageDepot* depot, uint32_t embed);
void* TNSPlugin_InstanceWindow(TNSPlugin* plugin);
void TNSPlugin_ShowWindowAt(TBrowserPane* pane, void* window, int32_t x, int32_t y);
void TNSPlugin_MarkWindowShown(TNSPlugin* plugin);
void TNSPlugin_HideWindow(TNSPlugin* plugin);

// What the stand-ins of the windows above were last asked.
struct TDrawWindowLog {
    int32_t fMoves, fShows, fHides, fRefocus;
    int32_t fX, fY;
};
TDrawWindowLog* TDrawNeighbours_StandInLog();
// Pages inputs the stand-in knows (input numbers 1 to 8).
void TPageDepot_StandInSetInput(uint32_t input, const TPageInputView* in_input);

// ---- Editor preferences, fonts, focus -------------------------------------------------------
// The colours of the focused link's highlight and of selected text; the
// stand-ins leave the defaults.
void TPageEditor_FocusColorHook(TPageEditor* editor, tova_pix in_inline, uint32_t* inout_text, uint32_t* inout_back);
void TPageEditor_SelectionColorHook(TPageEditor* editor, tova_pix in_inline, uint32_t* inout_text,
                                    uint32_t* inout_back);
// The host's font of a depot font; the stand-in hands the number over.
CSK3Font* TPageDepot_HostFont(TPageDepot* depot, uint32_t font);
// The depot's current target in image-select mode (nil none).
tova_pix TPageDepot_SelectImageTarget(TPageDepot* depot);

}  // namespace tova2
