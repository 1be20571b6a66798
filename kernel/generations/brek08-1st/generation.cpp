// Generation descriptor of the BREK08-1st kernel build.
#include "generation.h"
#include "generations/shared/ssl_liveness_export.h"
#include "tova/libtova/i18n/tova_i18n_japanese.h"
#include "tova/libwww/browser/tova_browser.h"
#include "tova/noredist/pdf/nppdf/tova_ddext.h"

const TKernelGeneration gKernel_Generation = {
    .fVersionId = 170,
    .fName = "BREK08-1st",
    .fFileTitle = "nexasim_0801",
    .fLineBreakTable = TOVA_LINEBREAK_TABLE_SIGNS_FREE,
    .fFlashStreamGate = 1,
    // A waiting movie (state 1) pauses out of view as a playing one (2) does.
    .fFlashHiddenPauseStates = (1u << 1) | (1u << 2),
    .fContentCompleteRule = kContentComplete_ImagesOnly,
    .fDownloadNotices = kDownloadNotices_NoScheduleNoStreaming,
    .fPaneArrivalRule = kPaneArrival_Brek081,
    .fFlashTextClipped = true,
    .fPaneSteps = TOVA_PANE_STEPS_OLDER,
    .fExtensionFileRules = TOVA_DDEXT_RULE_CHECK_AT_CLOSE | TOVA_DDEXT_RULE_COORDINATES_APART,
};
