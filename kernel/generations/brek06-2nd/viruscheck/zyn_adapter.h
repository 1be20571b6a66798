// The kernel's virus-check adapter over the pattern-scan library: one
// library handle per factory, one scan session per checker and the logs of
// detections, which the kernel's log classes take over.
//
// Codes: -1 a bad argument, a checker or log that is not listed, or a scan
// failure of any family but stored data; -6 out of memory; -12 the library
// is unavailable or a scan failed on its stored data. Every failure writes a
// fixed Shift_JIS trace line to the debugger output.
#pragma once

#include <cstdint>

#include "kernel/generations/brek06-2nd/zyn/zyn_scan.h"

struct TZynVirusChecker;
struct TZynVirusFactoryContext;

// One detection's record: the URL that gave it (a check of data has none).
struct TZynVirusLogEntry {
    TZynVirusLogEntry* fNext;
    char* fURL;
    ZynResultList* fResults;
};

// What the kernel receives as a log.
struct TZynVirusLog {
    int32_t fCount;
    TZynVirusLogEntry* fFirst;
    TZynVirusFactoryContext* fContext;
};

enum : int32_t {
    kZynAdapter_Error = -1,
    kZynAdapter_NoMemory = -6,
    kZynAdapter_Unavailable = -12,
};

// 1 when the library's system initialisation succeeded, 0 otherwise. The
// kernel never calls it: whoever sets up the store does.
int32_t ZynAdapter_SystemInitialize();

int32_t TZynVirusFactory_New(TZynVirusFactoryContext** out_context);
void TZynVirusFactory_Delete(TZynVirusFactoryContext* context);

int32_t TZynVirusChecker_New(TZynVirusFactoryContext* context, TZynVirusChecker** out_checker);
int32_t TZynVirusChecker_Delete(TZynVirusChecker* checker);
// The kernel's content kind: only the kinds the scanner knows make the
// checker scan at all.
int32_t TZynVirusChecker_SetType(TZynVirusChecker* checker, int32_t kind);
// The virus level (0 clean) or a negative code; *out_passing is what of the
// data may pass.
int32_t TZynVirusChecker_Check(TZynVirusChecker* checker, const void* data, int32_t length, int32_t spare,
                               int32_t* out_passing);
int32_t TZynVirusChecker_CheckURL(TZynVirusChecker* checker, const char* url, int32_t flag);
// Hands the checker's log to the caller, who frees it with TZynVirusLog_Delete.
int32_t TZynVirusChecker_MakeLog(TZynVirusChecker* checker, TZynVirusLog** out_log);

int32_t TZynVirusLog_Delete(TZynVirusLog* log);
// 12 for a log handed out and not yet deleted, else 0.
int32_t TZynVirusLog_Length(TZynVirusLog* log);

// The level of one result: the second byte L of value B, L + 1 when L <= 4.
int32_t ZynAdapter_ResultLevel(const ZynResult* result);

void ZynAdapter_Trace(const char* format, ...) __attribute__((format(printf, 1, 2)));
