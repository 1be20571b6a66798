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
    self->fBREK.fBindID = -1;
    self->fRestartResult = 1;
    return TDDExtTree_Init(&self->fBREK.fTree);
}

void TPDFUtil_StandinTidy(TPDFUtil* self)
{
    TDDExtTree_Tidy(&self->fBREK.fTree);
    if (self->fBREK.fDispositionName) tova_std_vhandle_free(self->fBREK.fDispositionName);
    self->fBREK.fDispositionName = TString{};
}

TPDFUtil* TPDFUtil_New()
{
    auto* self = static_cast<TPDFUtil*>(tova_std_memory_alloc(int32_t(sizeof(TPDFUtil))));
    if (self && !TPDFUtil_StandinInit(self)) {
        tova_std_memory_free(self);
        return nullptr;
    }
    return self;
}

void TPDFUtil_Delete(TPDFUtil* self)
{
    if (!self) return;
    TPDFUtil_StandinTidy(self);
    tova_std_memory_free(self);
}

int32_t gTPDFUtilStandinCreatedAnswer = 0;

int32_t TPDFUtil_NotifyCode(TPDFUtil* self, int32_t code)
{
    self->fLastNotify = code;
    ++self->fNotifyCount;
    return code == 0 ? gTPDFUtilStandinCreatedAnswer : self->fNotifyAnswer;
}

void TPDFUtil_Schedule(TPDFUtil* self) { ++self->fSchedules; }
void TPDFUtil_Stop(TPDFUtil* self) { self->fStopped = tova_true; }
int32_t TPDFUtil_Restart(TPDFUtil* self) { return self->fRestartResult; }
int32_t TPDFUtil_StartStream(TPDFUtil* self, ::NPStream*) { return self->fStartResult; }
int32_t TPDFUtil_OpenLocalFile(TPDFUtil* self, const char*) { return self->fOpenResult; }
tova_bool TPDFUtil_AllocOffScreen(TPDFUtil* self) { return self->fOffScreen = tova_true; }
void TPDFUtil_Paint(TPDFUtil* self, void*, const void*) { ++self->fPaints; }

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
