// The PDF viewer stand-in's operations in their simplest working form.
#include "tova_pdfutil_standin.h"

#include "tova/libtova/memory/tova_memory.h"
#include "tova_pdf_link.h"
#include "tova_pdfutil_draw.h"
#include "tova_pdfutil_step.h"
#include "tova_pdfutil_view.h"
#include "tova/libwww/nsplugin/tova_nsplugin_funcs.h"
#include "tova/libwww/nsplugin/tova_nsplugin_instance.h"
#include "tova/libwww/browser/tova_content_standin.h"
#include "application/win32/sk3atx/pdfpeer/tova_pdf_peer.h"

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
    self->fFile = tova_file_nil;
    self->fRmax = 65536;
    self->fNmax = 1;
    self->fLinks.fLoadingPage = -1;
    self->fDmax = TOVA_INT_MAX;
    self->fWaitPage = -1;
    self->fConfirmSize = TOVA_INT_MAX;
    self->fPmax = TOVA_INT_MAX;
    self->fCacheLimit = 500000;
    TPDFUtil_InitDrawing(self);
    self->fMaxScale = 1000;
    self->fSelPage = -1;
    self->fPendingPage = -1;
    return TDDExtTree_Init(&self->fBREK.fTree);
}

void TPDFUtil_StandinTidy(TPDFUtil* self)
{
    TPDFUtil_ReleaseOffScreen(self);
    TPDFLink_Finalize(self);
    if (self->fOpenedURL) TFixedString_ChangeRefCount(self->fOpenedURL, -1);
    if (self->fFirstStreamURL) TFixedString_ChangeRefCount(self->fFirstStreamURL, -1);
    self->fOpenedURL = self->fFirstStreamURL = TFixedString{};
    if (self->fFile != tova_file_nil) TPDFPeer_FileClose(self->fFile);
    self->fFile = tova_file_nil;
    if (self->fTransfer) tova_std_memory_free(self->fTransfer);
    self->fTransfer = nullptr;
    if (self->fPassword) tova_std_vhandle_free(self->fPassword);
    self->fPassword = TString{};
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

TBrowser* TPDFUtil_Browser(TPDFUtil* self)
{
    if (self->fBrowser) return self->fBrowser;
    return self->fNPP ? TNPNFunc_InstanceBrowser(self->fNPP) : nullptr;
}

namespace {

// The host's answer, or `unheard` when no host registered for the browser.
int32_t SendNotice(TPDFUtil* self, const TPDFNotice& notice, int32_t unheard)
{
    const TPDFNoticeProc proc = PDFViewerPackage_NoticeProc(TPDFUtil_Browser(self));
    return proc ? proc(self, &notice) : unheard;
}

}  // namespace

int32_t TPDFUtil_NotifyCode(TPDFUtil* self, int32_t code)
{
    self->fLastNotify = code;
    ++self->fNotifyCount;
    return SendNotice(self, TPDFNotice{code, 0, 0},
                      code == TOVA_PDFMES_NOTIFY_CREATED ? gTPDFUtilStandinCreatedAnswer : self->fNotifyAnswer);
}

void TPDFUtil_Schedule(TPDFUtil* self)
{
    ++self->fSchedules;
    if (self->fNPP) (void)TNPNFunc_SetTimer(self->fNPP, 0, TPDFUtil_TimerProc);
    TBrowser* browser = TPDFUtil_Browser(self);
    if (const TPDFWakeUpProc wake = PDFViewerPackage_WakeUpProc(browser)) wake(browser);
}
void TPDFUtil_Stop(TPDFUtil* self) { self->fStopped = tova_true; }
void TPDFUtil_Resume(TPDFUtil* self) { self->fStopped = tova_false; }
void TPDFUtil_CloseStream(TPDFUtil* self) { self->fNPStream = nullptr; }

int32_t TPDFUtil_OpenURL(TPDFUtil* self, TFixedString url)
{
    if (self->fOpenedURL) TFixedString_ChangeRefCount(self->fOpenedURL, -1);
    self->fOpenedURL = FixedString_NewFS(url);
    return self->fOpenResult;
}
int32_t TPDFUtil_Restart(TPDFUtil* self) { return self->fRestartResult; }
int32_t TPDFUtil_StartStream(TPDFUtil* self, ::NPStream*) { return self->fStartResult; }
int32_t TPDFUtil_OpenLocalFile(TPDFUtil* self, const char*) { return self->fOpenResult; }

void TPDFUtil_NotifyProgress(TPDFUtil* self, int32_t code, int32_t result, int32_t percent)
{
    self->fProgressCode = code;
    self->fProgressResult = result;
    self->fProgressPercent = percent;
    ++self->fProgressNotices;
    (void)SendNotice(self, TPDFNotice{code, result, percent}, 0);
}

void TPDFUtil_CallResponseProc(TPDFUtil* self, TContent* content)
{
    if (self->fResponseProc) self->fResponseProc(self, content);
}

void TPDFUtil_CloseDocument(TPDFUtil* self) { self->fDocumentOpen = tova_false; }

int32_t TPDFUtil_IsReadyForSearch(TPDFUtil* self) { return self->fReadyForSearch ? 1 : 0; }

int32_t TPDFUtil_RequestNavigation(TPDFUtil* self)
{
    ++self->fNavigationRequests;
    return TOVA_E_OK;
}

tova_bool TPDFUtil_IsComplete(TPDFUtil* self) { return self->fComplete; }
void TPDFUtil_Notify(TPDFUtil* self, int32_t code)
{
    self->fLastNotify = code;
    (void)SendNotice(self, TPDFNotice{code, 0, 0}, 0);
}

int32_t TPDFUtil_NotifyRecord(TPDFUtil* self, int32_t code, int32_t argument1, int32_t argument2)
{
    self->fLastNotify = code;
    self->fNotifyArgument1 = argument1;
    self->fNotifyArgument2 = argument2;
    ++self->fNotifyCount;
    return SendNotice(self, TPDFNotice{code, argument1, argument2}, self->fNotifyAnswer);
}
void TPDFUtil_ScheduleRedraw(TPDFUtil* self) { ++self->fRedraws; }

void TPDFUtil_PresetScaleRotation(TPDFUtil* self, int32_t scale, int32_t rotation)
{
    self->fScale = scale;
    self->fRotation = rotation;
}

tova_bool TPDFUtil_PagePresent(TPDFUtil* self, int32_t) { return self->fPageBytesPresent; }

void TPDFUtil_CenterPagePoint(TPDFUtil* self, int32_t* out_page, int32_t* out_x, int32_t* out_y)
{
    if (TPDFUtil_ViewCenter(self, out_page, out_x, out_y)) return;
    *out_page = self->fCenterPage;
    *out_x = self->fCenterX;
    *out_y = self->fCenterY;
}

}  // namespace tova2
