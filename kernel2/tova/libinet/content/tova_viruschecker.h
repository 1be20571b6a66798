// The virus check's object interface: a factory of two checker classes
// (content data and URL), checkers made from them and the check log a
// checker makes after a detection.
//
// The kernel never scans by itself: an embedder installs a factory whose
// class procedures do the work, and without one nothing is checked. A
// missing procedure means nothing to do: writes and URL checks then answer
// 0 (clean) and the clean length -1.
//
// Check results: negative a failure code, 0 nothing found, positive the
// detection's level.
#pragma once

#include "tova/libtova/tova_base.h"

namespace tova2 {

struct TScanChecker;
struct TVirusCheckLog;

enum : int32_t { TOVA_SCANCHECKER_DATA = 0, TOVA_SCANCHECKER_URL = 1 };

struct TVirusCheckLogClass {
    int32_t fKind;
    int32_t (*fLength)(TVirusCheckLog* log);                  // bytes of raw data, 0 when none
    tova_bool (*fGetRawData)(TVirusCheckLog* log, void** out);  // false when the length is below 1
    int32_t (*fInitialize)(TVirusCheckLog* log, TScanChecker* checker);
    void (*fFinalize)(TVirusCheckLog* log);
};

struct TScanCheckerClass {
    int32_t fKind;
    const TVirusCheckLogClass* fLogClass;
    int32_t (*fInitialize)(TScanChecker* checker);
    void (*fFinalize)(TScanChecker* checker);
    void (*fNotify)(TScanChecker* checker, int32_t code);
    // The sixth slot serves the class's kind: a content type id for data
    // checkers, the URL for URL checkers.
    union {
        void (*fSetType)(TScanChecker* checker, int32_t type_id);
        int32_t (*fCheckURL)(TScanChecker* checker, const char* url, int32_t length);
    };
    // Negative while the transfer encoding is undetermined.
    void (*fSetEncoding)(TScanChecker* checker, int32_t encoding);
    int32_t (*fWrite)(TScanChecker* checker, const void* bytes, int32_t length, tova_bool last,
                      int32_t* out_clean_length);
    int32_t (*fCleanLength)(TScanChecker* checker);
};

struct TScanCheckerFactory {
    const TScanCheckerClass* fDataClass;
    const TScanCheckerClass* fURLClass;
};

struct TScanChecker {
    const TScanCheckerClass* fClass;
    intptr_t fState;  // the class's own
    tova_bool fBound;  // in a record of the caller's: deleting only finalizes it
};

struct TVirusCheckLog {
    const TVirusCheckLogClass* fClass;
    intptr_t fState;
};

// Class records of the kind, all procedures empty; the embedder fills them.
void TScanCheckerClass_InitData(TScanCheckerClass* klass, const TVirusCheckLogClass* log_class);
void TScanCheckerClass_InitURL(TScanCheckerClass* klass, const TVirusCheckLogClass* log_class);
void TVirusCheckLogClass_InitData(TVirusCheckLogClass* klass);
void TVirusCheckLogClass_InitURL(TVirusCheckLogClass* klass);

// 0 with a checker of the factory's class of that kind; TOVA_E_INVAL for a
// kind other than data and URL (or a factory without that class),
// TOVA_E_NOMEM, or the class initialiser's code (the checker is then freed).
int32_t TScanChecker_New(const TScanCheckerFactory* factory, int32_t kind, TScanChecker** out_checker);
// A URL checker in the caller's record, initialised: 0, TOVA_E_INVAL
// without a URL class, or the initialiser's code.
int32_t TScanChecker_Bind(const TScanCheckerFactory* factory, TScanChecker* checker);
// Finalizes, then frees what TScanChecker_New made; a bound checker is only
// finalized. Nil is ignored.
void TScanChecker_Delete(TScanChecker* checker);

// Each calls its class's slot; the data slots do nothing on a URL checker
// and the URL slot nothing on a data checker.
void TScanChecker_Notify(TScanChecker* checker, int32_t code);
void TScanChecker_SetType(TScanChecker* checker, int32_t type_id);
void TScanChecker_SetEncoding(TScanChecker* checker, int32_t encoding);
int32_t TScanChecker_Write(TScanChecker* checker, const void* bytes, int32_t length, tova_bool last,
                           int32_t* out_clean_length);
int32_t TScanChecker_CleanLength(TScanChecker* checker);
int32_t TScanChecker_CheckURL(TScanChecker* checker, const char* url, int32_t length);

// 0 with a log of the checker class's log class; TOVA_E_INVAL for a class
// of another kind or without a log class, TOVA_E_NOMEM, or the log
// initialiser's code.
int32_t TVirusCheckLog_New(TScanChecker* checker, TVirusCheckLog** out_log);
// Finalizes and frees; nil is ignored.
void TVirusCheckLog_Delete(TVirusCheckLog* log);
// -1 without a length procedure.
int32_t TVirusCheckLog_Length(TVirusCheckLog* log);
// False (and nil) without a raw-data procedure.
tova_bool TVirusCheckLog_GetRawData(TVirusCheckLog* log, void** out);

}  // namespace tova2
