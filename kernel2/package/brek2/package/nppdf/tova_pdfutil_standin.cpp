// The PDF viewer stand-in's operations in their simplest working form.
#include "tova_pdfutil_standin.h"

#include "tova/libtova/memory/tova_memory.h"

namespace tova2 {

tova_bool TPDFUtil_StandinInit(TPDFUtil* self)
{
    *self = {};
    self->fBREK.fSeparator = '/';
    self->fCurrentPage = -1;
    self->fScale = 100;
    self->fPageBytesPresent = tova_true;
    return TDDExtTree_Init(&self->fBREK.fTree);
}

void TPDFUtil_StandinTidy(TPDFUtil* self)
{
    TDDExtTree_Tidy(&self->fBREK.fTree);
    if (self->fBREK.fDispositionName) tova_std_vhandle_free(self->fBREK.fDispositionName);
    self->fBREK.fDispositionName = TString{};
}

tova_bool TPDFUtil_IsComplete(TPDFUtil* self) { return self->fComplete; }
void TPDFUtil_Notify(TPDFUtil* self, int32_t code) { self->fLastNotify = code; }
void TPDFUtil_ScheduleRedraw(TPDFUtil* self) { ++self->fRedraws; }

void TPDFUtil_SetPendingPosition(TPDFUtil* self, int32_t page, int32_t kind, int32_t x, int32_t y)
{
    self->fPendingPage = page;
    self->fPendingKind = kind;
    self->fPendingX = x;
    self->fPendingY = y;
}

void TPDFUtil_PresetScaleRotation(TPDFUtil* self, int32_t scale, int32_t rotation)
{
    self->fScale = scale;
    self->fRotation = rotation;
}

int32_t TPDFUtil_ApplyLayout(TPDFUtil* self) { return self->fLayoutResult; }
tova_bool TPDFUtil_PagePresent(TPDFUtil* self, int32_t) { return self->fPageBytesPresent; }

void TPDFUtil_CenterPagePoint(TPDFUtil* self, int32_t* out_page, int32_t* out_x, int32_t* out_y)
{
    *out_page = self->fCenterPage;
    *out_x = self->fCenterX;
    *out_y = self->fCenterY;
}

}  // namespace tova2
