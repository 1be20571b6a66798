// Virus-check hook: a factory of content and URL checkers, the checker objects
// with their table of procedures, and the check log a checker makes when it
// found something.
//
// No checker comes with the kernel: every caller first asks whether the
// browser has a factory and skips the check when it has none. Checkers and
// logs are plain zero-filled blocks of the tank.
#pragma once

#include "tova/libtova/tova_base.h"

struct TVirusChecker;
struct TVirusCheckLog;

enum : int32_t { TOVA_VIRUSCHECKER_DATA = 0, TOVA_VIRUSCHECKER_URL = 1 };

struct TVirusCheckLogClass {
    int32_t fKind;
    int32_t (*fLengthProc)(TVirusCheckLog* log);
    const void* (*fRawDataProc)(TVirusCheckLog* log, int32_t index);
    int32_t (*fInitProc)(TVirusCheckLog* log, TVirusChecker* checker);
    void (*fTidyProc)(TVirusCheckLog* log);
};

// A content checker's class has all nine words; a URL checker's ends after its
// fifth, which for it is fCheckURLProc.
struct TVirusCheckerClass {
    int32_t fKind;
    const TVirusCheckLogClass* fLogClass;
    int32_t (*fInitProc)(TVirusChecker* checker);
    void (*fTidyProc)(TVirusChecker* checker);
    void (*fNotifyProc)(TVirusChecker* checker, int32_t code);
    void (*fSetTypeProc)(TVirusChecker* checker, int32_t mime_type);
    int32_t (*fCheckURLProc)(TVirusChecker* checker, const char* url, int32_t length, int32_t flags);
    void (*fSetLengthProc)(TVirusChecker* checker, int32_t length);
    int32_t (*fCheckProc)(TVirusChecker* checker, const void* data, int32_t length, tova_bool last,
                          int32_t* out_information);
    int32_t (*fCheckedLengthProc)(TVirusChecker* checker);
};

struct TVirusCheckerFactory {
    const TVirusCheckerClass* fClasses[2];  // content, URL
};

struct TVirusChecker {
    const TVirusCheckerClass* fClass;
    uintptr_t fData;  // the implementation's
};

struct TVirusCheckLog {
    const TVirusCheckLogClass* fClass;
    uintptr_t fData;
};

void TVirusCheckerClass_Initialize(TVirusCheckerClass* klass, int32_t kind, const TVirusCheckLogClass* log_class);
void TVirusCheckLogClass_Initialize(TVirusCheckLogClass* klass, int32_t kind);
void TVirusCheckerFactory_Initialize(TVirusCheckerFactory* factory, const TVirusCheckerClass* content_class,
                                     const TVirusCheckerClass* url_class);

// 0, TOVA_E_INVAL (an unknown kind), TOVA_E_NOMEM or the class's init code.
int32_t TVirusCheckerFactory_NewChecker(const TVirusCheckerFactory* factory, int32_t kind, TVirusChecker** out_checker);
int32_t TVirusCheckerFactory_InitChecker(const TVirusCheckerFactory* factory, int32_t kind, TVirusChecker* checker);
void TVirusChecker_Delete(TVirusChecker* checker);
void TVirusChecker_Tidy(TVirusChecker* checker);
void TVirusChecker_SetType(TVirusChecker* checker, int32_t mime_type);
void TVirusChecker_SetLength(TVirusChecker* checker, int32_t length);
void TVirusChecker_Notify(TVirusChecker* checker, int32_t code);
// Verdicts: above 0 something was found, 0 clean, below 0 the check failed.
int32_t TVirusChecker_Check(TVirusChecker* checker, const void* data, int32_t length, tova_bool last,
                            int32_t* out_information);
int32_t TVirusChecker_CheckURL(TVirusChecker* checker, const char* url, int32_t length, int32_t flags);
int32_t TVirusChecker_CheckedLength(TVirusChecker* checker);
int32_t TVirusChecker_MakeLog(TVirusChecker* checker, TVirusCheckLog** out_log);
int32_t TVirusChecker_InitLog(TVirusChecker* checker, TVirusCheckLog* log);
void TVirusCheckLog_Delete(TVirusCheckLog* log);
int32_t TVirusCheckLog_Length(TVirusCheckLog* log);
const void* TVirusCheckLog_GetRawData(TVirusCheckLog* log, int32_t index);
