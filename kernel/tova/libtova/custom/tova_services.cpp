// Service routines for other subsystems.
#include "tova/libtova/custom/tova_services.h"
#include "tova/libinet/content/tova_mime.h"
#include "tova/libwww/nsplugin/tova_nsplugin.h"

TPageEnvRef* TPageEnvRef_Initialize(TPageEnvRef* cell, TPageEnv* env)
{
    *cell = env;
    return cell;
}

void TPageEnvRef_Finalize(TPageEnvRef*) {}

void TStreamInflate_Delete(TStreamInflate* self)
{
    if (self == nullptr)
        return;
    if (self->fFinalizeProc)
        self->fFinalizeProc(self);
    tova_std_memory_free(self);
}

int32_t TDummyDocument_StepParse(TDummyDocument* holder, int32_t* io_delay)
{
    return TScratchDepot_StepNetDocs(&holder->fDepot, io_delay);
}

tova_bool TBrowser_SetFlashLiteClassUserData(TBrowser* browser, uintptr_t userData)
{
    return TBrowser_SetNSPluginClassUserData(browser, TOVA_MIMEID_FLASH, userData);
}
