// The viewer's on-screen components around the page view: the two scroll
// bars, the status strip with its page, progress and scale boxes, and the
// side strip with the download map and the kilobyte box. The viewer gives
// the values and the page and scroll steps; the components lay themselves
// out in the plug-in window, draw through the embed window's procedures and
// turn pointer-downs on the bars into steps.
#pragma once

#include "kernel/tova/libtova/guibase/tova_rect.h"
#include "tova/libtova/tova_base.h"
#include "tova/libwww/nsplugin/tova_nsplugin.h"

#include "tova_pdf_compo_records.h"
#include "tova_pdfutil_standin.h"

namespace tova2 {

inline constexpr int32_t TOVA_PDFCOMPO_STATUS_HEIGHT = 20;
inline constexpr int32_t TOVA_PDFCOMPO_PAGE_WIDTH = 100;
inline constexpr int32_t TOVA_PDFCOMPO_PROGRESS_WIDTH = 50;
inline constexpr int32_t TOVA_PDFCOMPO_SCALE_WIDTH = 100;
inline constexpr int32_t TOVA_PDFCOMPO_SCROLL_STEP = 100;

inline constexpr uint32_t TOVA_PDFCOMPO_COLOUR_TROUGH = 0x808080;
inline constexpr uint32_t TOVA_PDFCOMPO_COLOUR_FACE = 0xC0C0C0;
inline constexpr uint32_t TOVA_PDFCOMPO_COLOUR_HIGHLIGHT = 0xE0E0E0;
inline constexpr uint32_t TOVA_PDFCOMPO_COLOUR_SHADOW = 0x606060;
inline constexpr uint32_t TOVA_PDFCOMPO_COLOUR_TEXT = 0xFFFFFF;
inline constexpr uint32_t TOVA_PDFCOMPO_COLOUR_PRESENT = 0x00FF00;
inline constexpr uint32_t TOVA_PDFCOMPO_COLOUR_ABSENT = 0x000000;

// Cuts the plug-in window into the components and the page view, whose
// size goes to the viewer.
void TPDFCompo_Layout(TPDFUtil* self);
// Replaces the component bits (TOVA_PDFCOMPO_MASK); with a window the
// viewer is laid out and stepped again.
void TPDFCompo_SetFlags(TPDFUtil* self, uint32_t flags);
uint32_t TPDFCompo_Flags(TPDFUtil* self);
void TPDFCompo_SetBarWidth(TPDFUtil* self, int32_t width);
// Draws each component that meets the clip rectangle into the port.
void TPDFCompo_Draw(TPDFUtil* self, void* port, const TRect* clip);
// -5 when the point lies in the page view, else 0 (a bar may have stepped).
int32_t TPDFCompo_HitTest(TPDFUtil* self, int32_t x, int32_t y);

// The plug-in class's init and finish: the glue's package start and end.
tova_bool TPDFPlugin_ClassInit(TNSPlugin* registry, tova_pix class_pix, TNSPlugin_Class* cls);
void TPDFPlugin_ClassFin(TNSPlugin* registry, tova_pix class_pix, TNSPlugin_Class* cls);

}  // namespace tova2
