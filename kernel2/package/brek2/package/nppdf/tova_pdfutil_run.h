// The PDF viewer's opening state machine, its open-error handling and the
// host's answers to its questions.
#pragma once

#include "tova_pdfutil_range.h"

namespace tova2 {

inline constexpr int32_t TOVA_PDFSTATE_CHECK_HTTPHEADER = 1;
inline constexpr int32_t TOVA_PDFSTATE_CHECK_CONTENT_LENGTH = 2;
inline constexpr int32_t TOVA_PDFSTATE_REQUEST_FIRSTPAGE = 4;
inline constexpr int32_t TOVA_PDFSTATE_OPEN_FIRSTPAGE = 5;
inline constexpr int32_t TOVA_PDFSTATE_NORANGE_WAIT_FIRSTPAGE = 9;
inline constexpr int32_t TOVA_PDFSTATE_NORANGE_OPEN_FIRSTPAGE = 10;
inline constexpr int32_t TOVA_PDFSTATE_WAIT_WHOLE = 11;
inline constexpr int32_t TOVA_PDFSTATE_OPEN_FILE = 12;
inline constexpr int32_t TOVA_PDFSTATE_OPEN_FILE_DIRECT = 13;
inline constexpr int32_t TOVA_PDFSTATE_SELECT_PAGE = 14;
inline constexpr int32_t TOVA_PDFSTATE_SHOW_PAGE = 15;

inline constexpr uint32_t TOVA_PDFUTIL_PASSWORD_GIVEN_UP = 0x4000;


// The most password bytes kept.
inline constexpr int32_t TOVA_PDFUTIL_PASSWORD_MAX = 32;

// Runs the states until one returns: 0 waits for the host or is done, -2
// draws on, -3 waits for bytes, another code ends the opening.
int32_t TPDFUtil_Run(TPDFUtil* self);
void TPDFUtil_HandleOpenError(TPDFUtil* self, int32_t error);

// The host's limits; pmax and the two ignored values are kept or dropped
// as given, the cache limit goes to the kit.
void TPDFUtil_SetThresholds(TPDFUtil* self, int32_t nmax, int32_t rmax, int32_t pmax, int32_t ignored1,
                            int32_t ignored2, int32_t dmax, int32_t cache_limit, int32_t confirm_size);
inline constexpr uint32_t TOVA_PDFUTIL_OPTION_RANGE = 0x1;
void TPDFUtil_EnableRangeRequests(TPDFUtil* self);
void TPDFUtil_EnableAbortAction(TPDFUtil* self);
void TPDFUtil_SetProgressMapSize(TPDFUtil* self, int32_t size);
// The store's content length, -1 without a store.
int32_t TPDFUtil_ContentLength(TPDFUtil* self);
// 1 to 99 while bytes come, 100 when none are expected, -1 without a store.
int32_t TPDFUtil_ProgressPercent(TPDFUtil* self);

int32_t TPDFUtil_SetPassword(TPDFUtil* self, const char* bytes, int32_t length);
void TPDFUtil_GiveUpPassword(TPDFUtil* self);
void TPDFUtil_AnswerContentLength(TPDFUtil* self, tova_bool accept);
void TPDFUtil_PermitPurge(TPDFUtil* self);
void TPDFUtil_InhibitNetwork(TPDFUtil* self);

// The glue's package start (nonzero when it started) and end, once for
// every viewer of the plug-in class.
int32_t TPDFUtil_InitializePackage();
void TPDFUtil_FinalizePackage();

}  // namespace tova2
