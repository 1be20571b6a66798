// The virus-check adapter over the pattern-scan library: one library record
// per context, one scan handle per checker, and the logs of detections,
// which a log takes over from its checker. The operator package's checker
// classes call it.
//
// Results: 0 nothing found, a positive detection level, or -1 a bad
// argument or a checker or log that is not listed, -6 no memory, -11 a
// library failure with a code from 0x2000000 to 0x2FFFFFF, -1 any other
// library failure. Every failure writes a trace line to the debug output.
//
// All records are blocks of the library's allocator.
#pragma once

#include <cstdint>

#include "scanlib.h"

namespace tova2 {

enum : int32_t { SCANADAPTER_E_LIBRARY = -11 };

struct ScanAdapterContext;
struct ScanAdapterChecker;

struct ScanAdapterLogEntry {
    ScanAdapterLogEntry* fNext;
    char* fURL;  // the decoded URL (URL checks only)
    ScanLibResult* fResult;
};

// A checker's detections: what a log's raw data is.
struct ScanAdapterLogList {
    uint32_t fCount;
    ScanAdapterLogEntry* fFirst;
    ScanAdapterContext* fContext;
};

struct ScanAdapterLog {
    ScanAdapterLog* fNext;
    ScanAdapterLog* fPrev;
    ScanAdapterLogList fList;
};

struct ScanAdapterChecker {
    ScanAdapterChecker* fNext;
    ScanAdapterChecker* fPrev;
    ScanLibScan* fScan;
    bool fScanFlag;  // the content type is one that is scanned
    const uint8_t* fData;
    uint32_t fLength;
    ScanAdapterLogList fLog;
    ScanAdapterContext* fContext;
};

struct ScanAdapterContext {
    ScanLibrary* fLibrary;
    uint32_t fLastError;
    uint32_t fCheckerCount;
    ScanAdapterChecker* fFirstChecker;
    ScanAdapterChecker* fLastChecker;
    uint32_t fLogCount;
    ScanAdapterLog* fFirstLog;
    ScanAdapterLog* fLastLog;
};

int32_t ScanAdapter_Open(ScanAdapterContext** out_context);
void ScanAdapter_Close(ScanAdapterContext* context);
int32_t ScanAdapter_NewChecker(ScanAdapterContext* context, ScanAdapterChecker** out_checker);
void ScanAdapter_DeleteChecker(ScanAdapterChecker* checker);
// Content type ids 0, 6, 7, 8, 9 and 11 are scanned; others pass as clean.
void ScanAdapter_SetType(ScanAdapterChecker* checker, int32_t type_id);
int32_t ScanAdapter_ScanData(ScanAdapterChecker* checker, const void* bytes, int32_t length, bool last,
                             int32_t* out_clean_length);
int32_t ScanAdapter_CheckURL(ScanAdapterChecker* checker, const char* url, int32_t length);
// Moves the checker's detections into a new log: 0, -1 when it has none, -6.
int32_t ScanAdapter_NewLog(ScanAdapterChecker* checker, ScanAdapterLog** out_log);
void ScanAdapter_DeleteLog(ScanAdapterLog* log);
// 12 for a listed log, else 0.
int32_t ScanAdapter_LogLength(ScanAdapterLog* log);

// The level of a hit: its severity s, counted as s + 1 below 5.
[[nodiscard]] int32_t ScanAdapter_HitLevel(const ScanLibHit* hit);
// Percent-decodes the text into `out` (at least `length` bytes): '+' is a
// space, "%hh" the byte of hh's leading hex digits; a '%' with fewer than
// two characters after it ends the text. The decoded length.
uint32_t ScanAdapter_DecodeURL(const char* text, uint32_t length, char* out);

}  // namespace tova2
