// The viewer's file operations beside viewing: the document's cache saved as
// a state file (or as the bare document), a state file loaded back, and the
// document downloaded into a file through the cache, fresh or resumed. Each
// runs as a step the viewer's wake-up calls until it ends; one at a time.
#pragma once

#include "tova/libtova/tova_base.h"
#include "tova_pdfutil_notice.h"
#include "tova/libtova/string/tova_string.h"
#include "tova/libtova/string/tova_fixed_string.h"

#include "tova_pdfutil_standin.h"

namespace tova2 {

inline constexpr uint32_t TOVA_PDFUTIL_MODEFLAG_SAVING = 0x1;
inline constexpr uint32_t TOVA_PDFUTIL_MODEFLAG_LOADING = 0x2;
inline constexpr uint32_t TOVA_PDFUTIL_MODEFLAG_DOWNLOADING = 0x4;
inline constexpr uint32_t TOVA_PDFUTIL_MODEFLAG_DOWNLOAD_CONTENT_ERROR = 0x8;
inline constexpr uint32_t TOVA_PDFUTIL_MODEFLAG_NO_RANGE = 0x10;
inline constexpr uint32_t TOVA_PDFUTIL_MODEFLAG_RESUMING = 0x2000;
inline constexpr uint32_t TOVA_PDFUTIL_MODEFLAG_FIRSTPAGE_ONLY = 0x4000;
inline constexpr uint32_t TOVA_PDFUTIL_MODEFLAG_DOWNLOADED = 0x8000;
inline constexpr uint32_t TOVA_PDFUTIL_MODEFLAG_FILE_SOURCE = 0x10000;
inline constexpr uint32_t TOVA_PDFUTIL_MODEFLAG_LOCAL_DOCUMENT = 0x40000;

// Progress notice codes.

tova_bool TPDFUtil_CanSaveState(TPDFUtil* self);
// `state` 1 a state file, 0 the bare document bytes: 0, -1, -6.
int32_t TPDFUtil_SaveState(TPDFUtil* self, const char* path, tova_bool state);
// -2 while not done, else the end result.
int32_t TPDFUtil_SaveStep(TPDFUtil* self, uint32_t budget);

int32_t TPDFUtil_LoadState(TPDFUtil* self, const char* path);
int32_t TPDFUtil_LoadStep(TPDFUtil* self, uint32_t budget);

tova_bool TPDFUtil_CanDownloadToFile(TPDFUtil* self);
int32_t TPDFUtil_DownloadToFile(TPDFUtil* self, const char* path);
// Continues a partial file at its end: `length` -1 unknown, the validator
// may be nil.
int32_t TPDFUtil_ResumeDownload(TPDFUtil* self, const char* path, const char* url, int32_t url_length,
                                int32_t length, const char* validator, int32_t validator_length);
// -2 or -3 while running, else the end result.
int32_t TPDFUtil_DownloadStep(TPDFUtil* self, uint32_t budget);
// The cache's response notice while downloading.
void TPDFUtil_DownloadResponseProc(void* user, TContent* content);

}  // namespace tova2
