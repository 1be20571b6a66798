// Generation descriptor of the BREK07-2nd kernel build.
#include "generation.h"
#include "generations/shared/ssl_liveness_export.h"

const TKernelGeneration gKernel_Generation = {
    .fVersionId = 165,
    .fName = "BREK07-2nd",
    .fFileTitle = "nexasim_0702",
    .fFlashNoticeAtOnce = true,
    .fFlashSaveData = true,
    .fFlashPlayerList = true,
    .fFileControlSelectButton = true,
    .fPostDataJoinRendered = true,
    .fParamBlocksUnpadded = true,
    .fMailPartsAsData = true,
    .fPosRequestOlder = true,
};
