// The records of the viewer's on-screen components (scroll bars, status
// strip, side strip), kept inside the viewer; tova_pdf_compo.h lays them
// out, draws them and hit-tests them.
#pragma once

#include "kernel/tova/libtova/guibase/tova_rect.h"
#include "tova/libtova/tova_base.h"

namespace tova2 {

// The component word's bits the host sets.
inline constexpr uint32_t TOVA_PDFCOMPO_VSCROLL = 0x4;
inline constexpr uint32_t TOVA_PDFCOMPO_HSCROLL = 0x8;
inline constexpr uint32_t TOVA_PDFCOMPO_STATUS = 0x10;
inline constexpr uint32_t TOVA_PDFCOMPO_PAGE = 0x20;
inline constexpr uint32_t TOVA_PDFCOMPO_PROGRESS = 0x40;
inline constexpr uint32_t TOVA_PDFCOMPO_SIDE = 0x80;
inline constexpr uint32_t TOVA_PDFCOMPO_SCALE = 0x100;
inline constexpr uint32_t TOVA_PDFCOMPO_MASK = 0x1FC;

// A scroll bar's flags.
inline constexpr uint32_t TOVA_PDFCOMPO_BAR_VERTICAL = 0x1;
inline constexpr uint32_t TOVA_PDFCOMPO_BAR_HORIZONTAL = 0x2;
inline constexpr uint32_t TOVA_PDFCOMPO_BAR_DISABLED = 0x4;

struct TPDFCompoScrollBar {
    uint32_t fFlags;  // TOVA_PDFCOMPO_BAR_*, 0 when the bar is not shown
    int32_t fWidth;
    TRect fRect;
    TRect fThumb;  // as last drawn
};

// The progress box and the scale box.
struct TPDFCompoValueBox {
    uint32_t fFlags;  // nonzero when shown
    TRect fRect;
    int32_t fValue;  // percent
};

struct TPDFCompoPageBox {
    uint32_t fFlags;
    TRect fRect;
    int32_t fPage;   // 0-based
    int32_t fCount;  // -1: the viewer hides the count
};

// The download map and the kilobyte box.
struct TPDFCompoMapBox {
    uint32_t fFlags;
    TRect fRect;
    int32_t fTotal;        // the document's bytes, negative unknown
    const int8_t* fCells;  // TOVA_DOCJOIN_PROGRESS_CELLS progress cells, nil none
};

struct TPDFCompo {
    TRect fPageView;
    TRect fStatusText;
    TPDFCompoScrollBar fVBar;
    TPDFCompoScrollBar fHBar;
    TPDFCompoValueBox fProgress;
    TPDFCompoPageBox fPage;
    TPDFCompoValueBox fScale;
    TPDFCompoMapBox fMap;
    TPDFCompoMapBox fKilo;
    TRect fSide;
    TRect fPageRect;
    TRect fProgressRect;
    TRect fScaleRect;
};

}  // namespace tova2
