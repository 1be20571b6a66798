// The PDF viewer's notices to its host: the codes, the record of three
// integers, and the procedures the host registers with the package. The
// viewer sends them and the host layer answers them: both read them from
// here, so a code has one value and one name.
#pragma once

#include <cstdint>

namespace tova2 {

struct TBrowser;

inline constexpr int32_t TOVA_PDFMES_NOTIFY_CREATED = 0;  // the host configures the viewer at once
inline constexpr int32_t TOVA_PDFMES_NOTIFY_DESTROYED = 1;
inline constexpr int32_t TOVA_PDFMES_REQUEST_PASSWORD = 2;
inline constexpr int32_t TOVA_PDFMES_REQUEST_PASSWORD_AGAIN = 3;  // the last one was wrong
inline constexpr int32_t TOVA_PDFMES_CONFIRM_NO_LENGTH = 4;
inline constexpr int32_t TOVA_PDFMES_CONFIRM_LARGE = 5;
inline constexpr int32_t TOVA_PDFMES_CONFIRM_NOT_VIEWABLE = 6;
inline constexpr int32_t TOVA_PDFMES_ERROR_NO_RANGE = 7;
inline constexpr int32_t TOVA_PDFMES_CONFIRM_OUT_OF_RANGE = 8;
inline constexpr int32_t TOVA_PDFMES_ERROR_TOO_LARGE = 9;
inline constexpr int32_t TOVA_PDFMES_NOTIFY_FIRSTPAGE_ONLY = 10;
inline constexpr int32_t TOVA_PDFMES_ERROR_PASSWORD = 11;
inline constexpr int32_t TOVA_PDFMES_NOTIFY_ABORT_ACTION = 12;
inline constexpr int32_t TOVA_PDFMES_ERROR_RESPONSE = 13;  // word 1 the body or 0, word 2 the status
inline constexpr int32_t TOVA_PDFMES_CONFIRM_FIRSTPAGE_PURGE = 14;
inline constexpr int32_t TOVA_PDFMES_CONFIRM_PURGE = 15;
inline constexpr int32_t TOVA_PDFMES_ERROR_DOCUMENT = 16;
inline constexpr int32_t TOVA_PDFMES_NOTIFY_FIRST_DRAWN = 17;
inline constexpr int32_t TOVA_PDFMES_NOTIFY_DRAW_RESET = 18;
// Progress of the file modes: {code, result, percentage}.
inline constexpr int32_t TOVA_PDFMES_DOWNLOAD_PROGRESS = 19;
inline constexpr int32_t TOVA_PDFMES_SAVE_PROGRESS = 20;
inline constexpr int32_t TOVA_PDFMES_LOAD_PROGRESS = 21;
inline constexpr int32_t TOVA_PDFMES_NOTIFY_SEARCH_RESULT = 22;  // word 1 the result, -1 aborted
// A requested structure is ready or its request failed (word 1 0, an
// error, or -1 when cancelled).
inline constexpr int32_t TOVA_PDFMES_NOTIFY_READY_FOR_SEARCH = 25;
inline constexpr int32_t TOVA_PDFMES_NOTIFY_READY_FOR_INFO = 26;
inline constexpr int32_t TOVA_PDFMES_NOTIFY_READY_FOR_NAVIGATION = 27;
inline constexpr int32_t TOVA_PDFMES_ERROR_FULL_DATA = 28;
inline constexpr int32_t TOVA_PDFMES_LINK_FAILED = 30;
// Codes 31 to 49 come from the kit's progress through the glue.
inline constexpr int32_t TOVA_PDFMES_GLUE_FIRST = 31;
inline constexpr int32_t TOVA_PDFMES_GLUE_LAST = 49;
inline constexpr int32_t TOVA_PDFMES_NOTIFY_DDF_LOADED = 50;  // the host asks whether to open the document
inline constexpr int32_t TOVA_PDFMES_ERROR_DDF = 51;          // the extension file does not belong to it

// A notice: {code, argument 1, argument 2}.
struct TPDFNotice {
    int32_t fCode;
    int32_t fWord1, fWord2;
};

// What the host registers with the package for a browser: a wake-up of the
// browser's main loop and the procedure every notice goes to, whose result
// is the notice's answer (nonzero to creation: refuse the viewer; nonzero
// to a password request: give it up).
using TPDFWakeUpProc = void (*)(TBrowser* browser);
using TPDFNoticeProc = int32_t (*)(void* viewer, const TPDFNotice* notice);

// The package's host registration, one per browser: nil for both
// procedures ends it. Viewers of a browser without one send their notices
// nowhere.
void PDFViewerPackage_SetHostProcs(TBrowser* browser, TPDFWakeUpProc wake, TPDFNoticeProc notice);
TPDFWakeUpProc PDFViewerPackage_WakeUpProc(const TBrowser* browser);
TPDFNoticeProc PDFViewerPackage_NoticeProc(const TBrowser* browser);

}  // namespace tova2
