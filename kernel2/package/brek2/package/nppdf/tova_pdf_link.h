// The viewer's links: the link rectangles of the pages it draws, kept in a
// small tree; a selection stepped through the visible ones; links followed
// at a point or by selection; their frames painted; and the pointer gestures
// of each link mode (pan, link selection, text selection, zoom by dragging).
#pragma once

#include "tova/libtova/tova_base.h"
#include "tova/libtova/string/tova_string.h"

#include "tova_pdfutil_standin.h"

namespace tova2 {

inline constexpr int32_t TOVA_PDFLINK_MODE_PAN = 0;
inline constexpr int32_t TOVA_PDFLINK_MODE_LINK = 1;
inline constexpr int32_t TOVA_PDFLINK_MODE_TEXT = 2;
inline constexpr int32_t TOVA_PDFLINK_MODE_ZOOM = 3;
inline constexpr int32_t TOVA_PDFLINK_PREVIOUS = 2;

int32_t TPDFLink_LoadPage(TPDFUtil* self, int32_t page);
int32_t TPDFLink_LoadStep(TPDFUtil* self, int32_t page, uint32_t deadline);
int32_t TPDFLink_EndLoad(TPDFUtil* self);
void TPDFLink_Finalize(TPDFUtil* self);

int32_t TPDFLink_SetMode(TPDFUtil* self, int32_t mode);
void TPDFLink_PresetMode(TPDFUtil* self, int32_t mode);
void TPDFLink_MoveSelection(TPDFUtil* self, int32_t direction);
void TPDFLink_Neighbours(TPDFUtil* self, tova_bool* out_previous, tova_bool* out_next);
// x, y in view coordinates: 0, or -5 when no visible link is there.
int32_t TPDFLink_SelectAt(TPDFUtil* self, int32_t x, int32_t y);
tova_bool TPDFLink_AnyVisible(TPDFUtil* self);
// x, y in pane coordinates.
int32_t TPDFLink_FollowAt(TPDFUtil* self, int32_t x, int32_t y);
int32_t TPDFLink_FollowSelected(TPDFUtil* self);
int32_t TPDFLink_Perform(TPDFUtil* self);
// The text of the link's annotation under a pane point (a new string): 0 or
// the glue's answer; -5 as for following.
int32_t TPDFLink_ContentsAt(TPDFUtil* self, int32_t x, int32_t y, int32_t flag, TString* out_text);
// The selected link's rectangle in layout coordinates; 0 without selection.
tova_bool TPDFLink_SelectedRect(TPDFUtil* self, TRect* out_rect);
int32_t TPDFLink_Paint(TPDFUtil* self, void* context, const TRect* dirty);

int32_t TPDFLink_PointerDown(TPDFUtil* self, int32_t x, int32_t y);
int32_t TPDFLink_PointerMove(TPDFUtil* self, int32_t x, int32_t y);
int32_t TPDFLink_PointerUp(TPDFUtil* self, int32_t x, int32_t y);

}  // namespace tova2
