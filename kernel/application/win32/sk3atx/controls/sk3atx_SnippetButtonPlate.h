// Host layer: the toolkit hooks and the wrappers of the toolkit's display words (inline editing, file choice, snippet buttons).
//
// Win32GUI_InstallPlateHooks gives the toolkit's global context the host's
// five hooks; Win32GUI_PatchPlateInterface puts the PlateHook_* wrappers into
// ten words of the browser's toolkit-built display record, each keeping and
// calling the toolkit's own procedure of its word first.
#pragma once

#include <cstdint>

#include "tova/libplate/tova_plate_components.h"

struct CBrowserGlue;
namespace plat::gfx {
class Surface;
}

void Win32GUI_InstallPlateHooks(TPWSGlobalContext* context, CBrowserGlue* glue);
// False when the browser has no toolkit-built record yet.
tova_bool Win32GUI_PatchPlateInterface(TBrowser* browser);

// The glue's snippet-button switch and the snippet card's button (its size
// and bitmap, borrowed while buttons live), set where the card's data arrives.
void SnipButton_SetSwitch(tova_bool on);
tova_bool SnipButton_Switch();
void SnipButton_SetCardButton(int32_t width, int32_t height, const plat::gfx::Surface* bitmap);
// Snippet-button mode for a page's root pane: MIME id 10015 and the switch on.
tova_bool SnipButton_ModeFor(const TBrowserPane* rootPane);

// The wrappers, as they stand in the record. The scroll-bar ones take the
// pane's display word, as the core calls words 30 and 31; a word that names
// none of the glue's panes sets no indicator.
void PlateHook_ShowScrollBar(void* paneWord, int32_t bars, int32_t show);
void PlateHook_SetScrollBar(void* paneWord, int32_t bars, int32_t position, int32_t page, int32_t total);
int32_t PlateHook_SelectPane(TBrowser* browser, TBrowserPane* pane, int32_t selected);
TPLComponent* PlateHook_CreateControl(const TPLControlRecord* record);
int32_t PlateHook_GetControlValue(TPLComponent* component, TPLControlValue* value);
int32_t PlateHook_ShowControl(TBrowserPane* pane, void* dc, TPLComponent* component, void* ignored, int32_t show);
void PlateHook_MoveControl(TBrowserPane* pane, TPLComponent* component, int32_t type, int32_t x, int32_t y);
void PlateHook_DisposeControl(TBrowserPane* pane, TPLComponent* component, int32_t type);
void PlateHook_FocusControl(TBrowserPane* pane, TPLComponent* component);
void PlateHook_ScrollRect(TBrowserPane* pane, void* dc, const void* rect, int32_t dx, int32_t dy);

// The hooks, as the toolkit calls them (data: the glue).
int32_t PlateHook_FileBrowse(void* glue, TPLComponent* component);
int32_t PlateHook_BeginInlineEdit(void* glue, TPLComponent* component, TPLInlineOut* out);
int32_t PlateHook_EndInlineEdit(void* glue, TPLComponent* component, TPLInlineOut* out);

// The host window (of the root pane) a component lives in, 0 when none.
uint32_t PlateHook_HostWindowOf(const TPLComponent* component);
