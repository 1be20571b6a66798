// Stand-in of the PDF viewer (TPDFUtil) and its operator data as far as the
// extension records read and change them: the viewer, its state machine,
// navigation and layout are another Part's. Each field and operation here is
// the simplest form of the viewer's own of that name.
#pragma once

#include "tova/libtova/tova_base.h"

#include "tova_ddext.h"
#include "tova_scatter_content.h"

namespace tova2 {

// The operator layer's data of a viewer.
struct TPDFUtilBREKData {
    TDDExtTree fTree;
    char fSeparator;          // of the URL's last part, '/' unless the host set another
    tova_bool fExtMode;       // the object URI is "ext:" and the name
    TString fDispositionName;  // from the responses, nil none
};

// Pending position kinds of the view (center 2 ... rightbottom 6).
enum : int32_t {
    TOVA_PDFUTIL_PENDING_CENTER = 2,
    TOVA_PDFUTIL_PENDING_LEFTTOP = 3,
    TOVA_PDFUTIL_PENDING_RIGHTTOP = 4,
    TOVA_PDFUTIL_PENDING_LEFTBOTTOM = 5,
    TOVA_PDFUTIL_PENDING_RIGHTBOTTOM = 6,
};

inline constexpr uint32_t TOVA_PDFUTIL_OPTION_ABORT = 0x2;

struct TPDFUtil {
    TPDFUtilBREKData fBREK;
    TScatterContent* fScatterContent;  // nil without a content store
    uint32_t fOption;
    uint32_t fAbortPending;
    tova_bool fDocumentValid;
    int32_t fPageCount;
    int32_t fCurrentPage;  // 0-based, -1 when no page is visible
    int32_t fPendingPage;
    int32_t fPendingKind;
    int32_t fPendingX;
    int32_t fPendingY;
    int32_t fScale;     // percent
    int32_t fRotation;  // degrees
    tova_bool fComplete;
    int32_t fRedraws;         // redraws scheduled
    int32_t fLastNotify;      // the last notification code, 0 none
    int32_t fLayoutResult;    // what applying the layout answers
    tova_bool fPageBytesPresent;
    // The page point under the centre of the plug-in window.
    int32_t fCenterPage;
    int32_t fCenterX;
    int32_t fCenterY;
};

tova_bool TPDFUtil_StandinInit(TPDFUtil* self);
void TPDFUtil_StandinTidy(TPDFUtil* self);

tova_bool TPDFUtil_IsComplete(TPDFUtil* self);
void TPDFUtil_Notify(TPDFUtil* self, int32_t code);
void TPDFUtil_ScheduleRedraw(TPDFUtil* self);
void TPDFUtil_SetPendingPosition(TPDFUtil* self, int32_t page, int32_t kind, int32_t x, int32_t y);
void TPDFUtil_PresetScaleRotation(TPDFUtil* self, int32_t scale, int32_t rotation);
// Invalidates and applies the layout: 0, -2, -3 or another code.
int32_t TPDFUtil_ApplyLayout(TPDFUtil* self);
// Whether the bytes of a page (0-based) are in the content store.
tova_bool TPDFUtil_PagePresent(TPDFUtil* self, int32_t page);
// The page point under the centre of the plug-in window (0-based page).
void TPDFUtil_CenterPagePoint(TPDFUtil* self, int32_t* out_page, int32_t* out_x, int32_t* out_y);

}  // namespace tova2
